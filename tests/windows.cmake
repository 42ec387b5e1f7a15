# The Windows build's own tests under wine: the platform layer on real
# processes and files, and vornelix.exe's headless modes and resources.
# Included from tests/CMakeLists.txt.

# A program for the process tests to start, end and watch restarted.
add_executable(vx_standin helpers/standin_windows.cpp)
# Windowed: a console program would get a console host that outlives it.
target_link_options(vx_standin PRIVATE -municode -mwindows -static)
add_dependencies(test_platform vx_standin)
target_compile_definitions(test_platform PRIVATE VX_STANDIN="$<TARGET_FILE:vx_standin>")

file(GLOB vx_program_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/program/windows/*.cpp)
# The headless modes run in the test too, where its environment holds.
add_executable(test_program ${vx_program_test_sources} ${PROJECT_SOURCE_DIR}/src/shell/run_modes.cpp)
target_link_libraries(test_program PRIVATE vx_enforce vx_test_support GTest::gmock_main version)
target_include_directories(test_program PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
vx_precompile(test_program <gtest/gtest.h>)
add_dependencies(test_program vornelix vx_standin)
target_compile_definitions(test_program PRIVATE VX_PROGRAM="$<TARGET_FILE:vornelix>"
                           VX_STANDIN="$<TARGET_FILE:vx_standin>")
add_test(NAME program COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:test_program>)
set_tests_properties(program PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}" FIXTURES_REQUIRED wine_prefix)
# The process table's test follows descendants the watcher's way.
target_link_libraries(test_platform PRIVATE vx_enforce)

# The enforcement on the system's own processes.
file(GLOB vx_enforce_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/enforce/windows/*.cpp)
add_executable(test_enforce_windows ${vx_enforce_test_sources})
target_link_libraries(test_enforce_windows PRIVATE vx_enforce vx_test_support GTest::gmock_main)
target_include_directories(test_enforce_windows PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_dependencies(test_enforce_windows vx_standin)
target_compile_definitions(test_enforce_windows PRIVATE VX_STANDIN="$<TARGET_FILE:vx_standin>")
add_test(NAME enforce COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:test_enforce_windows>)
set_tests_properties(enforce PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}" FIXTURES_REQUIRED wine_prefix)

# The extension bridge on Winsock: its shared tests over real loopback
# sockets, and the port's Windows options.
file(GLOB vx_bridge_windows_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/enforce/windows/bridge/*.cpp)
add_executable(test_bridge_windows ${vx_bridge_windows_test_sources}
               ${CMAKE_CURRENT_SOURCE_DIR}/enforce/bridge_listener_test.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/enforce/bridge_session_test.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/enforce/bridge_test_client.cpp)
target_link_libraries(test_bridge_windows PRIVATE vx_enforce vx_test_support GTest::gmock_main)
target_include_directories(test_bridge_windows PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_dependencies(test_bridge_windows vx_standin)
target_compile_definitions(test_bridge_windows PRIVATE VX_STANDIN="$<TARGET_FILE:vx_standin>")
# The one-second bound past two hundred open connections is left to the
# Linux run: under wine on a busy machine it is missed now and then.
add_test(NAME bridge_windows COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:test_bridge_windows>
         --gtest_filter=-BridgeCap.ExtensionGetsInWithinASecondPastHundredsOfIdleAndStalledConnections)
set_tests_properties(bridge_windows PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}" FIXTURES_REQUIRED wine_prefix)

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
