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
# The names of the packages it depends on, one a line, without versions.
depends=$(dpkg-deb -f "$deb" Depends | sed -E 's/\([^)]*\)//g; s/[ ,]+/\n/g')
check "the package is named tintpad" test "$(dpkg-deb -f "$deb" Package)" = tintpad
for package in libqt6widgets6 libqt6gui6 libqt6core6 libqt6uitools6 libqscintilla2-qt6-15 libstdc++6 libc6 fonts-noto-cjk; do
    check "it depends on $package" grep -qxF "$package" <<<"$depends"
done
# Every dependency must be a package that this system's package database knows.
for package in $depends; do
    check "$package is a known Debian package" apt-cache show "$package"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/tintpad ./usr/share/applications/tintpad.desktop \
    ./usr/share/icons/hicolor/32x32/apps/tintpad.png ./usr/share/icons/hicolor/scalable/apps/tintpad.svg; do
    check "it holds $path" grep -qx "$path" <<<"$contents"
done
check "it holds nothing outside /usr" test -z "$(grep -v '^\./usr/' <<<"$contents")"

check "apt-get can install it here (simulated)" apt-get install --simulate --no-install-recommends "$deb"

dpkg-deb -x "$deb" "$work/root"
check "the packaged program shows its window and closes with exit code 0" \
    "$source_dir/scripts/screenshot" "$work/root/usr/bin/tintpad" "$work/window.png"
[ "$failures" -eq 0 ]
