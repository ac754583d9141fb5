"""End-to-end harness for the Brelk EQ standalone app.

Starts the app on a private virtual X display with HOME in a temporary folder, finds the
editor on screen, maps the editor's 1200 x 700 design units to screen points, drives the
mouse and keyboard with xdotool, grabs screenshots with ImageMagick and reads the band
parameters back from the instance file the open editor publishes. See README.md.
"""

import ctypes
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
from collections import namedtuple

DESIGN_WIDTH = 1200
DESIGN_HEIGHT = 700
DEFAULT_TIMEOUT = 120  # seconds; loaded machines start the app and paint slowly
SKIP_EXIT_CODE = 77

# The editor's gold outline, drawn over everything along its edge.
OUTLINE_COLOUR = (0x7A, 0x53, 0x1F)

# A tooltip in the editor's look (JUCE's LookAndFeel_V4 with the look's colour scheme): a
# rounded box filled with bronze at a third of full opacity over what lies beneath, its text
# in bold light cream, centred.
TOOLTIP_FILL = (0x8A, 0x64, 0x2D)
TOOLTIP_FILL_ALPHA = 0x55 / 255
TOOLTIP_TEXT = (0xF3, 0xEA, 0xD8)
TOOLTIP_CORNER = 5

Rect = namedtuple("Rect", "x y width height")


class Skip(Exception):
    """Raised by a test that cannot run yet (for example, a panel it needs is not built)."""


def wait_for(condition, what, timeout=DEFAULT_TIMEOUT, poll=0.1):
    """Polls condition() until it returns something truthy, which is returned; fails with
    'what' in the message after the deadline."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            result = condition()
            if result:
                return result
        except Exception as error:  # a condition may fail while the app is still starting
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(poll)


def _die_with_parent():
    # Children of the harness end with it, even when ctest kills it on a timeout.
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


# --- plug-in state ----------------------------------------------------------------------

_JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data: bytes) -> str:
    """JUCE's MemoryBlock::toBase64Encoding: the byte count, a dot, then 6-bit groups taken
    from the least significant bit upwards."""
    bits = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(_JUCE_BASE64[(bits >> (6 * i)) & 63] for i in range(count))


def plugin_state(parameters: dict) -> bytes:
    """The processor's saved state holding the given plain parameter values (every other
    parameter keeps its default), e.g. {"b1_on": 1, "b1_freq": 250.0}."""
    children = "".join(f'<PARAM id="{key}" value="{value}"/>' for key, value in parameters.items())
    xml = f'<?xml version="1.0" encoding="UTF-8"?> <BRELK_EQ>{children}</BRELK_EQ>'.encode("utf-8")
    return b"VC2!" + len(xml).to_bytes(4, "little") + xml + b"\0"


# --- screenshots ------------------------------------------------------------------------

class Screenshot:
    """A grab of the whole screen, or of a part of it whose top left is origin; pixel()
    gives (r, g, b) at screen coordinates."""

    def __init__(self, width, height, rgb, origin=(0, 0)):
        self.width = width
        self.height = height
        self.origin = origin
        self._rgb = rgb

    @classmethod
    def load(cls, path):
        """Reads a binary PPM (P6, 8 bits), the uncompressed format screenshots are taken in:
        encoding and decoding a PNG of the whole screen took most of a test's time."""
        with open(path, "rb") as f:
            data = f.read()
        fields, end = [], 0
        while len(fields) < 4:
            while data[end:end + 1].isspace():
                end += 1
            start = end
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[start:end])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise AssertionError(f"not an 8-bit binary PPM: {path}")
        return cls(int(fields[1]), int(fields[2]), data[end + 1:])

    def pixel(self, x, y):
        x, y = int(x) - self.origin[0], int(y) - self.origin[1]
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel {x + self.origin[0]}, {y + self.origin[1]} is off the grab")
        i = 3 * (y * self.width + x)
        return tuple(self._rgb[i:i + 3])

    def region(self, rect):
        """Every pixel of a screen rectangle, row by row."""
        for y in range(rect.y, rect.y + rect.height):
            for x in range(rect.x, rect.x + rect.width):
                yield self.pixel(x, y)

    def crop(self, rect, path):
        ppm = path + ".ppm"
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(self._rgb)
        try:
            left, top = rect.x - self.origin[0], rect.y - self.origin[1]
            subprocess.run(["convert", ppm, "-crop", f"{rect.width}x{rect.height}+{left}+{top}",
                            "+repage", path], check=True)
        finally:
            os.remove(ppm)
        return path


