#!/usr/bin/python3
"""Reads the real Tintpad window as a screen reader or magnifier does, through the
AT-SPI accessibility bus, and checks what it answers.

Usage: accessibility_test.py PATH_TO_TINTPAD
Run inside scripts/xsession and a private D-Bus session bus (dbus-run-session), which
starts the AT-SPI bus on demand. Needs Debian's python3-pyatspi (hence /usr/bin/python3).
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi

START_TEXT = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n"
BOUNDARIES = {
    "char": pyatspi.TEXT_BOUNDARY_CHAR,
    "word": pyatspi.TEXT_BOUNDARY_WORD_START,
    "sentence": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
    "line": pyatspi.TEXT_BOUNDARY_LINE_START,
}
# After 前三個: one, two and three in red, blue and green; the rest in the text colour.
COLOURED_RUNS = [(0, 3, "255,0,0"), (3, 5, "0,0,0"), (5, 8, "0,0,255"), (8, 10, "0,0,0"),
                 (10, 15, "0,128,0"), (15, 29, "0,0,0")]

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
    return condition


def wait_for(find, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    return None


def find_application(name):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == name and application.childCount > 0:
            return application
    return None


def descendants(accessible):
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        yield child
        yield from descendants(child)


def describe(accessible):
    return f"{accessible.getRoleName()} {accessible.name!r}"


def extents(rect):
    """x, y, width and height, from a tuple or from a component's bounding box."""
    return tuple(rect) if isinstance(rect, tuple) else (rect.x, rect.y, rect.width, rect.height)


def colour_runs(text):
    """The attribute runs from the start of the text to its end, with their colours."""
    runs, offset = [], 0
    while offset < text.characterCount:
        attributes, start, end = text.getAttributeRun(offset, False)
        colours = [a.split(":", 1)[1] for a in attributes if a.startswith("fg-color:")]
        runs.append((start, end, colours[0] if colours else None))
        if start != offset or end <= offset:
            break
        offset = end
    return runs


def check_tree(application):
    check(application.childCount == 1, "the application shows one window")
    window = application.getChildAtIndex(0)
    check(window.getRoleName() == "frame" and window.name == "Form1",
          f"the window is a frame named Form1 ({describe(window)})")
    controls = [describe(window.getChildAtIndex(i)) for i in range(window.childCount)]
    check(controls == ["text 'Text'", "push button '前三個'", "push button '選擇'", "text 'Line number'"],
          f"the window holds the text box, both buttons and the line number box ({controls})")
    box = window.getChildAtIndex(0)
    check(box.childCount == 0, "the text box exposes no parts of its own (viewport, scroll bars)")
    check(bool(box.description), "the text box has a description")
    # The focus is the text box's once the window manager has activated the window,
    # which may come after the program is on the bus.
    seen = []

    def focus_on_the_box():
        seen[:] = [describe(a) for a in descendants(window) if a.getState().contains(pyatspi.STATE_FOCUSED)]
        return window.getState().contains(pyatspi.STATE_ACTIVE) and seen == ["text 'Text'"]
    wait_for(focus_on_the_box, 15)
    active = window.getState().contains(pyatspi.STATE_ACTIVE)
    check(active and seen == ["text 'Text'"], f"only the text box has the focus ({seen}, window active: {active})")
    check(all(window.getChildAtIndex(i).name for i in range(window.childCount)), "every control has a name")
    return window, box


def check_every_offset(box):
    text = box.queryText()
    count = text.characterCount
    check(count == len(START_TEXT), f"the text has {len(START_TEXT)} characters ({count})")
    check(text.getText(0, -1) == START_TEXT, "the whole text reads back")
    box_x, box_y, box_width, box_height = extents(box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
    outside, unbounded, lines = [], [], {}
    for offset in range(-1, count + 3):
        x, y, width, height = extents(text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS))
        if 0 <= offset <= count:
            if not (box_x <= x <= box_x + box_width and box_y <= y < box_y + box_height and height > 0):
                outside.append(offset)
            lines.setdefault(y, []).append((offset, x, width))
        for name, boundary in BOUNDARIES.items():
            piece, start, end = text.getTextAtOffset(offset, boundary)
            if -1 <= offset <= count:
                # -1 stands for the end of the text, as in Qt's own text edits.
                at = count if offset == -1 else offset
                inside = start <= at <= end and (start < end or at == count)
                if not (inside and piece == START_TEXT[start:end]):
                    unbounded.append((offset, name, piece, start, end))
            elif (start, end) != (-1, -1):
                unbounded.append((offset, name, piece, start, end))
    check(not outside, f"every offset up to the end has extents inside the box (not {outside})")
    check(not unbounded, f"every offset reads the text around it, and none beyond the end (not {unbounded[:3]})")
    check(len(lines) == 6, f"the characters stand on six lines ({sorted(lines)})")
    rising = all(b[1] >= a[1] + a[2] for row in lines.values() for a, b in zip(row, row[1:]))
    check(rising, "along each line every character stands right of the one before")
    end = extents(text.getCharacterExtents(count, pyatspi.DESKTOP_COORDS))
    check(end[2] == 0, f"the end of the text has a place without a width ({end})")
    check(text.getTextAtOffset(count, pyatspi.TEXT_BOUNDARY_LINE_START) == ("", count, count),
          "at the end of the text the line is the empty last one")
    whole = extents(text.getRangeExtents(0, count, pyatspi.DESKTOP_COORDS))
    check(whole[2] > 0 and whole[3] >= 5 * end[3], f"the whole text's extents span its lines ({whole})")
    runs = colour_runs(text)
    check(runs == [(0, count, "0,0,0")], f"the uncoloured text is one attribute run ({runs})")
    check(text.getAttributeRun(count, False)[1:] == [0, count], "the end reads the last character's run")


