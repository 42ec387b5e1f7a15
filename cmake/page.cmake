# The page: the Vite build of ui/ and the embedded asset table made from
# its output by the host tool embed_assets, plus the logo PNG behind the
# default window icon. Native desktop builds only.

pkg_check_modules(VX_EMBED_DEPS REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc glib-2.0 zlib)
find_program(VX_NPM npm REQUIRED)
find_program(VX_RSVG_CONVERT rsvg-convert REQUIRED)

add_executable(embed_assets
  ${PROJECT_SOURCE_DIR}/src/webview/embed/embed_assets.cpp
  ${PROJECT_SOURCE_DIR}/src/webview/asset_hash.cpp)
target_include_directories(embed_assets PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(embed_assets PRIVATE PkgConfig::VX_EMBED_DEPS)

set(VX_UI_DIR ${PROJECT_SOURCE_DIR}/ui)
set(VX_UI_DIST ${PROJECT_BINARY_DIR}/ui-dist)
set(VX_GEN_DIR ${PROJECT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${VX_GEN_DIR})
file(GLOB_RECURSE vx_ui_sources CONFIGURE_DEPENDS ${VX_UI_DIR}/src/* ${VX_UI_DIR}/art/*)

# npm ci only when the installed packages are older than the lock file.
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/ui-dist.stamp
  COMMAND sh -c "[ node_modules/.installed -nt package-lock.json ] || { npm ci --no-audit --no-fund --loglevel=error && touch node_modules/.installed; }"
  COMMAND ${VX_NPM} run build --silent -- --outDir ${VX_UI_DIST} --emptyOutDir --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/ui-dist.stamp
  WORKING_DIRECTORY ${VX_UI_DIR}
  DEPENDS ${vx_ui_sources} ${VX_UI_DIR}/index.html ${VX_UI_DIR}/package.json
          ${VX_UI_DIR}/package-lock.json ${VX_UI_DIR}/vite.config.ts ${VX_UI_DIR}/tsconfig.json
  COMMENT "Building the page with Vite"
  VERBATIM)

add_custom_command(
  OUTPUT ${VX_GEN_DIR}/page_assets.stamp
  BYPRODUCTS ${VX_GEN_DIR}/page_assets.cpp
  COMMAND embed_assets assets ${VX_UI_DIST} ${VX_GEN_DIR}/page_assets.cpp
  COMMAND ${CMAKE_COMMAND} -E touch ${VX_GEN_DIR}/page_assets.stamp
  DEPENDS embed_assets ${PROJECT_BINARY_DIR}/ui-dist.stamp
  COMMENT "Embedding the page"
  VERBATIM)

add_custom_command(
  OUTPUT ${VX_GEN_DIR}/logo-256.png
  COMMAND ${VX_RSVG_CONVERT} -w 256 -h 256 -o ${VX_GEN_DIR}/logo-256.png ${VX_UI_DIR}/art/logo.svg
  DEPENDS ${VX_UI_DIR}/art/logo.svg ${VX_UI_DIR}/art/kafa.svg ${VX_UI_DIR}/art/normal-goz.svg ${VX_UI_DIR}/art/normal-agiz.svg
  VERBATIM)
add_custom_command(
  OUTPUT ${VX_GEN_DIR}/logo_png.cpp
  COMMAND embed_assets blob logo_png ${VX_GEN_DIR}/logo-256.png ${VX_GEN_DIR}/logo_png.cpp
  DEPENDS embed_assets ${VX_GEN_DIR}/logo-256.png
  VERBATIM)

add_library(vx_page_assets STATIC ${VX_GEN_DIR}/page_assets.cpp ${VX_GEN_DIR}/logo_png.cpp
                                  ${VX_GEN_DIR}/page_assets.stamp)
target_include_directories(vx_page_assets PUBLIC ${PROJECT_SOURCE_DIR}/src)
