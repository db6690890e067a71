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


# A program's first start on a busy machine (fonts not yet cached, other tests
# compiling beside it) may take many seconds to show its window; a deadline costs
# nothing when it is quick.
START_TIMEOUT = 60.0


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def find_window(title, timeout=10.0):
    found = wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                            capture_output=True, text=True).stdout.split(), timeout)
    return found[0] if found else None


def wait_for(probe, timeout=10.0):
    """Asks probe until it answers something true or the deadline passes; its last answer."""
    deadline = time.monotonic() + timeout
    while True:
        answer = probe()
        if answer or time.monotonic() >= deadline:
            return answer
        time.sleep(0.1)


def keys(window, *names):
    """Activates the window and presses the keys. The program handles them in order;
    whoever checks their effect waits for it."""
    run("xdotool", "windowactivate", "--sync", window)
    for name in names:
        run("xdotool", "key", "--clearmodifiers", name)


def typed(window, text):
    run("xdotool", "windowactivate", "--sync", window)
    run("xdotool", "type", "--delay", "50", text)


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

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def text_box(self):
        """Left, top, right and bottom of the rich text box's white inside: the longest
        white run of any row, and the rows where that run is white, wherever the fonts
        put and size the box. None before the box is drawn."""
        best = (0, 0, 0)
        for y in range(self.height):
            length = 0
            for x in range(self.width):
                length = length + 1 if white(*self.pixel(x, y)) else 0
                if length > best[0]:
                    best = (length, x, y)
        length, right, row = best
        if length < 20:
            return None
        left, column = right - length + 1, right - length // 4
        top = bottom = row
        while top > 0 and white(*self.pixel(column, top - 1)) and white(*self.pixel(left, top - 1)):
            top -= 1
        while bottom + 1 < self.height and white(*self.pixel(column, bottom + 1)) and white(*self.pixel(left, bottom + 1)):
            bottom += 1
        return left, top, right, bottom


def white(r, g, b): return r == g == b == 255
def dark(r, g, b): return r < 80 and g < 80 and b < 80
def red(r, g, b): return r > 170 and g < 90 and b < 90
def blue(r, g, b): return b > 170 and r < 90 and g < 90
def green(r, g, b): return g > 80 and r < 70 and b < 70 and g > r + 40
def fuchsia(r, g, b): return r > 170 and b > 170 and g < 90


def middle(rows):
    return sum(rows) / len(rows)


def bounds(shot, is_colour, x_limit):
    """Left, top, right and bottom of the pixels of a colour left of x_limit, or None."""
    xs, ys = [], []
    for y in range(shot.height):
        for x in range(min(x_limit, shot.width)):
            i = 3 * (y * shot.width + x)
            if is_colour(*shot.pixels[i:i + 3]):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def shot_when(window, condition, timeout=10.0):
    """The first screenshot of the window on which condition holds, or the last one taken
    by the deadline; and whether it held."""
    shots = []

    def take():
        shots.append(Shot(window))
        del shots[:-1]
        return condition(shots[-1])
    held = bool(wait_for(take, timeout))
    return shots[-1], held


def box_side(shot):
    """The x just right of the text box: the controls right of it are left out."""
    box = shot.text_box()
    return box[2] + 3 if box else shot.width


def what_was_seen(process, title):
    """What there was instead of a visible window: the program's state, its windows of
    that title and their map state, and the windows the window manager manages."""
    code = process.poll()
    lines = ["the program " + ("still runs" if code is None else f"ended with exit code {code}")]
    for window in subprocess.run(["xdotool", "search", "--name", f"^{title}$"], capture_output=True,
                                 text=True).stdout.split():
        state = re.search(r"Map State: (\w+)", run("xwininfo", "-id", window))
        lines.append(f"window {window} titled {title}: {state.group(1) if state else 'no map state'}")
    lines.append("window manager's clients: "
                 + subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], capture_output=True, text=True).stdout.strip())
    return "\n".join("     " + line for line in lines)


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
        self.window = find_window("Form1", START_TIMEOUT)
        self.check(self.window is not None, "the window titled Form1 appears")
        if self.window is None:
            print(what_was_seen(self.process, "Form1"))
            self.process.kill()
            return
        # Ready for a person once it is drawn: its text box white with the five lines.
        shot, drawn = shot_when(self.window, lambda shot: shot.text_box() is not None and bool(
            shot.rows_of(dark, box_side(shot))), START_TIMEOUT)
        self.check(drawn, "the window shows its text box and text")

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


# What another program has selected when Tintpad starts: X11's primary selection.
ELSEWHERE = "selected elsewhere"


def primary_selection():
    return subprocess.run(["xclip", "-selection", "primary", "-o"], capture_output=True, text=True,
                          timeout=10).stdout


def program_windows():
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "tintpad"],
                          capture_output=True, text=True).stdout.split()


def choose_from_menu(check, opener, *choice):
    """Opens the context menu with opener (xdotool's words), waits for it to show and
    presses the keys of choice in it; whether it showed."""
    shown_before = len(program_windows())
    run("xdotool", *opener)
    opened = wait_for(lambda: len(program_windows()) > shown_before)
    check(opened, f"{' '.join(opener)} opens the text box's menu")
    if opened:
        run("xdotool", "key", *choice)
        wait_for(lambda: len(program_windows()) == shown_before)


