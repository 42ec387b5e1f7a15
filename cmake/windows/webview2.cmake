# The Windows web view: the WebView2 runtime found and loaded by our own
# loader (no loader library, no SDK), and the host behind webview/app.h.
# Included from src/CMakeLists.txt.
file(GLOB vx_webview_windows_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/webview/windows/*.cpp)
add_library(vx_webview STATIC ${vx_webview_windows_sources})
target_include_directories(vx_webview PUBLIC ${PROJECT_SOURCE_DIR}/src)
# The client library's version resource (version), COM strings (ole32).
target_link_libraries(vx_webview PUBLIC vx_platform PRIVATE version ole32)
