"""The meter column and the master check overlay as a new user meets them: CHECK opens
and closes the overlay, the polarity and phase-fix buttons light up when clicked, and the
phase-fix amount is typed in percent."""

import os
import sys

from brelk_e2e import BrelkApp, Rect, Skip, main, wait_for

# Design rectangles (1200 x 700 design units).
METERS = (1024, 56, 176, 454)
GRAPH = (0, 56, 1024, 454)
CHECK = (1072, 12, 56, 32)
OFF = (1024 + 44, 56 + 264, 38, 22)
INV_L = (1024 + 86, 56 + 264, 38, 22)
PHASE_FIX = (1024 + 18, 56 + 344, 140, 20)
AMOUNT_TEXT = (1024 + 61, 56 + 401, 54, 14)          # the knob's text box
PHASE_FIX_LIGHT = (1024 + 153, 56 + 335.5)            # centre of the section's status light
PF_CHIP = (1024 - 12 - 52, 56 + 12 + 2, 52, 28)       # the graph's PF chip, top right of its plot

# A smaller screen than the harness's default for the tests that never resize: every
# check grabs the whole screen, and grabs cost seconds on a loaded machine.
SMALL_SCREEN = (1600, 1000)



def centre(rect):
    return rect[0] + rect[2] / 2, rect[1] + rect[3] / 2


# Hues rather than exact colours: the editor's frame darkens the edges of the window.
def is_amber(c):
    """The overlay's border and the amber FAIL (not the orange one, not green)."""
    r, g, b = c
    return r > 140 and g > 0.6 * r and b < 0.5 * r


def is_green(c):
    r, g, b = c
    return g > 100 and g > r + 30 and g > b + 20


def amber_pixels(shot, rect):
    """Pixels of lit amber text or tint: warm and bright, with little blue."""
    return sum(1 for r, g, b in shot.region(rect) if r > 180 and g > 120 and b < 120)


def button_lit(shot, placement, design_rect):
    return amber_pixels(shot, placement.rect_to_screen(*design_rect)) > 12


def overlay_rect(app, shot=None):
    """The overlay's screen rectangle when it is shown (its amber border found where the
    editor centres it over the graph), else None."""
    shot = shot or app.screenshot()
    placement = app.placement(shot)
    graph = placement.rect_to_screen(*GRAPH)
    width = min(graph.width - 40, 460)
    height = min(graph.height - 40, 340)
    left = graph.x + (graph.width - width) // 2
    top = graph.y + (graph.height - height) // 2

    def border_share(y):
        xs = range(left + 20, left + width - 20)
        return sum(1 for x in xs if is_amber(shot.pixel(x, y))) / len(xs)

    for dy in range(-6, 7):
        if border_share(top + dy) > 0.9:
            return Rect(left, top + dy, width, height)
    return None


def require_built(app):
    """The first grab and the editor's placement in it; skips when the meter panel is
    not in the editor."""
    shot = app.screenshot()
    placement = app.placement(shot)
    buttons = placement.rect_to_screen(*OFF)
    if max(max(c) for c in shot.region(buttons)) < 100:
        raise Skip("nothing drawn where the polarity buttons belong: the meter panel is not in the editor")
    return shot, placement


def shown_overlay(app):
    """(overlay rectangle, the grab it was found in) once the overlay shows, else None."""
    shot = app.screenshot()
    rect = overlay_rect(app, shot)
    return (rect, shot) if rect else None


def _click_check_until_shown(app, placement, attempts=3):
    """Clicks CHECK and waits for the overlay. Under a loaded parallel run the first click
    after start-up went unanswered twice in fifteen runs (the pointer had arrived: CHECK's
    tooltip showed), never in forty runs alone; while no overlay shows the click is given
    again, as a user would."""
    for attempt in range(attempts):
        app.move_screen(*placement.to_screen(*centre(CHECK)))
        app.xdotool("click", 1)
        try:
            return wait_for(lambda: shown_overlay(app), "the master check overlay to open", timeout=30)
        except AssertionError:
            if attempt == attempts - 1:
                raise