# Words as Orca asks for them (word-start boundaries): each from a word's start to the next
# word's start, its line break included; at the end of the text, the last word.
START_WORDS = [(0, 5), (5, 10), (10, 17), (17, 23), (23, 29)]
# "alpha beta": at every offset from 0 to 10.
ALPHA_BETA_WORDS = [("alpha ", 0, 6)] * 6 + [("beta", 6, 10)] * 5


def spoken_after_next_word(text, before, after, words_spoken_before):
    """The word Orca 43 speaks when Ctrl+Right moved the caret from before to after: the
    text passed over, found from the words at both offsets (its sayWord and
    getWordAtOffsetAdjustedForNavigation, for this key)."""
    if words_spoken_before:
        start, end = before, after
    else:
        word, start, _ = text.getTextAtOffset(after, pyatspi.TEXT_BOUNDARY_WORD_START)
        previous, previous_start, previous_end = text.getTextAtOffset(before, pyatspi.TEXT_BOUNDARY_WORD_START)
        end = after
        if word != previous and previous_start < after <= previous_end:
            start = previous_start
        last = text.getText(after - 1, after)
        if not (last.isspace() or last.isalnum()):
            start = after - 1
    return text.getText(start, end).strip()


def check_words(box):
    text = box.queryText()
    count = text.characterCount
    expected = {offset: (START_TEXT[start:end], start, end)
                for offset in range(count + 1)
                for start, end in START_WORDS if start <= offset < end or offset == end == count}
    found = {offset: tuple(text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_WORD_START))
             for offset in range(count + 1)}
    wrong = [(offset, word) for offset, word in found.items() if word != expected[offset]]
    check(not wrong, f"every offset reads the word from its start to the next word's start (not {wrong[:3]})")
    check(box.queryEditableText().setTextContents("alpha beta"), "the text can be replaced")
    found = [tuple(text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_WORD_START)) for offset in range(11)]
    check(found == ALPHA_BETA_WORDS, f"in 'alpha beta' the space belongs to alpha ({found})")
    # Ctrl+Home, then Ctrl+Right twice, as a reader's user presses them.
    subprocess.run(["xdotool", "key", "ctrl+Home"], check=True)
    offset = 0 if wait_for(lambda: text.caretOffset == 0, 5) else None
    spoken = []
    for _ in range(2):
        subprocess.run(["xdotool", "key", "ctrl+Right"], check=True)
        moved = wait_for(lambda: (text.caretOffset,) if offset is not None and text.caretOffset > offset else None, 5)
        if moved is None:
            break
        spoken.append(spoken_after_next_word(text, offset, moved[0], bool(spoken)))
        offset = moved[0]
    check(spoken == ["alpha", "beta"], f"a reader speaks each word at Ctrl+Right ({spoken})")


def main():
    program = sys.argv[1]
    Atspi.set_timeout(5000, 15000)
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    process = subprocess.Popen([program], env=environment)
    try:
        application = wait_for(lambda: find_application(os.path.basename(program)), 30)
        if not check(application is not None, "Tintpad appears on the accessibility bus"):
            return 1
        try:
            window, box = check_tree(application)
            check_every_offset(box)

            button = window.getChildAtIndex(1)
            action = button.queryAction()
            check(action.nActions >= 1 and action.getName(0) == "Press", "前三個 can be pressed")
            action.doAction(0)
            text = box.queryText()
            runs = wait_for(lambda: colour_runs(text) if colour_runs(text) == COLOURED_RUNS else None, 10)
            check(runs is not None, f"after 前三個 the runs name the colours ({colour_runs(text)})")
            check(text.characterCount == len(START_TEXT), "the program still answers")
            check_words(box)
        except Exception as error:  # a query the program did not answer: it hung or died
            check(False, f"every query is answered ({error})")
        check(process.poll() is None, "the program still runs")
    finally:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
