"""Runs zorvex-headless in a scratch copy of the game folder and reads its trace.

Shared by the scenario tests. Every run gets its own folder, so tests never
touch the build's game folder and may run side by side.
"""
import json
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

GAME_DIR = os.environ.get("ZORVEX_GAME_DIR", "")
HEADLESS = "zorvex-headless"
WORKING_FILES = ("game.mod", "grafik.bmp", "font.bmp", "s1.wav")


class Run:
    """One finished run: exit status, trace lines, output and folders."""

    def __init__(self, status, lines, stderr, game_dir, start_dir):
        self.status = status
        self.lines = lines
        self.stderr = stderr
        self.game_dir = game_dir
        self.start_dir = start_dir

    def frame(self, number):
        for line in self.lines:
            if line["frame"] == number:
                return line
        raise KeyError(f"no trace line for frame {number}")

    def state(self, number):
        return self.frame(number)["state"]

    def files(self):
        return sorted(os.listdir(self.game_dir))


class GameFolderTest(unittest.TestCase):
    """Base class: a scratch game folder per test, removed afterwards."""

    def setUp(self):
        if not GAME_DIR or not os.path.exists(os.path.join(GAME_DIR, HEADLESS)):
            self.fail(f"ZORVEX_GAME_DIR does not hold {HEADLESS}: {GAME_DIR!r}")
        self.scratch = tempfile.mkdtemp(prefix="zorvex-test-")
        self.game_dir = os.path.join(self.scratch, "game")
        os.mkdir(self.game_dir)
        for name in (HEADLESS, "1", "2", "3", "4"):
            source = os.path.join(GAME_DIR, name)
            if os.path.exists(source):
                shutil.copy2(source, self.game_dir)
        # Started from the game folder, with the marker, unless a test says otherwise.
        self.start_dir = self.game_dir
        open(os.path.join(self.game_dir, "midas11.dll"), "wb").close()

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def run_game(self, frames=None, keys="", seed=1, shots=(), extra=(), start_dir=None):
        start_dir = start_dir or self.start_dir
        trace = os.path.join(self.scratch, "trace.jsonl")
        script = os.path.join(self.scratch, "keys.txt")
        with open(script, "w") as f:
            f.write(keys)
        command = [os.path.join(self.game_dir, HEADLESS), "--seed", str(seed),
                   "--keys", script, "--trace", trace]
        if frames is not None:
            command += ["--frames", str(frames)]
        for frame, path in shots:
            command += ["--shot", f"{frame}:{path}"]
        command += list(extra)
        result = subprocess.run(command, cwd=start_dir, capture_output=True, text=True,
                                timeout=600)
        lines = []
        if os.path.exists(trace):
            with open(trace) as f:
                lines = [json.loads(line) for line in f if line.strip()]
        return Run(result.returncode, lines, result.stderr, self.game_dir, start_dir)


def keys_to_exit(first_frame=2):
    """A key script that walks the menu down to EXIT and confirms it."""
    lines = []
    frame = first_frame
    for _ in range(4):
        lines.append(f"{frame} down down")
        lines.append(f"{frame + 1} up down")
        frame += 2
    lines.append(f"{frame} down space")
    lines.append(f"{frame + 1} up space")
    return "\n".join(lines) + "\n", frame + 1


def read_png(path):
    """Decodes an 8-bit RGB, non-interlaced PNG into (width, height, rows of bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 2 and interlace == 0, "unsupported PNG"
            channels = 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else upper_left)
                line[i] = (line[i] + predictor) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def pixel(image, x, y):
    _, _, rows = image
    return tuple(rows[y][3 * x:3 * x + 3])
