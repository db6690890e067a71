#!/usr/bin/env python3
"""Drives the Windows program under Wine from the keyboard, as keyboard_test.py drives the
Linux one, and checks how Windows starts and ends it: the window's icon, the show state
given by `start /max` and `start /min`, and the exit code of every run.

Usage: wine_test.py WINE_RUN TINTPAD_EXE [SCREENSHOT.png]   (run inside scripts/xsession)
WINE_RUN is the build's wrapper that runs a program under Wine (build-windows/wine-run).
With SCREENSHOT.png, the window after 前三個 and 選擇 is saved there.
"""
import re
import subprocess
import sys
import time

from keyboard_test import Shot, find_window, keys, middle, run, shot_when, typed, wait_for

# Wine starts slower than a native program, the first time in a prefix above all.
START_TIMEOUT = 60


# Wine draws the box's text in thin strokes blended into the white background, so hardly a
# pixel has the pure colour (the bluest of "two" is #6969FF): a pixel counts as a colour
# when that colour's channels stand well above the others, which grey and black text,
# the white background and the window's frame never do.
def red(r, g, b): return r - max(g, b) > 100
def blue(r, g, b): return b - max(r, g) > 100
def green(r, g, b): return g - max(r, b) > 60
def fuchsia(r, g, b): return min(r, b) - g > 100 and abs(r - b) < 40


class WineSession:
    """The program started under Wine, through `start` when a show state is asked for."""

    def __init__(self, wine_run, exe, show=None, failures=None):
        command = [wine_run, exe] if show is None else [wine_run, "start", "/wait", f"/{show}", "/unix", exe]
        self.process = subprocess.Popen(command)
        self.failures = [] if failures is None else failures
        self.window = self.find("Form1", visible=show != "min")
        self.check(self.window is not None, f"the window titled Form1 appears ({show or 'normal'} start)")
        if self.window is None:
            self.process.kill()
        time.sleep(1.0)

    def find(self, title, visible=True):
        deadline = time.time() + START_TIMEOUT
        while time.time() < deadline:
            if visible:
                found = find_window(title, timeout=1)
            else:
                found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"],
                                       capture_output=True, text=True).stdout.split()
                found = found[0] if found else None
            if found:
                return found
            time.sleep(0.2)
        return None

    def check(self, condition, what):
        print(("ok   " if condition else "FAIL ") + what, flush=True)
        if not condition:
            self.failures.append(what)

    def state(self):
        return run("xprop", "-id", self.window, "_NET_WM_STATE", "WM_STATE")

    def close(self):
        """Closes the window with Alt+F4 and checks the exit code."""
        self.check(self.process.poll() is None, "the program still runs")
        # Wine takes a moment to hand a window it restores from the task bar the focus.
        run("xdotool", "windowactivate", "--sync", self.window)
        time.sleep(1.0)
        keys(self.window, "alt+F4")
        try:
            code = self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = None
        self.check(code == 0, f"closing the window ends the program with exit code 0 (got {code})")


