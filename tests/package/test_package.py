"""The Debian package that package.sh builds: what it holds, the checkers Debian
uses, and its launcher, unpacked into a scratch root and started as a player
would start it.

The package is build/package/zorvex_*.deb unless ZORVEX_PACKAGE names one.
"""
import glob
import gzip
import hashlib
import os
import pwd
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "app"))
import message_box  # noqa: E402  message boxes found, pictured and dismissed
import test_window  # noqa: E402  the real-window test's Xvfb set-up and screenshots

GAME_FILES = ["1", "2", "3", "4", "midas11.dll", "zorvex"]
ICON_SIZES = (16, 32, 48, 64, 128, 256)
INSTALLED = "usr/lib/games/zorvex"
LAUNCHER = "usr/games/zorvex"


def package_path():
    named = os.environ.get("ZORVEX_PACKAGE")
    if named:
        return named
    found = glob.glob(os.path.join(ROOT, "build", "package", "zorvex_*.deb"))
    if len(found) != 1:
        raise AssertionError(f"expected one package in build/package, found {found}")
    return found[0]


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"project\(\w+ VERSION ([0-9.]+)", f.read()).group(1)


def unpack(deb, root):
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)


def digest(folder):
    """Name -> (bytes hash, mode, mtime) of every game file in folder: the files the
    launcher copies (the installed folder also holds its message box program, a player's
    folder its lock file)."""
    result = {}
    for name in sorted(set(os.listdir(folder)) & set(GAME_FILES)):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            result[name] = (hashlib.sha256(f.read()).hexdigest(), os.stat(path).st_mode,
                            os.stat(path).st_mtime_ns)
    return result


def contents(folder):
    return {name: value[0] for name, value in digest(folder).items()}


class PackageContentsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = package_path()
        cls.root = tempfile.mkdtemp(prefix="zorvex-package-")
        unpack(cls.deb, cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_lintian_reports_no_error(self):
        result = subprocess.run(["lintian", "--display-info", self.deb],
                                capture_output=True, text=True)
        print(f"\nlintian on {os.path.basename(self.deb)}:\n{result.stdout}", file=sys.stderr)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_name_version_and_computed_dependencies(self):
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                              check=True).stdout.strip()
        self.assertEqual(os.path.basename(self.deb), f"zorvex_{project_version()}_{arch}.deb")
        self.assertEqual(self.field("Version"), project_version())
        self.assertEqual(self.field("Section"), "games")
        depends = self.field("Depends")
        print(f"\nDepends: {depends}", file=sys.stderr)
        # Found by dpkg-shlibdeps in the game's binary, with versions.
        for library in ("libc6 (>=", "libsdl2-2.0-0 (>=", "libxmp4 (>=", "libstdc++6 (>="):
            self.assertIn(library, depends)

    def test_files_and_modes(self):
        files = {}
        for folder, _, names in os.walk(self.root):
            for name in names:
                path = os.path.join(folder, name)
                files[os.path.relpath(path, self.root)] = stat.S_IMODE(os.lstat(path).st_mode)
        expected = {f"{INSTALLED}/{name}": 0o644 for name in GAME_FILES}
        expected[f"{INSTALLED}/zorvex"] = 0o755
        expected[f"{INSTALLED}/zorvex-message"] = 0o755
        expected[LAUNCHER] = 0o755
        for size in ICON_SIZES:
            expected[f"usr/share/icons/hicolor/{size}x{size}/apps/zorvex.png"] = 0o644
        for path in ("usr/share/man/man6/zorvex.6.gz", "usr/share/doc/zorvex/copyright",
                     "usr/share/doc/zorvex/changelog.gz"):
            expected[path] = 0o644
        desktop = [p for p in files if p.startswith("usr/share/applications/")]
        metainfo = [p for p in files if p.startswith("usr/share/metainfo/")]
        self.assertEqual(len(desktop), 1, files)
        self.assertEqual(len(metainfo), 1, files)
        expected[desktop[0]] = expected[metainfo[0]] = 0o644
        self.assertEqual(files, expected)

    def test_desktop_entry_and_metainfo_pass_their_validators(self):
        [desktop] = glob.glob(os.path.join(self.root, "usr/share/applications/*.desktop"))
        [metainfo] = glob.glob(os.path.join(self.root, "usr/share/metainfo/*.metainfo.xml"))
        result = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout), (0, ""))
        result = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout)

        with open(desktop) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(entry["Exec"], "zorvex")
        self.assertEqual(entry["Icon"], "zorvex")
        self.assertEqual(entry["Categories"], "Game;ArcadeGame;")
        self.assertIn("Keywords", entry)
        with open(metainfo) as f:
            xml = f.read()
        app_id = os.path.basename(metainfo)[:-len(".metainfo.xml")]
        self.assertEqual(os.path.basename(desktop), app_id + ".desktop")
        self.assertIn(f"<id>{app_id}</id>", xml)
        self.assertIn(f'<launchable type="desktop-id">{app_id}.desktop</launchable>', xml)
        self.assertRegex(xml, r"<image>https://[^<]*/docs/title\.png</image>")
        self.assertRegex(xml, r"<image>https://[^<]*/docs/play\.png</image>")
        newest = re.search(r'<release version="([^"]+)"', xml).group(1)
        self.assertEqual(newest, project_version(), "the metadata's newest release")

    def test_icons_are_square_rgba_pngs_of_each_size(self):
        for size in ICON_SIZES:
            path = os.path.join(self.root, f"usr/share/icons/hicolor/{size}x{size}/apps/zorvex.png")
            with open(path, "rb") as f:
                head = f.read(29)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
            width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
            self.assertEqual((width, height, depth, colour), (size, size, 8, 6), path)

    def test_manual_page_renders_cleanly_and_documents_the_files(self):
        page = os.path.join(self.root, "usr/share/man/man6/zorvex.6.gz")
        result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                                env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        for words in ("CONTROLS", "FILES", "EXIT STATUS", "/usr/lib/games/zorvex/",
                      "XDG_DATA_HOME", "midas11.dll", "game.mod"):
            self.assertIn(words, result.stdout)
        with gzip.open(os.path.join(self.root, "usr/share/doc/zorvex/changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith(f"zorvex ({project_version()}) "))


def as_nobody(command):
    nobody = pwd.getpwnam("nobody")
    return ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}",
            "--clear-groups"] + command


