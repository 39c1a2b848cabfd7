#!/usr/bin/env bash
# Runs the native Windows intro zelvo.exe under Wine, as a user would, on an 800x600x16 Xvfb screen with
# a PulseAudio null sink as its sound device:
#   1. with sound: window up, a screenshot after a few seconds (the intro's picture, decoded through its
#      ColourTable), the sink's monitor recorded and compared with fcplay's rendering of the embedded
#      song, Esc, and exit code 0 within a few seconds;
#   2. under Wine's trace (relay calls, DirectDraw and DirectSound methods), twice: ended by Esc after
#      another key, and by a WM_QUIT with code 7 posted from another program; wine_check walks zelvo.exe's
#      own calls of each run against the order of start-up, frames, quit and shutdown;
#   3. with no sound server at all: the intro runs silent and still exits 0 on Esc;
#   4. on a screen that cannot take 800x600x16: the "Couldn't set display mode" box, and exit code 1.
# Builds the `windows` preset (zelvo.exe) and, in build-release, fcplay and the checker wine_check.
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
   cmake --build --preset windows -j "$(nproc)" --target zelvo >"$work/build-windows.log" 2>&1; then
  pass "build: zelvo.exe"
else
  tail -n 40 "$work/configure-windows.log" "$work/build-windows.log"
  fail "build: zelvo.exe"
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

# zelvo.exe runs no C runtime start-up, so no static initialiser would ever run: there must be none.
initialisers=$(find build-windows -name '*.obj' -exec x86_64-w64-mingw32-nm -A {} + 2>/dev/null | grep '_GLOBAL__sub_I' | sed 's/:.*//' | sort -u | tr '\n' ' ')
if [ -z "$initialisers" ]; then pass "static initialisers: none"; else fail "static initialisers in: $initialisers"; fi

[ -d build-release ] || cmake --preset release >"$work/configure-release.log" 2>&1
if cmake --build --preset release -j "$(nproc)" --target fcplay wine_check >"$work/build-release.log" 2>&1; then
  pass "build: fcplay and wine_check"
else
  tail -n 40 "$work/build-release.log"
  fail "build: fcplay and wine_check"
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

# run_intro NAME: starts zelvo.exe, waits for its window; sets intro_pid and window.
run_intro() {
  wine "$exe" </dev/null >"$work/$1.log" 2>&1 &
  intro_pid=$!
  pids+=($intro_pid)
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zelvo!$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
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
    kill "$intro_pid" 2>/dev/null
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
echo "=== with a PulseAudio null sink"
parecord --device=zelvo.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
  "$work/recording.raw" &
record_pid=$!
pids+=($record_pid)
sleep 0.5
if run_intro sound; then
  pass "sound: window $window is up"
  sleep 4
  screenshot "$work/intro.ppm"
  check "" screen "$work/intro.ppm"
  sleep 2.5
  quit_intro sound
else
  fail "sound: no window within 30 s"; tail -n 20 "$work/sound.log"
fi
kill -INT "$record_pid" 2>/dev/null
wait "$record_pid" 2>/dev/null
check "" sound "$work/recording.raw" "$work/reference.raw" 3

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

# traced_intro NAME: starts zelvo.exe under the trace (into $work/NAME.trace), waits for its window.
traced_intro() {
  WINEDEBUG=+pid,+relay,+ddraw,+dsound,+loaddll wine "$exe" </dev/null >"$work/$1.log" 2>"$work/$1.trace" &
  intro_pid=$!
  pids+=($intro_pid)
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zelvo!$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

if traced_intro calls-esc; then
  sleep 3
  xdotool key space   # a key other than Esc: handed to DefWindowProcA
  sleep 0.3
  quit_intro calls-esc
  check calls-esc- calls "$work/calls-esc.trace" "$image_size" 0
else
  fail "calls-esc: no window within 30 s"; tail -n 20 "$work/calls-esc.log"
fi

if traced_intro calls-quit7; then
  sleep 3
  wine "$work/post_quit.exe" 7 </dev/null >>"$work/calls-quit7.log" 2>&1 || fail "calls-quit7: WM_QUIT not posted"
  for _ in $(seq 100); do kill -0 "$intro_pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$intro_pid" 2>/dev/null; then
    fail "calls-quit7: still running 5 s after WM_QUIT"
    kill "$intro_pid" 2>/dev/null
  else
    wait "$intro_pid"
    code=$?
    if [ "$code" -eq 7 ]; then pass "calls-quit7: exit code 7, the WM_QUIT's"; else fail "calls-quit7: exit code $code, want 7"; fi
  fi
  check calls-quit7- calls "$work/calls-quit7.trace" "$image_size" 7
else
  fail "calls-quit7: no window within 30 s"; tail -n 20 "$work/calls-quit7.log"
fi

# --- 3. No sound server at all ----------------------------------------------------------------------
echo "=== with no sound server"
kill "$pulse_pid" 2>/dev/null
wait "$pulse_pid" 2>/dev/null
export PULSE_SERVER=unix:$work/no-such-server
if run_intro silent; then
  pass "silent: window $window is up"
  sleep 3
  screenshot "$work/silent.ppm"
  check silent- screen "$work/silent.ppm"
  quit_intro silent
else
  fail "silent: no window within 30 s"; tail -n 20 "$work/silent.log"
fi
wineserver -k 2>/dev/null
wineserver --wait 2>/dev/null

# --- 4. A screen that cannot take the mode ---------------------------------------------------------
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
