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

from keyboard_test import Session, Shot, blue, bounds, dark, green, keys, middle, red, run, shot_when, typed, wait_for, white


def screen_point(window, x, y):
    """Where a pixel of the window's own area (as Shot sees it) is on the screen."""
    info = run("xwininfo", "-id", window)
    left = int(info.split("Absolute upper-left X:")[1].split()[0])
    top = int(info.split("Absolute upper-left Y:")[1].split()[0])
    return left + x, top + y


def drag(window, start, end):
    """Presses the left button at start (window pixels), moves in steps, releases at end,
    at the pace of a hand."""
    sx, sy = screen_point(window, *start)
    ex, ey = screen_point(window, *end)
    run("xdotool", "mousemove", "--sync", str(sx), str(sy))
    run("xdotool", "mousedown", "1")
    for step in range(1, 11):
        run("xdotool", "mousemove", "--sync", str(sx + (ex - sx) * step // 10), str(sy + (ey - sy) * step // 10))
        time.sleep(0.05)
    run("xdotool", "mouseup", "1")


def click(window, point, button):
    x, y = screen_point(window, *point)
    run("xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button))


def clipboard(target):
    return subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target],
                          capture_output=True, text=True, timeout=10).stdout


def clipboard_when(target, condition):
    """What the clipboard holds once condition holds of it, or at the deadline."""
    held = []

    def read():
        held[:] = [clipboard(target)]
        return condition(held[0])
    wait_for(read)
    return held[0]


def main():
    session = Session(sys.argv[1])
    if session.window is None:
        return 1
    window, check = session.window, session.check
    shot = Shot(window)
    box = shot.text_box()
    side = box[2] + 3

    def reds(shot):
        return shot.rows_of(red, side)

    def blues(shot):
        return shot.rows_of(blue, side)

    keys(window, "Tab", "space")  # 前三個: one red, two blue, three green
    shot, _ = shot_when(window, lambda shot: reds(shot) and blues(shot))
    red_box = bounds(shot, red, side)
    line_height = middle(blues(shot)) - middle(reds(shot))
    one_centre = ((red_box[0] + red_box[2]) // 2, (red_box[1] + red_box[3]) // 2)
    five_row = int(one_centre[1] + 4 * line_height)
    five_right = max(x for x in range(side) for y in (five_row - 2, five_row, five_row + 2)
                     if dark(*shot.pixel(x, y)))

    def red_on(row):
        return lambda shot: bool(reds(shot)) and abs(middle(reds(shot)) - row) < line_height / 2

    # The red "one" dragged with the mouse to the end of "five". The dropped word is
    # selected; End leaves it on its line, where its colour shows without the highlight
    # (the view keeps its place: the box may be too short for the empty sixth line).
    def word_gone(shot):
        return all(white(*shot.pixel(x, y)) for x in range(red_box[0], red_box[2] + 1)
                   for y in range(red_box[1], red_box[3] + 1))

    # Selected from the keyboard (back in the box, the first line to its end): a double
    # click is two clicks close enough in time, which a loaded machine may not keep.
    keys(window, "shift+Tab", "ctrl+Home", "shift+End")
    shot, selected = shot_when(window, lambda shot: not reds(shot))
    check(selected, "the red word is selected")
    drag(window, one_centre, (five_right + 4, five_row))
    # Moved once the drag is over: the first line is left empty.
    shot, dropped = shot_when(window, word_gone)
    check(dropped, "the drag takes the word from the first line")
    keys(window, "End")
    shot, moved = shot_when(window, red_on(five_row))
    check(moved, f"the dragged word shows red at the end of the fifth line (red rows {reds(shot)[:1]}..., "
          f"the fifth line at {five_row})")
    keys(window, "ctrl+z")
    shot, back = shot_when(window, red_on(one_centre[1]))
    check(back, "undoing the drag puts the red word back on the first line")

    # Everything deleted, then undone: the colours come back with the text.
    keys(window, "ctrl+a", "BackSpace")
    shot, empty = shot_when(window, lambda shot: not reds(shot) and not blues(shot))
    check(empty, "the box is empty")
    # Ctrl+Home brings the view back to the top, where the box may be too short for the
    # empty sixth line.
    keys(window, "ctrl+z", "ctrl+Home")
    shot, coloured = shot_when(window, lambda shot: reds(shot) and blues(shot))
    check(coloured, "undo brings the text back red and blue")

    # The blue "two" copied: another program reads it as HTML with its colour.
    keys(window, "ctrl+Home", "Down", "shift+End", "ctrl+c")
    targets = clipboard_when("TARGETS", lambda held: "text/html" in held.split()).split()
    check("text/html" in targets and "text/plain" in targets, f"the clipboard offers HTML and plain text ({targets})")
    html = clipboard_when("text/html", lambda held: "two" in held)
    check("color:#0000ff\">two</span>" in html, f"the HTML carries the word's blue ({html!r})")
    check(clipboard("UTF8_STRING") == "two", "the plain text is the word")

    # Several lines copied: another program reads them with this system's line breaks.
    keys(window, "ctrl+a", "ctrl+c")
    lines = clipboard_when("UTF8_STRING", lambda held: held.count("\n") >= 4)
    check("\r" not in lines and lines.count("\n") >= 4, f"the plain text has LF line breaks ({lines!r})")
    check(clipboard("text/plain") == lines, "text/plain is the same text")

    # A word pasted with the middle button (X11's primary selection) at the end of the first
    # line while the caret blinks at the end of the third: typing goes on after the pasted
    # word, and nothing of the caret stays drawn where it stood, through several blinks.
    keys(window, "ctrl+Home")  # nothing selected: the colours show
    shot, _ = shot_when(window, lambda shot: reds(shot) and shot.rows_of(green, side))
    one_box = bounds(shot, red, side)
    three_box = bounds(shot, green, side)
    def dark_right_of(box, width):
        return lambda shot: any(dark(*shot.pixel(x, y)) for x in range(box[2] + 1, box[2] + width)
                                for y in range(box[1], box[3] + 1))

    subprocess.run(["xclip", "-selection", "primary", "-i"], input=b"pasted", check=True, timeout=10)
    click(window, (three_box[2] + 40, (three_box[1] + three_box[3]) // 2), 1)
    _, blinking = shot_when(window, dark_right_of(three_box, 8))
    check(blinking, "the caret blinks at the end of the third line")
    click(window, (one_box[2] + 3, (one_box[1] + one_box[3]) // 2), 2)
    # Pasted text takes the colour of the text before it: the red word grows.
    _, pasted = shot_when(window, lambda shot: (bounds(shot, red, side) or one_box)[2] > one_box[2] + 20)
    check(pasted, "the middle button pastes the primary selection after the first word")
    typed(window, "xyz")
    # Watched through several blinks: a stale bar would stay whatever the caret does.
    stale = []
    for _ in range(6):
        stale.append(dark_right_of(three_box, 8)(Shot(window)))
        time.sleep(0.2)
    check(not any(stale), f"no caret stays where it stood before a middle-button paste ({stale})")
    keys(window, "ctrl+a", "ctrl+c")
    pasted = clipboard_when("UTF8_STRING", lambda held: held.startswith("onepastedxyz\n"))
    check(pasted.startswith("onepastedxyz\n"), f"the word and the typing follow the first line's text ({pasted!r})")

    # Hebrew and Arabic typed through the desktop's keyboard layouts, as a person who
    # writes them would: they go into the text in the order typed, whatever order they
    # are drawn in.
    run("setxkbmap", "-layout", "us,il,ara")
    words = "שלום abc مرحبا 12"
    keys(window, "ctrl+a", "BackSpace")
    typed(window, words)
    keys(window, "ctrl+a", "ctrl+c")
    copied = clipboard_when("UTF8_STRING", lambda held: held == words)
    check(copied == words, f"Hebrew and Arabic typed through their layouts are the text ({copied!r})")

    return session.close()


if __name__ == "__main__":
    sys.exit(main())
