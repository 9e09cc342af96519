#!/usr/bin/env bash
# Installs the build into a staging folder and packages it, then checks what a
# desktop and a package manager would see: the validators' verdicts, the desktop
# entry's fields, the logos, and the package's contents and dependencies.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$stage/usr" >/dev/null
share=$stage/usr/share
desktop=$share/applications/tavrik-glimra.desktop
metainfo=$share/metainfo/tavrik-glimra.metainfo.xml
[[ -x $stage/usr/bin/tavrik-glimra ]] || fail "no executable in bin/"
# Saving loads it from there to carry the metadata over, an update check the
# one that speaks HTTP.
module=$(cd "$stage/usr" && find lib -path '*/tavrik-glimra/tavrik-glimra-metadata.so')
[[ -n $module ]] || fail "no metadata module under lib/"
network_module=$(cd "$stage/usr" && find lib -path '*/tavrik-glimra/tavrik-glimra-network.so')
[[ -n $network_module ]] || fail "no network module under lib/"
# Every start would load them and what they pull in before main.
needed=$(readelf -d "$stage/usr/bin/tavrik-glimra" | grep NEEDED)
for lib in libexiv2 libQt6Network; do
  [[ $needed != *"$lib"* ]] || fail "the program itself links $lib"
done

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

field() { grep -m1 "^$1=" "$desktop" | cut -d= -f2-; }
[[ $(field Exec) == "tavrik-glimra %F" ]] || fail "Exec: $(field Exec)"
[[ $(field Icon) == "tavrik-glimra" ]] || fail "Icon: $(field Icon)"
[[ $(field Categories) == "Graphics;Viewer;" ]] || fail "Categories: $(field Categories)"
[[ $(field StartupWMClass) == "Tavrik Glimra" ]] || fail "StartupWMClass: $(field StartupWMClass)"
[[ -n $(field 'Name\[ko\]') && -n $(field 'GenericName\[ko\]') ]] || fail "no Korean name"
mimes=$(field MimeType)
for t in image/png image/jpeg image/gif image/bmp image/webp image/tiff; do
  [[ ";$mimes" == *";$t;"* ]] || fail "MimeType lacks $t: $mimes"
done
# The AppStream file offers exactly the types of the desktop entry.
provided=$(grep -o '<mediatype>[^<]*</mediatype>' "$metainfo" | sed 's/<[^>]*>//g' | tr '\n' ';')
[[ $provided == "$mimes" ]] || fail "mediatypes $provided differ from $mimes"
grep -q '<launchable type="desktop-id">tavrik-glimra.desktop</launchable>' "$metainfo" ||
  fail "launchable"
grep -q '<summary xml:lang="ko">' "$metainfo" || fail "no Korean summary"

for n in 16 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${n}x${n}/apps/tavrik-glimra.png
  [[ -f $png ]] || fail "no ${n}px logo"
  [[ $(identify -format '%wx%h' "$png") == "${n}x${n}" ]] || fail "${n}px logo has the wrong size"
  # Transparent corner, brand blue left of the eye.
  [[ $(convert "$png" -format '%[fx:int(255*p{0,0}.a)]' info:) == 0 ]] || fail "${n}px corner"
  [[ $(convert "$png" -format '%[hex:p{'$((n / 2)),$((n * 15 / 100))'}]' info:) == 0096FF* ]] ||
    fail "${n}px logo is not the brand blue"
done

[[ $("$stage/usr/bin/tavrik-glimra" --version) == "Tavrik Glimra 1.0.0" ]] ||
  fail "the installed program does not run"
# Loaded when first needed, so that no start pays for them before main.
needed=$(readelf -d "$stage/usr/bin/tavrik-glimra" | grep NEEDED || true)
for lib in libjpeg libQt6Concurrent libexiv2 libheif; do
  [[ $needed != *"[$lib."* ]] || fail "the program links $lib"
done

# The Debian package.
cpack --config "$build/CPackConfig.cmake" -B "$stage/pkg" >/dev/null
debs=("$stage"/pkg/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no .deb"
deb=${debs[0]}
[[ $(dpkg-deb -f "$deb" Package) == tavrik-glimra ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == 1.0.0 ]] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libexiv2-27 qt6-image-formats-plugins libqt6svg6 fonts-nanum libheif1 \
  libjpeg62-turbo; do
  [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/tavrik-glimra ./usr/$module ./usr/$network_module ./usr/share/applications/tavrik-glimra.desktop \
  ./usr/share/metainfo/tavrik-glimra.metainfo.xml \
  ./usr/share/icons/hicolor/512x512/apps/tavrik-glimra.png; do
  grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
done
echo "install and package checks passed"
