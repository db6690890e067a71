#!/usr/bin/env bash
# Builds the Debian package from the build tree and runs lintian on it as a distribution
# would, showing every finding down to info and pedantic ones and the overridden ones;
# an error or a warning fails the test.
# Usage: lintian_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(echo "$work"/tintpad_*.deb)
status=0
report=$(lintian --display-info --display-experimental --pedantic --show-overrides \
    --fail-on error,warning "$deb") || status=$?
echo "$report"
if [ "$status" -ne 0 ] || grep -qE '^[EW]: ' <<<"$report"; then
    echo "FAIL lintian reports an error or a warning (exit code $status)"
    exit 1
fi
echo "ok   lintian reports no error and no warning"
