#!/usr/bin/env bash
# Runs the real intro as a user would, on a private Xvfb screen (800 x 600 x 16) with SDL's disk sound
# driver capturing what it plays, and checks the picture, the sound and the way it ends.
# Usage: run_intro.sh SCENARIO ZELVO FCPLAY ZELVO_X11 E2E_CHECK WORKDIR
#   esc        plays a few seconds with the pointer hidden, screenshot, Esc (a real X key event): exit 0
#              within 2 s
#   close      the same, ended by a window-close request (WM_DELETE_WINDOW, as a window manager sends it)
#   focus      another window takes the focus: the picture stands still while the sound goes on; the
#              focus comes back, the picture moves again, Esc
#   hog        as esc while stress-ng keeps both cores busy: no sound lost
#   silent     no sound driver: the intro runs, says so in one line of its own, and Esc ends it with 0
#   nosound    no sound server and (on a machine without one) no sound card: the same, with none of the
#              sound libraries' own messages on the error output
#   window     --window on a larger screen: an 800 x 600 window, not full screen, showing the picture;
#              it survives a resize, and Esc ends it
#   window24   the same on a 24-bit screen: the picture converted into the window's own pixels
#   desktop    full screen on a 1920 x 1080 x 24 desktop: the picture scaled to 1440 x 1080 in the middle,
#              black on both sides; sampled back to 800 x 600 it is the intro's picture exactly
#   nodisplay  SDL_VIDEODRIVER=x11 but no X server: the display's message on the error output, exit 1
#   headless   no display at all (DISPLAY unset or naming no X server, no Wayland socket) and no driver
#              named: exit 1 within 2 s with the message naming what is missing; never an invisible run
#   offscreen  SDL_VIDEODRIVER=offscreen named by the caller: the intro runs without a display, plays the
#              song, and a termination signal ends it with 0
#   cli        --help and --version answer with 0; any other argument exits 2 before anything starts
#   xgone      the X server goes away under the running intro: the process ends within 5 s, not with 0
# In every run that plays, the captured sound must equal fcplay's rendering of the song byte for byte
# from its first non-zero frame on. Each step has a time limit; everything started is ended at exit.
set -u
[ $# -eq 6 ] || { echo "usage: $0 SCENARIO ZELVO FCPLAY ZELVO_X11 E2E_CHECK WORKDIR" >&2; exit 2; }
scenario=$1 zelvo=$2 fcplay=$3 x11=$4 check=$5 work=$6
E2E_NAME=$scenario
. "$(dirname "$0")/xvfb_session.sh"

rm -rf "$work"
mkdir -p "$work"
capture=$work/capture.raw
noDisplayMessage="no display: set DISPLAY or WAYLAND_DISPLAY, or run from a desktop session"
silentMessage="no sound device: the intro runs silent"

# check_sound SHOWN ENDED: the capture holds the song, byte for byte, for the time between the two.
check_sound() {
  local played seconds
  played=$(awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }')
  seconds=$(awk -v p="$played" 'BEGIN { printf "%d", p + 10 }')
  timeout 60 "$fcplay" --render "$work/reference.raw" --seconds "$seconds" >/dev/null || e2e_fail "fcplay could not render the song"
  # The song played at least from the first picture to the end request. SDL's disk driver writes at
  # its own pace, slower than the clock when the machine is loaded (sanitizers, the hog): ask for three
  # quarters of that time. The checker also bounds the silence around the song in the capture itself.
  "$check" sound "$capture" "$work/reference.raw" "$(awk -v p="$played" 'BEGIN { printf "%.3f", 0.75 * p }')" ||
    e2e_fail "the captured sound differs from the song"
}

if [ "$scenario" = cli ]; then
  # No display in reach: an argument error must come before any attempt to open one.
  cli() { env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout -k 2 10 "$zelvo" "$@" >"$work/out.txt" 2>"$work/err.txt"; }
  cli --help || e2e_fail "--help exited with $?"
  grep -q -- "--window" "$work/out.txt" || e2e_fail "--help does not list --window: $(cat "$work/out.txt")"
  cli --version || e2e_fail "--version exited with $?"
  grep -Eq "^zelvo [0-9]+\.[0-9]+" "$work/out.txt" || e2e_fail "--version printed: $(cat "$work/out.txt")"
  for args in "--bogus" "extra" "--window extra" "--window=0" "-x"; do
    # shellcheck disable=SC2086
    cli $args
    code=$?
    [ $code -eq 2 ] || e2e_fail "zelvo $args exited with $code, 2 expected"
    [ -s "$work/err.txt" ] || e2e_fail "zelvo $args gave no reason"
    grep -q "Couldn't init" "$work/err.txt" && e2e_fail "zelvo $args tried to start: $(cat "$work/err.txt")"
  done
  echo "cli: --help and --version answer, bad arguments exit 2"
  exit 0
fi

if [ "$scenario" = headless ]; then
  # A KMS device would be a display that shows a picture: then this machine cannot tell the case.
  if compgen -G "/dev/dri/card*" >/dev/null; then
    echo "headless: skipped, this machine has a DRM device"
    exit 77
  fi
  mkdir -p "$work/runtime"   # XDG_RUNTIME_DIR without a Wayland socket
  number=4711
  while [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
  for display in unset ":$number"; do
    start=$(e2e_now)
    if [ "$display" = unset ]; then
      env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$capture" timeout -k 2 20 "$zelvo" >"$work/out.txt" 2>"$work/err.txt"
    else
      env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture" timeout -k 2 20 "$zelvo" >"$work/out.txt" 2>"$work/err.txt"
    fi
    code=$?
    took=$(awk -v a="$start" -v b="$(e2e_now)" 'BEGIN { printf "%.2f", b - a }')
    [ $code -eq 1 ] || e2e_fail "DISPLAY $display: exit code $code, 1 expected"
    awk -v t="$took" 'BEGIN { exit !(t < 2) }' || e2e_fail "DISPLAY $display: took $took s to give up"
    grep -qF "$noDisplayMessage" "$work/err.txt" || e2e_fail "DISPLAY $display: stderr: $(cat "$work/err.txt")"
    [ "$(wc -l <"$work/err.txt")" -eq 1 ] || e2e_fail "DISPLAY $display: more than one line: $(cat "$work/err.txt")"
    [ ! -s "$capture" ] || e2e_fail "DISPLAY $display: sound was played"
    echo "headless: DISPLAY $display: exit 1 in $took s with the message"
  done
  exit 0
fi

if [ "$scenario" = offscreen ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture" \
    timeout -k 2 60 "$zelvo" >"$work/out.txt" 2>"$work/err.txt" &
  zelvo_pid=$!
  started_pids+=($zelvo_pid)
  # No picture to wait for: the song has begun once the capture holds more than silence.
  tries=0
  while [ ! -f "$capture" ] || cmp -s -n "$(stat -c %s "$capture")" "$capture" /dev/zero; do
    tries=$((tries + 1))
    [ $tries -le 300 ] || e2e_fail "no sound within 30 s: $(cat "$work/err.txt")"
    sleep 0.1
  done
  shown=$(e2e_now)
  sleep 3
  kill -0 "$zelvo_pid" 2>/dev/null || e2e_fail "the intro did not run on the offscreen driver: $(cat "$work/err.txt")"
  ended=$(e2e_now)
  kill -TERM "$(ps --ppid "$zelvo_pid" -o pid= | tr -d ' ')"   # the intro under timeout: as Ctrl-C would
  # 5 s: the thread sanitizer holds a signal back until the program's next call it watches.
  e2e_wait_exit "$zelvo_pid" 50
  [ "$exit_status" = 0 ] || e2e_fail "exit status $exit_status after the termination signal, 0 expected"
  [ ! -s "$work/err.txt" ] || e2e_fail "messages: $(cat "$work/err.txt")"
  check_sound "$shown" "$ended"
  echo "offscreen: ran without a display, played the song, ended with 0"
  exit 0
fi

if [ "$scenario" = nodisplay ]; then
  # No X server and no Wayland: the window cannot be made, the display cannot be set up.
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture" \
    timeout -k 2 20 "$zelvo" >"$work/out.txt" 2>"$work/err.txt"
  code=$?
  [ $code -eq 1 ] || e2e_fail "exit code $code without a display, 1 expected"
  grep -q "Zelvo!: Couldn't init DirectDraw" "$work/err.txt" || e2e_fail "no display message: $(cat "$work/err.txt")"
  echo "nodisplay: exit 1 with the message"
  exit 0
fi

screen=800x600x16
[ "$scenario" = window ] && screen=1024x768x16   # larger, so that full screen and 800 x 600 differ
[ "$scenario" = window24 ] && screen=1024x768x24
[ "$scenario" = desktop ] && screen=1920x1080x24
e2e_start_xvfb "$work/display" "$screen"

if [ "$scenario" = hog ]; then
  stress-ng --cpu 2 --timeout 60s --quiet >/dev/null 2>&1 &
  started_pids+=($!)
  sleep 0.5
fi

if [ "$scenario" = esc ]; then
  [ "$("$x11" pointer)" = shown ] || e2e_fail "the bare screen shows no pointer: the pointer check cannot work"
fi

args=()
[[ $scenario == window* ]] && args=(--window)
if [ "$scenario" = nosound ]; then
  # No sound server to reach (an empty runtime folder, a server address where none listens) and no
  # driver named: SDL tries them all, then ALSA, which finds no card on a machine without one.
  mkdir -p "$work/runtime"
  env -u SDL_AUDIODRIVER XDG_RUNTIME_DIR="$work/runtime" PULSE_SERVER="unix:$work/runtime/no-server" \
    PIPEWIRE_RUNTIME_DIR="$work/runtime" timeout -k 2 60 "$zelvo" >"$work/out.txt" 2>"$work/err.txt" &
else
  audio=disk
  [ "$scenario" = silent ] && audio=no-such-driver
  SDL_AUDIODRIVER=$audio SDL_DISKAUDIOFILE="$capture" timeout -k 2 60 "$zelvo" "${args[@]}" >"$work/out.txt" \
    2>"$work/err.txt" &
fi
zelvo_pid=$!
started_pids+=($zelvo_pid)

window=$(e2e_wait_window) || exit 1
crop=""
[[ $scenario == window* ]] && crop=$(e2e_window_geometry "$window")
if [ "$scenario" = desktop ]; then
  # The picture's place, aspect kept; each of its pixels is a screen pixel drawn 1.8 times as wide and
  # high, so sampling one pixel in each 1.8 x 1.8 cell gives the screen back.
  crop=1440x1080+240+0
  export E2E_SHOT_SAMPLE=800x600
fi
# The music starts before the first picture: from here on the song plays.
e2e_wait_picture "$work/first.ppm" "$check" "$crop"
shown=$(e2e_now)

case $scenario in
  window | window24)
    # The screen is 1024 x 768: full screen would show there.
    [[ $crop == 800x600+* ]] || e2e_fail "the window's geometry is $crop, 800 x 600 expected"
    xprop -id "$window" _NET_WM_STATE | grep -q FULLSCREEN && e2e_fail "the window asks to be full screen"
    sleep 1
    e2e_screenshot "$work/shot.ppm" "$crop"
    e2e_judge_shot "$work/shot.ppm" "$check" "$crop" || e2e_fail "the window does not show the intro"
    # A resized window keeps running and showing a picture (scaled, so not checked pixel by pixel).
    timeout 5 xdotool windowsize --sync "$window" 1000 700 || e2e_fail "the window could not be resized"
    sleep 1
    kill -0 "$zelvo_pid" 2>/dev/null || e2e_fail "the intro ended after a resize"
    timeout 5 xdotool windowfocus --sync "$window" || e2e_fail "the focus did not come back after the resize"
    sleep 0.5
    ;;
  esc | close | hog | silent | nosound | desktop)
    if [ "$scenario" = esc ]; then
      [ "$("$x11" pointer)" = hidden ] || e2e_fail "the pointer shows over the running intro"
    fi
    sleep 3
    e2e_screenshot "$work/shot.ppm" "$crop"
    e2e_judge_shot "$work/shot.ppm" "$check" "$crop" || e2e_fail "the screenshot does not show the intro"
    if [ "$scenario" = desktop ]; then
      # Left and right of the picture the desktop stays black.
      unset E2E_SHOT_SAMPLE
      for side in 240x1080+0+0 240x1080+1680+0; do
        e2e_screenshot "$work/side.ppm" "$side"
        [ "$(convert "ppm:$work/side.ppm" -format '%[max]' info:)" = 0 ] ||
          e2e_fail "the desktop beside the picture ($side) is not black"
      done
    fi
    sleep 1
    ;;
  focus)
    sleep 1
    e2e_screenshot "$work/moving1.ppm"
    sleep 0.5
    e2e_screenshot "$work/moving2.ppm"
    cmp -s "$work/moving1.ppm" "$work/moving2.ppm" && e2e_fail "the picture stands still while focused"
    e2e_judge_shot "$work/moving2.ppm" "$check" || e2e_fail "the screenshot does not show the intro"

    timeout 10 "$x11" take-focus 4 >"$work/focus-window" &
    started_pids+=($!)
    focus_pid=$!
    sleep 1
    e2e_screenshot "$work/still1.ppm"
    before=$(stat -c %s "$capture")
    sleep 1.5
    e2e_screenshot "$work/still2.ppm"
    after=$(stat -c %s "$capture")
    cmp -s "$work/still1.ppm" "$work/still2.ppm" || e2e_fail "the picture moves without the focus"
    [ $((after - before)) -ge 176400 ] || e2e_fail "the sound stopped without the focus ($((after - before)) bytes in 1.5 s)"
    wait "$focus_pid" || e2e_fail "the other window could not take the focus"

    timeout 5 xdotool windowfocus --sync "$window" || e2e_fail "the focus did not come back"
    sleep 1
    e2e_screenshot "$work/back1.ppm"
    sleep 0.5
    e2e_screenshot "$work/back2.ppm"
    cmp -s "$work/back1.ppm" "$work/back2.ppm" && e2e_fail "the picture stands still after the focus came back"
    e2e_judge_shot "$work/back2.ppm" "$check" || e2e_fail "the screenshot does not show the intro"
    ;;
  xgone)
    sleep 1
    kill -TERM "${started_pids[0]}"   # Xvfb
    e2e_wait_exit "$zelvo_pid" 50
    [ "$exit_status" != running ] || e2e_fail "still running 5 s after the X server went away"
    [ "$exit_status" != 0 ] || e2e_fail "exit status 0 after losing the display"
    echo "xgone: ended with $exit_status after the X server went away"
    exit 0
    ;;
  *)
    e2e_fail "no scenario $scenario"
    ;;
