# The updater's tests: signatures made by minisign, the feed and packages
# served by the account tests' HTTPS stand-in.
vx_layer_tests(updater DEPS OpenSSL::SSL PkgConfig::SODIUM)
target_sources(test_updater PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/account/stand_in.cpp)
