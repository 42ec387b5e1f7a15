#pragma once
// The HTTPS exchange of platform/https.h over a given libcurl table, which
// https_exchange opens itself; tests hand in a table whose setopt refuses.

#include <expected>
#include <string>

#include "platform/https.h"
#include "platform/linux/curl_library.h"

namespace vx {

std::expected<HttpsAnswer, std::string> https_exchange_on(const CurlLibrary& lib, const HttpsRequest& request,
                                                          const HttpsObserver& observer);

} // namespace vx
