"""The game reaches its title screen and exits cleanly with any pack missing, empty or corrupt."""
import os
import random
import unittest

from harness import GameFolderTest, keys_to_exit, pixel, read_png, WORKING_FILES


def corrupt(data):
    """Flips bytes all through the pack, header included, deterministically."""
    noise = random.Random(len(data))
    damaged = bytearray(data)
    for i in range(0, len(damaged), 7):
        damaged[i] ^= noise.randrange(1, 256)
    return bytes(damaged)


class BrokenPackTest(GameFolderTest):
    def test_each_pack_missing_empty_or_corrupt(self):
        keys, last = keys_to_exit()
        for pack in ("1", "2", "3", "4"):
            for damage in ("missing", "empty", "corrupt", "cut short"):
                with self.subTest(pack=pack, damage=damage):
                    self.tearDown()
                    self.setUp()
                    path = os.path.join(self.game_dir, pack)
                    with open(path, "rb") as f:
                        data = f.read()
                    if damage == "missing":
                        os.remove(path)
                    else:
                        with open(path, "wb") as f:
                            f.write({"empty": b"", "corrupt": corrupt(data),
                                     "cut short": data[: len(data) // 2]}[damage])
                    shot = os.path.join(self.scratch, "title.png")
                    run = self.run_game(frames=last + 10, keys=keys, shots=[(5, shot)])
                    self.assertEqual(run.status, 0, run.stderr)
                    self.assertEqual(run.lines[-1]["frame"], last)  # EXIT still works
                    self.assertTrue(all(line["screen"] == "title" for line in run.lines[1:]))
                    left = [f for f in WORKING_FILES if os.path.exists(os.path.join(self.game_dir, f))]
                    self.assertEqual(left, [])
                    # The background is drawn whatever became of the pictures.
                    self.assertEqual(pixel(read_png(shot), 0, 300), (0, 0, 0))


if __name__ == "__main__":
    unittest.main()
