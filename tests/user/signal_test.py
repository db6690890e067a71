#!/usr/bin/env python3
"""Ends the real Tintpad with the signals a desktop sends, on the X display it is given:
SIGTERM (logout), SIGINT (Ctrl+C in its terminal) and SIGHUP (the terminal closed) must
close its window and end it with exit code 0, with nothing on standard error; so must
SIGTERM while the error box is open. Started as `nohup` starts it, SIGHUP must not end it.

Usage: signal_test.py PATH_TO_TINTPAD   (run inside scripts/xsession)
"""
import signal
import subprocess
import sys
import tempfile
import time

from keyboard_test import START_TIMEOUT

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def windows(title):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                          capture_output=True, text=True).stdout.split()


def wait_for(condition, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def start(program, ignored=()):
    """Starts the program as a terminal would, with the given signals ignored."""
    def dispositions():
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, signal.SIG_IGN if number in ignored else signal.SIG_DFL)
    errors = tempfile.TemporaryFile()
    process = subprocess.Popen([program], stderr=errors, preexec_fn=dispositions)
    return process, errors


def stop(process, errors, what):
    """Checks that the process ended with 0 and printed nothing; kills it if it runs on."""
    try:
        code = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        code = None
    check(code == 0, f"{what}: exit code 0 (got {code})")
    check(not windows("Form1") and not windows("tintpad"), f"{what}: its windows are closed")
    errors.seek(0)
    printed = errors.read().decode(errors="replace")
    check(printed == "", f"{what}: nothing on standard error {printed!r}")


def key(window, *names):
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def active(window):
    """Whether the window manager has activated the window, as it does once it is shown."""
    return subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip() == window


def main():
    program = sys.argv[1]
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        name = signal.Signals(number).name
        process, errors = start(program)
        check(wait_for(lambda: windows("Form1") and active(windows("Form1")[0]), START_TIMEOUT),
              f"{name}: the window appears")
        process.send_signal(number)
        stop(process, errors, f"{name} closes the window")

    # The error box open: the edit box (Tab from the text box, past both buttons) gets
    # "abc", then the select button.
    process, errors = start(program)
    check(wait_for(lambda: windows("Form1"), START_TIMEOUT), "error box: the window appears")
    window = windows("Form1")[0]
    key(window, "Tab", "Tab", "Tab")
    subprocess.run(["xdotool", "type", "abc"], check=True)
    key(window, "shift+Tab", "space")
    check(wait_for(lambda: windows("tintpad"), 5), "error box: the error box is open")
    process.send_signal(signal.SIGTERM)
    stop(process, errors, "SIGTERM with the error box open")

    # As `nohup tintpad` runs it: SIGHUP ignored, then SIGTERM still ends it.
    process, errors = start(program, ignored=(signal.SIGHUP,))
    check(wait_for(lambda: windows("Form1"), START_TIMEOUT), "nohup: the window appears")
    process.send_signal(signal.SIGHUP)
    # Nothing is to happen: a second is given for it not to.
    time.sleep(1)
    check(process.poll() is None and bool(windows("Form1")), "nohup: SIGHUP leaves it running")
    process.send_signal(signal.SIGTERM)
    stop(process, errors, "nohup: SIGTERM afterwards")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
