#!/usr/bin/env bash
# Runs the native Windows intro zelvo.exe under Wine, as a user would, on an 800x600x16 Xvfb screen with
# a PulseAudio null sink as its sound device:
#   1. with sound: window up, a screenshot after a few seconds (the intro's picture, decoded through its
#      ColourTable), the sink's monitor recorded and compared with fcplay's rendering of the embedded
#      song, Esc, and exit code 0 within a few seconds; then fcplay.exe playing the song live through
#      DirectSound, recorded and compared the same way, and its keys in a console (console_keys.py);
#   2. under Wine's trace (relay calls, DirectDraw and DirectSound methods), twice: ended by Esc after
#      another key, and by a WM_QUIT with code 7 posted from another program; wine_check walks zelvo.exe's
#      own calls of each run against the order of start-up, frames, quit and shutdown;
#   3. with DirectDraw and DirectSound failing on purpose (ddraw.dll and dsound.dll of tests/wine/faults
#      in front of Wine's own): each failing step of the display's set-up and a failing lock show their
#      box, owned by the window, and end with code 1; lost surfaces and sound buffers are restored and the
#      picture and the sound go on (a lock that fails otherwise drops its block); a sound device that
#      cannot be set up leaves the intro silent (once on a 1024x768 Wine desktop); deactivation and
#      WM_CLOSE; fcplay.exe with a lost sound buffer;
#   4. with no sound server at all: the intro runs silent and still exits 0 on Esc;
#   5. on a screen that cannot take 800x600x16: the "Couldn't set display mode" box, and exit code 1;
# and before those (0.) the release zip and its tools: the zip holds the four files as built; fcplay.exe's
# renders (files, a stream, stems, a directory on two threads), --info, --help, --version and errors are
# the Linux fcplay's byte for byte, what it cannot write is refused in one line; fc14-build.exe takes a
# module apart and builds it back as the Linux fc14-build does.
# Builds the `windows` preset's release zip (zelvo.exe, fcplay.exe, fc14-build.exe) and, in build-release,
# fcplay, fc14-build and the checker wine_check.
# Ends with one line "wine: N passed, M failed"; the exit code is 0 only when nothing failed.
# Needs the packages of scripts/packages/windows.txt (scripts/setup.sh windows).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS $*"; }
fail() { failed=$((failed + 1)); echo "FAIL $*"; }
finish() {
  echo "wine: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit $?
}

work=$(mktemp -d /tmp/zelvo-wine.XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

for tool in wine Xvfb xdotool pulseaudio pactl parecord import convert x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || { fail "tools: $tool is missing (scripts/setup.sh windows)"; finish; }
done

# --- Builds -----------------------------------------------------------------------------------------
echo "=== build windows"
if cmake --preset windows >"$work/configure-windows.log" 2>&1 &&
   cmake --build --preset windows -j "$(nproc)" --target release-zip >"$work/build-windows.log" 2>&1; then
  pass "build: zelvo.exe, fcplay.exe, fc14-build.exe and the release zip"
else
  tail -n 40 "$work/configure-windows.log" "$work/build-windows.log"
  fail "build: the release zip"
  finish
fi
exe=$root/build-windows/bin/zelvo.exe
[ -f "$exe" ] || { fail "build: no $exe"; finish; }

size=$(stat -c %s "$exe")
if [ "$size" -le 24576 ]; then pass "size: zelvo.exe is $size bytes (at most 24576)"; else fail "size: zelvo.exe is $size bytes, over 24576"; fi
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort | tr '\n' ' ')
if [ "$imports" = "DDRAW.DLL DSOUND.DLL GDI32.DLL KERNEL32.DLL USER32.DLL WINMM.DLL " ]; then
  pass "imports: $imports"
else
  fail "imports: $imports (want DDRAW DSOUND GDI32 KERNEL32 USER32 WINMM)"
fi

# DSOUND's one import, DirectSoundCreate, goes by ordinal 1 (the ordinal flag and 1, no name).
dsound=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n '/DLL Name: dsound.dll/I,/^$/p' | sed -n '3,$p' | sed '/^$/d' | awk '{print $1, $2, $3}')
if [ "$dsound" = "8000000000000001 000000001 <none>" ]; then
  pass "imports: DirectSoundCreate by ordinal 1"
else
  fail "imports: dsound.dll imports '$dsound', want only ordinal 1"
fi

# zelvo.exe runs no C runtime start-up, so no static initialiser would ever run: there must be none in
# what it links (its objects and libraries, as its link step lists them; the tools beside it have some).
zelvo_inputs=$(cd build-windows/app/win32 && cat CMakeFiles/zelvo.dir/objects1 CMakeFiles/zelvo.dir/linkLibs.rsp |
               tr ' ' '\n' | grep -E '^[^-].*\.(obj|a)$' | sort -u | xargs -r realpath --)
[ -n "$zelvo_inputs" ] || fail "static initialisers: no inputs on zelvo.exe's link line"
# shellcheck disable=SC2086
initialisers=$(x86_64-w64-mingw32-nm -A $zelvo_inputs 2>/dev/null | grep '_GLOBAL__sub_I' | sed 's/:.*//' | sort -u | tr '\n' ' ')
if [ -z "$initialisers" ]; then pass "static initialisers: none"; else fail "static initialisers in: $initialisers"; fi

[ -d build-release ] || cmake --preset release >"$work/configure-release.log" 2>&1
if cmake --build --preset release -j "$(nproc)" --target fcplay fc14-build wine_check >"$work/build-release.log" 2>&1; then
  pass "build: fcplay, fc14-build and wine_check"
else
  tail -n 40 "$work/build-release.log"
  fail "build: fcplay, fc14-build and wine_check"
  finish
fi
checker=$root/build-release/bin/wine_check
"$root/build-release/bin/fcplay" --render "$work/reference.raw" --seconds 10 >/dev/null ||
  { fail "fcplay: cannot render the embedded song"; finish; }

# --- The screen, the sound server and Wine ----------------------------------------------------------
# start_xvfb GEOMETRY: starts an X server with one screen of GEOMETRY (e.g. 800x600x16) on a free
# display number and sets DISPLAY.
start_xvfb() {
  local fifo=$work/displayfd.$1
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$fifo" >"$work/xvfb.$1.log" 2>&1 &
  pids+=($!)
  local number
  read -r -t 10 number <"$fifo" || { fail "xvfb: no display for $1"; finish; }
  export DISPLAY=:$number
}

