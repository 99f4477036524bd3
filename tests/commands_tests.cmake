# The runtime commands: installing uv and kova, starting and stopping the gateway, opening desks.

# Fake tools only, no network port: runs in parallel with everything else.
add_executable(kova_commands_unit_tests
  runtime/installation_test.cc
)
target_link_libraries(kova_commands_unit_tests PRIVATE kova_app kova_test_support GTest::gtest_main)
gtest_discover_tests(kova_commands_unit_tests DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS unit TIMEOUT 60)
