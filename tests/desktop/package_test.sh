#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks its control fields and
# contents, that apt can resolve its dependencies (a simulation: the system is left as
# it is), and that the program it carries starts and shows its window.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(echo "$work"/tintpad_*.deb)
check "cpack made tintpad_<version>_<arch>.deb" test -f "$deb"
dpkg-deb -I "$deb" control
# The names of the packages it depends on, one a line, without versions; alternatives
# stay together on their line.
depends=$(dpkg-deb -f "$deb" Depends | sed -E 's/ *\([^)]*\)//g; s/, */\n/g')
check "the package is named tintpad" test "$(dpkg-deb -f "$deb" Package)" = tintpad
check "its maintainer has a name and an address" \
    grep -qE '^[^<>]+ <[^@ ]+@[^> ]+>$' <<<"$(dpkg-deb -f "$deb" Maintainer)"
for package in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
    check "it depends on $package" grep -qxF "$package" <<<"$depends"
done
# QScintilla is built into the program, with the project's patches.
check "it does not depend on Debian's QScintilla" test -z "$(grep -F libqscintilla <<<"$depends")"
check "its copyright file names QScintilla's holders" \
    grep -qF "Riverbank Computing Limited" <(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tintpad/copyright)
# Every dependency must be a package that this system's package database knows, or one
# that a known package provides.
known_package() {
    apt-cache show "$1" >/dev/null 2>&1 ||
        apt-cache showpkg "$1" | sed -n '/^Reverse Provides:/,$p' | tail -n +2 | grep -q .
}
for package in $(tr '|' ' ' <<<"$depends"); do
    check "$package is a known Debian package" known_package "$package"
done
# Qt's CSS reader, which the program uses, is not part of Qt's stable interface: the
# package asks for the Qt it was built with (dpkg-shlibdeps finds that in Qt's symbols).
check "it asks for the Qt it was built with" \
    grep -qE '(^|, )qt6-base-abi \(= [0-9.]+\)' <<<"$(dpkg-deb -f "$deb" Depends)"

# The captions' font: any of a few, the smallest download first, so that apt picks
# that one where there is none.
fonts=$(grep -F 'fonts-wqy-microhei' <<<"$depends" | tr -d ' ' | tr '|' '\n')
check "a font group starts with fonts-wqy-microhei" test "$(head -n1 <<<"$fonts")" = fonts-wqy-microhei
check "fonts-noto-cjk is one of the alternatives" grep -qxF fonts-noto-cjk <<<"$fonts"
download_size() { apt-cache show --no-all-versions "$1" | sed -n 's/^Size: //p'; }
sizes=$(for font in $fonts; do download_size "$font"; done)
check "the alternatives are in the order of their download sizes ($(echo $sizes))" \
    test "$sizes" = "$(sort -n <<<"$sizes")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/tintpad ./usr/share/applications/tintpad.desktop \
    ./usr/share/icons/hicolor/32x32/apps/tintpad.png ./usr/share/icons/hicolor/scalable/apps/tintpad.svg \
    ./usr/share/metainfo/tintpad.metainfo.xml ./usr/share/man/man1/tintpad.1.gz \
    ./usr/share/doc/tintpad/copyright ./usr/share/doc/tintpad/changelog.gz; do
    check "it holds $path" grep -qx "$path" <<<"$contents"
done
check "it holds nothing outside /usr" test -z "$(grep -v '^\./usr/' <<<"$contents")"

check "apt-get can install it here (simulated)" apt-get install --simulate --no-install-recommends "$deb"
# On a system that has no font at all (an empty package database), apt brings in the
# small font and none of the large ones.
: >"$work/empty-status"
fresh=$(apt-get install --simulate --no-install-recommends -o Dir::State::status="$work/empty-status" "$deb" \
    2>/dev/null | sed -n 's/^Inst \([^ ]*\) .*/\1/p')
check "on a system without fonts it brings in fonts-wqy-microhei" grep -qxF fonts-wqy-microhei <<<"$fresh"
for font in fonts-droid-fallback fonts-arphic-uming fonts-noto-cjk; do
    check "on a system without fonts it does not bring in $font" test -z "$(grep -xF "$font" <<<"$fresh")"
done

dpkg-deb -x "$deb" "$work/root"
check "the packaged program shows its window and closes with exit code 0" \
    "$source_dir/scripts/screenshot" "$work/root/usr/bin/tintpad" "$work/window.png"
[ "$failures" -eq 0 ]
