#!/usr/bin/env python3
"""Runs the real Tintpad on Wayland, in a private weston compositor, and checks that its
window appears, that SIGTERM closes it with exit code 0 and that it prints nothing on
standard error.

Usage: wayland_test.py headless PATH_TO_TINTPAD
       wayland_test.py x11 PATH_TO_TINTPAD   (run inside scripts/xsession)

`headless` is weston's headless back end, as on a server: no input devices, so only
start-up, the window and the close are checked. `x11` is weston in a window of the
virtual X display, which gives the compositor a real pointer and keyboard: xdotool then
presses in the text box (a press there used to print a warning about grabbing the mouse),
clicks both buttons and types a line number, and the colours are checked on weston's
screenshots.
"""
import glob
import os
import re
import signal
import subprocess
import sys
import tempfile

from keyboard_test import wait_for

# The form's designed rectangles (left, top, width, height) relative to its client area.
DESIGN = {
    "RichEdit1": (80, 16, 185, 137),
    "Button1": (280, 24, 75, 25),
    "Button2": (280, 64, 75, 25),
    "Edit1": (368, 56, 121, 32),
}
OUTPUT = (1024, 768)

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
    return condition


def white(r, g, b): return r == g == b == 255
def red(r, g, b): return r > 170 and g < 90 and b < 90
def blue(r, g, b): return b > 170 and r < 90 and g < 90
def green(r, g, b): return g > 80 and r < 70 and b < 70 and g > r + 40
def fuchsia(r, g, b): return r > 170 and b > 170 and g < 90


class Shot:
    """The compositor's whole output, taken by weston-screenshooter."""

    def __init__(self, environment, folder):
        for old in glob.glob(os.path.join(folder, "wayland-screenshot-*.png")):
            os.remove(old)
        subprocess.run(["weston-screenshooter"], env=environment, cwd=folder, check=True,
                       capture_output=True)
        path = glob.glob(os.path.join(folder, "wayland-screenshot-*.png"))[0]
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                              capture_output=True, text=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.pixels = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                     capture_output=True).stdout

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def bounds(self, is_colour, area=None):
        """Left, top, right, bottom of the pixels of a colour (in an area), or None."""
        left, top, right, bottom = area or (0, 0, self.width - 1, self.height - 1)
        xs, ys = [], []
        for y in range(max(top, 0), min(bottom, self.height - 1) + 1):
            for x in range(max(left, 0), min(right, self.width - 1) + 1):
                if is_colour(*self.pixel(x, y)):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def long_runs(self, is_colour, length, area=None):
        """Left, top, right, bottom of the rows' runs of a colour at least length long
        (in an area): the edit box's inside, not the window icon's thin fuchsia line."""
        left, top, right, bottom = area or (0, 0, self.width - 1, self.height - 1)
        xs, ys = [], []
        for y in range(max(top, 0), min(bottom, self.height - 1) + 1):
            run = 0
            for x in range(max(left, 0), min(right, self.width - 1) + 1):
                run = run + 1 if is_colour(*self.pixel(x, y)) else 0
                if run == length:
                    xs.append(x - length + 1)
                    ys.append(y)
                if run >= length:
                    xs.append(x)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def rows_of(self, is_colour, area):
        found = self.bounds(is_colour, area)
        return None if found is None else (found[1] + found[3]) / 2


class Form:
    """Where the form's controls are on the output, found from the white inside of the text
    box, which is its designed size less a frame of about two pixels a side, whatever the
    layout's scale."""

    def __init__(self, text_box):
        left, top, right, _ = text_box
        self.scale = (right - left + 1 + 4) / DESIGN["RichEdit1"][2]
        self.origin = (left - 2 - DESIGN["RichEdit1"][0] * self.scale, top - 2 - DESIGN["RichEdit1"][1] * self.scale)

    def rectangle(self, name):
        x, y, width, height = DESIGN[name]
        s = self.scale
        left, top = self.origin[0] + x * s, self.origin[1] + y * s
        return int(left), int(top), int(left + width * s), int(top + height * s)

    def centre(self, name):
        left, top, right, bottom = self.rectangle(name)
        return (left + right) // 2, (top + bottom) // 2

    def inside(self, name, margin=4):
        left, top, right, bottom = self.rectangle(name)
        return left + margin, top + margin, right - margin, bottom - margin


def start_weston(backend, environment, folder):
    command = ["weston", f"--backend={backend}-backend.so", "--use-pixman", "--no-config",
               f"--socket={environment['WAYLAND_DISPLAY']}",
               f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}",
               # Lets weston-screenshooter read the output.
               "--debug"]
    log = open(os.path.join(folder, "weston.log"), "w")
    weston = subprocess.Popen(command, env=environment, stdout=log, stderr=subprocess.STDOUT)
    socket = os.path.join(environment["XDG_RUNTIME_DIR"], environment["WAYLAND_DISPLAY"])
    wait_for(lambda: os.path.exists(socket), 15.0)
    return weston


