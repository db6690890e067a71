#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop finds there: the
# program, a valid menu entry and its icon in the hicolor theme, the AppStream metadata
# that software centres read and the manual page.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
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

metainfo="$prefix/share/metainfo/tintpad.metainfo.xml"
check "the AppStream metadata is installed" test -f "$metainfo"
# The component is named after the menu entry, tintpad, as the entry and the program's
# desktop file name are; AppStream would like a reverse domain name, which needs a domain
# of the project's own. That one hint is shown as information; anything else fails.
accepted=(--override=cid-desktopapp-is-not-rdns=info)
appstreamcli validate --no-net --pedantic --explain "${accepted[@]}" "$metainfo" || true
check "appstreamcli validates the metadata (no network)" \
    appstreamcli validate --no-net --pedantic "${accepted[@]}" "$metainfo"
# The tree check also finds the menu entry and icon the metadata refers to.
check "appstreamcli validates the installed tree" \
    appstreamcli validate-tree --no-net --pedantic "${accepted[@]}" "$prefix"
check "the metadata launches the menu entry" \
    grep -qF '<launchable type="desktop-id">tintpad.desktop</launchable>' "$metainfo"
# Its screenshots are the README's pictures, published under the project's address.
screenshots=$(sed -n 's|.*<image>https://[^/]*/\(.*\)</image>.*|\1|p' "$metainfo")
check "the metadata has screenshots" test -n "$screenshots"
for picture in $screenshots; do
    check "the screenshot $picture is a picture in the source tree" test -f "$source_dir/$picture"
    check "the README shows $picture" grep -qF "]($picture)" "$source_dir/README.md"
done

manual="$prefix/share/man/man1/tintpad.1.gz"
check "the manual page is installed" test -f "$manual"
check "man formats the manual page without a warning" \
    test -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)"
check "the manual page names the program" zgrep -q '^tintpad \\- ' "$manual"
[ "$failures" -eq 0 ]