class _XImage(ctypes.Structure):
    # The head of Xlib's XImage, up to the colour masks.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _ScreenReader:
    """Reads a part of the screen straight from the X server (Xlib's XGetImage): a few
    milliseconds for a small rectangle, where a whole-screen screenshot takes a good part of a
    second on a loaded machine. For watching something appear at a known time."""

    _ZPIXMAP = 2

    def __init__(self, display):
        self._x11 = ctypes.CDLL("libX11.so.6")
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self._x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self._x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self._x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._connection = self._x11.XOpenDisplay(display.encode())
        if not self._connection:
            raise AssertionError(f"cannot open display {display}")
        self._root = self._x11.XDefaultRootWindow(self._connection)

    def grab(self, rect):
        image = self._x11.XGetImage(self._connection, self._root, rect.x, rect.y, rect.width, rect.height,
                                    ctypes.c_ulong(-1).value, self._ZPIXMAP)
        if not image:
            raise AssertionError(f"could not read {rect} from the screen")
        try:
            head = image.contents
            if head.bits_per_pixel != 32 or (head.red_mask, head.green_mask, head.blue_mask) != (0xFF0000, 0xFF00, 0xFF):
                raise AssertionError(f"unexpected pixel format: {head.bits_per_pixel} bits per pixel")
            raw = ctypes.string_at(head.data, head.bytes_per_line * head.height)
            rgb = bytearray(3 * head.width * head.height)
            for row in range(head.height):
                line = raw[row * head.bytes_per_line:row * head.bytes_per_line + 4 * head.width]
                start = 3 * head.width * row
                rgb[start:start + 3 * head.width:3] = line[2::4]
                rgb[start + 1:start + 3 * head.width:3] = line[1::4]
                rgb[start + 2:start + 3 * head.width:3] = line[0::4]
            return Screenshot(head.width, head.height, bytes(rgb), origin=(rect.x, rect.y))
        finally:
            self._x11.XDestroyImage(image)

    def close(self):
        if self._connection:
            self._x11.XCloseDisplay(self._connection)
            self._connection = None


def is_near(colour, target, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, target))


def brightness(colour):
    return max(colour) / 255.0


# --- tooltips ---------------------------------------------------------------------------

