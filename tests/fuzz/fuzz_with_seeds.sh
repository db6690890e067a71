#!/usr/bin/env bash
# Runs a fuzzer with seeds gathered as it starts, so that cases added to the source tree
# since the build was configured are seeds too: every file matching the patterns is copied
# into a fresh SEED_FOLDER, which the fuzzer gets as its last corpus folder. A pattern that
# matches nothing adds nothing.
# Usage: fuzz_with_seeds.sh SEED_FOLDER PATTERN... -- FUZZER [ARG ...]
set -euo pipefail
seeds=$1
shift
rm -rf "$seeds"
mkdir -p "$seeds"
shopt -s nullglob
# Patterns are expanded, never split at spaces.
IFS=
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
    for file in $1; do
        cp "$file" "$seeds/"
    done
    shift
done
[ "$#" -gt 1 ] || { echo "usage: $0 SEED_FOLDER PATTERN... -- FUZZER [ARG ...]" >&2; exit 2; }
shift
exec "$@" "$seeds"
