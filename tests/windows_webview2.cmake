# The Windows web view under wine, against a stand-in WebView2 runtime built
# from the program's own interface declarations. Included from
# tests/CMakeLists.txt.

# The stand-in client library, named as the runtime's; and a library in its
# place without the environment-creation export.
set(vx_standin_runtime_dir ${CMAKE_CURRENT_SOURCE_DIR}/webview/windows/standin_runtime)
add_library(vx_standin_runtime SHARED ${vx_standin_runtime_dir}/standin_runtime.cpp
                                      ${vx_standin_runtime_dir}/standin_runtime.rc)
target_include_directories(vx_standin_runtime PRIVATE ${PROJECT_SOURCE_DIR}/src)
set_target_properties(vx_standin_runtime PROPERTIES PREFIX "" OUTPUT_NAME EmbeddedBrowserWebView)
add_library(vx_no_export_runtime SHARED ${vx_standin_runtime_dir}/no_export_library.cpp)
foreach(library vx_standin_runtime vx_no_export_runtime)
  # Linked whole, so a copy runs from any folder.
  target_link_options(${library} PRIVATE -static)
endforeach()

# The host's tests make windows, so they run in a wine prefix of their own:
# a prefix's desktop belongs to the display of the first program that made
# one, and the other Windows tests run beside them without a display.
set(vx_webview_prefix ${CMAKE_CURRENT_BINARY_DIR}/webview-wine-prefix)
set(vx_webview_environment "${VX_TEST_ENVIRONMENT};WINEPREFIX=${vx_webview_prefix}")
add_test(NAME webview_prefix COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine_prefix.sh ${vx_webview_prefix})
set_tests_properties(webview_prefix PROPERTIES FIXTURES_SETUP webview_prefix TIMEOUT 300)

# The stand-in in a runtime folder of its own, registered for the host's
# wine prefix as the installed runtime is, before any test that needs it.
set(vx_standin_runtime_folder ${CMAKE_CURRENT_BINARY_DIR}/webview2-runtime/120.0.6099.71)
add_custom_command(TARGET vx_standin_runtime POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vx_standin_runtime>
          ${vx_standin_runtime_folder}/EBWebView/x64/EmbeddedBrowserWebView.dll)
add_test(NAME webview2_runtime COMMAND sh ${vx_standin_runtime_dir}/register_standin.sh ${vx_standin_runtime_folder})
set_tests_properties(webview2_runtime PROPERTIES ENVIRONMENT "${vx_webview_environment}" FIXTURES_SETUP webview2_runtime
                     FIXTURES_REQUIRED webview_prefix)

# The shared host's own test runs here too, over the Windows build.
file(GLOB vx_webview_windows_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/webview/windows/*.cpp)
list(APPEND vx_webview_windows_test_sources ${CMAKE_CURRENT_SOURCE_DIR}/webview/host_core_test.cpp)
add_executable(test_webview_windows ${vx_webview_windows_test_sources})
target_link_libraries(test_webview_windows PRIVATE vx_webview vx_test_support GTest::gmock_main)
vx_precompile(test_webview_windows <gtest/gtest.h> <nlohmann/json.hpp>)
# The loader and the page table need no display; the host makes windows, so
# its tests run under a display of their own, beside the others.
add_test(NAME webview_windows COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:test_webview_windows>
         --gtest_filter=-Host.*)
add_test(NAME webview_windows_host
         COMMAND xvfb-run -a -s "-screen 0 1280x800x24" ${CMAKE_CROSSCOMPILING_EMULATOR}
                 $<TARGET_FILE:test_webview_windows> --gtest_filter=Host.*)
set_tests_properties(webview_windows PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}" FIXTURES_REQUIRED wine_prefix)
set_tests_properties(webview_windows_host PROPERTIES ENVIRONMENT "${vx_webview_environment}"
                     FIXTURES_REQUIRED "webview_prefix;webview2_runtime")
target_include_directories(test_webview_windows PRIVATE ${vx_standin_runtime_dir})
add_dependencies(test_webview_windows vx_standin_runtime vx_no_export_runtime)
target_compile_definitions(test_webview_windows PRIVATE
  VX_STANDIN_RUNTIME="$<TARGET_FILE:vx_standin_runtime>" VX_NO_EXPORT_RUNTIME="$<TARGET_FILE:vx_no_export_runtime>"
  VX_REGISTERED_RUNTIME="${vx_standin_runtime_folder}")
# The page as the Windows build embeds it, checked against the page build.
target_link_libraries(test_webview_windows PRIVATE vx_page_assets)
target_compile_definitions(test_webview_windows PRIVATE VX_BINARY_DIR="${PROJECT_BINARY_DIR}")
