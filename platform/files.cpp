// Files: numbered file slots over POSIX descriptors, the current file for
// writing, and the program directory.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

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
  const int fd = open(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  slotFiles[slot] = fd;
  return true;
}

int64_t readFromFileSlot(int slot, void* buffer, int64_t length) {
  if (!validSlot(slot) || slotFiles[slot] < 0 || !buffer || length <= 0) return 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  int64_t delivered = 0;
  // read() may deliver less than asked for; keep going until the end of the
  // file or an error, so that a short result always means "no more bytes".
  while (delivered < length) {
    const ssize_t got = read(slotFiles[slot], bytes + delivered,
                             static_cast<size_t>(std::min<int64_t>(length - delivered, 1 << 30)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    delivered += got;
  }
  return delivered;
}

bool createFileForWriting(int slot, const char* fileName) {
  if (!validSlot(slot)) return false;
  closeSlot(slot);
  currentSlot = -1;
  if (!fileName) return false;
  const int fd = open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  slotFiles[slot] = fd;
  currentSlot = slot;
  return true;
}

void writeToCurrentFile(const void* data, int64_t length) {
  if (currentSlot < 0 || !data || length <= 0) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  int64_t written = 0;
  while (written < length) {
    const ssize_t put = write(slotFiles[currentSlot], bytes + written,
                              static_cast<size_t>(std::min<int64_t>(length - written, 1 << 30)));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    written += put;
  }
}

void closeFileSlot(int slot) {
  if (!validSlot(slot)) return;
  closeSlot(slot);
}

bool removeFile(const char* fileName) {
  return fileName && unlink(fileName) == 0;
}

std::string programDirectory() {
  // The link /proc/self/exe names the executable's real path, however long.
  std::error_code error;
  const std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return std::string();
  const size_t lastSlash = path.rfind('/');
  if (lastSlash == std::string::npos) return std::string();
  return path.substr(0, lastSlash + 1);
}

bool setCurrentDirectory(const std::string& path) {
  return !path.empty() && chdir(path.c_str()) == 0;
}
