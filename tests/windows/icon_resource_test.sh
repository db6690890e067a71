#!/usr/bin/env bash
# The Windows program carries its icon as the resource MAINICON, one 32x32 image of
# 16 colours, which Explorer, the task bar and the Start menu show:
# icon_resource_test.sh TINTPAD_EXE
set -euo pipefail
exe=$1
icon=$(mktemp --suffix=.ico)
trap 'rm -f "$icon"' EXIT

# Type 14 is a group icon: the directory of the icon's images.
wrestool --list "$exe"
wrestool --extract --type=14 --name=MAINICON --output="$icon" "$exe"
images=$(icotool --list "$icon")
echo "$images"
if [ "$images" != "--icon --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16" ]; then
    echo "FAIL: MAINICON is not one 32x32 image of 16 colours" >&2
    exit 1
fi
echo "ok   MAINICON is one 32x32 image of 16 colours"
