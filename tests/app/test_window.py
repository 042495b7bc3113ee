"""The real game in a real window: zorvex under Xvfb, driven with xdotool."""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

GAME_DIR = os.environ.get("ZORVEX_GAME_DIR", "")
DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                             "zorvex.desktop")
SCREEN_W, SCREEN_H = 1280, 720  # wider than 4:3, so the picture is letterboxed
SCALE = min(SCREEN_W / 800, SCREEN_H / 600)
LEFT = round((SCREEN_W - 800 * SCALE) / 2)
TOP = round((SCREEN_H - 600 * SCALE) / 2)
BAND = (0, 0, 41)       # (0, 0, 40) after 5-6-5
PURPLE = (206, 0, 247)  # (200, 0, 240) after 5-6-5


def read_ppm(data):
    """(width, height, pixel bytes) of a binary PPM."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255"
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def icon_beside_game(size):
    """The icon the build drew beside its game folder (build/icons), or the one
    a package installed beside its own (usr/share/icons)."""
    for path in (os.path.join(GAME_DIR, "..", "icons", f"zorvex-{size}.png"),
                 os.path.join(GAME_DIR, "..", "..", "..", "share", "icons", "hicolor",
                              f"{size}x{size}", "apps", "zorvex.png")):
        if os.path.exists(path):
            return path
    raise AssertionError(f"no {size} px icon beside {GAME_DIR}")


def near(colour, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class WindowFixture(unittest.TestCase):
    """A scratch copy of the game folder and an Xvfb display of its own; no tests."""

    def setUp(self):
        for tool in ("Xvfb", "xdotool", "import"):
            if not shutil.which(tool):
                self.fail(f"{tool} is missing: the test command installs it")
        self.scratch = tempfile.mkdtemp(prefix="zorvex-window-")
        self.game = os.path.join(self.scratch, "game")
        os.mkdir(self.game)
        for name in ("zorvex", "1", "2", "3", "4", "midas11.dll"):
            shutil.copy2(os.path.join(GAME_DIR, name), self.game)
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
             "-nolisten", "tcp", "-noreset"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            self.display = ":" + f.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("SDL_VIDEODRIVER", None)
        self.game_process = None

    def tearDown(self):
        if self.game_process and self.game_process.poll() is None:
            self.game_process.kill()
            self.game_process.wait()
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def screenshot(self):
        data = subprocess.run(["import", "-display", self.display, "-window", "root", "-depth", "8", "ppm:-"],
                              capture_output=True, check=True).stdout
        width, height, pixels = read_ppm(data)
        self.assertEqual((width, height), (SCREEN_W, SCREEN_H))
        return lambda x, y: tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3])

    def at(self, shot, x, y):
        """The screen pixel showing game pixel (x, y)."""
        return shot(int(LEFT + (x + 0.5) * SCALE), int(TOP + (y + 0.5) * SCALE))

    def key(self, name):
        subprocess.run(["xdotool", "keydown", name], env=self.env, check=True)
        time.sleep(0.12)
        subprocess.run(["xdotool", "keyup", name], env=self.env, check=True)
        time.sleep(0.12)


class RealWindowTest(WindowFixture):
    def test_title_screen_menu_and_exit(self):
        self.game_process = subprocess.Popen([os.path.join(self.game, "zorvex")], cwd=self.game,
                                             env=self.env, stderr=subprocess.PIPE)
        time.sleep(3)
        self.assertIsNone(self.game_process.poll(), "the game ended on its own")
        shot = self.screenshot()

        # Black borders left and right of the scaled picture, black above the band.
        for y in range(0, SCREEN_H, 40):
            self.assertEqual(shot(LEFT // 2, y), (0, 0, 0))
            self.assertEqual(shot(SCREEN_W - 1 - LEFT // 2, y), (0, 0, 0))
        self.assertEqual(self.at(shot, 400, 50), (0, 0, 0))
        # The two border lines, and the band between them (stars aside).
        for x in (20, 111, 333, 777):
            for row in (100, 500):
                colour = self.at(shot, x, row)
                self.assertTrue(near(colour, PURPLE) or near(colour, (200, 200, 200), 12), colour)
        band = [self.at(shot, x, y) for x in range(10, 790, 37) for y in (105, 300, 495)]
        self.assertGreater(sum(near(c, BAND) for c in band), len(band) * 0.6)
        # The menu text: lit glyph pixels in the cells of START and EXIT.
        for first_cell, y in ((360, 320), (370, 440)):
            lit = sum(1 for x in range(first_cell, first_cell + 80) for yy in range(y, y + 20)
                      if sum(self.at(shot, x, yy)) > 150)
            self.assertGreater(lit, 100)

        for _ in range(4):
            self.key("Down")
        self.key("space")
        status = self.game_process.wait(timeout=15)
        self.assertEqual(status, 0, self.game_process.stderr.read())
        self.assertEqual(sorted(os.listdir(self.game)),
                         ["1", "2", "3", "4", "midas11.dll", "zorvex"])

    def test_the_window_has_the_ship_icon_and_the_desktop_entry_class(self):
        self.game_process = subprocess.Popen([os.path.join(self.game, "zorvex")], cwd=self.game,
                                             env=self.env, stderr=subprocess.PIPE)
        time.sleep(3)
        window = self.window_named("^Zorvex$")

        def prop(name, *format_args):
            return subprocess.run(["xprop", "-id", window, "-notype", *format_args, name],
                                  env=self.env, capture_output=True, text=True,
                                  check=True).stdout

        with open(DESKTOP_ENTRY) as f:
            entry_class = re.search(r"^StartupWMClass=(.+)$", f.read(), re.M).group(1)
        # Instance and class name alike.
        self.assertEqual(re.findall(r'"([^"]*)"', prop("WM_CLASS")), [entry_class, entry_class])

        # _NET_WM_ICON: width, height, then one ARGB word per pixel, row by row;
        # the 64 px icon exactly.
        icon = [int(v) for v in prop("_NET_WM_ICON", "-f", "_NET_WM_ICON", "32c", " = $0+")
                .split("=", 1)[1].split(",")]
        rgba = subprocess.run(["convert", icon_beside_game(64), "-depth", "8", "rgba:-"],
                              capture_output=True, check=True).stdout
        self.assertEqual(icon[:2], [64, 64])
        expected = [a << 24 | r << 16 | g << 8 | b
                    for r, g, b, a in zip(rgba[0::4], rgba[1::4], rgba[2::4], rgba[3::4])]
        self.assertEqual(len(icon), 2 + 64 * 64)
        self.assertEqual(icon[2:], expected)
        self.assertGreater(sum(1 for v in expected if v >> 24 == 255), 64 * 64 // 3)

        self.game_process.send_signal(signal.SIGTERM)
        self.assertEqual(self.game_process.wait(timeout=10), 0, self.game_process.stderr.read())

    def game_picture(self):
        """The picture's pixels inside the borders, as bytes to compare."""
        shot = self.screenshot()
        return bytes(v for y in range(TOP, TOP + int(600 * SCALE), 3)
                     for x in range(LEFT, LEFT + int(800 * SCALE), 3) for v in shot(x, y))

    def window_named(self, pattern):
        return subprocess.run(["xdotool", "search", "--sync", "--name", pattern], env=self.env,
                              capture_output=True, text=True, check=True).stdout.split()[0]

    def focus(self, window):
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, check=True)

    def start_game_and_another_window(self):
        """The game on its title screen with the focus, and xev's window beside it."""
        self.game_process = subprocess.Popen([os.path.join(self.game, "zorvex")], cwd=self.game,
                                             env=self.env, stderr=subprocess.PIPE)
        time.sleep(3)
        game = self.window_named("^Zorvex$")
        self.focus(game)
        other = subprocess.Popen(["xev", "-geometry", "100x100+0+0"], env=self.env,
                                 stdout=subprocess.DEVNULL)
        self.addCleanup(other.wait)
        self.addCleanup(other.terminate)
        return game, self.window_named("^Event Tester$")

    def test_game_waits_while_another_window_has_the_focus(self):
        game, other = self.start_game_and_another_window()
        time.sleep(0.3)
        # The stars move on the title screen: two pictures apart differ.
        self.assertNotEqual(self.game_picture(), (time.sleep(0.3), self.game_picture())[1])

        self.focus(other)
        time.sleep(0.3)
        away = self.game_picture()
        time.sleep(0.8)
        self.assertEqual(self.game_picture(), away, "the game went on while away")

        self.focus(game)
        time.sleep(0.3)
        self.assertNotEqual(self.game_picture(), away, "the game did not go on")
        # The menu still answers: down to EXIT, and out.
        for _ in range(4):
            self.key("Down")
        self.key("space")
        self.assertEqual(self.game_process.wait(timeout=15), 0, self.game_process.stderr.read())

    def test_a_signal_ends_the_waiting_game_through_its_exit_path(self):
        _, other = self.start_game_and_another_window()
        self.focus(other)
        time.sleep(0.5)
        self.game_process.send_signal(signal.SIGTERM)
        self.assertEqual(self.game_process.wait(timeout=10), 0, self.game_process.stderr.read())
        self.assertEqual(sorted(os.listdir(self.game)),
                         ["1", "2", "3", "4", "midas11.dll", "zorvex"])


if __name__ == "__main__":
    unittest.main()
