"""The Windows build under Wine, against the Linux build of the same run.

tests/windows/run.sh sets up the environment: ZORVEX_GAME_DIR (the Linux game
folder), ZORVEX_WINDOWS_DIR (build/windows), WINEPREFIX, WINEDEBUG and DISPLAY
(an Xvfb screen for the window and the installer).

Of the Linux hostile-folder rows (tests/app/test_hostile.py), these have no
Windows counterpart: a FIFO or a device at a name (a Windows folder holds
neither; under Wine the row would test Wine's view of Unix files, not the game),
/proc missing (the program directory comes from GetModuleFileNameW) and a hard
link at a working-file name (a second name of a file, which the game deletes
like any file before it creates its own; under Wine the row would test Wine's
unlink, not a Windows folder).

The folder that cannot be written needs a user who is not root (as root Wine
writes anywhere): the test makes the system user zorvex-wine-test when missing
and runs Wine as that user with a prefix of its own.
"""
import json
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "app"))
from harness import WORKING_FILES, keys_to_exit  # noqa: E402
import message_box  # noqa: E402

GAME_DIR = os.environ.get("ZORVEX_GAME_DIR", "")
WINDOWS_DIR = os.environ.get("ZORVEX_WINDOWS_DIR", "")
PACKS = ("1", "2", "3", "4", "midas11.dll")
# The user who is not root, for the folder that cannot be written.
WINE_USER = "zorvex-wine-test"
MESSAGE_TITLE = "Zorvex: files missing"
TIMEOUT = 300
# The DLLs every Windows has; anything else would have to ship beside the game.
SYSTEM_DLLS = {"advapi32.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll",
               "ole32.dll", "oleaut32.dll", "setupapi.dll", "shell32.dll", "user32.dll",
               "version.dll", "winmm.dll"}
# The gameplay scenario: browse the menu pages, start a game, fly and fire.
PLAY_KEYS = """10 down down
14 up down
20 down space
24 up space
40 down esc
44 up esc
60 down up
64 up up
70 down down
74 up down
80 down space
84 up space
120 down space
200 down up
260 up up
300 down right
420 up right
500 down down
640 up down
700 down left
800 up left
1500 up space
"""


def only_file(pattern_dir, suffix):
    names = [n for n in os.listdir(pattern_dir) if n.endswith(suffix)]
    assert len(names) == 1, names
    return os.path.join(pattern_dir, names[0])


def wine(*arguments):
    return ["wine", *arguments]


class WindowsTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.isfile(os.path.join(GAME_DIR, "zorvex-headless")), GAME_DIR)
        self.assertTrue(os.path.isfile(os.path.join(WINDOWS_DIR, "zorvex-headless.exe")))
        self.scratch = tempfile.mkdtemp(prefix="zorvex-windows-")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def game_folder(self, name, runner):
        """A folder with the packs, the marker and one runner."""
        folder = os.path.join(self.scratch, name)
        os.mkdir(folder)
        for pack in PACKS:
            shutil.copy2(os.path.join(GAME_DIR, pack), folder)
        shutil.copy2(runner, folder)
        return folder

    def linux_folder(self):
        return self.game_folder("linux", os.path.join(GAME_DIR, "zorvex-headless"))

    def windows_folder(self, name="windows"):
        return self.game_folder(name, os.path.join(WINDOWS_DIR, "zorvex-headless.exe"))

    def outputs(self, folder, command, shots):
        """Runs the runner in its folder; returns (status, stderr, {file: bytes})."""
        for name in ["trace.jsonl"] + [f"{frame}.png" for frame in shots]:
            if os.path.exists(os.path.join(folder, name)):
                os.remove(os.path.join(folder, name))
        arguments = ["--trace", "trace.jsonl"]
        for frame in shots:
            arguments += ["--shot", f"{frame}:{frame}.png"]
        result = subprocess.run(command + arguments, cwd=folder, capture_output=True, text=True,
                                timeout=TIMEOUT)
        files = {}
        for name in ["trace.jsonl"] + [f"{frame}.png" for frame in shots]:
            with open(os.path.join(folder, name), "rb") as f:
                files[name] = f.read()
        return result.returncode, result.stderr, files

    def test_headless_runs_are_byte_identical_to_linux(self):
        linux, windows = self.linux_folder(), self.windows_folder()
        keys = os.path.join(self.scratch, "play.keys")
        with open(keys, "w") as f:
            f.write(PLAY_KEYS)
        scenarios = {
            "play": (["--seed", "5", "--frames", "1600", "--keys", keys], [1, 22, 66, 500, 1500]),
            "bot 1": (["--bot", "1", "--seed", "1", "--frames", "6000"], [100, 3000, 5999]),
            "bot 7": (["--bot", "7", "--seed", "7", "--frames", "6000"], [100, 3000, 5999]),
            "bot 42": (["--bot", "42", "--seed", "42", "--frames", "6000"], [100, 3000, 5999]),
        }
        for name, (arguments, shots) in scenarios.items():
            with self.subTest(name):
                expected = self.outputs(linux, ["./zorvex-headless"] + arguments, shots)
                got = self.outputs(windows, wine("zorvex-headless.exe") + arguments, shots)
                self.assertEqual(expected[:2], (0, ""))
                self.assertEqual(got[:2], (0, ""))
                for file in expected[2]:
                    self.assertTrue(expected[2][file] == got[2][file], f"{file} differs")

    def test_imports_only_windows_own_dlls(self):
        with zipfile.ZipFile(only_file(WINDOWS_DIR, "-windows-x64.zip")) as archive:
            archive.extract("Zorvex/zorvex.exe", self.scratch)
        for exe in (os.path.join(self.scratch, "Zorvex", "zorvex.exe"),
                    os.path.join(WINDOWS_DIR, "zorvex-headless.exe"),
                    only_file(WINDOWS_DIR, "-setup.exe")):
            with self.subTest(os.path.basename(exe)):
                dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe],
                                      capture_output=True, text=True, check=True).stdout
                dlls = {line.split(":", 1)[1].strip().lower()
                        for line in dump.splitlines() if "DLL Name:" in line}
                self.assertTrue(dlls)
                self.assertLessEqual(dlls, SYSTEM_DLLS | {"comctl32.dll"})
                if exe.endswith("zorvex.exe"):
                    self.assertIn("(Windows GUI)", dump)

    # ---------------------------------------------------------- hostile folders

    def exit_run(self, name):
        """The runner under Wine walking the menu to EXIT, its trace in name.jsonl."""
        script = os.path.join(self.scratch, "exit.keys")
        with open(script, "w") as f:
            f.write(keys_to_exit()[0])
        return wine("zorvex-headless.exe", "--seed", "1", "--keys", script,
                    "--trace", os.path.join(self.scratch, name + ".jsonl"))

    def finish(self, process, name):
        """(status, stderr, trace bytes) of a finished exit_run.

        Lines that Wine itself prints ("wine: ...") are left out of stderr: once
        in several hundred side-by-side starts Wine reported a fault of its own
        while the game's status and trace were those of a clean run. The game's
        own lines, its status and its trace are still compared in full."""
        _, stderr = process.communicate(timeout=TIMEOUT)
        stderr = "".join(line for line in stderr.splitlines(keepends=True)
                         if not line.startswith("wine: "))
        with open(os.path.join(self.scratch, name + ".jsonl"), "rb") as f:
            return process.returncode, stderr, f.read()

    def run_exit(self, folder, name="run"):
        process = subprocess.Popen(self.exit_run(name), cwd=folder,
                                   stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
        return self.finish(process, name)

    def assertNoWorkingFiles(self, folder):
        self.assertEqual([f for f in WORKING_FILES if os.path.lexists(os.path.join(folder, f))],
                         [])

    def test_hostile_folders(self):
        solo_folder = self.windows_folder("solo")
        status, stderr, solo = self.run_exit(solo_folder, "solo")
        self.assertEqual((status, stderr), (0, ""))

        with self.subTest("directory at a working-file name"):
            folder = self.windows_folder("directory")
            os.makedirs(os.path.join(folder, "grafik.bmp", "inside"))
            status, stderr, _ = self.run_exit(folder)
            self.assertEqual(status, 0, stderr)
            self.assertRegex(stderr, r"zorvex: .*\\grafik\.bmp: Is a directory")
            self.assertEqual(os.listdir(os.path.join(folder, "grafik.bmp")), ["inside"])

        # Removing a link through the Windows calls may remove what it points to
        # (Wine does so for the folder's Unix links): the game leaves links alone.
        with self.subTest("link at a working-file name"):
            folder = self.windows_folder("link")
            outside = os.path.join(self.scratch, "players-files")
            os.mkdir(outside)
            for name in WORKING_FILES:
                with open(os.path.join(outside, name), "wb") as f:
                    f.write(b"the player's own " + name.encode())
                os.symlink(os.path.join(outside, name), os.path.join(folder, name))
            status, stderr, _ = self.run_exit(folder)
            self.assertEqual(status, 0, stderr)
            for name in WORKING_FILES:
                self.assertRegex(stderr, rf"zorvex: .*\\{name}: a link stands at the name")
                self.assertEqual(os.readlink(os.path.join(folder, name)),
                                 os.path.join(outside, name))
                with open(os.path.join(outside, name), "rb") as f:
                    self.assertEqual(f.read(), b"the player's own " + name.encode())

        for count in (2, 6):
            with self.subTest(f"{count} games started at once"):
                folder = self.windows_folder(f"side{count}")
                processes = [subprocess.Popen(self.exit_run(f"side{count}-{i}"),
                                              cwd=folder, stderr=subprocess.PIPE,
                                              stdout=subprocess.DEVNULL, text=True)
                             for i in range(count)]
                for i, process in enumerate(processes):
                    self.assertEqual(self.finish(process, f"side{count}-{i}"), (0, "", solo))
                self.assertNoWorkingFiles(folder)


    def test_folder_that_cannot_be_written(self):
        # As on Linux: a line per working file, the run goes on to EXIT, nothing written.
        folder = self.windows_folder("readonly")
        out = os.path.join(self.scratch, "out")
        os.mkdir(out)
        os.chmod(out, 0o777)
        os.chmod(self.scratch, 0o755)
        os.chmod(folder, 0o555)
        before = folder_contents(folder)
        switch, env = unprivileged_wine()
        try:
            process = subprocess.Popen(switch + self.exit_run("out/run"), cwd=folder, env=env,
                                       stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                       text=True)
            status, stderr, trace = self.finish(process, "out/run")
        finally:
            os.chmod(folder, 0o755)
            subprocess.run(switch + ["wineserver", "-k"], env=env)
        self.assertEqual(status, 0, stderr)
        lines = [json.loads(line) for line in trace.splitlines()]
        self.assertEqual(lines[-1]["frame"], keys_to_exit()[1])  # EXIT confirmed
        self.assertTrue(all(line["screen"] == "title" for line in lines[1:]))
        # Each working file refused, then each load of it failing, as on Linux.
        where = "Z:" + folder.replace("/", "\\") + "\\"
        self.assertEqual(stderr.splitlines(),
                         [f"zorvex: {where}{name}: Access denied"
                          for name in ("game.mod", "grafik.bmp", "font.bmp", "s1.wav")] +
                         [f"zorvex: {where}{name}: File not found"
                          for name in ("game.mod", "s1.wav", "grafik.bmp", "font.bmp")])
        self.assertEqual(folder_contents(folder), before)


def folder_contents(folder):
    contents = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            contents[name] = f.read()
    return contents


def unprivileged_wine():
    """(command prefix, environment) that run Wine as a user who is not root (as root,
    Unix permissions stop no write): WINE_USER, made when missing, with a prefix of its
    own beside run.sh's, made once per run. For a user who is not root, nothing changes."""
    if os.geteuid() != 0:
        return [], None
    try:
        user = pwd.getpwnam(WINE_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--create-home", WINE_USER], check=True)
        user = pwd.getpwnam(WINE_USER)
    home = os.path.join(os.path.dirname(os.environ["WINEPREFIX"]), WINE_USER)
    os.makedirs(home, exist_ok=True)
    os.chown(home, user.pw_uid, user.pw_gid)
    env = {"PATH": os.environ["PATH"], "HOME": home, "USER": WINE_USER,
           "WINEPREFIX": os.path.join(home, "prefix"), "WINEARCH": "win64",
           "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}
    switch = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"]
    if not os.path.isdir(env["WINEPREFIX"]):
        subprocess.run(switch + ["wineboot", "-i"], env=env, cwd=home, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)
    return switch, env


class WindowsDesktopTest(unittest.TestCase):
    """zorvex.exe in a window on the Xvfb screen run.sh made."""

    def setUp(self):
        self.assertTrue(os.environ.get("DISPLAY"), "run.sh provides an Xvfb screen")
        self.scratch = tempfile.mkdtemp(prefix="zorvex-windows-")
        self.process = None

    def tearDown(self):
        if self.process:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.process.stderr.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def screenshot(self):
        """(width, height, RGB bytes) of the whole screen."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                              capture_output=True, check=True).stdout
        geometry = subprocess.run(["xdpyinfo"], capture_output=True, text=True,
                                  check=True).stdout
        size = next(line.split()[1] for line in geometry.splitlines() if "dimensions:" in line)
        width, height = (int(n) for n in size.split("x"))
        self.assertEqual(len(data), width * height * 3)
        return width, height, data

    def wait_for_title(self, what, running=None):
        """Waits for the title screen: the dark blue band and the orange letters."""
        deadline = time.time() + 60
        while True:
            self.assertIsNone(running() if running else self.process.poll(),
                              f"{what} ended on its own")
            _, _, data = self.screenshot()
            pixels = [data[i:i + 3] for i in range(0, len(data), 3 * 7)]
            band = sum(1 for p in pixels if p[0] < 8 and p[1] < 8 and 30 < p[2] < 52)
            letters = sum(1 for p in pixels if p[0] > 200 and 80 < p[1] < 230 and p[2] < 120)
            if band > len(pixels) * 0.3 and letters > 200:
                return
            self.assertLess(time.time(), deadline, f"{what} shows no title screen")
            time.sleep(1)

    def key(self, name):
        subprocess.run(["xdotool", "keydown", name], check=True)
        time.sleep(0.15)
        subprocess.run(["xdotool", "keyup", name], check=True)
        time.sleep(0.15)

    def zorvex_windows(self):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zorvex$"],
                              capture_output=True, text=True, timeout=60).stdout.split()

    def choose_exit(self, what):
        window = self.zorvex_windows()
        self.assertTrue(window, f"{what} has no window named Zorvex")
        subprocess.run(["xdotool", "windowfocus", "--sync", window[-1]], timeout=30)
        for _ in range(4):
            self.key("Down")
        self.key("space")

    def test_zip_in_a_folder_with_spaces_and_non_ascii_letters(self):
        folder = os.path.join(self.scratch, "Spiele – Zoë Ñandú")
        with zipfile.ZipFile(only_file(WINDOWS_DIR, "-windows-x64.zip")) as archive:
            archive.extractall(folder)
        game = os.path.join(folder, "Zorvex")
        before = sorted(os.listdir(game))
        self.assertEqual(before, sorted(["zorvex.exe", "README.txt", *PACKS]))
        self.process = subprocess.Popen(wine("zorvex.exe"), cwd=game, stderr=subprocess.PIPE,
                                        text=True)
        self.wait_for_title("zorvex.exe")
        self.choose_exit("zorvex.exe")
        self.assertEqual(self.process.wait(timeout=30), 0, self.process.stderr.read())
        self.assertEqual(sorted(os.listdir(game)), before)

    def test_missing_pack_is_told_in_a_message_box_and_the_game_goes_on(self):
        with zipfile.ZipFile(only_file(WINDOWS_DIR, "-windows-x64.zip")) as archive:
            archive.extractall(self.scratch)
        game = os.path.join(self.scratch, "Zorvex")
        os.remove(os.path.join(game, "2"))
        display = os.environ["DISPLAY"]
        self.process = subprocess.Popen(wine("zorvex.exe"), cwd=game, stderr=subprocess.PIPE,
                                        text=True)
        box = message_box.find_box(display, MESSAGE_TITLE, timeout=60)
        self.assertIsNotNone(box, "no message box")
        shot = message_box.picture(display, box)
        message_box.dismiss(display, box)
        self.wait_for_title("zorvex.exe after the box")
        self.assertIsNone(message_box.find_box(display, MESSAGE_TITLE, timeout=2))
        self.choose_exit("zorvex.exe")
        self.assertEqual(self.process.wait(timeout=30), 0)

        # The box shows the lines the start printed; the same build's message box
        # program shows them in a box of the same picture.
        lines = [line for line in self.process.stderr.read().splitlines()
                 if line.startswith("zorvex: ")]
        where = "Z:" + game.replace("/", "\\") + "\\"
        self.assertEqual(lines, [f"zorvex: {where}2: File not found",
                                 f"zorvex: {where}grafik.bmp: empty file"])
        text = "Zorvex started without some of its pictures or sound:\n\n" + "\n".join(lines) + "\n"
        expected = message_box.expected_picture(
            display, wine(os.path.join(WINDOWS_DIR, "zorvex-message.exe")), MESSAGE_TITLE, text,
            dict(os.environ))
        self.assertTrue(shot == expected, f"the box does not show {text!r}")

    def test_installer_installs_and_uninstalls_silently(self):
        prefix = os.environ["WINEPREFIX"]
        user = os.path.join(prefix, "drive_c", "users", os.environ.get("USER", "root"))
        install = os.path.join(user, "AppData", "Local", "Programs", "Zorvex")
        shortcut = os.path.join(user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                "Programs", "Zorvex.lnk")
        key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvex"
        subprocess.run(wine(only_file(WINDOWS_DIR, "-setup.exe"), "/S"), check=True,
                       timeout=TIMEOUT)
        self.assertEqual(sorted(os.listdir(install)),
                         sorted(["zorvex.exe", "README.txt", "uninstall.exe", *PACKS]))
        self.assertTrue(os.path.isfile(shortcut))
        entry = subprocess.run(wine("reg", "query", key), capture_output=True, text=True,
                               timeout=TIMEOUT).stdout
        self.assertIn("UninstallString", entry)
        self.assertIn("DisplayName", entry)

        # The Start menu entry starts the game in its folder: found there, the music
        # marker switches the music on, and the game removes its unpacked module
        # (started elsewhere, it would leave game.mod behind). `start` returns at
        # once, so the end of the game shows as the end of its window.
        subprocess.run(wine("start", "/unix", shortcut), check=True, timeout=TIMEOUT)
        self.wait_for_title("the Start menu entry", lambda: None)
        self.choose_exit("the Start menu entry")
        deadline = time.time() + 30
        while self.zorvex_windows() and time.time() < deadline:
            time.sleep(0.5)
        self.assertEqual(self.zorvex_windows(), [])
        self.assertEqual(sorted(os.listdir(install)),
                         sorted(["zorvex.exe", "README.txt", "uninstall.exe", *PACKS]))

        # The uninstaller runs from a copy of itself and returns at once.
        subprocess.run(wine(os.path.join(install, "uninstall.exe"), "/S"), check=True,
                       timeout=TIMEOUT)
        deadline = time.time() + 60
        while os.path.exists(install) and time.time() < deadline:
            time.sleep(0.5)
        self.assertFalse(os.path.exists(install))
        self.assertFalse(os.path.exists(shortcut))
        gone = subprocess.run(wine("reg", "query", key), capture_output=True, text=True,
                              timeout=TIMEOUT)
        self.assertNotEqual(gone.returncode, 0, gone.stdout)


if __name__ == "__main__":
    unittest.main()
