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
