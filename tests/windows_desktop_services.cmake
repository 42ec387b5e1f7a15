# Tests of the Windows desktop services, run under wine: each program is
# built from one folder of Windows tests only, since the shared tests of
# those layers use the Linux sources' paths.
function(vx_windows_tests name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} vx_test_support GTest::gmock_main)
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  vx_precompile(test_${name} <gtest/gtest.h>)
  target_compile_definitions(test_${name} PRIVATE VX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:test_${name}>)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}" FIXTURES_REQUIRED wine_prefix)
endfunction()

vx_windows_tests(pickers_windows pickers/windows DEPS vx_pickers ole32 uuid shell32)
# The pickers' test program carries an icon and a string of its own for the
# shell to read back.
enable_language(RC)
target_sources(test_pickers_windows PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/pickers/windows/test_resources.rc)
# The running-programs list is read while a stand-in the test started runs.
add_dependencies(test_pickers_windows vx_standin)
target_compile_definitions(test_pickers_windows PRIVATE VX_STANDIN="$<TARGET_FILE:vx_standin>")

vx_windows_tests(account_windows account/windows DEPS vx_account)

vx_windows_tests(browsers_windows enforce/windows/browsers DEPS vx_enforce)
