#!/usr/bin/env python3
"""Types Chinese into the real Tintpad window through a real input method, fcitx5 with
Chewing, as a person would, on the X display and the D-Bus session bus it is given:
commits a character and checks its colour on the screen, copies while a character is
still being composed, commits over a selection and undoes that, clicks during composing,
and restarts the input method in the middle of typing. Checks what the screen and the
X clipboard show.

Usage: input_method_test.py PATH_TO_TINTPAD
(run inside scripts/xsession and dbus-run-session, with no XMODIFIERS in the session)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from editing_test import clipboard_when, screen_point
from keyboard_test import Session, Shot, bounds, keys, red, run, shot_when, typed

# Chewing's keys for 你 (ni, third tone); Enter commits what is being composed.
NI = "su3"
TEXT = "one\ntwo\nthree\nfour\nfive\n"

PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=chewing

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=chewing
Layout=

[GroupOrder]
0=Default
"""

# Every program starts with Chewing on, as a person who types Chinese all day sets it.
CONFIG = """[Behavior]
ActiveByDefault=True
ShareInputState=All
"""


def poll(condition, timeout=20.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


class Fcitx:
    """An fcitx5 daemon with a private configuration that selects Chewing, on the
    session bus of the test; never the real home's."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="tintpad-fcitx5-")
        config = os.path.join(self.home, "config")
        os.makedirs(os.path.join(config, "fcitx5"))
        with open(os.path.join(config, "fcitx5", "profile"), "w") as f:
            f.write(PROFILE)
        with open(os.path.join(config, "fcitx5", "config"), "w") as f:
            f.write(CONFIG)
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=config,
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"))
        self.process = None

    def owns_its_bus_name(self):
        # Asked of the bus itself: fcitx5-remote would have the bus start a daemon.
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                "string:org.fcitx.Fcitx5"], capture_output=True, text=True).stdout
        return "boolean true" in reply

    def remote(self, *args):
        return subprocess.run(["fcitx5-remote", *args], env=self.env, capture_output=True, text=True).stdout.strip()

    def start(self):
        self.process = subprocess.Popen(
            ["fcitx5", "--disable=clipboard,notificationitem,kimpanel,wayland,waylandim"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return poll(lambda: self.owns_its_bus_name() and self.remote("-n") == "chewing")

    def composing_in_focus(self):
        """Whether a program's input context has the focus with Chewing on (state 2)."""
        return self.remote() == "2"

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        poll(lambda: not self.owns_its_bus_name(), timeout=10)

    def remove(self):
        self.stop()
        shutil.rmtree(self.home, ignore_errors=True)


def box_text(window):
    """The box's whole text, as another program reads it after Ctrl+A, Ctrl+C: the
    clipboard is emptied first, so that what it holds next is that copy."""
    subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    keys(window, "ctrl+a", "ctrl+c")
    return clipboard_when("UTF8_STRING", lambda held: held != "")


def shown(window, side, *steps, timeout=10.0):
    """Takes the steps (functions of the window) and waits until the box shows their
    effect; whether it did."""
    before = Shot(window).region(side)
    for step in steps:
        step(window)
    _, changed = shot_when(window, lambda shot: shot.region(side) != before, timeout)
    return changed


def composing(window, side, timeout=10.0):
    """Types 你's keys and waits until the box shows what Chewing composes."""
    return shown(window, side, lambda window: typed(window, NI), timeout=timeout)


def press(*names):
    return lambda window: keys(window, *names)


def main():
    fcitx = Fcitx()
    try:
        if not fcitx.start():
            print("FAIL the fcitx5 daemon starts with Chewing")
            return 1
        os.environ.update(QT_IM_MODULE="fcitx", XMODIFIERS="@im=fcitx")
        return session(fcitx, sys.argv[1])
    finally:
        fcitx.remove()


def session(fcitx, program):
    session = Session(program)
    if session.window is None:
        return 1
    window, check = session.window, session.check
    side = Shot(window).text_box()[2] + 3
    check(poll(fcitx.composing_in_focus), "the program's input context has the focus, Chewing on")

    def red_right(shot):
        found = bounds(shot, red, side)
        return found[2] if found else None

    # A character composed and committed after the red "one" takes its red.
    keys(window, "Tab", "space", "shift+Tab", "End")
    shot, _ = shot_when(window, red_right)
    before = red_right(shot)
    # The first character is waited for while it is composed, then once committed: on a
    # loaded machine its red has been seen to take more than ten seconds to show.
    check(composing(window, side, timeout=60.0), "the box shows the first character being composed")
    keys(window, "Return")
    shot, _ = shot_when(window, lambda shot: before is not None and red_right(shot) is not None
                        and red_right(shot) - before > 8, timeout=30.0)
    grown = (red_right(shot) or 0) - (before or 0)
    check(grown > 8, f"the committed character shows red after the red word (red grew {grown} px)")
    text = box_text(window)
    check(text == TEXT.replace("one", "one你", 1), f"the committed character is in the text once ({text!r})")

    # Copying everything while a character is still composed leaves it out.
    keys(window, "ctrl+End")
    check(composing(window, side), "the box shows the character being composed")
    copied = box_text(window)
    check(copied == TEXT.replace("one", "one你", 1), f"the clipboard holds the text without the composing 你 ({copied!r})")
    shown(window, side, press("Escape"))  # Chewing drops what it composes
    text = box_text(window)
    check(text == TEXT.replace("one", "one你", 1), f"dropping the composition leaves the text as it was ({text!r})")

    # Committed over a selection: one undo step gives the selection back.
    keys(window, "ctrl+Home", "Down", "Down", "Down", "Home", "shift+End")
    check(composing(window, side), "the box shows the character being composed over four")
    shown(window, side, press("Return"))
    text = box_text(window)
    check(text == TEXT.replace("one", "one你", 1).replace("four", "你"), f"the committed 你 replaced four ({text!r})")
    shown(window, side, press("ctrl+z"))
    text = box_text(window)
    check(text == TEXT.replace("one", "one你", 1), f"one undo gives four back ({text!r})")

    # A click during composing commits the character where it stands.
    keys(window, "ctrl+End", "Up", "End")  # after "five"
    check(composing(window, side), "the box shows the character being composed after five")
    # At the start of the box's first row in view: the view may have scrolled to the
    # empty last line, where the box is too short for six lines.
    left, top, _, _ = Shot(window).text_box()
    x, y = screen_point(window, left + 2, top + 6)
    shown(window, side, lambda window: run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"))
    committed = TEXT.replace("one", "one你", 1).replace("five", "five你")
    text = box_text(window)
    check(text == committed, f"the click committed 你 after five ({text!r})")

    # The input method goes away in the middle of composing and comes back.
    keys(window, "ctrl+End", "Up", "Up", "End")  # after "four"
    check(composing(window, side), "the box shows the character being composed after four")
    fcitx.stop()
    typed(window, "xy")
    check(fcitx.start() and poll(fcitx.composing_in_focus), "the input method comes back")
    check(composing(window, side), "the box shows the character being composed after xy")
    shown(window, side, press("Return"))
    text = box_text(window)
    check("four你xy你\n" in text, f"nothing typed is lost when the input method restarts ({text!r})")
    return session.close()


if __name__ == "__main__":
    sys.exit(main())
