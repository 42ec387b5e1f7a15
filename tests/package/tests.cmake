# The Debian package made from this build, installed into a scratch root.
add_test(NAME package_deb COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/package_test.sh ${PROJECT_BINARY_DIR})
set_tests_properties(package_deb PROPERTIES LABELS "package;e2e" TIMEOUT 600)
# The update feed that package.sh writes for a signed release.
add_test(NAME release_feed COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package/release_feed_test.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(release_feed PROPERTIES LABELS package)
