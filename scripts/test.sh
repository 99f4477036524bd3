#!/usr/bin/env bash
# Builds everything and runs every test. Needs no display: the window tests (CTest label
# "window") each start a private Xvfb and drive the real window from outside. Prints how long
# each stage took at the end, whichever way the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."

stages=()
report() {
  local status=$?
  # A stage left running beside one that failed goes with the run.
  local running
  running=$(jobs -p)
  [ -z "$running" ] || kill $running 2>/dev/null || true
  echo
  echo "Stages:"
  printf '  %s\n' "${stages[@]}"
  echo "  total: ${SECONDS} s"
  return $status
}
trap report EXIT
# stage NAME COMMAND...: runs the command, noting its time under NAME.
stage() {
  local name=$1 began=$SECONDS status=0
  shift
  "$@" || status=$?
  stages+=("$name: $((SECONDS - began)) s")
  return "$status"
}

stage setup scripts/setup.sh test

jobs=$(nproc)
stage "dev build" sh -c "cmake --preset dev && cmake --build --preset dev -j$jobs"
stage "npm ci" npm ci --no-audit --no-fund

# The macOS compile and link check (runtime/ and app/ without the GTK shell, for arm64 and
# x86_64, with the Zig that npm ci installed; see docs/macos.md) is mostly the compiler's work,
# while the dev tests mostly wait on windows and probes, one at a time on the gateway's port: the
# two run side by side, the check's output kept until the tests are done.
macos_log=build/dev/macos-check.log
mkdir -p build/dev
macos_began=$SECONDS
tests/macos/check.sh build/dev >"$macos_log" 2>&1 &
macos_check=$!
dev_status=0
stage "dev tests" ctest --preset dev -j"$jobs" || dev_status=$?
macos_status=0
wait "$macos_check" || macos_status=$?
stages+=("macOS check (beside the dev tests): $((SECONDS - macos_began)) s")
cat "$macos_log"
[ "$dev_status" -eq 0 ] || { echo "the dev tests failed" >&2; exit "$dev_status"; }
[ "$macos_status" -eq 0 ] || { echo "the macOS check failed" >&2; exit "$macos_status"; }

# The page in a real browser (Debian's Chromium, headless), with a fake host bridge.
stage "page tests" npm test

# The Cocoa shell built against GNUstep's AppKit with a WebKit stand-in, run under Xvfb, and the
# bundle's Info.plist and icon set; see docs/macos.md.
stage cocoa tests/cocoa/run.sh build/dev

# The C++ tests again, under AddressSanitizer + UndefinedBehaviorSanitizer and then under
# ThreadSanitizer; and the real window once more, with the launchers built under ASan+UBSan.
# Only the test programs and the launchers are built. The window tests under ASan mostly wait on
# one window at a time, so the ThreadSanitizer build and its tests run beside them (and beside the
# fuzzing after them), the tests in a network namespace of their own, where the gateway's port is
# theirs alone. GTK and WebKit are
# not instrumented: their tests stay out of the sanitizers' C++ runs (label "window"), what they
# leave allocated at exit is not ours to report, and the thread-refusing test library is
# preloaded ahead of the sanitizer's runtime.
stage "asan build" sh -c "cmake --preset asan && cmake --build --preset asan -j$jobs --target kova_cxx_tests kova_launcher kova_test_launcher kova_no_threads"
stage "asan tests" ctest --preset asan -j"$jobs" -L '^(unit|port)$'

tsan_log=build/tsan-stage.log
mkdir -p build
tsan_began=$SECONDS
(
  cmake --preset tsan &&
    cmake --build --preset tsan -j"$jobs" --target kova_cxx_tests &&
    unshare --net --map-root-user sh -c \
      "ip link set lo up && ctest --preset tsan -j$jobs -L '^(unit|port)\$'"
) >"$tsan_log" 2>&1 &
tsan=$!
asan_window_status=0
stage "asan window tests" env ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 \
  ctest --preset asan -j"$jobs" -L '^window$' || asan_window_status=$?
[ "$asan_window_status" -eq 0 ] || { echo "the window tests under ASan failed" >&2; exit "$asan_window_status"; }

# The bridge and the dispatcher under libFuzzer for a bounded time (KOVA_FUZZ_SECONDS, 60 s), in a
# network namespace of its own, while the ThreadSanitizer stage finishes.
stage "fuzz build" sh -c "cmake --preset fuzz && cmake --build --preset fuzz -j$jobs --target kova_bridge_fuzzer fake_gateway"
stage fuzz tests/fuzz/run.sh build/fuzz "${KOVA_FUZZ_SECONDS:-60}"

tsan_status=0
wait "$tsan" || tsan_status=$?
stages+=("tsan build and tests (beside the asan window tests and the fuzzing): $((SECONDS - tsan_began)) s")
cat "$tsan_log"
[ "$tsan_status" -eq 0 ] || { echo "the ThreadSanitizer tests failed" >&2; exit "$tsan_status"; }
