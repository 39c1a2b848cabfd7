#!/usr/bin/env bash
# Runs the module fuzzer for SECONDS (default 60) from a seed corpus of valid modules. Needs the fuzz
# and release presets built (the release build makes the seeds). Exit code non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
build-release/bin/make-fuzz-seeds "$work/seeds"
if build-fuzz/bin/module_fuzzer -max_total_time="$seconds" -max_len=131072 -timeout=20 -rss_limit_mb=4096 \
     -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$work/seeds" >"$work/log" 2>&1; then
  grep -E '^stat::number_of_executed_units|^stat::peak_rss' "$work/log" || true
  echo "fuzz: no finding in ${seconds}s"
else
  tail -n 60 "$work/log"
  echo "fuzz: FINDING (the input that triggered it is printed above)"
  exit 1
fi
# The C library's fuzzer, from the same seeds, for a quarter of the time.
lib_seconds=$(((seconds + 3) / 4))
mkdir -p "$work/lib-corpus"
if build-fuzz/bin/fc14_lib_fuzzer -max_total_time="$lib_seconds" -max_len=131072 -timeout=20 -rss_limit_mb=4096 \
     -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/lib-corpus" "$work/seeds" >"$work/lib-log" 2>&1; then
  grep -E '^stat::number_of_executed_units' "$work/lib-log" || true
  echo "fuzz: library: no finding in ${lib_seconds}s"
else
  tail -n 60 "$work/lib-log"
  echo "fuzz: library: FINDING (the input that triggered it is printed above)"
  exit 1
fi
