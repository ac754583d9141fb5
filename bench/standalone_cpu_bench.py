#!/usr/bin/env python3
"""CPU cost of the standalone app as a user runs it: the real app on a virtual X display,
its editor at each size asked for, the pointer away from it, nothing touched; idle (no
audio reaches it) and with audio. Audio reaches the app without a sound card through
ALSA's `file` plug-in: its capture side reads a FIFO that this script fills with fresh
stereo noise at real-time pace (48 kHz, blocks of 512), its playback side is discarded.

Reported per case: the app process's CPU time (every thread) over the span, as a share
of one core, and how many audio blocks the app took from the FIFO.

    standalone_cpu_bench.py APP [SECONDS [WIDTHxHEIGHT ...]]   (default: 20 1400x820 2390x1400)

Runs under a temporary HOME (its ~/.asoundrc and the app's settings), on a display of
its own (Xvfb through the end-to-end harness in tests/e2e).
"""

import os
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from brelk_e2e import BrelkApp, wait_for  # noqa: E402

SAMPLE_RATE = 48000
BLOCK = 512
CHANNELS = 2
BYTES_PER_FRAME = 2 * CHANNELS  # S16_LE

# Capture from the FIFO (through a plug that converts to whatever the app asks for),
# playback discarded; "default" is the device the app opens.
ASOUNDRC = """
pcm.!default {{
    type asym
    playback.pcm "null"
    capture.pcm "brelk_fifo"
}}
pcm.brelk_fifo {{
    type plug
    slave {{ pcm "brelk_fifo_raw" format S16_LE rate {rate} channels {channels} }}
}}
pcm.brelk_fifo_raw {{
    type file
    slave.pcm "null"
    file "/dev/null"
    infile "{fifo}"
    format "raw"
}}
"""

# The app opens ALSA's default device for input and output at 48 kHz in blocks of 512,
# with its input not muted.
SETTINGS_EXTRA = (
    '  <VALUE name="audioSetup">\n'
    '    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Default ALSA Output"\n'
    '                 audioInputDeviceName="Default ALSA Input" audioDeviceRate="48000.0"\n'
    '                 audioDeviceBufferSize="512"/>\n'
    '  </VALUE>\n'
    '  <VALUE name="shouldMuteInput" val="0"/>\n'
)


class NoiseFifo:
    """Keeps the FIFO open for writing (the app's open of it waits for a writer) and,
    while fed, writes a block of fresh noise every block period. Fed from the start: the
    app's audio thread reads the FIFO, and one that waits for data while the app sets its
    device up or quits gets killed."""

    def __init__(self, path):
        self.path = path
        os.mkfifo(path)
        self._fd = None
        self._feeding = threading.Event()
        self._feeding.set()
        self._stop = threading.Event()
        self.blocks = 0
        self._thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self._thread.start()

    def _run(self):
        self._fd = os.open(self.path, os.O_WRONLY)  # waits until the app opens it
        period = BLOCK / SAMPLE_RATE
        next_time = time.monotonic()
        while not self._stop.is_set():
            if not self._feeding.is_set():
                self._feeding.wait(0.1)
                next_time = time.monotonic()
                continue
            # Fresh noise every block: random bytes are full-scale S16 noise, kept at a
            # quarter of full scale.
            noise = bytearray(os.urandom(BLOCK * BYTES_PER_FRAME))
            for i in range(1, len(noise), 2):
                noise[i] = (noise[i] & 0x3f) | (0xc0 if noise[i] & 0x20 else 0)
            try:
                os.write(self._fd, noise)
            except BrokenPipeError:  # the app has quit
                return
            self.blocks += 1
            next_time += period
            delay = next_time - time.monotonic()
            if delay > 0:
                time.sleep(delay)

    def feed(self, on):
        if on:
            self._feeding.set()
        else:
            self._feeding.clear()

    def close(self):
        self._stop.set()
        self._feeding.set()
        self._thread.join(timeout=5)
        if self._fd is not None:
            os.close(self._fd)


def cpu_seconds(pid):
    """The scheduler's count of the time every thread of the process has run
    (/proc/PID/task/TID/schedstat): /proc/PID/stat's utime and stime are timer-tick
    samples, which miss most of the short bursts an idle editor's threads run in."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total * 1.0e-9


def tick_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime, the 14th and 15th fields (counted from the pid).
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(pid, seconds):
    """Shares of one core over the span: the scheduler's count, and /proc/PID/stat's."""
    start = cpu_seconds(pid), tick_cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start[2]
    return (100.0 * (cpu_seconds(pid) - start[0]) / elapsed, 100.0 * (tick_cpu_seconds(pid) - start[1]) / elapsed)


class FifoApp(BrelkApp):
    """The app with ~/.asoundrc and its audio settings written before it starts."""

    def __init__(self, app_path, fifo_dir):
        super().__init__(app_path, parameters={})
        self.fifo_dir = fifo_dir
        self.fifo = None

    def _write_settings(self, parameters):
        config = os.path.join(self.home, ".config")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "Brelk EQ.settings"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n' + SETTINGS_EXTRA + '</PROPERTIES>\n')
        self.fifo = NoiseFifo(os.path.join(self.fifo_dir, "capture.fifo"))
        with open(os.path.join(self.home, ".asoundrc"), "w", encoding="utf-8") as f:
            f.write(ASOUNDRC.format(rate=SAMPLE_RATE, channels=CHANNELS, fifo=self.fifo.path))
        self.fifo.start()

    def start(self):
        self.parameters = {"_": 0}  # makes the harness write the settings above
        super().start()

    def stop(self):
        if self.fifo is not None:
            self.fifo.feed(True)
        super().stop()
        if self.fifo is not None:
            self.fifo.close()


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    app_path = sys.argv[1]
    span = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
    sizes = [tuple(int(v) for v in s.split("x")) for s in sys.argv[3:]] or [(1400, 820), (2390, 1400)]

    print(f"CPU time as a share of one core over {span:.0f} s per case")
    with tempfile.TemporaryDirectory(prefix="brelk-fifo-") as fifo_dir:
        with FifoApp(app_path, fifo_dir) as app:
            pid = app._app.pid
            for width, height in sizes:
                rect = app.editor_rect()
                if (rect.width, rect.height) != (width, height):
                    app.resize_editor(width, height)
                    rect = wait_for(lambda: app.editor_rect() if app.editor_rect() != rect else None,
                                    "the editor to resize")
                app.move_screen(app.screen[0] - 1, app.screen[1] - 1)
                # Idle: the audio thread waits on the empty FIFO, nothing reaches the processor.
                app.fifo.feed(False)
                time.sleep(2)
                idle = measure(pid, span)
                app.fifo.feed(True)
                time.sleep(2)
                before = app.fifo.blocks
                with_audio = measure(pid, span)
                fed = app.fifo.blocks - before
                print(f"standalone {rect.width:4d} x {rect.height:4d}  idle:       process {idle[0]:6.2f} %"
                      f"  (/proc/PID/stat: {idle[1]:.2f} %)", flush=True)
                print(f"standalone {rect.width:4d} x {rect.height:4d}  with audio: process {with_audio[0]:6.2f} %"
                      f"  (/proc/PID/stat: {with_audio[1]:.2f} %)"
                      f"  ({fed} blocks of {BLOCK} taken, {fed * BLOCK / SAMPLE_RATE / span * 100:.0f} % of real time)",
                      flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
