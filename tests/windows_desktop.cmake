# Tests of the Windows desktop pieces that need windows: the tray, its
# balloons, the single-instance guard, the opener, the file dialog and the
# window drag. Under
# wine a window needs a display: each program runs on a virtual display of
# its own (tests/support/on_wine_display.sh), in a prefix of their own whose
# desktop process is bound to that display, so they take turns there while
# the other suites run beside them. Included from tests/CMakeLists.txt.

set(VX_DESKTOP_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix-desktop)
add_test(NAME wine_desktop_prefix COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine_prefix.sh ${VX_DESKTOP_WINEPREFIX})
set_tests_properties(wine_desktop_prefix PROPERTIES FIXTURES_SETUP wine_desktop_prefix TIMEOUT 300)

function(vx_windows_desktop_tests name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} vx_test_support GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  vx_precompile(test_${name} <gtest/gtest.h>)
  add_test(NAME ${name} COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/on_wine_display.sh ${VX_DESKTOP_WINEPREFIX}
                                $<TARGET_FILE:test_${name}>)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}"
                       FIXTURES_REQUIRED wine_desktop_prefix RESOURCE_LOCK wine_desktop TIMEOUT 300)
endfunction()

vx_windows_desktop_tests(webview_windows_desktop webview/windows/desktop DEPS vx_webview ole32 uuid)
add_dependencies(test_webview_windows_desktop vx_standin)
target_compile_definitions(test_webview_windows_desktop PRIVATE VX_STANDIN="$<TARGET_FILE:vx_standin>")
vx_windows_desktop_tests(tray_windows shell/windows/desktop DEPS vx_shell)
enable_language(RC)
target_sources(test_tray_windows PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell/windows/desktop/tray_resources.rc)

# vornelix.exe's normal start: its windows, tray and page against the
# stand-in WebView2 runtime. The program runs in a prefix of its own, with
# the stand-in registered there, on a display of its own, so it runs beside
# the other desktop tests.
if(TARGET vornelix)
  set(vx_program_prefix ${CMAKE_BINARY_DIR}/wine-prefix-program)
  add_test(NAME wine_program_prefix COMMAND sh -c "sh \"$0\" \"$1\" && WINEPREFIX=\"$1\" sh \"$2\" \"$3\" && WINEPREFIX=\"$1\" wineserver -w"
                                            ${PROJECT_SOURCE_DIR}/cmake/wine_prefix.sh ${vx_program_prefix}
                                            ${vx_standin_runtime_dir}/register_standin.sh ${vx_standin_runtime_folder})
  set_tests_properties(wine_program_prefix PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}"
                       FIXTURES_SETUP wine_program_prefix TIMEOUT 300)
  file(GLOB vx_program_window_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/program/windows/window/*.cpp)
  add_executable(test_program_window ${vx_program_window_sources})
  target_link_libraries(test_program_window PRIVATE vx_shell vx_test_support GTest::gmock_main)
  target_include_directories(test_program_window PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  vx_precompile(test_program_window <gtest/gtest.h>)
  add_dependencies(test_program_window vornelix vx_standin_runtime)
  target_compile_definitions(test_program_window PRIVATE VX_PROGRAM="$<TARGET_FILE:vornelix>"
                             VX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME program_window COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/on_wine_display.sh ${vx_program_prefix}
                                       $<TARGET_FILE:test_program_window>)
  set_tests_properties(program_window PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}"
                       FIXTURES_REQUIRED wine_program_prefix TIMEOUT 300)
endif()