# Pulse keeps its socket under XDG_RUNTIME_DIR and its cookie under HOME: both stay inside $work. As
# root it runs as a per-user daemon all the same (it only warns).
start_pulse() {
  export XDG_RUNTIME_DIR=$work/pulse-runtime
  mkdir -p "$XDG_RUNTIME_DIR" "$work/pulse-home"
  chmod 700 "$XDG_RUNTIME_DIR"
  HOME=$work/pulse-home pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    -L "module-native-protocol-unix auth-anonymous=1" \
    -L "module-null-sink sink_name=zelvo rate=44100 channels=2 format=s16le" \
    --log-target=file:"$work/pulse.log" >/dev/null 2>&1 &
  pulse_pid=$!
  pids+=($pulse_pid)
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "pulse: the sound server did not come up"
  finish
}

export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installers, and no debugger window when a program crashes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

start_xvfb 800x600x16
start_pulse
start=$(date +%s%3N)
if wine wineboot --init </dev/null >"$work/wineboot.log" 2>&1 && wineserver --wait; then
  pass "wine prefix: ready in $(( $(date +%s%3N) - start )) ms"
else
  tail -n 20 "$work/wineboot.log"
  fail "wine prefix"
  finish
fi

# --- 0. The release zip and its tools -----------------------------------------------------------------
echo "=== the release zip and the tools"
version=$("$root/build-release/bin/fcplay" --version | sed 's/.* //')
zip=$root/build-windows/zelvo-$version-windows-x64.zip
listing=$(unzip -Z1 "$zip" 2>/dev/null | tr '\n' ' ')
if [ "$listing" = "zelvo.exe fcplay.exe fc14-build.exe README.txt " ]; then pass "zip: $listing"; else fail "zip: $zip holds '$listing'"; fi
for program in zelvo.exe fcplay.exe fc14-build.exe; do
  if unzip -p "$zip" "$program" | cmp -s - "build-windows/bin/$program"; then
    pass "zip: $program is the one built"
  else
    fail "zip: $program differs from build-windows/bin/$program"
  fi
done
readme=$(unzip -p "$zip" README.txt | tr -d '\r')
for word in zelvo.exe fcplay.exe fc14-build.exe "Zelvo! $version"; do
  grep -qF -- "$word" <<<"$readme" || fail "zip: README.txt does not name $word"
done

tools=$work/tools
mkdir -p "$tools/linux" "$tools/windows"
# The modules rendered: the embedded song exported, and the intro's text source (built on the fly).
"$root/build-release/bin/fcplay" --export-module "$tools/song.fc14" >/dev/null
cp -r assets/song/source "$tools/source"

# in_both TOOL ARGS...: runs the Linux TOOL in $tools/linux and TOOL.exe under Wine in $tools/windows, each
# from an empty folder; sets out_linux, out_windows (standard output and error), code_linux, code_windows.
in_both() {
  local tool=$1
  shift
  rm -rf "${tools:?}/linux" "${tools:?}/windows"
  mkdir -p "$tools/linux" "$tools/windows"
  out_linux=$(cd "$tools/linux" && "$root/build-release/bin/$tool" "$@" 2>&1)
  code_linux=$?
  out_windows=$(cd "$tools/windows" && wine "$root/build-windows/bin/$tool.exe" "$@" </dev/null 2>&1 | tr -d '\r'; exit "${PIPESTATUS[0]}")
  code_windows=$?
}

# Renders, each with the files it writes: fcplay.exe's must be the Linux fcplay's, byte for byte.
while IFS='|' read -r name files args; do
  # shellcheck disable=SC2086
  in_both fcplay $args
  same=1
  for file in $files; do
    [ -s "$tools/linux/$file" ] && cmp -s "$tools/linux/$file" "$tools/windows/$file" || same=0
  done
  if [ "$code_windows" -eq 0 ] && [ "$code_linux" -eq 0 ] && [ "$same" -eq 1 ]; then
    pass "fcplay.exe: $name: the Linux render's bytes"
  else
    fail "fcplay.exe: $name: exit $code_windows (Linux $code_linux), or $files differ: $out_windows"
  fi
done <<CASES
wav|a.wav|--render a.wav --seconds 10
raw with the intro's start|a.raw|--render a.raw --ticks 500 --intro-start
sound options|a.wav|--render a.wav --loops 2 --fade 3 --stereo 50 --filter a500 --led --mute 1 --gain -2
a module file from a step|a.wav|--render a.wav --start 4 --seconds 6 $tools/song.fc14
a text source folder|a.raw|--render a.raw --seconds 4 $tools/source
stems|s-voice0.wav s-voice1.wav s-voice2.wav s-voice3.wav|--render s.wav --stems --seconds 3
a directory on two threads|out/song.wav out/source.wav|--render out/ --jobs 2 --seconds 5 $tools/song.fc14 $tools/source
CASES

# A WAV stream on standard output: bytes as they are, no newline translation.
"$root/build-release/bin/fcplay" --render - --seconds 5 >"$tools/stream-linux.wav" 2>/dev/null
wine build-windows/bin/fcplay.exe --render - --seconds 5 </dev/null >"$tools/stream-windows.wav" 2>/dev/null
if [ -s "$tools/stream-linux.wav" ] && cmp -s "$tools/stream-linux.wav" "$tools/stream-windows.wav"; then
  pass "fcplay.exe: --render - writes the Linux stream's bytes"
else
  fail "fcplay.exe: --render - differs from the Linux stream"
fi

# What the two print: the same text and the same exit code.
while IFS='|' read -r tool name args; do
  # shellcheck disable=SC2086
  in_both "$tool" $args
  if [ "$code_windows" -eq "$code_linux" ] && [ "$out_windows" = "$out_linux" ] && [ -n "$out_linux" ]; then
    pass "$tool.exe: $name: as on Linux (exit $code_linux)"
  else
    fail "$tool.exe: $name: exit $code_windows (Linux $code_linux): $(head -c 300 <<<"$out_windows")"
  fi
done <<CASES
fcplay|--help|--help
fcplay|--version|--version
fcplay|--info of a module|--info $tools/song.fc14
fcplay|--info --json of a source folder|--info --json $tools/source
fcplay|a missing module|--info $tools/no-such.fc14
fcplay|a bad option|--render a.wav --stereo 120
fc14-build|--help|--help
fc14-build|--version|--version
fc14-build|a missing module|--decompile $tools/no-such.fc14 out
CASES

# What this build cannot write or measure: one line naming it, exit code 2, and no file.
while IFS='|' read -r name want args; do
  # shellcheck disable=SC2086
  in_both fcplay $args
  if [ "$code_windows" -eq 2 ] && [ "$(wc -l <<<"$out_windows")" -eq 1 ] && grep -qF "$want" <<<"$out_windows" &&
     [ -z "$(ls -A "$tools/windows")" ]; then
    pass "fcplay.exe: $name: \"$out_windows\""
  else
    fail "fcplay.exe: $name: exit $code_windows, \"$out_windows\" (want one line with \"$want\", exit 2, no file)"
  fi
