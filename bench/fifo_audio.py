"""The standalone app with audio and no sound card: ALSA's `file` plug-in reads its capture
side from a FIFO that a thread here fills with fresh stereo noise at real-time pace (48 kHz,
blocks of 512); its playback side is discarded. Used by the benchmark and screenshot
scripts beside it; the app runs through the end-to-end harness in tests/e2e, under a
temporary HOME that holds the ~/.asoundrc and the app's settings.
"""

import os
import random
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from brelk_e2e import BrelkApp, juce_base64, plugin_state  # noqa: E402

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


def quarter_scale(random_bytes):
    """Random bytes as S16 samples are full-scale noise: kept to a quarter of full scale."""
    noise = bytearray(random_bytes)
    for i in range(1, len(noise), 2):
        noise[i] = (noise[i] & 0x3f) | (0xc0 if noise[i] & 0x20 else 0)
    return noise


class NoiseFifo:
    """Keeps the FIFO open for writing (the app's open of it waits for a writer) and,
    while fed, writes a block of fresh noise every block period. Fed from the start: the
    app's audio thread reads the FIFO, and one that waits for data while the app sets its
    device up or quits gets killed."""

    def __init__(self, path, seed=None):
        self.path = path
        # A seed makes the noise the same from run to run.
        self._seed = seed
        self._random = random.Random(seed) if seed is not None else None
        os.mkfifo(path)
        self._fd = None
        self._feeding = threading.Event()
        self._feeding.set()
        self._stop = threading.Event()
        self._noise_left = None   # blocks of noise still to feed, or None: no end
        self._repeat = None       # a period of noise played over and over (noise_for)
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
            # Fresh noise every block.
            size = BLOCK * BYTES_PER_FRAME
            if self._repeat is not None:
                noise = self._repeat[(self.blocks % 2) * size:][:size]
            else:
                noise = quarter_scale(self._random.randbytes(size) if self._random else os.urandom(size))
            try:
                os.write(self._fd, noise)
            except BrokenPipeError:
                # The app closed its device (to probe it, to set it up again, or to quit):
                # wait for it to open it again.
                os.close(self._fd)
                self._fd = None
                if self._stop.is_set():
                    return
                self._fd = os.open(self.path, os.O_WRONLY)
                next_time = time.monotonic()
                continue
            self.blocks += 1
            if self._noise_left is not None:
                self._noise_left -= 1
                if self._noise_left == 0:
                    self._feeding.clear()
            next_time += period
            delay = next_time - time.monotonic()
            if delay > 0:
                time.sleep(delay)

    def noise_for(self, blocks, repeating=False):
        """Exactly this many blocks of noise, then nothing. Repeating: one period of 1024
        samples played over and over, whose spectrum the analysers see alike whichever
        sample their frames start at (a picture of it is the same in every run)."""
        self._repeat = None
        if repeating:
            self._repeat = quarter_scale(random.Random(self._seed).randbytes(2 * BLOCK * BYTES_PER_FRAME))
        self._noise_left = blocks
        self._feeding.set()

    def blocks_left(self):
        return self._noise_left or 0

    def feed(self, on):
        if on:
            self._feeding.set()
        else:
            self._feeding.clear()

    def close(self):
        self._stop.set()
        self._feeding.set()
        # A writer waiting for the app to open the FIFO again is let go by a reader of our own.
        try:
            os.close(os.open(self.path, os.O_RDONLY | os.O_NONBLOCK))
        except OSError:
            pass
        self._thread.join(timeout=5)
        if self._fd is not None:
            os.close(self._fd)


class FifoApp(BrelkApp):
    """The app with ~/.asoundrc and its audio settings (and the plug-in parameters given)
    written before it starts; `fifo` feeds it."""

    def __init__(self, app_path, fifo_dir, parameters=None, seed=None):
        super().__init__(app_path, parameters={})
        self.fifo_dir = fifo_dir
        self.plugin_parameters = parameters or {}
        self.seed = seed
        self.fifo = None

    def _write_settings(self, parameters):
        config = os.path.join(self.home, ".config")
        os.makedirs(config, exist_ok=True)
        state = ""
        if self.plugin_parameters:
            state = f'  <VALUE name="filterState" val="{juce_base64(plugin_state(self.plugin_parameters))}"/>\n'
        with open(os.path.join(config, "Brelk EQ.settings"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n' + state + SETTINGS_EXTRA + '</PROPERTIES>\n')
        self.fifo = NoiseFifo(os.path.join(self.fifo_dir, "capture.fifo"), self.seed)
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
