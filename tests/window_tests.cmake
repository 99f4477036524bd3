# The window shell: its GUI-free parts as unit tests, and the real window under Xvfb.

pkg_check_modules(KOVA_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
add_executable(kova_window_unit_tests
  app/access_policy_test.cc
  app/assets_test.cc
  app/bridge_test.cc
  app/gtk/window/display_failure_test.cc
  app/page_reload_policy_test.cc
  app/post_to_ui_test.cc
  app/serial_worker_test.cc
  app/gtk/executable/toolkit_options_test.cc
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

# Each scenario starts its own Xvfb; they are few and each is bounded so a broken start fails
# fast. /usr/bin/python3 on purpose: the screen reader's scenarios need python3-pyatspi, Debian's
# module for that interpreter, and the Python CMake finds may be another.
add_library(kova_no_threads SHARED support/no_threads.cc)
# Preloaded ahead of a sanitizer's runtime, it must not need that runtime itself.
target_compile_options(kova_no_threads PRIVATE -fno-sanitize=all)
set(kova_desktop_entry ${PROJECT_BINARY_DIR}/packaging/${KOVA_APP_ID}.desktop)
set(launcher $<TARGET_FILE:kova_launcher>)
set(test_launcher $<TARGET_FILE:kova_test_launcher>)
set(fake_gateway $<TARGET_FILE:fake_gateway>)

# kova_window_test(NAME FILE SCENARIO [NO_PORT] [TIMEOUT s] ARGS...): window/FILE_test.py
# SCENARIO ARGS... as the test window.NAME. Every launcher probes the gateway's port from its
# page, so all but the NO_PORT ones share that port's lock.
function(kova_window_test name file scenario)
  cmake_parse_arguments(PARSE_ARGV 3 arg "NO_PORT" "TIMEOUT" "")
  add_test(NAME window.${name} COMMAND /usr/bin/python3
    ${CMAKE_CURRENT_SOURCE_DIR}/window/${file}_test.py ${scenario} ${arg_UNPARSED_ARGUMENTS})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 180)
  endif()
  set_tests_properties(window.${name} PROPERTIES LABELS window TIMEOUT ${arg_TIMEOUT}
    ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
  if(NOT arg_NO_PORT)
    set_tests_properties(window.${name} PROPERTIES RESOURCE_LOCK gateway_port)
  endif()
endfunction()

# Start-up: the command line and failures with no display, Ctrl-C in the terminal.
kova_window_test(no_display startup no-display NO_PORT ${launcher}
  $<TARGET_FILE:kova_no_threads> ${KOVA_PACKAGE_NAME} ${PROJECT_VERSION})
kova_window_test(interrupt_spares_the_gateway startup interrupt ${test_launcher} ${fake_gateway})
# The window: as the desktop sees it, its keys, and what its children inherit.
kova_window_test(identity_first_status_and_closing window window ${launcher} ${fake_gateway}
  ${kova_desktop_entry})
kova_window_test(child_descriptors_and_close_while_starting window hygiene ${test_launcher}
  ${fake_gateway})
# An install in flight ends with the launcher: a close key, a signal to its group (SIGKILL
# included), its display gone; and a SIGHUP ignored at start-up stays ignored.
kova_window_test(install_ends_with_the_launcher window install-ends-with-the-launcher NO_PORT
  ${test_launcher})
# The bridge inside WebKit, a thousand probes of the port among its calls.
kova_window_test(bridge_new_windows_and_busy_close bridge bridge ${test_launcher})
# The real page with no network: its faces, its content policy against a loopback listener, the
# bridge under that policy, the keyboard's ring and reduced motion; the probe page is its control.
kova_window_test(page_faces_policy_and_keyboard page page ${launcher} ${test_launcher})
kova_window_test(page_comes_back page recovery ${launcher} ${fake_gateway}
  ${CMAKE_CURRENT_BINARY_DIR}/page-recovery)
# Enter held on Start while the gateway comes up starts it once.
kova_window_test(page_held_enter_starts_once page held-enter ${launcher} ${fake_gateway})
# A page loaded again in the middle of a slow start: its button waits for that start's answer.
kova_window_test(reloaded_page_waits_for_the_running_start page reload TIMEOUT 240 ${launcher}
  ${fake_gateway})
# The desktop: one instance under a private session bus, none without one, a bus that goes away
# while the window runs, Wayland, and the desktop entry's desk actions (handed to a running
# launcher, gateway up then down; starting one).
kova_window_test(desktop_one_instance desktop one-instance ${launcher})
kova_window_test(desktop_no_session_bus desktop no-session-bus ${launcher})
kova_window_test(desktop_bus_goes_away desktop bus-goes-away ${launcher} ${fake_gateway})
kova_window_test(desktop_wayland desktop wayland ${launcher} ${fake_gateway} ${kova_desktop_entry})
kova_window_test(desktop_desk_to_running_launcher desktop desk-to-running ${launcher}
  ${fake_gateway})
kova_window_test(desktop_desk_gateway_down desktop desk-gateway-down ${test_launcher})
kova_window_test(desktop_desk_as_window_closes desktop desk-as-window-closes ${test_launcher})
# A desk button's press hands the browser the desktop's token: openbox on X11, sway on Wayland.
kova_window_test(desktop_desks_in_front_x11 desktop desks-in-front-x11 ${launcher}
  ${fake_gateway})
kova_window_test(desktop_desks_in_front_wayland desktop desks-in-front-wayland ${launcher}
  ${fake_gateway})
kova_window_test(desktop_desk_first_start desktop desk-first-start ${launcher} ${test_launcher}
  ${fake_gateway})
# Update Kova from the dock, handed to the running launcher whose gateway is up.
kova_window_test(desktop_update_to_running_launcher desktop update-to-running ${test_launcher}
  ${fake_gateway})
# What a browser brings along and the launcher must not, and a screen reader's view.
kova_window_test(desktop_no_key_reloads_or_navigates browser keys NO_PORT ${test_launcher})
kova_window_test(desktop_permissions_refused browser permissions NO_PORT ${test_launcher})
kova_window_test(desktop_right_click browser right-click ${launcher} ${test_launcher})
kova_window_test(desktop_screen_reader browser screen-reader ${launcher})
# The command line, one instance and the desks from the dock again, from where the launcher is
# installed: the executable finds its window there as in the build tree. Installed once, into
# the build tree, by the test the others need.
set(installed_root ${CMAKE_CURRENT_BINARY_DIR}/installed)
set(installed_launcher ${installed_root}/${CMAKE_INSTALL_BINDIR}/${KOVA_PACKAGE_NAME})
add_test(NAME window.installed COMMAND ${CMAKE_COMMAND} -E env DESTDIR=
  ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${installed_root})
set_tests_properties(window.installed PROPERTIES LABELS window FIXTURES_SETUP installed_launcher)
kova_window_test(installed_no_display startup no-display NO_PORT ${installed_launcher}
  $<TARGET_FILE:kova_no_threads> ${KOVA_PACKAGE_NAME} ${PROJECT_VERSION})
kova_window_test(installed_desktop_one_instance desktop one-instance ${installed_launcher})
kova_window_test(installed_desktop_desk_to_running_launcher desktop desk-to-running
  ${installed_launcher} ${fake_gateway})
kova_window_test(installed_desktop_desk_first_start desktop desk-first-start ${installed_launcher}
  ${test_launcher} ${fake_gateway})
set_tests_properties(window.installed_no_display window.installed_desktop_one_instance
  window.installed_desktop_desk_to_running_launcher window.installed_desktop_desk_first_start
  PROPERTIES FIXTURES_REQUIRED installed_launcher)
