#!/usr/bin/env bash
# The VLC module in the real host, headless as in CI: cvlc plays with the file audio output (raw 16-bit
# stereo; VLC keeps the stream's 44100 Hz) and exits at the end of its playlist. One pass equals
# fcplay's render byte for byte, --start-time 20 gives the render from frame 882000 on (VLC seeks the
# module there), the module's options change the sound as fcplay's, and a cut module is refused with the
# library's reason while the good one after it plays. VLC plays in real time: the cases take up to a
# minute each. VLC's remote-control interface reports the length, the title and the module's facts.
# Usage: vlc_test.sh CASE BUILD_BIN PLUGIN_DIR   (CASE: intro, start-time, options, info, broken)
# Exit 77 (skipped) only when cvlc or its file audio output is not installed.
set -euo pipefail
case_name=$1 bin=$2 plugin_dir=$(realpath "$3")

if ! command -v cvlc >/dev/null; then
  echo "SKIP: cvlc is not installed (scripts/setup.sh vlc installs it)"
  exit 77
fi
if ! find /usr/lib -path '*/vlc/plugins/audio_output/libafile_plugin.so' | grep -q .; then
  echo "SKIP: VLC's file audio output (vlc-plugin-base) is not installed"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -m 777 "$work/vlc"

# VLC refuses to run as root: CI's root runs it as nobody, in a folder nobody may write to, with copies
# of the module and the library there (the build tree may lie where nobody cannot read).
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(runuser -u nobody --)
mkdir -p "$work/plugins/demux" "$work/lib"
cp "$plugin_dir"/demux/libzelvo_fc14_plugin.so "$work/plugins/demux/"
cp -L "$(dirname "$plugin_dir")"/libzelvo-fc14.so.1 "$work/lib/"
chmod -R a+rX "$work/plugins" "$work/lib"
export VLC_PLUGIN_PATH=$work/plugins LD_LIBRARY_PATH=$work/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}

# vlc OUT MODULE... [-- OPTIONS]: plays the modules with this build's module into OUT (raw frames); VLC's
# messages go to $work/vlc.log.
vlc() {
  local out=$1
  shift
  timeout 200 "${as_user[@]}" env HOME="$work/vlc" VLC_PLUGIN_PATH="$VLC_PLUGIN_PATH" LD_LIBRARY_PATH="$LD_LIBRARY_PATH" \
    cvlc --play-and-exit --no-video --aout afile --audiofile-file "$out" --audiofile-format s16 \
      --audiofile-channels 2 --no-audiofile-wav "$@" >"$work/vlc.log" 2>&1
}

"$bin/fcplay" --export-module "$work/intro.fc14"
"$bin/fcplay" --render "$work/expected.raw" "$work/intro.fc14"

# same_bytes NAME GOT EXPECTED
same_bytes() {
  if cmp -s "$2" "$3"; then
    echo "$1: $(stat -c %s "$2") bytes equal fcplay's render"
  else
    echo "FAIL: $1: $(stat -c %s "$2" 2>/dev/null || echo no) bytes, fcplay wrote $(stat -c %s "$3")"
    cat "$work/vlc.log"
    exit 1
  fi
}

case $case_name in
  intro)
    vlc "$work/vlc/out.raw" "$work/intro.fc14"
    same_bytes "one pass in VLC" "$work/vlc/out.raw" "$work/expected.raw"
    ;;
  start-time)
    vlc "$work/vlc/out.raw" --start-time 20 "$work/intro.fc14"
    tail -c +$((882000 * 4 + 1)) "$work/expected.raw" >"$work/expected-from20.raw"
    same_bytes "VLC from 20 s" "$work/vlc/out.raw" "$work/expected-from20.raw"
    ;;
  options)
    # The options as VLC's preferences store them; the first 10 s are enough to tell the sound.
    "$bin/fcplay" --render "$work/expected.raw" --seconds 10 --stereo 50 --filter a500 --led "$work/intro.fc14"
    vlc "$work/vlc/out.raw" --stop-time 10 --zelvo-fc14-stereo 50 --zelvo-fc14-filter a500 --zelvo-fc14-led \
      "$work/intro.fc14"
    # VLC stops near the time asked for, not on a frame: what it wrote is the render's start, 9 s or more.
    size=$(stat -c %s "$work/vlc/out.raw")
    [ "$size" -ge $((9 * 44100 * 4)) ] || { echo "FAIL: VLC wrote $size bytes"; cat "$work/vlc.log"; exit 1; }
    head -c "$size" "$work/expected.raw" >"$work/expected-start.raw"
    same_bytes "stereo 50, A500 and LED in VLC" "$work/vlc/out.raw" "$work/expected-start.raw"
    ;;
  info)
    # VLC's remote-control interface asks what the media information shows: the length, the title, the
    # module's facts; the module under a name no demuxer claims, found by its content. Its answers are
    # waited for, up to 10 s.
    cp "$work/intro.fc14" "$work/intro.song"
    answers=$work/vlc/answers.txt
    : >"$answers"
    chmod 666 "$answers"
    {
      for i in $(seq 20); do
        sleep 0.5
        echo get_length
        tr -d '\r' <"$answers" | grep -qx '[> ]*51' && break
      done
      echo info
      sleep 1
      echo quit
    } | timeout 60 "${as_user[@]}" env HOME="$work/vlc" VLC_PLUGIN_PATH="$VLC_PLUGIN_PATH" LD_LIBRARY_PATH="$LD_LIBRARY_PATH" \
      vlc -I rc --aout adummy --no-video "$work/intro.song" >"$answers" 2>"$work/vlc.log"
    tr -d '\r' <"$answers" >"$work/answers.txt"   # the interface ends its lines with CR LF
    for fact in '[> ]*51' '| title: intro' '| FC14 sequence entries: 16' '| FC14 ticks per pass: 2560' \
                '| Description: Future Composer 1.4 (FC14), rendered by libzelvo-fc14' '| Sample rate: 44100 Hz'; do
      grep -qx -- "$fact" "$work/answers.txt" ||
        { echo "FAIL: VLC does not answer '$fact'"; cat "$work/answers.txt"; exit 1; }
    done
    echo "VLC's media information: 51 s, the title, the module's facts, the stream's description"
    ;;
  broken)
    head -c 1000 "$work/intro.fc14" >"$work/cut.fc14"
    vlc "$work/vlc/out.raw" "$work/cut.fc14" "$work/intro.fc14"
    reason="FC14 module rejected: pattern table reaches past the end of the file"
    grep -F "zelvo_fc14 demux error: $reason" "$work/vlc.log" >/dev/null ||
      { echo "FAIL: VLC does not tell '$reason'"; cat "$work/vlc.log"; exit 1; }
    echo "the cut module refused: $reason"
    same_bytes "the good module after it" "$work/vlc/out.raw" "$work/expected.raw"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
