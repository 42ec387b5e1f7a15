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

vx_windows_tests(webview_windows webview/windows DEPS vx_webview)
target_include_directories(test_webview_windows PRIVATE ${vx_standin_runtime_dir})
add_dependencies(test_webview_windows vx_standin_runtime vx_no_export_runtime)
target_compile_definitions(test_webview_windows PRIVATE
  VX_STANDIN_RUNTIME="$<TARGET_FILE:vx_standin_runtime>" VX_NO_EXPORT_RUNTIME="$<TARGET_FILE:vx_no_export_runtime>")
