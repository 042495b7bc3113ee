// Files on Windows: numbered file slots over handles, the current file for
// writing, the program directory and its lock. Names arrive in UTF-8 and are
// kept as UTF-16 inside, so that a folder such as "C:\Users\Zoë\Spiele –
// Zorvex" works whatever the system's code page.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/layers.h"
#include "platform/platform.h"

namespace {

// Handle of each slot, INVALID_HANDLE_VALUE when the slot holds no file.
HANDLE slotFiles[kMaxFileSlots] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE,
                                   INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE,
                                   INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
static_assert(kMaxFileSlots == 8, "slotFiles is initialised for eight slots");

// The slot that writeToCurrentFile writes to, -1 when there is no current file.
int currentSlot = -1;

bool validSlot(int slot) {
  return slot >= 0 && slot < kMaxFileSlots;
}

// The program directory found by findProgramDirectory (with its trailing
// backslash), held open for the run so that it cannot be removed or renamed
// under the game; its lock is a mutex named after the directory's identity.
HANDLE programDirectoryHandle = INVALID_HANDLE_VALUE;
std::wstring heldProgramDirectory;
HANDLE directoryLock = nullptr;

std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                      length);
  return result;
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length,
                      nullptr, nullptr);
  return result;
}

// The system's words for an error code, without the closing full stop and
// line break.
std::string errorText(DWORD error) {
  wchar_t* words = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::wstring text = length ? std::wstring(words, length) : std::wstring();
  if (words) LocalFree(words);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L'.' ||
                           text.back() == L' ')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(error) : utf8(text);
}

void setFailure(const std::string& cause) {
  ::setFailure(cause.c_str());
}
void setFailureFromLastError() {
  ::setFailure(errorText(GetLastError()).c_str());
}

// Opens a file for reading and keeps it only when it is a regular file on a
// disk (not a directory, a pipe or a device).
HANDLE openRegularFile(const char* fileName) {
  const HANDLE file = CreateFileW(wide(fileName).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    setFailureFromLastError();
    return INVALID_HANDLE_VALUE;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(file);
    setFailure("not a regular file");
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// Reads until length bytes came, the end of the file or an error. `failed`
// tells an error from the end of the file.
int64_t readAll(HANDLE file, unsigned char* bytes, int64_t length, bool* failed = nullptr) {
  int64_t delivered = 0;
  while (delivered < length) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<int64_t>(length - delivered, 1 << 30));
    if (!ReadFile(file, bytes + delivered, want, &got, nullptr)) {
      setFailureFromLastError();
      if (failed) *failed = true;
      break;
    }
    if (got == 0) break;
    delivered += got;
  }
  return delivered;
}

// The directory part of the executable's path, with its trailing backslash;
// empty with the cause set when there is none.
std::wstring executableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      setFailure("the executable's path: " + errorText(GetLastError()));
      return std::wstring();
    }
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) {  // the longest path Windows has
      setFailure("the executable's path is too long");
      return std::wstring();
    }
    path.resize(path.size() * 2);
  }
  const size_t lastSeparator = path.find_last_of(L"\\/");
  if (lastSeparator == std::wstring::npos) {
    setFailure("the executable's path has no directory: " + utf8(path));
    return std::wstring();
  }
  return path.substr(0, lastSeparator + 1);
}

// Opens a directory to hold it: others may still read, write and delete in it.
HANDLE openDirectory(const std::wstring& directory) {
  return CreateFileW(directory.c_str(), FILE_LIST_DIRECTORY,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Whether the name is a symbolic link or junction, or reaches its file under
// another path (Wine shows the folder's Unix symbolic links that way).
bool isLink(const std::wstring& name, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  const HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::wstring final(32768, L'\0');
  const DWORD finalLength =
      GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), 0);
  CloseHandle(file);
  std::wstring full(32768, L'\0');
  const DWORD fullLength =
      GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (finalLength == 0 || finalLength >= final.size() || fullLength == 0 ||
      fullLength >= full.size()) {
    return false;
  }
  final.resize(finalLength);
  full.resize(fullLength);
  if (final.rfind(L"\\\\?\\", 0) == 0) final.erase(0, 4);
  return CompareStringOrdinal(final.c_str(), -1, full.c_str(), -1, TRUE) != CSTR_EQUAL;
}

// Removes the file at a name. A directory stays ("Is a directory"), and so
// does a link: removing a link through the Windows calls can remove what it
// points to instead (Wine does, for the folder's Unix links), so the game
// leaves it and writes nothing there.
bool removeWhateverIsAt(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // nothing there (or unreachable)
  if (isLink(name, attributes)) {
    setFailure("a link stands at the name; left alone");
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    setFailure("Is a directory");
    return false;
  }
  // A read-only file in a writable folder goes as it does on Linux.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (DeleteFileW(name.c_str())) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
  setFailure(errorText(error));
  return false;
}

void closeSlot(int slot) {
  if (slotFiles[slot] != INVALID_HANDLE_VALUE) CloseHandle(slotFiles[slot]);
  slotFiles[slot] = INVALID_HANDLE_VALUE;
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
  const HANDLE file = openRegularFile(fileName);
  if (file == INVALID_HANDLE_VALUE) return false;
  slotFiles[slot] = file;
  return true;
}

