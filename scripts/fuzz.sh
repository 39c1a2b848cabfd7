#!/usr/bin/env bash
# Runs the fuzzers: module (the loader, replayer and mixer), library (libzelvo-fc14's C API: open,
# options, seeks, render) and text (fc14-build's text reader and the module round trip). Needs the fuzz
# and release presets built (the release build makes the seeds). Every run starts from the seeds and the
# minimized corpus that earlier campaigns left in fuzz/corpus/TARGET, and runs again every input that
# once was a finding (fuzz/regressions/TARGET, kept when the fault was fixed).
#
#   scripts/fuzz.sh [SECONDS]                  a short run of each target in a temporary folder: the
#                                              module fuzzer for SECONDS (default 60), the library's for a
#                                              quarter and the text fuzzer for a third of that; exit code
#                                              1 on the first finding
#   scripts/fuzz.sh --campaign [--target T] [--jobs N] [--fast] MINUTES [DIR]
#                                              a long run of target T (module, library or text; default
#                                              module) in N processes at a time (default 1) that keeps its corpus and findings in DIR (default
#                                              build-fuzz/campaign/T), so that the next campaign goes on
#                                              from there; it goes on past findings, saves each in
#                                              DIR/findings, and ends with its figures (runs, coverage,
#                                              corpus, peak memory, findings); exit code 1 when it found
#                                              anything. --fast runs the fuzz-fast preset's build (no
#                                              address sanitizer: about five times the runs) and then
#                                              runs every corpus input and finding once more under the
#                                              address sanitizer; a fault that only shows there is a finding
#   scripts/fuzz.sh --minimize TARGET [DIR]    merges DIR's corpus (default build-fuzz/campaign/TARGET)
#                                              and fuzz/corpus/TARGET into the smallest set of inputs that
#                                              keeps their edge coverage, and makes that fuzz/corpus/TARGET
set -euo pipefail
cd "$(dirname "$0")/.."

options=(-max_len=131072 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1)

usage() {
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  echo "       scripts/fuzz.sh --campaign [--target module|library|text] [--jobs N] [--fast] MINUTES [DIR]" >&2
  echo "       scripts/fuzz.sh --minimize module|library|text [DIR]" >&2
  exit 2
}

# The fuzzer program of a target, from the fuzz build or (second argument) another.
fuzzer_of() {
  local build=${2:-build-fuzz}
  case $1 in
    module) echo "$build/bin/module_fuzzer" ;;
    library) echo "$build/bin/fc14_lib_fuzzer" ;;
    text) echo "$build/bin/song_source_fuzzer" ;;
    *) usage ;;
  esac
}

# make_seeds TARGET DIR: the seed inputs of a target. The text fuzzer also takes the modules' decompiled
# sources.
make_seeds() {
  mkdir -p "$2"
  build-release/bin/make-fuzz-seeds "$2"
  if [ "$1" = text ]; then build-release/bin/make-fuzz-seeds --texts "$2"; fi
}

# The corpus kept in the repository for a target (may be empty).
kept_corpus() {
  mkdir -p "fuzz/corpus/$1"
  echo "fuzz/corpus/$1"
}

# The earlier findings of a target, each run first (may be empty).
regressions() {
  mkdir -p "fuzz/regressions/$1"
  echo "fuzz/regressions/$1"
}

# The figures of a short run from libFuzzer's log: executions, speed, peak memory, coverage.
report() {
  local log=$1
  grep -hE '^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::peak_rss' "$log" | tail -n 3 || true
  grep -hoE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' "$log" | tail -n 1 | sed 's/^/last: /' || true
}

# Runs a command and prints the peak resident memory of the largest process under it (the fuzzer forks
# one job after another, so its own figure would leave them out).
with_peak_memory() {
  python3 - "$@" <<'EOF'
import resource, subprocess, sys
status = subprocess.call(sys.argv[1:])
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
print(f"peak memory: {peak} MB", file=sys.stderr)
sys.exit(status)
EOF
}

