#!/usr/bin/env python3
"""Pictures of the standalone app's editor with audio, for comparing two builds by eye
and by numbers: at each size, the app with a few bands set (tests/e2e/screenshot.py's
showcase) is fed noise through ALSA (fifo_audio.py), and the editor is grabbed from the
virtual screen (ImageMagick's `import -window root`) twice:

    live-WxH.png   while fresh noise plays (the traces caught wherever they are)
    still-WxH.png  after a period of noise repeated for a few seconds has ended and the
                   display has come to rest: the same in every run of the same build,
                   but for the dynamic band's pulsing ring

    editor_screenshots.py APP OUTPUT_DIR [WIDTHxHEIGHT ...]   (default: 900x525 1400x820 2390x1400)

A size is asked of the editor's resize corner; its limits and fixed aspect decide what it
becomes (900 x 525 gives 900 x 527).
"""

import os
import sys
import tempfile
import time

from fifo_audio import FifoApp
from brelk_e2e import wait_for  # found through fifo_audio's path
from standalone_cpu_bench import resize

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from screenshot import SHOWCASE  # noqa: E402

SEED = 20260518
NOISE_BLOCKS = 400   # 4.3 s at 48 kHz, of each kind


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    app_path, output = sys.argv[1], os.path.abspath(sys.argv[2])
    sizes = [tuple(int(v) for v in s.split("x")) for s in sys.argv[3:]] or [(900, 525), (1400, 820), (2390, 1400)]
    os.makedirs(output, exist_ok=True)

    for width, height in sizes:
        with tempfile.TemporaryDirectory(prefix="brelk-fifo-") as fifo_dir:
            with FifoApp(app_path, fifo_dir, parameters=SHOWCASE, seed=SEED) as app:
                app.wait_for_editor_size(1400, 820)
                resize(app, width, height)
                # Away from the controls, so no hover state or tooltip shows.
                app.move_screen(app.screen[0] - 1, app.screen[1] - 1)
                time.sleep(1)
                app.fifo.noise_for(NOISE_BLOCKS)
                time.sleep(NOISE_BLOCKS * 512 / 48000 * 0.75)
                rect = app.editor_rect()
                name = f"{rect.width}x{rect.height}.png"
                app.screenshot().crop(rect, os.path.join(output, "live-" + name))
                wait_for(lambda: app.fifo.blocks_left() == 0, "the noise to end")
                app.fifo.noise_for(NOISE_BLOCKS, repeating=True)
                wait_for(lambda: app.fifo.blocks_left() == 0, "the repeated noise to end")
                # The meters' readouts settle a few seconds after their input stops.
                time.sleep(8)
                app.screenshot().crop(app.editor_rect(), os.path.join(output, "still-" + name))
                print(f"{output}: {name}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
