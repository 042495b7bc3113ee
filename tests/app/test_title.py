"""Start-up, the title screen and its menu, through zorvex-headless."""
import math
import os
import struct
import unittest

from harness import GameFolderTest, keys_to_exit, pixel, read_png, WORKING_FILES


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def press(frame, key):
    """Down in frame `frame`, let go in the next frame."""
    return f"{frame} down {key}\n{frame + 1} up {key}\n"


class StartUpTest(GameFolderTest):
    def test_start_up_draws_the_stars_in_order_then_enters_the_title(self):
        run = self.run_game(frames=1)
        self.assertEqual(run.status, 0, run.stderr)
        first = run.frame(0)
        self.assertEqual(first["screen"], "startup")
        self.assertEqual([n for n, _ in first["random"]], [780, 400, 6] * 199)
        for n, result in first["random"]:
            self.assertTrue(0 <= result <= n)
        self.assertEqual(first["sounds"], [])
        state = first["state"]
        self.assertEqual((state["musicAvailable"], state["menuSelection"], state["titlePage"]),
                         (1, 1, 1))
        for name in ("playerShots", "enemyShots", "explosions", "enemies", "bonuses"):
            self.assertEqual(first["lists"][name], [])

    def test_same_seed_same_run(self):
        keys = press(3, "down") + press(6, "space")
        a = self.run_game(frames=12, keys=keys, seed=7).lines
        b = self.run_game(frames=12, keys=keys, seed=7).lines
        c = self.run_game(frames=12, keys=keys, seed=8).lines
        self.assertEqual(a, b)
        self.assertNotEqual(a[0]["random"], c[0]["random"])

    def test_working_files_removed_and_music_marker_looked_up_where_started(self):
        other = os.path.join(self.scratch, "elsewhere")
        os.mkdir(other)
        marker_in_game = os.path.join(self.game_dir, "midas11.dll")
        cases = [
            # (where started, marker there?, music, game.mod left in the game folder)
            ("game folder with marker", self.game_dir, True, 1, False),
            ("game folder without marker", self.game_dir, False, 0, True),
            ("elsewhere with marker", other, True, 1, False),
            ("elsewhere without marker", other, False, 0, True),
        ]
        for label, start, marker_there, music, mod_left in cases:
            with self.subTest(label):
                for stale in WORKING_FILES:
                    path = os.path.join(self.game_dir, stale)
                    if os.path.exists(path):
                        os.remove(path)
                # The marker in the game folder only counts when started from there.
                if os.path.exists(marker_in_game):
                    os.remove(marker_in_game)
                if start == other:
                    open(marker_in_game, "wb").close()  # must be ignored
                marker = os.path.join(start, "midas11.dll")
                if marker_there:
                    open(marker, "wb").close()
                elif os.path.exists(marker):
                    os.remove(marker)
                run = self.run_game(frames=2, start_dir=start)
                self.assertEqual(run.status, 0, run.stderr)
                self.assertEqual(run.state(0)["musicAvailable"], music)
                left = [f for f in WORKING_FILES if os.path.exists(os.path.join(self.game_dir, f))]
                self.assertEqual(left, ["game.mod"] if mod_left else [])
                self.assertEqual(os.listdir(other) if start == other else [],
                                 ["midas11.dll"] if (start == other and marker_there) else [])

    def test_first_frame_shows_the_font_strip_over_black(self):
        shot = os.path.join(self.scratch, "first.png")
        second = os.path.join(self.scratch, "second.png")
        run = self.run_game(frames=2, shots=[(1, shot), (2, second)])
        self.assertEqual(run.status, 0, run.stderr)
        image = read_png(shot)
        self.assertEqual(image[:2], (800, 600))
        lit_in_strip = sum(1 for y in range(16) for x in range(688) if pixel(image, x, y) != (0, 0, 0))
        self.assertGreater(lit_in_strip, 43 * 8)  # every glyph shows some colour
        outside = [(x, y) for y in range(0, 600, 3) for x in range(0, 800, 3)
                   if (y >= 16 or x >= 688) and pixel(image, x, y) != (0, 0, 0)]
        self.assertEqual(outside, [])
        # From the second frame on the frame is cleared and the band drawn.
        self.assertEqual(pixel(read_png(second), 0, 5), (0, 0, 0))


