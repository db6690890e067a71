#!/usr/bin/env bash
# Runs a command on a system, as fontconfig sees it, whose only fonts are those of the
# given Debian packages, and tells the command the families of the last package's fonts
# in TINTPAD_FONT_FAMILIES (one a line, as fontconfig reads them from the files).
# Usage: only_fonts_of.sh "PACKAGE ..." COMMAND [ARG ...]
set -euo pipefail
packages=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A folder of links to exactly the packages' font files: a package's folder may hold
# other packages' fonts too.
mkdir "$work/fonts"
for package in $packages; do
    files=$(dpkg -L "$package" | grep -E '\.(ttf|ttc|otf)$') || {
        echo "FAIL the package $package is not installed or has no fonts" >&2
        exit 1
    }
    for file in $files; do ln -s "$file" "$work/fonts/"; done
    last_files=$files
done
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$work/fonts</dir>
  <cachedir>$work/cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
CONF
export FONTCONFIG_FILE="$work/fonts.conf"
# Nor any fonts or settings of the user's.
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
TINTPAD_FONT_FAMILIES=$(fc-scan --format '%{family}\n' $last_files | tr ',' '\n' | sort -u)
export TINTPAD_FONT_FAMILIES
"$@"
