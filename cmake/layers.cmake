# A folder under src/ is one library: its own .cpp files plus those of its
# linux/ or windows/ sub-folder, whichever matches the target.
set(VX_OS_DIR linux)
if(WIN32)
  set(VX_OS_DIR windows)
endif()

# Heavy third-party headers (JSON, GoogleTest, Boost.Beast, GTK and WebKit)
# are parsed once per target into a precompiled header rather than once per
# source file.
option(VX_PRECOMPILE_HEADERS "Precompile the heavy third-party headers of each target" ON)
function(vx_precompile target)
  if(VX_PRECOMPILE_HEADERS AND ARGN)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# The library vx_<name> is made from the folder <name>, or FOLDER when that
# is given. DEPS are the layers and libraries it builds on, LINUX_DEPS and
# WINDOWS_DEPS those of one system only; PRECOMPILE names the heavy headers
# most of the layer's files include. NOT_YET_ON_WINDOWS names top-level files
# (of the layer's folder) that the Windows build leaves out for now; a name
# that no longer exists is reported, so that the list goes once they have
# moved.
function(vx_layer name)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPS;LINUX_DEPS;WINDOWS_DEPS;PRECOMPILE;NOT_YET_ON_WINDOWS" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${name})
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/${VX_OS_DIR}/*.cpp)
  foreach(file ${ARG_NOT_YET_ON_WINDOWS})
    if(NOT EXISTS ${dir}/${file})
      message(WARNING "vx_layer(${name}): ${file} is gone; take it off NOT_YET_ON_WINDOWS")
    elseif(WIN32)
      list(REMOVE_ITEM sources ${dir}/${file})
    endif()
  endforeach()
  if(WIN32)
    set(system_deps ${ARG_WINDOWS_DEPS})
  else()
    set(system_deps ${ARG_LINUX_DEPS})
  endif()
  if(sources)
    add_library(vx_${name} STATIC ${sources})
    target_include_directories(vx_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vx_${name} PUBLIC ${ARG_DEPS} ${system_deps})
    vx_precompile(vx_${name} ${ARG_PRECOMPILE})
  else()
    add_library(vx_${name} INTERFACE)
    target_include_directories(vx_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vx_${name} INTERFACE ${ARG_DEPS} ${system_deps})
  endif()
endfunction()

# One test program per layer from tests/<name>/*.cpp, its test framework
# precompiled.
function(vx_layer_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRECOMPILE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/${VX_OS_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE vx_${name} vx_test_support ${ARG_DEPS} GTest::gmock_main)
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  vx_precompile(test_${name} <gtest/gtest.h> ${ARG_PRECOMPILE})
  target_compile_definitions(test_${name} PRIVATE
    VX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:test_${name}>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}")
    if(VX_WINEPREFIX)
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
    endif()
  else()
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()
endfunction()