class TitleLoopTest(GameFolderTest):
    def test_bars_and_wobble_each_frame(self):
        run = self.run_game(frames=8)
        for frame in range(1, 9):
            line = run.frame(frame)
            self.assertEqual([n for n, _ in line["random"]], [140] * 8)
            self.assertEqual(line["state"]["barHeight"], line["random"][-1][1])
            self.assertEqual(line["state"]["wobblePhase"], float(frame))
            self.assertAlmostEqual(line["state"]["wobbleSine"], as_float32(math.sin(frame)),
                                   places=6)

    def test_menu_moves_on_release_only(self):
        cases = [
            # (label, key script, frame to look at, expected menuSelection)
            ("held down does not move", "2 down down\n", 20, 1),
            ("moves when let go", "2 down down\n12 up down\n", 11, 1),
            ("moves in the frame of letting go", "2 down down\n12 up down\n", 12, 2),
            ("up at START does nothing", press(2, "up"), 5, 1),
            ("down at EXIT does nothing", "".join(press(2 + 2 * i, "down") for i in range(6)), 20, 5),
            ("up and down together on START", "2 down up\n2 down down\n3 up up\n3 up down\n", 3, 2),
            ("up and down together on GREETZ",
             press(2, "down") + press(4, "down") + "6 down up\n6 down down\n7 up up\n7 up down\n", 7, 3),
        ]
        for label, keys, frame, expected in cases:
            with self.subTest(label):
                run = self.run_game(frames=frame, keys=keys)
                self.assertEqual(run.state(frame)["menuSelection"], expected)

    def test_page_entries_switch_the_page_and_confirm_with_sound_3(self):
        for entry in (2, 3, 4):
            with self.subTest(entry=entry):
                keys = "".join(press(2 + 2 * i, "down") for i in range(entry - 1))
                confirm = 2 + 2 * (entry - 1)
                keys += "%d down space\n%d up space\n" % (confirm, confirm + 1)
                run = self.run_game(frames=confirm + 2, keys=keys)
                self.assertEqual(run.state(confirm)["titlePage"], 1)
                line = run.frame(confirm + 1)
                self.assertEqual(line["sounds"], [3])
                self.assertEqual(line["state"]["titlePage"], entry)
                self.assertEqual(line["state"]["menuSelection"], entry)  # highlight stays
                self.assertEqual(run.frame(confirm + 2)["screen"], "title")

    def test_space_held_confirms_nothing_until_let_go(self):
        run = self.run_game(frames=30, keys="2 down space\n")
        self.assertTrue(all(line["screen"] == "title" and line["sounds"] == []
                            for line in run.lines[1:]))

    def test_exit_ends_in_the_same_frame_with_status_0_and_leaves_no_working_file(self):
        keys, last = keys_to_exit()
        run = self.run_game(frames=last + 50, keys=keys)
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.lines[-1]["frame"], last)
        self.assertEqual(run.lines[-1]["sounds"], [3])
        self.assertEqual(run.files(), ["1", "2", "3", "4", "midas11.dll", "zorvex-headless"])

    def test_start_leads_to_a_game_and_back_to_a_reset_title(self):
        keys = (press(2, "down") + press(4, "space")      # CREDITZ page
                + press(6, "up") + press(8, "space")      # START
                + press(12, "space")                      # press-fire -> play
                + press(20, "esc")                        # play -> game over
                + press(25, "space"))                     # game over -> title
        run = self.run_game(frames=30, keys=keys)
        screens = {line["frame"]: line["screen"] for line in run.lines}
        self.assertEqual(run.state(5)["titlePage"], 2)
        self.assertEqual(run.frame(9)["sounds"], [3])
        self.assertEqual([screens[f] for f in (9, 10, 13, 14, 21, 22, 26, 27)],
                         ["title", "pressfire", "pressfire", "play", "play", "gameover",
                          "gameover", "title"])
        state = run.state(9)
        self.assertEqual((state["playerX"], state["playerY"], state["energy"], state["weaponLevel"],
                          state["playerSpeedX"], state["shotSpeed"]), (300, 400, 100, 1, 4, 10))
        back = run.state(26)
        self.assertEqual((back["menuSelection"], back["titlePage"]), (1, 1))


if __name__ == "__main__":
    unittest.main()
