"""The top bar as a new user meets it: a factory preset from the menu, the dot that marks
unsaved changes, undo, saving a user preset, stepping through presets and deleting the
user preset again. Popup menus and file dialogs are JUCE's own, driven by keyboard."""

import glob
import json
import os
import time
import sys

from brelk_e2e import BrelkApp, is_near, main, wait_for
from test_band_panel import FREQUENCY_KNOB, PANEL

# Design rectangles of the top bar's controls (the editor's 1200 x 700 space).
PRESET_BOX = (220, 12, 170, 32)
PREV_PRESET = (194, 12, 24, 32)
NEXT_PRESET = (392, 12, 24, 32)
UNDO = (882, 12, 48, 32)
SAVE = (1138, 12, 52, 32)
RESTING_PLACE = (160, 28)  # over the title, which has no hover look
# Where the box writes its text: inside its outline (drawn brighter while the box has
# the keyboard focus) and left of its arrow.
PRESET_TEXT = (PRESET_BOX[0] + 6, PRESET_BOX[1] + 6, PRESET_BOX[2] - 36, PRESET_BOX[3] - 12)
# JUCE's file dialog (600 x 500): the file name box runs along the bottom, above the buttons.
FILENAME_BOX_FROM_BOTTOM = 64

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
USER_PRESETS = os.path.join(".config", "Application Support", "Brelk Audio", "Brelk EQ", "Presets")

# A distinctive starting state: one bell on band 4.
START = {"b0_on": 0, "b1_on": 0, "b2_on": 0, "b3_on": 1, "b3_type": 0, "b3_freq": 1234.0, "b3_gain": -4.5}


def centre(rect):
    return (rect[0] + rect[2] / 2, rect[1] + rect[3] / 2)


def factory_preset(number):
    files = sorted(glob.glob(os.path.join(REPO, "resources", "presets", "*.json")))
    with open(files[number - 1], encoding="utf-8") as f:
        return json.load(f)


def has_preset_bands(bands, preset):
    wanted = {b["i"]: b for b in preset["bands"] if b.get("on", 1)}
    for i, band in enumerate(bands):
        if bool(band["on"]) != (i in wanted):
            return False
        if i in wanted and (abs(band["f"] - wanted[i]["freq"]) > 0.5
                            or abs(band["g"] - wanted[i].get("gain", 0.0)) > 0.01):
            return False
    return True


def has_start_bands(bands):
    on = [i for i, b in enumerate(bands) if b["on"]]
    return on == [3] and abs(bands[3]["f"] - 1234.0) < 0.5 and abs(bands[3]["g"] + 4.5) < 0.01


