#!/usr/bin/env python3
"""fcplay and fc14-build writing onto a disk that fills up: a 256 KiB tmpfs, mounted afresh for each case in
a mount namespace of the test's own (nothing reaches the host's mounts, and the mounts go with the test's
process however it ends), with the room each case leaves it. Each run must say in exactly one line which file
could not be written and why, exit with 1, and leave the tmpfs as it found it: no partial file, no
temporary, no folder of its own, and an old file of the same name byte for byte.

Usage: full_disk_test.py FCPLAY FC14_BUILD SONG_FOLDER WORKDIR   (SONG_FOLDER: assets/song)
Needs root to mount; exits with 77 (skipped) when not root or when the mount is refused.
"""
import os
import re
import shutil
import subprocess
import sys

FCPLAY, FC14_BUILD, SONG, WORK = sys.argv[1:5]
INSIDE = len(sys.argv) > 5 and sys.argv[5] == "--inside"
TMPFS_BYTES = 256 * 1024
PAGE = 4096
OLD = bytes(range(256)) * 40          # an old file of ten pages: it must stay as it was
OLD_MODULE = open(os.path.join(SONG, "zelvo_song.fc14"), "rb").read()[:4000]
SOURCE = os.path.join(SONG, "source")
MODULE = os.path.join(SONG, "zelvo_song.fc14")
NO_ROOM = 0
ALL = None                            # the empty tmpfs: a long render overflows it
NO_SPACE = "no space left on the device"

# Room: bytes left free, ALL, or ("like", FILE): the pages FILE takes when the same command runs on a disk
# with room, so that the sound fits and what is written after it does not.
# name | command ({d}: the tmpfs) | old files put there first | room | the one line expected (a regex, {d}
# for the tmpfs)
CASES = [
    ("raw overflows", [FCPLAY, "--render", "{d}/song.raw", "--seconds", "60"], {}, ALL,
     rf"fcplay: {{d}}/song\.raw: {NO_SPACE}"),
    ("wav overflows", [FCPLAY, "--render", "{d}/song.wav", "--seconds", "60"], {}, ALL,
     rf"fcplay: {{d}}/song\.wav: {NO_SPACE}"),
    ("flac overflows", [FCPLAY, "--render", "{d}/song.flac", "--seconds", "60"], {}, ALL,
     rf"fcplay: {{d}}/song\.flac: {NO_SPACE}"),
    ("ogg overflows", [FCPLAY, "--render", "{d}/song.ogg", "--seconds", "60"], {}, ALL,
     rf"fcplay: {{d}}/song\.ogg: {NO_SPACE}"),
    ("raw overflows, old file kept", [FCPLAY, "--render", "{d}/song.raw", "--seconds", "60"],
     {"song.raw": OLD}, ALL, rf"fcplay: {{d}}/song\.raw: {NO_SPACE}"),
    ("wav overflows, old file kept", [FCPLAY, "--render", "{d}/song.wav", "--seconds", "60"],
     {"song.wav": OLD}, ALL, rf"fcplay: {{d}}/song\.wav: {NO_SPACE}"),
    ("flac overflows, old file kept", [FCPLAY, "--render", "{d}/song.flac", "--seconds", "60"],
     {"song.flac": OLD}, ALL, rf"fcplay: {{d}}/song\.flac: {NO_SPACE}"),
    ("ogg overflows, old file kept", [FCPLAY, "--render", "{d}/song.ogg", "--seconds", "60"],
     {"song.ogg": OLD}, ALL, rf"fcplay: {{d}}/song\.ogg: {NO_SPACE}"),
    # No room at all: the header is the first write that fails.
    ("raw, no room", [FCPLAY, "--render", "{d}/song.raw", "--ticks", "5"], {"song.raw": OLD}, NO_ROOM,
     rf"fcplay: {{d}}/song\.raw: {NO_SPACE}"),
    ("wav, no room", [FCPLAY, "--render", "{d}/song.wav", "--ticks", "5"], {"song.wav": OLD}, NO_ROOM,
     rf"fcplay: {{d}}/song\.wav: {NO_SPACE}"),
    ("flac, no room", [FCPLAY, "--render", "{d}/song.flac", "--ticks", "5"], {"song.flac": OLD}, NO_ROOM,
     rf"fcplay: {{d}}/song\.flac: {NO_SPACE}"),
    ("ogg, no room", [FCPLAY, "--render", "{d}/song.ogg", "--ticks", "5"], {"song.ogg": OLD}, NO_ROOM,
     rf"fcplay: {{d}}/song\.ogg: {NO_SPACE}"),
    # The sound fits; its tags make libFLAC copy the whole file, and the copy does not.
    ("flac tags after the sound", [FCPLAY, "--render", "{d}/song.flac", "--seconds", "2"],
     {"song.flac": OLD}, ("like", "song.flac"), rf"fcplay: {{d}}/song\.flac: cannot write the FLAC tags: {NO_SPACE}"),
    # The sound fits; the cue sheet written after it does not, and the sound goes with it.
    ("cue sheet after the sound", [FCPLAY, "--render", "{d}/song.wav", "--seconds", "1", "--cue"],
     {}, ("like", "song.wav"), rf"fcplay: {{d}}/song\.cue: {NO_SPACE}"),
    ("a folder render takes its folder back", [FCPLAY, "--render", "{d}/out/", "--format", "wav", "--seconds", "60"],
     {}, ALL, rf"fcplay: {{d}}/out/zelvo\.wav: {NO_SPACE}"),
    ("export of the song", [FCPLAY, "--export-module", "{d}/song.fc14"], {"song.fc14": OLD_MODULE}, PAGE,
     rf"fcplay: {{d}}/song\.fc14: {NO_SPACE}"),
    ("build, no room", [FC14_BUILD, SOURCE, "{d}/song.fc14"], {}, NO_ROOM,
     r"fc14-build: cannot write {d}/song\.fc14: No space left on device"),
    # One page fits, the second does not.
    ("build, one page of room, old module kept", [FC14_BUILD, SOURCE, "{d}/song.fc14"], {"song.fc14": OLD_MODULE},
     PAGE, r"fc14-build: cannot write {d}/song\.fc14: No space left on device"),
    ("decompile, no room", [FC14_BUILD, "--decompile", MODULE, "{d}/source"], {}, NO_ROOM,
     r"fc14-build: cannot write {d}/source/\S+: No space left on device"),
    # Some of the files fit before the disk is full.
    ("decompile, room for some files", [FC14_BUILD, "--decompile", MODULE, "{d}/source"], {}, 25 * PAGE,
     r"fc14-build: cannot write {d}/source/\S+: No space left on device"),
    ("decompile into a folder there, old file kept", [FC14_BUILD, "--decompile", MODULE, "{d}/source"],
     {"source/sequence.txt": b"old\n", "source/samples/sample-0.wav": OLD}, 25 * PAGE,
     r"fc14-build: cannot write {d}/source/\S+: No space left on device"),
]


