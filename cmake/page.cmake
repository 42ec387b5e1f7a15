# The page: the Vite build of ui/ and the embedded asset table made from
# its output, stored with brotli, plus the logo PNG behind the default window
# icon (page_build.cmake). Native desktop builds only.

# The libraries of the embedding tool, which the web view's tests compress with.
pkg_check_modules(VX_EMBED_DEPS REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc glib-2.0 zlib)

include(${CMAKE_CURRENT_LIST_DIR}/page_build.cmake)
vx_embed_page(brotli)
