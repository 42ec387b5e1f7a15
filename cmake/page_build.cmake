# The Vite build of ui/ into the build folder (ui-dist, with its stamp),
# shared by the Linux and the Windows build's embedding of the page.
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