class TopBarUser:
    """The app seen through its top bar. The window stays where it is, so the editor is
    found on screen once (every screenshot of the tall screen takes a while)."""

    def __init__(self, app):
        self.app = app
        self.placement = app.placement()

    def click(self, x, y):
        self.app.move_screen(*self.placement.to_screen(x, y))
        self.app.xdotool("click", 1)

    def rest(self):
        # Through a point beside it: a pointer that only arrives by closing a menu is not
        # seen moving, and the tooltip of what it left would stay up over the box.
        x, y = self.placement.to_screen(*RESTING_PLACE)
        self.app.move_screen(x + 2, y)
        self.app.move_screen(x, y)

    def box(self):
        """The preset box's text as drawn now."""
        self.rest()
        return list(self.app.screenshot().region(self.placement.rect_to_screen(*PRESET_TEXT)))

    def wait_for_box(self, condition, what):
        """The box's pixels once they meet the condition and hold still between two looks
        (the name is drawn again when the top bar notices the change)."""
        def settled():
            first = self.box()
            if not condition(first):
                return None
            time.sleep(0.5)
            return first if self.box() == first else None
        return wait_for(settled, what)

    def press(self, rect):
        self.click(*centre(rect))
        self.rest()

    def menu_is_open(self):
        return bool(self.app.xdotool("search", "--onlyvisible", "--name", "^menu$", check=False).split())

    def open_menu(self, attempts=3):
        """Clicks the preset box until its menu opens: a click that arrives while a dialog
        that has just closed still holds the app modal is dropped (see choose_from_menu)."""
        for attempt in range(attempts):
            self.click(*centre(PRESET_BOX))
            try:
                return wait_for(self.menu_is_open, "the preset menu to open", timeout=20)
            except AssertionError:
                if attempt == attempts - 1:
                    raise

    def choose_from_menu(self, *keys):
        """Opens the preset menu and picks an item with the arrow keys and Return. The menu
        opens with the box's item highlighted (none while the box shows no item); the
        pointer stays on the box, outside the menu, so it highlights nothing itself."""
        # Input that arrives while a dialog that has just closed still holds the app
        # modal is dropped (seen once in a dozen runs right after the save dialog): a
        # click that opened no menu, or keys that closed none, are given again. Neither
        # chose anything.
        for attempt in range(3):
            self.open_menu()
            self.app.key(*keys, "Return")
            try:
                wait_for(lambda: not self.menu_is_open(), "the preset menu to close", timeout=20)
                break
            except AssertionError:
                if attempt == 2:
                    raise
                self.app.key("Escape")
                wait_for(lambda: not self.menu_is_open(), "the preset menu to close on Escape")
        self.rest()

    def dialog(self, title):
        found = wait_for(lambda: self.app.xdotool("search", "--onlyvisible", "--name", f"^{title}$",
                                                  check=False).split(), f'the dialog "{title}"')
        return found[0]

    def answer_dialog(self, title, file_name):
        """Types a file name into JUCE's file dialog and confirms with Return."""
        window = self.dialog(title)
        self.app.xdotool("windowfocus", "--sync", window, check=False)
        values = dict(line.split("=", 1) for line in
                      self.app.xdotool("getwindowgeometry", "--shell", window).split())
        x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        self.app.move_screen(x + w // 2, y + h - FILENAME_BOX_FROM_BOTTOM)
        self.app.xdotool("click", 1)
        self.app.xdotool("key", "ctrl+a")
        self.app.xdotool("type", "--delay", 40, file_name)
        self.app.xdotool("key", "Return")
        wait_for(lambda: not self.app.xdotool("search", "--onlyvisible", "--name", f"^{title}$",
                                              check=False).split(), f'the dialog "{title}" to close')


def open_app(app_path):
    """The app at the screen's top left, with room below the preset box for the whole
    menu: a menu that does not fit would open over the box, under the pointer."""
    return BrelkApp(app_path, screen=(1600, 3600), parameters=START)


def picks_a_preset_sees_the_dot_and_undoes(app_path):
    with open_app(app_path) as app:
        app.move_window(0, 0)
        user = TopBarUser(app)
        app.wait_for_bands(has_start_bands, "the starting bands")
        shown_at_start = user.box()

        user.choose_from_menu("Down", "Down")  # past "Default (Init)" to the first factory preset
        app.wait_for_bands(lambda b: has_preset_bands(b, factory_preset(1)), "the first factory preset")
        loaded = user.wait_for_box(lambda p: p != shown_at_start, "the preset's name in the box")

        # A nudge of band 1's FREQUENCY knob in the band panel: the settings now differ.
        x, y, w, h = FREQUENCY_KNOB
        knob = (PANEL[0] + x + w / 2, PANEL[1] + y + h / 2)
        app.drag(knob, (knob[0], knob[1] - 40))
        app.wait_for_bands(lambda b: not has_preset_bands(b, factory_preset(1)), "band 1's frequency to move")
        user.wait_for_box(lambda p: p != loaded, "the unsaved-changes dot")

        user.press(UNDO)
        app.wait_for_bands(lambda b: has_preset_bands(b, factory_preset(1)), "the preset's bands again")
        user.wait_for_box(lambda p: p == loaded, "the dot to go")


def saves_steps_through_and_deletes_a_user_preset(app_path):
    with open_app(app_path) as app:
        app.move_window(0, 0)
        user = TopBarUser(app)
        app.wait_for_bands(has_start_bands, "the starting bands")
        folder = os.path.join(app.home, USER_PRESETS)

        user.press(SAVE)
        user.answer_dialog("Save Brelk EQ preset", "E2E Bell")
        saved = os.path.join(folder, "E2E Bell.json")
        wait_for(lambda: os.path.isfile(saved), "the preset file")
        with open(saved, encoding="utf-8") as f:
            assert json.load(f)["name"] == "E2E Bell"

        # Something else first, then the saved preset from the USER section. The menu opens
        # on the selected item: up from factory preset 1 passes "Default (Init)", wraps to
        # the four commands at the end and reaches the user preset above them.
        user.choose_from_menu("Down", "Down")
        app.wait_for_bands(lambda b: has_preset_bands(b, factory_preset(1)), "the first factory preset")
        factory_shown = user.box()
        user.choose_from_menu(*["Up"] * 6)
        app.wait_for_bands(has_start_bands, "the user preset's bands")
        user_shown = user.wait_for_box(lambda p: p != factory_shown, "the user preset's name")

        # ">" on the last preset wraps to the first factory preset; "<" comes back.
        user.press(NEXT_PRESET)
        app.wait_for_bands(lambda b: has_preset_bands(b, factory_preset(1)), "> to wrap to factory preset 1")
        user.wait_for_box(lambda p: p == factory_shown, "factory preset 1's name")
        user.press(PREV_PRESET)
        app.wait_for_bands(has_start_bands, "< to come back to the user preset")
        user.wait_for_box(lambda p: p == user_shown, "the user preset's name again")

        # The delete command is the fourth item below the user preset. It offers the user
        # presets by name, the current one chosen, with a button that says Delete.
        user.choose_from_menu(*["Down"] * 4)
        picker = user.dialog("Delete a user preset")
        app.xdotool("windowfocus", "--sync", picker, check=False)
        app.xdotool("key", "Return")
        # Nothing is deleted before the confirmation that names the preset is answered.
        confirmation = user.dialog("Delete preset\\?")
        assert os.path.exists(saved)
        app.xdotool("windowfocus", "--sync", confirmation, check=False)
        app.xdotool("key", "Return")
        wait_for(lambda: not os.path.exists(saved), "the preset file to be deleted")
        assert app.is_running()


def window_geometry(app, window):
    values = dict(line.split("=", 1) for line in app.xdotool("getwindowgeometry", "--shell", window).split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def a_command_opens_its_dialog_over_a_whole_editor(app_path):
    """The preset menu has gone, and the editor is drawn whole where it lay, before the
    dialog of "Load preset file..." or "Delete a user preset..." opens; the box does not
    read the command meanwhile."""
    with open_app(app_path) as app:
        app.move_window(0, 0)
        user = TopBarUser(app)
        app.wait_for_bands(has_start_bands, "the starting bands")
        # A user preset listed, so that the menu ends with the delete command.
        user.press(SAVE)
        user.answer_dialog("Save Brelk EQ preset", "E2E Bell")
        shown = user.box()
        before = app.screenshot()

        # From the last item up: the load command, then the delete command.
        for keys, title in ((["Up", "Up"], "Load Brelk EQ preset"), (["Up"], "Delete a user preset")):
            user.open_menu()
            menu = window_geometry(app, app.xdotool("search", "--onlyvisible", "--name", "^menu$").split()[0])
            app.key(*keys, "Return")
            dialog = window_geometry(app, user.dialog(title))
            after = app.screenshot()

            mx, my, mw, mh = menu
            dx, dy, dw, dh = dialog
            stale = [(x, y) for y in range(my, my + mh, 3) for x in range(mx, mx + mw, 3)
                     if not (dx <= x < dx + dw and dy <= y < dy + dh) and y < after.height
                     and after.pixel(x, y) != before.pixel(x, y)]
            assert not stale, f'{title}: {len(stale)} points where the menu lay differ from the editor, first {stale[:5]}'
            assert list(after.region(user.placement.rect_to_screen(*PRESET_TEXT))) == shown, \
                f"{title}: the box does not show what it showed before"

            # Escape cancels; given again if a loaded machine drops it (a second one, after
            # the dialog has gone, reaches only the editor, where it does nothing here).
            for attempt in range(6):
                app.xdotool("windowfocus", "--sync", user.dialog(title), check=False)
                app.xdotool("key", "Escape")
                try:
                    wait_for(lambda: not app.xdotool("search", "--onlyvisible", "--name", f"^{title}$", check=False).split(),
                             f'the dialog "{title}" to close', timeout=20)
                    break
                except AssertionError:
                    if attempt == 5:
                        raise
            user.rest()
            shown = user.box()
            before = app.screenshot()


# A menu row under the pointer, lit: the look's bronze highlight over the menu's dark face.
LIT_MENU_ROW = (57, 46, 30)


def a_held_click_on_the_preset_box_only_opens_its_menu(app_path):
    """One click on the preset box opens its menu and chooses nothing, however long it is
    held and wherever it is let go. On the usual screen the long menu does not fit below
    the box and opens over it; the click is let go on "Default (Init)", its first row."""
    with BrelkApp(app_path, parameters=START) as app:
        app.move_window(0, 0)
        user = TopBarUser(app)
        app.wait_for_bands(has_start_bands, "the starting bands")
        shown = user.box()
        press = user.placement.to_screen(*centre(PRESET_BOX))
        row_height = user.placement.rect_to_screen(*PRESET_BOX).height  # the menu's rows are as tall as the box

        for hold in (0.15, 0.6):
            app.move_screen(*press)
            started = time.monotonic()
            app.xdotool("mousedown", 1)
            menu = wait_for(lambda: app.xdotool("search", "--onlyvisible", "--name", "^menu$", check=False).split(),
                            f"the menu to open on the press of a {hold} s click")[0]
            mx, my, mw, mh = window_geometry(app, menu)
            assert my < press[1] < my + mh, f"the menu {(mx, my, mw, mh)} opened clear of the box: nothing to show"
            first_row = (mx + mw // 2, my + row_height // 2 + 2)
            app.move_screen(*first_row)
            time.sleep(max(0.0, hold - (time.monotonic() - started)))  # the click as a hand gives it, not a wait for the app
            app.xdotool("mouseup", 1)

            # Once the release has reached the menu it takes the pointer again and lights
            # the row under it; had the release chosen that row, the menu would be gone.
            def lit_or_closed():
                if not user.menu_is_open():
                    return "closed"
                return "lit" if is_near(app.screenshot().pixel(mx + 8, first_row[1]), LIT_MENU_ROW, 12) else None

            assert wait_for(lit_or_closed, "the row under the pointer to light up") == "lit", \
                f"the release of a {hold} s click chose an item"
            assert has_start_bands(app.bands()), f"a {hold} s click changed the bands"

            app.key("Escape")
            wait_for(lambda: not user.menu_is_open(), "the menu to close on Escape")
            assert all(is_near(a, b) for a, b in zip(user.box(), shown)), \
                f"the box shows something else after a {hold} s click"


TESTS = {
    "picks_a_preset_sees_the_dot_and_undoes": picks_a_preset_sees_the_dot_and_undoes,
    "saves_steps_through_and_deletes_a_user_preset": saves_steps_through_and_deletes_a_user_preset,
    "a_command_opens_its_dialog_over_a_whole_editor": a_command_opens_its_dialog_over_a_whole_editor,
    "a_held_click_on_the_preset_box_only_opens_its_menu": a_held_click_on_the_preset_box_only_opens_its_menu,
}

if __name__ == "__main__":
    sys.exit(main(TESTS))
