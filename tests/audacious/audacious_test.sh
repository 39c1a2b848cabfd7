#!/usr/bin/env bash
# The Audacious plugin in the real host, headless as in CI: Audacious runs with --headless on a private
# session bus, driven by audtool, and writes what it plays through its file writer (WAV, 16 bits). One
# pass equals fcplay's render byte for byte; a cue sheet's track that starts at 20 s plays the render from
# frame 882000 on (the host seeks the plugin there); audtool reports the title and the length; the
# plugin's options change the sound as fcplay's; a cut, an empty and a foreign file in the playlist are
# refused with the library's reason and the good module after them plays.
# A module is found by its content, whatever its name.
# audtool's seek on a paused song goes on exactly as the render from that place.
# Usage: audacious_test.sh CASE BUILD_BIN PLUGIN   (CASE: intro, seek, seek-live, options, broken)
# Exit 77 (skipped) only when Audacious, audtool or dbus-run-session is not installed.
set -euo pipefail
case_name=$1 bin=$2 plugin=$(realpath "$3")

for tool in audacious audtool dbus-run-session; do
  if ! command -v $tool >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup.sh audacious installs it)"
    exit 77
  fi
done
host_plugins=$(pkg-config --variable=plugin_dir audacious 2>/dev/null || true)
[ -n "$host_plugins" ] || host_plugins=$(dirname "$(find /usr/lib -path '*/audacious/Output/filewriter.so' -print -quit)")/..
if [ ! -e "$host_plugins/Output/filewriter.so" ]; then
  echo "SKIP: Audacious' file writer (audacious-plugins) is not installed"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A prefix of the test's own: Audacious takes its plugin folder from where its program is (a copy of it,
# since it resolves its own path), so that it loads this build's plugin and, of the host's, only the file
# writer, the cue sheet reader and its own playlist format, whatever else the machine has.
prefix=$work/prefix
plugdir=$prefix/${host_plugins#/usr/}
mkdir -p "$prefix/bin" "$prefix/share" "$plugdir/Input" "$plugdir/Output" "$plugdir/Container" "$work/out"
cp "$(command -v audacious)" "$prefix/bin/audacious"
ln -s /usr/share/audacious "$prefix/share/audacious"
ln -s "$plugin" "$plugdir/Input/"
ln -s "$host_plugins/Output/filewriter.so" "$plugdir/Output/"
ln -s "$host_plugins/Container/cue.so" "$host_plugins/Container/audpl.so" "$plugdir/Container/"

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
config=$XDG_CONFIG_HOME/audacious
mkdir -p "$config"
cat >"$config/config" <<CONFIG
[audacious]
output_bit_depth=16

[filewriter]
fileext=0
file_path=file://$work/out
filenamefromtags=FALSE
use_suffix=FALSE
save_original=FALSE
prependnumber=FALSE
CONFIG

# host SCRIPT: runs Audacious on a bus of its own for the commands in SCRIPT (audtool lines), then shuts
# it down; its messages go to $work/host.log.
host() {
  cat >"$work/session.sh" <<SESSION
set -u
"$prefix/bin/audacious" --headless >>"$work/host.log" 2>&1 &
host_pid=\$!
trap 'kill \$host_pid 2>/dev/null' EXIT   # a host that hangs is ended with the session
for i in \$(seq 100); do audtool version >/dev/null 2>&1 && break; sleep 0.1; done
$1
audtool shutdown
for i in \$(seq 100); do kill -0 \$host_pid 2>/dev/null || break; sleep 0.1; done
SESSION
  timeout 120 dbus-run-session -- bash "$work/session.sh" 2>>"$work/bus.log"
}

# Audacious never picks the file writer as its output by itself: the plugin registry it starts from
# names it the output (an entry as Audacious writes it; the stamp is the file's time, so that Audacious
# takes the entry as it is), and Audacious adds the other plugins to it.
cat >"$config/plugin-registry" <<REGISTRY
format 11
output $plugdir/Output/filewriter.so
stamp $(stat -L -c %Y "$plugdir/Output/filewriter.so")
version 48
flags 0
name FileWriter Plugin
domain audacious-plugins
priority 10
about 1
config 1
enabled 1
REGISTRY
host ":"
grep -q "zelvo-fc14-audacious" "$config/plugin-registry" ||
  { echo "FAIL: Audacious did not load the plugin"; cat "$work/host.log"; exit 1; }

# Plays the playlist from its first entry and waits (60 s at most) until the host has stopped.
play_all='audtool playback-play
for i in $(seq 600); do sleep 0.1; [ "$(audtool playback-status)" = stopped ] && break; done'

"$bin/fcplay" --export-module "$work/intro.fc14"

# same_bytes NAME GOT EXPECTED
same_bytes() {
  if cmp -s "$2" "$3"; then
    echo "$1: $(stat -c %s "$2") bytes equal fcplay's render"
  else
    echo "FAIL: $1: $(stat -c %s "$2" 2>/dev/null || echo no) bytes, fcplay wrote $(stat -c %s "$3")"
    cat "$work/host.log"
    exit 1
  fi
}

case $case_name in
  intro)
    "$bin/fcplay" --render "$work/expected.wav" "$work/intro.fc14"
    host "audtool playlist-addurl file://$work/intro.fc14
