#!/usr/bin/env bash
# Installs, on Debian 12, whatever the build, the program and the tests need and is missing.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-image-formats-plugins qt6-svg-dev qt6-translations-l10n libgl-dev libheif-dev libexiv2-dev
  libjpeg62-turbo-dev libxcb1-dev
  libfontconfig-dev
  ca-certificates fonts-nanum
  adwaita-icon-theme libqt6svg6
  qt6-xdgdesktopportal-platformtheme qt6-gtk-platformtheme
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(xvfb xauth xdotool x11-utils xclip dbus dbus-x11 openbox trayer imagemagick libbenchmark-dev clang-format libheif-examples
    desktop-file-utils appstream dpkg-dev file at-spi2-core python3-pyatspi gdk-pixbuf-tests)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
