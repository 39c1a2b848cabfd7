"""A PulseAudio server of a test's own, with a null sink whose monitor is recorded, and the matching of
what was recorded against a render (for the live tests of a sound device that goes away)."""
import os
import signal
import subprocess
import time

FRAME = 4   # bytes of one stereo 16-bit frame


def first_sound(data):
    """Byte offset of the first frame that is not silent (len(data) when all are)."""
    for at in range(0, len(data) - FRAME + 1, FRAME):
        if data[at:at + FRAME] != b"\0" * FRAME:
            return at
    return len(data)


class Pulse:
    """A PulseAudio server of the test's own with a null sink "zelvo" (44100 Hz s16le stereo), its socket and
    cookie inside the work folder, and a recorder of the sink's monitor."""

    def __init__(self, work, fail):
        self.work, self.fail = work, fail
        self.runtime = os.path.join(self.work, "pulse-runtime")
        self.home = os.path.join(self.work, "pulse-home")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        os.makedirs(self.home, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        self.env = dict(os.environ)
        self.env.update({"XDG_RUNTIME_DIR": self.runtime, "HOME": self.home, "SDL_AUDIODRIVER": "pulseaudio",
                         "PULSE_SERVER": "unix:" + os.path.join(self.runtime, "pulse", "native")})
        self.env.pop("DISPLAY", None)
        self.server = None
        self.recorder = None
        self.starts = 0

    def start(self):
        self.starts += 1
        log = os.path.join(self.work, f"pulse-{self.starts}.log")
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             "-L", "module-native-protocol-unix auth-anonymous=1",
             "-L", "module-null-sink sink_name=zelvo rate=44100 channels=2 format=s16le",
             "--log-target=file:" + log], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: self.pactl("info") is not None, 20, "the sound server did not come up", self.fail)

    def pactl(self, *args):
        done = subprocess.run(["pactl"] + list(args), env=self.env, capture_output=True, text=True, timeout=20)
        return done.stdout if done.returncode == 0 else None

    def streams(self):
        return (self.pactl("list", "short", "sink-inputs") or "").strip()

    def record(self, name):
        path = os.path.join(self.work, name)
        # Raw to standard output: written as it comes, also when the server dies under it.
        with open(path, "wb") as out:
            self.recorder = subprocess.Popen(
                ["parec", "-d", "zelvo.monitor", "--format=s16le", "--rate=44100", "--channels=2", "--raw",
                 "--latency-msec=20"], env=self.env, stdout=out, stderr=subprocess.DEVNULL)
        return path

    def kill(self):
        for process in (self.recorder, self.server):
            if process and process.poll() is None:
                process.send_signal(signal.SIGCONT)
                process.kill()
                process.wait(timeout=20)
        self.recorder = self.server = None


def wait_for(condition, seconds, what, fail):
    """Polls condition until it holds; fail(what) after seconds."""
    end = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > end:
            fail(what)
        time.sleep(0.05)


def squeeze(data):
    """The frames of data that are not silent, and for each its frame number in data. The sink's monitor
    gets silence wherever the server ran short of sound on a busy machine; the sound itself is unchanged."""
    kept, frames = bytearray(), []
    for at in range(0, len(data) - FRAME + 1, FRAME):
        frame = data[at:at + FRAME]
        if frame != b"\0" * FRAME:
            kept += frame
            frames.append(at // FRAME)
    return bytes(kept), frames


# A busy server drops sound that came too late: pieces of up to a few hundred frames go missing from the
# recording, at the client's write boundaries. The sound heard must be the render's in order, with at most
# this many pieces left out, each at most this long: far less than a block of the stream (8820 frames), so a
# block lost by the player still fails.
MOST_DROPS = 32
LONGEST_DROP = 2205 * FRAME   # 50 ms
PROBE = 256 * FRAME            # what is looked for again in the render after a drop


def common_prefix(a, a_at, b, b_at):
    """Bytes that a from a_at and b from b_at have in common at their start, in whole frames."""
    n, step = 0, 65536
    while a_at + n < len(a) and b_at + n < len(b):
        x, y = a[a_at + n:a_at + n + step], b[b_at + n:b_at + n + step]
        if x == y and len(x) == step:
            n += step
            continue
        m = 0
        while m < min(len(x), len(y)) and x[m] == y[m]:
            m += 1
        n += m
        break
    return n - n % FRAME


def follow(render, kept, at):
    """Walks the sound kept through the render from byte at: the render's byte where it ends, or None when
    it leaves the render other than by short drops."""
    pos, drops = 0, 0
    while True:
        n = common_prefix(kept, pos, render, at)
        pos, at = pos + n, at + n
        if pos >= len(kept):
            return at
        if drops == MOST_DROPS:
            return None
        probe = kept[pos:pos + PROBE]
        found = render.find(probe, at + FRAME, at + LONGEST_DROP + len(probe))
        while found >= 0 and found % FRAME != 0:
            found = render.find(probe, found + 1, at + LONGEST_DROP + len(probe))
        if found < 0:
            return None
        drops, at = drops + 1, found


def place_in(rendered, captured, what, near, fail):
    """The frame of the render where the sound captured begins, and the frames of the render it spans: the
    sound captured (its silences aside) is found in the render, whole but for short pieces a busy server
    dropped, at the place nearest frame near where the render has it more than once."""
    render_kept, render_frames = rendered
    kept, _ = squeeze(captured)
    if len(kept) < 44100 * FRAME:
        fail(f"{what}: {len(kept) // FRAME} frames of sound heard, want a second at least")
    places = []
    at = render_kept.find(kept[:8192])
    while at >= 0:
        if at % FRAME == 0:
            end = follow(render_kept, kept, at)
            if end is not None:
                first = render_frames[at // FRAME]
                places.append((first, render_frames[end // FRAME - 1] - first + 1))
        at = render_kept.find(kept[:8192], at + 1)
    if not places:
        fail(f"{what}: the sound heard is not the render's")
    return min(places, key=lambda place: abs(place[0] - near))
