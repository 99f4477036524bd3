# The window shell: its GUI-free parts as unit tests, and the real window under Xvfb.

pkg_check_modules(KOVA_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
add_executable(kova_window_unit_tests
  app/access_policy_test.cc
  app/assets_test.cc
  app/bridge_test.cc
  app/display_failure_test.cc
  app/page_recovery_test.cc
  app/post_to_ui_test.cc
  app/serial_worker_test.cc
)
target_link_libraries(kova_window_unit_tests PRIVATE kova_app kova_test_support PkgConfig::KOVA_GLIB
  GTest::gtest_main)
gtest_discover_tests(kova_window_unit_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit)

# What the launcher executable carries: the page's files and the icon.
add_executable(kova_embedded_page_tests app/embedded_page_test.cc)
target_link_libraries(kova_embedded_page_tests PRIVATE kova_app kova_page_assets GTest::gtest_main)
add_test(NAME window.embedded_page COMMAND kova_embedded_page_tests)
set_tests_properties(window.embedded_page PROPERTIES LABELS unit)

# The launcher again, showing a probe page and with three test commands in front of the real ones.
kova_embed_files(kova_test_page_assets
  ROOT "${CMAKE_CURRENT_SOURCE_DIR}/window/page"
  KEYS index.html frame.html assets/probe.js
  ICONS ${KOVA_WINDOW_ICONS})
add_executable(kova_test_launcher window/test_launcher.cc)
# GIO closes the window the way Ctrl+W does, for the test of a refusal that arrives as it closes.
pkg_check_modules(KOVA_GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(kova_test_launcher PRIVATE kova_app kova_test_page_assets PkgConfig::KOVA_GIO)

# Each starts its own Xvfb; they are few and each is bounded so a broken start fails fast.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(window_test ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/window/window_test.py)
add_library(kova_no_threads SHARED support/no_threads.cc)
# Preloaded ahead of a sanitizer's runtime, it must not need that runtime itself.
target_compile_options(kova_no_threads PRIVATE -fno-sanitize=all)
add_test(NAME window.no_display COMMAND ${window_test} no-display $<TARGET_FILE:kova_launcher>
  $<TARGET_FILE:kova_no_threads>)
# The command line of the real executable, answered or refused with no display.
add_test(NAME window.command_line COMMAND ${Python3_EXECUTABLE}
  ${CMAKE_CURRENT_SOURCE_DIR}/window/command_line_test.py $<TARGET_FILE:kova_launcher>
  ${KOVA_PACKAGE_NAME} ${PROJECT_VERSION})
set_tests_properties(window.command_line PROPERTIES LABELS window TIMEOUT 120)
add_test(NAME window.size_position_and_first_status
  COMMAND ${window_test} window $<TARGET_FILE:kova_launcher> $<TARGET_FILE:fake_gateway>)
add_test(NAME window.bridge_new_windows_and_busy_close
  COMMAND ${window_test} bridge $<TARGET_FILE:kova_test_launcher>)
add_test(NAME window.webdriver_session COMMAND ${window_test} webdriver $<TARGET_FILE:kova_launcher>)
add_test(NAME window.child_descriptors_and_close_while_starting
  COMMAND ${window_test} hygiene $<TARGET_FILE:kova_test_launcher> $<TARGET_FILE:fake_gateway>)
add_test(NAME window.page_comes_back COMMAND ${window_test} page-recovery
  $<TARGET_FILE:kova_launcher> $<TARGET_FILE:fake_gateway> ${CMAKE_CURRENT_BINARY_DIR}/page-recovery)
add_test(NAME window.interrupt_spares_the_gateway COMMAND ${window_test} interrupt
  $<TARGET_FILE:kova_test_launcher> $<TARGET_FILE:fake_gateway>)
set_tests_properties(window.no_display window.size_position_and_first_status window.page_comes_back
  window.interrupt_spares_the_gateway
  window.bridge_new_windows_and_busy_close window.webdriver_session
  window.child_descriptors_and_close_while_starting
  PROPERTIES LABELS window TIMEOUT 180)
# These probe the gateway's port: the bridge test a thousand times, the WebDriver session's real
# page every 2.5 s (which the page-recovery test would count as polls of a page given up).
set_tests_properties(window.size_position_and_first_status window.bridge_new_windows_and_busy_close
  window.page_comes_back window.interrupt_spares_the_gateway window.webdriver_session
  window.child_descriptors_and_close_while_starting PROPERTIES RESOURCE_LOCK gateway_port)
# The real page with no network: its faces, its content policy against a loopback listener, the
# bridge under that policy, the keyboard's ring and reduced motion; the probe page is its control.
add_test(NAME window.page_faces_policy_and_keyboard
  COMMAND ${window_test} page $<TARGET_FILE:kova_launcher> $<TARGET_FILE:kova_test_launcher>)
set_tests_properties(window.page_faces_policy_and_keyboard PROPERTIES
  LABELS window TIMEOUT 180 RESOURCE_LOCK gateway_port)
# A page loaded again in the middle of a slow start: its button waits for that start's answer.
add_test(NAME window.reloaded_page_waits_for_the_running_start
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/window/reload_test.py
    $<TARGET_FILE:kova_launcher> $<TARGET_FILE:fake_gateway>)
set_tests_properties(window.reloaded_page_waits_for_the_running_start PROPERTIES
  LABELS window TIMEOUT 240 RESOURCE_LOCK gateway_port)
# Stop pressed in the real window against a gateway that drains after SIGTERM: the real signals.
add_test(NAME window.stop_lets_the_gateway_finish
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/window/stop_test.py
    $<TARGET_FILE:kova_launcher> $<TARGET_FILE:fake_gateway>)
set_tests_properties(window.stop_lets_the_gateway_finish PROPERTIES
  LABELS window TIMEOUT 180 RESOURCE_LOCK gateway_port)

# The launcher on real desktops: openbox, a private session bus, weston, and a screen reader's
# view. /usr/bin/python3 on purpose: python3-pyatspi is Debian's module for that interpreter,
# and the Python CMake finds may be another.
set(desktop_test /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/window/desktop_test.py)
set(kova_desktop_entry ${PROJECT_BINARY_DIR}/packaging/${KOVA_APP_ID}.desktop)
add_test(NAME window.desktop_openbox_identity_and_quit_keys COMMAND ${desktop_test} openbox
  $<TARGET_FILE:kova_launcher> $<TARGET_FILE:fake_gateway> ${kova_desktop_entry})
add_test(NAME window.desktop_one_instance COMMAND ${desktop_test} one-instance
  $<TARGET_FILE:kova_launcher>)
add_test(NAME window.desktop_no_session_bus COMMAND ${desktop_test} no-session-bus
  $<TARGET_FILE:kova_launcher>)
add_test(NAME window.desktop_no_key_reloads_or_navigates COMMAND ${desktop_test} keys
  $<TARGET_FILE:kova_test_launcher>)
add_test(NAME window.desktop_permissions_refused COMMAND ${desktop_test} permissions
  $<TARGET_FILE:kova_test_launcher>)
add_test(NAME window.desktop_wayland COMMAND ${desktop_test} wayland
  $<TARGET_FILE:kova_launcher> $<TARGET_FILE:fake_gateway> ${kova_desktop_entry})
add_test(NAME window.desktop_screen_reader COMMAND ${desktop_test} screen-reader
  $<TARGET_FILE:kova_launcher>)
add_test(NAME window.desktop_right_click COMMAND ${desktop_test} right-click
  $<TARGET_FILE:kova_launcher> $<TARGET_FILE:kova_test_launcher>)
set_tests_properties(window.desktop_openbox_identity_and_quit_keys window.desktop_one_instance
  window.desktop_no_session_bus window.desktop_no_key_reloads_or_navigates
  window.desktop_permissions_refused window.desktop_wayland window.desktop_screen_reader
  window.desktop_right_click PROPERTIES LABELS window TIMEOUT 180)
# Every launcher probes the gateway's port from its page; these also run the fake gateway on it.
set_tests_properties(window.desktop_openbox_identity_and_quit_keys window.desktop_one_instance
  window.desktop_no_session_bus window.desktop_wayland window.desktop_screen_reader
  window.desktop_right_click PROPERTIES RESOURCE_LOCK gateway_port)
# The desktop entry's desk actions, under a private session bus: handed to a running launcher
# (gateway up, then down), and starting one.
add_test(NAME window.desktop_desk_to_running_launcher COMMAND ${desktop_test} desk-to-running
  $<TARGET_FILE:kova_launcher> $<TARGET_FILE:fake_gateway>)
add_test(NAME window.desktop_desk_gateway_down COMMAND ${desktop_test} desk-gateway-down
  $<TARGET_FILE:kova_test_launcher>)
add_test(NAME window.desktop_desk_first_start COMMAND ${desktop_test} desk-first-start
  $<TARGET_FILE:kova_launcher> $<TARGET_FILE:kova_test_launcher> $<TARGET_FILE:fake_gateway>)
set_tests_properties(window.desktop_desk_to_running_launcher window.desktop_desk_gateway_down
  window.desktop_desk_first_start PROPERTIES LABELS window TIMEOUT 180 RESOURCE_LOCK gateway_port)
