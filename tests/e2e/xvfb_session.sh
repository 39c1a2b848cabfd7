# Shared by the end-to-end scripts (sourced): a private Xvfb screen of 800 x 600 x 16, the processes a
# run starts, and their cleanup. Every process started here is ended when the script exits.

started_pids=()

# Prints process $1 and all its descendants, children first.
e2e_tree() {
  local child
  for child in $(ps --ppid "$1" -o pid= 2>/dev/null); do
    e2e_tree "$child"
  done
  echo "$1"
}

# Ends every process this script started, with everything they started (a program under timeout
# too: killing timeout alone would leave it running), newest first and Xvfb last.
e2e_cleanup() {
  local i pid all=()
  for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
    all+=($(e2e_tree "${started_pids[$i]}"))
  done
  [ ${#all[@]} -gt 0 ] || return 0
  kill -TERM "${all[@]}" 2>/dev/null
  for i in $(seq 20); do
    kill -0 "${all[@]}" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "${all[@]}" 2>/dev/null
  for pid in "${started_pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
}
trap e2e_cleanup EXIT

e2e_fail() {
  echo "e2e ${E2E_NAME:-run}: $*" >&2
  exit 1
}

# Starts Xvfb on a free display number, with a screen of $2 (800x600x16 when not given), and waits (at
# most 10 s) until it takes clients; sets DISPLAY.
e2e_start_xvfb() {
  local numberFile=$1 screen=${2:-800x600x16}
  : >"$numberFile"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$numberFile" 2>"$numberFile.log" &
  started_pids+=($!)
  local tries=0
  while [ ! -s "$numberFile" ]; do
    tries=$((tries + 1))
    [ $tries -le 100 ] || e2e_fail "Xvfb did not start: $(tail -n 3 "$numberFile.log")"
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$numberFile")"
  timeout 10 xdpyinfo >/dev/null 2>&1 || e2e_fail "Xvfb on $DISPLAY takes no clients"
}

# Waits (at most 15 s) for the intro's window to be mapped; prints its id. Run in $(...), so the caller
# must end itself when this fails.
e2e_wait_window() {
  local id
  id=$(timeout 15 xdotool search --sync --onlyvisible --name '^Zelvo!$' 2>/dev/null | head -n 1)
  [ -n "$id" ] || e2e_fail "no window named Zelvo! appeared within 15 s"
  echo "$id"
}

# Saves the whole screen (or the part of it that X geometry $2, WxH+X+Y, names) as a binary PPM;
# E2E_SHOT_SAMPLE=WxH samples it down to that size (one pixel of each cell, none blended).
e2e_screenshot() {
  local crop=()
  [ -n "${2:-}" ] && crop=(-crop "$2" +repage)
  if [ -n "${E2E_SHOT_SAMPLE:-}" ]; then
    timeout 10 import -window root "${crop[@]}" -depth 8 "ppm:$1.full" &&
      convert "ppm:$1.full" -sample "$E2E_SHOT_SAMPLE!" "ppm:$1" || e2e_fail "no screenshot $1"
    return
  fi
  timeout 10 import -window root "${crop[@]}" -depth 8 "ppm:$1" || e2e_fail "no screenshot $1"
}

# Prints the geometry of window $1 on the screen as WxH+X+Y.
e2e_window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
                           /Width:/ { w = $2 } /Height:/ { h = $2 } END { printf "%sx%s+%s+%s\n", w, h, x, y }'
}

# Judges screenshot $1 with checker $2 ([$3: the crop]); a shot that fell into the pause between two
# credits pages (the checker's 3: no text to judge) is taken again once the next page shows.
e2e_judge_shot() {
  local shot=$1 check=$2 crop=${3:-} status
  "$check" screen "$shot"
  status=$?
  [ $status -eq 3 ] || return $status
  sleep 0.5
  e2e_screenshot "$shot" "$crop"
  "$check" screen "$shot"
}

# Waits (at most 30 s: sanitizer builds beside a CPU hog start slowly) until a screenshot (of the whole
# screen, or of the part that geometry $3 names), saved as $1, passes "$2 screen"; e2e_fail with the
# checker's last verdict otherwise.
e2e_wait_picture() {
  local shot=$1 check=$2 crop=${3:-} tries=0
  while :; do
    e2e_screenshot "$shot" "$crop"
    "$check" screen "$shot" >"$shot.verdict" 2>&1 && return 0
    tries=$((tries + 1))
    [ $tries -lt 60 ] || e2e_fail "the screen never showed the intro: $(head -n 5 "$shot.verdict")"
    sleep 0.5
  done
}

# Waits at most $2 tenths of a second for process $1, a child of this shell, to end; sets exit_status
# to its exit status, or to "running". (Not in a subshell: only this shell can wait for its children.)
e2e_wait_exit() {
  local pid=$1 limit=$2 tenths=0
  while kill -0 "$pid" 2>/dev/null; do
    tenths=$((tenths + 1))
    if [ $tenths -gt "$limit" ]; then
      exit_status=running
      return
    fi
    sleep 0.1
  done
  wait "$pid"
  exit_status=$?
}

# Seconds since the epoch with fractions.
e2e_now() {
  date +%s.%N
}
