# The Windows build's own tests under wine: the platform layer on real
# processes and files, the Windows parts of the other layers, and
# vornelix.exe's headless modes and resources. Included from
# tests/CMakeLists.txt.

# A program for the process tests to start, end and watch restarted.
add_executable(vx_standin helpers/standin_windows.cpp)
# Windowed: a console program would get a console host that outlives it.
target_link_options(vx_standin PRIVATE -municode -mwindows -static)
add_dependencies(test_platform vx_standin)
target_compile_definitions(test_platform PRIVATE VX_STANDIN="$<TARGET_FILE:vx_standin>")
# The process table's test follows descendants the watcher's way.
target_link_libraries(test_platform PRIVATE vx_enforce)

# One test program from the tests of one folder (most layers' shared tests
# use the Linux sources' paths) and the named SOURCES, run under wine as
# test NAME with ARGS; the stand-in program is there for each to start.
function(vx_windows_tests name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;DEPS;ARGS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp)
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} vx_test_support GTest::gmock_main)
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  vx_precompile(test_${name} <gtest/gtest.h>)
  add_dependencies(test_${name} vx_standin)
  target_compile_definitions(test_${name} PRIVATE VX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             VX_STANDIN="$<TARGET_FILE:vx_standin>")
  add_test(NAME ${name} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:test_${name}> ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}" FIXTURES_REQUIRED wine_prefix)
endfunction()

if(TARGET vornelix)
  # vornelix.exe's headless modes, also run inside the test where its
  # environment holds.
  vx_windows_tests(program FOLDER program/windows DEPS vx_shell version)
  add_dependencies(test_program vornelix)
  target_compile_definitions(test_program PRIVATE VX_PROGRAM="$<TARGET_FILE:vornelix>")
  vx_windows_tests(shell_windows FOLDER shell/windows DEPS vx_shell)
endif()

# The enforcement on the system's own processes.
vx_windows_tests(enforce FOLDER enforce/windows DEPS vx_enforce)
# The extension bridge on Winsock: its shared tests over real loopback
# sockets, and the port's Windows options. The one-second bound past two
# hundred open connections is left to the Linux run: under wine on a busy
# machine it is missed now and then.
vx_windows_tests(bridge_windows FOLDER enforce/windows/bridge DEPS vx_enforce
                 SOURCES enforce/bridge_listener_test.cpp enforce/bridge_session_test.cpp enforce/bridge_test_client.cpp
                 ARGS --gtest_filter=-BridgeCap.ExtensionGetsInWithinASecondPastHundredsOfIdleAndStalledConnections)
vx_windows_tests(browsers_windows FOLDER enforce/windows/browsers DEPS vx_enforce)

vx_windows_tests(pickers_windows FOLDER pickers/windows DEPS vx_pickers ole32 uuid shell32)
# The pickers' test program carries an icon and a string of its own for the
# shell to read back.
enable_language(RC)
target_sources(test_pickers_windows PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/pickers/windows/test_resources.rc)

vx_windows_tests(account_windows FOLDER account/windows DEPS vx_account)

# The platform's HTTPS client talks to a server on the loopback (openssl's
# test server), started before the tests and stopped after them.
set(vx_https_stand_in ${CMAKE_CURRENT_BINARY_DIR}/https-stand-in)
add_test(NAME https_stand_in_start
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/https_stand_in.sh start ${vx_https_stand_in})
add_test(NAME https_stand_in_stop
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/https_stand_in.sh stop ${vx_https_stand_in})
set_tests_properties(https_stand_in_start PROPERTIES FIXTURES_SETUP https_stand_in)
set_tests_properties(https_stand_in_stop PROPERTIES FIXTURES_CLEANUP https_stand_in)
set_tests_properties(platform PROPERTIES FIXTURES_REQUIRED "wine_prefix;https_stand_in"
                     ENVIRONMENT "${VX_TEST_ENVIRONMENT};VX_HTTPS_STAND_IN=${vx_https_stand_in}")
