#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT
# bench/run's own options: --help prints its usage and exits 0 at once, and an unknown option is
# an error; neither installs, configures, builds or runs anything.
# Usage: bench_run_help.sh SOURCE_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every tool a benchmark run starts with only notes that it was called.
mkdir "$tmp/bin"
for tool in cmake ninja apt-get sudo xvfb-run dpkg-query; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$tmp/called" >"$tmp/bin/$tool"
    chmod +x "$tmp/bin/$tool"
done
run() { PATH="$tmp/bin:$PATH" LUMORA_BENCH_BUILD_DIR="$tmp/build" "$src/bench/run" "$@"; }

for help in --help -h; do
    out=$(run "$help" 2>"$tmp/err"); status=$?
    [ $status -eq 0 ] || fail "$help: exit $status"
    [ ! -s "$tmp/err" ] || fail "$help: stderr: $(cat "$tmp/err")"
    for word in "Usage: bench/run" --runs --lookups --chromium --start-up-only --command-line-only --trend-only --later-only --rounds "start-up" "first lookup" \
        "command line" "later lookups" memory "trend window" "15 to 20 minutes" bench/run-matcher; do
        grep -qF -- "$word" <<<"$out" || fail "$help: no '$word' in the usage"
    done
done

err=$(run --bogus 2>&1 >/dev/null); status=$?
[ $status -eq 2 ] || fail "--bogus: exit $status"
[ "$err" = "bench/run: unknown option '--bogus' (see bench/run --help)" ] || fail "--bogus: $err"
err=$(run --runs 2>&1 >/dev/null); status=$?
[ $status -eq 2 ] || fail "--runs without a value: exit $status"

[ ! -e "$tmp/called" ] || fail "tools were run: $(cat "$tmp/called")"
[ ! -e "$tmp/build" ] || fail "a build tree was made"
[ $failures -eq 0 ] && echo "bench/run's options: all checks passed"
exit $((failures > 0))
