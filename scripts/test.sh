#!/usr/bin/env bash
# Builds everything and runs every test. Needs no display: the window tests (CTest label
# "window") each start a private Xvfb and drive the real window from outside.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j"$jobs"
ctest --preset dev -j"$jobs"

# The page in a real browser (Debian's Chromium, headless), with a fake host bridge.
npm ci --no-audit --no-fund
npm test

# runtime/ and app/ without the GTK shell, compiled and linked for macOS (arm64 and x86_64) with
# the Zig that npm ci installed; see docs/macos.md.
tests/macos/check.sh build/dev

# The Cocoa shell built against GNUstep's AppKit with a WebKit stand-in, run under Xvfb, and the
# bundle's Info.plist and icon set; see docs/macos.md.
tests/cocoa/run.sh build/dev

# The C++ tests again, under AddressSanitizer + UndefinedBehaviorSanitizer and then under
# ThreadSanitizer. Only the test programs are built, not the launchers; the window tests stay
# out (label "window"): GTK and WebKit are not instrumented.
for preset in asan tsan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$jobs" --target kova_cxx_tests
  ctest --preset "$preset" -j"$jobs" -L '^(unit|port)$'
done

# The real window once more, with the launchers built under ASan+UBSan. GTK and WebKit are not
# instrumented: what they leave allocated at exit is not ours to report, and the thread-refusing
# test library is preloaded ahead of the sanitizer's runtime.
cmake --build --preset asan -j"$jobs" --target kova_launcher kova_test_launcher kova_no_threads
ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 ctest --preset asan -j"$jobs" -L '^window$'

# The bridge and the dispatcher under libFuzzer for a bounded time (KOVA_FUZZ_SECONDS, 60 s).
cmake --preset fuzz
cmake --build --preset fuzz -j"$jobs" --target kova_bridge_fuzzer fake_gateway
tests/fuzz/run.sh build/fuzz "${KOVA_FUZZ_SECONDS:-60}"
