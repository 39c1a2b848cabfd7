#!/usr/bin/env python3
"""fcplay.exe's keys in a console, under Wine on a pseudo-terminal (Wine's console turns the terminal's
bytes into the console input events that fcplay.exe reads with ReadConsoleInput).

Each case starts fcplay.exe playing until stopped, waits for its status block, sends its keys and
expects the exit code; the terminal's settings afterwards equal those before (the console's modes given
back on every way out, which Wine's console hands on to the terminal).

Prints one line per case, "PASS name: ..." or "FAIL name: ...", as wine_check does.
Usage: console_keys.py FCPLAY.EXE
"""
import os
import pty
import select
import signal
import sys
import termios
import time

# name, keys sent once the block is up (with a pause between them), the exit code wanted (as the low byte
# Wine passes on). Ctrl-C (0x03) is a signal: the console's control handler, and the code Windows gives a
# program that Ctrl-C ended (0xC000013A). Esc alone is not among them: Wine's terminal console holds a
# lone ESC byte as the start of a sequence and never hands it on.
CASES = [
    ("q", [b" ", b" ", b"q"], 0),
    ("arrows-mute-next", [b"\x1b[C", b"\x1b[A", b"1", b"n"], 0),   # n past the last module ends the list
    ("ctrl-c", [b"\x1b[A", b"\x03"], 0xC000013A & 0xFF),
]


def read_until(fd, want, seconds):
    """Reads the terminal until `want` shows up or the time is over; returns what came."""
    seen = b""
    end = time.monotonic() + seconds
    while want not in seen and time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                break
    return seen


def run_case(exe, name, keys, code_wanted):
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp("wine", ["wine", exe, "--loops", "0"])
    try:
        before = termios.tcgetattr(fd)
        seen = read_until(fd, b"q quit", 40)   # the status block ends with its keys
        if b"q quit" not in seen:
            return False, "no status block within 40 s: %r" % seen[-300:]
        for key in keys:
            os.write(fd, key)
            time.sleep(0.6)
        end = time.monotonic() + 10
        status = None
        while status is None and time.monotonic() < end:
            read_until(fd, b"\0", 0.2)   # keep the terminal drained
            done, status_word = os.waitpid(pid, os.WNOHANG)
            if done != 0:
                status = status_word
        if status is None:
            return False, "still running 10 s after its keys"
        code = os.waitstatus_to_exitcode(status)
        after = termios.tcgetattr(fd)
        if code != code_wanted:
            return False, "exit code %d, want %d" % (code, code_wanted)
        if after != before:
            return False, "the terminal's settings differ after the run"
        return True, "exit code %d, the terminal as it was" % code
    finally:
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(fd)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    failed = 0
    for name, keys, code in CASES:
        ok, what = run_case(sys.argv[1], name, keys, code)
        print("%s keys-%s: %s" % ("PASS" if ok else "FAIL", name, what), flush=True)
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
