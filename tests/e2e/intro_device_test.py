#!/usr/bin/env python3
"""The intro on a private Xvfb screen with a real PulseAudio server of the test's own as its sound device.

  lost     the server is killed while the intro plays: the intro plays on (silent); the server is started
           again: the intro's stream is back within a few seconds, and what it plays from then on is the
           song as fcplay renders it, from the point the music has reached meanwhile (not where it stopped).
           A SIGTERM then ends it with 0 within 2 s.
  stopped  the server is stopped with SIGSTOP while the intro plays: a SIGTERM still ends it with 0 within 2 s.
  hung     the server is stopped with SIGSTOP before the intro starts (its socket takes the connection, nothing
           answers): the intro gives up on the device, runs silent and says so in one line while the server
           still hangs; a SIGTERM ends it with 0 within 2 s.
  late     no server yet when the intro starts: it runs silent and says so in one line; the server is started
           a few seconds later: the intro's stream appears within a few seconds, and what it plays from then
           on is the song as fcplay renders it from the point the music has reached since the start.

Usage: intro_device_test.py ZELVO FCPLAY WORKDIR CASE
"""
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pulse_session import FRAME, Pulse, place_in, squeeze, wait_for  # noqa: E402

ZELVO, FCPLAY, WORK, CASE = sys.argv[1:5]
RATE = 44100
SILENT = "no sound device: the intro runs silent"


def fail(message):
    print(f"FAIL intro device {CASE}: {message}")
    sys.exit(1)


def start_xvfb():
    """A private 800x600x16 screen; its display name."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x16", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    end = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < end:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        fail("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


# How much slower this build runs than a plain one (a sanitizer build says so): time bounds stretch with it.
TIME_SCALE = float(os.environ.get("ZELVO_TIME_SCALE", "1"))


def ended_within(process, seconds):
    """Sends SIGTERM and waits; the time it took."""
    seconds *= TIME_SCALE
    started = time.monotonic()
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        fail("the intro did not end within 30 s of a SIGTERM")
    took = time.monotonic() - started
    print(f"ended {took:.2f} s after the SIGTERM")
    if took > seconds:
        fail(f"the intro took {took:.2f} s to end, over {seconds} s")
    if process.returncode != 0:
        fail(f"exit code {process.returncode}")


def said_silent(err):
    """True once the intro has said on its error output that it runs silent."""
    with open(err) as f:
        return SILENT in f.read()


def rendered_song():
    """The song's first 40 s as fcplay renders it, squeezed (its silent frames left out, as in a recording)."""
    reference = os.path.join(WORK, "reference.raw")
    done = subprocess.run([FCPLAY, "--render", reference, "--seconds", "40"], capture_output=True, timeout=120)
    if done.returncode != 0:
        fail(f"fcplay could not render the song: {done.stderr!r}")
    with open(reference, "rb") as f:
        return squeeze(f.read())


