# The Windows web view's page: the WebView2 runtime is found and loaded by
# our own loader (no loader library, no SDK), the host behind webview/app.h
# is the layer's windows/ folder. Included from src/CMakeLists.txt after the
# web-view layer.

# The page: the Vite build of ui/, embedded as on Linux (the same table,
# keys, hashes and lookup, and the logo behind the default window icon) but
# stored with zlib.
include(${PROJECT_SOURCE_DIR}/cmake/page_build.cmake)
vx_embed_page(zlib)
target_link_libraries(vx_page_assets PUBLIC vx_webview)