def window_on_screen(window):
    """Whether the window, its frame included, lies wholly on the screen; and where."""
    def geometry(*args):
        info = run("xwininfo", *args)
        return [int(re.search(pattern + r": *(-?\d+)", info).group(1))
                for pattern in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
    x, y, width, height = geometry("-id", window)
    extents = re.findall(r"\d+", run("xprop", "-id", window, "_NET_FRAME_EXTENTS").partition("=")[2])
    left, right, top, bottom = [int(e) for e in extents] if len(extents) == 4 else (0, 0, 0, 0)
    _, _, screen_width, screen_height = geometry("-root")
    outer = (x - left, y - top, x + width + right, y + height + bottom)
    return outer[0] >= 0 and outer[1] >= 0 and outer[2] <= screen_width and outer[3] <= screen_height, \
        f"{outer} on {screen_width}x{screen_height}"


def check_context_menu(check, window, side, scale):
    """The text box's menu from the Menu key, Shift+F10 and the right button, each item
    chosen from the keyboard: Select All (the last item), Cut (its letter t), then Undo
    (its letter u), which gives the text back in its colours."""
    shot = Shot(window)
    left, top, right, bottom = shot.text_box()
    place = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", window).split())
    x, y = int(place["X"]) + (left + right) // 2, int(place["Y"]) + (top + bottom) // 2
    run("xdotool", "windowactivate", "--sync", window, "mousemove", "--sync", str(x), str(y), "click", "1")
    choose_from_menu(check, ["key", "Menu"], "Up", "Return")
    choose_from_menu(check, ["key", "shift+F10"], "t")
    # Nothing left but the caret, a line of dark pixels.
    shot, emptied = shot_when(window, lambda shot: len(shot.rows_of(dark, side)) < 100 * scale and not any(
        shot.rows_of(colour, side) for colour in (red, blue, fuchsia)))
    check(emptied, "Select All from the Menu key, then Cut from Shift+F10, empty the text box")
    choose_from_menu(check, ["click", "3"], "u")
    # The view follows the caret to the end of the text given back, where the top line
    # may scroll away: any of the colours shows that the text came back coloured.
    shot, back = shot_when(window, lambda shot: bool(shot.rows_of(dark, side)) and any(
        shot.rows_of(colour, side) for colour in (red, blue, green)))
    check(back, "Undo from the right button's menu brings the text back in its colours")


def main():
    scale = float(os.environ.get("QT_SCALE_FACTOR", "1"))
    subprocess.run(["xclip", "-selection", "primary", "-i"], input=ELSEWHERE, text=True, check=True, timeout=10)
    session = Session(sys.argv[1])
    if session.window is None:
        return 1
    window, check = session.window, session.check
    shot = Shot(window)
    # The box's white inside keeps the designed 185 by 137 shape (less its frame) at any
    # scale the fonts give the form.
    check(primary_selection() == ELSEWHERE,
          f"another program's primary selection is its own after the start ({primary_selection()!r})")
    on_screen, where = window_on_screen(window)
    check(on_screen, f"the window lies wholly on the screen ({where})")
    left, top, right, bottom = shot.text_box()
    width, height = right - left + 1, bottom - top + 1
    check(abs(width / height - 185 / 137) < 0.05, f"the text box keeps its designed shape ({width}x{height})")
    # Left of the buttons: the rich text box's column.
    side = right + 3

    def colours(shot):
        return [shot.rows_of(c, side) for c in (red, blue, green)]

    keys(window, "Tab", "space")
    shot, _ = shot_when(window, lambda shot: all(colours(shot)))
    reds, blues, greens = colours(shot)
    check(reds and blues and greens, "red, blue and green text appears in the box")
    if reds and blues and greens:
        rows = f"rows {middle(reds):.0f}, {middle(blues):.0f}, {middle(greens):.0f}"
        check(middle(reds) < middle(blues) < middle(greens), f"one, two, three are red, blue, green from the top ({rows})")
    three_row = middle(greens) if greens else 0

    # To the edit box (its text is selected), 2, back to the select button, press it.
    keys(window, "Tab", "Tab")
    typed(window, "2")
    keys(window, "shift+Tab", "space")
    shot, _ = shot_when(window, lambda shot: shot.rows_of(fuchsia, side) and not shot.rows_of(green, side))
    fuchsias = shot.rows_of(fuchsia, side)
    check(bool(fuchsias), "line 2 turns fuchsia")
    if fuchsias:
        check(abs(middle(fuchsias) - three_row) < 6 * scale, "the fuchsia text is on the third line")
    check(not shot.rows_of(green, side), "no green is left on the third line")
    check(primary_selection() == ELSEWHERE,
          f"the commands' selections leave the primary selection alone ({primary_selection()!r})")
    box_before = shot.region(side)

    keys(window, "Tab")
    typed(window, "abc")
    keys(window, "shift+Tab", "space")
    error_box = find_window("tintpad")
    check(error_box is not None, "an error box titled tintpad appears")
    if error_box:
        check_dialog_hints(check, window, error_box)
        keys(error_box, "Return")
        check(wait_for(lambda: find_window("tintpad", timeout=0) is None), "Enter closes the error box")
    shot, unchanged = shot_when(window, lambda shot: shot.region(side) == box_before)
    check(unchanged, "the box is unchanged")
    check_context_menu(check, window, side, scale)
    return session.close()


if __name__ == "__main__":
    sys.exit(main())