def weston_x_window():
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    found = re.search(r"^\s*(0x[0-9a-f]+) \"Weston Compositor", tree, re.MULTILINE)
    return str(int(found.group(1), 16)) if found else None


def click(x_window, point):
    subprocess.run(["xdotool", "mousemove", "--window", x_window, str(point[0]), str(point[1]),
                    "click", "1"], check=True)


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def shot_when(environment, folder, condition):
    """The first screenshot on which condition holds, or the last one by the deadline."""
    shots = []

    def take():
        shots[:] = [Shot(environment, folder)]
        return condition(shots[0])
    wait_for(take, 15.0)
    return shots[0]


def text_box(shot):
    """The text box's white inside: long white runs left of the fuchsia edit box and about
    as high as the form, wherever the fonts' scale puts them; None before both show."""
    edit_box = shot.long_runs(fuchsia, 40)
    if not edit_box:
        return None
    left, top, _, bottom = edit_box
    scale = (bottom - top + 1 + 4) / DESIGN["Edit1"][3]
    return shot.long_runs(white, int(100 * scale), (0, int(top - 60 * scale), left - 1, int(bottom + 100 * scale)))


def find_form(environment, folder):
    shot = shot_when(environment, folder, text_box)
    box = text_box(shot)
    return (shot, Form(box)) if box else (None, None)


def check_whole(shot, form):
    """Neither the edit box nor the text box is cut off by the window: the inside of each
    spans its designed size, less a frame of a few pixels, at the layout's scale."""
    left, _, right, _ = shot.long_runs(fuchsia, 40)
    width = right - left + 1
    check(width >= (DESIGN["Edit1"][2] - 8) * form.scale, f"the edit box is whole ({width} pixels across)")
    _, top, _, bottom = text_box(shot)
    height = bottom - top + 1
    check(height >= (DESIGN["RichEdit1"][3] - 8) * form.scale, f"the text box is whole ({height} pixels high)")


def drive(x_window, form, environment, folder):
    """Presses in the text box, clicks both buttons and checks the colours."""
    box = form.inside("RichEdit1")

    def rows_of(shot, *colours):
        return [shot.rows_of(colour, box) for colour in colours]

    click(x_window, form.centre("RichEdit1"))
    click(x_window, form.centre("Button1"))
    shot = shot_when(environment, folder, lambda shot: None not in rows_of(shot, red, blue, green))
    rows = rows_of(shot, red, blue, green)
    if check(None not in rows, "clicking 前三個 colours text in the box red, blue and green"):
        check(rows[0] < rows[1] < rows[2], "one, two, three are red, blue, green from the top "
              f"(rows {rows[0]:.0f}, {rows[1]:.0f}, {rows[2]:.0f})")
    three_row = rows[2]

    click(x_window, form.centre("Edit1"))
    keys("ctrl+a", "2")
    click(x_window, form.centre("Button2"))
    shot = shot_when(environment, folder, lambda shot: rows_of(shot, fuchsia, green) != [None, None]
                     and rows_of(shot, green) == [None])
    fuchsia_row = shot.rows_of(fuchsia, box)
    if check(fuchsia_row is not None, "after 2 and a click on 選擇 the box shows fuchsia text"):
        check(three_row is None or abs(fuchsia_row - three_row) < 6 * form.scale,
              "the fuchsia text is on the third line")
    check(shot.rows_of(green, box) is None, "no green is left on the third line")


def main():
    backend, program = sys.argv[1], sys.argv[2]
    folder = tempfile.mkdtemp()
    runtime = tempfile.mkdtemp()  # a private XDG_RUNTIME_DIR, mode 0700
    environment = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=f"tintpad-{os.getpid()}")
    weston = start_weston(backend, environment, folder)
    errors = tempfile.TemporaryFile()
    process = None
    try:
        check(weston.poll() is None, f"weston runs with the {backend} back end")
        process = subprocess.Popen([program], env=dict(environment, QT_QPA_PLATFORM="wayland"),
                                   stderr=errors)
        shot, form = find_form(environment, folder)
        if check(form is not None, "the window appears (its fuchsia edit box is on the screen)"):
            check(abs(form.scale - 1) < 0.25, f"the layout has its designed scale ({form.scale:.2f})")
            check_whole(shot, form)
            if backend == "x11":
                x_window = weston_x_window()
                if check(x_window is not None, "weston's window is on the X display"):
                    drive(x_window, form, environment, folder)
        check(process.poll() is None, "the program still runs")
        process.send_signal(signal.SIGTERM)
        try:
            code = process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, f"SIGTERM closes the window with exit code 0 (got {code})")
        errors.seek(0)
        printed = errors.read().decode(errors="replace")
        check(printed == "", f"nothing on standard error {printed!r}")
    finally:
        if process and process.poll() is None:
            process.kill()
        weston.terminate()
        weston.wait(timeout=10)
        subprocess.run(["rm", "-rf", folder, runtime])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