for i in \$(seq 100); do [ \"\$(audtool playlist-song-length 1)\" != 0:00 ] && break; sleep 0.1; done
audtool playlist-tuple-data title 1 >$work/title
audtool playlist-song-length 1 >$work/length
audtool playlist-tuple-data codec 1 >$work/codec
audtool playlist-tuple-data comment 1 >$work/comment
$play_all"
    same_bytes "one pass in Audacious" "$work/out/intro.wav" "$work/expected.wav"
    # The file-info window shows the module's facts in its comment.
    for fact in "title:intro" "length:0:51" "codec:Future Composer 1.4 (FC14)" \
        "comment:FC14 module of 5992 bytes: 16 sequence entries, 14 patterns, 12 frequency macros, 9 volume macros; samples: 1 of 10, 2020 bytes; wavetables: 48 of 80, 1344 bytes; speed: 5 ticks per row; one pass: 2560 ticks, 51.20 seconds"; do
      got=$(cat "$work/${fact%%:*}")
      [ "$got" = "${fact#*:}" ] || { echo "FAIL: audtool reports ${fact%%:*} '$got', not '${fact#*:}'"; exit 1; }
      echo "audtool reports the ${fact%%:*}: $got"
    done
    ;;
  seek)
    # The host starts a cue sheet's track by seeking the plugin to the track's start.
    "$bin/fcplay" --render "$work/expected.raw" "$work/intro.fc14"
    printf 'FILE "intro.fc14" WAVE\n  TRACK 01 AUDIO\n    TITLE "from 20 s"\n    INDEX 01 00:20:00\n' >"$work/from20.cue"
    host "audtool playlist-addurl file://$work/from20.cue
$play_all"
    wav=$(find "$work/out" -name '*.wav' -print -quit)
    [ -n "$wav" ] || { echo "FAIL: Audacious wrote nothing"; cat "$work/host.log"; exit 1; }
    tail -c +45 "$wav" >"$work/got.raw"
    tail -c +$((882000 * 4 + 1)) "$work/expected.raw" >"$work/expected-from20.raw"
    same_bytes "from 20 s in Audacious" "$work/got.raw" "$work/expected-from20.raw"
    ;;
  seek-live)
    # audtool's seek on a paused song: Audacious writes the song from its start, pauses, and after the
    # seek to 20 s goes on with exactly the render from frame 882000. The song plays without end, so
    # that it is still playing whenever the pause comes.
    printf '\n[zelvo-fc14]\nendless=TRUE\n' >>"$config/config"
    "$bin/fcplay" --render "$work/expected.raw" --loops 4 "$work/intro.fc14"
    host "audtool playlist-addurl file://$work/intro.fc14
sleep 1
audtool playback-play
audtool playback-pause
audtool playback-seek 20
audtool current-song-output-length-frames >$work/position
audtool playback-playpause
sleep 0.2
audtool playback-stop"
    [ "$(cat "$work/position")" = 20000 ] || { echo "FAIL: after the seek, audtool says $(cat "$work/position") ms"; exit 1; }
    python3 - "$work/out/intro.wav" "$work/expected.raw" <<'CHECK'
