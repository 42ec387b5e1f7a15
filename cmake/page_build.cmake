# The Vite build of ui/ into the build folder (ui-dist, with its stamp), and
# its embedding, shared by the Linux and the Windows build.
find_program(VX_NPM npm REQUIRED)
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

# The page embedded in the program, as the library vx_page_assets: the table
# that the tool embed_assets makes from the Vite build, its files compressed
# with `codec` (brotli; zlib for the Windows build, as Debian has no brotli
# for the cross compiler), and the logo PNG behind the default window icon.
# The tool runs on this machine, so this machine's own compiler builds it,
# also for a cross build.
function(vx_embed_page codec)
  find_program(VX_HOST_CXX NAMES g++ c++ REQUIRED)
  find_program(VX_RSVG_CONVERT rsvg-convert REQUIRED)
  set(tool ${PROJECT_BINARY_DIR}/host-tools/embed_assets)
  set(tool_sources ${PROJECT_SOURCE_DIR}/src/webview/embed/embed_assets.cpp
                   ${PROJECT_SOURCE_DIR}/src/webview/asset_hash.cpp)
  add_custom_command(
    OUTPUT ${tool}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host-tools
    COMMAND sh -c "\"$0\" -std=c++23 -O1 -I\"$1\" \"$2\" \"$3\" $(pkg-config --cflags --libs libbrotlienc glib-2.0 zlib) -o \"$4\""
            ${VX_HOST_CXX} ${PROJECT_SOURCE_DIR}/src ${tool_sources} ${tool}
    DEPENDS ${tool_sources} ${PROJECT_SOURCE_DIR}/src/webview/asset_hash.h
    COMMENT "Building embed_assets for this machine"
    VERBATIM)
  add_custom_command(
    OUTPUT ${VX_GEN_DIR}/page_assets.stamp
    BYPRODUCTS ${VX_GEN_DIR}/page_assets.cpp
    COMMAND ${tool} assets ${VX_UI_DIST} ${VX_GEN_DIR}/page_assets.cpp ${codec}
    COMMAND ${CMAKE_COMMAND} -E touch ${VX_GEN_DIR}/page_assets.stamp
    DEPENDS ${tool} ${PROJECT_BINARY_DIR}/ui-dist.stamp
    COMMENT "Embedding the page"
    VERBATIM)
  add_custom_command(
    OUTPUT ${VX_GEN_DIR}/logo-256.png
    COMMAND ${VX_RSVG_CONVERT} -w 256 -h 256 -o ${VX_GEN_DIR}/logo-256.png ${VX_UI_DIR}/art/logo.svg
    DEPENDS ${VX_LOGO_SOURCES}
    VERBATIM)
  add_custom_command(
    OUTPUT ${VX_GEN_DIR}/logo_png.cpp
    COMMAND ${tool} blob logo_png ${VX_GEN_DIR}/logo-256.png ${VX_GEN_DIR}/logo_png.cpp
    DEPENDS ${tool} ${VX_GEN_DIR}/logo-256.png
    VERBATIM)
  add_library(vx_page_assets STATIC ${VX_GEN_DIR}/page_assets.cpp ${VX_GEN_DIR}/logo_png.cpp
                                    ${VX_GEN_DIR}/page_assets.stamp)
  target_include_directories(vx_page_assets PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()
