# The Windows installer, made with NSIS from installer.nsi:
# Vornelix_<version>_x64-setup.exe in the build folder, with the program and
# its icon. Included from windows.cmake after the program's target.
find_program(VX_MAKENSIS makensis REQUIRED)
find_program(VX_CONVERT convert REQUIRED)

if(NOT vx_icon_images)
  message(FATAL_ERROR "installer.cmake: the program's icon images are not known here")
endif()
set(VX_INSTALLER_ICON ${PROJECT_BINARY_DIR}/windows-resources/vornelix.ico CACHE INTERNAL "")
add_custom_command(OUTPUT ${VX_INSTALLER_ICON}
  COMMAND ${VX_CONVERT} ${vx_icon_images} ${VX_INSTALLER_ICON}
  DEPENDS ${vx_icon_images} VERBATIM)
add_custom_target(installer_icon DEPENDS ${VX_INSTALLER_ICON})

# vx_windows_installer(<target> OUTPUT <file> PROGRAM <exe> VERSION <x.y.z> [DEPENDS ...]):
# an installer of PROGRAM as vornelix.exe; the tests make one of a stand-in.
function(vx_windows_installer target)
  cmake_parse_arguments(ARG "" "OUTPUT;PROGRAM;VERSION" "DEPENDS" ${ARGN})
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${VX_MAKENSIS} -V2 -NOCD -INPUTCHARSET UTF8 -DVERSION=${ARG_VERSION} -DPROGRAM=${ARG_PROGRAM} -DICON=${VX_INSTALLER_ICON}
            -DOUTFILE=${ARG_OUTPUT} ${VX_INSTALLER_SCRIPT}
    DEPENDS ${VX_INSTALLER_SCRIPT} ${VX_INSTALLER_ICON} ${ARG_DEPENDS}
    COMMENT "Making the installer ${ARG_OUTPUT}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
  add_dependencies(${target} installer_icon)
endfunction()

set(VX_INSTALLER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/installer.nsi CACHE INTERNAL "")
set(VX_INSTALLER ${PROJECT_BINARY_DIR}/Vornelix_${PROJECT_VERSION}_x64-setup.exe CACHE INTERNAL "")
# The program ships without its debug information, nine tenths of the file.
set(VX_INSTALLED_PROGRAM ${PROJECT_BINARY_DIR}/installer/vornelix.exe CACHE INTERNAL "")
add_custom_command(OUTPUT ${VX_INSTALLED_PROGRAM}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/installer
  COMMAND ${CMAKE_STRIP} --strip-debug -o ${VX_INSTALLED_PROGRAM} $<TARGET_FILE:vornelix>
  DEPENDS vornelix VERBATIM)
vx_windows_installer(installer OUTPUT ${VX_INSTALLER} PROGRAM ${VX_INSTALLED_PROGRAM} VERSION ${PROJECT_VERSION}
                     DEPENDS ${VX_INSTALLED_PROGRAM})