def skip(message):
    print(f"skip: {message}")
    sys.exit(77)


def outside():
    """Runs this script again in a mount namespace of its own."""
    if shutil.which("unshare") is None:
        skip("unshare (util-linux) is missing")
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        skip(f"no mount namespace here: {probe.stderr.strip()}")
    done = subprocess.run(["unshare", "--mount", "--propagation", "private", sys.executable, __file__, FCPLAY,
                           FC14_BUILD, SONG, WORK, "--inside"])
    sys.exit(done.returncode)


def mount(point):
    os.makedirs(point, exist_ok=True)
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={TMPFS_BYTES},mode=0755", "zelvo-full-disk", point],
                          capture_output=True, text=True)
    if done.returncode != 0:
        skip(f"a tmpfs cannot be mounted here: {done.stderr.strip()}")


def snapshot(top):
    """Every folder and file under top with the bytes of each file."""
    found = {}
    for folder, folders, files in os.walk(top):
        for name in folders:
            found[os.path.relpath(os.path.join(folder, name), top) + "/"] = None
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                found[os.path.relpath(os.path.join(folder, name), top)] = f.read()
    return found


def leave_room(top, room):
    """Fills the tmpfs with a file of its own, then gives back room bytes (whole pages)."""
    filler = os.path.join(top, "filler")
    with open(filler, "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * PAGE)
        except OSError:
            pass
    size = os.path.getsize(filler)
    pages = -(-room // PAGE)
    if pages * PAGE > size:
        raise SystemExit(f"FAIL: the tmpfs has no {pages} pages to give back")
    os.truncate(filler, size - pages * PAGE)


def run(command, top):
    return subprocess.run([part.replace("{d}", top) for part in command], capture_output=True, text=True,
                          timeout=300)


def room_of(name, command, room):
    """The room a case leaves: its figure, or the pages its file takes when written on the real disk."""
    if not isinstance(room, tuple):
        return room
    reference = os.path.join(WORK, "reference", re.sub(r"\W+", "-", name))
    shutil.rmtree(reference, ignore_errors=True)
    os.makedirs(reference)
    done = run(command, reference)
    if done.returncode != 0:
        raise SystemExit(f"FAIL {name}: the same run with room failed ({done.returncode}): {done.stderr.strip()}")
    size = os.path.getsize(os.path.join(reference, room[1]))
    return -(-size // PAGE) * PAGE


def check(name, command, old, room, expected, point):
    """Runs one case on a fresh tmpfs; what went wrong, or None."""
    room = room_of(name, command, room)
    mount(point)
    try:
        for path, data in old.items():
            os.makedirs(os.path.dirname(os.path.join(point, path)), exist_ok=True)
            with open(os.path.join(point, path), "wb") as f:
                f.write(data)
        if room is not ALL:
            leave_room(point, room)
        before = snapshot(point)
        done = run(command, point)
        after = snapshot(point)
    finally:
        subprocess.run(["umount", point], check=True)
    said = done.stdout + done.stderr
    problems = []
    if done.returncode != 1:
        problems.append(f"exit code {done.returncode}, want 1")
    if said.count("\n") != 1 or not re.fullmatch(expected.replace("{d}", re.escape(point)) + "\n", said):
        problems.append(f"said {said!r}, want one line matching {expected.replace('{d}', point)!r}")
    left = sorted(set(after) - set(before))
    if left:
        problems.append(f"left behind {left}")
    changed = sorted(path for path in before if after.get(path, b"gone") != before[path])
    if changed:
        problems.append(f"changed or removed {changed}")
    return "; ".join(problems) or None


def inside():
    point = os.path.join(WORK, "tmpfs")
    failures = 0
    for name, command, old, room, expected in CASES:
        problem = check(name, command, old, room, expected, point)
        print(f"{'FAIL' if problem else 'ok  '} {name}" + (f": {problem}" if problem else ""))
        failures += problem is not None
    print(f"{len(CASES) - failures} of {len(CASES)} cases passed")
    sys.exit(1 if failures else 0)


if INSIDE:
    inside()
else:
    if os.geteuid() != 0:
        skip("mounting a tmpfs needs root")
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    outside()
