#!/usr/bin/env bash
# Measures a running intro on a private Xvfb screen (800 x 600 x 16), sound through SDL's disk driver:
# frame rate and CPU use with the focus and without it, the stream thread's scheduling, and the time from
# the stream thread's wake-up to the end of each refill. Prints a short report; not a pass/fail test.
# Usage: measure_intro.sh ZELVO_INTRO_FIGURES ZELVO_X11 WORKDIR [SECONDS_PER_PHASE]
# MEASURE_AUDIO_DRIVER=dummy takes SDL's silent device instead: the same callbacks at the same pace, with
# no file written, which leaves out the disk driver's own writes (they land on SDL's audio thread).
# MEASURE_SCREEN=WxHxD gives Xvfb another screen (1920x1080x24: a desktop as people have it);
# MEASURE_WINDOW=1 runs the intro with --window; MEASURE_PHASES=N measures N focused phases and prints
# the median of the intro's CPU over them (the machine may be shared: one phase can be an outlier).
set -u
[ $# -ge 3 ] || { echo "usage: $0 ZELVO_INTRO_FIGURES ZELVO_X11 WORKDIR [SECONDS_PER_PHASE]" >&2; exit 2; }
figures=$1 x11=$2 work=$3 phase=${4:-10}
E2E_NAME=measure
. "$(dirname "$0")/xvfb_session.sh"
rm -rf "$work"
mkdir -p "$work"
e2e_start_xvfb "$work/display" "${MEASURE_SCREEN:-800x600x16}"
intro_args=()
[ "${MEASURE_WINDOW:-0}" = 1 ] && intro_args=(--window)
phases=${MEASURE_PHASES:-1}
xvfb_pid=${started_pids[0]}

SDL_AUDIODRIVER=${MEASURE_AUDIO_DRIVER:-disk} SDL_DISKAUDIOFILE="$work/capture.raw" timeout -k 2 $(((phases + 3) * phase + 60)) "$figures" "${intro_args[@]}" \
  >"$work/figures.txt" 2>"$work/err.txt" &
started_pids+=($!)
timeout_pid=$!
window=$(e2e_wait_window) || exit 1
sleep 2
pid=$(ps --ppid "$timeout_pid" -o pid= | tr -d ' ')   # the intro itself, under timeout
[ -n "$pid" ] || e2e_fail "the intro is not running"

# CPU time in nanoseconds, summed over the process's threads (the kernel's tick counts in /proc/PID/stat
# are 10 ms steps, too coarse for a process that runs a few milliseconds a second).
cpu() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.0f\n", ns }'; }
# The latest figures line's time and flips, read together.
latest() { tail -n 1 "$work/figures.txt" | sed 's/^t=\([0-9.]*\) flips=\([0-9]*\).*/\1 \2/'; }

# Per thread: id, name, CPU nanoseconds, times it was given the processor (each wake-up is one).
threads() {
  local t
  for t in /proc/"$1"/task/*; do
    echo "${t##*/} $(tr ' ' _ <"$t/comm" 2>/dev/null) $(cat "$t/schedstat" 2>/dev/null)"
  done | sort
}

# measure NAME: CPU of the intro and of Xvfb, and frames shown, over one phase. The frame rate comes from
# the figures lines (one a second, each with its own time), the CPU from /proc over the same phase; then
# the intro's threads that ran, with their share and their wake-ups.
measure() {
  local c0 x0 f0 s0 t0 c1 x1 f1 s1 t1
  threads "$pid" >"$work/threads0"
  c0=$(cpu "$pid"); x0=$(cpu "$xvfb_pid"); read -r s0 f0 <<<"$(latest)"; t0=$(e2e_now)
  sleep "$phase"
  c1=$(cpu "$pid"); x1=$(cpu "$xvfb_pid"); read -r s1 f1 <<<"$(latest)"; t1=$(e2e_now)
  threads "$pid" >"$work/threads1"
  awk -v n="$1" -v c="$((c1 - c0))" -v x="$((x1 - x0))" -v f="$((f1 - f0))" -v s0="$s0" -v s1="$s1" \
    -v t0="$t0" -v t1="$t1" \
    'BEGIN { s = t1 - t0; printf "%-10s %6.2f frames/s   intro CPU %5.2f %%   Xvfb CPU %5.2f %% of one core\n", n, f / (s1 - s0), 100 * c / 1e9 / s, 100 * x / 1e9 / s }' |
    tee -a "$work/phases.txt"
  join "$work/threads0" "$work/threads1" | awk -v t0="$t0" -v t1="$t1" '
    { ns = $7 - $3; runs = $9 - $5; s = t1 - t0
      if (runs > 0) printf "  %-8s %-16s %6.3f %% %7.1f wake-ups/s %7.1f us each\n", $1, $2, 100 * ns / 1e9 / s, runs / s, ns / 1e3 / runs }'
}

echo "screen ${MEASURE_SCREEN:-800x600x16}${intro_args[*]:+ ${intro_args[*]}}"
for ((i = 1; i <= phases; i++)); do
  measure focused
done
if [ "$phases" -gt 1 ]; then
  grep '^focused' "$work/phases.txt" | sed 's/.*intro CPU *\([0-9.]*\) %.*Xvfb CPU *\([0-9.]*\) %.*/\1 \2/' |
    sort -n | awk '{ cpu[NR] = $1; x[NR] = $2 } END { m = int((NR + 1) / 2)
      printf "focused median of %d phases: intro CPU %.2f %% (phases %.2f-%.2f %%)\n", NR, cpu[m], cpu[1], cpu[NR] }'
fi
timeout $((phase + 10)) "$x11" take-focus $((phase + 2)) >/dev/null &
focus_pid=$!
started_pids+=($focus_pid)
sleep 1
measure unfocused
wait "$focus_pid"
timeout 5 xdotool windowfocus --sync "$window" >/dev/null 2>&1
sleep 1
echo "threads (class, real-time priority, nice):"
ps -L -o tid=,cls=,rtprio=,ni=,comm= -p "$pid" | sed 's/^/  /'
timeout 5 xdotool key Escape
e2e_wait_exit "$timeout_pid" 30
echo "exit status: $exit_status"
echo "last figures: $(tail -n 1 "$work/figures.txt")"
echo "refill buckets (< 0.5, 1, 2, 5, 10, 20, 50 ms, more)"
