# The road a user takes, in the real window under a private Xvfb, driven through WebKitWebDriver
# with fake installers and the fake gateway. Each scenario needs 127.0.0.1:18792 to itself.
# The window states each one passes through are saved as screenshots under the build folder.

set(e2e_test /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/e2e/e2e_test.py)
foreach(scenario first-start failing-start outside-gateway stop-as-window-closes)
  string(REPLACE "-" "_" name ${scenario})
  add_test(NAME e2e.${name}
    COMMAND ${e2e_test} ${scenario} $<TARGET_FILE:kova_launcher> $<TARGET_FILE:fake_gateway>
      ${CMAKE_CURRENT_BINARY_DIR}/e2e-screenshots)
  set_tests_properties(e2e.${name} PROPERTIES
    LABELS e2e RESOURCE_LOCK gateway_port TIMEOUT 180 ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
endforeach()