done <<CASES
FLAC|FLAC is not available in this build|--render a.flac
Ogg Vorbis into a directory|Ogg Vorbis is not available in this build|--render out/ --format ogg
tags|tags (--title, --tag, --replaygain, --loop-tags) are not available in this build|--render a.wav --title Zelvo
loudness|loudness (--normalize, --loudness) is not available in this build|--info --loudness
CASES

# fc14-build.exe: a module taken apart gives the Linux texts and waveforms, and they build back into its
# bytes, also over a file that is there.
in_both fc14-build --decompile "$tools/song.fc14" taken-apart
if [ "$code_windows" -eq 0 ] && [ "$code_linux" -eq 0 ] && [ -f "$tools/windows/taken-apart/sequence.txt" ] &&
   diff -r "$tools/linux/taken-apart" "$tools/windows/taken-apart" >/dev/null; then
  pass "fc14-build.exe: --decompile gives the Linux folder"
else
  fail "fc14-build.exe: --decompile: exit $code_windows, or its folder differs from Linux's: $out_windows"
fi
cp -r "$tools/windows/taken-apart" "$tools/taken-apart"
in_both fc14-build "$tools/taken-apart" rebuilt.fc14
if [ "$code_windows" -eq 0 ] && cmp -s "$tools/song.fc14" "$tools/windows/rebuilt.fc14"; then
  pass "fc14-build.exe: the folder builds back into the module's bytes"
else
  fail "fc14-build.exe: building the folder back: exit $code_windows, $out_windows"
fi
printf 'not a module' >"$tools/windows/over.fc14"
if (cd "$tools/windows" && wine "$root/build-windows/bin/fc14-build.exe" "$tools/source" over.fc14 </dev/null >/dev/null 2>&1) &&
   cmp -s assets/song/zelvo_song.fc14 "$tools/windows/over.fc14"; then
  pass "fc14-build.exe: the intro's source builds over a file that is there into the committed module"
else
  fail "fc14-build.exe: the intro's source over a file that is there"
fi

# start_recording FILE: records the sink's monitor into FILE from half a second on; sets record_pid.
start_recording() {
  parecord --device=zelvo.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 "$1" &
  record_pid=$!
  pids+=($record_pid)
  sleep 0.5
}

# stop_recording PID: ends parecord as Ctrl-C does (it writes out what it holds) and waits for it; a
# SIGINT that it missed (seen once under load) is followed by SIGTERM after 5 s rather than a hang.
stop_recording() {
  kill -INT "$1" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -TERM "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# run_intro NAME: starts zelvo.exe, waits for its window; sets intro_pid and window.
run_intro() {
  wine "$exe" </dev/null >"$work/$1.log" 2>&1 &
  intro_pid=$!
  pids+=($intro_pid)
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zelvo!$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

# end_intro: ends an intro that did not come up or did not quit (and all it started under Wine) and waits
# until it is gone, so that nothing of it takes the keys, messages or sound meant for the next one.
end_intro() {
  kill -KILL "$intro_pid" 2>/dev/null
  wait "$intro_pid" 2>/dev/null
  wineserver -k 2>/dev/null
  wineserver --wait 2>/dev/null
}

# quit_intro NAME: sends Esc and waits for the exit; checks code 0 within 5 s.
quit_intro() {
  local sent ended code
  xdotool key Escape
  sent=$(date +%s%3N)
  for _ in $(seq 100); do kill -0 "$intro_pid" 2>/dev/null || break; sleep 0.05; done
  ended=$(date +%s%3N)
  if kill -0 "$intro_pid" 2>/dev/null; then
    fail "$1: still running 5 s after Esc"
    end_intro
    return
  fi
  wait "$intro_pid"
  code=$?
  if [ "$code" -eq 0 ]; then pass "$1: exit code 0, $((ended - sent)) ms after Esc"; else fail "$1: exit code $code after Esc"; fi
}

screenshot() { import -silent -window root -depth 8 "ppm:$1"; }

# check PREFIX ARGS...: runs wine_check and counts its PASS / FAIL lines (named PREFIX-...); a checker
# that fails without saying why (an unreadable file) counts as one failure.
check() {
  local prefix=$1 line out code bad=0
  shift
  out=$("$checker" "$@" 2>&1)
  code=$?
  while IFS= read -r line; do
    case "$line" in
      PASS\ *) passed=$((passed + 1)); echo "  PASS $prefix${line#PASS }" ;;
      FAIL\ *) failed=$((failed + 1)); bad=1; echo "  FAIL $prefix${line#FAIL }" ;;
      *) echo "  $line" ;;
    esac
  done <<<"$out"
  if [ "$code" -ne 0 ] && [ "$bad" -eq 0 ]; then fail "${prefix}wine_check $1: exit code $code"; fi
}

# --- 1. With sound ----------------------------------------------------------------------------------
# A machine that stalls (the sound server and Wine's start both held up for half a minute, seen once) can
# keep the window away: that take's intro is ended, so that it plays nothing into the recordings after it,
# and a second take counts.
echo "=== with a PulseAudio null sink"
for take in 1 2; do
  start_recording "$work/recording.raw"
  run_intro sound && break
  end_intro
  stop_recording "$record_pid"
  [ "$take" -eq 2 ] && break
  echo "  (take 1: no window within 30 s; once more)"; tail -n 20 "$work/sound.log"
  sleep 1
done
if [ -n "$window" ]; then
  pass "sound: window $window is up (take $take)"
  sleep 4
  screenshot "$work/intro.ppm"
  check "" screen "$work/intro.ppm"
  sleep 2.5
  quit_intro sound
else
  fail "sound: no window within 30 s, twice"; tail -n 20 "$work/sound.log"
fi
stop_recording "$record_pid"
check "" sound "$work/recording.raw" "$work/reference.raw" 3

