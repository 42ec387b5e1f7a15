#include "webview/linux/automation.h"

#include <utility>

namespace vx {

namespace {

struct AutomationTarget {
    std::string product_name;
    SemVer version;
    AutomationView view;
};

// The default web context lives as long as the process, and so does its
// one target (main thread only).
AutomationTarget* target = nullptr;

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer)
{
    // WebKit refuses a view not created under automation's control.
    return target && target->view ? target->view() : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer)
{
    if (!target)
        return;
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, target->product_name.c_str());
    webkit_application_info_set_version(info, target->version.major, target->version.minor, target->version.patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

} // namespace

void allow_automation(WebKitWebContext* context, std::string product_name, SemVer version, AutomationView view)
{
    if (!target) {
        target = new AutomationTarget;
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
    }
    *target = AutomationTarget{std::move(product_name), version, std::move(view)};
    webkit_web_context_set_automation_allowed(context, TRUE);
}

} // namespace vx
