# The Debian package of the program, made by CPack's DEB generator from the
# install rules below: the program in /usr/bin, its menu entry, its icon in
# the hicolor theme at the installers' sizes (32, 128 and 256 pixels), the
# copyright, changelog and manual page, and the dependencies that
# dpkg-shlibdeps finds from what the program links. `scripts/package.sh`
# makes it.

set(VX_PACKAGE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VX_ICON_NAME com.sarn.quintarello)

install(TARGETS vornelix RUNTIME DESTINATION bin)
install(FILES ${VX_PACKAGE_DIR}/${VX_ICON_NAME}.desktop DESTINATION share/applications)

set(vx_icons)
foreach(size 32 128 256)
  set(icon ${PROJECT_BINARY_DIR}/package/icons/${size}x${size}/${VX_ICON_NAME}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package/icons/${size}x${size}
    COMMAND ${VX_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${PROJECT_SOURCE_DIR}/ui/art/logo.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/ui/art/logo.svg ${PROJECT_SOURCE_DIR}/ui/art/kafa.svg
            ${PROJECT_SOURCE_DIR}/ui/art/normal-goz.svg ${PROJECT_SOURCE_DIR}/ui/art/normal-agiz.svg
    VERBATIM)
  list(APPEND vx_icons ${icon})
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(package_icons ALL DEPENDS ${vx_icons})

# Debian wants the copyright and a compressed changelog in the doc folder.
set(vx_changelog ${PROJECT_BINARY_DIR}/package/changelog.gz)
string(TIMESTAMP vx_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PROJECT_BINARY_DIR}/package/changelog
     "vornelix (${PROJECT_VERSION}) stable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}.\n\n"
     " -- Sarn <support@vornelix.app>  ${vx_changelog_date}\n")
add_custom_command(OUTPUT ${vx_changelog}
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/package/changelog > ${vx_changelog}
  DEPENDS ${PROJECT_BINARY_DIR}/package/changelog
  VERBATIM)
set(vx_manual ${PROJECT_BINARY_DIR}/package/vornelix.1.gz)
add_custom_command(OUTPUT ${vx_manual}
  COMMAND gzip -9nc ${VX_PACKAGE_DIR}/vornelix.1 > ${vx_manual}
  DEPENDS ${VX_PACKAGE_DIR}/vornelix.1
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${vx_changelog} ${vx_manual})
install(FILES ${vx_manual} DESTINATION share/man/man1)
install(FILES ${VX_PACKAGE_DIR}/copyright ${vx_changelog} DESTINATION share/doc/vornelix)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornelix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Sarn)
set(CPACK_PACKAGE_CONTACT "Sarn <support@vornelix.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps your attention on work")
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Focus sessions (quick or pomodoro) and schedules, blocking of programs\nand web sites during focus, a strict mode, a virtual pet that grows with\nfocus time, statistics and an optional account that syncs progress.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vornelix.app)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is opened at run time, so dpkg-shlibdeps cannot see it: the
# package that holds it is named here (libcurl4, or libcurl4t64 on newer
# releases), at 7.85 or later, the first that knows the protocol lists the
# client sets (an older one refuses them and every exchange fails).
find_library(VX_CURL_RUNTIME NAMES libcurl.so.4)
set(vx_curl_package libcurl4)
if(VX_CURL_RUNTIME)
  execute_process(COMMAND dpkg-query -S ${VX_CURL_RUNTIME} OUTPUT_VARIABLE vx_curl_owner ERROR_QUIET)
  if(vx_curl_owner MATCHES "^([^:, ]+)")
    set(vx_curl_package ${CMAKE_MATCH_1})
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${vx_curl_package} (>= 7.85)")
# pkexec elevates the hosts-file writer and the updater's install step.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS pkexec)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
