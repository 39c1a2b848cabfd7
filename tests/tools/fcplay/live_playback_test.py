#!/usr/bin/env python3
"""fcplay's live playback as a user meets it, with SDL's disk sound driver standing in for the sound card.

  sound CASE   the bytes that reach the device equal --render's for the same options (CASE: default,
               stereo, filter, mute, intro), and a seek by key plays on exactly as a render from that step
  terminal CASE  the status block and the keys through a pseudo-terminal under a small job-control
               shell: pause, seek, mute, volume, Esc, q, n and p, Ctrl-C, SIGTERM, SIGHUP, Ctrl-Z and fg; the
               terminal settings afterwards (and while suspended) equal those before. view: the pattern
               view, a burst of arrows, resizes and v. burst: every key of a
               burst counts (steps and 5 s seeks add up) and a pause holds over them. seek-end: 5 s on past the end ends the song, paused too. sound-keys: s, f and l cycle from the command
               line's values, the block shows them, and the sound after the change is a render with them
  playlist     to a pipe one line per module, a rejected module skipped with exit code 1; --quiet; M3U
               lists, --shuffle and --repeat-list
  nodevice     no sound device: one line of ours on standard error and nothing else, exit code 1
  watch        --watch on a source folder: an edit is rebuilt and played on, a mistake is reported with
               file, line and column while the song plays on
  mpris        under a private session bus (dbus-run-session): playerctl pauses, seeks and skips fcplay,
               a second one takes .instancePID, --no-mpris none; without a bus nothing changes
  device CASE  a real PulseAudio server with a null sink, started by the test. lost: the server is killed
               while fcplay plays; fcplay says so once and holds its place, and when the server is back its
               stream returns and plays on from where the sound stopped (the sink's monitor recorded on both
               servers, matched against the render). stopped: the server is stopped with SIGSTOP; fcplay
               still ends within 2 s of a SIGTERM. hung: the server is stopped before fcplay starts; fcplay
               gives up on it with the one line of nodevice and exit code 1.

Usage: live_playback_test.py FCPLAY WORKDIR KIND [CASE]
"""
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from pulse_session import Pulse, place_in, squeeze, wait_for  # noqa: E402

FCPLAY, WORK = sys.argv[1], sys.argv[2]
KIND = sys.argv[3]
CASE = sys.argv[4] if len(sys.argv) > 4 else ""
FRAME = 4                       # bytes of one stereo 16-bit frame
NO_DEVICE = "fcplay: no sound device; --render FILE writes the sound to a file\n"


def fail(message):
    print(f"FAIL {KIND} {CASE}: {message}")
    sys.exit(1)


def disk_env(capture):
    env = dict(os.environ)
    env["SDL_AUDIODRIVER"] = "disk"
    env["SDL_DISKAUDIOFILE"] = capture
    return env


def render(args, name):
    out = os.path.join(WORK, name + ".raw")
    done = subprocess.run([FCPLAY, "--render", out] + args, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        fail(f"--render {' '.join(args)} exited with {done.returncode}: {done.stderr.strip()}")
    with open(out, "rb") as f:
        return f.read()


def first_sound(data):
    """Byte offset of the first frame that is not silent (len(data) when all are)."""
    for at in range(0, len(data) - FRAME + 1, FRAME):
        if data[at:at + FRAME] != b"\0" * FRAME:
            return at
    return len(data)


def expect_played(capture, rendered, at, what):
    """capture holds rendered from `at` on, the render's own silent start aside (SDL's disk driver writes
    silence for as long as the device is paused, before playback starts and while it is held)."""
    start = first_sound(rendered)
    want = rendered[start:]
    got = capture[at:at + len(want)]
    if got != want:
        diff = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), min(len(got), len(want)))
        fail(f"{what}: the sound differs from the render at byte {diff} of {len(want)} (captured {len(got)})")
    return at + len(want)


def modules(names):
    """The intro's song under each name, in the work folder; a name starting with "bad" is no module."""
    paths = []
    for name in names:
        path = os.path.join(WORK, name)
        if name.startswith("bad"):
            with open(path, "wb") as f:
                f.write(b"FC14 but not a module")
        else:
            subprocess.run([FCPLAY, "--export-module", path], check=True, timeout=60)
        paths.append(path)
    return paths


def playlist_case():
    """To a pipe: one line per module as it starts; a module that is rejected is reported and skipped,
    the others play, and the exit code is 1 at the end."""
    capture = os.path.join(WORK, "playlist-capture.raw")
    done = subprocess.run([FCPLAY, "--seconds", "0.5"] + modules(["a.fc14", "bad.fc14", "b.fc14"]),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, env=disk_env(capture),
                          timeout=60)
    if done.stdout != "playing 1/3: a.fc14 (0:51.2)\nplaying 3/3: b.fc14 (0:51.2)\n":
        fail(f"the pipe got {done.stdout!r}")
    if done.returncode != 1 or len(done.stderr.splitlines()) != 1 or "bad.fc14: rejected" not in done.stderr:
        fail(f"exit {done.returncode}, error output {done.stderr!r}")
    done = subprocess.run([FCPLAY, "--quiet", "--seconds", "0.2"] + modules(["a.fc14"]),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, env=disk_env(capture),
                          timeout=60)
    if done.returncode != 0 or done.stdout or done.stderr:
        fail(f"--quiet: exit {done.returncode}, output {done.stdout!r}, error output {done.stderr!r}")
    lists_case(capture)