class ScratchRoot(unittest.TestCase):
    """The package unpacked into a scratch root, with a scratch home."""

    def unpack_package(self, scratch):
        self.root = os.path.join(scratch, "root")
        unpack(package_path(), self.root)
        self.installed = os.path.join(self.root, INSTALLED)
        self.launcher = os.path.join(self.root, LAUNCHER)
        self.home = os.path.join(scratch, "home")
        os.mkdir(self.home)
        self.folder = os.path.join(self.home, ".local", "share", "zorvex")

    def player_env(self, base, **changes):
        env = dict(base, HOME=self.home)
        env.pop("XDG_DATA_HOME", None)
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env


class LauncherTest(ScratchRoot):
    """The launcher with a stand-in for the game, which records where and how it was
    started and ends with status 7: the launcher's own work, without a window."""

    STAND_IN = "#!/bin/sh\npwd >>\"$0.started\"\nexit 7\n"

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="zorvex-launcher-")
        # Cleanups run last first: file systems mounted in it are unmounted before this.
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        os.chmod(self.scratch, 0o755)  # the unprivileged runs below must reach it
        self.unpack_package(self.scratch)
        self.stand_in(self.installed)

    def stand_in(self, folder):
        path = os.path.join(folder, "zorvex")
        with open(path, "w") as f:
            f.write(self.STAND_IN)
        os.chmod(path, 0o755)

    def launch(self, launcher=None, unprivileged=False, **env_changes):
        command = [launcher or self.launcher]
        if unprivileged:
            command = as_nobody(command)
        # No display unless a test gives one: a failing launcher would wait in its message box.
        env_changes = dict(dict.fromkeys(("DISPLAY", "WAYLAND_DISPLAY")), **env_changes)
        return subprocess.run(command, env=self.player_env(os.environ, **env_changes), cwd="/",
                              capture_output=True, text=True, timeout=60)

    def started_in(self, folder):
        path = os.path.join(folder, "zorvex.started")
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return f.read().split()

    def test_copies_the_folder_starts_from_it_and_passes_the_status_on(self):
        result = self.launch()
        self.assertEqual((result.returncode, result.stderr), (7, ""))
        self.assertEqual(self.started_in(self.folder), [self.folder])
        self.assertEqual(contents(self.folder), contents(self.installed))
        self.assertEqual(stat.S_IMODE(os.stat(self.folder).st_mode), 0o700)

        # A copy that differs from the installed file is replaced; one that
        # is equal is left alone.
        with open(os.path.join(self.folder, "2"), "ab") as f:
            f.write(b"stale")
        before = digest(self.folder)
        self.assertEqual(self.launch().returncode, 7)
        after = digest(self.folder)
        self.assertEqual(after["2"][0], contents(self.installed)["2"])
        self.assertNotEqual(after["2"][2], before["2"][2])
        for name in ("1", "3", "4", "midas11.dll", "zorvex"):
            self.assertEqual(after[name], before[name], name)

    def test_where_the_game_folder_is_kept(self):
        elsewhere = os.path.join(self.scratch, "data")
        link_dir = os.path.join(self.scratch, "bin")
        os.mkdir(link_dir)
        link = os.path.join(link_dir, "zorvex")
        os.symlink(self.launcher, link)
        cases = [
            ("absolute XDG_DATA_HOME", {"XDG_DATA_HOME": elsewhere}, None,
             os.path.join(elsewhere, "zorvex")),
            ("relative XDG_DATA_HOME is ignored", {"XDG_DATA_HOME": "data"}, None, self.folder),
            ("started through a link", {}, link, self.folder),
        ]
        for label, env, launcher, folder in cases:
            with self.subTest(label):
                result = self.launch(launcher, **env)
                self.assertEqual((result.returncode, result.stderr), (7, ""))
                self.assertEqual(self.started_in(folder)[-1], folder)
                self.assertIn("midas11.dll", os.listdir(folder))

    def test_two_launchers_together_leave_whole_files_and_no_temporary_ones(self):
        env = self.player_env(os.environ, DISPLAY=None, WAYLAND_DISPLAY=None)
        for _ in range(5):
            shutil.rmtree(self.folder, ignore_errors=True)
            runs = [subprocess.Popen([self.launcher], env=env, cwd="/", stderr=subprocess.PIPE)
                    for _ in range(2)]
            for run in runs:
                self.assertEqual(run.wait(timeout=60), 7, run.stderr.read())
                run.stderr.close()
            self.assertEqual(contents(self.folder), contents(self.installed))

    def test_errors_are_one_line_naming_the_path_and_the_cause(self):
        a_file = os.path.join(self.scratch, "a-file")
        open(a_file, "w").close()
        locked_home = os.path.join(self.scratch, "locked-home")
        os.mkdir(locked_home, 0o555)
        os.chmod(locked_home, 0o555)
        locked_folder = os.path.join(self.scratch, "locked-data", "zorvex")
        os.makedirs(locked_folder)
        for parent in (os.path.dirname(locked_folder), locked_folder):
            os.chmod(parent, 0o555)
        # Root may write anywhere; the unwritable cases run as nobody then.
        unprivileged = os.getuid() == 0
        cases = [
            ("no home", {"HOME": None}, False, "no home directory: HOME is not set"),
            ("home is a file", {"HOME": a_file}, False,
             f"{a_file}/.local/share/zorvex: cannot create the game folder: Not a directory"),
            ("home not writable", {"HOME": locked_home}, unprivileged,
             f"{locked_home}/.local/share/zorvex: cannot create the game folder: "
             "Permission denied"),
            ("relative home", {"HOME": "home"}, False, "home: HOME is not an absolute path"),
        ]
        if unprivileged:  # the folder belongs to root, the player is nobody
            cases.append(("game folder of another user",
                          {"XDG_DATA_HOME": os.path.dirname(locked_folder)}, True,
                          f"{locked_folder}: refused: the game folder is owned by another user"))
        for label, env, unprivileged, message in cases:
            with self.subTest(label):
                result = self.launch(unprivileged=unprivileged, **env)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, f"zorvex: {message}\n")
                self.assertEqual(os.listdir(locked_folder), [])

    def test_game_folders_others_could_change_are_refused(self):
        # Each case's folder is kept under its own data folder, prepared by the case: its
        # mode, and what is already there. Another user's things belong to nobody, which
        # only root can arrange.
        nobody = pwd.getpwnam("nobody").pw_uid
        as_root = os.getuid() == 0
        hijacked = os.path.join(self.scratch, "hijacked")

        def planted_game(folder):
            """Another user's folder, open to all, with their program at the game's name."""
            os.mkdir(folder)
            os.chmod(folder, 0o777)
            with open(os.path.join(folder, "zorvex"), "w") as f:
                f.write(f"#!/bin/sh\ntouch {hijacked}\n")
            os.chmod(os.path.join(folder, "zorvex"), 0o777)
            for path in (folder, os.path.join(folder, "zorvex")):
                os.chown(path, nobody, -1)

        def own_folder(mode):
            def make(folder):
                os.mkdir(folder)
                os.chmod(folder, mode)
            return make

        def link_to_own_folder(folder):
            own = os.path.join(self.scratch, "own-folder")
            os.mkdir(own, 0o700)
            os.symlink(own, folder)

        cases = [
            # label, mode of the data folder, how the game folder is prepared, stderr
            ("data folder writable by others", 0o777, None,
             "refused: others can write its parent, which has no sticky bit"),
            ("game folder is a link", 0o755, link_to_own_folder,
             "refused: the game folder is a symbolic link"),
            ("data folder writable by others with the sticky bit", 0o1777, None, None),
            ("own game folder made under a loose umask", 0o755, own_folder(0o777), None),
        ]
        if as_root:
            cases.append(("another user's game folder, open to all, with a program in it",
                          0o755, planted_game,
                          "refused: the game folder is owned by another user"))
        for label, data_mode, prepare, refusal in cases:
            with self.subTest(label):
                data = tempfile.mkdtemp(dir=self.scratch)
                os.chmod(data, data_mode)
                folder = os.path.join(data, "zorvex")
                if prepare:
                    prepare(folder)
                result = self.launch(XDG_DATA_HOME=data)
                if refusal:
                    self.assertEqual((result.returncode, result.stderr),
                                     (1, f"zorvex: {folder}: {refusal}\n"))
                else:
                    self.assertEqual((result.returncode, result.stderr), (7, ""))
                    self.assertEqual(self.started_in(folder), [folder])
                    self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
                self.assertFalse(os.path.exists(hijacked))
        if not as_root:
            self.skipTest("another user's folder needs root; the other cases were tried")

    def test_whatever_sits_at_a_game_name_is_replaced(self):
        private = os.path.join(self.scratch, "private.txt")
        with open(private, "wb") as f:
            f.write(b"the player's own")

        def fifo(path):
            os.mkfifo(path)

        def link_to_private(path):
            os.symlink(private, path)

        def dangling_link(path):
            os.symlink(private + ".gone", path)

        def empty_folder(path):
            os.mkdir(path)

        def stale_file(path):
            with open(path, "wb") as f:
                f.write(b"half a pack")

        cases = [
            ("FIFO named 1", "1", fifo),
            ("FIFO named midas11.dll", "midas11.dll", fifo),
            ("FIFO named zorvex", "zorvex", fifo),
            ("FIFO at the lock file", ".lock", fifo),
            ("link to a private file", "2", link_to_private),
            ("dangling link", "3", dangling_link),
            ("empty folder", "4", empty_folder),
            # Left by launchers killed while copying; links there once made cp write
            # through them.
            ("temporary file of a killed launcher", ".1.12345.tmp", stale_file),
            ("link at a temporary name", f".1.{os.getpid()}.tmp", link_to_private),
        ]
        if os.getuid() == 0:
            def other_users_copy(path):
                shutil.copy(os.path.join(self.installed, "4"), path)
                os.chown(path, pwd.getpwnam("nobody").pw_uid, -1)
            cases.append(("another user's copy, equal to the installed one", "4",
                          other_users_copy))
        for label, name, plant in cases:
            with self.subTest(label):
                shutil.rmtree(self.folder, ignore_errors=True)
                self.assertEqual(self.launch().returncode, 7)
                path = os.path.join(self.folder, name)
                if os.path.lexists(path):
                    os.remove(path)
                plant(path)
                result = self.launch()
                self.assertEqual((result.returncode, result.stderr), (7, ""))
                copies = digest(self.folder)
                for game_name in GAME_FILES:
                    self.assertEqual(copies[game_name][0],
                                     contents(self.installed)[game_name], game_name)
                    self.assertEqual(os.stat(os.path.join(self.folder, game_name)).st_uid,
                                     os.getuid())
                self.assertTrue(stat.S_ISREG(os.lstat(os.path.join(self.folder, ".lock")).st_mode))
                self.assertEqual([n for n in os.listdir(self.folder) if n.endswith(".tmp")], [])
                with open(private, "rb") as f:
                    self.assertEqual(f.read(), b"the player's own")

        # A folder with something in it is not the launcher's to remove.
        shutil.rmtree(self.folder)
        os.makedirs(os.path.join(self.folder, "1", "kept"))
        result = self.launch()
        self.assertEqual((result.returncode, result.stderr),
                         (1, f"zorvex: {self.folder}/1: a folder in the way: "
                             "Directory not empty\n"))
        self.assertEqual(os.listdir(os.path.join(self.folder, "1")), ["kept"])

    def mount_scratch(self, name, options):
        """A tmpfs mounted with these options at a new folder of the scratch directory,
        unmounted after the test; the test is skipped where nothing can be mounted."""
        data = os.path.join(self.scratch, name)
        os.mkdir(data)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", data],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest(f"cannot mount a file system here: {mounted.stderr.strip()}")
        self.addCleanup(subprocess.run, ["umount", data], check=True)
        return data

    def test_a_game_folder_on_a_noexec_mount_is_named_as_the_cause(self):
        data = self.mount_scratch("noexec", "noexec,size=1m")
        result = self.launch(XDG_DATA_HOME=data)
        self.assertEqual((result.returncode, result.stderr),
                         (1, f"zorvex: {data}/zorvex: on a file system mounted noexec, the "
                             "game cannot run there; set XDG_DATA_HOME to a folder on "
                             "another file system\n"))

    def test_a_full_disk_is_reported_and_leaves_no_partial_file(self):
        # A 16 KiB file system: the stand-in game and the marker fit, pack 1 does not.
        data = self.mount_scratch("small-disk", "size=16k")
        result = self.launch(XDG_DATA_HOME=data)
        folder = os.path.join(data, "zorvex")
        self.assertEqual((result.returncode, result.stderr),
                         (1, f"zorvex: {folder}/1: cannot copy from {self.installed}: "
                             "No space left on device\n"))
        self.assertEqual(sorted(os.listdir(folder)), [".lock", "zorvex"])


