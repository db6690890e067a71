#!/usr/bin/env python3
"""Edits coloured text in the real Tintpad window with the mouse and the keyboard, as a
person would, on the X display it is given: drags a coloured word, undoes the drag,
deletes everything and undoes that, copies coloured text for other programs through
the real X clipboard, pastes X11's primary selection with the middle button, and types
Hebrew and Arabic through those keyboard layouts.
Checks what the screen and the clipboard show.

Usage: editing_test.py PATH_TO_TINTPAD   (run inside scripts/xsession)
"""
import subprocess
import sys
import time

from keyboard_test import Session, Shot, blue, bounds, green, keys, middle, red, run, typed


def dark(r, g, b):
    return r < 80 and g < 80 and b < 80


def screen_point(window, x, y):
    """Where a pixel of the window's own area (as Shot sees it) is on the screen."""
    info = run("xwininfo", "-id", window)
    left = int(info.split("Absolute upper-left X:")[1].split()[0])
    top = int(info.split("Absolute upper-left Y:")[1].split()[0])
    return left + x, top + y


def drag(window, start, end):
    """Presses the left button at start (window pixels), moves in steps, releases at end."""
    sx, sy = screen_point(window, *start)
    ex, ey = screen_point(window, *end)
    run("xdotool", "mousemove", "--sync", str(sx), str(sy))
    time.sleep(0.2)
    run("xdotool", "mousedown", "1")
    for step in range(1, 11):
        run("xdotool", "mousemove", "--sync", str(sx + (ex - sx) * step // 10), str(sy + (ey - sy) * step // 10))
        time.sleep(0.05)
    time.sleep(0.2)
    run("xdotool", "mouseup", "1")
    time.sleep(0.5)


def double_click(window, point):
    x, y = screen_point(window, *point)
    run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", "2", "--delay", "80", "1")
    time.sleep(0.4)


def click(window, point, button):
    x, y = screen_point(window, *point)
    run("xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button))


def clipboard(target):
    return subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target],
                          capture_output=True, text=True, timeout=10).stdout


def main():
    session = Session(sys.argv[1])
    if session.window is None:
        return 1
    window, check = session.window, session.check
    shot = Shot(window)
    box_side = int(shot.width * 270 / 511)

    keys(window, "Tab", "space")  # 前三個: one red, two blue, three green
    shot = Shot(window)
    red_box = bounds(shot, red, box_side)
    blue_box = bounds(shot, blue, box_side)
    line_height = middle(shot.rows_of(blue, box_side)) - middle(shot.rows_of(red, box_side))
    one_centre = ((red_box[0] + red_box[2]) // 2, (red_box[1] + red_box[3]) // 2)
    five_row = int(one_centre[1] + 4 * line_height)
    five_right = max(x for x in range(box_side) for y in (five_row - 2, five_row, five_row + 2)
                     if dark(*shot.pixels[3 * (y * shot.width + x):3 * (y * shot.width + x) + 3]))

    # The red "one" dragged with the mouse to the end of "five".
    double_click(window, one_centre)
    drag(window, one_centre, (five_right + 4, five_row))
    keys(window, "ctrl+End")  # the dropped word is selected; its colour shows without the highlight
    shot = Shot(window)
    reds = shot.rows_of(red, box_side)
    check(bool(reds) and abs(middle(reds) - five_row) < line_height / 2,
          "the dragged word shows red at the end of the fifth line")
    keys(window, "ctrl+z")
    reds = Shot(window).rows_of(red, box_side)
    check(bool(reds) and abs(middle(reds) - one_centre[1]) < line_height / 2,
          "undoing the drag puts the red word back on the first line")

    # Everything deleted, then undone: the colours come back with the text.
    keys(window, "ctrl+a", "BackSpace")
    shot = Shot(window)
    check(not shot.rows_of(red, box_side) and not shot.rows_of(blue, box_side), "the box is empty")
    keys(window, "ctrl+z")
    shot = Shot(window)
    check(bool(shot.rows_of(red, box_side)) and bool(shot.rows_of(blue, box_side)),
          "undo brings the text back red and blue")

    # The blue "two" copied: another program reads it as HTML with its colour.
    double_click(window, ((blue_box[0] + blue_box[2]) // 2, (blue_box[1] + blue_box[3]) // 2))
    keys(window, "ctrl+c")
    targets = clipboard("TARGETS").split()
    check("text/html" in targets and "text/plain" in targets, f"the clipboard offers HTML and plain text ({targets})")
    html = clipboard("text/html")
    check("color:#0000ff\">two</span>" in html, "the HTML carries the word's blue")
    check(clipboard("UTF8_STRING") == "two", "the plain text is the word")

    # Several lines copied: another program reads them with this system's line breaks.
    keys(window, "ctrl+a", "ctrl+c")
    lines = clipboard("UTF8_STRING")
    check("\r" not in lines and lines.count("\n") >= 4, f"the plain text has LF line breaks ({lines!r})")
    check(clipboard("text/plain") == lines, "text/plain is the same text")

    # A word pasted with the middle button (X11's primary selection) at the end of the first
    # line while the caret blinks at the end of the third: typing goes on after the pasted
    # word, and nothing of the caret stays drawn where it stood, through several blinks.
    keys(window, "ctrl+Home")  # nothing selected: the colours show
    shot = Shot(window)
    one_box = bounds(shot, red, box_side)
    three_box = bounds(shot, green, box_side)
    subprocess.run(["xclip", "-selection", "primary", "-i"], input=b"pasted", check=True, timeout=10)
    click(window, (three_box[2] + 40, (three_box[1] + three_box[3]) // 2), 1)
    time.sleep(0.15)  # the caret is drawn at once, and stays on for half a second
    click(window, (one_box[2] + 3, (one_box[1] + one_box[3]) // 2), 2)
    time.sleep(0.3)
    typed(window, "xyz")
    stale = []
    for _ in range(6):
        shot = Shot(window)
        stale.append(any(dark(*shot.pixels[3 * (y * shot.width + x):3 * (y * shot.width + x) + 3])
                         for x in range(three_box[2] + 1, three_box[2] + 8)
                         for y in range(three_box[1], three_box[3] + 1)))
        time.sleep(0.2)
    check(not any(stale), f"no caret stays where it stood before a middle-button paste ({stale})")
    keys(window, "ctrl+a", "ctrl+c")
    check(clipboard("UTF8_STRING").startswith("onepastedxyz\n"), "the word and the typing follow the first line's text")

    # Hebrew and Arabic typed through the desktop's keyboard layouts, as a person who
    # writes them would: they go into the text in the order typed, whatever order they
    # are drawn in.
    run("setxkbmap", "-layout", "us,il,ara")
    words = "שלום abc مرحبا 12"
    keys(window, "ctrl+a", "BackSpace")
    typed(window, words)
    keys(window, "ctrl+a", "ctrl+c")
    check(clipboard("UTF8_STRING") == words, "Hebrew and Arabic typed through their layouts are the text")

    return session.close()


if __name__ == "__main__":
    sys.exit(main())