class TooltipFinder:
    """Finds the tooltip that JUCE opens for a pointer resting at a screen point over the
    editor, by the tooltip's own frame and colours, where JUCE places it: the box's near
    corner 12 pixels left of the pointer when the pointer is right of the editor's middle
    (else 24 right of it), and 6 below it when the pointer is above the editor's middle (else
    6 above it); its size follows the text. The box must be tinted bronze along all four
    edges against what lies just outside them, hold text in the tooltip's colour centred
    between its sides, and nothing else changes that: a repaint of the graph or the meters
    beside it, or the pointer's own control lighting up, is none of these."""

    MAX_WIDTH = 420   # JUCE wraps a tip's text at 400 pixels
    MAX_HEIGHT = 60

    def __init__(self, editor: Rect, pointer):
        self.pointer = pointer
        px, py = pointer
        self.leftwards = px > editor.x + editor.width / 2
        self.downwards = py < editor.y + editor.height / 2
        # The box's corner next to the pointer, as its column and row (inside the box).
        self.near_x = px - 13 if self.leftwards else px + 24
        self.near_y = py + 6 if self.downwards else py - 7
        left = self.near_x - self.MAX_WIDTH if self.leftwards else self.near_x - 2
        top = self.near_y - 2 if self.downwards else self.near_y - self.MAX_HEIGHT
        self.area = Rect(left, top, self.MAX_WIDTH + 3, self.MAX_HEIGHT + 3)

    def find(self, shot):
        """The tooltip's screen rectangle in a grab of at least self.area, or None."""
        sx = -1 if self.leftwards else 1     # from the near side to the far side
        sy = 1 if self.downwards else -1     # from the near top (or bottom) to the far one
        x0, y0 = self.near_x, self.near_y

        def edge_holds(points, outward):
            """Whether most points are tinted against their neighbours one step outward."""
            points = list(points)
            held = sum(_tinted(shot.pixel(x, y), shot.pixel(x + outward[0], y + outward[1])) for x, y in points)
            return bool(points) and held >= 0.8 * len(points)

        # The near side, just past the corner's curve.
        if not edge_holds([(x0, y0 + sy * i) for i in range(TOOLTIP_CORNER, TOOLTIP_CORNER + 4)], (-sx, 0)):
            return None
        # How far the near side and the near top run tinted: the far corners lie just beyond.
        depth = self._run(lambda i: edge_holds([(x0, y0 + sy * i)], (-sx, 0)), TOOLTIP_CORNER, self.MAX_HEIGHT)
        length = self._run(lambda i: edge_holds([(x0 + sx * i, y0)], (0, -sy)), TOOLTIP_CORNER, self.MAX_WIDTH)
        for height in range(depth + 1, depth + TOOLTIP_CORNER + 2):
            for width in range(length + 1, length + TOOLTIP_CORNER + 2):
                box = self._box(width, height)
                if box is not None and self._is_tooltip(box, edge_holds, shot):
                    return box
        return None

    def _box(self, width, height):
        if width < 30 or height < 12:
            return None
        x1 = self.near_x + (-1 if self.leftwards else 1) * (width - 1)
        y1 = self.near_y + (1 if self.downwards else -1) * (height - 1)
        left, top = min(self.near_x, x1), min(self.near_y, y1)
        return Rect(left, top, width, height)

    @staticmethod
    def _is_tooltip(box, edge_holds, shot):
        left, top = box.x, box.y
        right, bottom = box.x + box.width - 1, box.y + box.height - 1
        rows = range(top + TOOLTIP_CORNER, bottom - TOOLTIP_CORNER + 1)
        columns = range(left + TOOLTIP_CORNER, right - TOOLTIP_CORNER + 1)
        # All four edges, each against what lies just outside it.
        if not (edge_holds(((left, y) for y in rows), (-1, 0)) and edge_holds(((right, y) for y in rows), (1, 0))
                and edge_holds(((x, top) for x in columns), (0, -1))
                and edge_holds(((x, bottom) for x in columns), (0, 1))):
            return False
        # The text: in the tooltip's colour, centred between the sides.
        text = [x for y in range(top + 2, bottom - 1) for x in range(left + 2, right - 1)
                if _is_tooltip_text(shot.pixel(x, y))]
        return len(text) >= 20 and abs((min(text) - left) - (right - max(text))) <= 4

    @staticmethod
    def _run(holds, start, limit):
        """The last step from start on at which holds(step) is true, passing gaps of up to two
        steps (a control's edge beneath the box)."""
        last = start - 1
        for i in range(start, limit):
            if holds(i):
                last = i
            elif i - last > 2:
                break
        return last


def _is_tooltip_text(colour):
    """Whether a pixel is the tooltip's text colour, or most of it (a glyph's stem seldom
    covers a pixel whole)."""
    share = colour[0] / TOOLTIP_TEXT[0]
    return share >= 0.6 and all(abs(colour[i] - TOOLTIP_TEXT[i] * share) <= 10 for i in range(3))


def _tinted(inside, outside, tolerance=14):
    """Whether a pixel is what the pixel beside it would be under the tooltip's fill."""
    return all(abs(inside[i] - (outside[i] * (1 - TOOLTIP_FILL_ALPHA) + TOOLTIP_FILL[i] * TOOLTIP_FILL_ALPHA))
               <= tolerance for i in range(3))


# --- design space -----------------------------------------------------------------------

