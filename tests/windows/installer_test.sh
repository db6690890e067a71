#!/usr/bin/env bash
# The installer under Wine: a silent install puts the program folder in Program Files,
# the Start menu entry and the Apps & features entry in place; the uninstaller takes all
# of it away again. installer_test.sh WINE_RUN INSTALLER PROGRAM_FOLDER
set -euo pipefail
wine_run=$1
installer=$2
program_folder=$3
failures=0
check() {
    local what=$1
    shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

prefix=$(sed -n "s/^WINEPREFIX='\(.*\)'$/\1/p" "$wine_run")
installed="$prefix/drive_c/Program Files/Tintpad"
shortcut="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tintpad.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tintpad'
files_of() { (cd "$1" && find . -type f ! -name uninstall.exe | sort); }
same_files() {
    [ "$(files_of "$installed")" = "$(files_of "$program_folder")" ] &&
        cmp -s "$installed/tintpad.exe" "$program_folder/tintpad.exe"
}
listed() {
    grep -q "DisplayName *REG_SZ *Tintpad$" <<<"$entry" &&
        grep -qF 'UninstallString    REG_SZ    "C:\Program Files\Tintpad\uninstall.exe"' <<<"$entry"
}
unlisted() { ! "$wine_run" reg query "$key" >/dev/null 2>&1; }

"$wine_run" "$installer" /S
check "the silent install ends with exit code 0" true
check "Program Files\\Tintpad holds the program folder" same_files
check "and the uninstaller" test -f "$installed/uninstall.exe"
check "the Start menu has an entry for all users" test -f "$shortcut"
entry=$("$wine_run" reg query "$key" | tr -d '\r')
echo "$entry"
check "Apps & features lists Tintpad with its uninstaller" listed

# The uninstaller runs from a copy of itself in the temporary folder, so that it can
# delete itself, and returns at once: its work is waited for here.
"$wine_run" "C:\\Program Files\\Tintpad\\uninstall.exe" /S
for _ in $(seq 60); do [ -e "$installed" ] || break; sleep 0.5; done
check "the uninstaller removes the program folder" test ! -e "$installed"
check "and the Start menu entry" test ! -e "$shortcut"
check "and the Apps & features entry" unlisted
exit $((failures > 0))
