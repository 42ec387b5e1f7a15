#pragma once
// WebDriver sessions (WebKitWebDriver) of WebKit's automation. A program
// started with the automation flag allows them on its web context, and each
// session drives the one view the program hands it.

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "webview/config.h"

namespace vx {

// The view a session asks for; none when it is gone.
using AutomationView = std::function<WebKitWebView*()>;

// Main thread. Allows automation on `context` and answers every session's
// request for a web view with `view`; a later call replaces the view.
void allow_automation(WebKitWebContext* context, std::string product_name, SemVer version, AutomationView view);

} // namespace vx
