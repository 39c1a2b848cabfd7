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
#   silent     no sound device: the intro runs without a message and Esc ends it with 0
#   nodisplay  no display to open: the display's message on the error output and exit code 1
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

e2e_start_xvfb "$work/display"

if [ "$scenario" = hog ]; then
  stress-ng --cpu 2 --timeout 60s --quiet >/dev/null 2>&1 &
  started_pids+=($!)
  sleep 0.5
fi

if [ "$scenario" = esc ]; then
  [ "$("$x11" pointer)" = shown ] || e2e_fail "the bare screen shows no pointer: the pointer check cannot work"
fi

audio=disk
[ "$scenario" = silent ] && audio=no-such-driver
SDL_AUDIODRIVER=$audio SDL_DISKAUDIOFILE="$capture" timeout -k 2 60 "$zelvo" >"$work/out.txt" 2>"$work/err.txt" &
zelvo_pid=$!
started_pids+=($zelvo_pid)

window=$(e2e_wait_window) || exit 1
# The music starts before the first picture: from here on the song plays.
e2e_wait_picture "$work/first.ppm" "$check"
shown=$(e2e_now)

case $scenario in
  esc | close | hog | silent)
    if [ "$scenario" = esc ]; then
      [ "$("$x11" pointer)" = hidden ] || e2e_fail "the pointer shows over the running intro"
    fi
    sleep 3
    e2e_screenshot "$work/shot.ppm"
    "$check" screen "$work/shot.ppm" || e2e_fail "the screenshot does not show the intro"
    sleep 1
    ;;
  focus)
    sleep 1
    e2e_screenshot "$work/moving1.ppm"
    sleep 0.5
    e2e_screenshot "$work/moving2.ppm"
    cmp -s "$work/moving1.ppm" "$work/moving2.ppm" && e2e_fail "the picture stands still while focused"
    "$check" screen "$work/moving2.ppm" || e2e_fail "the screenshot does not show the intro"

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
    "$check" screen "$work/back2.ppm" || e2e_fail "the screenshot does not show the intro"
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

if [ "$scenario" = silent ]; then
  grep -q "Zelvo!" "$work/err.txt" && e2e_fail "a message without a sound device: $(cat "$work/err.txt")"
  [ ! -s "$capture" ] || e2e_fail "sound was written without a sound device"
  echo "silent: ran and ended with 0, no message"
  exit 0
fi

played=$(awk -v a="$shown" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')
seconds=$(awk -v p="$played" 'BEGIN { printf "%d", p + 10 }')
timeout 60 "$fcplay" --render "$work/reference.raw" --seconds "$seconds" >/dev/null || e2e_fail "fcplay could not render the song"
# The song played at least from the first picture to the end request. SDL's disk driver writes at
# its own pace, slower than the clock when the machine is loaded (sanitizers, the hog): ask for three
# quarters of that time. The checker also bounds the silence around the song in the capture itself.
"$check" sound "$capture" "$work/reference.raw" "$(awk -v p="$played" 'BEGIN { printf "%.3f", 0.75 * p }')" ||
  e2e_fail "the captured sound differs from the song"
echo "$scenario: passed"
