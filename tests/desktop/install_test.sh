#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop finds there: the
# program, a valid menu entry and its icon in the hicolor theme.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
check() {
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/tintpad.desktop"
check "bin/tintpad is installed and runnable" test -x "$prefix/bin/tintpad"
check "the menu entry is installed" test -f "$entry"
check "desktop-file-validate accepts the entry" desktop-file-validate "$entry"
desktop-file-validate "$entry" || true
check "the entry is named Tintpad" grep -qx 'Name=Tintpad' "$entry"
check "the entry starts tintpad" grep -qx 'Exec=tintpad' "$entry"
check "the entry shows the tintpad icon" grep -qx 'Icon=tintpad' "$entry"
check "the entry is a utility and a text editor" grep -qx 'Categories=Utility;TextEditor;' "$entry"
check "the 32x32 icon is in the hicolor theme" test -f "$prefix/share/icons/hicolor/32x32/apps/tintpad.png"
check "the scalable icon is in the hicolor theme" test -f "$prefix/share/icons/hicolor/scalable/apps/tintpad.svg"
[ "$failures" -eq 0 ]
