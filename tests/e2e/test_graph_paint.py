"""The response graph as a user sees it: several bands, one dynamic, one soloed, one on
Side, and the preview bell under the pointer, at the default, the largest and the smallest size.
Screenshots go to BRELK_GRAPH_SHOTS when set (for a look by eye)."""

import os
import sys

from brelk_e2e import BrelkApp, Rect, main, wait_for

# Plain values: type and channel as choice indexes.
BANDS = {
    "b0_on": 1, "b0_type": 3, "b0_freq": 30.0, "b0_slope": 3,
    "b1_on": 1, "b1_type": 1, "b1_freq": 90.0, "b1_gain": 3.0, "b1_q": 0.7,
    "b2_on": 1, "b2_type": 0, "b2_freq": 280.0, "b2_gain": -4.0, "b2_q": 1.4, "b2_chan": 4,
    "b3_on": 1, "b3_type": 0, "b3_freq": 1200.0, "b3_gain": 4.5, "b3_q": 1.0, "b3_solo": 1,
    "b4_on": 1, "b4_type": 0, "b4_freq": 3500.0, "b4_gain": -3.5, "b4_q": 2.0,
    "b4_dyn": 1, "b4_dthr": -30.0,
    "b5_on": 1, "b5_type": 2, "b5_freq": 9000.0, "b5_gain": 2.5, "b5_q": 0.7,
}

# Empty plot space between the 1.2 kHz and 3.5 kHz nodes, above the curves (design units).
HOVER = (760, 120)
# The frequency box of the preview sits at the plot's top, next to the pointer.
HOVER_BOX = (HOVER[0] - 60, 56 + 12, 130, 26)


def _shots_folder(app):
    folder = os.environ.get("BRELK_GRAPH_SHOTS") or os.path.join(app.home, "shots")
    os.makedirs(folder, exist_ok=True)
    return folder


def graph_at_two_sizes_with_hover_preview(app_path):
    with BrelkApp(app_path, parameters=BANDS) as app:
        folder = _shots_folder(app)
        for size in ((1400, 820), (1920, 1120), (900, 525)):   # 1920 x 1120: the largest editor
            if size != (1400, 820):
                app.resize_editor(*size)
                wait_for(lambda: app.editor_rect() and abs(app.editor_rect().width - size[0]) <= 2,
                         f"the editor at {size}")
            app.move(20, 650)   # away from the graph first
            placement = app.placement()
            box = placement.rect_to_screen(*HOVER_BOX)
            before = app.screenshot()

            app.move(*HOVER)

            def preview_shown():
                shot = app.screenshot()
                changed = sum(1 for a, b in zip(before.region(box), shot.region(box)) if a != b)
                return shot if changed > 50 else None

            shot = app.wait_at_pointer(preview_shown, "the hover preview's frequency box")
            name = f"graph-{size[0]}x{size[1]}.png"
            editor = app.editor_rect(shot)
            shot.crop(editor, os.path.join(folder, name))


TESTS = {"graph_at_two_sizes_with_hover_preview": graph_at_two_sizes_with_hover_preview}

if __name__ == "__main__":
    sys.exit(main(TESTS))
