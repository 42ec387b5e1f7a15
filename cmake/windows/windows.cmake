# The Windows program: vornelix.exe with its version, manifest and icon
# resources, linked statically, and its installer. Included from
# src/CMakeLists.txt once every layer and the program are declared. A
# Windows part that needs more than its layer's windows/ folder has a file
# of its own beside this one: src/CMakeLists.txt includes it where a layer
# needs it (libsodium.cmake, webview2.cmake), this file at its end where it
# needs the program (installer.cmake).

if(TARGET vornelix)
  # The icon group 32512: the logo at six sizes, each stored as PNG.
  find_program(VX_RSVG_CONVERT rsvg-convert REQUIRED)
  set(VX_WINDOWS_RESOURCES ${CMAKE_CURRENT_LIST_DIR})
  set(vx_icon_dir ${PROJECT_BINARY_DIR}/windows-resources)
  set(vx_icon_sizes 16 24 32 48 64 256)
  set(vx_icon_images)
  foreach(size ${vx_icon_sizes})
    set(image ${vx_icon_dir}/logo-${size}.png)
    add_custom_command(OUTPUT ${image}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${vx_icon_dir}
      COMMAND ${VX_RSVG_CONVERT} -w ${size} -h ${size} -o ${image} ${PROJECT_SOURCE_DIR}/ui/art/logo.svg
      DEPENDS ${VX_LOGO_SOURCES} VERBATIM)
    list(APPEND vx_icon_images ${image})
  endforeach()
  add_custom_command(OUTPUT ${vx_icon_dir}/icon_group.rc
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${vx_icon_dir}/icon_group.rc "-DSIZES=${vx_icon_sizes}" -DIMAGE_DIR=${vx_icon_dir}
            -P ${VX_WINDOWS_RESOURCES}/icon_group.cmake
    DEPENDS ${vx_icon_images} ${VX_WINDOWS_RESOURCES}/icon_group.cmake VERBATIM)
  configure_file(${VX_WINDOWS_RESOURCES}/vornelix.rc.in ${vx_icon_dir}/vornelix.rc @ONLY)
  set_source_files_properties(${vx_icon_dir}/vornelix.rc PROPERTIES
    OBJECT_DEPENDS "${vx_icon_dir}/icon_group.rc;${VX_WINDOWS_RESOURCES}/vornelix.manifest;${vx_icon_images}")

  # A windowed program (no console flashes up when the guardian or the
  # elevation starts it). The runtime is linked in whole, so the exe and its
  # guardian copy, which lies in another folder, run without DLLs beside them.
  enable_language(RC)
  target_sources(vornelix PRIVATE ${vx_icon_dir}/vornelix.rc)
  target_include_directories(vornelix PRIVATE ${vx_icon_dir})
  target_link_options(vornelix PRIVATE -static)
  set_target_properties(vornelix PROPERTIES WIN32_EXECUTABLE ON)

  # The installer of the program.
  include(${CMAKE_CURRENT_LIST_DIR}/installer.cmake)
endif()
