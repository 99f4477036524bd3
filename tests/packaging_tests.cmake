add_test(NAME packaging.install_and_deb
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_package.sh
    ${PROJECT_BINARY_DIR} ${KOVA_APP_ID} ${KOVA_PACKAGE_NAME} ${PROJECT_VERSION})
set_tests_properties(packaging.install_and_deb PROPERTIES LABELS packaging TIMEOUT 300)