import sys
got = open(sys.argv[1], "rb").read()[44:]
render = open(sys.argv[2], "rb").read()
seek = 882000 * 4
# Up to the pause the file is the render from the start; from a frame at or before the first byte that
# differs, the render from 20 s on (where the render is long enough to tell).
first_diff = next((i for i in range(min(len(got), len(render))) if got[i] != render[i]), None)
if first_diff is None:
    sys.exit("FAIL: the file is the render from the start: no seek in it")
for splice in range(first_diff - first_diff % 4, -4, -4):
    if got[splice:splice + 4096] == render[seek:seek + 4096]:
        break
else:
    sys.exit("FAIL: nothing after the pause is the render from 20 s")
after = got[splice:]
span = min(len(after), len(render) - seek)
if span < 44100 * 4 or after[:span] != render[seek:seek + span]:
    sys.exit(f"FAIL: after the seek only {span} bytes were written or they differ from the render")
print(f"seek while paused: {splice // 4} frames from the start, then {span // 4} frames equal the render from 20 s")
CHECK
    ;;
  options)
    # The settings dialog's values, as Audacious stores them.
    printf '\n[zelvo-fc14]\nstereo=50\nfilter=1\nled=TRUE\n' >>"$config/config"
    "$bin/fcplay" --render "$work/expected.wav" --stereo 50 --filter a500 --led "$work/intro.fc14"
    host "audtool playlist-addurl file://$work/intro.fc14
$play_all"
    same_bytes "stereo 50, A500 and LED in Audacious" "$work/out/intro.wav" "$work/expected.wav"
    # Two passes, and the length the playlist shows with them.
    printf '\n[zelvo-fc14]\nstereo=100\nfilter=0\nled=FALSE\npasses=2\n' >>"$config/config"
    rm -f "$work/out/intro.wav"
    "$bin/fcplay" --render "$work/expected.wav" --loops 2 "$work/intro.fc14"
    host "audtool playlist-clear
audtool playlist-addurl file://$work/intro.fc14
for i in \$(seq 100); do [ \"\$(audtool playlist-song-length 1)\" != 0:00 ] && break; sleep 0.1; done
audtool playlist-song-length 1 >$work/length
$play_all"
    same_bytes "two passes in Audacious" "$work/out/intro.wav" "$work/expected.wav"
    [ "$(cat "$work/length")" = 1:42 ] || { echo "FAIL: two passes shown as $(cat "$work/length")"; exit 1; }
    echo "two passes shown as 1:42"
    ;;
  broken)
    head -c 1000 "$work/intro.fc14" >"$work/cut.fc14"
    : >"$work/empty.fc14"
    printf 'not a module at all, but text\n%.0s' $(seq 20) >"$work/foreign.fc14"
    "$bin/fcplay" --render "$work/expected.wav" "$work/intro.fc14"
    # The good module under a name no plugin claims: found by its content.
    cp "$work/intro.fc14" "$work/good.song"
    host "for f in cut empty foreign; do audtool playlist-addurl file://$work/\$f.fc14; done
audtool playlist-addurl file://$work/good.song
sleep 1
$play_all"
    same_bytes "the good module (good.song) after three bad ones" "$work/out/good.wav" "$work/expected.wav"
    # Each is told in the host's error message (headless, Audacious logs it) with the library's reason.
    while IFS=: read -r f reason; do
      grep "aud_ui_show_error" "$work/host.log" | grep -F "$work/$f.fc14: $reason" >/dev/null ||
        { echo "FAIL: no error '$f.fc14: $reason' from the host"; cat "$work/host.log"; exit 1; }
      [ ! -e "$work/out/$f.wav" ] || { echo "FAIL: the host wrote sound for $f.fc14"; exit 1; }
      echo "$f.fc14 refused: $reason"
    done <<'REASONS'
cut:pattern table reaches past the end of the file
empty:truncated header: an FC14 module has a 180-byte header
foreign:not an FC14 module: the magic is not "FC14"
REASONS
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
