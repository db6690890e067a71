#!/usr/bin/env python3
"""Drives the real Tintpad window from the keyboard, as a person would, on the X
display it is given, and checks what the screen shows.

Usage: keyboard_test.py PATH_TO_TINTPAD   (run inside scripts/xsession)
With QT_SCALE_FACTOR set (2 for a 2x screen) the same checks run on the scaled window.
"""
import os
import re
import subprocess
import sys
import time


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def find_window(title, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def keys(window, *names):
    run("xdotool", "windowactivate", "--sync", window)
    for name in names:
        run("xdotool", "key", "--clearmodifiers", name)
        time.sleep(0.15)
    time.sleep(0.5)


def typed(window, text):
    run("xdotool", "windowactivate", "--sync", window)
    run("xdotool", "type", "--delay", "50", text)
    time.sleep(0.3)


class Shot:
    """The window's pixels, read through ImageMagick as raw RGB."""

    def __init__(self, window):
        geometry = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", window).split())
        self.width, self.height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        self.pixels = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"],
                                     check=True, capture_output=True).stdout

    def rows_of(self, is_colour, x_limit):
        """Row of every pixel of a colour left of x_limit (the rich text box's side)."""
        rows = []
        for y in range(self.height):
            for x in range(min(x_limit, self.width)):
                i = 3 * (y * self.width + x)
                if is_colour(*self.pixels[i:i + 3]):
                    rows.append(y)
        return rows

    def region(self, x_limit):
        return bytes(b for y in range(self.height) for b in self.pixels[3 * y * self.width:3 * (y * self.width + x_limit)])


def white(r, g, b): return r == g == b == 255
def red(r, g, b): return r > 170 and g < 90 and b < 90
def blue(r, g, b): return b > 170 and r < 90 and g < 90
def green(r, g, b): return g > 80 and r < 70 and b < 70 and g > r + 40
def fuchsia(r, g, b): return r > 170 and b > 170 and g < 90


def middle(rows):
    return sum(rows) / len(rows)


def bounds(shot, is_colour, x_limit):
    """Left, top, right and bottom of the pixels of a colour left of x_limit."""
    xs, ys = [], []
    for y in range(shot.height):
        for x in range(min(x_limit, shot.width)):
            i = 3 * (y * shot.width + x)
            if is_colour(*shot.pixels[i:i + 3]):
                xs.append(x)
                ys.append(y)
    return min(xs), min(ys), max(xs), max(ys)


# _MOTIF_WM_HINTS: flags, functions, decorations (the Motif window manager's bits).
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 0x1, 0x2
MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 0x1, 0x8, 0x10
MWM_DECOR_ALL, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x1, 0x20, 0x40


class Session:
    """The real program started on the display: its window, the checks made on it and how
    it ends when its window is closed as a person would close it."""

    def __init__(self, program):
        self.process = subprocess.Popen([program])
        self.failures = []
        self.window = find_window("Form1")
        self.check(self.window is not None, "the window titled Form1 appears")
        if self.window is None:
            self.process.kill()
        time.sleep(0.5)

    def check(self, condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            self.failures.append(what)

    def close(self):
        """Closes the window with Alt+F4; the exit status of the test."""
        self.check(self.process.poll() is None, "the program still runs")
        keys(self.window, "alt+F4")
        try:
            code = self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = None
        self.check(code == 0, f"closing the window ends the program with exit code 0 (got {code})")
        return 1 if self.failures else 0


def check_dialog_hints(check, window, box):
    """What the window manager is told about the error box, read back with xprop."""
    def prop(name):
        return run("xprop", "-id", box, name)

    owner = re.search(r"# (0x[0-9a-f]+)", prop("WM_TRANSIENT_FOR"))
    check(bool(owner) and int(owner.group(1), 16) == int(window),
          "the error box is transient for the main window (WM_TRANSIENT_FOR)")
    check(bool(re.search(r"= _NET_WM_WINDOW_TYPE_DIALOG\b", prop("_NET_WM_WINDOW_TYPE"))),
          "it is a dialog first of all (_NET_WM_WINDOW_TYPE)")
    check("_NET_WM_STATE_MODAL" in prop("_NET_WM_STATE"), "it is modal (_NET_WM_STATE)")
    hints = [int(value, 16) for value in re.findall(r"0x[0-9a-f]+", prop("_MOTIF_WM_HINTS"))]
    flags, functions, decorations = (hints + [0, 0, 0])[:3]
    check(bool(flags & MWM_HINTS_FUNCTIONS)
          and not functions & (MWM_FUNC_ALL | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE),
          f"it may be neither minimised nor maximised (_MOTIF_WM_HINTS functions {functions:#x})")
    check(bool(flags & MWM_HINTS_DECORATIONS)
          and not decorations & (MWM_DECOR_ALL | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE),
          f"it asks for no minimise or maximise button (_MOTIF_WM_HINTS decorations {decorations:#x})")
    # What the window manager made of it. Openbox keeps a minimise button on every dialog
    # whatever the hints say, so only maximising and resizing are checked here.
    actions = prop("_NET_WM_ALLOWED_ACTIONS")
    check("_NET_WM_ACTION_MAXIMIZE" not in actions and "_NET_WM_ACTION_RESIZE" not in actions,
          "the window manager lets it be neither maximised nor resized (_NET_WM_ALLOWED_ACTIONS)")


def main():
    scale = float(os.environ.get("QT_SCALE_FACTOR", "1"))
    session = Session(sys.argv[1])
    if session.window is None:
        return 1
    window, check = session.window, session.check
    # Left of the buttons: the rich text box's column.
    shot = Shot(window)
    box_side = int(shot.width * 270 / 511)
    # The box's white inside keeps the designed 185 by 137 shape (less its frame) at any scale.
    left, top, right, bottom = bounds(shot, white, box_side)
    width, height = right - left + 1, bottom - top + 1
    check(abs(width / height - 185 / 137) < 0.05, f"the text box keeps its designed shape ({width}x{height})")

    keys(window, "Tab", "space")
    shot = Shot(window)
    reds, blues, greens = (shot.rows_of(c, box_side) for c in (red, blue, green))
    check(reds and blues and greens, "red, blue and green text appears in the box")
    if reds and blues and greens:
        rows = f"rows {middle(reds):.0f}, {middle(blues):.0f}, {middle(greens):.0f}"
        check(middle(reds) < middle(blues) < middle(greens), f"one, two, three are red, blue, green from the top ({rows})")
    three_row = middle(greens) if greens else 0

    # To the edit box (its text is selected), 2, back to the select button, press it.
    keys(window, "Tab", "Tab")
    typed(window, "2")
    keys(window, "shift+Tab", "space")
    shot = Shot(window)
    fuchsias = shot.rows_of(fuchsia, box_side)
    check(bool(fuchsias), "line 2 turns fuchsia")
    if fuchsias:
        check(abs(middle(fuchsias) - three_row) < 6 * scale, "the fuchsia text is on the third line")
    check(not shot.rows_of(green, box_side), "no green is left on the third line")
    box_before = shot.region(box_side)

    keys(window, "Tab")
    typed(window, "abc")
    keys(window, "shift+Tab", "space")
    error_box = find_window("tintpad", timeout=5)
    check(error_box is not None, "an error box titled tintpad appears")
    if error_box:
        check_dialog_hints(check, window, error_box)
        keys(error_box, "Return")
        time.sleep(0.5)
        check(find_window("tintpad", timeout=1) is None, "Enter closes the error box")
    check(Shot(window).region(box_side) == box_before, "the box is unchanged")
    return session.close()


if __name__ == "__main__":
    sys.exit(main())
