// Files on Linux (POSIX): numbered file slots over descriptors, the current
// file for writing, the program directory and its lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/layers.h"
#include "platform/platform.h"

namespace {

// Descriptor of each slot, -1 when the slot holds no file.
int slotFiles[kMaxFileSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
static_assert(kMaxFileSlots == 8, "slotFiles is initialised for eight slots");

// The slot that writeToCurrentFile writes to, -1 when there is no current file.
int currentSlot = -1;

bool validSlot(int slot) {
  return slot >= 0 && slot < kMaxFileSlots;
}

// The program directory found by findProgramDirectory, held open for the run.
int programDirectoryFd = -1;
std::string heldProgramDirectory;

void setFailure(const std::string& cause) {
  ::setFailure(cause.c_str());
}
void setFailureFromErrno(int error) {
  ::setFailure(std::strerror(error));
}

// Opens a file for reading without blocking (a FIFO without a writer would
// block a plain open for ever) and keeps it only when it is a regular file.
int openRegularFile(const char* fileName) {
  const int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    setFailureFromErrno(errno);
    return -1;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    setFailure("not a regular file");
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Reads until length bytes came, the end of the file or an error: read() may
// deliver less than asked for, so a short result always means "no more
// bytes". `failed` tells an error from the end of the file.
int64_t readAll(int fd, unsigned char* bytes, int64_t length, bool* failed = nullptr) {
  int64_t delivered = 0;
  while (delivered < length) {
    const ssize_t got = read(fd, bytes + delivered,
                             static_cast<size_t>(std::min<int64_t>(length - delivered, 1 << 30)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      setFailureFromErrno(errno);
      if (failed) *failed = true;
    }
    if (got <= 0) break;
    delivered += got;
  }
  return delivered;
}

// The directory part of /proc/self/exe, which names the executable's real
// path however long; empty with the cause set when there is none.
std::string executableDirectory() {
  std::error_code error;
  const std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) {
    setFailure("/proc/self/exe: " + error.message());
    return std::string();
  }
  const size_t lastSlash = path.rfind('/');
  if (path.empty() || path[0] != '/' || lastSlash == std::string::npos) {
    setFailure("/proc/self/exe does not name a path: " + path);
    return std::string();
  }
  return path.substr(0, lastSlash + 1);
}

void closeSlot(int slot) {
  if (slotFiles[slot] >= 0) close(slotFiles[slot]);
  slotFiles[slot] = -1;
  if (currentSlot == slot) currentSlot = -1;
}

}  // namespace

void setUpFiles() {
  for (int slot = 0; slot < kMaxFileSlots; ++slot) closeSlot(slot);
}

void shutDownFiles() {
  for (int slot = 0; slot < kMaxFileSlots; ++slot) closeSlot(slot);
}

bool openFileForReading(int slot, const char* fileName) {
  if (!validSlot(slot)) return false;
  closeSlot(slot);
  if (!fileName) return false;
  const int fd = openRegularFile(fileName);
  if (fd < 0) return false;
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  slotFiles[slot] = fd;
  return true;
}

int64_t readFromFileSlot(int slot, void* buffer, int64_t length) {
  if (!validSlot(slot) || slotFiles[slot] < 0 || !buffer || length <= 0) return 0;
  return readAll(slotFiles[slot], static_cast<unsigned char*>(buffer), length);
}

bool readRegularFile(const char* fileName, size_t maxBytes, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!fileName) return false;
  const int fd = openRegularFile(fileName);
  if (fd < 0) return false;
  struct stat status;
  const int64_t size = fstat(fd, &status) == 0 ? static_cast<int64_t>(status.st_size) : -1;
  bytes.resize(static_cast<size_t>(wholeReadLength(size, maxBytes)));
  bool failed = false;
  const int64_t got = readAll(fd, bytes.data(), static_cast<int64_t>(bytes.size()), &failed);
  close(fd);
  return finishWholeRead(bytes, got, failed, maxBytes);
}

bool createFileForWriting(int slot, const char* fileName) {
  if (!validSlot(slot)) return false;
  closeSlot(slot);
  currentSlot = -1;
  if (!fileName) return false;
  // Whatever stands at the name goes first: writing through an old link
  // would overwrite the file it points to, and opening a FIFO would block.
  struct stat status;
  if (lstat(fileName, &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      setFailureFromErrno(EISDIR);
      return false;
    }
    if (unlink(fileName) != 0 && errno != ENOENT) {
      setFailureFromErrno(errno);
      return false;
    }
  }
  // O_EXCL also refuses a link made at the name in the meantime.
  const int fd =
      open(fileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    setFailureFromErrno(errno);
    return false;
  }
  slotFiles[slot] = fd;
  currentSlot = slot;
  return true;
}

bool writeToCurrentFile(const void* data, int64_t length) {
  if (currentSlot < 0 || !data || length <= 0) return true;
  const auto* bytes = static_cast<const unsigned char*>(data);
  int64_t written = 0;
  while (written < length) {
    const ssize_t put = write(slotFiles[currentSlot], bytes + written,
                              static_cast<size_t>(std::min<int64_t>(length - written, 1 << 30)));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      setFailureFromErrno(put < 0 ? errno : ENOSPC);
      return false;
    }
    written += put;
  }
  return true;
}

void closeFileSlot(int slot) {
  if (!validSlot(slot)) return;
  closeSlot(slot);
}

bool removeFile(const char* fileName) {
  if (!fileName) return false;
  if (unlink(fileName) == 0) return true;
  setFailureFromErrno(errno);
  return false;
}

bool findProgramDirectory() {
  if (programDirectoryFd >= 0) return true;
  const std::string directory = executableDirectory();
  if (directory.empty()) return false;
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    setFailure(directory + ": " + std::strerror(errno));
    return false;
  }
  programDirectoryFd = fd;
  heldProgramDirectory = directory;
  return true;
}

std::string programDirectory() {
  if (programDirectoryFd >= 0) return heldProgramDirectory;
  return executableDirectory();
}

bool enterProgramDirectory() {
  if (programDirectoryFd >= 0) {
    if (fchdir(programDirectoryFd) == 0) return true;
    setFailure(heldProgramDirectory + ": " + std::strerror(errno));
    return false;
  }
  const std::string directory = executableDirectory();
  if (directory.empty()) return false;
  if (chdir(directory.c_str()) == 0) return true;
  setFailure(directory + ": " + std::strerror(errno));
  return false;
}

bool setCurrentDirectory(const std::string& path) {
  return !path.empty() && chdir(path.c_str()) == 0;
}

bool lockProgramDirectory(int waitMs) {
  if (programDirectoryFd < 0) {
    setFailure("the program directory was not found");
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (flock(programDirectoryFd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      setFailureFromErrno(errno);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      setFailure("still locked by another game after " + std::to_string(waitMs / 1000) +
                 " s; going on without the lock");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void unlockProgramDirectory() {
  if (programDirectoryFd >= 0) flock(programDirectoryFd, LOCK_UN);
}