int64_t readFromFileSlot(int slot, void* buffer, int64_t length) {
  if (!validSlot(slot) || slotFiles[slot] == INVALID_HANDLE_VALUE || !buffer || length <= 0) {
    return 0;
  }
  return readAll(slotFiles[slot], static_cast<unsigned char*>(buffer), length);
}

bool readRegularFile(const char* fileName, size_t maxBytes, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!fileName) return false;
  const HANDLE file = openRegularFile(fileName);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  const int64_t known = GetFileSizeEx(file, &size) ? static_cast<int64_t>(size.QuadPart) : -1;
  bytes.resize(static_cast<size_t>(wholeReadLength(known, maxBytes)));
  bool failed = false;
  const int64_t got = readAll(file, bytes.data(), static_cast<int64_t>(bytes.size()), &failed);
  CloseHandle(file);
  return finishWholeRead(bytes, got, failed, maxBytes);
}

bool createFileForWriting(int slot, const char* fileName) {
  if (!validSlot(slot)) return false;
  closeSlot(slot);
  currentSlot = -1;
  if (!fileName) return false;
  // Whatever stands at the name goes first: writing through an old link
  // would overwrite the file it points to.
  const std::wstring name = wide(fileName);
  if (!removeWhateverIsAt(name)) return false;
  // CREATE_NEW also refuses anything made at the name in the meantime, and
  // a link is never followed.
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    setFailureFromLastError();
    return false;
  }
  slotFiles[slot] = file;
  currentSlot = slot;
  return true;
}

bool writeToCurrentFile(const void* data, int64_t length) {
  if (currentSlot < 0 || !data || length <= 0) return true;
  const auto* bytes = static_cast<const unsigned char*>(data);
  int64_t written = 0;
  while (written < length) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<int64_t>(length - written, 1 << 30));
    if (!WriteFile(slotFiles[currentSlot], bytes + written, want, &put, nullptr)) {
      setFailureFromLastError();
      return false;
    }
    if (put == 0) {
      setFailure(errorText(ERROR_DISK_FULL));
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
  const std::wstring name = wide(fileName);
  if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
    setFailureFromLastError();
    return false;
  }
  return removeWhateverIsAt(name);
}

bool findProgramDirectory() {
  if (programDirectoryHandle != INVALID_HANDLE_VALUE) return true;
  const std::wstring directory = executableDirectory();
  if (directory.empty()) return false;
  const HANDLE handle = openDirectory(directory);
  if (handle == INVALID_HANDLE_VALUE) {
    setFailure(utf8(directory) + ": " + errorText(GetLastError()));
    return false;
  }
  programDirectoryHandle = handle;
  heldProgramDirectory = directory;
  return true;
}

std::string programDirectory() {
  if (programDirectoryHandle != INVALID_HANDLE_VALUE) return utf8(heldProgramDirectory);
  return utf8(executableDirectory());
}

bool enterProgramDirectory() {
  const std::wstring directory =
      programDirectoryHandle != INVALID_HANDLE_VALUE ? heldProgramDirectory : executableDirectory();
  if (directory.empty()) return false;
  if (SetCurrentDirectoryW(directory.c_str())) return true;
  setFailure(utf8(directory) + ": " + errorText(GetLastError()));
  return false;
}

bool setCurrentDirectory(const std::string& path) {
  return !path.empty() && SetCurrentDirectoryW(wide(path).c_str());
}

bool lockProgramDirectory(int waitMs) {
  if (programDirectoryHandle == INVALID_HANDLE_VALUE) {
    setFailure("the program directory was not found");
    return false;
  }
  if (!directoryLock) {
    // Named after the directory's volume and file index, so that every path
    // to the same folder (another spelling, a junction) finds the same lock;
    // the end of the process releases it, and no file is left behind.
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(programDirectoryHandle, &information)) {
      setFailureFromLastError();
      return false;
    }
    const std::wstring identity = std::to_wstring(information.dwVolumeSerialNumber) + L"-" +
                                  std::to_wstring(information.nFileIndexHigh) + L"-" +
                                  std::to_wstring(information.nFileIndexLow);
    // Global names reach games of other users in the same folder; a system
    // that refuses them still has the session's own names.
    directoryLock = CreateMutexW(nullptr, FALSE, (L"Global\\zorvex-folder-" + identity).c_str());
    if (!directoryLock) {
      directoryLock = CreateMutexW(nullptr, FALSE, (L"Local\\zorvex-folder-" + identity).c_str());
    }
    if (!directoryLock) {
      setFailureFromLastError();
      return false;
    }
  }
  switch (WaitForSingleObject(directoryLock, static_cast<DWORD>(std::max(waitMs, 0)))) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // its last holder ended without letting go
      return true;
    case WAIT_TIMEOUT:
      setFailure("still locked by another game after " + std::to_string(waitMs / 1000) +
                 " s; going on without the lock");
      return false;
    default:
      setFailureFromLastError();
      return false;
  }
}

void unlockProgramDirectory() {
  if (directoryLock) ReleaseMutex(directoryLock);
}
