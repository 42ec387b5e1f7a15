# The Windows build's updates under wine: libsodium's own tests on the
# library the build made, and the updater on signatures made by minisign.
# Included from tests/CMakeLists.txt, after windows.cmake (the HTTPS
# stand-in).

foreach(name ${VX_SODIUM_TESTS})
  add_test(NAME libsodium_${name} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${VX_SODIUM_BUILD}/test/default/${name}.exe)
  # Each program compares its output with the expected one from the
  # source and writes its own beside it.
  set_tests_properties(libsodium_${name} PROPERTIES WORKING_DIRECTORY ${VX_SODIUM_BUILD}/test/default
                       ENVIRONMENT "${VX_TEST_ENVIRONMENT}" FIXTURES_REQUIRED wine_prefix LABELS libsodium)
endforeach()

# Stand-ins of the installer with the version resource the build gives
# each: the feed's version and an older one.
set(vx_standin_installers)
foreach(version 0.4.0 0.3.0)
  string(REPLACE . _ name standin_installer_${version})
  string(REPLACE . , numbers ${version},0)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/updater/windows/standin_installer.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/updater/windows/standin_installer.cpp
                 ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  target_link_options(${name} PRIVATE -municode -mwindows -static)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME standin-installer-${version})
  list(APPEND vx_standin_installers $<TARGET_FILE:${name}>)
endforeach()

set(vx_signatures ${CMAKE_CURRENT_BINARY_DIR}/updater-signatures)
add_custom_command(OUTPUT ${vx_signatures}/key1/payload.prehashed.minisig
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/updater/windows/make_signatures.sh ${vx_signatures} ${vx_standin_installers}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/updater/windows/make_signatures.sh ${vx_standin_installers}
  COMMENT "Signing the updater tests' files with minisign" VERBATIM)
add_custom_target(updater_signatures DEPENDS ${vx_signatures}/key1/payload.prehashed.minisig)

# The shared tests of the feed, versions and signatures, and the Windows
# install step against the HTTPS stand-in, checked also on the real
# installer's version resource.
add_executable(test_updater_windows
  ${CMAKE_CURRENT_SOURCE_DIR}/updater/feed_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/updater/minisign_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/updater/version_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/updater/signing.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/updater/windows/signing_key.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/updater/windows/install_windows_test.cpp)
target_link_libraries(test_updater_windows PRIVATE vx_updater vx_sodium vx_test_support GTest::gmock_main)
target_include_directories(test_updater_windows PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
vx_precompile(test_updater_windows <gtest/gtest.h>)
# wine sees the build machine's root as the drive Z:.
target_compile_definitions(test_updater_windows PRIVATE VX_SIGNATURES="Z:${vx_signatures}"
                           VX_INSTALLER="Z:${VX_INSTALLER}" VX_VERSION="${PROJECT_VERSION}")
add_dependencies(test_updater_windows updater_signatures installer)
add_test(NAME updater_windows COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:test_updater_windows>)
set_tests_properties(updater_windows PROPERTIES FIXTURES_REQUIRED "wine_prefix;https_stand_in"
                     ENVIRONMENT "${VX_TEST_ENVIRONMENT};VX_HTTPS_STAND_IN=${vx_https_stand_in}")

# The installer in a wine prefix of its own (it writes to the user's
# registry and folders, which other tests read), with the stand-in WebView2
# runtime registered there, on a display of its own for the real program it
# installs and asks to quit; and an installer of a test program that logs
# its starts and closes and plays a version that does not know the quit
# request.
set(vx_installer_prefix ${CMAKE_CURRENT_BINARY_DIR}/installer-wine-prefix)
add_executable(vx_closable_program WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/installer/windows/closable_program.cpp)
target_link_options(vx_closable_program PRIVATE -municode -static)
set(vx_test_program_installer ${CMAKE_CURRENT_BINARY_DIR}/installer-test/test-program-setup.exe)
vx_windows_installer(test_program_installer OUTPUT ${vx_test_program_installer}
                     PROGRAM $<TARGET_FILE:vx_closable_program> VERSION ${PROJECT_VERSION} DEPENDS vx_closable_program)
add_executable(test_installer ${CMAKE_CURRENT_SOURCE_DIR}/installer/windows/installer_test.cpp)
target_link_libraries(test_installer PRIVATE GTest::gtest_main version ole32 uuid shell32 advapi32)
target_include_directories(test_installer PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_dependencies(test_installer installer test_program_installer vx_standin_runtime)
target_compile_definitions(test_installer PRIVATE VX_INSTALLER="${VX_INSTALLER}" VX_PROGRAM="${VX_INSTALLED_PROGRAM}"
                           VX_TEST_PROGRAM_INSTALLER="${vx_test_program_installer}" VX_VERSION="${PROJECT_VERSION}")
add_test(NAME installer_prefix COMMAND sh -c "sh \"$0\" \"$1\" && WINEPREFIX=\"$1\" sh \"$2\" \"$3\" && WINEPREFIX=\"$1\" wineserver -w"
                                         ${PROJECT_SOURCE_DIR}/cmake/wine_prefix.sh ${vx_installer_prefix}
                                         ${vx_standin_runtime_dir}/register_standin.sh ${vx_standin_runtime_folder})
set_tests_properties(installer_prefix PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}"
                     FIXTURES_SETUP installer_prefix TIMEOUT 300)
add_test(NAME installer COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/on_wine_display.sh ${vx_installer_prefix}
                                $<TARGET_FILE:test_installer>)
# The installer's texts under a Turkish system language: wine takes it from
# the Unix locale, compiled here from the system's locale sources.
set(vx_turkish_locales ${CMAKE_CURRENT_BINARY_DIR}/locales)
add_custom_command(OUTPUT ${vx_turkish_locales}/tr_TR.UTF-8/LC_MESSAGES/SYS_LC_MESSAGES
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vx_turkish_locales}
  COMMAND localedef -i tr_TR -f UTF-8 ${vx_turkish_locales}/tr_TR.UTF-8
  COMMENT "Compiling the Turkish locale for the installer's tests" VERBATIM)
add_custom_target(turkish_locale DEPENDS ${vx_turkish_locales}/tr_TR.UTF-8/LC_MESSAGES/SYS_LC_MESSAGES)
add_dependencies(test_installer turkish_locale)
add_test(NAME installer_turkish COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/on_wine_display.sh ${vx_installer_prefix}
                                        $<TARGET_FILE:test_installer> --gtest_filter=*StrictFocusSession*)
set_tests_properties(installer PROPERTIES ENVIRONMENT "${VX_TEST_ENVIRONMENT}")
set_tests_properties(installer_turkish PROPERTIES ENVIRONMENT
                     "${VX_TEST_ENVIRONMENT};LANG=tr_TR.UTF-8;LOCPATH=${vx_turkish_locales};VX_INSTALLER_LANGUAGE=tr")
set_tests_properties(installer installer_turkish PROPERTIES FIXTURES_REQUIRED installer_prefix
                     RESOURCE_LOCK installer_prefix TIMEOUT 400)
