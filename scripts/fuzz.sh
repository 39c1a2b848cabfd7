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

# short_run NAME FUZZER SECONDS CORPUS SEEDS: one fuzzer for SECONDS from the seeds; on a finding its log's
# end, and the script ends with 1.
short_run() {
  local name=$1 target=$2 time=$3 corpus=$4 seeds=$5 log="$work/log-$1"
  mkdir -p "$corpus"
  if "$target" "${options[@]}" -max_total_time="$time" -artifact_prefix="$work/artifacts/" "$corpus" "$seeds" \
       >"$log" 2>&1; then
    report "$log"
    echo "fuzz: ${name}no finding in ${time}s"
  else
    tail -n 60 "$log"
    echo "fuzz: ${name}FINDING (the input that triggered it is printed above)"
    exit 1
  fi
}

short_run "" "$fuzzer" "$seconds" "$work/corpus" "$work/seeds"
# The C library's fuzzer, from the same seeds, for a quarter of the time.
short_run "library: " build-fuzz/bin/fc14_lib_fuzzer $(((seconds + 3) / 4)) "$work/lib-corpus" "$work/seeds"
# fc14-build's source fuzzer, from the modules and their decompiled texts, for a third of the time.
mkdir -p "$work/texts"
build-release/bin/make-fuzz-seeds --texts "$work/texts"
cp "$work"/seeds/* "$work/texts/"
short_run "source texts: " build-fuzz/bin/song_source_fuzzer $(((seconds + 2) / 3)) "$work/text-corpus" "$work/texts"