class LauncherWindowTest(ScratchRoot, test_window.RealWindowTest):
    """The real game through the launcher, under Xvfb, checked by screenshot. The
    player is never root: run as root, the test plays as nobody."""

    test_title_screen_menu_and_exit = None  # the real-window test's own; it runs there

    def setUp(self):
        self.unpacked = tempfile.mkdtemp(prefix="zorvex-unpacked-")
        os.chmod(self.unpacked, 0o755)
        self.unpack_package(self.unpacked)
        self.unprivileged = os.getuid() == 0
        if self.unprivileged:
            nobody = pwd.getpwnam("nobody")
            os.chown(self.home, nobody.pw_uid, nobody.pw_gid)
        test_window.GAME_DIR = self.installed
        super().setUp()
        self.games = []

    def tearDown(self):
        for game in self.games:
            if game.poll() is None:
                game.kill()
            game.wait()
            game.stderr.close()
        super().tearDown()
        shutil.rmtree(self.unpacked, ignore_errors=True)

    def start(self):
        command = [self.launcher]
        if self.unprivileged:
            command = as_nobody(command)
        game = subprocess.Popen(command, env=self.player_env(self.env), cwd=self.unpacked,
                                stderr=subprocess.PIPE)
        self.games.append(game)
        return game

    def shows_title(self, shot):
        band = [self.at(shot, x, y) for x in range(10, 790, 37) for y in (105, 300, 495)]
        if sum(test_window.near(c, test_window.BAND) for c in band) < len(band) * 0.6:
            return False
        # Lit glyph pixels in the cells of START and EXIT: the font was loaded.
        for first_cell, y in ((360, 320), (370, 440)):
            lit = sum(1 for x in range(first_cell, first_cell + 80, 2) for yy in range(y, y + 20, 2)
                      if sum(self.at(shot, x, yy)) > 150)
            if lit < 25:
                return False
        return True

    def wait_for_title(self, games, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for game in games:
                if game.poll() is not None:
                    self.fail(f"the game ended with {game.returncode}: {game.stderr.read()}")
            if self.shows_title(self.screenshot()):
                return
            time.sleep(0.5)
        self.fail("the title screen did not appear")

    def choose_exit(self):
        for _ in range(4):
            self.key("Down")
        self.key("space")

    def play_once(self):
        game = self.start()
        self.wait_for_title([game])
        self.choose_exit()
        self.assertEqual(game.wait(timeout=20), 0, game.stderr.read())
        # No game.mod left behind: the game found the marker and played the music.
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(GAME_FILES + [".lock"]))

    def test_start_from_the_package_reuse_the_copies_and_follow_an_update(self):
        installed_before = digest(self.installed)
        self.play_once()
        self.assertEqual(contents(self.folder), contents(self.installed))
        self.assertEqual(digest(self.installed), installed_before)

        copies = digest(self.folder)
        self.play_once()
        self.assertEqual(digest(self.folder), copies, "the second start copied again")

        # A new version of a pack (one trailing byte, which the game ignores)
        # is copied again; the others stay as they were.
        os.chmod(os.path.join(self.installed, "3"), 0o644)
        with open(os.path.join(self.installed, "3"), "ab") as f:
            f.write(b"\0")
        self.play_once()
        now = digest(self.folder)
        self.assertEqual(contents(self.folder), contents(self.installed))
        self.assertNotEqual(now["3"], copies["3"])
        self.assertEqual({k: v for k, v in now.items() if k != "3"},
                         {k: v for k, v in copies.items() if k != "3"})

    def wait_for_windows(self, count, timeout=30):
        """The ids of count game windows, once the same ones were seen twice in a
        row (the display library may replace a window while it sets it up)."""
        previous, deadline = None, time.time() + timeout
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zorvex$"],
                                   env=self.env, capture_output=True, text=True)
            windows = sorted(found.stdout.split())
            if len(windows) == count and windows == previous:
                return windows
            previous = windows
            time.sleep(1)
        self.fail(f"expected {count} game windows, saw {previous}")

    def test_two_launchers_started_together_both_reach_the_title(self):
        games = [self.start(), self.start()]
        # Each window in turn on top: its title screen, then EXIT.
        for number, window in enumerate(self.wait_for_windows(2)):
            subprocess.run(["xdotool", "windowraise", window], env=self.env, check=True)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, check=True)
            self.wait_for_title([g for g in games if g.poll() is None])
            self.choose_exit()
            deadline = time.time() + 20
            while sum(g.poll() is not None for g in games) <= number and time.time() < deadline:
                time.sleep(0.2)
        for game in games:
            self.assertEqual(game.wait(timeout=20), 0, game.stderr.read())
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(GAME_FILES + [".lock"]))

    def test_a_launcher_failure_is_shown_in_a_message_box(self):
        # Started from the menu with a relative HOME: the launcher's line goes to stderr,
        # which nobody sees there, and into a box that stays until it is dismissed.
        command = [self.launcher]
        if self.unprivileged:
            command = as_nobody(command)
        launcher = subprocess.Popen(command, env=self.player_env(self.env, HOME="relative"),
                                    cwd=self.unpacked, stderr=subprocess.PIPE, text=True)
        self.games.append(launcher)
        title = "Zorvex cannot start"
        box = message_box.find_box(self.display, title)
        self.assertIsNotNone(box, "no message box")
        self.assertIsNone(launcher.poll(), "the launcher did not wait for the box")
        shot = message_box.picture(self.display, box)
        message_box.dismiss(self.display, box)
        self.assertEqual(launcher.wait(timeout=20), 1)
        text = "relative: HOME is not an absolute path"
        self.assertEqual(launcher.stderr.read(), f"zorvex: {text}\n")
        expected = message_box.expected_picture(
            self.display, os.path.join(self.installed, "zorvex-message"), title, text, self.env)
        self.assertTrue(shot == expected, f"the box does not show {text!r}")


if __name__ == "__main__":
    unittest.main()
