# The updater: feed, versions, minisign signatures, download and install,
# from src/webview/updater/ and its linux/ part. A library of its own, free
# of GTK, so that the sanitizer builds test it too; the web-view layer
# links it for its plugin commands.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
file(GLOB vx_updater_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/webview/updater/*.cpp
     ${PROJECT_SOURCE_DIR}/src/webview/updater/${VX_OS_DIR}/*.cpp)
add_library(vx_updater STATIC ${vx_updater_sources})
target_include_directories(vx_updater PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vx_updater PUBLIC vx_util vx_platform PRIVATE PkgConfig::SODIUM)
