"""The editor window as a new user meets it: its size, resizing, tooltips and the
instance file it publishes while open."""

import sys
import time

from brelk_e2e import BrelkApp, Skip, TooltipFinder, brightness, main, wait_for


def opens_at_default_size(app_path):
    with BrelkApp(app_path) as app:
        rect = app.wait_for_editor_size(1400, 820)
        shot = app.screenshot()
        # The content is dark, the frame gold: the top edge is warm (the top bar now
        # covers the glow behind it), the middle dark.
        top = shot.pixel(rect.x + rect.width // 2, rect.y + 1)
        middle = shot.pixel(rect.x + rect.width // 2, rect.y + rect.height // 2)
        assert brightness(middle) < 0.12, f"background too light: {middle}"
        assert top[0] > top[2], f"no warm frame at the top: {top}"


def resizes_at_a_fixed_aspect_within_limits(app_path):
    with BrelkApp(app_path) as app:
        app.wait_for_editor_size(1400, 820)

        # Smaller: the aspect stays 1400:820.
        app.resize_editor(1100, 600)
        rect = wait_for(lambda: _settled(app, (1400, 820)), "the editor to resize")
        assert abs(rect.width / rect.height - 1400 / 820) < 0.01, f"aspect lost: {rect}"
        assert rect.width < 1400, f"did not shrink: {rect}"

        # Past the lower limit, then past the upper one.
        app.resize_editor(500, 300)
        app.wait_for_editor_size(900, 527)
        app.resize_editor(3000, 1800)
        app.wait_for_editor_size(2390, 1400)


def _settled(app, previous):
    rect = app.editor_rect()
    return rect if rect and (rect.width, rect.height) != previous else None


def shows_a_tooltip_after_hovering(app_path):
    # UNDO in the top bar has a tooltip.
    undo = (882, 12, 48, 32)
    with BrelkApp(app_path) as app:
        placement = app.placement()
        button = placement.rect_to_screen(*undo)
        before = app.screenshot()
        if max(brightness(c) for c in before.region(button)) < 0.3:
            raise Skip("no control drawn where UNDO belongs: the top bar is not built yet")

        x, y = placement.to_screen(undo[0] + undo[2] / 2, undo[1] + undo[3] / 2)
        app.move_screen(x - 30, y + 60)
        # The tooltip itself, by its frame and colours where JUCE places it for a pointer
        # resting on UNDO; read straight from the X server, so that each look is timed to a
        # few milliseconds. Nothing there looks like one before the hover.
        tip = TooltipFinder(placement.editor, (x, y))
        assert tip.find(app.grab(tip.area)) is None, "a tooltip's box was there before the hover"
        app.move_screen(x, y)
        hovered_at = time.monotonic()

        def tip_shown():
            looked_at = time.monotonic()
            box = tip.find(app.grab(tip.area))
            return (looked_at, box) if box else None

        seen_at, box = app.wait_at_pointer(tip_shown, "the tooltip of UNDO", timeout=30, poll=0.02)
        assert seen_at - hovered_at >= 0.4, \
            f"the tooltip came too early: {box} seen {seen_at - hovered_at:.2f} s after the hover"
        print(f"the tooltip {box} came {seen_at - hovered_at:.2f} s after the hover")


def publishes_its_bands_while_open(app_path):
    parameters = {"b0_on": 0, "b3_on": 1, "b3_type": 0, "b3_freq": 1200.0, "b3_gain": -4.5, "b3_dyn": 1}
    with BrelkApp(app_path, parameters=parameters) as app:
        bands = app.wait_for_bands(lambda b: b[3]["on"], "band 4 on in the instance file")
        assert len(bands) == 24
        assert not bands[0]["on"]
        assert abs(bands[3]["f"] - 1200.0) < 0.5 and abs(bands[3]["g"] + 4.5) < 0.01, bands[3]
        assert bands[3]["dyn"] and bands[3]["t"] == 0, bands[3]
        assert app.read_instance()["name"].startswith("Brelk EQ ")


TESTS = {
    "opens_at_default_size": opens_at_default_size,
    "resizes_at_a_fixed_aspect_within_limits": resizes_at_a_fixed_aspect_within_limits,
    "shows_a_tooltip_after_hovering": shows_a_tooltip_after_hovering,
    "publishes_its_bands_while_open": publishes_its_bands_while_open,
}

if __name__ == "__main__":
    sys.exit(main(TESTS))
