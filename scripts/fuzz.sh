#!/usr/bin/env bash
# Runs the fuzzers: the module fuzzer, the C library's fuzzer and fc14-build's source fuzzer. Needs the
# fuzz and release presets built (the release build makes the seeds).
#
#   scripts/fuzz.sh [SECONDS]                  a short run from the seeds alone, in a temporary folder:
#                                              the module fuzzer for SECONDS (default 60), the library's
#                                              for a quarter and the source fuzzer for a third of that;
#                                              exit code 1 on the first finding
#   scripts/fuzz.sh --campaign MINUTES [DIR]   a long run of the module fuzzer that keeps its corpus and
#                                              its findings in DIR (default build-fuzz/campaign), so that
#                                              the next campaign goes on from there; it goes on past
#                                              findings, saves each in DIR/findings, and ends with its
#                                              figures; exit code 1 when it found anything
set -euo pipefail
cd "$(dirname "$0")/.."

fuzzer=build-fuzz/bin/module_fuzzer
options=(-max_len=131072 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1)

usage() {
  echo "usage: scripts/fuzz.sh [SECONDS] | scripts/fuzz.sh --campaign MINUTES [DIR]" >&2
  exit 2
}

# The figures of a run from libFuzzer's log: executions, coverage (edges), features, corpus.
report() {
  local log=$1
  grep -hE '^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::peak_rss' "$log" | tail -n 3 || true
  grep -hoE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -n 1 | sed 's/^/last: /' || true
}

campaign() {
  local minutes=$1 dir=$2
  [[ $minutes =~ ^[0-9]+$ && $minutes -gt 0 ]] || usage
  mkdir -p "$dir/corpus" "$dir/findings" "$dir/seeds"
  build-release/bin/make-fuzz-seeds "$dir/seeds"
  local log
  log="$dir/campaign-$(date -u +%Y%m%dT%H%M%SZ).log"
  local before
  before=$(find "$dir/findings" -type f | wc -l)
  echo "fuzz campaign: ${minutes} min, corpus and findings in $dir, log $log"
  # One process per job; a job that finds something is written to findings and the campaign goes on.
  "$fuzzer" "${options[@]}" -max_total_time=$((minutes * 60)) -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 -artifact_prefix="$dir/findings/" "$dir/corpus" "$dir/seeds" >"$log" 2>&1 || true
  local after
  after=$(find "$dir/findings" -type f | wc -l)
  grep -hE '^#[0-9]+: cov: .* exec/s' "$log" | tail -n 1 | sed 's/^/last: /' || true
  grep -hE 'INFO: fuzzed for .* seconds' "$log" | tail -n 1 || true
  echo "corpus: $(find "$dir/corpus" -type f | wc -l) inputs"
  if [ "$after" -gt "$before" ]; then
    echo "fuzz: $((after - before)) FINDING(S) in $dir/findings:"
    find "$dir/findings" -type f -newer "$dir/seeds" -printf '  %f\n' | head -n 20
    return 1
  fi
  echo "fuzz: no finding in ${minutes} min"
}

if [ "${1:-}" = --campaign ]; then
  [ $# -ge 2 ] && [ $# -le 3 ] || usage
  campaign "$2" "${3:-build-fuzz/campaign}"
  exit
fi

[ $# -le 1 ] || usage
seconds=${1:-60}
[[ $seconds =~ ^[0-9]+$ ]] || usage
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
build-release/bin/make-fuzz-seeds "$work/seeds"
if "$fuzzer" "${options[@]}" -max_total_time="$seconds" -artifact_prefix="$work/artifacts/" "$work/corpus" \
     "$work/seeds" >"$work/log" 2>&1; then
  report "$work/log"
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
# fc14-build's source fuzzer, from the modules and their decompiled texts, for a third of the time.
text_seconds=$(((seconds + 2) / 3))
mkdir -p "$work/texts" "$work/text-corpus"
build-release/bin/make-fuzz-seeds --texts "$work/texts"
cp "$work"/seeds/* "$work/texts/"
if build-fuzz/bin/song_source_fuzzer -max_total_time="$text_seconds" -max_len=131072 -timeout=20 -rss_limit_mb=4096 \
     -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/text-corpus" "$work/texts" >"$work/text-log" 2>&1; then
  grep -E '^stat::number_of_executed_units' "$work/text-log" || true
  echo "fuzz: source texts: no finding in ${text_seconds}s"
else
  tail -n 60 "$work/text-log"
  echo "fuzz: source texts: FINDING (the input that triggered it is printed above)"
  exit 1
fi
