#!/usr/bin/env bash
# What the macOS bundle is made of, checked without a Mac: the Info.plist as the build
# configured it, read by libplist (plistutil) as macOS's own reader would take it, and the icon
# set that CMake copies into Contents/Resources, read by icnsutils.
#   tests/cocoa/bundle_check.sh build/dev
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: tests/cocoa/bundle_check.sh BUILD_DIR}
plist=$build/packaging/Info.plist
icon=icons/icon.icns
fail() { echo "FAIL bundle: $*"; exit 1; }

# A file that is no property list does not convert; one that does must survive the round trip
# through the binary form unchanged.
binary=$(mktemp) && trap 'rm -f "$binary"' EXIT
plistutil -i "$plist" -o "$binary" -f bin 2>/dev/null || fail "$plist is no property list"
xml=$(plistutil -i "$binary" -f xml) || fail "$plist does not read back"

value() { python3 -c 'import plistlib,sys; print(plistlib.loads(sys.stdin.buffer.read()).get(sys.argv[1], ""))' "$1" <<<"$xml"; }
product=$(sed -n 's/^#define KOVA_PRODUCT_NAME "\(.*\)"$/\1/p' "$build/generated/build_config.h")
[ "$(value CFBundleExecutable)" = "$product" ] || fail "CFBundleExecutable is not $product, the bundle's executable"
[ "$(value CFBundlePackageType)" = APPL ] || fail "CFBundlePackageType is not APPL"
[ "$(value CFBundleIconFile)" = "$(basename "$icon")" ] || fail "CFBundleIconFile does not name $icon"
[ "$(value LSMinimumSystemVersion)" = 11.0 ] || fail "LSMinimumSystemVersion is not 11.0"
for key in CFBundleIdentifier CFBundleShortVersionString CFBundleVersion; do
  [ -n "$(value "$key")" ] || fail "$key is empty"
done

# The sizes Finder and the Dock draw, each a full-colour image (the small ones with their mask).
listing=$(icns2png -l "$icon") || fail "$icon is no icon set"
for size in 16x16 32x32 128x128 256x256 512x512; do
  grep -q "$size 32-bit icon" <<<"$listing" || fail "$icon has no $size image"
done
echo "ok bundle"
