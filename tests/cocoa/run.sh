#!/usr/bin/env bash
# The Cocoa shell (app/cocoa/) built against GNUstep's AppKit and the WebKit stand-in, linked
# with the shared core of the CMake build given, then driven under Xvfb by shell_test.py, and
# the macOS bundle's property list and icon set checked.
#   tests/cocoa/run.sh build/dev
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: tests/cocoa/run.sh BUILD_DIR}
out=$build/cocoa
mkdir -p "$out"
started=$(date +%s%N)
seconds_since() { local ns=$(( $(date +%s%N) - $1 )); printf "%d.%d" $((ns / 1000000000)) $((ns / 100000000 % 10)); }

# The core and the page, as the CMake build made them; only the shell is built here.
cmake --build "$build" --target kova_app kova_runtime kova_start kova_page_assets fake_gateway \
  -j"$(nproc)" >/dev/null

# GCC's runtime is Debian's libobjc: the fragile ABI, so no ivars outside @interface and no
# ARC (the shell counts its references by hand, as it does on macOS with -fno-objc-arc).
# tests/cocoa/objc/ holds the blocks header the GNUstep headers ask for; gnustep/compat.h names
# the few AppKit calls GNUstep lacks, and is force-included here only.
flags=(-x objective-c++ -std=c++20 -g -O0 -fobjc-runtime=gcc -fblocks -fno-objc-arc
       $(gnustep-config --objc-flags) -Wall -Wextra -Werror -Wno-unused-parameter
       -Wno-unknown-pragmas -include tests/cocoa/gnustep/compat.h
       -I tests/cocoa -I "$(gcc -print-file-name=include)" -I . -I "$build/generated"
       -MMD -MP)
sources=(app/cocoa/*.mm tests/cocoa/web_kit_stand_in.mm tests/cocoa/core_graphics_stand_in.mm
         tests/cocoa/gnustep/compat.mm
         tests/cocoa/shell_probe.mm)
objects=()
compiling=()
for source in "${sources[@]}"; do
  object=$out/$(echo "$source" | tr / _).o
  objects+=("$object")
  # Rebuilt when the source or a header it read has changed since.
  if [ -f "$object" ] && [ -z "$(find "$source" $(sed -n 's/^\([^ :][^:]*\):$/\1/p' \
        "${object%.o}.d") -newer "$object" 2>/dev/null)" ]; then
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 0.1; done
  clang++ "${flags[@]}" -c "$source" -o "$object" &
  compiling+=($!)
done
for pid in "${compiling[@]}"; do wait "$pid"; done
clang++ -o "$out/shell_probe" "${objects[@]}" \
  "$build/app/libkova_app.a" "$build/app/libkova_page_assets.a" "$build/app/libkova_start.a" \
  "$build/runtime/libkova_runtime.a" \
  -lgnustep-gui -lgnustep-base -lobjc -lBlocksRuntime -lcurl -pthread
echo "cocoa: shell built in $(seconds_since "$started") s"

[ "${KOVA_COCOA_BUILD_ONLY:-}" ] && exit 0
/usr/bin/python3 tests/cocoa/shell_test.py "$out/shell_probe" "$build/tests/fake_gateway"
tests/cocoa/bundle_check.sh "$build"
echo "cocoa: stage took $(seconds_since "$started") s"
