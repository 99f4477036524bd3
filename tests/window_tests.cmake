# The window shell: its GUI-free parts as unit tests, and the real window under Xvfb.

add_executable(kova_window_unit_tests
  app/access_policy_test.cc
  app/assets_test.cc
  app/bridge_test.cc
  app/serial_worker_test.cc
)
target_link_libraries(kova_window_unit_tests PRIVATE kova_app kova_test_support GTest::gtest_main)
gtest_discover_tests(kova_window_unit_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit)
