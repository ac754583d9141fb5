"""The band panel under the graph, used as a new user would: turning GAIN, picking a
filter type and a slope, switching DYNAMIC on."""

import math
import os
import sys
import xml.etree.ElementTree as ElementTree

from brelk_e2e import _JUCE_BASE64, BrelkApp, Rect, brightness, is_near, main, wait_for

# The panel's place in the editor's design space, and its controls within it.
PANEL = (0, 510)
FREQUENCY_KNOB = (24, 30, 159, 62)
GAIN_KNOB = (203, 30, 110, 62)
HIGH_CUT_BUTTON = (465, 72, 61, 32)
SLOPE_BOX = (755, 32, 149, 28)
DYNAMIC_BUTTON = (101, 127, 106, 28)
DYNAMICS_KNOBS = (219, 110, 344, 62)   # captions, knobs and value texts of threshold .. release

BAND_LABEL = (16, 2, 240, 14)
TOP_STRIP = (0, 0, 1200, 2)            # the strip in the selected band's colour

# The graph's plot in design units (see test_graph.py) and the node to click on it.
PLOT_LEFT, PLOT_TOP, PLOT_WIDTH, PLOT_HEIGHT = 40.0, 68.0, 972.0, 380.0
BAND_5 = {"b4_on": 1, "b4_type": 0, "b4_freq": 4000.0, "b4_gain": 6.0, "b4_q": 1.0}
BAND_5_COLOUR = (0xFF, 0x5F, 0x5F)
BAND_1_COLOUR = (0xB6, 0x5C, 0xFF)

# Band 1 as a bell in the middle, so that its gain shows.
BELL = {"b0_type": 0, "b0_freq": 1000.0, "b0_gain": 0.0}


def _design(rect):
    return (PANEL[0] + rect[0], PANEL[1] + rect[1], rect[2], rect[3])


def _centre(rect):
    x, y, w, h = _design(rect)
    return (x + w / 2, y + h / 2)


def _changed_pixels(before, after, rect):
    return sum(1 for a, b in zip(before.region(rect), after.region(rect)) if a != b)


