"""Sequences a user runs into: UNDO and REDO after two preset loads, a double-click into
a slot that last held a cut, with the fresh settings of a new user, and a window resized
away from the pointer and back."""

import sys

from brelk_e2e import BrelkApp, Rect, main, wait_for
from test_band_panel import FREQUENCY_KNOB, PANEL
from test_graph import design_point, near_band
from test_topbar import NEXT_PRESET, UNDO, TopBarUser, factory_preset, has_preset_bands

REDO = (934, 12, 48, 32)
BELL, LOW_CUT = 0, 3


def settled_bands(app):
    """The bands once the instance file shows the same values twice in a row: the app may
    still be working through the pointer's last moves."""
    last = [None]

    def same_as_before():
        bands = app.bands()
        same = bands == last[0]
        last[0] = bands
        return bands if same else None
    return wait_for(same_as_before, "the bands to settle", poll=1.0)


def redo_brings_back_the_second_of_two_preset_loads(app_path):
    with BrelkApp(app_path) as app:
        user = TopBarUser(app)
        first, second = factory_preset(1), factory_preset(2)
        is_first = lambda b: has_preset_bands(b, first)
        is_second = lambda b: has_preset_bands(b, second)

        user.press(NEXT_PRESET)
        app.wait_for_bands(is_first, f'"{first["name"]}"')
        user.press(NEXT_PRESET)
        app.wait_for_bands(is_second, f'"{second["name"]}"')

        user.press(UNDO)
        app.wait_for_bands(is_first, f'UNDO to bring back "{first["name"]}"')
        user.press(REDO)
        app.wait_for_bands(is_second, f'REDO to bring back "{second["name"]}"', timeout=60)

        # Then a knob gesture between loads: every step back and forth again.
        x, y, w, h = FREQUENCY_KNOB
        knob = (PANEL[0] + x + w / 2, PANEL[1] + y + h / 2)
        app.drag(knob, (knob[0], knob[1] - 40))
        app.wait_for_bands(lambda b: not is_second(b), "the knob to move band 1")
        tweaked = settled_bands(app)[0]["f"]
        is_tweaked = lambda b: abs(b[0]["f"] / tweaked - 1.0) < 0.001

        user.press(UNDO)
        app.wait_for_bands(is_second, "UNDO of the knob gesture", timeout=60)
        user.press(UNDO)
        app.wait_for_bands(is_first, "UNDO of the second load", timeout=60)
        user.press(REDO)
        app.wait_for_bands(is_second, "REDO of the second load", timeout=60)
        user.press(REDO)
        app.wait_for_bands(is_tweaked, "REDO of the knob gesture", timeout=60)


def double_click_into_a_cut_slot_makes_the_bell_the_preview_showed(app_path):
    with BrelkApp(app_path) as app:
        bands = app.bands()
        assert bands[0]["on"] and bands[0]["t"] == LOW_CUT, bands[0]

        # Band 1's node sits on its own curve at its frequency, 3 dB down.
        app.click(*design_point(bands[0]["f"], -3.0))
        app.key("Delete")
        app.wait_for_bands(lambda b: not b[0]["on"], "band 1 switched off")

        app.double_click(*design_point(2000.0, 6.0))
        bands = app.wait_for_bands(lambda b: b[0]["on"], "band 1 back on")
        assert bands[0]["t"] == BELL, f"band 1 came back as type {bands[0]['t']}, not a Bell: {bands[0]}"
        assert near_band(bands[0], 2000.0, 6.0), bands[0]


def a_hover_ends_when_the_window_leaves_the_pointer(app_path):
    """The window shrinks away from a pointer over the graph (no exit reaches the graph),
    the pointer moves off, the window grows back: no crosshair, frequency box or preview
    bell is left where the pointer was."""
    with BrelkApp(app_path) as app:
        app.move_window(0, 0)
        rect = app.wait_for_editor_size(1400, 820)
        graph = app.placement().rect_to_screen(0, 56, 1024, 454)
        app.move_screen(app.screen[0] - 1, app.screen[1] - 1)
        untouched = list(app.screenshot().region(graph))

        app.move(900, 250)
        app.wait_at_pointer(lambda: list(app.screenshot().region(graph)) != untouched, "the hover readout over the graph")

        window = app.xdotool("search", "--onlyvisible", "--name", "^Brelk EQ$").split()[0]
        full = app.window_rect()
        app.xdotool("windowsize", window, 700, 450)   # as small as it goes: the pointer is outside it
        wait_for(lambda: app.window_rect().width < full.width, "the window to shrink")
        app.move_screen(app.screen[0] - 1, app.screen[1] - 1)
        app.xdotool("windowsize", window, full.width, full.height)
        wait_for(lambda: app.editor_rect() == rect, "the window to grow back")
        wait_for(lambda: list(app.screenshot().region(graph)) == untouched, "the graph without the hover readout")


TESTS = {
    "redo_brings_back_the_second_of_two_preset_loads": redo_brings_back_the_second_of_two_preset_loads,
    "double_click_into_a_cut_slot_makes_the_bell_the_preview_showed":
        double_click_into_a_cut_slot_makes_the_bell_the_preview_showed,
    "a_hover_ends_when_the_window_leaves_the_pointer": a_hover_ends_when_the_window_leaves_the_pointer,
}

if __name__ == "__main__":
    sys.exit(main(TESTS))
