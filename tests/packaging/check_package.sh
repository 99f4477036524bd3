#!/usr/bin/env bash
# Installs the launcher into a throwaway root and builds its .deb, then checks what a desktop
# would see: the executable and its window module, a valid desktop entry, valid AppStream metadata, the icons and the
# licences of the fonts inside the executable.
set -euo pipefail
build_dir=$1
app_id=$2
package=$3
version=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build_dir" --prefix /usr >/dev/null
root="$work/root/usr"
[ -x "$root/bin/$package" ] || fail "no executable at /usr/bin/$package"
# The window is a module of the package's own, which only a start that shows it loads: the
# executable needs none of the window's libraries.
module="lib/$package/kova-window.so"
[ -f "$root/$module" ] || fail "no window module at /usr/$module"
needed=$(readelf -d "$root/bin/$package" | grep NEEDED) || fail "the executable needs nothing"
if echo "$needed" | grep -E "webkit|javascriptcore|gtk|curl"; then
  fail "the executable needs a window's library"
fi
readelf -d "$root/$module" | grep -q "NEEDED.*libwebkit2gtk" || fail "the module needs no WebKit"
desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "desktop entry invalid"
grep -qx "Name=Kova" "$root/share/applications/$app_id.desktop" || fail "desktop entry lacks Name=Kova"
grep -qx "Comment=Kova desktop launcher" "$root/share/applications/$app_id.desktop" || fail "no comment"
# One window: the shell offers no "New Window". SingleMainWindow, the standard's own key, is one
# Debian 12's desktop-file-validate (0.26) refuses; GNOME Shell reads this one as well.
grep -qx "X-GNOME-SingleWindow=true" "$root/share/applications/$app_id.desktop" ||
  fail "desktop entry does not say it has one window"
# The desks from the dock: each action's name and command, read as a desktop reads them.
actions=$(python3 - "$root/share/applications/$app_id.desktop" <<'PY'
import configparser, sys
entry = configparser.RawConfigParser(interpolation=None, delimiters=("=",))
entry.optionxform = str
entry.read(sys.argv[1], encoding="utf-8")
for action in filter(None, entry["Desktop Entry"].get("Actions", "").split(";")):
    group = entry[f"Desktop Action {action}"]
    print(f"{action}|{group['Name']}|{group['Exec']}")
PY
) || fail "desktop entry actions unreadable"
[ "$actions" = "terminal|Trading Terminal|$package --desk=terminal
control|Control|$package --desk=control
update|Update Kova|$package --update" ] || fail "desktop actions are: $actions"
# What each action runs is an option the installed launcher takes: it answers --help with it.
for option in --desk=terminal --desk=control --update; do
  "$root/bin/$package" --help | grep -q -- "$option " || fail "$option not in --help"
done
appstreamcli validate --no-net --explain "$root/share/metainfo/$app_id.metainfo.xml" ||
  fail "AppStream metadata invalid"
for size in 32 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$icon" ] || fail "no ${size}px icon"
  file "$icon" | grep -q "$size x $size" || fail "icon $icon is not ${size}x${size}: $(file "$icon")"
done
for family in michroma oxanium sora; do
  grep -q "SIL Open Font License, Version 1.1" "$root/share/doc/$package/fonts/$family-OFL.txt" ||
    fail "no OFL text for the $family font"
done

(cd "$build_dir" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/deb/*.deb)
[ "$(basename "$deb")" = "${package}_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "unexpected package file name $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Description)" = "Kova desktop launcher" ] || fail "description"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "zedivuv" ] || fail "maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libwebkit2gtk-4.1 libgtk-3 libcurl xdg-utils; do
  echo "$depends" | grep -q "$needed" || fail "Depends lacks $needed: $depends"
done
dpkg-deb -x "$deb" "$work/extracted"
for path in "usr/bin/$package" "usr/$module" "usr/share/applications/$app_id.desktop" \
    "usr/share/metainfo/$app_id.metainfo.xml" "usr/share/icons/hicolor/256x256/apps/$app_id.png" \
    "usr/share/doc/$package/fonts/sora-OFL.txt"; do
  [ -e "$work/extracted/$path" ] || fail "package lacks /$path"
done
echo "package layout ok"
