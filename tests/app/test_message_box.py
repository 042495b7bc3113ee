"""A start that leaves the game without pictures or sound is also told in a message box,
once, by the game itself: zorvex under Xvfb, the box found, pictured and dismissed."""
import os
import subprocess
import time

import message_box
import test_window

BUILD_DIR = os.environ.get("ZORVEX_BUILD_DIR", "")
TITLE = "Zorvex: files missing"


class GameMessageBoxTest(test_window.WindowFixture):
    def test_a_missing_pack_is_told_once_and_the_game_goes_on(self):
        os.remove(os.path.join(self.game, "2"))
        self.game_process = subprocess.Popen([os.path.join(self.game, "zorvex")], cwd=self.game,
                                             env=self.env, stderr=subprocess.PIPE, text=True)
        box = message_box.find_box(self.display, TITLE)
        self.assertIsNotNone(box, "no message box")
        shot = message_box.picture(self.display, box)
        message_box.dismiss(self.display, box)
        # Without a window manager nothing gives the focus back, and the game waits while
        # it is away.
        game_window = message_box.find_box(self.display, "Zorvex")
        subprocess.run(["xdotool", "windowfocus", "--sync", game_window], env=self.env,
                       check=True)

        # Then the title screen, without the sprites, and no second box.
        deadline = time.time() + 30
        while not test_window.near(self.at(self.screenshot(), 400, 300), test_window.BAND):
            self.assertLess(time.time(), deadline, "no title screen after the box")
            time.sleep(0.5)
        self.assertIsNone(message_box.find_box(self.display, TITLE, timeout=2))
        for _ in range(4):
            self.key("Down")
        self.key("space")
        self.assertEqual(self.game_process.wait(timeout=20), 0)

        # The box showed every line the start printed, the reason before the failed load
        # (other lines on stderr, such as a sound library's, are not the game's).
        lines = [line for line in self.game_process.stderr.read().splitlines()
                 if line.startswith("zorvex: ")]
        self.assertEqual(lines, [
            f"zorvex: {self.game}/2: No such file or directory",
            f"zorvex: {self.game}/grafik.bmp: empty file",
        ])
        text = "Zorvex started without some of its pictures or sound:\n\n" + "\n".join(lines) + "\n"
        program = os.path.join(BUILD_DIR, "bin", "zorvex-message")
        expected = message_box.expected_picture(self.display, program, TITLE, text, self.env)
        self.assertTrue(shot == expected, f"the box does not show {text!r}")