def _saved_parameters(app):
    """Closes the window with its close button, as a user does (the app then saves the
    processor's state in its settings file), and reads the saved parameters back."""
    window = app.window_rect()
    shot = app.screenshot()
    title_bar = [(x, y) for y in range(window.y, window.y + 30)
                 for x in range(window.x + window.width - 80, window.x + window.width)]
    red = [(x, y) for x, y in title_bar
           if shot.pixel(x, y)[0] > 140 and max(shot.pixel(x, y)[1:]) < 90]
    assert red, "no close button in the title bar"
    app.move_screen(sum(x for x, _ in red) // len(red), sum(y for _, y in red) // len(red))
    app.xdotool("click", 1)
    wait_for(lambda: not app.is_running(), "the app to quit")

    with open(os.path.join(app.home, ".config", "Brelk EQ.settings"), encoding="utf-8") as f:
        settings = ElementTree.parse(f).getroot()
    encoded = next(v.get("val") for v in settings.iter("VALUE") if v.get("name") == "filterState")
    size, digits = encoded.split(".", 1)
    bits = sum(_JUCE_BASE64.index(c) << (6 * i) for i, c in enumerate(digits))
    data = bits.to_bytes((6 * len(digits) + 7) // 8, "little")[:int(size)]
    assert data[:4] == b"VC2!", data[:8]
    length = int.from_bytes(data[4:8], "little")
    state = ElementTree.fromstring(data[8:8 + length].rstrip(b"\0"))
    return {p.get("id"): float(p.get("value")) for p in state.iter("PARAM")}


def turning_gain_moves_the_band(app_path):
    with BrelkApp(app_path, parameters=BELL) as app:
        placement = app.placement()
        panel = placement.rect_to_screen(*_design((0, 0, 1200, 190)))
        before = app.screenshot()

        x, y = _centre(GAIN_KNOB)
        app.drag((x, y), (x, y - 60))

        bands = app.wait_for_bands(lambda b: b[0]["g"] > 3.0, "band 1's gain to rise")
        assert bands[0]["t"] == 0 and abs(bands[0]["f"] - 1000.0) < 1.0, bands[0]

        # The knob and its value text moved with it.
        after = app.screenshot()
        knob = placement.rect_to_screen(*_design(GAIN_KNOB))
        assert _changed_pixels(before, after, knob) > 50, "the GAIN knob looks the same"
        after.crop(panel, os.path.join(app.home, "band-panel-after-gain.png"))


def _graph_point(hz, gain_db):
    x = PLOT_LEFT + math.log(hz / 20.0) / math.log(1000.0) * PLOT_WIDTH
    y = PLOT_TOP + PLOT_HEIGHT / 2.0 - PLOT_HEIGHT / 2.0 * max(-1.0, min(1.0, gain_db / 30.0))
    return x, y


def _pixels_near(shot, rect, colour, tolerance=40):
    return sum(1 for c in shot.region(rect) if is_near(c, colour, tolerance))


def _columns_in_colour(shot, rect, colour):
    return sum(1 for x in range(rect.x, rect.x + rect.width)
               if any(is_near(shot.pixel(x, y), colour, 40) for y in range(rect.y, rect.y + rect.height)))


def _node_at(shot, placement, hz, gain_db, colour, radius=6):
    cx, cy = placement.to_screen(*_graph_point(hz, gain_db))
    return any(is_near(shot.pixel(x, y), colour, 30)
               for y in range(cy - radius, cy + radius + 1) for x in range(cx - radius, cx + radius + 1))


def clicking_a_node_selects_its_band_and_gain_moves_it(app_path):
    with BrelkApp(app_path, parameters=BAND_5) as app:
        app.wait_for_bands(lambda b: b[4]["on"], "band 5 in the instance file")
        placement = app.placement()
        label = placement.rect_to_screen(*_design(BAND_LABEL))
        # The colour strip is 2 design units high: look a little above and below its middle.
        strip = placement.rect_to_screen(*_design((200, 0, 800, 3)))

        before = app.screenshot()
        assert _pixels_near(before, label, BAND_1_COLOUR) > 10, "BAND 1 is not shown in its colour at the start"
        assert _pixels_near(before, label, BAND_5_COLOUR) == 0, "band 5's colour in the label before any click"

        # A click on band 5's node selects it: the label reads BAND 5 in its colour, and
        # the strip along the panel's top takes that colour.
        app.click(*_graph_point(4000.0, 6.0))

        def selected():
            shot = app.screenshot()
            return (_pixels_near(shot, label, BAND_5_COLOUR) > 10 and _pixels_near(shot, label, BAND_1_COLOUR) == 0
                    and _columns_in_colour(shot, strip, BAND_5_COLOUR) > 0.9 * strip.width)
        wait_for(selected, "the band panel to show band 5 in its colour")
        assert _changed_pixels(before, app.screenshot(), label) > 20, "the band label's text did not change"
        bands = app.bands()
        assert abs(bands[4]["g"] - 6.0) < 0.05 and abs(bands[4]["f"] - 4000.0) < 1.0, "the click moved the node"

        # GAIN now edits band 5: its node rises on the graph.
        x, y = _centre(GAIN_KNOB)
        app.drag((x, y), (x, y - 60))
        bands = app.wait_for_bands(lambda b: b[4]["g"] > 9.0, "band 5's gain to rise")
        assert abs(bands[4]["f"] - 4000.0) < 1.0 and bands[0]["g"] == 0.0, (bands[0], bands[4])

        def node_moved():
            gain = app.bands()[4]["g"]
            shot = app.screenshot()
            return (_node_at(shot, placement, 4000.0, gain, BAND_5_COLOUR)
                    and not _node_at(shot, placement, 4000.0, 6.0, BAND_5_COLOUR, radius=2)) and shot
        shot = wait_for(node_moved, "band 5's node to sit at its new gain")
        editor = app.editor_rect(shot)
        shot.crop(editor, os.path.join(app.home, "node-after-gain.png"))
        folder = os.environ.get("BRELK_E2E_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            shot.crop(editor, os.path.join(folder, "band-5-gain-raised.png"))


def choosing_high_cut_and_24_db_per_octave(app_path):
    with BrelkApp(app_path, parameters=BELL) as app:
        placement = app.placement()
        button = placement.rect_to_screen(*_design(HIGH_CUT_BUTTON))
        before = app.screenshot()

        app.click(*_centre(HIGH_CUT_BUTTON))
        app.wait_for_bands(lambda b: b[0]["t"] == 4, "band 1 to become a high cut")
        lit = wait_for(lambda: _changed_pixels(before, app.screenshot(), button) > 100, "H-CUT to light up")
        assert lit

        # The slope list opens under its box, one box height per slope; 24 dB/oct is the fourth.
        box = placement.rect_to_screen(*_design(SLOPE_BOX))
        closed = app.screenshot()
        app.click(*_centre(SLOPE_BOX))
        below = Rect(box.x, box.y + box.height, box.width, 4 * box.height)
        wait_for(lambda: _changed_pixels(closed, app.screenshot(), below) > 200, "the slope list")
        item_height = SLOPE_BOX[3] * placement.scale
        shot = app.screenshot()
        top = _list_top(shot, box, closed)
        fourth = Rect(box.x, top + int(item_height * 3), box.width, int(item_height))
        app.click_popup_item(box.x + box.width // 2, top + int(item_height * 3.5), fourth)
        wait_for(lambda: _changed_pixels(closed, app.screenshot(), box) > 20, "the slope box to show the new slope")

        saved = _saved_parameters(app)
        assert saved.get("b0_type") == 4.0, saved.get("b0_type")
        assert saved.get("b0_slope") == 3.0, saved.get("b0_slope")


def _list_top(shot, box, closed):
    """The first screen row under the slope box where the opened list starts."""
    for y in range(box.y + box.height, box.y + box.height + 200):
        row = [(x, y) for x in range(box.x + 4, box.x + box.width - 4, 4)]
        if sum(1 for x, yy in row if shot.pixel(x, yy) != closed.pixel(x, yy)) > len(row) // 2:
            return y
    raise AssertionError("the slope list did not open under its box")


def dynamic_shows_the_four_knobs(app_path):
    with BrelkApp(app_path) as app:
        placement = app.placement()
        area = placement.rect_to_screen(*_design(DYNAMICS_KNOBS))
        before = app.screenshot()
        assert max(brightness(c) for c in before.region(area)) < 0.45, "dynamics knobs shown while DYNAMIC is off"

        app.click(*_centre(DYNAMIC_BUTTON))
        app.wait_for_bands(lambda b: b[0]["dyn"], "band 1 to become dynamic")
        shown = wait_for(lambda: _changed_pixels(before, app.screenshot(), area) > 2000, "the four dynamics knobs")
        assert shown
        after = app.screenshot()
        assert max(brightness(c) for c in after.region(area)) > 0.6, "no knob or value text drawn"
        after.crop(placement.rect_to_screen(*_design((0, 0, 1200, 190))),
                   os.path.join(app.home, "band-panel-dynamic.png"))


TESTS = {
    "turning_gain_moves_the_band": turning_gain_moves_the_band,
    "clicking_a_node_selects_its_band_and_gain_moves_it": clicking_a_node_selects_its_band_and_gain_moves_it,
    "choosing_high_cut_and_24_db_per_octave": choosing_high_cut_and_24_db_per_octave,
    "dynamic_shows_the_four_knobs": dynamic_shows_the_four_knobs,
}

if __name__ == "__main__":
    sys.exit(main(TESTS))
