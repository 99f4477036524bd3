# Reliability: faults, soak, and the fuzz target. Kept last so that the sanitizer builds' target
# below sees every test program defined before it.

# Bad input through the bridge and the dispatcher, and the poisoned lock seen from every command.
# They probe 127.0.0.1:18792, so they take the port's lock.
add_executable(kova_reliability_port_tests
  reliability/bad_input_test.cc
  reliability/poisoned_lock_test.cc
  reliability/soak_test.cc
)
target_link_libraries(kova_reliability_port_tests PRIVATE kova_app kova_test_support GTest::gtest_main)
gtest_discover_tests(kova_reliability_port_tests DISCOVERY_MODE PRE_TEST
  PROPERTIES RESOURCE_LOCK gateway_port LABELS port TIMEOUT 120)

# The libFuzzer target needs clang; the fuzz preset builds it (scripts/test.sh runs it).
if(KOVA_BUILD_FUZZ)
  add_executable(kova_bridge_fuzzer fuzz/bridge_fuzzer.cc)
  target_link_libraries(kova_bridge_fuzzer PRIVATE kova_app)
  target_link_options(kova_bridge_fuzzer PRIVATE -fsanitize=fuzzer)
  # The seed corpus replayed once, as a quick check that the target builds and runs.
  add_test(NAME fuzz.bridge_corpus
    COMMAND kova_bridge_fuzzer -runs=0 ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus)
  set_tests_properties(fuzz.bridge_corpus PROPERTIES LABELS fuzz TIMEOUT 120)
endif()

# Every test program that needs neither a display nor the launcher executable, for the sanitizer
# builds: `cmake --build --preset asan --target kova_cxx_tests` skips the launchers.
get_property(kova_test_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
set(kova_cxx_test_programs)
foreach(target IN LISTS kova_test_targets)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" AND NOT target MATCHES "launcher|fuzzer")
    list(APPEND kova_cxx_test_programs ${target})
  endif()
endforeach()
add_custom_target(kova_cxx_tests DEPENDS ${kova_cxx_test_programs})
