"""Writes a picture of the editor as a user sees it: the standalone app on a virtual
display with a few bands set (one dynamic, one soloed, one on the Side channel).

    python3 screenshot.py APP_PATH OUTPUT.png [WIDTH HEIGHT]

WIDTH x HEIGHT is asked of the editor's resize corner; its limits and fixed aspect decide
the size it takes (900 x 525 gives 900 x 527). The default is the opening size, 1400 x 820.
"""

import sys

from brelk_e2e import BrelkApp, wait_for

SHOWCASE = {
    # A dynamic cut in the low mids: band 1, the one the band panel opens on, so the
    # picture shows its four dynamics knobs.
    "b0_on": 1, "b0_type": 0, "b0_freq": 280.0, "b0_gain": -3.5, "b0_q": 1.4,
    "b0_dyn": 1, "b0_dthr": -24.0, "b0_drat": 3.0,
    # A soloed presence bell.
    "b1_on": 1, "b1_type": 0, "b1_freq": 3200.0, "b1_gain": 2.5, "b1_q": 1.1, "b1_solo": 1,
    # Air on the Side channel only.
    "b2_on": 1, "b2_type": 2, "b2_freq": 11000.0, "b2_gain": 2.0, "b2_q": 0.7, "b2_chan": 4,
}


def main():
    if len(sys.argv) not in (3, 5):
        print(__doc__)
        return 2
    app_path, output = sys.argv[1], sys.argv[2]
    size = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) == 5 else (1400, 820)

    with BrelkApp(app_path, parameters=SHOWCASE) as app:
        rect = app.wait_for_editor_size(1400, 820)
        if size != (rect.width, rect.height):
            app.resize_editor(*size)
            wait_for(lambda: app.editor_rect() != rect and app.editor_rect(), "the editor to resize")
        # Away from the controls, so no hover state or tooltip shows.
        app.move_screen(app.screen[0] - 1, app.screen[1] - 1)
        rect = app.editor_rect()
        app.screenshot().crop(rect, output)
        print(f"{output}: {rect.width} x {rect.height}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