# fcplay.exe playing live: the intro's DirectSound sound and timing under the player's session, to a pipe
# (one line, no keys), its sound recorded from the sink as the intro's is, and the same bytes as --render.
# A machine short of time makes the server run dry more than the comparison can take out: a take whose
# sound does not match is played once more, and the second take counts.
echo "=== fcplay.exe playing live"
sleep 2   # what the intro left in the sink plays out first: the recording starts in silence
for take in 1 2; do
  start_recording "$work/fcplay-live.raw"
  # The intro's 400 ms of silence in front, as the intro plays it: the song starts once the stream runs.
  timeout 60 wine build-windows/bin/fcplay.exe --intro-start --seconds 8 </dev/null >"$work/fcplay-live.log" 2>&1
  code=$?
  stop_recording "$record_pid"
  [ "$take" -eq 2 ] && break
  "$checker" sound "$work/fcplay-live.raw" "$work/reference.raw" 3 >"$work/fcplay-live-take1.log" 2>&1 && break
  echo "  (take 1: $(grep -h FAIL "$work/fcplay-live-take1.log" | head -n 1 | cut -c1-160)...; once more)"
  sleep 1
done
said=$(tr -d '\r' <"$work/fcplay-live.log")
if [ "$code" -eq 0 ] && [ "$said" = "playing 1/1: embedded song (0:51.2)" ]; then
  pass "fcplay-live: exit code 0 at the end of --seconds 8, \"$said\" (take $take)"
else
  fail "fcplay-live: exit code $code, said \"$said\""
fi
check fcplay-live- sound "$work/fcplay-live.raw" "$work/reference.raw" 3

# Its keys in a console: Wine's console on a pseudo-terminal turns the bytes typed into console input.
echo "=== fcplay.exe's keys in a console"
while IFS= read -r line; do
  case "$line" in
    PASS\ *) passed=$((passed + 1)); echo "  PASS fcplay-${line#PASS }" ;;
    FAIL\ *) failed=$((failed + 1)); echo "  FAIL fcplay-${line#FAIL }" ;;
    *) echo "  $line" ;;
  esac
done < <(env -u DISPLAY timeout 150 python3 tests/wine/console_keys.py "$root/build-windows/bin/fcplay.exe" 2>&1 ||
         echo "FAIL keys: console_keys.py ended with exit code $?")

# --- 2. Under Wine's trace --------------------------------------------------------------------------
echo "=== the calls under Wine's trace"
# The relay channel traces only these exported functions (the calls of the program that the checks walk);
# the ddraw and dsound channels name each interface method with its arguments, loaddll the image's base.
relay="gdi32.GetStockObject;user32.RegisterClassExA;user32.GetSystemMetrics;user32.CreateWindowExA"
relay+=";user32.ShowWindow;user32.SetFocus;user32.GetForegroundWindow;user32.ShowCursor;user32.DefWindowProcA"
relay+=";user32.PostQuitMessage;user32.DestroyWindow;user32.MessageBoxA;kernel32.Sleep;kernel32.CreateEventA"
relay+=";kernel32.CreateThread;kernel32.SetThreadPriority;kernel32.ResumeThread;kernel32.WaitForSingleObject"
relay+=";kernel32.CloseHandle;kernel32.ExitProcess;winmm.timeSetEvent;winmm.timeKillEvent;winmm.timeBeginPeriod"
relay+=";winmm.timeEndPeriod;ddraw.DirectDrawCreate;dsound.DirectSoundCreate"
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d "$relay" /f >"$work/reg.log" 2>&1 ||
  fail "trace: cannot set the relay list"
image_size=0x$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^SizeOfImage[[:space:]]*//p')
x86_64-w64-mingw32-g++-posix -O2 -static -o "$work/post_quit.exe" tests/wine/post_quit.cpp >"$work/post_quit.log" 2>&1 ||
  fail "trace: cannot build post_quit.exe"

# traced_intro NAME: starts zelvo.exe under the trace (into $work/NAME.trace), waits for its window (the
# trace slows Wine's start a great deal on a busy machine: a minute at most). A take whose window does not
# come is ended before a second one starts: left running, its window may come up later and take the next
# check's WM_QUIT (post_quit.exe finds the window by its title).
traced_intro() {
  local take
  for take in 1 2; do
    WINEDEBUG=+pid,+relay,+ddraw,+dsound,+loaddll wine "$exe" </dev/null >"$work/$1.log" 2>"$work/$1.trace" &
    intro_pid=$!
    pids+=($intro_pid)
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Zelvo!$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    end_intro
    [ "$take" -eq 1 ] || break
    echo "  ($1, take 1: no window within 60 s; once more)"
    # Wine's server was ended with the take: the trace's list of functions is set again, to be sure.
    wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d "$relay" /f >>"$work/reg.log" 2>&1
  done
  return 1
}

if traced_intro calls-esc; then
  sleep 3
  xdotool key space   # a key other than Esc: handed to DefWindowProcA
  sleep 0.3
  quit_intro calls-esc
  check calls-esc- calls "$work/calls-esc.trace" "$image_size" 0
else
  fail "calls-esc: no window within 60 s, twice"; tail -n 20 "$work/calls-esc.log"
fi

if traced_intro calls-quit7; then
  sleep 3
  wine "$work/post_quit.exe" 7 </dev/null >>"$work/calls-quit7.log" 2>&1 || fail "calls-quit7: WM_QUIT not posted"
  for _ in $(seq 100); do kill -0 "$intro_pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$intro_pid" 2>/dev/null; then
    fail "calls-quit7: still running 5 s after WM_QUIT"
    end_intro
  else
    wait "$intro_pid"
    code=$?
    if [ "$code" -eq 7 ]; then pass "calls-quit7: exit code 7, the WM_QUIT's"; else fail "calls-quit7: exit code $code, want 7"; fi
  fi
  check calls-quit7- calls "$work/calls-quit7.trace" "$image_size" 7
else
  fail "calls-quit7: no window within 60 s, twice"; tail -n 20 "$work/calls-quit7.log"
fi

# --- 3. Failures on purpose ------------------------------------------------------------------------
# ddraw.dll and dsound.dll of tests/wine/faults stand in for Wine's own next to a copy of the programs
# (WINEDLLOVERRIDES "n,b"), pass every call on to them, and answer the calls that ZELVO_FAULT names with the
# result it names; each logs the calls it watched, one line each (tests/wine/faults/fault_rules.h). The
# outcome is checked from outside (the picture, the sound, the message box, the exit code) and, in the
# logs, the calls that follow each failure.
echo "=== failures on purpose (ddraw.dll and dsound.dll that fail when asked)"
faults=$work/faults
mkdir -p "$faults"
cp "$exe" build-windows/bin/fcplay.exe "$faults/"
for dll in ddraw dsound; do
  x86_64-w64-mingw32-gcc -O2 -s -shared -static-libgcc -Wall -Werror -o "$faults/$dll.dll" \
    "tests/wine/faults/$dll.c" "tests/wine/faults/$dll.def" >"$work/faults-$dll.log" 2>&1 ||
    { cat "$work/faults-$dll.log"; fail "faults: cannot build $dll.dll"; }
