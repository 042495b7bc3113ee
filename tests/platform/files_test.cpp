// The platform's file slots and directories, as the pack reader and the
// extraction use them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/layers.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Run with this variable set, the test program only prints its program
// directory: a copy of it in a deep folder shows how long paths come out.
[[maybe_unused]] const bool printOnly = [] {
  // The lambda runs during static initialization, before the test runner starts; with the variable
  // set it prints programDirectory() with no newline and leaves through _exit, so no test runs.
  // The fflush is needed because _exit does not flush stdio buffers.
  if (std::getenv("ZORVEX_PRINT_PROGRAM_DIRECTORY")) {
    std::fputs(programDirectory().c_str(), stdout);
    std::fflush(stdout);
    _exit(0);
  }
  return false;
}();

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets its own folder under the temp directory, named with the process id so separate
// test processes never share one; leftovers from an earlier run with the same id are removed
// before it is created.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zorvex-files-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setUpFiles();
  }
  void TearDown() override {
    shutDownFiles();
    // Some tests change into dir_, so the working directory is moved out before the folder is
    // removed.
    setCurrentDirectory(programDirectory());  // never stay in a removed folder
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(FilesTest, SlotsOutsideTheRangeAreIgnored) {
  std::ofstream(path("in")) << "data";
  char buffer[8];
  // -1 is below the range, kMaxFileSlots is one past the last slot and 1000 is far above; every
  // call must fail or do nothing, and the create must not make the file.
  for (int slot : {-1, kMaxFileSlots, 1000}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(openFileForReading(slot, path("in").c_str()));
    EXPECT_EQ(readFromFileSlot(slot, buffer, sizeof buffer), 0);
    EXPECT_FALSE(createFileForWriting(slot, path("out").c_str()));
    EXPECT_FALSE(fs::exists(path("out")));
    closeFileSlot(slot);
  }
}

TEST_F(FilesTest, ReadingDeliversWhatIsThere) {
  std::ofstream(path("in")) << "0123456789";
  char buffer[16] = {};
  // The file holds 10 bytes: a read of 4 gives 4, a read of 16 gets only the 6 left, and a read at
  // the end gives 0.
  EXPECT_EQ(readFromFileSlot(2, buffer, 4), 0);  // nothing open yet
  ASSERT_TRUE(openFileForReading(2, path("in").c_str()));
  EXPECT_EQ(readFromFileSlot(2, buffer, 4), 4);
  EXPECT_EQ(readFromFileSlot(2, buffer + 4, 16), 6);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  EXPECT_EQ(readFromFileSlot(2, buffer, 4), 0);
  EXPECT_FALSE(openFileForReading(2, path("missing").c_str()));
  EXPECT_EQ(readFromFileSlot(2, buffer, 4), 0);  // the failed open closed the slot
}

TEST_F(FilesTest, WritingGoesToTheCurrentFile) {
  std::ofstream(path("a")) << "older contents";
  ASSERT_TRUE(createFileForWriting(1, path("a").c_str()));  // cut to 0 bytes
  writeToCurrentFile("one", 3);
  // Null data, zero and negative lengths add nothing, so "a" ends as exactly "one".
  writeToCurrentFile(nullptr, 5);
  writeToCurrentFile("x", 0);
  writeToCurrentFile("x", -1);
  // The latest successful create becomes the current file; slot 1 stays open but no longer
  // receives writes.
  ASSERT_TRUE(createFileForWriting(2, path("b").c_str()));
  writeToCurrentFile("two", 3);
  // Reusing slot 2 closes its file first.
  ASSERT_TRUE(createFileForWriting(2, path("c").c_str()));
  writeToCurrentFile("three", 5);
  // A failed create leaves no current file: nothing reaches "c" any more.
  EXPECT_FALSE(createFileForWriting(3, path("no-folder/d").c_str()));
  writeToCurrentFile("lost", 4);
  closeFileSlot(1);
  closeFileSlot(2);
  EXPECT_EQ(readText(path("a")), "one");
  EXPECT_EQ(readText(path("b")), "two");
  EXPECT_EQ(readText(path("c")), "three");
}

TEST_F(FilesTest, ClosingTheCurrentFileStopsWriting) {
  ASSERT_TRUE(createFileForWriting(0, path("a").c_str()));
  writeToCurrentFile("kept", 4);
  closeFileSlot(0);
  writeToCurrentFile("dropped", 7);
  // A second close of an already closed slot has no effect.
  closeFileSlot(0);  // twice: nothing happens
  EXPECT_EQ(readText(path("a")), "kept");
}

TEST_F(FilesTest, ShutDownClosesEverySlot) {
  std::ofstream(path("in")) << "abc";
  ASSERT_TRUE(openFileForReading(kMaxFileSlots - 1, path("in").c_str()));
  ASSERT_TRUE(createFileForWriting(0, path("out").c_str()));
  // After shutDownFiles the reading slot gives 0 bytes and the write is dropped, so "out" stays
  // empty.
  shutDownFiles();
  char buffer[4];
  EXPECT_EQ(readFromFileSlot(kMaxFileSlots - 1, buffer, 3), 0);
  writeToCurrentFile("late", 4);
  EXPECT_EQ(readText(path("out")), "");
}

TEST_F(FilesTest, RemoveFile) {
  std::ofstream(path("gone")) << "x";
  EXPECT_TRUE(removeFile(path("gone").c_str()));
  EXPECT_FALSE(fs::exists(path("gone")));
  EXPECT_FALSE(removeFile(path("gone").c_str()));
  // A null path is refused rather than passed on.
  EXPECT_FALSE(removeFile(nullptr));
}

TEST_F(FilesTest, ProgramDirectoryAndCurrentDirectory) {
  const std::string directory = programDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  // On Linux /proc/self/exe names the running program; its resolved folder plus a trailing slash
  // must match.
  EXPECT_EQ(fs::canonical("/proc/self/exe").parent_path().string() + "/", directory);

  ASSERT_TRUE(setCurrentDirectory(dir_.string()));
  EXPECT_EQ(fs::current_path(), fs::canonical(dir_));
  EXPECT_FALSE(setCurrentDirectory(path("no-such-folder")));
  // Neither failure moves the working directory away from dir_.
  EXPECT_FALSE(setCurrentDirectory(""));
  EXPECT_EQ(fs::current_path(), fs::canonical(dir_));
}

TEST_F(FilesTest, ProgramDirectoryHasNoLengthLimit) {
  // A copy of this program in a folder whose path is far beyond 500 bytes.
  fs::path deep = fs::canonical(dir_);
  // Twelve 60-byte folder names add 732 bytes of path, past the 700 checked below.
  for (int i = 0; i < 12; ++i) deep /= std::string(60, static_cast<char>('a' + i));
  fs::create_directories(deep);
  const fs::path copy = deep / "files-test-copy";
  fs::copy_file("/proc/self/exe", copy);
  ASSERT_GT(copy.string().size(), 700u);

  const std::string output = path("printed");
  // The copy sees the variable, so its static initializer prints its own directory and exits; the
  // paths are single-quoted for the shell.
  const std::string command =
      "ZORVEX_PRINT_PROGRAM_DIRECTORY=1 '" + copy.string() + "' > '" + output + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The whole deep path must come back, with its trailing slash and nothing cut off.
  EXPECT_EQ(readText(output), deep.string() + "/");
}

// Whatever stands at a working file's name, creating it writes nothing
// outside and never blocks; a directory there makes the create fail.
TEST_F(FilesTest, CreatingNeverWritesThroughWhatStandsAtTheName) {
  // make builds something at the work name, possibly pointing at outside; created says whether
  // createFileForWriting must succeed.
  struct Case {
    const char* name;
    void (*make)(const fs::path& at, const fs::path& outside);
    bool created;
  };
  const Case cases[] = {
      {"old file", [](const fs::path& at, const fs::path&) { std::ofstream(at) << "old"; }, true},
      {"symbolic link", [](const fs::path& at, const fs::path& o) { fs::create_symlink(o, at); },
       true},
      {"hard link", [](const fs::path& at, const fs::path& o) { fs::create_hard_link(o, at); },
       true},
      {"dangling link",
       [](const fs::path& at, const fs::path& o) { fs::create_symlink(o.string() + ".new", at); },
       true},
      {"FIFO", [](const fs::path& at, const fs::path&) { mkfifo(at.c_str(), 0644); }, true},
      {"directory", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path at = path("work.bmp");
    const fs::path outside = path("players-own.bmp");
    // Clears what the last case left at the name and at the dangling link's target, so each case
    // starts alike.
    fs::remove_all(at);
    fs::remove(outside.string() + ".new");
    std::ofstream(outside) << "the player's picture";
    c.make(at, outside);

    EXPECT_EQ(createFileForWriting(1, at.c_str()), c.created);
    EXPECT_TRUE(writeToCurrentFile("BM new", 6));
    closeFileSlot(1);

    // Outside must be unchanged and the dangling target must not appear; symlink_status does not
    // follow links, so a regular file there means the link itself was replaced.
    EXPECT_EQ(readText(outside), "the player's picture");
    EXPECT_FALSE(fs::exists(outside.string() + ".new"));
    if (c.created) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
      EXPECT_EQ(readText(at), "BM new");
    } else {
      EXPECT_TRUE(fs::is_directory(at));
      // For the directory, lastFailure holds the system's text for EISDIR.
      EXPECT_STREQ(lastFailure(), std::strerror(EISDIR));
    }
  }
}

TEST_F(FilesTest, OnlyRegularFilesAreRead) {
  std::ofstream(path("plain")) << "data";
  fs::create_symlink(path("plain"), path("link"));
  mkfifo(path("fifo").c_str(), 0644);
  fs::create_directory(path("folder"));
  // /dev/zero is a character device: following this link must still be refused, since only the
  // target's type counts.
  fs::create_symlink("/dev/zero", path("zeros"));
  EXPECT_TRUE(openFileForReading(0, path("plain").c_str()));
  EXPECT_TRUE(openFileForReading(0, path("link").c_str()));  // a link to a file may be read
  for (const char* name : {"fifo", "folder", "zeros"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(openFileForReading(0, path(name).c_str()));  // and does not block
    EXPECT_STREQ(lastFailure(), "not a regular file");
    std::vector<uint8_t> bytes;
    // Even with a 1 MiB limit these are refused and bytes is left empty.
    EXPECT_FALSE(readRegularFile(path(name).c_str(), 1 << 20, bytes));
    EXPECT_TRUE(bytes.empty());
  }
  std::vector<uint8_t> bytes;
  // A limit equal to the file's size succeeds; a limit one byte smaller fails and empties bytes.
  EXPECT_TRUE(readRegularFile(path("plain").c_str(), 4, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "data");
  EXPECT_FALSE(readRegularFile(path("plain").c_str(), 3, bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST_F(FilesTest, ProgramDirectoryLockWaitsForAnotherHolder) {
  ASSERT_TRUE(findProgramDirectory());
  // Another game: its own descriptor of the same directory.
  const int other = open(programDirectory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  // The argument is a bound in milliseconds: the call must wait at least 200 ms before giving up.
  EXPECT_FALSE(lockProgramDirectory(200));  // gives up after the bound
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));

  // The other holder lets go after 100 ms, well inside the 10000 ms bound below.
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    flock(other, LOCK_UN);
  });
  EXPECT_TRUE(lockProgramDirectory(10000));  // taken once the other lets go
  release.join();
  // While the platform holds the lock a non-blocking try fails; after unlockProgramDirectory the
  // same try succeeds.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  unlockProgramDirectory();
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);

  // Starting from dir_, enterProgramDirectory must move the working directory to the program
  // directory.
  ASSERT_TRUE(setCurrentDirectory(dir_.string()));
  ASSERT_TRUE(enterProgramDirectory());
  EXPECT_EQ(fs::current_path().string() + "/", programDirectory());
}

}  // namespace
