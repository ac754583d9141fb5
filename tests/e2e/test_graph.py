"""The response graph as a new user meets it, in the standalone app without an audio
device: creating a band with a double-click, dragging its node, re-shaping it from the
right-click menu, and selecting, moving and deleting nodes as a group."""

import math
import sys

from brelk_e2e import BrelkApp, Rect, brightness, is_near, main, wait_for

# The graph's plot in design units: the graph sits at (0, 56) and keeps 40 px left,
# 12 px right and top and 62 px below for its axis labels and strips.
PLOT_LEFT = 40.0
PLOT_TOP = 56.0 + 12.0
PLOT_WIDTH = 1024.0 - 40.0 - 12.0
PLOT_HEIGHT = 454.0 - 12.0 - 62.0

BAND_4_COLOUR = (0xFF, 0xC8, 0x57)   # band index 3's own colour


def design_point(hz, gain_db):
    x = PLOT_LEFT + math.log(hz / 20.0) / math.log(1000.0) * PLOT_WIDTH
    y = PLOT_TOP + PLOT_HEIGHT / 2.0 - PLOT_HEIGHT / 2.0 * max(-1.0, min(1.0, gain_db / 30.0))
    return x, y


def near_band(band, hz, gain_db=None):
    close = abs(band["f"] / hz - 1.0) < 0.03
    return close and (gain_db is None or abs(band["g"] - gain_db) < 0.6)


def hold_drag(app, start, end, until, what, steps=24):
    """Presses at start (design units), moves to end and releases only once until(bands)
    holds, as a user lets go once the node is where it should be."""
    placement = app.placement()
    start_screen, end_screen = placement.to_screen(*start), placement.to_screen(*end)
    app.move_screen(*start_screen)
    app.xdotool("mousedown", 1)
    try:
        for i in range(1, steps + 1):
            t = i / steps
            app.move_screen(round(start_screen[0] + (end_screen[0] - start_screen[0]) * t),
                            round(start_screen[1] + (end_screen[1] - start_screen[1]) * t))
        app.wait_at_pointer(lambda: until(app.bands()), what)
    finally:
        app.xdotool("mouseup", 1)


def screen_changed(app, before, rect):
    shot = app.screenshot()
    return sum(1 for a, b in zip(before.region(rect), shot.region(rect)) if a != b) > 50


def find_colour(shot, centre, colour, radius=8, tolerance=40):
    cx, cy = centre
    return any(is_near(shot.pixel(x, y), colour, tolerance)
               for y in range(cy - radius, cy + radius + 1)
               for x in range(cx - radius, cx + radius + 1))


def brightest_row(shot, placement, hz):
    """The screen row of the brightest pixel of the plot's column at hz: the summed curve."""
    x, _ = placement.to_screen(*design_point(hz, 0.0))
    _, top = placement.to_screen(PLOT_LEFT, PLOT_TOP + 2)
    _, bottom = placement.to_screen(PLOT_LEFT, PLOT_TOP + PLOT_HEIGHT - 2)
    return max(range(top, bottom), key=lambda y: sum(shot.pixel(x, y)))


def double_click_creates_a_band_where_clicked(app_path):
    with BrelkApp(app_path) as app:
        # Bands 1 to 3 are on by default; the next free one is band 4.
        app.double_click(*design_point(1000.0, 6.0))
        bands = app.wait_for_bands(lambda b: b[3]["on"], "band 4 to be switched on")
        assert near_band(bands[3], 1000.0, 6.0), bands[3]
        assert not bands[4]["on"], bands[4]