def check_commands(session, screenshot):
    """Both buttons from the keyboard, then the error box opened and closed."""
    window, check = session.window, session.check
    shot = Shot(window)
    box_side = int(shot.width * 270 / 511)
    keys(window, "Tab", "space")
    shot, _ = shot_when(window, lambda shot: all(shot.rows_of(c, box_side) for c in (red, blue, green)),
                        timeout=START_TIMEOUT)
    reds, blues, greens = (shot.rows_of(c, box_side) for c in (red, blue, green))
    check(bool(reds and blues and greens), "red, blue and green text appears in the box")
    if reds and blues and greens:
        check(middle(reds) < middle(blues) < middle(greens),
              f"one, two, three are red, blue, green from the top "
              f"(rows {middle(reds):.0f}, {middle(blues):.0f}, {middle(greens):.0f})")
    three_row = middle(greens) if greens else 0

    # 選擇 with the edit box's 4 first: line 4, "five", turns fuchsia.
    keys(window, "Tab", "space")
    shot, _ = shot_when(window, lambda shot: shot.rows_of(fuchsia, box_side), timeout=START_TIMEOUT)
    fuchsias = shot.rows_of(fuchsia, box_side)
    check(bool(fuchsias) and middle(fuchsias) > three_row, "line 4 turns fuchsia, below three")
    if screenshot:
        run("import", "-frame", "-window", window, screenshot)
        print(f"The window is saved as {screenshot}")
    box_before = shot.region(box_side)

    keys(window, "Tab")
    typed(window, "abc")
    keys(window, "shift+Tab", "space")
    error_box = find_window("tintpad", timeout=10)
    check(error_box is not None, "an error box titled tintpad appears")
    if error_box:
        owner = re.search(r"# (0x[0-9a-f]+)", run("xprop", "-id", error_box, "WM_TRANSIENT_FOR"))
        check(bool(owner) and int(owner.group(1), 16) == int(window),
              "the error box belongs to the main window (WM_TRANSIENT_FOR)")
        keys(error_box, "Return")
        check(wait_for(lambda: find_window("tintpad", timeout=0) is None, START_TIMEOUT), "Enter closes the error box")
    _, unchanged = shot_when(window, lambda shot: shot.region(box_side) == box_before, timeout=START_TIMEOUT)
    check(unchanged, "the box is unchanged")


def check_icon(session):
    """Wine hands the window's icon to the window manager as _NET_WM_ICON."""
    icon = run("xprop", "-id", session.window, "_NET_WM_ICON")
    sizes = re.findall(r"Icon \((\d+) x (\d+)\)", icon)
    session.check(bool(sizes), f"the window has an icon (sizes {sizes})")


def screen_size():
    dimensions = re.search(r"dimensions:\s+(\d+)x(\d+)", run("xdpyinfo"))
    return int(dimensions.group(1)), int(dimensions.group(2))


def check_maximised(wine_run, exe, failures):
    session = WineSession(wine_run, exe, show="max", failures=failures)
    if session.window is None:
        return
    state = session.state()
    geometry = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", session.window).split())
    width, height = screen_size()
    session.check("_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state,
                  "start /max opens the window maximised (_NET_WM_STATE)")
    session.check(int(geometry["WIDTH"]) > width * 0.9 and int(geometry["HEIGHT"]) > height * 0.8,
                  f"and it fills the screen ({geometry['WIDTH']}x{geometry['HEIGHT']} of {width}x{height})")
    session.close()


def check_minimised(wine_run, exe, failures):
    # Another window has the focus, as when a person starts the program from a terminal.
    other = subprocess.Popen(["xmessage", "-title", "other", "another window"])
    try:
        other_window = find_window("other", timeout=10)
        if other_window:
            run("xdotool", "windowactivate", "--sync", other_window)
        session = WineSession(wine_run, exe, show="min", failures=failures)
        if session.window is None:
            return
        state = session.state()
        session.check("Iconic" in state or "_NET_WM_STATE_HIDDEN" in state,
                      "start /min opens the window minimised (WM_STATE)")
        active = run("xprop", "-root", "_NET_ACTIVE_WINDOW")
        session.check(bool(other_window) and re.search(rf"0x0*{int(other_window):x}\b", active),
                      f"and leaves the other window active (_NET_ACTIVE_WINDOW: {active.strip()}, "
                      f"the other window: {int(other_window or 0):#x}, the program's: {int(session.window):#x})")
        session.close()
    finally:
        other.kill()


def main():
    wine_run, exe = sys.argv[1], sys.argv[2]
    screenshot = sys.argv[3] if len(sys.argv) > 3 else None
    failures = []
    session = WineSession(wine_run, exe, failures=failures)
    if session.window is None:
        return 1
    check_icon(session)
    check_commands(session, screenshot)
    session.close()
    check_maximised(wine_run, exe, failures)
    check_minimised(wine_run, exe, failures)
    if failures:
        print(f"{len(failures)} check(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
