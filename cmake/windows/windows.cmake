# The Windows build's enforcement and its program: vornelix.exe with its
# resources, running the modes that need no window (the elevated hosts-file
# writer and the guardian). Included from src/CMakeLists.txt.

# Known folders, the command line, the shell's helpers and the HTTPS client.
target_link_libraries(vx_platform PRIVATE shell32 ole32 uuid winhttp crypt32)

# The enforcement on the platform layer, with the extension bridge and its
# Windows socket options; the browser list joins it with its Windows parts.
set(vx_enforce_windows_sources watcher guardian hosts_block hosts_text hosts_worker
    bridge_protocol bridge_listener bridge_session windows/bridge_socket)
list(TRANSFORM vx_enforce_windows_sources PREPEND ${PROJECT_SOURCE_DIR}/src/enforce/)
list(TRANSFORM vx_enforce_windows_sources APPEND .cpp)
add_library(vx_enforce STATIC ${vx_enforce_windows_sources})
target_include_directories(vx_enforce PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vx_enforce PUBLIC vx_core)

# Asio and Beast are header-only, so the system's Boost headers serve the
# cross compiler too. A folder holding only a link to them keeps the rest
# of the system's headers, which are not Windows ones, off its path.
set(vx_boost_headers ${PROJECT_BINARY_DIR}/boost-headers)
file(MAKE_DIRECTORY ${vx_boost_headers})
file(CREATE_LINK /usr/include/boost ${vx_boost_headers}/boost SYMBOLIC)
add_library(vx_boost_headers INTERFACE)
target_include_directories(vx_boost_headers SYSTEM INTERFACE ${vx_boost_headers})
target_link_libraries(vx_boost_headers INTERFACE ws2_32 mswsock)
target_link_libraries(vx_enforce PUBLIC vx_boost_headers)
vx_precompile(vx_enforce <nlohmann/json.hpp>)

# The icon group 32512: the logo at six sizes, each stored as PNG.
find_program(VX_RSVG_CONVERT rsvg-convert REQUIRED)
set(VX_WINDOWS_RESOURCES ${CMAKE_CURRENT_LIST_DIR})
set(vx_icon_dir ${PROJECT_BINARY_DIR}/windows-resources)
set(vx_icon_sizes 16 24 32 48 64 256)
set(vx_logo_sources ${PROJECT_SOURCE_DIR}/ui/art/logo.svg ${PROJECT_SOURCE_DIR}/ui/art/kafa.svg
                    ${PROJECT_SOURCE_DIR}/ui/art/normal-goz.svg ${PROJECT_SOURCE_DIR}/ui/art/normal-agiz.svg)
set(vx_icon_images)
foreach(size ${vx_icon_sizes})
  set(image ${vx_icon_dir}/logo-${size}.png)
  add_custom_command(OUTPUT ${image}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${vx_icon_dir}
    COMMAND ${VX_RSVG_CONVERT} -w ${size} -h ${size} -o ${image} ${PROJECT_SOURCE_DIR}/ui/art/logo.svg
    DEPENDS ${vx_logo_sources} VERBATIM)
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
add_executable(vornelix WIN32 ${PROJECT_SOURCE_DIR}/src/main.cpp ${PROJECT_SOURCE_DIR}/src/shell/run_modes.cpp
               ${vx_icon_dir}/vornelix.rc)
target_include_directories(vornelix PRIVATE ${vx_icon_dir})
target_link_libraries(vornelix PRIVATE vx_enforce)
target_link_options(vornelix PRIVATE -static)
set_target_properties(vornelix PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