def check_opens_the_overlay_and_closes_it(app_path):
    # Screen grabs are the slow part of this test: each poll grabs once, and a placement
    # is reused while the window keeps its size.
    with BrelkApp(app_path) as app:
        shot, placement = require_built(app)
        check = placement.rect_to_screen(*CHECK)
        if max(max(c) for c in shot.region(check)) < 100:
            raise Skip("no CHECK button in the top bar yet")

        assert overlay_rect(app, shot) is None, "the overlay shows before CHECK is clicked"
        overlay, shot = _click_check_until_shown(app, placement)

        # Nothing measured yet: every target row shows FAIL in amber (the peak is met,
        # the loudness is not).
        for row in range(4):
            # Rows of 40 from y 108; the 12 px dot in the middle of each.
            x, y = overlay.x + overlay.width - 41, overlay.y + 128 + 40 * row
            hits = [shot.pixel(x + dx, y + dy) for dx in range(-2, 3) for dy in range(-2, 3)]
            assert any(is_amber(c) for c in hits), f"row {row}: no amber FAIL dot near {x}, {y}: {hits[12]}"

        folder = os.environ.get("BRELK_E2E_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            rect = placement.editor
            shot.crop(rect, os.path.join(folder, f"check-{rect.width}x{rect.height}.png"))

        # At the smallest size the overlay keeps its width and fits the graph's height.
        app.resize_editor(900, 525)
        wait_for(lambda: _resized_below(app, 1000), "the editor to shrink")
        small, shot = wait_for(lambda: shown_overlay(app), "the overlay at the small size")
        assert small.width == 460 and small.height <= 340, f"overlay at {small}"
        placement = app.placement(shot)
        if folder:
            rect = placement.editor
            shot.crop(rect, os.path.join(folder, f"check-{rect.width}x{rect.height}.png"))

        app.move_screen(*placement.to_screen(*centre(CHECK)))
        app.xdotool("click", 1)
        wait_for(lambda: overlay_rect(app) is None, "the overlay to close")


def _resized_below(app, width):
    rect = app.editor_rect()
    return rect if rect and rect.width < width else None


def polarity_buttons_light_when_clicked(app_path):
    with BrelkApp(app_path, screen=SMALL_SCREEN) as app:
        _, placement = require_built(app)

        def lit():
            shot = app.screenshot()
            return button_lit(shot, placement, OFF), button_lit(shot, placement, INV_L)

        assert lit() == (True, False), "at the start OFF should be lit and INV L not"

        app.click(*centre(INV_L))
        wait_for(lambda: lit() == (False, True), "INV L to light and OFF to go out")

        app.click(*centre(OFF))
        wait_for(lambda: lit() == (True, False), "OFF to light again")


def phase_fix_lights_its_box_and_reads_its_amount_in_percent(app_path):
    with BrelkApp(app_path, screen=SMALL_SCREEN) as app:
        # The window neither moves nor resizes here: one placement serves every check, and
        # each check grabs the screen once.
        _, placement = require_built(app)
        light_point = placement.to_screen(*PHASE_FIX_LIGHT)
        chip = placement.rect_to_screen(*PF_CHIP)

        def phase_fix_shown():
            shot = app.screenshot()
            return (is_green(shot.pixel(*light_point)), button_lit(shot, placement, PHASE_FIX),
                    amber_pixels(shot, chip) > 20)

        assert phase_fix_shown() == (False, False, False), "phase fix shown as on at the start"
        app.click(*centre(PHASE_FIX))
        wait_for(lambda: phase_fix_shown() == (True, True, True),
                 "the phase-fix light to turn green, PHASE FIX to light and the graph's PF chip to show")

        # The amount's text box: typed values are percentages.
        text_box = placement.rect_to_screen(*AMOUNT_TEXT)

        def amount_text():
            return list(app.screenshot().region(text_box))

        def type_amount(text):
            app.click(*centre(AMOUNT_TEXT))
            app.key("ctrl+a")
            app.type_text(text)
            app.key("Return")
            app.move(600, 680)

        default_50 = amount_text()
        type_amount("100")
        at_100 = wait_for(lambda: (lambda t: t != default_50 and t)(amount_text()), "the amount to change from 50%")
        type_amount("25")
        at_25 = wait_for(lambda: (lambda t: t not in (default_50, at_100) and t)(amount_text()), "the amount to read 25%")
        type_amount("50%")
        wait_for(lambda: amount_text() == default_50, "typing 50% to give back the default 50%")
        type_amount("25%")
        wait_for(lambda: amount_text() == at_25, "typing 25% to read as typing 25 did")


TESTS = {
    "check_opens_the_overlay_and_closes_it": check_opens_the_overlay_and_closes_it,
    "polarity_buttons_light_when_clicked": polarity_buttons_light_when_clicked,
    "phase_fix_lights_its_box_and_reads_its_amount_in_percent": phase_fix_lights_its_box_and_reads_its_amount_in_percent,
}

if __name__ == "__main__":
    sys.exit(main(TESTS))