def lists_case(capture):
    """An M3U list (comments and #EXTINF skipped, relative entries from its folder, a missing entry reported
    and skipped); --shuffle plays every module once in some order; --repeat-list rounds again, each round
    every module once."""
    names = ["a.fc14", "b.fc14", "c.fc14", "d.fc14"]
    paths = modules(names)
    os.makedirs(os.path.join(WORK, "lists"), exist_ok=True)
    listed = os.path.join(WORK, "lists", "list.m3u")
    with open(listed, "w") as f:
        f.write(f"#EXTM3U\r\n#EXTINF:51,Zelvo\r\n../b.fc14\r\n\r\nmissing.fc14\r\n# a comment\r\n{paths[0]}\r\n")
    done = subprocess.run([FCPLAY, "--seconds", "0.2", listed, paths[2]], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, env=disk_env(capture), timeout=60)
    want = "".join(f"playing {i + 1}/3: {name} (0:51.2)\n" for i, name in enumerate(["b.fc14", "a.fc14", "c.fc14"]))
    if done.stdout != want or done.returncode != 1 or \
            done.stderr != f"fcplay: {listed}:5: {os.path.join(WORK, 'lists', 'missing.fc14')}: No such file or directory\n":
        fail(f"the list: exit {done.returncode}, output {done.stdout!r}, error output {done.stderr!r}")

    def played(args, lines):
        process = subprocess.Popen([FCPLAY, "--seconds", "0.2"] + args + paths, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=disk_env(capture))
        try:
            text = read_until(process.stdout.fileno(), r"(playing [^\n]*\n){%d}" % lines, 60, " ".join(args))
        finally:
            process.kill()
            process.wait(timeout=30)
        return re.findall(r"playing \d/4: (\S+) ", text)[:lines]

    shuffled = []
    for args, rounds in ((["--shuffle"], 1), (["--repeat-list"], 3), (["--shuffle", "--repeat-list"], 3)):
        order = played(args, 4 * rounds)
        if "--shuffle" in args:
            shuffled += [order[4 * r:4 * r + 4] for r in range(rounds)]
        for r in range(rounds):
            if sorted(order[4 * r:4 * r + 4]) != names:
                fail(f"{' '.join(args)}: round {r + 1} played {order[4 * r:4 * r + 4]}, not each module once")
        if "--shuffle" not in args and order != names * rounds:
            fail(f"{' '.join(args)}: played {order}, not the list in order")
    # Four shuffled rounds all in the list's order: one chance in 24 ** 4.
    if all(order == names for order in shuffled):
        fail(f"--shuffle: every round in the list's order: {shuffled}")


def sound_case():
    options = {"default": [], "stereo": ["--stereo", "50"], "filter": ["--filter", "a500"],
               "mute": ["--mute", "1"], "intro": ["--intro-start"]}[CASE]
    length = ["--seconds", "2"]
    capture = os.path.join(WORK, CASE + "-capture.raw")
    done = subprocess.run([FCPLAY] + length + options, stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, env=disk_env(capture), timeout=60)
    if done.returncode != 0 or done.stderr:
        fail(f"live playback exited with {done.returncode}, error output {done.stderr!r}")
    if done.stdout != "playing 1/1: embedded song (0:51.2)\n":
        fail(f"a pipe should get one line per module, got {done.stdout!r}")
    rendered = render(length + options, CASE)
    with open(capture, "rb") as f:
        captured = f.read()
    if CASE == "intro" and first_sound(captured) < 70560:
        fail(f"--intro-start: the song began after {first_sound(captured)} bytes, not 400 ms (70560)")
    end = expect_played(captured, rendered, first_sound(captured), "live playback")
    if captured[end:].strip(b"\0"):
        fail("sound after the end of the song")


