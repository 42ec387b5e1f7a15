# The Windows web view's page: the WebView2 runtime is found and loaded by
# our own loader (no loader library, no SDK), the host behind webview/app.h
# is the layer's windows/ folder. Included from src/CMakeLists.txt after the
# web-view layer.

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