esac

ended=$(e2e_now)
if [ "$scenario" = close ]; then
  "$x11" close "$window" || e2e_fail "could not send WM_DELETE_WINDOW"
else
  timeout 5 xdotool key Escape || e2e_fail "xdotool could not press Esc"
fi
e2e_wait_exit "$zelvo_pid" 20
[ "$exit_status" = 0 ] || e2e_fail "exit status $exit_status within 2 s of the end request, 0 expected; stderr: $(tail -n 5 "$work/err.txt")"

if [ "$scenario" = silent ] || [ "$scenario" = nosound ]; then
  if [ "$scenario" = nosound ] && [ -s /proc/asound/cards ] && ! grep -q "no soundcards" /proc/asound/cards; then
    # A card plays the sound: then nothing at all may be said.
    [ ! -s "$work/err.txt" ] || e2e_fail "messages while a sound card plays: $(cat "$work/err.txt")"
    echo "nosound: played on this machine's sound card without a message"
    exit 0
  fi
  [ "$(cat "$work/err.txt")" = "$silentMessage" ] ||
    e2e_fail "the error output holds more or less than our one line: $(head -n 20 "$work/err.txt")"
  [ ! -s "$capture" ] || e2e_fail "sound was written without a sound device"
  echo "$scenario: ran silent and ended with 0, one line on the error output"
  exit 0
fi

check_sound "$shown" "$ended"
echo "$scenario: passed"
