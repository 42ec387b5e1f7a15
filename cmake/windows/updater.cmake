# The updater's parts that the Windows build shares with Linux: the feed,
# versions and the minisign check, on the libsodium the build makes.
include(${CMAKE_CURRENT_LIST_DIR}/libsodium.cmake)

set(vx_updater_windows_sources feed minisign version)
list(TRANSFORM vx_updater_windows_sources PREPEND ${PROJECT_SOURCE_DIR}/src/webview/updater/)
list(TRANSFORM vx_updater_windows_sources APPEND .cpp)
add_library(vx_updater STATIC ${vx_updater_windows_sources})
target_include_directories(vx_updater PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vx_updater PUBLIC vx_util vx_platform PRIVATE vx_sodium)
