// The yardstick of the start-up, memory and idle bench: the least a GTK 3 +
// WebKitGTK 4.1 program of our kind does. One window with one web view,
// one custom scheme serving one small page, one script message handler
// answering the page's state request, and the program's web-view settings
// (software drawing, the document-viewer cache, the scheme secure and CORS
// enabled). The page asks for its state as its script runs and draws a
// sidebar from the answer, with the same classes the bench waits for in
// the program (aside.sidebar nav .nav-item, the document's language).
//   bare_webview [--automation]
// With --automation, WebKitWebDriver sessions may drive the window, as they
// drive the program's main window.

#include <cstring>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* kScheme = "bare";

constexpr const char* kPage = R"(<!doctype html>
<html>
<head>
<meta charset="utf-8">
<title>Bare</title>
<style>
  body { margin: 0; font: 14px sans-serif; }
  .app { display: flex; height: 100vh; }
  aside.sidebar { width: 220px; background: #f3efe6; padding: 16px; }
  .nav-item { display: block; padding: 8px; border-radius: 8px; }
  .nav-item.on { background: #e2dccb; }
  main { flex: 1; padding: 24px; }
</style>
</head>
<body>
<div id="root"></div>
<script>
  const pending = new Map();
  let next = 1;
  window.__bareReply = (id, json) => { const settle = pending.get(id); pending.delete(id); settle(JSON.parse(json)); };
  const invoke = (cmd) => new Promise((resolve) => {
    const id = next++;
    pending.set(id, resolve);
    window.webkit.messageHandlers.bare.postMessage(JSON.stringify({ id, cmd }));
  });
  invoke("get_state").then((state) => {
    document.documentElement.lang = state.language;
    const root = document.getElementById("root");
    const items = state.items.map((name, i) => `<a class="nav-item${i ? "" : " on"}">${name}</a>`).join("");
    root.innerHTML = `<div class="app"><aside class="sidebar"><nav>${items}</nav></aside><main class="content"><h1>${state.items[0]}</h1></main></div>`;
  });
</script>
</body>
</html>
)";

constexpr const char* kState
    = R"({"language":"en","items":["Home","Sites","Programs","Schedules","Statistics","Pet","Settings"]})";

void on_scheme_request(WebKitURISchemeRequest* request, gpointer)
{
    GInputStream* stream = g_memory_input_stream_new_from_data(kPage, static_cast<gssize>(std::strlen(kPage)), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(kPage)), "text/html");
    g_object_unref(stream);
}

// Answers every message with the state, under the id the page gave.
void on_message(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data)
{
    auto* view = static_cast<WebKitWebView*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(message);
    g_autofree char* text = jsc_value_to_string(value);
    const char* id = std::strstr(text, "\"id\":");
    const long number = id ? std::strtol(id + 5, nullptr, 10) : 0;
    g_autofree char* quoted = g_strescape(kState, nullptr);
    std::string script = "window.__bareReply(" + std::to_string(number) + ",\"" + quoted + "\")";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

WebKitWebView* automated_view = nullptr;

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer)
{
    return automated_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Bare");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    bool automation = false;
    for (int i = 1; i < argc; ++i)
        automation = automation || std::strcmp(argv[i], "--automation") == 0;
    gtk_init(&argc, &argv);

    WebKitWebContext* web = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(web, kScheme, on_scheme_request, nullptr, nullptr);
    webkit_web_context_set_cache_model(web, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    if (automation) {
        g_signal_connect(web, "automation-started", G_CALLBACK(on_automation_started), nullptr);
        webkit_web_context_set_automation_allowed(web, TRUE);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "bare");
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, "web-context", web,
                                              "is-controlled-by-automation", automation, nullptr));
    g_signal_connect(content, "script-message-received::bare", G_CALLBACK(on_message), view);
    automated_view = view;
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 700);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(view, "bare://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
