#pragma once
// One HTTPS exchange with the account service, on the platform's client.

#include <string>
#include <utility>
#include <vector>

#include "account/client.h"

namespace vx {

using Headers = std::vector<std::pair<std::string, std::string>>;

// A fresh client per exchange: https only, no redirects followed (an
// answer in the 300s is an error), the peer's certificate and name
// checked, the body capped at kAnswerLimitBytes, nothing logged, nothing
// kept. A GET when `post` is false; a POST sends `body` (empty when null).
HttpResult https_exchange(const AccountConfig& config, bool post, const std::string& url, const Headers& headers,
                          const std::string* body);

} // namespace vx
