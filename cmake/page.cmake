# The page: the Vite build of ui/ and the embedded asset table made from
# its output by the host tool embed_assets, plus the logo PNG behind the
# default window icon. Native desktop builds only.

pkg_check_modules(VX_EMBED_DEPS REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc glib-2.0 zlib)
find_program(VX_RSVG_CONVERT rsvg-convert REQUIRED)

add_executable(embed_assets
  ${PROJECT_SOURCE_DIR}/src/webview/embed/embed_assets.cpp
  ${PROJECT_SOURCE_DIR}/src/webview/asset_hash.cpp)
target_include_directories(embed_assets PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(embed_assets PRIVATE PkgConfig::VX_EMBED_DEPS)

include(${CMAKE_CURRENT_LIST_DIR}/page_build.cmake)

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
  DEPENDS ${VX_LOGO_SOURCES}
  VERBATIM)
add_custom_command(
  OUTPUT ${VX_GEN_DIR}/logo_png.cpp
  COMMAND embed_assets blob logo_png ${VX_GEN_DIR}/logo-256.png ${VX_GEN_DIR}/logo_png.cpp
  DEPENDS embed_assets ${VX_GEN_DIR}/logo-256.png
  VERBATIM)

add_library(vx_page_assets STATIC ${VX_GEN_DIR}/page_assets.cpp ${VX_GEN_DIR}/logo_png.cpp
                                  ${VX_GEN_DIR}/page_assets.stamp)
target_include_directories(vx_page_assets PUBLIC ${PROJECT_SOURCE_DIR}/src)