done
x86_64-w64-mingw32-g++-posix -O2 -static -o "$work/post_close.exe" tests/wine/post_close.cpp >"$work/post_close.log" 2>&1 ||
  fail "faults: cannot build post_close.exe"
x86_64-w64-mingw32-g++-posix -O2 -static -o "$work/take_focus.exe" tests/wine/take_focus.cpp >"$work/take_focus-build.log" 2>&1 ||
  fail "faults: cannot build take_focus.exe"
# The logs' Windows path: Wine's drive Z: is the root of the file system.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# faulty NAME RULES PROGRAM ARGS...: starts PROGRAM from $faults in the background with the two DLLs and
# RULES, its logs $faults/NAME-ddraw.log and $faults/NAME-dsound.log, its output and Wine's trace (for
# the channels in FAULT_DEBUG) in $work/NAME.log; sets intro_pid.
faulty() {
  local name=$1 rules=$2 program=$3
  shift 3
  ZELVO_FAULT=$rules ZELVO_FAULT_LOG=$(windows_path "$faults/$name") WINEDEBUG=${FAULT_DEBUG:--all} \
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;ddraw,dsound=n,b" wine "$faults/$program" "$@" </dev/null >"$work/$name.log" 2>&1 &
  intro_pid=$!
  pids+=($intro_pid)
}

# calls LOG [FIRST [COUNT]]: the calls of a log as words, METHOD/ROLE, then =RESULT when not 0 (not for
# Release, whose result is a count), ! when the DLL answered instead of Wine, (NOTE) for its other notes;
# from the first call whose line starts with FIRST, COUNT of them.
calls() {
  awk -v first="${2:-}" -v count="${3:-100000}" '
    first == "" || index($0, first) == 1 { on = 1 }
    on && n < count {
      method = $1; sub(/.*::/, "", method)
      word = method "/" $2
      if ($4 != "00000000" && method != "Release") word = word "=" $4
      if ($5 == "injected") word = word "!"; else if ($5 != "") word = word "(" $5 ")"
      printf "%s%s", (n ? " " : ""), word
      n++
    }' "$1" 2>/dev/null
}

# expect_calls NAME WHAT LOG FIRST WANT: the calls from FIRST on are WANT (with FIRST "": all the log's
# calls are WANT).
expect_calls() {
  local got
  if [ -n "$4" ]; then got=$(calls "$3" "$4" "$(wc -w <<<"$5")"); else got=$(calls "$3" ""); fi
  if [ "$got" = "$5" ]; then pass "$1: $2: $got"; else fail "$1: $2: calls '$got', want '$5'"; fi
}

# wait_for LOG PATTERN SECONDS: waits until a line of LOG starts with PATTERN.
wait_for() {
  local _
  for _ in $(seq $(($3 * 5))); do
    grep -q "^$2" "$1" 2>/dev/null && return 0
    kill -0 "$intro_pid" 2>/dev/null || break
    sleep 0.2
  done
  grep -q "^$2" "$1" 2>/dev/null
}

# end_faulty NAME CODE: the program has ended within 5 s with exit code CODE.
end_faulty() {
  local _ code
  for _ in $(seq 100); do kill -0 "$intro_pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$intro_pid" 2>/dev/null; then
    fail "$1: still running 5 s after the end was asked for"
    end_intro
    return
  fi
  wait "$intro_pid"
  code=$?
  if [ "$code" -eq "$2" ]; then pass "$1: exit code $code"; else fail "$1: exit code $code, want $2"; fi
}

lost=887601c2       # DDERR_SURFACELOST
buffer_lost=88780096  # DSERR_BUFFERLOST
e_fail=80004005

