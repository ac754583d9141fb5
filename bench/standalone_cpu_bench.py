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
its own (Xvfb through the end-to-end harness in tests/e2e); fifo_audio.py beside it.
"""

import os
import sys
import tempfile
import time

from fifo_audio import BLOCK, SAMPLE_RATE, FifoApp
from brelk_e2e import wait_for  # found through fifo_audio's path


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


def resize(app, width, height, attempts=3):
    """Drags the editor's corner to width x height (its limits and aspect decide what it
    becomes); a drag a loaded machine cut short is made again."""
    rect = app.editor_rect()
    for _ in range(attempts):
        if abs(rect.width - width) <= 2 and abs(rect.height - height) <= 2:
            break
        app.resize_editor(width, height)
        rect = app.settled_editor_rect()
    return rect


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
                rect = resize(app, width, height)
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