def hung(pulse, env):
    """The case hung: the server hangs from before the intro's start to its end."""
    err = os.path.join(WORK, "err.txt")
    pulse.start()
    pulse.server.send_signal(signal.SIGSTOP)
    intro = subprocess.Popen([ZELVO, "--window"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=open(err, "w"))
    try:
        wait_for(lambda: said_silent(err) or intro.poll() is not None, 10 * TIME_SCALE,
                 "the intro did not say that it runs silent while its sound server hangs", fail)
        time.sleep(1.5)   # a look or two for the device, which is still busy with the hung one
        if intro.poll() is not None:
            fail(f"the intro ended ({intro.returncode}) while its sound server hangs")
        ended_within(intro, 2.0)
        with open(err) as f:
            said = f.read()
        if said != SILENT + "\n":
            fail(f"the error output holds more or less than our one line: {said!r}")
    finally:
        if intro.poll() is None:
            intro.kill()
            intro.wait(timeout=20)
        pulse.server.send_signal(signal.SIGCONT)


def late(pulse, env):
    """The case late: the intro starts without a server, which comes some seconds later."""
    err = os.path.join(WORK, "err.txt")
    intro = subprocess.Popen([ZELVO, "--window"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=open(err, "w"))
    try:
        wait_for(lambda: said_silent(err) or intro.poll() is not None, 30 * TIME_SCALE,
                 "the intro did not say that it runs silent", fail)
        silent = time.monotonic()   # about when the music started, unheard
        time.sleep(3.0)
        if intro.poll() is not None:
            fail(f"the intro ended ({intro.returncode}) without a sound server")
        pulse.start()
        started = time.monotonic()
        after = pulse.record("after.raw")
        wait_for(lambda: pulse.streams() != "", 5 * TIME_SCALE, "no stream of the intro's on the server started late",
                 fail)
        back = time.monotonic()
        print(f"stream there {back - started:.2f} s after the server came up, {back - silent:.2f} s into the music")
        wait_for(lambda: os.path.getsize(after) > 4 * RATE * FRAME, 30, "the recorder got no sound", fail)
        ended_within(intro, 2.0)
        pulse.recorder.terminate()
        pulse.recorder.wait(timeout=20)
        with open(err) as f:
            said = f.read()
        if said != SILENT + "\n":
            fail(f"the error output holds more or less than our one line: {said!r}")
        rendered = rendered_song()
        with open(after, "rb") as f:
            heard = f.read()
        # Heard from where the music has reached since it started unheard (give or take the 400 ms the
        # stream renders ahead, the look for the device once a second and a busy machine), not from its start.
        played = back - silent
        frame, _ = place_in(rendered, heard, "from the server started late", int(played * RATE), fail)
        resumed = frame / RATE
        print(f"heard from {resumed:.2f} s of the song, {played:.2f} s after the music started")
        if not played - 1.5 <= resumed <= played + 1.0:
            fail(f"heard from {resumed:.2f} s of the song when the music had played {played:.2f} s")
    finally:
        if intro.poll() is None:
            intro.kill()
            intro.wait(timeout=20)


def main():
    missing = [tool for tool in ("pulseaudio", "pactl", "parec", "Xvfb") if shutil.which(tool) is None]
    if missing:
        print(f"skip: {', '.join(missing)} missing (scripts/packages/e2e.txt)")
        sys.exit(77)
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    xvfb, display = start_xvfb()
    pulse = Pulse(WORK, fail)
    intro = None
    try:
        env = dict(pulse.env)
        env["DISPLAY"] = display
        env.pop("SDL_VIDEODRIVER", None)
        if CASE == "late":
            late(pulse, env)
            return
        if CASE == "hung":
            hung(pulse, env)
            return
        pulse.start()
        intro = subprocess.Popen([ZELVO, "--window"], env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=open(os.path.join(WORK, "err.txt"), "w"))
        wait_for(lambda: pulse.streams() != "", 30, "no stream of the intro's on the sound server", fail)
        before = pulse.record("before.raw")
        wait_for(lambda: os.path.getsize(before) > 3 * RATE * FRAME, 30, "the recorder got no sound", fail)
        if CASE == "stopped":
            pulse.server.send_signal(signal.SIGSTOP)
            time.sleep(1.5)
            ended_within(intro, 2.0)
            return
        pulse.server.kill()
        pulse.server.wait(timeout=20)
        killed = time.monotonic()
        pulse.recorder.wait(timeout=20)
        time.sleep(3.0)   # the outage: the music goes on meanwhile
        if intro.poll() is not None:
            fail(f"the intro ended ({intro.returncode}) when its sound server went away")
        pulse.start()
        after = pulse.record("after.raw")
        wait_for(lambda: pulse.streams() != "", 10, "no stream of the intro's on the restarted server", fail)
        back = time.monotonic()
        print(f"stream back {back - killed:.2f} s after the server was killed")
        wait_for(lambda: os.path.getsize(after) > 4 * RATE * FRAME, 30, "the recorder got no sound", fail)
        ended_within(intro, 2.0)
        pulse.recorder.terminate()
        pulse.recorder.wait(timeout=20)
        rendered = rendered_song()
        with open(before, "rb") as f:
            heard_before = f.read()
        with open(after, "rb") as f:
            heard_after = f.read()
        start, frames = place_in(rendered, heard_before, "before the loss", 0, fail)
        stopped = start + frames   # the last frame of the render heard before the loss
        # The music went on while silent: it plays on about as far past where the sound stopped as the
        # time without a server (give or take the 400 ms the stream renders ahead, the look for the device
        # once a second and a busy machine), not where it stopped.
        outage = back - killed
        resumed, _ = place_in(rendered, heard_after, "after the return", stopped + int(outage * RATE), fail)
        moved = (resumed - stopped) / RATE
        print(f"played on {moved:.2f} s of the song past where the sound stopped, {outage:.2f} s without a server")
        if not outage - 1.5 <= moved <= outage + 1.0:
            fail(f"played on {moved:.2f} s past where the sound stopped after {outage:.2f} s without a server")
    finally:
        if intro is not None and intro.poll() is None:
            intro.kill()
            intro.wait(timeout=20)
        pulse.kill()
        xvfb.terminate()
        xvfb.wait(timeout=20)
    print(f"ok intro device {CASE}")


main()
