#!/usr/bin/env bash
# Runs a QtTest program of the Windows build under Wine and prints its results:
# run_qtest.sh WINE_RUN TEST.exe [ARG ...]. Under Wine, QtTest writes nothing to standard
# output, so the results go to a file beside the program, printed once it has ended.
set -uo pipefail
wine_run="$1" program="$2"
shift 2
results="$(basename "$program" .exe).results.txt"
rm -f "$results"
"$wine_run" "$program" "$@" -o "$results,txt"
status=$?
cat "$results" 2>/dev/null || echo "$program wrote no results (exit code $status)"
exit "$status"