def dragging_a_node_moves_band_node_and_curve(app_path):
    parameters = {"b3_on": 1, "b3_type": 0, "b3_freq": 1000.0, "b3_gain": 6.0, "b3_q": 0.707}
    with BrelkApp(app_path, parameters=parameters) as app:
        app.wait_for_bands(lambda b: b[3]["on"], "band 4 in the instance file")
        hold_drag(app, design_point(1000.0, 6.0), design_point(3000.0, -6.0),
                  lambda b: near_band(b[3], 3000.0, -6.0), "band 4 at 3 kHz, -6 dB")

        placement = app.placement()
        node = placement.to_screen(*design_point(3000.0, -6.0))

        def node_and_curve_moved():
            shot = app.screenshot()
            return (find_colour(shot, node, BAND_4_COLOUR)
                    and not find_colour(shot, placement.to_screen(*design_point(1000.0, 6.0)), BAND_4_COLOUR)
                    and shot)

        shot = wait_for(node_and_curve_moved, "the node drawn at 3 kHz, -6 dB")

        # The summed curve dips at the node and no longer rises where the node was.
        _, at_zero = placement.to_screen(*design_point(1000.0, 0.0))
        _, at_node = placement.to_screen(*design_point(3000.0, -6.0))
        dip = brightest_row(shot, placement, 3000.0)
        assert abs(dip - at_node) <= 6 * placement.scale, (dip, at_node)
        old = brightest_row(shot, placement, 1000.0)
        assert old > at_zero, f"the curve still rises at 1 kHz: row {old}, 0 dB at {at_zero}"
        # The node's body, beside the band number (dark on this pale node), is bright.
        beside = round(8 * placement.scale)
        assert min(brightness(shot.pixel(node[0] + dx, node[1])) for dx in (-beside, beside)) > 0.5


def right_click_menu_turns_the_band_into_a_notch(app_path):
    parameters = {"b3_on": 1, "b3_type": 0, "b3_freq": 1000.0, "b3_gain": 6.0}
    with BrelkApp(app_path, parameters=parameters) as app:
        app.wait_for_bands(lambda b: b[3]["on"], "band 4 in the instance file")
        placement = app.placement()
        x, y = placement.to_screen(*design_point(1000.0, 6.0))
        menu_area = Rect(x + 4, y + 4, int(200 * placement.scale), int(150 * placement.scale))
        before = app.screenshot()
        app.click(*design_point(1000.0, 6.0), button=3)
        wait_for(lambda: screen_changed(app, before, menu_area), "the band menu")

        # Type, into its submenu, down from Bell to Notch. The menu has the keyboard:
        # keys go straight to it, without focusing the main window.
        app.xdotool("key", "Down")
        before = app.screenshot()
        app.xdotool("key", "Right")
        submenu = Rect(x + int(200 * placement.scale), y, int(200 * placement.scale), int(150 * placement.scale))
        wait_for(lambda: screen_changed(app, before, submenu), "the Type submenu")
        app.xdotool("key", "--delay", 60, "Down", "Down", "Down", "Down", "Down", "Return")

        bands = app.wait_for_bands(lambda b: b[3]["t"] == 5, "band 4 to become a Notch")
        assert near_band(bands[3], 1000.0), bands[3]


def lasso_selects_two_nodes_that_drag_together_and_delete_switches_them_off(app_path):
    parameters = {"b3_on": 1, "b3_freq": 200.0, "b3_gain": 6.0,
                  "b4_on": 1, "b4_freq": 3000.0, "b4_gain": -6.0}
    with BrelkApp(app_path, parameters=parameters) as app:
        app.wait_for_bands(lambda b: b[3]["on"] and b[4]["on"], "bands 4 and 5 in the instance file")

        # A lasso around both nodes (from empty space), then a drag of one of them.
        app.drag(design_point(150.0, 12.0), design_point(10000.0, -20.0))
        hold_drag(app, design_point(200.0, 6.0), design_point(400.0, 9.0),
                  lambda b: near_band(b[3], 400.0, 9.0) and near_band(b[4], 6000.0, -3.0),
                  "both bands moved together")

        bands = app.bands()
        assert near_band(bands[1], 39.4, 0.0) and near_band(bands[2], 51.8, 0.0), "unselected bands moved"

        app.key("Delete")
        bands = app.wait_for_bands(lambda b: not b[3]["on"] and not b[4]["on"], "bands 4 and 5 switched off")
        assert bands[0]["on"] and bands[1]["on"] and bands[2]["on"], "Delete switched off unselected bands"


TESTS = {
    "double_click_creates_a_band_where_clicked": double_click_creates_a_band_where_clicked,
    "dragging_a_node_moves_band_node_and_curve": dragging_a_node_moves_band_node_and_curve,
    "right_click_menu_turns_the_band_into_a_notch": right_click_menu_turns_the_band_into_a_notch,
    "lasso_selects_two_nodes_that_drag_together_and_delete_switches_them_off":
        lasso_selects_two_nodes_that_drag_together_and_delete_switches_them_off,
}

if __name__ == "__main__":
    sys.exit(main(TESTS))
