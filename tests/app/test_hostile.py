"""Hostile and unlucky game folders, each tried on a scratch copy through zorvex-headless.

Links, FIFOs and directories at the working-file names, packs that are devices or claim
gigabytes, a folder that cannot be written, a write error, a lost program directory and
side-by-side runs: none of them may write outside the game folder, block, eat the player's
files, or change what a sound run shows.
"""
import json
import os
import shlex
import shutil
import struct
import subprocess
import unittest

from harness import GameFolderTest, HEADLESS, keys_to_exit, WORKING_FILES

# Guards against a hang only; a sound run takes well under a second.
TIMEOUT = 120
SANITIZED = bool(os.environ.get("ZORVEX_SANITIZED"))


def folder_contents(folder):
    contents = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            contents[name] = f.read()
    return contents


class HostileFolderTest(GameFolderTest):
    def setUp(self):
        super().setUp()
        self.keys, self.last = keys_to_exit()
        self.script = os.path.join(self.scratch, "keys.txt")
        with open(self.script, "w") as f:
            f.write(self.keys)

    def fresh(self):
        """A new scratch copy of the game folder for the next case."""
        self.tearDown()
        self.setUp()

    def command(self, trace=None, shot=None):
        command = [os.path.join(self.game_dir, HEADLESS), "--seed", "1", "--keys", self.script]
        if trace:
            command += ["--trace", trace]
        if shot:
            command += ["--shot", f"5:{shot}"]
        return command

    def run_to_exit(self, start_dir=None, wrap=None, name="run"):
        """Walks the menu to EXIT. Returns (status, trace lines, picture of frame 5, stderr)."""
        trace = os.path.join(self.scratch, name + ".jsonl")
        shot = os.path.join(self.scratch, name + ".png")
        command = self.command(trace, shot)
        if wrap:
            command = wrap(command)
        result = subprocess.run(command, cwd=start_dir or self.game_dir, capture_output=True,
                                text=True, timeout=TIMEOUT)
        return self.finished(result.returncode, trace, shot, result.stderr)

    def finished(self, status, trace, shot, stderr):
        lines = []
        if os.path.exists(trace):
            with open(trace) as f:
                lines = [json.loads(line) for line in f if line.strip()]
        picture = None
        if os.path.exists(shot):
            with open(shot, "rb") as f:
                picture = f.read()
        return status, lines, picture, stderr

    def solo(self):
        """The run in an untouched folder, which every harmless case must equal."""
        status, lines, picture, stderr = self.run_to_exit(name="solo")
        self.assertEqual((status, stderr), (0, ""))
        self.assertEqual(lines[-1]["frame"], self.last)
        return lines, picture

    def assertReachedExit(self, status, lines, stderr):
        self.assertEqual(status, 0, stderr)
        self.assertEqual(lines[-1]["frame"], self.last)  # EXIT confirmed from the title
        self.assertTrue(all(line["screen"] == "title" for line in lines[1:]))

    def assertNoWorkingFiles(self):
        left = [f for f in WORKING_FILES if os.path.lexists(os.path.join(self.game_dir, f))]
        self.assertEqual(left, [])

    def test_links_at_working_file_names_write_nothing_outside(self):
        lines, picture = self.solo()
        for kind in ("symbolic link", "hard link", "dangling link"):
            with self.subTest(kind):
                self.fresh()
                outside = os.path.join(self.scratch, "players-files")
                os.mkdir(outside)
                for name in WORKING_FILES:
                    target = os.path.join(outside, name)
                    with open(target, "wb") as f:
                        f.write(b"the player's own " + name.encode())
                    link = os.path.join(self.game_dir, name)
                    if kind == "symbolic link":
                        os.symlink(target, link)
                    elif kind == "hard link":
                        os.link(target, link)
                    else:
                        os.symlink(target + ".new", link)
                status, run_lines, run_picture, stderr = self.run_to_exit()
                self.assertEqual((status, stderr), (0, ""))
                self.assertEqual(run_lines, lines)
                self.assertEqual(run_picture, picture)
                self.assertNoWorkingFiles()
                self.assertEqual(sorted(os.listdir(outside)), sorted(WORKING_FILES))
                for name in WORKING_FILES:
                    with open(os.path.join(outside, name), "rb") as f:
                        self.assertEqual(f.read(), b"the player's own " + name.encode())

    def test_fifos_never_block(self):
        lines, picture = self.solo()
        for what, name in (("pack", "2"), ("working file", "font.bmp"),
                           ("music marker", "midas11.dll")):
            with self.subTest(what):
                self.fresh()
                path = os.path.join(self.game_dir, name)
                if os.path.exists(path):
                    os.remove(path)
                os.mkfifo(path)
                status, run_lines, run_picture, stderr = self.run_to_exit()
                self.assertReachedExit(status, run_lines, stderr)
                if what == "pack":
                    self.assertIn(f"zorvex: {path}: not a regular file", stderr)
                elif what == "working file":
                    self.assertEqual((run_lines, run_picture, stderr), (lines, picture, ""))
                else:  # a FIFO is no marker: music off, the module left behind
                    self.assertEqual(run_lines[0]["state"]["musicAvailable"], 0)
                    self.assertTrue(os.path.isfile(os.path.join(self.game_dir, "game.mod")))
                self.assertFalse(os.path.exists(os.path.join(self.game_dir, "font.bmp")))

    def test_directory_at_a_working_file_name_is_left_alone(self):
        folder = os.path.join(self.game_dir, "grafik.bmp")
        os.mkdir(folder)
        with open(os.path.join(folder, "inside"), "wb") as f:
            f.write(b"kept")
        status, lines, _, stderr = self.run_to_exit()
        self.assertReachedExit(status, lines, stderr)
        self.assertIn(f"zorvex: {folder}: Is a directory", stderr)
        self.assertEqual(os.listdir(folder), ["inside"])

    def test_absurd_packs_cost_nothing(self):
        # Magic, a size, check value 0 and two zero words: a stream that is an end marker
        # alone, whatever the size claims.
        def empty_stream(claim):
            return struct.pack("<II", claim, 18) + b"ZQ" + struct.pack("<II", claim, 0) + bytes(8)

        cases = [
            ("link to /dev/zero", None, "not a regular file"),
            ("link to /dev/urandom", None, "not a regular file"),
            ("8 bytes claiming 2 GiB", struct.pack("<II", 1 << 31, 1 << 31),
             "implausible member sizes (unpacked 2147483648, stored"),
            ("8 bytes claiming 2 GiB, compressed", struct.pack("<II", 1 << 31, 8),
             "implausible member sizes"),
            ("26 bytes claiming 256 MiB", empty_stream(256 << 20),
             "implausible member sizes (unpacked 268435456, stored 18, at most 67108864)"),
            ("26 bytes claiming 64 MiB", empty_stream(64 << 20),
             "block does not decode to its 67108864 bytes"),
        ]
        for label, pack_bytes, cause in cases:
            with self.subTest(label):
                self.fresh()
                # Started elsewhere, without the marker, so that game.mod stays to be seen.
                elsewhere = os.path.join(self.scratch, "elsewhere")
                os.mkdir(elsewhere)
                pack = os.path.join(self.game_dir, "1")
                os.remove(pack)
                if pack_bytes is None:
                    os.symlink(label.split()[-1], pack)
                else:
                    with open(pack, "wb") as f:
                        f.write(pack_bytes)
                status, lines, _, stderr = self.run_to_exit(start_dir=elsewhere)
                self.assertReachedExit(status, lines, stderr)
                self.assertEqual(os.path.getsize(os.path.join(self.game_dir, "game.mod")), 0)
                self.assertIn(f"zorvex: {pack}: {cause}", stderr)
                self.assertEqual(os.listdir(elsewhere), [])

    def test_check_value_mismatch_is_used_and_told(self):
        lines, picture = self.solo()
        # Pack 2's first member is compressed: its block's check field is at offset 8 + 6.
        # The data are sound, so the run must look exactly as before, with one line more.
        pack = os.path.join(self.game_dir, "2")
        with open(pack, "r+b") as f:
            header = f.read(18)
            self.assertNotEqual(struct.unpack_from("<I", header, 0),
                                struct.unpack_from("<I", header, 4))
            f.seek(8 + 6)
            f.write(bytes([header[8 + 6] ^ 0xFF]))
        status, run_lines, run_picture, stderr = self.run_to_exit()
        self.assertEqual(status, 0, stderr)
        self.assertEqual((run_lines, run_picture), (lines, picture))
        self.assertEqual(stderr.count("\n"), 1, stderr)
        self.assertIn(f"zorvex: {pack}: check value does not match", stderr)
        self.assertNoWorkingFiles()

    def test_folder_that_cannot_be_written(self):
        # The trace and picture go to a folder the run may write.
        out = os.path.join(self.scratch, "out")
        os.mkdir(out)
        os.chmod(out, 0o777)
        os.chmod(self.scratch, 0o755)
        os.chmod(self.game_dir, 0o555)
        wrap = None
        if os.geteuid() == 0:  # root writes anywhere: run as nobody
            wrap = lambda c: ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + c
        try:
            status, lines, _, stderr = self.run_to_exit(wrap=wrap, name="out/run")
        finally:
            os.chmod(self.game_dir, 0o755)
        self.assertReachedExit(status, lines, stderr)
        for name in WORKING_FILES:
            self.assertIn(f"zorvex: {os.path.join(self.game_dir, name)}: Permission denied",
                          stderr)
        self.assertNoWorkingFiles()

    def test_write_error(self):
        # Files of at most 4 KiB: s1.wav fits, the other three cannot be written whole.
        # No trace, which could not be written either: ending with 0 shows EXIT was reached.
        command = " ".join(shlex.quote(part) for part in self.command())
        result = subprocess.run(["bash", "-c", f"trap '' XFSZ; ulimit -f 4; exec {command}"],
                                cwd=self.game_dir, capture_output=True, text=True,
                                timeout=TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stderr)
        for name in ("game.mod", "grafik.bmp", "font.bmp"):
            self.assertIn(f"zorvex: {os.path.join(self.game_dir, name)}: File too large",
                          result.stderr)
        self.assertNotIn("s1.wav", result.stderr)
        self.assertNoWorkingFiles()

    def test_program_directory_unknown(self):
        # The player's own folder, with files of the working files' names.
        start = os.path.join(self.scratch, "players-folder")
        os.mkdir(start)
        for name in WORKING_FILES + ("midas11.dll",):
            with open(os.path.join(start, name), "wb") as f:
                f.write(b"mine: " + name.encode())
        before = folder_contents(start)
        trace = os.path.join(self.scratch, "trace.jsonl")
        command = " ".join(shlex.quote(part) for part in self.command(trace))

        cases = [("path beyond the system's limit", self.deep_copy_command(command))]
        if os.geteuid() == 0 and self.can_unshare():
            cases.append(("/proc not mounted",
                          ["unshare", "-m", "sh", "-c",
                           f"mount -t tmpfs none /proc && exec {command}"]))
        for label, run in cases:
            with self.subTest(label):
                # LeakSanitizer cannot work without /proc; it would fail the exit.
                env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
                result = subprocess.run(run, cwd=start, capture_output=True, text=True,
                                        timeout=TIMEOUT, env=env)
                self.assertEqual(result.returncode, 1, result.stderr)
                lines = result.stderr.splitlines()
                if SANITIZED:  # the sanitizers warn of what they cannot read
                    lines = [line for line in lines if line.startswith("zorvex")]
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("zorvex: cannot find the program directory: "))
                self.assertEqual(folder_contents(start), before)
                self.assertFalse(os.path.exists(trace))  # nothing created, not even the trace
        if len(cases) == 1:
            self.skipTest("hiding /proc needs root and unshare -m; only the long path was tried")

    def deep_copy_command(self, command):
        """Copies the game into a folder whose path is beyond PATH_MAX and returns a command
        that starts it from the current directory through a descriptor of that folder."""
        deep = os.open(self.scratch, os.O_RDONLY | os.O_DIRECTORY)
        length = len(self.scratch)
        depth = 0
        while length <= 4200:
            name = f"{depth:02d}" + "d" * 198
            os.mkdir(name, dir_fd=deep)
            inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=deep)
            os.close(deep)
            deep = inner
            length += 1 + len(name)
            depth += 1
        for name in (HEADLESS, "1", "2", "3", "4"):
            target = os.open(name, os.O_WRONLY | os.O_CREAT, 0o755, dir_fd=deep)
            with open(os.path.join(self.game_dir, name), "rb") as f:
                os.write(target, f.read())
            os.close(target)
        chain = " && ".join(f"cd {depth:02d}" + "d" * 198 for depth in range(depth))
        os.close(deep)
        # Descriptor 3 names the deep folder; the exec goes through it, so no path beyond
        # the limit is ever given to the system.
        game = shlex.quote(os.path.join(self.game_dir, HEADLESS))
        return ["bash", "-c",
                f"here=$PWD && cd {shlex.quote(self.scratch)} && {chain} && exec 3<. && "
                f"cd \"$here\" && exec {command.replace(game, '/proc/self/fd/3/' + HEADLESS)}"]

    @staticmethod
    def can_unshare():
        try:
            return subprocess.run(["unshare", "-m", "true"], capture_output=True,
                                  timeout=TIMEOUT).returncode == 0
        except OSError:
            return False

    def test_side_by_side_runs_match_a_solo_run(self):
        lines, picture = self.solo()
        runs = []
        for i in range(6):
            trace = os.path.join(self.scratch, f"side{i}.jsonl")
            shot = os.path.join(self.scratch, f"side{i}.png")
            process = subprocess.Popen(self.command(trace, shot), cwd=self.game_dir,
                                       stderr=subprocess.PIPE, text=True)
            runs.append((process, trace, shot))
        for process, trace, shot in runs:
            _, stderr = process.communicate(timeout=TIMEOUT)
            status, run_lines, run_picture, _ = self.finished(process.returncode, trace, shot,
                                                              stderr)
            self.assertEqual((status, stderr), (0, ""))
            self.assertEqual(run_lines, lines)
            self.assertEqual(run_picture, picture)
        self.assertNoWorkingFiles()

    def test_runner_file_arguments(self):
        headless = os.path.join(self.game_dir, HEADLESS)
        start = os.path.join(self.scratch, "start")
        os.mkdir(start)

        def run(*arguments):
            return subprocess.run([headless, "--seed", "1", *arguments], cwd=start,
                                  capture_output=True, text=True, timeout=TIMEOUT)

        # Relative names are taken from where the runner was started, although the game
        # moves to its own folder before the picture is written.
        result = run("--frames", "6", "--trace", "t.jsonl", "--shot", "5:p.png")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(sorted(os.listdir(start)), ["p.png", "t.jsonl"])
        self.assertFalse(os.path.exists(os.path.join(self.game_dir, "p.png")))

        # A key script must be a regular file of a few MiB at most.
        fifo = os.path.join(self.scratch, "keys.fifo")
        os.mkfifo(fifo)
        huge = os.path.join(self.scratch, "huge.txt")
        with open(huge, "w") as f:
            f.write("# nothing\n" * (1 << 20))
        for keys, cause in ((fifo, "not a regular file"), ("/dev/zero", "not a regular file"),
                            (huge, "larger than")):
            with self.subTest(keys=keys):
                result = run("--frames", "1", "--keys", keys)
                self.assertEqual(result.returncode, 2)
                self.assertIn(f"{keys}: {cause}", result.stderr)

        # A trace or picture that cannot be written: its path and cause, and status 1, both
        # when the frames run out and when the game takes its exit path.
        missing = os.path.join(self.scratch, "no-folder", "p.png")
        for arguments, line in (
                (["--frames", "6", "--shot", f"5:{missing}"],
                 f"{missing}: No such file or directory"),
                (["--keys", self.script, "--trace", "/dev/full"],
                 "/dev/full: No space left on device"),
                (["--keys", self.script, "--shot", f"5:{missing}"],
                 f"{missing}: No such file or directory")):
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(f"zorvex-headless: {line}", result.stderr)


if __name__ == "__main__":
    unittest.main()