# The display set-up and the lock, one failing step each: the step's message in a box owned by the
# program's window with MB_OK, and after it the end with the display failure's exit code, 1. Wine's relay
# trace gives the window made and the box's arguments; the logs, what was given back.
echo "--- the display's failures"
while IFS='|' read -r name rules message ddraw_calls; do
  FAULT_DEBUG=+relay faulty "box-$name" "$rules" zelvo.exe
  box=""
  for _ in $(seq 150); do
    for candidate in $(xdotool search --onlyvisible --name '^Zelvo!$' 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry "$candidate" | sed -n 's/.*Geometry: //p')
      [ "$geometry" != "800x600" ] && box=$candidate
    done
    [ -n "$box" ] && break
    kill -0 "$intro_pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ -z "$box" ]; then
    fail "box-$name: no message box"; tail -n 5 "$work/box-$name.log"
    end_intro
    continue
  fi
  xdotool key Return   # the box holds the keyboard focus: Return presses its OK button
  end_faulty "box-$name" 1
  made=$(sed -n 's/.*Ret  user32.CreateWindowExA() retval=\([0-9a-f]*\).*/\1/p' "$work/box-$name.log" | head -n 1)
  args=$(grep -a 'Call user32.MessageBoxA(' "$work/box-$name.log" | head -n 1 | sed 's/.*MessageBoxA(//; s/) ret=.*//')
  owner=${args%%,*}
  type=${args##*,}
  if [ -n "$made" ] && [ -n "$owner" ] && [ $((16#$owner)) -eq $((16#$made)) ] && [ $((16#${type:-1})) -eq 0 ] &&
     [[ "$args" == *" \"$message\","*" \"Zelvo!\","* ]]; then
    pass "box-$name: \"$message\" under \"Zelvo!\", MB_OK, owned by the window $owner"
  else
    fail "box-$name: MessageBoxA($args), want the window $made, \"$message\", \"Zelvo!\", MB_OK"
  fi
  expect_calls "box-$name" "DirectDraw's calls" "$faults/box-$name-ddraw.log" "" "$ddraw_calls"
  if [ "$name" = lock ]; then
    expect_calls box-lock "the sound stopped" "$faults/box-lock-dsound.log" "IDirectSoundBuffer::Stop" "Stop/stream Release/device"
  elif grep -q DirectSoundCreate "$faults/box-$name-dsound.log" 2>/dev/null; then
    fail "box-$name: the sound was opened after the display failed"
  else
    pass "box-$name: no sound opened"
  fi
done <<CASES
create|DirectDrawCreate#1=E_FAIL|Couldn't init DirectDraw|DirectDrawCreate/-=$e_fail!
cooperative|IDirectDraw::SetCooperativeLevel#1=E_FAIL|Couldn't set DirectDraw cooperative level|DirectDrawCreate/- SetCooperativeLevel/device=$e_fail! Release/device
mode|IDirectDraw::SetDisplayMode#1=E_FAIL|Couldn't set display mode|DirectDrawCreate/- SetCooperativeLevel/device SetDisplayMode/device=$e_fail! Release/device
primary|IDirectDraw::CreateSurface#1=E_FAIL|Couldn't create primary surface|DirectDrawCreate/- SetCooperativeLevel/device SetDisplayMode/device CreateSurface/device=$e_fail! Release/device
back|IDirectDrawSurface::GetAttachedSurface#1=E_FAIL|Couldn't create secondary surface|DirectDrawCreate/- SetCooperativeLevel/device SetDisplayMode/device CreateSurface/device GetAttachedSurface/primary=$e_fail! Release/primary Release/device
lock|IDirectDrawSurface::Lock#3=E_FAIL|Couldn't lock surface|DirectDrawCreate/- SetCooperativeLevel/device SetDisplayMode/device CreateSurface/device GetAttachedSurface/primary Lock/back Unlock/back Flip/primary Lock/back Unlock/back Flip/primary Lock/back=$e_fail! Release/back Release/primary Release/device
CASES

# One run of the intro through lost surfaces and lost, wrapping and failing sound locks, recorded:
#   back buffer lost on lock 20 (restored, locked again), lost on lock 30 with a restore that fails (the
#   front buffer restored instead), lost on locks 40-55 (16 tries, then the frame dropped); the front lost
#   on flip 60 while IsLost says it is back (nothing restored), and on flip 70 while it is still lost
#   (restored); the picture goes on. The primary sound buffer refuses its format (ignored); the stream
#   buffer is lost on its locks 1, 5, 9 and 10 (restored and locked again: the sound as rendered), wraps on
#   lock 7 (the block written into both regions) and fails on lock 13, block 8 (dropped: its half plays
#   block 6 again).
echo "--- lost surfaces and sound buffers"
picture_rules="IDirectDrawSurface::Lock#20=DDERR_SURFACELOST;IDirectDrawSurface::Lock#30=DDERR_SURFACELOST"
picture_rules+=";IDirectDrawSurface::Restore#2=E_FAIL;IDirectDrawSurface::Lock#40-55=DDERR_SURFACELOST"
picture_rules+=";IDirectDrawSurface::Flip#60=DDERR_SURFACELOST;IDirectDrawSurface::Flip#70=DDERR_SURFACELOST"
picture_rules+=";IDirectDrawSurface::IsLost#2=DDERR_SURFACELOST"
sound_rules="IDirectSoundBuffer::SetFormat#1=E_FAIL;IDirectSoundBuffer::Lock#1=DSERR_BUFFERLOST"
sound_rules+=";IDirectSoundBuffer::Lock#5=DSERR_BUFFERLOST;IDirectSoundBuffer::Lock#7=WRAP"
sound_rules+=";IDirectSoundBuffer::Lock#9-10=DSERR_BUFFERLOST;IDirectSoundBuffer::Lock#13=E_FAIL"
# What the stream plays: the intro's start as fcplay renders it (two blocks of silence, then the song),
# block 8 (35280 bytes each) replaced by block 6.
block=35280
"$root/build-release/bin/fcplay" --render "$work/intro-start.raw" --intro-start --seconds 10 >/dev/null ||
  fail "faults: fcplay cannot render the intro's start"
{ head -c $((8 * block)) "$work/intro-start.raw"; tail -c +$((6 * block + 1)) "$work/intro-start.raw" | head -c $block
  tail -c +$((9 * block + 1)) "$work/intro-start.raw"; } >"$work/dropped-block.raw"
# What the program writes into the stream buffer: the same without block 8.
{ head -c $((8 * block)) "$work/intro-start.raw"; tail -c +$((9 * block + 1)) "$work/intro-start.raw"; } >"$work/written.raw"

# same_bytes NAME WHAT WRITTEN RENDERED: WRITTEN (what dsound.dll kept of the stream buffer's locks) holds
# at least 15 blocks, and each of its bytes is RENDERED's.
same_bytes() {
  local size
  size=$(stat -c %s "$3" 2>/dev/null || echo 0)
  [ "$size" -le "$(stat -c %s "$4")" ] || size=$(stat -c %s "$4")
  if [ "$size" -ge $((15 * block)) ] && cmp -s -n "$size" "$3" "$4"; then
    pass "$1: $2: the $size bytes written are the rendering's"
  else
    fail "$1: $2: $size bytes written, $(cmp -n "$size" "$3" "$4" 2>&1 | head -n 1)"
  fi
}
sleep 2   # what came before plays out first: the recording starts in silence
for take in 1 2; do
  start_recording "$work/lost.raw"
  faulty lost "$picture_rules;$sound_rules" zelvo.exe
  # Flip 80 is well after the last lost surface; lock 24 of the sound is 3.4 s of song.
  ready=0
  wait_for "$faults/lost-ddraw.log" "IDirectDrawSurface::Flip primary #80 " 60 &&
    wait_for "$faults/lost-dsound.log" "IDirectSoundBuffer::Lock stream #24 " 30 && ready=1
  [ "$ready" -eq 1 ] && screenshot "$work/lost.ppm"
  xdotool key Escape
  end_faulty "lost (take $take)" 0
  stop_recording "$record_pid"
  if [ "$ready" -eq 1 ] &&
     { [ "$take" -eq 2 ] || "$checker" sound "$work/lost.raw" "$work/dropped-block.raw" 3 >"$work/lost-take1.log" 2>&1; }; then
    break
  fi
  [ "$take" -eq 2 ] && break
  echo "  (take 1: not as rendered, or not at flip 80 and sound lock 24 within 90 s; once more)"
  sleep 1
done
if [ "$ready" -eq 0 ]; then
  fail "lost: the intro did not get to flip 80 and sound lock 20 within 90 s, twice"; tail -n 5 "$work/lost.log"
fi
if [ "$ready" -eq 1 ]; then
  check lost- screen "$work/lost.ppm"
  check lost- sound "$work/lost.raw" "$work/dropped-block.raw" 3
  same_bytes lost "the stream buffer's locks" "$faults/lost-dsound.raw" "$work/written.raw"
  log=$faults/lost-ddraw.log
  expect_calls lost "back buffer lost on a lock" "$log" "IDirectDrawSurface::Lock back #20 " \
    "Lock/back=$lost! Restore/back Lock/back Unlock/back Flip/primary"
  expect_calls lost "back buffer lost, its restore failing" "$log" "IDirectDrawSurface::Lock back #30 " \
    "Lock/back=$lost! Restore/back=$e_fail! Restore/primary Lock/back Unlock/back Flip/primary"
  want=""
  for _ in $(seq 16); do want+="Lock/back=$lost! Restore/back "; done
  expect_calls lost "back buffer lost 16 times in a row" "$log" "IDirectDrawSurface::Lock back #40 " \
    "${want}Lock/back Unlock/back Flip/primary"
  expect_calls lost "front buffer lost on a flip, back by itself" "$log" "IDirectDrawSurface::Flip primary #60 " \
    "Flip/primary=$lost! IsLost/primary Lock/back Unlock/back Flip/primary"
  expect_calls lost "front buffer lost on a flip, still lost" "$log" "IDirectDrawSurface::Flip primary #70 " \
    "Flip/primary=$lost! IsLost/primary=$lost! Restore/primary Lock/back Unlock/back Flip/primary"
  log=$faults/lost-dsound.log
  expect_calls lost "sound set-up with the format refused" "$log" "DirectSoundCreate" \
    "DirectSoundCreate/- SetCooperativeLevel/device CreateSoundBuffer/primary CreateSoundBuffer/stream SetFormat/primary=$e_fail!"
  expect_calls lost "stream buffer lost in the prefill" "$log" "IDirectSoundBuffer::Lock stream #1 " \
    "Lock/stream=$buffer_lost! Restore/stream Lock/stream Unlock/stream Lock/stream Unlock/stream Play/stream"
  expect_calls lost "stream buffer lost on a refill" "$log" "IDirectSoundBuffer::Lock stream #5 " \
    "Lock/stream=$buffer_lost! Restore/stream Lock/stream Unlock/stream"
  expect_calls lost "a lock in two regions" "$log" "IDirectSoundBuffer::Lock stream #7 " \
    "Lock/stream(wrapped) Unlock/stream(regions-as-locked)"
  expect_calls lost "stream buffer lost twice in a row" "$log" "IDirectSoundBuffer::Lock stream #9 " \
    "Lock/stream=$buffer_lost! Restore/stream Lock/stream=$buffer_lost! Restore/stream Lock/stream Unlock/stream"
  expect_calls lost "a lock failing otherwise" "$log" "IDirectSoundBuffer::Lock stream #13 " \
    "Lock/stream=$e_fail! Lock/stream Unlock/stream"
fi

# The sound device's set-up, one failing step each: the intro runs silent (the device given back, nothing
# played) and ends with 0. One of them on a Wine desktop of 1024 x 768: the window is made at the
# desktop's size, and the display then changes to 800 x 600 (the desktop with it). One of them is closed
# as the system closes a window (WM_CLOSE). A take whose frames do not come (Wine held up on a busy
# machine) is ended and taken again.
echo "--- the sound device's failures"
made="DirectSoundCreate/- SetCooperativeLevel/device"
while IFS='|' read -r name rules desktop dsound_calls; do
  if [ "$desktop" != 800x600 ]; then
    wineserver -k 2>/dev/null
    wineserver --wait 2>/dev/null
    screen_display=$DISPLAY
    start_xvfb "${desktop}x16"
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d "$desktop" /f >>"$work/reg.log" 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f >>"$work/reg.log" 2>&1
  fi
  for take in 1 2; do
    FAULT_DEBUG=+relay faulty "silent-$name" "$rules" zelvo.exe
    wait_for "$faults/silent-$name-ddraw.log" "IDirectDrawSurface::Flip primary #10 " 60 && break
    end_intro
    echo "  (silent-$name, take $take: no frames within 60 s)"
  done
  if grep -q "^IDirectDrawSurface::Flip primary #10 " "$faults/silent-$name-ddraw.log"; then
    expect_calls "silent-$name" "DirectSound's calls" "$faults/silent-$name-dsound.log" "" "$dsound_calls"
    size=$(grep -a 'Call user32.CreateWindowExA(' "$work/silent-$name.log" | head -n 1 | cut -d, -f7,8)
    width=$((16#${size%,*} & 0xffffffff))
    height=$((16#${size#*,} & 0xffffffff))
    if [ "${width}x$height" = "$desktop" ]; then pass "silent-$name: window made ${width}x$height, the desktop's size"
    else fail "silent-$name: window made ${width}x$height on a $desktop desktop"; fi
    if [ "$desktop" != 800x600 ]; then
      shot_of=$(xdotool search --name 'Wine desktop$' | head -n 1)
      geometry=$(xdotool getwindowgeometry "$shot_of" | sed -n 's/.*Geometry: //p')
      if [ "$geometry" = 800x600 ]; then pass "silent-$name: the desktop is 800x600 after the mode change"
      else fail "silent-$name: the desktop is $geometry after the mode change"; fi
      import -silent -window "$shot_of" -depth 8 "ppm:$work/silent-$name.ppm"
    else
      screenshot "$work/silent-$name.ppm"
    fi
    check "silent-$name-" screen "$work/silent-$name.ppm"
    if [ "$name" = cooperative ]; then
      wine "$work/post_close.exe" close </dev/null >>"$work/silent-$name.log" 2>&1 || fail "silent-$name: WM_CLOSE not posted"
    else
      xdotool key Escape
    fi
    end_faulty "silent-$name" 0
    if [ "$name" = cooperative ]; then
      expect_calls "silent-$name" "closed: the display given back" "$faults/silent-$name-ddraw.log" \
        "IDirectDrawSurface::Release" "Release/back Release/primary Release/device"
    fi
  else
    fail "silent-$name: no frames within 60 s, twice"; tail -n 5 "$work/silent-$name.log"
  fi
  if [ "$desktop" != 800x600 ]; then
    wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >>"$work/reg.log" 2>&1
    wineserver -k 2>/dev/null
    wineserver --wait 2>/dev/null
    export DISPLAY=$screen_display
  fi
done <<CASES
device|DirectSoundCreate#1=DSERR_NODRIVER|1024x768|DirectSoundCreate/-=88780078!
cooperative|IDirectSound::SetCooperativeLevel#1=E_FAIL|800x600|DirectSoundCreate/- SetCooperativeLevel/device=$e_fail! Release/device
primary|IDirectSound::CreateSoundBuffer#1=E_FAIL|800x600|$made CreateSoundBuffer/primary=$e_fail! Release/device
stream|IDirectSound::CreateSoundBuffer#2=E_FAIL|800x600|$made CreateSoundBuffer/primary CreateSoundBuffer/stream=$e_fail! Release/device
CASES

# fcplay.exe playing live through the same DirectSound code: the stream buffer lost on a refill and
# wrapping on another; the sound is the rendering's all the same.
echo "--- fcplay.exe with a lost sound buffer"
sleep 1
for take in 1 2; do
  start_recording "$work/fcplay-lost.raw"
  faulty fcplay-lost "IDirectSoundBuffer::Lock#4=DSERR_BUFFERLOST;IDirectSoundBuffer::Lock#7=WRAP" fcplay.exe \
    --intro-start --seconds 8
  end_code=0
  for _ in $(seq 600); do kill -0 "$intro_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$intro_pid" 2>/dev/null && { end_intro; end_code=124; }
  wait "$intro_pid" 2>/dev/null || end_code=$?
  stop_recording "$record_pid"
  [ "$take" -eq 2 ] && break
  "$checker" sound "$work/fcplay-lost.raw" "$work/reference.raw" 3 >"$work/fcplay-lost-take1.log" 2>&1 && break
  echo "  (take 1: $(grep -h FAIL "$work/fcplay-lost-take1.log" | head -n 1 | cut -c1-160)...; once more)"
  sleep 1
done
if [ "$end_code" -eq 0 ]; then pass "fcplay-lost: exit code 0 (take $take)"; else fail "fcplay-lost: exit code $end_code"; fi
check fcplay-lost- sound "$work/fcplay-lost.raw" "$work/reference.raw" 3
# The render of the same 8 s: the live player's writes go on with silence after them.
"$root/build-release/bin/fcplay" --render "$work/fcplay-start.raw" --intro-start --seconds 8 >/dev/null
same_bytes fcplay-lost "the stream buffer's locks" "$faults/fcplay-lost-dsound.raw" "$work/fcplay-start.raw"
expect_calls fcplay-lost "stream buffer lost on a refill" "$faults/fcplay-lost-dsound.log" "IDirectSoundBuffer::Lock stream #4 " \
  "Lock/stream=$buffer_lost! Restore/stream Lock/stream Unlock/stream"
expect_calls fcplay-lost "a lock in two regions" "$faults/fcplay-lost-dsound.log" "IDirectSoundBuffer::Lock stream #7 " \
  "Lock/stream(wrapped) Unlock/stream(regions-as-locked)"

# The stream thread's ends, which no failure of the two DLLs reaches: the backend's timing driven by a
# small program of its own (a thread never started is joined without running its work; both end with
# exit code 0).
echo "=== the stream thread's ends"
if x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static -Wall -Wextra -Werror -I. -o "$work/stream_timing_check.exe" \
     tests/wine/stream_timing_check.cpp platform/win32/win32_stream_timing.cpp -lwinmm >"$work/stream_timing_check.log" 2>&1; then
  timeout 120 wine "$work/stream_timing_check.exe" </dev/null >"$work/stream-timing.out" 2>>"$work/stream_timing_check.log"
  code=$?
  while IFS= read -r line; do
    case "$line" in
      "ok "*) pass "stream-thread: ${line#ok }" ;;
      *) fail "stream-thread: ${line#FAILED }" ;;
    esac
  done < <(tr -d '\r' <"$work/stream-timing.out")
  [ "$code" -eq 0 ] || fail "stream-thread: the check ended with $code"
else
  cat "$work/stream_timing_check.log"; fail "stream-thread: cannot build stream_timing_check.exe"
fi

# --- 4. No sound server at all ----------------------------------------------------------------------
echo "=== with no sound server"
kill "$pulse_pid" 2>/dev/null
wait "$pulse_pid" 2>/dev/null
export PULSE_SERVER=unix:$work/no-such-server
if run_intro silent; then
  pass "silent: window $window is up"
  sleep 3
  screenshot "$work/silent.ppm"
  check silent- screen "$work/silent.ppm"
  # Another application's window takes the activation (WM_ACTIVATEAPP with 0): the picture stands still
  # (two screenshots half a second apart alike, where they differ while the intro is active) and the
  # intro runs on; Esc still ends it.
  screenshot "$work/active-1.ppm"; sleep 0.5; screenshot "$work/active-2.ppm"
  wine "$work/take_focus.exe" 4000 </dev/null >"$work/take_focus.log" 2>&1 &
  focus_pid=$!
  sleep 2
  screenshot "$work/inactive-1.ppm"; sleep 0.5; screenshot "$work/inactive-2.ppm"
  if wait "$focus_pid"; then pass "deactivated: another window took the foreground"; else fail "deactivated: take_focus.exe's window never had the foreground"; fi
  if cmp -s "$work/active-1.ppm" "$work/active-2.ppm"; then fail "deactivated: the picture stood still already while active"
  elif cmp -s "$work/inactive-1.ppm" "$work/inactive-2.ppm"; then pass "deactivated: the picture stands still"
  else fail "deactivated: the picture moves on while another window is active"; fi
  kill -0 "$intro_pid" 2>/dev/null && pass "deactivated: the intro runs on" || fail "deactivated: the intro ended"
  xdotool windowfocus "$window" 2>/dev/null
  quit_intro silent
else
  fail "silent: no window within 30 s"; tail -n 20 "$work/silent.log"
fi
wineserver -k 2>/dev/null
wineserver --wait 2>/dev/null

# --- 5. A screen that cannot take the mode ---------------------------------------------------------
echo "=== on a 640x480x24 screen"
start_xvfb 640x480x24
# Wine's msgbox trace names the text of every message box the program shows.
WINEDEBUG=-all,trace+msgbox wine "$exe" </dev/null >"$work/nomode.log" 2>&1 &
intro_pid=$!
pids+=($intro_pid)
box=""
for _ in $(seq 150); do
  # The message box is the only window of the program that is not the full-screen one.
  for candidate in $(xdotool search --onlyvisible --name '^Zelvo!$' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$candidate" | sed -n 's/.*Geometry: //p')
    [ "$geometry" != "640x480" ] && box=$candidate
  done
  [ -n "$box" ] && break
  kill -0 "$intro_pid" 2>/dev/null || break
  sleep 0.2
done
if [ -n "$box" ]; then
  pass "no-mode: message box $box shown"
  if grep -q 'MSGBOX_OnInit L"Couldn'"'"'t set display mode"' "$work/nomode.log"; then
    pass "no-mode: the box says \"Couldn't set display mode\""
  else
    fail "no-mode: the box does not say \"Couldn't set display mode\": $(grep -h MSGBOX "$work/nomode.log")"
  fi
  xdotool key Return   # the box holds the keyboard focus: Return presses its OK button
  for _ in $(seq 100); do kill -0 "$intro_pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$intro_pid" 2>/dev/null; then
    fail "no-mode: still running after the box was dismissed"
  else
    wait "$intro_pid"
    code=$?
    if [ "$code" -eq 1 ]; then pass "no-mode: exit code 1"; else fail "no-mode: exit code $code, want 1"; fi
  fi
else
  fail "no-mode: no message box"; tail -n 20 "$work/nomode.log"
fi

finish
