#!/usr/bin/env bash
# The fc14dec plugin in real GStreamer pipelines, as players use it: decodebin and playbin write
# exactly fcplay's render, a seek by time gives the render from there on, the element's properties reach
# the library, the type finder tells FC14 data from other data, the title, length and codec that players
# show are there, and a broken module ends the pipeline with an error that names the loader's reason.
# Usage: gst_pipeline_test.sh CASE BUILD_BIN PLUGIN_DIR
#   (CASE: intro, test-song, playbin, seek, properties, typefind, tags, broken)
# Exit 77 (skipped) only when GStreamer's tools are not installed.
set -euo pipefail
case_name=$1 bin=$2 plugin_dir=$3

if ! command -v gst-launch-1.0 >/dev/null; then
  echo "SKIP: gst-launch-1.0 is not installed (scripts/setup.sh gstreamer installs it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The plugin from this build, and a registry of this run's own (tests may run in parallel).
export GST_PLUGIN_PATH=$plugin_dir GST_REGISTRY=$work/registry.bin

"$bin/fcplay" --export-module "$work/intro.fc14"
"$bin/make-fuzz-seeds" "$work"          # seed-0.fc14: the four-voice test song

# same_bytes NAME GOT EXPECTED
same_bytes() {
  if cmp -s "$2" "$3"; then
    echo "$1: $(stat -c %s "$2") bytes equal fcplay's render"
  else
    echo "FAIL: $1: $(stat -c %s "$2" 2>/dev/null || echo no) bytes, fcplay wrote $(stat -c %s "$3")"
    exit 1
  fi
}

case $case_name in
  intro|test-song)
    module=$work/intro.fc14
    [ "$case_name" = test-song ] && module=$work/seed-0.fc14
    "$bin/fcplay" --render "$work/expected.raw" "$module"
    gst-launch-1.0 -q filesrc location="$module" ! decodebin ! filesink location="$work/out.raw"
    same_bytes "decodebin, $case_name" "$work/out.raw" "$work/expected.raw"
    ;;
  playbin)
    "$bin/fcplay" --render "$work/expected.raw" "$work/intro.fc14"
    gst-launch-1.0 -q playbin uri="file://$work/intro.fc14" audio-sink="filesink location=$work/out.raw" \
      video-sink=fakesink
    same_bytes "playbin" "$work/out.raw" "$work/expected.raw"
    ;;
  seek)
    "$bin/fcplay" --render "$work/expected.raw" "$work/intro.fc14"
    "$bin/gst_seek_check" "$work/intro.fc14" "$work/expected.raw" 10      # on a tick
    "$bin/gst_seek_check" "$work/intro.fc14" "$work/expected.raw" 31.337  # inside a tick
    ;;
  properties)
    # Two loops are two passes of the uninterrupted render.
    "$bin/fcplay" --render "$work/expected.raw" --ticks 5120 "$work/intro.fc14"
    gst-launch-1.0 -q filesrc location="$work/intro.fc14" ! fc14dec loops=2 ! filesink location="$work/out.raw"
    same_bytes "loops=2" "$work/out.raw" "$work/expected.raw"
    # The sound options reach the library as its own calls give them.
    "$bin/render_with_library" "$work/seed-0.fc14" "$work/expected.raw" 3 30 1 1 -3.5 4
    gst-launch-1.0 -q filesrc location="$work/seed-0.fc14" ! \
      fc14dec loops=3 stereo=30 filter=a500 led=true gain=-3.5 mute=4 ! filesink location="$work/out.raw"
    if ! cmp -s "$work/out.raw" "$work/expected.raw"; then
      echo "FAIL: fc14dec with options differs from the library's render with them"
      exit 1
    fi
    # and as fcplay's options give them.
    "$bin/fcplay" -q --render "$work/fcplay.raw" --loops 3 --stereo 30 --filter a500 --led --gain -3.5 --mute 2 \
      "$work/seed-0.fc14"
    if ! cmp -s "$work/out.raw" "$work/fcplay.raw"; then
      echo "FAIL: fc14dec with options differs from fcplay's render with them"
      exit 1
    fi
    "$bin/fcplay" --render "$work/plain.raw" --ticks 1 "$work/seed-0.fc14"
    if cmp -s <(head -c 3528 "$work/out.raw") "$work/plain.raw"; then
      echo "FAIL: the options changed nothing"
      exit 1
    fi
    echo "properties: $(stat -c %s "$work/out.raw") bytes equal the library's and fcplay's renders with the same options"
    ;;
  typefind)
    # FC14 data by its magic and a plausible header: a cut-off module still is (fc14dec then names what is
    # missing); the magic before a header of zeros (no sequence) and raw sound are not.
    head -c 1000 "$work/intro.fc14" >"$work/cut.fc14"
    { printf 'FC14'; head -c 400 /dev/zero; } >"$work/magic-only.fc14"
    "$bin/fcplay" --render "$work/sound.raw" --ticks 10 "$work/intro.fc14"
    for file in intro.fc14 seed-0.fc14 seed-1.fc14 seed-2.fc14 cut.fc14 magic-only.fc14 sound.raw; do
      found=$(gst-typefind-1.0 "$work/$file" 2>&1 || true)
      expected=no
      case $file in *.fc14) [ "$file" = magic-only.fc14 ] || expected=yes ;; esac
      got=no
      case $found in *" - audio/x-fc14"*) got=yes ;; esac
      [ "$got" = "$expected" ] || { echo "FAIL: $found (FC14 expected: $expected)"; exit 1; }
      echo "$file: FC14 $got"
    done
    ;;
  tags)
    # What players show in their properties, as GStreamer's discoverer reads it: the title (the file's
    # name without its extension, as the format has no title), one pass's length and the codec.
    cp "$work/intro.fc14" "$work/Zelvo song.fc14"
    gst-discoverer-1.0 -v "$work/Zelvo song.fc14" >"$work/discovered" 2>&1 || true
    for wanted in "title: Zelvo song" "Duration: 0:00:51.200000000" "audio codec: Future Composer 1.4 (FC14)"; do
      grep -qF "$wanted" "$work/discovered" || { echo "FAIL: the discoverer does not say \"$wanted\":"; cat "$work/discovered"; exit 1; }
    done
    echo "tags: the title, the length and the codec as players show them"
    ;;
  broken)
    # Through decodebin, and straight into a sink with nothing between, where the error comes soonest and
    # must not race a preroll: every run ends with the loader's reason and shuts down.
    head -c 1000 "$work/intro.fc14" >"$work/broken.fc14"
    reason="FC14 module rejected: pattern table reaches past the end of the file"
    "$bin/gst_error_check" 3 "$reason" "filesrc location=\"$work/broken.fc14\" ! decodebin ! fakesink"
    "$bin/gst_error_check" 50 "$reason" "filesrc location=\"$work/broken.fc14\" ! fc14dec ! fakesink"
    echo "broken module: the pipeline ends with the loader's reason"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
