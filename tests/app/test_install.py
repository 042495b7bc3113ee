"""`cmake --install` puts a complete, writable game folder and a desktop entry under the prefix."""
import os
import shutil
import subprocess
import tempfile
import unittest

BUILD_DIR = os.environ.get("ZORVEX_BUILD_DIR", "")


class InstallTest(unittest.TestCase):
    def test_install_into_a_prefix(self):
        prefix = tempfile.mkdtemp(prefix="zorvex-prefix-")
        try:
            subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], check=True,
                           capture_output=True)
            folder = os.path.join(prefix, "zorvex")
            self.assertEqual(sorted(os.listdir(folder)),
                             ["1", "2", "3", "4", "midas11.dll", "zorvex"])
            self.assertTrue(os.access(os.path.join(folder, "zorvex"), os.X_OK))
            with open(os.path.join(prefix, "share", "applications", "zorvex.desktop")) as f:
                entry = dict(line.strip().split("=", 1) for line in f if "=" in line)
            self.assertEqual(entry["Path"], folder)
            self.assertEqual(entry["Exec"], f'"{folder}/zorvex"')
        finally:
            shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
