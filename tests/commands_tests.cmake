# The runtime commands: installing uv and kova, starting and stopping the gateway, opening desks.

# Fake tools only, no network port: runs in parallel with everything else.
add_executable(kova_commands_unit_tests
  runtime/install/installation_test.cc
)
target_link_libraries(kova_commands_unit_tests PRIVATE kova_app kova_test_support GTest::gtest_main)
gtest_discover_tests(kova_commands_unit_tests DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS unit TIMEOUT 60)

# The launcher's exit ends the installs in flight and refuses later ones for the rest of the
# process, so its test has a program of its own.
add_executable(kova_install_exit_tests runtime/install/installs_in_flight_test.cc)
target_link_libraries(kova_install_exit_tests PRIVATE kova_runtime kova_test_support GTest::gtest_main)
gtest_discover_tests(kova_install_exit_tests DISCOVERY_MODE PRE_TEST
  PROPERTIES LABELS unit TIMEOUT 60)

# These bind or probe 127.0.0.1:18792 and so share the port's lock with the other port tests.
add_executable(kova_commands_port_tests
  app/desk_opening_test.cc
  app/dispatcher_commands_test.cc
  runtime/commands/desk_test.cc
  runtime/install/ensure_runtime_test.cc
  runtime/commands/gateway_control_test.cc
)
target_link_libraries(kova_commands_port_tests PRIVATE kova_app kova_test_support GTest::gtest_main)
gtest_discover_tests(kova_commands_port_tests DISCOVERY_MODE PRE_TEST
  PROPERTIES RESOURCE_LOCK gateway_port LABELS port TIMEOUT 60)

# Updating kova stops and starts the gateway on 127.0.0.1:18792, and its last case ends the
# installs in flight for the rest of the process: a program of its own, under the port's lock.
add_executable(kova_update_tests runtime/commands/update_test.cc)
target_link_libraries(kova_update_tests PRIVATE kova_runtime kova_test_support GTest::gtest_main)
gtest_discover_tests(kova_update_tests DISCOVERY_MODE PRE_TEST
  PROPERTIES RESOURCE_LOCK gateway_port LABELS port TIMEOUT 60)

# Its allocations can be made to fail, which no other test program should share.
add_executable(kova_endings_tests runtime/gateway/gateway_endings_test.cc)
target_link_libraries(kova_endings_tests PRIVATE kova_runtime kova_test_support GTest::gtest_main)
gtest_discover_tests(kova_endings_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit TIMEOUT 60)