class Shell:
    """fcplay in the foreground of a pseudo-terminal, started by a small job-control shell (a session leader
    that puts it in its own process group, hands it the terminal and reports when it stops or ends),
    so that Ctrl-C and Ctrl-Z from the terminal reach it as they do from a real shell."""

    def __init__(self, args, env):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
        # The settings a program finds: as a terminal emulator leaves them, cooked with echo.
        self.before = termios.tcgetattr(self.slave)
        self.text = ""
        report_r, report_w = os.pipe()
        errors = open(os.path.join(WORK, "stderr.txt"), "wb")
        shell = os.fork()
        if shell == 0:
            try:
                os.close(self.master)
                os.close(report_r)
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                # Both the child and the shell give the terminal to the child's group, as job-control shells
                # do: whichever runs first, fcplay never starts outside the foreground (where it would
                # rightly take no keys).
                signal.signal(signal.SIGTTOU, signal.SIG_IGN)
                child = os.fork()
                if child == 0:
                    os.setpgid(0, 0)
                    os.tcsetpgrp(self.slave, os.getpid())
                    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
                    os.dup2(self.slave, 0)
                    os.dup2(self.slave, 1)
                    os.dup2(errors.fileno(), 2)
                    os.execve(FCPLAY, [FCPLAY] + args, env)
                try:
                    os.setpgid(child, child)
                    os.tcsetpgrp(self.slave, child)
                except OSError:   # the child did both itself and has started fcplay (or even ended) already
                    pass
                os.write(report_w, f"pid {child}\n".encode())
                while True:
                    _, status = os.waitpid(child, os.WUNTRACED)
                    if os.WIFSTOPPED(status):
                        os.write(report_w, b"stopped\n")
                        continue
                    code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else -os.WTERMSIG(status)
                    os.write(report_w, f"exit {code}\n".encode())
                    os._exit(0)
            except BaseException:
                os._exit(99)
        os.close(report_w)
        errors.close()
        self.shell = shell
        self.reports = os.fdopen(report_r, "r")
        line = self.reports.readline()
        if not line.startswith("pid "):
            fail("the shell did not start fcplay")
        self.pid = int(line.split()[1])

    def read_for(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return
                if not data:
                    return
                self.text += data.decode("utf-8", "replace")

    def expect(self, pattern, what, seconds=10):
        """Waits until pattern shows in the output after the mark; returns its match."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            match = re.search(pattern, self.text[self.mark:])
            if match:
                return match
            self.read_for(0.05)
        # The last status line and any message about the device: what the block said when it timed out.
        seen = self.text[self.mark:]
        status = re.findall(r"stereo \d+%[^\x1b\r\n]*", seen)
        lost = "; the device was said lost" if "sound device lost" in seen else ""
        fail(f"{what}: {pattern!r} did not show within {seconds} s (last status: {status[-1] if status else None!r}{lost});"
             f" the terminal got {seen[-600:]!r}")

    def set_mark(self):
        self.read_for(0.05)
        self.mark = len(self.text)

    def send(self, data):
        self.set_mark()
        os.write(self.master, data)

    def report(self, seconds=10):
        ready, _, _ = select.select([self.reports], [], [], seconds)
        if not ready:
            fail("fcplay neither stopped nor ended in time")
        return self.reports.readline().strip()

    def finish(self, expected_exit):
        line = self.report()
        self.read_for(0.1)
        if line != f"exit {expected_exit}":
            fail(f"fcplay ended with {line!r}, {expected_exit} expected")
        self.expect_settings_restored("after the end")
        os.waitpid(self.shell, 0)
        with open(os.path.join(WORK, "stderr.txt")) as f:
            errors = f.read()
        if errors:
            fail(f"error output: {errors!r}")
        if not self.text.endswith("\x1b[?25h"):
            fail(f"the cursor was not shown again at the end: {self.text[-40:]!r}")

    def expect_settings_restored(self, when):
        now = termios.tcgetattr(self.slave)
        if now != self.before:
            fail(f"terminal settings {when}: {now} instead of {self.before}")

    def kill(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except OSError:
            pass


def step_of(match):
    return int(match.group(1))


STEP = r"step +(\d+)/\d+ +row +\d+ "
# A level meter: '#' columns, or block characters in a UTF-8 locale.
METER = "[ #\u2588-\u258f]+"
# The step line while paused: the step and the time heard in tenths of a second.
PAUSED = r"step +(\d+)/\d+ +row +\d+ +(\d+):(\d\d)\.(\d) / [^\n]*paused"


def paused_place(match):
    """(step, tenths of a second) of a PAUSED match."""
    return int(match.group(1)), (int(match.group(2)) * 60 + int(match.group(3))) * 10 + int(match.group(4))


def time_text(tenths):
    return f"{tenths // 600}:{tenths // 10 % 60:02}.{tenths % 10}"


def burst_case(shell):
    """Bursts of keys in one write while paused: every key of a burst moves on from where the one before it
    left the song, and the song stays paused where they lead, as players keep a pause over a seek."""
    shell.read_for(0.6)
    shell.send(b" ")
    step, tenths = paused_place(shell.expect(PAUSED, "space pauses"))
    right, left = b"\x1b[C", b"\x1b[D"
    shift_right, shift_left = b"\x1b[1;2C", b"\x1b[1;2D"
    # The intro's song has 5 ticks a row and 32 rows in every step: a step is 160 * 882 frames.
    cases = [   # (what, keys, where they lead from (step, tenths): (step or None, tenths or None))
        ("three Right arrows", right * 3, lambda s, t: (s + 3, None)),
        ("Right after that seek, then Left twice", right + left + left, lambda s, t: (s - 1, None)),
        ("..., 15 s on", b"...", lambda s, t: (None, t + 150)),
        ("shift+Right twice, shift+Left", shift_right * 2 + shift_left, lambda s, t: (None, t + 50)),
        (",, 10 s back", b",,", lambda s, t: (None, t - 100)),
        ("Right and . add up from the step's start", right + b".",
         lambda s, t: (None, ((s + 1) * 160 * 882 + 5 * 44100) * 10 // 44100)),
        ("twelve , stop at the start", b"," * 12, lambda s, t: (0, 0)),
        ("Right from the start", right, lambda s, t: (s + 1, None)),
    ]
    for what, keys, lead in cases:
        want_step, want_tenths = lead(step, tenths)
        shell.send(keys)
        step_text = str(want_step) if want_step is not None else r"\d+"
        time_pattern = re.escape(time_text(want_tenths)) if want_tenths is not None else r"\d+:\d\d\.\d"
        pattern = rf"step +({step_text})/\d+ +row +\d+ +({time_pattern}) / [^\n]*paused"
        match = shell.expect(pattern, what)
        step = int(match.group(1))
        minutes, seconds = match.group(2).split(":")
        tenths = int(minutes) * 600 + int(float(seconds) * 10 + 0.5)
    shell.send(b"q")
    shell.finish(0)


def song_source():
    """The intro's song as fc14-build writes it: each step's (pattern, transpose, sound transpose) per voice,
    and each pattern's row texts."""
    folder = os.path.join(WORK, "source")
    module = os.path.join(WORK, "source.fc14")
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run([FCPLAY, "--export-module", module], check=True, timeout=60)
    subprocess.run([os.path.join(os.path.dirname(FCPLAY), "fc14-build"), "--decompile", module, folder],
                   check=True, capture_output=True, timeout=60)
    with open(os.path.join(folder, "sequence.txt")) as f:
        steps = [[(int(p), int(t), int(st)) for p, t, st in re.findall(r"\S+-(\d+) +(-?\d+) +(-?\d+) \|", line)]
                 for line in f if re.match(r" +\d+ +\|", line)]
    patterns = {}
    with open(os.path.join(folder, "patterns.txt")) as f:
        for line in f:
            if line.startswith("pattern "):
                rows = patterns.setdefault(int(line.split()[1]), [])
            elif re.match(r"  \d\d  ", line):
                rows.append(line[6:].rstrip("\n"))
    return steps, patterns


def view_case(shell):
    """The pattern view (the default at 100 x 30, here without colour): the step's patterns and transposes
    above, the rows around the one heard with that row marked, as fc14-build writes them. A burst of Right
    arrows moves it as many steps; smaller than 80 x 24 it gives way to the compact block, larger it shows
    more rows (both on SIGWINCH); v switches to the compact block and back."""
    steps, patterns = song_source()

    def expect_view(step, what):
        """The heading of step and its heard row, as the step line says, with that row's texts."""
        heading = "    " + " ".join(f"{f'{p:02} {t:+} {st:+}':<11}" for p, t, st in steps[step])
        shell.expect(re.escape(heading) + r"[^\n]*pattern, transposes", f"{what}: the heading of step {step}")
        row = int(shell.expect(rf"step +{step}/\d+ +row +(\d+) ", f"{what}: the step line").group(1))
        cells = " ".join(f"{patterns[p][row]:<11}" for p, _, _ in steps[step])
        shell.expect(re.escape(f"\x1b[7m>{row:02} {cells}\x1b[27m"), f"{what}: row {row} marked")

    def frame():
        """The last view drawn in full (from its first line to the key help)."""
        shell.expect(r"q quit\x1b\[K\r?\n", "a whole view")
        text = shell.text[shell.mark:]
        return text[text.rfind("\rfcplay  "):]

    shell.set_mark()
    shell.read_for(0.6)
    shell.send(b" ")
    step = int(shell.expect(PAUSED, "space pauses").group(1))
    expect_view(step, "paused")
    shell.send(b"\x1b[C" * 3)
    shell.expect(rf"step +{step + 3}/\d+ [^\n]*paused", "three Right arrows in one burst, still paused")
    expect_view(step + 3, "after the burst")
    # 30 lines: 29 drawn, 23 of them rows; 40 lines: 33 rows.
    for size, rows in (((20, 70), 0), ((40, 120), 33), ((24, 80), 17), ((23, 80), 0), ((30, 79), 0)):
        shell.set_mark()
        fcntl.ioctl(shell.slave, termios.TIOCSWINSZ, struct.pack("HHHH", size[0], size[1], 0, 0))
        shell.expect(r"\x1b\[H\x1b\[2J", f"{size[1]} x {size[0]}: the screen cleared")
        view = frame()
        shown = len(re.findall(r"\r(?:\x1b\[7m)?[ >](?:\x1b\[2m)?\d\d", view))
        if rows == 0 and ("pattern, transposes" in view or not re.search(r"\r  1 \|" + METER + r"\|", view)):
            fail(f"{size[1]} x {size[0]}: not the compact block: {view!r}")
        if rows and ("pattern, transposes" not in view or shown != rows):
            fail(f"{size[1]} x {size[0]}: {shown} rows where {rows} fit: {view!r}")
    shell.set_mark()
    fcntl.ioctl(shell.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
    expect_view(step + 3, "back at 100 x 30")
    shell.send(b"v")
    shell.expect(r"\r  1 \|" + METER + r"\|", "v: the compact block")
    shell.send(b"v")
    expect_view(step + 3, "v again: the pattern view")
    shell.send(b"q")
    shell.finish(0)


def played_on(captured, at, rendered, near, what):
    """The frame of rendered that captured plays from at byte at, exactly to its end (silence aside): the
    place nearest frame near where the render has that sound more than once."""
    rest = captured[at:].rstrip(b"\0")
    rest = rest[:len(rest) - len(rest) % FRAME]
    if len(rest) < 44100 * FRAME:
        fail(f"{what}: {len(rest) // FRAME} frames of sound after the change, want a second at least")
    places = []
    found = rendered.find(rest[:44100 * FRAME])
    while found >= 0:
        if found % FRAME == 0:
            places.append(found // FRAME)
        found = rendered.find(rest[:44100 * FRAME], found + 1)
    if not places:
        fail(f"{what}: the sound after the change is not the render's with those options")
    frame = min(places, key=lambda place: abs(place - near))
    if rendered[frame * FRAME:frame * FRAME + len(rest)] != rest:
        fail(f"{what}: the sound after the change parts from the render's after a second")
    return frame


def sound_keys_case():
    """s, f and l from the command line's values: the block shows the new ones, and from the change on the
    device gets a render with them (while playing, and after a change made while paused)."""
    # (what, command line, keys, the options they reach, the block's line)
    cases = [
        ("ss", [], b"ss", ["--stereo", "0"], "stereo 0%  filter none  LED off"),
        ("s from --stereo 0", ["--stereo", "0"], b"s", [], "stereo 100%  filter none  LED off"),
        ("s from --stereo 75", ["--stereo", "75"], b"s", ["--stereo", "50"], "stereo 50%  filter none  LED off"),
        ("f from --filter a500", ["--filter", "a500"], b"f", ["--filter", "a1200"],
         "stereo 100%  filter a1200  LED off"),
        ("fl from --filter a1200 --led", ["--filter", "a1200", "--led"], b"fl", [],
         "stereo 100%  filter none  LED off"),
        ("sfl", [], b"sfl", ["--stereo", "50", "--filter", "a500", "--led"], "stereo 50%  filter a500  LED on"),
        ("l while paused", [], b" l", ["--led"], "stereo 100%  filter none  LED on"),
    ]
    for number, (what, start, keys, reached, line) in enumerate(cases):
        capture = os.path.join(WORK, f"keys{number}-capture.raw")
        shell = Shell(["--loops", "0"] + start, disk_env(capture))
        try:
            shell.set_mark()
            shell.expect(r"stereo \d+%  filter \S+  LED o", f"{what}: the sound line")
            shell.read_for(0.6)
            shell.send(keys)
            shell.expect(re.escape(line) + r"\x1b\[K", f"{what}: the block after the keys")
            if keys.startswith(b" "):
                shell.read_for(0.3)
                shell.send(b" ")
                shell.expect(STEP + r"[^\n]*volume 100%\x1b\[K", f"{what}: space plays on")
            shell.read_for(1.5)
            shell.send(b"q")
            shell.finish(0)
        finally:
            shell.kill()
        with open(capture, "rb") as f:
            captured = f.read()
        old = render(["--seconds", "10"] + start, f"keys{number}-before")
        new = render(["--seconds", "10"] + reached, f"keys{number}-after")
        at = first_sound(captured)
        played = 0
        while at + played < len(captured) and played < len(old) and captured[at + played] == old[played]:
            played += 1
        played -= played % FRAME
        if played < 44100 * FRAME // 4:
            fail(f"{what}: only {played} bytes of the command line's sound before the change")
        after = at + played + first_sound(captured[at + played:])
        frame = played_on(captured, after, new, played // FRAME, what)
        print(f"{what}: the old sound stopped at frame {played // FRAME}, the new one plays from frame {frame}")
        # The change is heard from where the old sound stopped (within a tick: the two renders may agree on
        # a few frames at the change), nothing of what was rendered ahead played before it.
        if abs(frame - played // FRAME) > 882:
            fail(f"{what}: the new sound plays from frame {frame}, the old one stopped at {played // FRAME}")


def terminal_case():
    if CASE == "sound-keys":
        return sound_keys_case()
    capture = os.path.join(WORK, CASE + "-capture.raw")
    args = ["--loops", "0"]
    if CASE == "playlist":
        args += modules(["a.fc14", "b.fc14"])
    if CASE == "seek-end":
        args += ["--seconds", "8"]
    env = disk_env(capture)
    if CASE == "view":
        env["NO_COLOR"] = "1"
    shell = Shell(args, env)
    try:
        shell.set_mark()
        shell.expect(r"fcplay  (embedded song|a\.fc14)  \[1/\d\]", "the block's first line")
        shell.expect(STEP, "the step line")
        shell.expect(r"space pause +left/right step", "the key help")
        if termios.tcgetattr(shell.slave)[3] & (termios.ICANON | termios.ECHO):
            fail("the terminal is not in key-at-a-time mode while playing")
        if CASE == "keys":
            shell.send(b" ")
            shell.expect(r"paused", "space pauses")
            shell.send(b" ")
            shell.expect(STEP + r"[^\n]*volume 100%\x1b\[K", "space plays on")
            first = step_of(shell.expect(STEP, "a step"))
            shell.send(b"\x1b[C")
            shell.expect(rf"step +{first + 1}/", "Right seeks to the next step")
            shell.send(b"\x1b[C")
            shell.expect(rf"step +{first + 2}/", "Right again")
            shell.send(b"\x1b[D")
            shell.expect(rf"step +{first + 1}/", "Left seeks back")
            shell.send(b"2")
            shell.expect(r"  2 \|" + METER + r"\| \S+ ..  muted", "2 mutes voice 1")
            shell.send(b"2")
            shell.expect(r"  2 \|" + METER + r"\| \S+ ..\x1b\[K", "2 again unmutes it")
            shell.send(b"\x1b[B\x1b[B")
            shell.expect(r"volume 80%", "Down twice: 80 %")
            shell.send(b"\x1b[A")
            shell.expect(r"volume 90%", "Up: 90 %")
            shell.send(b"x")   # ignored
            shell.send(b"q")
            shell.finish(0)
        elif CASE == "playlist":
            shell.send(b"n")
            shell.expect(r"fcplay  b\.fc14  \[2/2\]", "n: the next module")
            shell.send(b"p")
            shell.expect(r"fcplay  a\.fc14  \[1/2\]", "p: the previous module")
            shell.send(b"p")
            shell.expect(r"fcplay  a\.fc14  \[1/2\]", "p on the first module: it starts again")
            shell.send(b"nn")
            shell.finish(0)   # past the end of the list
        elif CASE == "escape":
            shell.send(b"\x1b")
            shell.finish(0)
        elif CASE == "ctrl-c":
            shell.send(b"\x03")
            shell.finish(-signal.SIGINT)
        elif CASE == "sigterm":
            os.kill(shell.pid, signal.SIGTERM)
            shell.finish(-signal.SIGTERM)
        elif CASE == "sighup":
            os.kill(shell.pid, signal.SIGHUP)
            shell.finish(-signal.SIGHUP)
        elif CASE == "suspend":
            shell.send(b"\x1a")
            if shell.report() != "stopped":
                fail("Ctrl-Z did not stop fcplay")
            shell.expect_settings_restored("while suspended")
            shell.set_mark()
            os.kill(shell.pid, signal.SIGCONT)
            shell.expect(STEP, "the block after fg")
            shell.send(b"q")
            shell.finish(0)
        elif CASE == "burst":
            burst_case(shell)
        elif CASE == "view":
            view_case(shell)
        elif CASE == "seek-end":
            # 5 s on past the end of an 8 s song ends it (paused first, so that nothing else could).
            shell.read_for(0.6)
            shell.send(b" ")
            shell.expect(PAUSED, "space pauses")
            shell.send(b".")
            shell.expect(r"step +\d+/\d+ +row +\d+ +0:0[5-7]\.\d / [^\n]*paused", ". moves 5 s on, still paused")
            shell.send(b"..")
            shell.finish(0)
        elif CASE == "seek-sound":
            # A seek by key is exact: after it the sound is a render that starts at the new step.
            shell.read_for(0.6)
            first = step_of(shell.expect(STEP, "a step"))
            shell.send(b"\x1b[C")
            shell.expect(rf"step +{first + 1}/", "Right seeks to the next step")
            shell.read_for(1.5)
            shell.send(b"q")
            shell.finish(0)
            with open(capture, "rb") as f:
                captured = f.read()
            from_start = render(["--seconds", "30"], "from-start")
            at = first_sound(captured)
            played = 0
            while at + played < len(captured) and played < len(from_start) and \
                    captured[at + played] == from_start[played]:
                played += 1
            played -= played % FRAME
            if played < 44100 * FRAME // 4:
                fail(f"only {played} bytes of the song's start before the seek")
            # The device was held for the seek: silence, then the render from the step sought.
            after = at + played + first_sound(captured[at + played:])
            from_step = render(["--seconds", "30", "--start", str(first + 1)], "from-step")
            expect_played(captured, from_step[:44100 * FRAME], after, f"after the seek to step {first + 1}")
        else:
            fail("unknown case")
    finally:
        shell.kill()


def nodevice_case():
    env = dict(os.environ)
    # Every sound system SDL knows, pointed at nothing: their libraries would complain on standard error.
    env.pop("SDL_AUDIODRIVER", None)
    env["AUDIODEV"] = "hw:99,0"
    env["PULSE_SERVER"] = "unix:/nonexistent/zelvo-test/pulse"
    env["PIPEWIRE_REMOTE"] = "/nonexistent/zelvo-test/pipewire"
    env["XDG_RUNTIME_DIR"] = "/nonexistent/zelvo-test"
    env["ALSA_CONFIG_PATH"] = os.path.join(WORK, "no-such-alsa.conf")
    for driver in (None, "no-such-driver"):
        if driver:
            env["SDL_AUDIODRIVER"] = driver
        done = subprocess.run([FCPLAY, "--seconds", "1"], stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, env=env, timeout=60)
        if done.returncode != 1 or done.stderr != NO_DEVICE or done.stdout:
            fail(f"SDL_AUDIODRIVER={driver}: exit {done.returncode}, output {done.stdout!r}, "
                 f"error output {done.stderr!r}")


def read_until(fd, pattern, seconds, what):
    """Reads from fd until the text read matches pattern; fails after seconds."""
    text = ""
    end = time.monotonic() + seconds
    while not re.search(pattern, text):
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            fail(f"{what}: waited {seconds} s for {pattern!r}, got {text!r}")
        chunk = os.read(fd, 4096).decode()
        if not chunk:
            fail(f"{what}: the output closed before {pattern!r}; got {text!r}")
        text += chunk
    return text


def watch_case():
    folder = os.path.join(WORK, "song")
    module = os.path.join(WORK, "song.fc14")
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run([FCPLAY, "--export-module", module], check=True, timeout=60)
    subprocess.run([os.path.join(os.path.dirname(FCPLAY), "fc14-build"), "--decompile", module, folder],
                   check=True, capture_output=True, timeout=60)
    sequence = os.path.join(folder, "sequence.txt")
    with open(sequence) as f:
        original = f.read()
    first = re.search(r"^ +0 +\|.*\| +5\n", original, re.M)
    if not first:
        fail("no step 0 with speed 5 in the decompiled sequence")
    process = subprocess.Popen([FCPLAY, "--watch", "--loops", "0", folder], stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=disk_env(os.path.join(WORK, "watch-capture.raw")))
    try:
        read_until(process.stdout.fileno(), r"playing 1/1: song \(0:51\.2\)\n", 30, "start")
        time.sleep(0.5)
        with open(sequence, "w") as f:   # a mistake: the song plays on, the error names its place
            f.write(original.replace(first.group(0), first.group(0).replace("voice0-00", "nosuch", 1)))
        line = original[:first.start()].count("\n") + 1
        read_until(process.stderr.fileno(), rf"fcplay: {re.escape(folder)}: sequence\.txt:{line}:\d+: "
                   r"no pattern named 'nosuch'\n", 30, "a mistake")
        if process.poll() is not None:
            fail(f"fcplay ended ({process.returncode}) after a mistake in the source")
        with open(sequence, "w") as f:   # speed 6: one pass is 61.44 s now
            f.write(original.replace(first.group(0), first.group(0)[:-2] + "6\n"))
        read_until(process.stdout.fileno(), r"playing 1/1: song \(1:01\.4\)\n", 30, "the edit")
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=30)
    if process.returncode != -signal.SIGTERM:
        fail(f"SIGTERM: exit {process.returncode}")


def mpris_case():
    """Under a private session bus: playerctl finds fcplay (org.mpris.MediaPlayer2.fcplay), reads its state
    and metadata, pauses it, seeks it (SetPosition, with its Seeked signal, and Seek) and skips to the next
    module; the sound after SetPosition is a render from that frame. A second fcplay takes .instancePID,
    --no-mpris takes no name, Quit ends playback, and without a session bus nothing is said and the sound is
    the render's."""
    missing = [tool for tool in ("playerctl", "dbus-run-session", "gdbus") if shutil.which(tool) is None]
    if missing:
        print(f"skip mpris: {', '.join(missing)} missing (scripts/packages/test.txt)")
        sys.exit(77)
    if os.environ.get("ZELVO_TEST_PRIVATE_BUS") != "1":
        env = dict(os.environ, ZELVO_TEST_PRIVATE_BUS="1")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv, env)

    capture = os.path.join(WORK, "nobus-capture.raw")
    env = disk_env(capture)
    env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent/zelvo-test/bus"
    done = subprocess.run([FCPLAY, "--seconds", "1"], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          env=env, timeout=60)
    if done.returncode != 0 or done.stderr or done.stdout != "playing 1/1: embedded song (0:51.2)\n":
        fail(f"without a session bus: exit {done.returncode}, output {done.stdout!r}, error output {done.stderr!r}")
    with open(capture, "rb") as f:
        captured = f.read()
    expect_played(captured, render(["--seconds", "1"], "nobus"), first_sound(captured), "without a session bus")

    def ctl(*args):
        done = subprocess.run(["playerctl", "-p", "fcplay"] + list(args), capture_output=True, text=True, timeout=30)
        if done.returncode != 0:
            fail(f"playerctl {' '.join(args)}: exit {done.returncode}: {done.stderr.strip()}")
        return done.stdout.strip()

    def players():
        return subprocess.run(["playerctl", "-l"], capture_output=True, text=True, timeout=30).stdout.split()

    def expect(what, get, check, seconds=10):
        end = time.monotonic() + seconds
        while True:
            value = get()
            if check(value):
                return value
            if time.monotonic() > end:
                fail(f"{what}: got {value!r}")
            time.sleep(0.1)

    paths = modules(["a.fc14", "b.fc14"])
    capture = os.path.join(WORK, "mpris-capture.raw")
    first = subprocess.Popen([FCPLAY] + paths, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=disk_env(capture))
    others = []
    try:
        expect("the name on the bus", players, lambda names: "fcplay" in names)
        expect("status", lambda: ctl("status"), lambda v: v == "Playing")
        title = ctl("metadata", "xesam:title")
        length = ctl("metadata", "mpris:length")
        if title != "a.fc14" or length != "51200000" or not ctl("metadata", "mpris:trackid"):
            fail(f"metadata: title {title!r}, length {length!r}")
        time.sleep(1.0)
        ctl("pause")
        expect("pause", lambda: ctl("status"), lambda v: v == "Paused")
        held = ctl("position")
        time.sleep(0.5)
        if ctl("position") != held:
            fail("the position moves on while paused")
        monitor = subprocess.Popen(["gdbus", "monitor", "--session", "--dest", "org.mpris.MediaPlayer2.fcplay"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        others.append(monitor)
        read_until(monitor.stdout.fileno(), r"is owned by", 10, "the signal monitor")
        ctl("position", "10")   # SetPosition: the pause holds, at the new place
        read_until(monitor.stdout.fileno(), r"Player\.Seeked \(int64 10000000,\)", 10, "the Seeked signal")
        expect("SetPosition", lambda: float(ctl("position")), lambda v: v == 10.0)
        time.sleep(0.5)
        if ctl("status") != "Paused" or float(ctl("position")) != 10.0:
            fail(f"SetPosition while paused: {ctl('status')} at {ctl('position')}, not paused at 10 s")
        ctl("play")
        expect("plays on from there", lambda: ctl("status"), lambda v: v == "Playing")
        time.sleep(1.5)
        ctl("position", "5+")   # Seek
        expect("Seek 5 s on", lambda: float(ctl("position")), lambda v: 16.0 <= v < 19.0)
        ctl("next")
        expect("Next", lambda: ctl("metadata", "xesam:title"), lambda v: v == "b.fc14")

        second = subprocess.Popen([FCPLAY, "--loops", "0"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, env=disk_env(os.path.join(WORK, "second.raw")))
        others.append(second)
        expect("a second fcplay", players, lambda names: f"fcplay.instance{second.pid}" in names)
        quiet = subprocess.Popen([FCPLAY, "--loops", "0", "--no-mpris"], stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 env=disk_env(os.path.join(WORK, "quiet.raw")))
        others.append(quiet)
        time.sleep(1.5)
        if len(players()) != 2:
            fail(f"--no-mpris: the bus has {players()}")
        subprocess.run(["gdbus", "call", "--session", "-d", "org.mpris.MediaPlayer2.fcplay", "-o",
                        "/org/mpris/MediaPlayer2", "-m", "org.mpris.MediaPlayer2.Quit"],
                       check=True, capture_output=True, timeout=30)
        out, err = first.communicate(timeout=30)
        if first.returncode != 0 or err or out != b"playing 1/2: a.fc14 (0:51.2)\nplaying 2/2: b.fc14 (0:51.2)\n":
            fail(f"Quit: exit {first.returncode}, output {out!r}, error output {err!r}")
    finally:
        for process in [first] + others:
            if process.poll() is None:
                process.kill()
                process.wait(timeout=30)
    # The sound: the song from its start, the pause's silence, then the render from frame 441000 on (for the
    # second that came before the Seek).
    with open(capture, "rb") as f:
        captured = f.read()
    rendered = render(["--seconds", "30"], "mpris")
    at = first_sound(captured)
    played = 0
    while at + played < len(captured) and played < len(rendered) and captured[at + played] == rendered[played]:
        played += 1
    played -= played % FRAME
    if played < 44100 * FRAME // 2:
        fail(f"only {played} bytes of the song's start before the pause")
    after = at + played + first_sound(captured[at + played:])
    want = rendered[441000 * FRAME:441000 * FRAME + 44100 * FRAME]
    if captured[after:after + len(want)] != want:
        fail("after SetPosition 10 s the sound is not the render's from frame 441000")


def device_case():
    missing = [tool for tool in ("pulseaudio", "pactl", "parec") if shutil.which(tool) is None]
    if missing:
        print(f"skip device {CASE}: {', '.join(missing)} missing (scripts/packages/e2e.txt)")
        sys.exit(77)
    pulse = Pulse(WORK, fail)
    pulse.start()
    if CASE == "hung":
        # The server takes the connection and answers nothing from the start: fcplay gives up on it.
        pulse.server.send_signal(signal.SIGSTOP)
        try:
            started = time.monotonic()
            done = subprocess.run([FCPLAY, "--seconds", "1"], stdin=subprocess.DEVNULL, capture_output=True,
                                  text=True, env=pulse.env, timeout=30)
            print(f"gave up after {time.monotonic() - started:.2f} s")
            if done.returncode != 1 or done.stderr != NO_DEVICE or done.stdout:
                fail(f"with the server hung: exit {done.returncode}, output {done.stdout!r}, "
                     f"error output {done.stderr!r}")
        finally:
            pulse.kill()
        return
    process = subprocess.Popen([FCPLAY, "--loops", "0"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=pulse.env)
    try:
        wait_for(lambda: pulse.streams() != "", 20, "no stream of fcplay's on the sound server", fail)
        before = pulse.record("before.raw")
        # Two seconds of sound recorded (the recorder starts late on a busy machine).
        wait_for(lambda: os.path.getsize(before) > 3 * 44100 * FRAME, 30, "the recorder got no sound", fail)
        if CASE == "stopped":
            pulse.server.send_signal(signal.SIGSTOP)
            time.sleep(1.5)
            started = time.monotonic()
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=30)
            took = time.monotonic() - started
            print(f"shutdown with the server stopped: {took:.2f} s")
            if took > 2.0:
                fail(f"fcplay took {took:.2f} s to end with the sound server stopped")
            if process.returncode != -signal.SIGTERM:
                fail(f"SIGTERM: exit {process.returncode}")
            return
        pulse.server.kill()
        pulse.server.wait(timeout=20)
        lost_at = time.monotonic()
        pulse.recorder.wait(timeout=20)
        read_until(process.stderr.fileno(), r"fcplay: sound device lost; waiting for it to come back\n", 10,
                   "the loss")
        print(f"loss said after {time.monotonic() - lost_at:.2f} s")
        time.sleep(2.0)   # the outage: the place held must not move on with it
        pulse.start()
        after = pulse.record("after.raw")
        restarted = time.monotonic()
        wait_for(lambda: pulse.streams() != "", 10, "no stream of fcplay's on the restarted server", fail)
        print(f"stream back after {time.monotonic() - restarted:.2f} s")
        wait_for(lambda: os.path.getsize(after) > 4 * 44100 * FRAME, 30, "the recorder got no sound", fail)
        if process.poll() is not None:
            fail(f"fcplay ended ({process.returncode}) after the loss")
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=30)
        pulse.recorder.terminate()
        pulse.recorder.wait(timeout=20)
        rendered = squeeze(render(["--seconds", "40"], "device"))
        with open(before, "rb") as f:
            heard_before = f.read()
        with open(after, "rb") as f:
            heard_after = f.read()
        start, frames = place_in(rendered, heard_before, "before the loss", 0, fail)
        last = start + frames   # the last frame of the render heard before the loss
        resumed, _ = place_in(rendered, heard_after, "after the return", last, fail)
        # Played on from where it stopped: give or take what the server held unheard when it died and the
        # silences while it ran short; never the outage (over 2 s).
        gap = (resumed - last) / 44100
        print(f"played on {gap:+.3f} s from the last sound heard before the loss")
        if not -0.6 <= gap <= 0.6:
            fail(f"played on {gap:+.3f} s away from where the sound stopped")
        err = process.stderr.read().decode()
        if "sound device lost" in err:
            fail(f"the loss was said more than once: {err!r}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait(timeout=20)
        pulse.kill()


os.makedirs(WORK, exist_ok=True)
{"device": device_case, "mpris": mpris_case, "sound": sound_case, "terminal": terminal_case, "nodevice": nodevice_case, "playlist": playlist_case,
 "watch": watch_case}[KIND]()
print(f"ok {KIND} {CASE}")
