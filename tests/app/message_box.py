"""Message boxes on an X display (Xvfb): found by their title, pictured, dismissed.

SDL draws a message box's text itself, so a box is checked by its picture: the same
title and text shown by the launcher's message box program give the same pixels.
"""
import os
import re
import subprocess
import time


def find_box(display, title, timeout=20):
    """The id of the top-level window (a box, or any other) with this title once it is
    shown, else None."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        tree = subprocess.run(["xwininfo", "-display", display, "-root", "-children"],
                              capture_output=True, text=True).stdout
        for line in tree.splitlines():
            found = re.match(r'\s*(0x[0-9a-f]+) "(.*)":', line)
            if found and found.group(2) == title:
                time.sleep(0.5)  # drawn once mapped
                return found.group(1)
        time.sleep(0.1)
    return None


def picture(display, window):
    """The box's pixels as a binary PPM."""
    return subprocess.run(["import", "-display", display, "-window", window, "-depth", "8",
                           "ppm:-"], capture_output=True, check=True).stdout


def dismiss(display, window):
    """Presses Return in the box, which chooses its one button."""
    env = dict(os.environ, DISPLAY=display)  # with XAUTHORITY, as xvfb-run sets it
    subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
    subprocess.run(["xdotool", "key", "--window", window, "Return"], env=env, check=True)


def expected_picture(display, program, title, text, env):
    """The picture of a box with this title and text, shown by the message box program
    (a path, or a command as a list, such as one under Wine; with the environment of
    the program whose box it is compared with)."""
    command = program if isinstance(program, list) else [program]
    shown = subprocess.Popen(command + [title, text], env=env)
    try:
        window = find_box(display, title)
        assert window, f"{command} showed no box"
        shot = picture(display, window)
        dismiss(display, window)
        assert shown.wait(timeout=10) == 0
        return shot
    finally:
        if shown.poll() is None:
            shown.kill()
            shown.wait()
