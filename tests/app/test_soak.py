"""A long bot run: no finding, no early end, memory bounded by the live objects.

ZORVEX_SOAK_FRAMES sets the length (the test command uses a short run; the
README gives the long one).
"""
import json
import os
import subprocess
import sys
import unittest

from harness import GameFolderTest

FRAMES = int(os.environ.get("ZORVEX_SOAK_FRAMES", "20000"))
TRACED_FRAMES = 100000
SANITIZED = os.environ.get("ZORVEX_SANITIZED") == "1"
LISTS = ("playerShots", "enemyShots", "explosions", "enemies", "bonuses")

# Runs one command and prints the peak resident size of its process in KiB.
PEAK_RSS = ("import resource, subprocess, sys\n"
            "status = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL).returncode\n"
            "print(status, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")


class SoakTest(GameFolderTest):
    def bot_run(self, frames, trace):
        # The picture of the last frame is written only if the run gets there.
        self.last_picture = os.path.join(self.scratch, f"last-{frames}.png")
        command = [sys.executable, "-c", PEAK_RSS, os.path.join(self.game_dir, "zorvex-headless"),
                   "--bot", "3", "--seed", "5", "--frames", str(frames),
                   "--shot", f"{frames}:{self.last_picture}"]
        if trace:
            command += ["--trace", os.path.join(self.scratch, "soak.jsonl")]
        output = subprocess.run(command, cwd=self.game_dir, capture_output=True, text=True,
                                timeout=3600)
        status, peak_kib = output.stdout.split()
        return int(status), int(peak_kib), output.stderr

    def test_bot_run(self):
        # A trace of a long run would take gigabytes: it is read for runs up
        # to TRACED_FRAMES only, longer ones are judged by status and stderr.
        traced = FRAMES <= TRACED_FRAMES
        status, _, stderr = self.bot_run(FRAMES, trace=traced)
        self.assertEqual(status, 0, stderr)
        self.assertEqual(stderr, "")  # sanitizers report on stderr
        self.assertTrue(os.path.exists(self.last_picture), "the run ended early")
        if not traced:
            return
        screens, most_objects, games, frames, previous = set(), 0, 0, 0, None
        with open(os.path.join(self.scratch, "soak.jsonl")) as f:
            for text in f:
                frames += 1
                # Only whole lines are parsed where needed: the trace is large.
                screen = text[text.index('"screen":"') + 10:].split('"', 1)[0]
                screens.add(screen)
                if frames % 50 == 0:
                    lists = json.loads(text)["lists"]
                    most_objects = max(most_objects, sum(len(lists[name]) for name in LISTS))
                if screen == "pressfire" and previous == "title":
                    games += 1
                previous = screen
        self.assertEqual(frames, FRAMES + 1)
        self.assertEqual(screens, {"startup", "title", "pressfire", "play", "gameover"})
        self.assertGreater(games, 1)
        self.assertLess(most_objects, 5000)

    @unittest.skipIf(SANITIZED, "the sanitizers' own bookkeeping grows with the run")
    def test_memory_does_not_grow_with_the_run(self):
        short_status, short_peak, _ = self.bot_run(FRAMES // 4, trace=False)
        long_status, long_peak, _ = self.bot_run(FRAMES, trace=False)
        self.assertEqual((short_status, long_status), (0, 0))
        self.assertTrue(os.path.exists(self.last_picture), "the run ended early")
        self.assertLess(long_peak, short_peak + 16 * 1024)


if __name__ == "__main__":
    unittest.main()