class Placement:
    """Where the editor's design space sits on screen: scaled uniformly to the editor and
    centred in it, as the editor lays out its panels."""

    def __init__(self, editor: Rect):
        self.editor = editor
        self.scale = min(editor.height / DESIGN_HEIGHT, editor.width / DESIGN_WIDTH)
        scaled_width = round(self.scale * DESIGN_WIDTH)
        scaled_height = round(self.scale * DESIGN_HEIGHT)
        self.offset_x = (editor.width - scaled_width) * 0.5
        self.offset_y = (editor.height - scaled_height) * 0.5

    def to_screen(self, x, y):
        """A design point as integer screen coordinates."""
        return (int(self.editor.x + self.offset_x + x * self.scale),
                int(self.editor.y + self.offset_y + y * self.scale))

    def rect_to_screen(self, x, y, width, height):
        left, top = self.to_screen(x, y)
        right, bottom = self.to_screen(x + width, y + height)
        return Rect(left, top, right - left, bottom - top)


# --- the app ----------------------------------------------------------------------------

class BrelkApp:
    """The standalone app on its own virtual display. Use as a context manager:

        with BrelkApp(app_path) as app:
            app.click(600, 300)
    """

    def __init__(self, app_path, screen=(2600, 1600), parameters=None, timeout=DEFAULT_TIMEOUT):
        self.app_path = app_path
        self.screen = screen
        self.parameters = parameters
        self.timeout = timeout
        self.home = None
        self.display = None
        self.window = None
        self._xvfb = None
        self._app = None
        self._log = None
        self._reader = None

    # -- lifecycle

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None and not issubclass(kind, Skip):
            self._keep_failure_screen()
        self.stop()
        return False

    def _keep_failure_screen(self):
        """The screen as the failure left it, in BRELK_E2E_FAILURES when that is set."""
        folder = os.environ.get("BRELK_E2E_FAILURES")
        if not folder:
            return
        try:
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, f"{os.path.basename(sys.argv[0])[:-3]}.{sys.argv[-1]}.{os.getpid()}.png")
            self.screenshot(path)
            print(f"the screen at the failure: {path}")
        except Exception as error:  # the display may be gone with the app
            print(f"no screen kept at the failure: {error}")

    def start(self):
        if not os.access(self.app_path, os.X_OK):
            raise AssertionError(f"app not built: {self.app_path}")

        self.home = tempfile.mkdtemp(prefix="brelk-e2e-")
        self._start_display()

        if self.parameters:
            self._write_settings(self.parameters)

        self._log = open(os.path.join(self.home, "app.log"), "wb")
        self._app = subprocess.Popen([self.app_path], env=self.env(), stdout=self._log,
                                     stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)

        def window_shown():
            if self._app.poll() is not None:
                raise AssertionError(f"the app exited with status {self._app.returncode}:\n{self.log()}")
            found = self.xdotool("search", "--onlyvisible", "--name", "^Brelk EQ$", check=False).split()
            return found[0] if found else None

        self.window = wait_for(window_shown, 'a window titled "Brelk EQ"', self.timeout)
        wait_for(lambda: self.editor_rect(), "the editor to be painted", self.timeout)
        # With no window manager, X hands the keyboard focus to whatever window is under the
        # pointer. An open popup menu would take it, and JUCE closes a menu whose app has lost
        # the focus. Keep it on the app's window, as a window manager would.
        self.focus()

    def stop(self):
        if self._reader is not None:
            self._reader.close()
            self._reader = None
        if self._app is not None and self._app.poll() is None:
            # SIGINT lets a JUCE app quit through its normal shutdown.
            self._app.send_signal(signal.SIGINT)
            try:
                self._app.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self._app.kill()
                self._app.wait()
        if self._xvfb is not None and self._xvfb.poll() is None:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
                self._xvfb.wait()
        if self._log is not None:
            self._log.close()
            self._log = None
        if self.home is not None:
            keep = os.environ.get("BRELK_E2E_KEEP")
            if keep:
                shutil.copytree(self.home, os.path.join(keep, os.path.basename(self.home)), dirs_exist_ok=True)
            shutil.rmtree(self.home, ignore_errors=True)
            self.home = None

    def _start_display(self):
        xvfb = shutil.which("Xvfb")
        if xvfb is None:
            if not os.environ.get("DISPLAY"):
                raise AssertionError("neither Xvfb nor a DISPLAY is available")
            self.display = os.environ["DISPLAY"]
            return

        # -displayfd: Xvfb picks a free display number itself and reports it, so tests
        # running in parallel never race for one.
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", f"{self.screen[0]}x{self.screen[1]}x24",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.display = f":{number}"

    def _write_settings(self, parameters):
        # The standalone app restores the processor's state from its settings file.
        config = os.path.join(self.home, ".config")
        os.makedirs(config, exist_ok=True)
        state = juce_base64(plugin_state(parameters))
        with open(os.path.join(config, "Brelk EQ.settings"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                    f'  <VALUE name="filterState" val="{state}"/>\n</PROPERTIES>\n')

    def env(self):
        env = dict(os.environ)
        env["HOME"] = self.home
        env["DISPLAY"] = self.display
        env.pop("XDG_CONFIG_HOME", None)
        return env

    def log(self):
        path = os.path.join(self.home, "app.log") if self.home else None
        if path and os.path.exists(path):
            with open(path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        return ""

    def is_running(self):
        return self._app is not None and self._app.poll() is None

    # -- X tools

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env(), capture_output=True,
                                text=True, timeout=30)
        if check and result.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(map(str, args))} failed: {result.stderr.strip()}")
        return result.stdout

    def window_rect(self):
        values = dict(line.split("=", 1) for line in
                      self.xdotool("getwindowgeometry", "--shell", self.window).split())
        return Rect(int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))

    def move_window(self, x, y):
        self.xdotool("windowmove", self.window, x, y)
        wait_for(lambda: self.window_rect()[:2] == (x, y), f"the window to move to {x}, {y}")
        wait_for(lambda: self.editor_rect(), "the editor to be painted")

    def screenshot(self, path=None):
        """Grabs the whole screen; also saved as a picture when a path is given."""
        raw = os.path.join(self.home, "screen.ppm")
        subprocess.run(["import", "-window", "root", "-depth", "8", raw], env=self.env(), check=True, timeout=60)
        shot = Screenshot.load(raw)
        if path is not None:
            subprocess.run(["convert", raw, path], check=True)
        os.remove(raw)
        return shot

    def grab(self, rect):
        """A part of the screen (cut to the screen's edges), read straight from the X server:
        quick enough to poll for something appearing, with the time of each grab known to a
        few milliseconds."""
        left, top = max(rect.x, 0), max(rect.y, 0)
        right = min(rect.x + rect.width, self.screen[0])
        bottom = min(rect.y + rect.height, self.screen[1])
        if right <= left or bottom <= top:
            raise AssertionError(f"{rect} is off the screen")
        if self._reader is None:
            self._reader = _ScreenReader(self.display)
        return self._reader.grab(Rect(left, top, right - left, bottom - top))

    # -- finding the editor

    def editor_rect(self, shot=None):
        """The editor's on-screen rectangle, found from its gold outline inside the app's
        window; None while it is not painted."""
        shot = shot or self.screenshot()
        window = self.window_rect()
        right_end = min(window.x + window.width, shot.width)
        bottom_end = min(window.y + window.height, shot.height)

        def outline_span(points):
            hits = [p for p, colour in points if is_near(colour, OUTLINE_COLOUR)]
            return (hits[0], hits[-1]) if len(hits) >= 2 else None

        row = window.y + window.height * 3 // 5
        columns = outline_span((x, shot.pixel(x, row)) for x in range(window.x, right_end))
        if columns is None:
            return None
        middle = (columns[0] + columns[1]) // 2
        rows = outline_span((y, shot.pixel(middle, y)) for y in range(window.y, bottom_end))
        if rows is None:
            return None
        rect = Rect(columns[0], rows[0], columns[1] - columns[0] + 1, rows[1] - rows[0] + 1)
        return rect if rect.width > 100 and rect.height > 100 else None

    def placement(self, shot=None):
        rect = self.editor_rect(shot)
        if rect is None:
            raise AssertionError("the editor is not on screen")
        return Placement(rect)

    def wait_for_editor_size(self, width, height, timeout=DEFAULT_TIMEOUT):
        def matches():
            rect = self.editor_rect()
            return rect if rect and (rect.width, rect.height) == (width, height) else None
        return wait_for(matches, f"the editor at {width} x {height}", timeout)

    # -- input, in design units of the editor as it is now

    def to_screen(self, x, y):
        return self.placement().to_screen(x, y)

    def move_screen(self, sx, sy):
        # The pointer cannot leave the screen, and --sync would wait for it forever.
        sx = min(max(int(sx), 0), self.screen[0] - 1)
        sy = min(max(int(sy), 0), self.screen[1] - 1)
        # Nor does --sync return soon when the pointer is there already: it waits for a
        # motion that never comes (about 15 s).
        if self.pointer() == (sx, sy):
            return
        self.xdotool("mousemove", "--sync", sx, sy)

    def pointer(self):
        values = dict(line.split("=", 1) for line in self.xdotool("getmouselocation", "--shell").split())
        return int(values["X"]), int(values["Y"])

    def move(self, x, y):
        self.move_screen(*self.to_screen(x, y))

    def wait_at_pointer(self, condition, what, timeout=DEFAULT_TIMEOUT, every=5.0, poll=0.1):
        """wait_for, with the pointer (and any button held) staying where it is, but stirred
        a pixel aside and back every few seconds: on a loaded machine the app now and then
        misses the last motion of a move, which a user's hand would have followed with another."""
        home = self.pointer()
        stirred = [time.monotonic()]

        def check():
            result = condition()
            if not result and time.monotonic() - stirred[0] > every:
                self.xdotool("mousemove", "--sync", home[0] + (1 if home[0] == 0 else -1), home[1])
                self.xdotool("mousemove", "--sync", *home)
                stirred[0] = time.monotonic()
            return result

        return wait_for(check, what, timeout, poll)

    def click(self, x, y, button=1, repeat=1):
        self.move(x, y)
        self.xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def double_click(self, x, y):
        self.click(x, y, repeat=2)

    def popup_menu_is_open(self):
        return bool(self.xdotool("search", "--onlyvisible", "--name", "^menu$", check=False).split())

    def click_popup_item(self, sx, sy, row):
        """Clicks the popup-menu item at screen point (sx, sy); row is its screen rectangle.
        A JUCE menu takes a click only after the pointer has been over it and once it has
        been open a quarter of a second, so the pointer rests on the item until it lights up."""
        before = self.screenshot()
        self.move_screen(sx, sy)
        wait_for(lambda: sum(1 for a, b in zip(before.region(row), self.screenshot().region(row))
                             if a != b) > 20, "the menu item under the pointer to light up")
        time.sleep(0.3)
        self.xdotool("mousedown", 1)
        time.sleep(0.15)
        self.xdotool("mouseup", 1)

    def drag_screen(self, start, end, steps=16, button=1, modifiers=()):
        """Presses at start, moves in steps to end and releases (screen points); modifiers
        are xdotool key names held down meanwhile, e.g. ("shift",)."""
        for key in modifiers:
            self.xdotool("keydown", key)
        try:
            self.move_screen(*start)
            self.xdotool("mousedown", button)
            for i in range(1, steps + 1):
                t = i / steps
                self.move_screen(round(start[0] + (end[0] - start[0]) * t),
                                 round(start[1] + (end[1] - start[1]) * t))
            self.xdotool("mouseup", button)
        finally:
            for key in reversed(modifiers):
                self.xdotool("keyup", key)

    def drag(self, start, end, steps=16, button=1, modifiers=()):
        placement = self.placement()
        self.drag_screen(placement.to_screen(*start), placement.to_screen(*end), steps, button, modifiers)

    def scroll(self, x, y, clicks=1, up=True):
        self.move(x, y)
        self.xdotool("click", "--repeat", clicks, "--delay", 50, 4 if up else 5)

    def focus(self):
        self.xdotool("windowfocus", self.window, check=False)
        wait_for(lambda: self.xdotool("getwindowfocus", check=False).strip() == self.window,
                 "keyboard focus on the app's window")

    def type_text(self, text):
        self.focus()
        self.xdotool("type", "--delay", 40, text)

    def key(self, *keys):
        """Presses keys by xdotool name, e.g. key("ctrl+z") or key("Return")."""
        self.focus()
        self.xdotool("key", "--delay", 40, *keys)

    def settled_editor_rect(self):
        """The editor's rectangle once two grabs in a row agree: a resize still catching up
        with the pointer would put the resize corner somewhere else."""
        last = [None]

        def stable():
            rect = self.editor_rect()
            same = rect is not None and rect == last[0]
            last[0] = rect
            return rect if same else None
        return wait_for(stable, "the editor to keep its size", poll=0.3)

    def resize_editor(self, width, height, steps=24, attempts=2):
        """Drags the editor's bottom-right resize corner so that it would become width x
        height; the editor's limits and aspect decide what it really becomes. The window
        is moved to the screen's top left first when the drag would leave the screen. A
        drag the editor never followed (a loaded machine can lose the press) is made again."""
        for _ in range(attempts):
            rect = self.settled_editor_rect()
            if abs(rect.width - width) <= 2 and abs(rect.height - height) <= 2:
                return
            if rect.x + width >= self.screen[0] or rect.y + height >= self.screen[1]:
                self.move_window(0, 0)
                rect = self.settled_editor_rect()
            grip = (rect.x + rect.width - 6, rect.y + rect.height - 6)
            target = (rect.x + width - 6, rect.y + height - 6)
            self.drag_screen(grip, target, steps)
            try:
                wait_for(lambda: self.editor_rect() not in (None, rect), "the editor to follow its resize corner",
                         timeout=60)
                return
            except AssertionError:
                pass   # or it stands at a limit already: the caller checks what it became

    # -- the instance file: the band parameters as the open editor publishes them

    def instance_file(self):
        folder = os.path.join(self.home, ".config", "Brelk Audio", "Brelk EQ", "instances")
        files = [f for f in os.listdir(folder) if f.endswith(".json") and not f.startswith(".")] \
            if os.path.isdir(folder) else []
        return os.path.join(folder, files[0]) if len(files) == 1 else None

    def read_instance(self):
        """The published snapshot: {"uuid", "name", "stamp", "byp", "bands": [24 x {"on",
        "t", "f", "g", "q", "dyn"}]}. Waits for the file to appear."""
        path = wait_for(self.instance_file, "the instance file")
        with open(path, encoding="utf-8") as f:
            return json.load(f)

    def bands(self):
        return self.read_instance()["bands"]

    def wait_for_bands(self, condition, what, timeout=DEFAULT_TIMEOUT):
        """Polls the instance file (rewritten every 350 ms) until condition(bands) holds."""
        def check():
            bands = self.bands()
            return bands if condition(bands) else None
        return wait_for(check, what, timeout, poll=0.2)


# --- running tests ----------------------------------------------------------------------

def main(tests):
    """Runs one test of a script: python3 script.py APP_PATH TEST_NAME. Each test is a
    function taking the app's path. Exit status 0 passed, 1 failed, 77 skipped."""
    if len(sys.argv) == 2 and sys.argv[1] == "--list":
        print("\n".join(tests))
        return 0
    if len(sys.argv) != 3 or sys.argv[2] not in tests:
        print(f"usage: {sys.argv[0]} APP_PATH TEST_NAME  (tests: {', '.join(tests)})")
        return 2
    app_path, name = sys.argv[1], sys.argv[2]
    try:
        tests[name](app_path)
    except Skip as reason:
        print(f"SKIPPED {name}: {reason}")
        return SKIP_EXIT_CODE
    except Exception:
        traceback.print_exc()
        print(f"FAILED {name}")
        return 1
    print(f"PASSED {name}")
    return 0
