#!/usr/bin/env bash
# Installs the Debian packages the launcher needs, only those that are missing.
#   scripts/setup.sh run    what building and running the launcher needs
#   scripts/setup.sh test   that plus what the tests need
set -euo pipefail

build=(cmake g++ make pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev
       libx11-dev libwayland-dev
       nlohmann-json3-dev libgtest-dev libbenchmark-dev xdg-utils)
test=(xvfb xauth x11-utils xdotool dbus-x11 chromium webkit2gtk-driver procps curl
      openbox weston sway wtype dbus-daemon at-spi2-core python3-pyatspi
      desktop-file-utils appstream dpkg-dev file python3 libx11-6 imagemagick
      clang libclang-rt-14-dev iproute2 locales libc-l10n openssl binutils
      libgnustep-gui-dev gnustep-back0.29-cairo libblocksruntime-dev libplist-utils icnsutils)

case "${1:-test}" in
  run) wanted=("${build[@]}") ;;
  test) wanted=("${build[@]}" "${test[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
command -v node >/dev/null && command -v npm >/dev/null || [ "${1:-test}" = run ] || wanted+=(nodejs npm)

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi

# The tests run the launcher's error texts under a translated locale.
if [ "${1:-test}" = test ] && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the de_DE.UTF-8 locale"
  "${sudo[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
