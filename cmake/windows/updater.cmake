# The updater on Windows, on the libsodium the build makes: the feed,
# versions, download and minisign check shared with Linux, and its Windows
# install step (the installer's version resource read through `version`).
# The web view's host runs its plugin commands.
include(${CMAKE_CURRENT_LIST_DIR}/libsodium.cmake)

set(vx_updater_windows_sources download feed minisign plugin updater version windows/install_windows)
list(TRANSFORM vx_updater_windows_sources PREPEND ${PROJECT_SOURCE_DIR}/src/webview/updater/)
list(TRANSFORM vx_updater_windows_sources APPEND .cpp)
add_library(vx_updater STATIC ${vx_updater_windows_sources})
target_include_directories(vx_updater PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vx_updater PUBLIC vx_util vx_platform PRIVATE vx_sodium version)
target_link_libraries(vx_webview PRIVATE vx_updater)