campaign() {
  local target=$1 jobs=$2 minutes=$3 dir=$4 build=$5
  [[ $minutes =~ ^[0-9]+$ && $minutes -gt 0 ]] || usage
  [[ $jobs =~ ^[0-9]+$ && $jobs -gt 0 ]] || usage
  local fuzzer kept
  fuzzer=$(fuzzer_of "$target" "$build")
  [ -x "$fuzzer" ] || { echo "fuzz: $fuzzer is not built (cmake --preset ${build#build-} && cmake --build --preset ${build#build-})" >&2; exit 2; }
  kept=$(kept_corpus "$target")
  mkdir -p "$dir/corpus" "$dir/findings"
  rm -rf "$dir/seeds"
  make_seeds "$target" "$dir/seeds"
  local log
  log="$dir/campaign-$(date -u +%Y%m%dT%H%M%SZ).log"
  local before
  before=$(find "$dir/findings" -type f | wc -l)
  echo "fuzz campaign ($target): ${minutes} min, $jobs at a time, corpus and findings in $dir, log $log"
  # One process per job; a job that finds something is written to findings and the campaign goes on.
  with_peak_memory "$fuzzer" "${options[@]}" -max_total_time=$((minutes * 60)) -fork="$jobs" -ignore_crashes=1 \
    -ignore_timeouts=1 -ignore_ooms=1 -artifact_prefix="$dir/findings/" "$dir/corpus" "$kept" "$dir/seeds" \
    "$(regressions "$target")" \
    >"$log" 2>&1 || true
  local after
  after=$(find "$dir/findings" -type f | wc -l)
  local last
  last=$(grep -hE '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)
  echo "runs: $(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$last")"
  echo "last: $last"
  grep -hE 'INFO: fuzzed for .* seconds' "$log" | tail -n 1 || true
  grep -h '^peak memory:' "$log" || true
  echo "corpus: $(find "$dir/corpus" -type f | wc -l) inputs"
  if [ "$build" != build-fuzz ]; then
    # The address sanitizer's look at what the faster build reached: every corpus input and finding once.
    local checked="$dir/address-check-$(date -u +%Y%m%dT%H%M%SZ).log"
    if ! "$(fuzzer_of "$target")" "${options[@]}" -runs=0 "$dir/corpus" "$dir/findings" >"$checked" 2>&1; then
      local fault
      fault=$(grep -m1 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$checked" || echo "see $checked")
      echo "address sanitizer: $fault"
      cp "$checked" "$dir/findings/"
      after=$((after + 1))
    else
      echo "address sanitizer: $(find "$dir/corpus" "$dir/findings" -type f | wc -l) corpus inputs and findings run again, no fault"
    fi
  fi
  if [ "$after" -gt "$before" ]; then
    echo "fuzz: $((after - before)) FINDING(S) in $dir/findings:"
    find "$dir/findings" -type f -newer "$dir/seeds" -printf '  %f\n' | head -n 20
    return 1
  fi
  echo "fuzz: no finding in ${minutes} min"
}

# The edge coverage that a set of input folders reaches, replayed once.
edges_of() {
  local fuzzer=$1; shift
  "$fuzzer" "${options[@]}" -runs=0 "$@" 2>&1 | sed -nE 's/^#[0-9]+[[:space:]]+DONE[[:space:]]+cov: ([0-9]+).*/\1/p' | tail -n 1
}

minimize() {
  local target=$1 dir=$2
  local fuzzer kept
  fuzzer=$(fuzzer_of "$target")
  kept=$(kept_corpus "$target")
  local merged
  merged=$(mktemp -d)
  # -merge=1 keeps, of all the inputs, a smallest set that reaches every feature any of them reached.
  # Features by edges alone keep a few hundred files where hit counts keep thousands; that set is taken
  # when a replay shows it reaches every edge the inputs reach, otherwise the full merge.
  "$fuzzer" "${options[@]}" -use_counters=0 -merge=1 "$merged" "$kept" "$dir/corpus" >"$merged.log" 2>&1 ||
    { tail -n 20 "$merged.log"; rm -rf "$merged" "$merged.log"; exit 1; }
  local all small
  all=$(edges_of "$fuzzer" "$kept" "$dir/corpus")
  small=$(edges_of "$fuzzer" "$merged")
  if [ -z "$all" ] || [ "$small" != "$all" ]; then
    echo "fuzz: merging by edges alone reaches ${small:-?} of ${all:-?} edges: merging by every feature"
    rm -f "$merged"/*
    "$fuzzer" "${options[@]}" -merge=1 "$merged" "$kept" "$dir/corpus" >"$merged.log" 2>&1 ||
      { tail -n 20 "$merged.log"; rm -rf "$merged" "$merged.log"; exit 1; }
  fi
  rm -f "$kept"/*
  cp "$merged"/* "$kept"/
  echo "fuzz: $(find "$kept" -type f | wc -l) inputs in $kept ($(du -sh "$kept" | cut -f1)), $(edges_of "$fuzzer" "$kept") edges"
  rm -rf "$merged" "$merged.log"
}

case ${1:-} in
  --campaign)
    shift
    target=module
    jobs=1
    build=build-fuzz
    while [ "${1:-}" = --target ] || [ "${1:-}" = --jobs ] || [ "${1:-}" = --fast ]; do
      if [ "$1" = --fast ]; then build=build-fuzz-fast; shift; continue; fi
      [ $# -ge 2 ] || usage
      if [ "$1" = --target ]; then target=$2; else jobs=$2; fi
      shift 2
    done
    fuzzer_of "$target" >/dev/null
    [ $# -ge 1 ] && [ $# -le 2 ] || usage
    campaign "$target" "$jobs" "$1" "${2:-build-fuzz/campaign/$target}" "$build"
    exit
    ;;
  --minimize)
    [ $# -ge 2 ] && [ $# -le 3 ] || usage
    fuzzer_of "$2" >/dev/null
    minimize "$2" "${3:-build-fuzz/campaign/$2}"
    exit
    ;;
esac

[ $# -le 1 ] || usage
seconds=${1:-60}
[[ $seconds =~ ^[0-9]+$ ]] || usage
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/artifacts"

# short_run TARGET SECONDS: one fuzzer for SECONDS from the seeds and the kept corpus (new inputs go to
# the temporary folder, the kept corpus stays as it is); on a finding its log's end, and the script ends
# with 1.
short_run() {
  local target=$1 time=$2 log="$work/log-$1"
  local fuzzer kept
  fuzzer=$(fuzzer_of "$target")
  kept=$(kept_corpus "$target")
  make_seeds "$target" "$work/seeds-$target"
  mkdir -p "$work/corpus-$target"
  if "$fuzzer" "${options[@]}" -max_total_time="$time" -artifact_prefix="$work/artifacts/" \
       "$work/corpus-$target" "$kept" "$work/seeds-$target" "$(regressions "$target")" >"$log" 2>&1; then
    report "$log"
    echo "fuzz: $target: no finding in ${time}s"
  else
    tail -n 60 "$log"
    echo "fuzz: $target: FINDING (the input that triggered it is printed above)"
    exit 1
  fi
}

short_run module "$seconds"
short_run library $(((seconds + 3) / 4))
short_run text $(((seconds + 2) / 3))
