#!/usr/bin/env bash
# Runs the fuzzers from a seed corpus of valid modules (and their text source): the module fuzzer for
# SECONDS (default 60), fc14-build's source fuzzer for a third of that. Needs the fuzz and release
# presets built (the release build makes the seeds). Exit code non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/artifacts"
build-release/bin/make-fuzz-seeds "$work/seeds"
build-release/bin/make-fuzz-seeds --texts "$work/seeds"
# target | seconds | seeds (the source fuzzer takes modules and texts alike)
for run in "module_fuzzer|$seconds|seed-*.fc14" "song_source_fuzzer|$(( (seconds + 2) / 3 ))|seed-*"; do
  IFS='|' read -r target time pattern <<<"$run"
  mkdir -p "$work/corpus-$target" "$work/seeds-$target"
  cp "$work"/seeds/$pattern "$work/seeds-$target/"
  if build-fuzz/bin/$target -max_total_time="$time" -max_len=131072 -timeout=20 -rss_limit_mb=4096 \
       -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus-$target" "$work/seeds-$target" >"$work/log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::peak_rss' "$work/log" || true
    echo "fuzz: $target: no finding in ${time}s"
  else
    tail -n 60 "$work/log"
    echo "fuzz: $target: FINDING (the input that triggered it is printed above)"
    exit 1
  fi
done
