# The Windows build's desktop pieces. The web view's library takes every
# source of webview/windows/, the desktop plugins among them (notifications
# as balloons of the tray icon, the single-instance guard, the opener, the
# file dialog); the tray is the shell's Windows part. Included from src/
# after the web view's library.

target_link_libraries(vx_webview PRIVATE shell32 ole32 uuid)
# The dialog's platform-neutral half: the page's options read.
target_sources(vx_webview PRIVATE ${PROJECT_SOURCE_DIR}/src/webview/dialog.cpp)

file(GLOB vx_shell_windows_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/shell/windows/*.cpp)
# The tray's platform-neutral half (the menu's items, the configuration's
# check) beside its Windows one.
add_library(vx_shell_windows STATIC ${vx_shell_windows_sources} ${PROJECT_SOURCE_DIR}/src/shell/tray.cpp)
target_include_directories(vx_shell_windows PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vx_shell_windows PUBLIC vx_webview PRIVATE shell32)
