# The Windows web view: the WebView2 runtime found and loaded by our own
# loader (no loader library, no SDK), and the host behind webview/app.h.
# Included from src/CMakeLists.txt.
file(GLOB vx_webview_windows_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/webview/windows/*.cpp)
# The layer's own sources that hold no GTK or GLib.
set(vx_webview_shared_sources assets asset_hash bridge_script capabilities config exception_filter page_calls
    plugin_commands)
list(TRANSFORM vx_webview_shared_sources PREPEND ${PROJECT_SOURCE_DIR}/src/webview/)
list(TRANSFORM vx_webview_shared_sources APPEND .cpp)
add_library(vx_webview STATIC ${vx_webview_windows_sources} ${vx_webview_shared_sources})
target_include_directories(vx_webview PUBLIC ${PROJECT_SOURCE_DIR}/src)
# The client library's version resource (version), COM (ole32), memory
# streams for the page (shlwapi), monitor scales (shcore); Asio's pool runs
# the slow commands.
target_link_libraries(vx_webview PUBLIC vx_platform PRIVATE vx_boost_headers version ole32 shlwapi shcore)
vx_precompile(vx_webview <nlohmann/json.hpp>)
# Page assets stored with zlib (Debian has no brotli for the cross compiler).
target_link_libraries(vx_webview PRIVATE ${CMAKE_FIND_ROOT_PATH}/lib/libz.a)

# The page: the Vite build of ui/, embedded by embed_assets as on Linux (the
# same table, keys, hashes and lookup) but stored with zlib. The tool runs
# here, so it is built with this machine's own compiler.
find_program(VX_HOST_CXX NAMES g++ c++ REQUIRED)
include(${PROJECT_SOURCE_DIR}/cmake/page_build.cmake)
set(vx_embed_tool ${PROJECT_BINARY_DIR}/host-tools/embed_assets)
set(vx_embed_sources ${PROJECT_SOURCE_DIR}/src/webview/embed/embed_assets.cpp ${PROJECT_SOURCE_DIR}/src/webview/asset_hash.cpp)
add_custom_command(
  OUTPUT ${vx_embed_tool}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host-tools
  COMMAND sh -c "\"$0\" -std=c++23 -O1 -I\"$1\" \"$2\" \"$3\" $(pkg-config --cflags --libs libbrotlienc glib-2.0 zlib) -o \"$4\""
          ${VX_HOST_CXX} ${PROJECT_SOURCE_DIR}/src ${vx_embed_sources} ${vx_embed_tool}
  DEPENDS ${vx_embed_sources} ${PROJECT_SOURCE_DIR}/src/webview/asset_hash.h
  COMMENT "Building embed_assets for this machine"
  VERBATIM)
add_custom_command(
  OUTPUT ${VX_GEN_DIR}/page_assets.stamp
  BYPRODUCTS ${VX_GEN_DIR}/page_assets.cpp
  COMMAND ${vx_embed_tool} assets ${VX_UI_DIST} ${VX_GEN_DIR}/page_assets.cpp zlib
  COMMAND ${CMAKE_COMMAND} -E touch ${VX_GEN_DIR}/page_assets.stamp
  DEPENDS ${vx_embed_tool} ${PROJECT_BINARY_DIR}/ui-dist.stamp
  COMMENT "Embedding the page"
  VERBATIM)
add_library(vx_page_assets STATIC ${VX_GEN_DIR}/page_assets.cpp ${VX_GEN_DIR}/page_assets.stamp)
target_link_libraries(vx_page_assets PUBLIC vx_webview)
