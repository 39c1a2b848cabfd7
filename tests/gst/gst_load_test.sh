#!/usr/bin/env bash
# fc14dec under load, driven by test programs of ours rather than GStreamer's tools, so that it runs in
# every build, the sanitizer builds included: the plugin then lives in a process that carries the
# sanitizer's runtime from its start.
#   intro, test-song: gst_load_check, playbin and filesrc ! fc14dec through random accurate and segment
#                     seeks, pause/play flips and restarts, against fcplay's render of the module
#   corpus:           gst_corpus_check, decodebin over the fuzzers' corpus (fuzz/corpus/module, when
#                     there), their seeds and a few broken files of our own
# Usage: gst_load_test.sh CASE BUILD_BIN PLUGIN_DIR SOURCE_DIR SANITIZERS SYSTEM_PLUGIN_DIR
# GST_LOAD_SEED=N replays a load run (its seed is printed); by default each run takes a new one.
# Exit 77 (skipped) when GStreamer's base plugins are missing, and in the thread sanitizer's build.
set -euo pipefail
case_name=$1 bin=$2 plugin_dir=$3 source_dir=$4 sanitizers=$5 system_plugin_dir=$6
here=$(cd "$(dirname "$0")" && pwd)

case $sanitizers in
  *thread*)
    # GLib's mutexes, conditions and atomics are futex calls and inline code of its own, not built with
    # the sanitizer: it sees none of the hand-overs between GStreamer's threads and reports each as a
    # race, in our element and test code too (hundreds per run), and the runs slow down past the waits.
    echo "SKIP: not under the thread sanitizer: it cannot see GLib's own locking and reports every hand-over"
    exit 77
    ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/fcplay" --export-module "$work/intro.fc14"
mkdir "$work/seeds"
"$bin/make-fuzz-seeds" "$work/seeds"          # seed-0.fc14: the four-voice test song

# The plugin from this build and a registry of this run's own, scanned inside the test program itself:
# GStreamer's scanner helper has no sanitizer runtime and would reject a sanitizer build's plugin.
# Of the system's plugins the registry sees only those that hold the elements the programs use (filesrc,
# playbin, decodebin, appsink, fakesink and what playbin and decodebin put inside: typefind, queues,
# the audio conversions, volume), whatever else the machine has: the scan loads every plugin it finds,
# and another plugin's library could bring leaks, warnings or crashes of its own into the process.
mkdir "$work/system-plugins"
for name in coreelements app playback typefindfunctions audioconvert audioresample volume; do
  plugin=$system_plugin_dir/libgst$name.so
  if [ -e "$plugin" ]; then ln -s "$plugin" "$work/system-plugins/"; fi   # a missing one: the program skips
done
unset GST_PLUGIN_PATH GST_PLUGIN_SYSTEM_PATH GST_REGISTRY   # the _1_0 names below win over these anyway
export GST_PLUGIN_SYSTEM_PATH_1_0=$work/system-plugins GST_PLUGIN_PATH_1_0=$plugin_dir
export GST_REGISTRY_1_0=$work/registry.bin GST_REGISTRY_FORK=no
# GLib's slice allocator would keep freed blocks in its own caches, out of the leak checker's sight.
export G_SLICE=always-malloc G_DEBUG=gc-friendly
# Leak checking on, with whole stacks (GLib and GStreamer are built without frame pointers), and the
# suppressions for what GStreamer and GLib keep.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan_suppressions.txt:print_suppressions=0"

# random_bytes FILE COUNT SEED: the same bytes on every run.
random_bytes() {
  local i byte escapes=""
  RANDOM=$3
  for ((i = 0; i < $2; i++)); do
    printf -v byte '\\x%02x' $((RANDOM % 256))
    escapes+=$byte
  done
  printf '%b' "$escapes" >"$1"
}

case $case_name in
  intro|test-song)
    module=$work/intro.fc14
    [ "$case_name" = test-song ] && module=$work/seeds/seed-0.fc14
    "$bin/fcplay" -q --render "$work/reference.raw" "$module"
    "$bin/gst_load_check" "$module" "$work/reference.raw" "${GST_LOAD_SEED:-random}"
    ;;
  corpus)
    mkdir "$work/own"
    cp "$work/intro.fc14" "$work/own/"                               # long: played from near its end
    : >"$work/own/empty"
    head -c 1000 "$work/intro.fc14" >"$work/own/cut-in-tables.fc14"
    head -c 5000 "$work/intro.fc14" >"$work/own/cut-in-samples.fc14"
    random_bytes "$work/own/random" 4096 7
    random_bytes "$work/random-tail" 4096 11
    { printf 'FC14'; cat "$work/random-tail"; } >"$work/own/magic-and-random.fc14"
    folders=("$work/own" "$work/seeds")
    corpus=$source_dir/fuzz/corpus/module
    if [ -d "$corpus" ]; then
      folders+=("$corpus")
    else
      echo "no fuzzers' corpus at $corpus: the seeds and our own files alone"
    fi
    "$bin/gst_corpus_check" "${folders[@]}"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
