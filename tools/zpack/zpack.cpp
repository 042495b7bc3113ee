// zpack: builds the game's packs and looks inside them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/block_decoder.h"
#include "pack/block_format.h"
#include "pack/pack_reader.h"
#include "tools/zpack/block_encoder.h"

namespace {

constexpr const char* kUsage =
    "usage: zpack encode IN BLOCK       compress file IN into one block (check value included)\n"
    "       zpack decode BLOCK OUT      decode BLOCK into OUT as the game would; prints its size\n"
    "       zpack create PACK FILE...   one member per FILE, compressed where that is shorter\n"
    "       zpack list PACK             index, unpacked size, stored size, kind, check value\n"
    "       zpack extract PACK OUT      write the first member as the game delivers it\n"
    "       zpack --help\n"
    "Inputs must be regular files of at most 64 MiB (the game's limit for an asset). An\n"
    "output is written to a temporary file beside it and renamed into place only when\n"
    "complete. Exit status: 0 done; 1 decode, list or extract met data the game would not\n"
    "deliver (OUT untouched); 2 usage or I/O error; 3 data delivered although its check\n"
    "value does not match (OUT written, a line on stderr).\n";

constexpr int kNotDelivered = 1;
constexpr int kUsageOrIoError = 2;
constexpr int kCheckMismatch = 3;

void fail(const std::string& file, const std::string& reason) {
  std::fflush(stdout);  // rows already printed come first
  std::fprintf(stderr, "zpack: %s: %s\n", file.c_str(), reason.c_str());
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  explicit Descriptor(int value) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

const std::string kTooLarge =
    "larger than the game takes as an asset (" + std::to_string(kMaxAssetBytes >> 20) + " MiB)";

// Reads a whole input file: a regular file of at most kMaxAssetBytes, else a
// message and nothing. Opened without blocking, so that a FIFO cannot hang
// the tool, and refused by its size before it is read; reading stops past
// the limit in case the file grows meanwhile.
std::optional<std::vector<uint8_t>> readInput(const std::string& name) {
  Descriptor file(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (file.fd < 0 || fstat(file.fd, &status) != 0) {
    fail(name, std::strerror(errno));
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) {
    fail(name, "not a regular file");
    return std::nullopt;
  }
  if (static_cast<uintmax_t>(status.st_size) > kMaxAssetBytes) {
    fail(name, kTooLarge);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t got = read(file.fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      fail(name, std::strerror(errno));
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kMaxAssetBytes) {
      fail(name, kTooLarge);
      return std::nullopt;
    }
  }
  return bytes;
}

// True (with a message) when writing output would replace one of the inputs:
// the same name, or another hard link to the same file. A symbolic link at
// the output is replaced, not followed, so one that points at an input does
// no harm.
bool outputIsAnInput(const std::string& output, const std::vector<std::string>& inputs) {
  struct stat out;
  if (lstat(output.c_str(), &out) != 0) return false;
  for (const std::string& input : inputs) {
    struct stat in;
    if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      fail(output, "is the input " + input + " (refused: it would be replaced)");
      return true;
    }
  }
  return false;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t done = write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

// Writes an output file whole or not at all: into a new temporary file in the
// same folder, renamed over the name only when everything is written. A
// failure leaves what stood at the name untouched; a link at the name is
// replaced, never written through.
bool writeOutput(const std::string& name,
                 const std::vector<std::pair<const uint8_t*, size_t>>& parts) {
  const std::filesystem::path path(name);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  std::string temporary = folder + "/." + path.filename().string() + ".XXXXXX";
  Descriptor file(mkostemp(temporary.data(), O_CLOEXEC));
  if (file.fd < 0) {
    fail(name, std::strerror(errno));
    return false;
  }
  // mkostemp makes the file private; an output gets the modes any new file
  // gets under the user's umask.
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(file.fd, 0666 & ~mask) == 0;
  for (const auto& [data, size] : parts) ok = ok && writeAll(file.fd, data, size);
  const bool closed = close(file.fd) == 0;
  file.fd = -1;
  ok = ok && closed;
  ok = ok && rename(temporary.c_str(), name.c_str()) == 0;
  if (!ok) {
    fail(name, std::strerror(errno));
    unlink(temporary.c_str());
  }
  return ok;
}

bool writeOutput(const std::string& name, const std::vector<uint8_t>& bytes) {
  return writeOutput(name, {{bytes.data(), bytes.size()}});
}

int encodeCommand(const std::string& in, const std::string& blockName) {
  if (outputIsAnInput(blockName, {in})) return kUsageOrIoError;
  const auto data = readInput(in);
  if (!data) return kUsageOrIoError;
  const std::vector<uint8_t> block = encodeBlock(data->data(), data->size());
  return writeOutput(blockName, block) ? 0 : kUsageOrIoError;
}

// A zeroed buffer from calloc: untouched pages cost no memory, so a block
// claiming a large size does not fill the machine's memory with zeros.
struct ZeroedBuffer {
  explicit ZeroedBuffer(size_t size)
      : bytes(static_cast<uint8_t*>(std::calloc(size ? size : 1, 1))) {}
  ~ZeroedBuffer() { std::free(bytes); }
  ZeroedBuffer(const ZeroedBuffer&) = delete;
  ZeroedBuffer& operator=(const ZeroedBuffer&) = delete;
  uint8_t* bytes;
};

// Decodes a block under the rules the game applies to a compressed member
// whose header agrees with the block.
int decodeCommand(const std::string& blockName, const std::string& out) {
  if (outputIsAnInput(out, {blockName})) return kUsageOrIoError;
  auto block = readInput(blockName);
  if (!block) return kUsageOrIoError;
  const uint32_t blockLength = static_cast<uint32_t>(block->size());
  const uint32_t size = blockLength >= kBlockHeaderSize ? blockUnpackedSize(block->data()) : 0;
  if (size > kMaxAssetBytes || size > maxBlockOutput(blockLength)) {
    fail(blockName, "implausible unpacked size " + std::to_string(size) + " for a block of " +
                        std::to_string(blockLength) + " bytes");
    return kNotDelivered;
  }
  ZeroedBuffer destination(size);
  if (!destination.bytes) {
    fail(blockName, "unpacked size " + std::to_string(size) + " cannot be allocated");
    return kUsageOrIoError;
  }
  std::string problem;
  const PackMemberStatus status =
      decodeMemberBlock(block->data(), blockLength, destination.bytes, size, problem);
  if (status == PackMemberStatus::kRefused) {
    fail(blockName, problem);
    return kNotDelivered;
  }
  if (!writeOutput(out, {{destination.bytes, size}})) return kUsageOrIoError;
  std::printf("%u\n", size);
  if (status == PackMemberStatus::kCheckMismatch) {
    fail(blockName, problem);
    return kCheckMismatch;
  }
  return 0;
}

int createCommand(const std::string& packName, const std::vector<std::string>& files) {
  if (outputIsAnInput(packName, files)) return kUsageOrIoError;
  std::vector<uint8_t> pack;
  for (const std::string& name : files) {
    const auto data = readInput(name);
    if (!data) return kUsageOrIoError;
    const std::vector<uint8_t> block = encodeBlock(data->data(), data->size());
    // Equal sizes mark a stored member, so a block no shorter than its data
    // is never used.
    const bool compressed = block.size() < data->size();
    const std::vector<uint8_t>& payload = compressed ? block : *data;
    uint8_t header[kMemberHeaderSize];
    writeMemberHeader(header,
                      {static_cast<uint32_t>(data->size()), static_cast<uint32_t>(payload.size())});
    pack.insert(pack.end(), header, header + kMemberHeaderSize);
    pack.insert(pack.end(), payload.begin(), payload.end());
  }
  return writeOutput(packName, pack) ? 0 : kUsageOrIoError;
}

// The pack reader resolves names in the program directory once a pack is
// opened; the user's names are relative to where zpack was started.
std::optional<std::string> absoluteName(const std::string& name) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(name, error);
  if (error) {
    fail(name, error.message());
    return std::nullopt;
  }
  return absolute.string();
}

bool openInputPack(const std::string& name, const std::string& absolute) {
  if (openPack(absolute.c_str()) == 1) return true;
  fail(name, lastFailure());
  return false;
}

// Every member as the game's reader sees it, until the first it would not
// deliver.
int listCommand(const std::string& packName) {
  const auto absolute = absoluteName(packName);
  if (!absolute || !openInputPack(packName, *absolute)) return kUsageOrIoError;
  int result = 0;
  for (int index = 0;; ++index) {
    const bool delivered = nextPackMember() != nullptr;
    const PackMemberStatus status = packMemberStatus();
    if (status == PackMemberStatus::kEndOfPack) {
      // A header cut short ends the pack for the game too; worth a note.
      if (std::strcmp(packReaderProblem(), kNoFurtherMember) != 0) {
        fail(packName, std::string(packReaderProblem()) + " (ignored, as the game does)");
      }
      break;
    }
    const PackMemberHeader header = lastPackMemberHeader();
    const bool stored = isStoredMember({header.unpackedSize, header.storedSize});
    const char* check = !delivered                                   ? "refused"
                        : status == PackMemberStatus::kCheckMismatch ? "mismatch"
                        : header.checkValue != 0                     ? "match"
                                                                     : "none";
    std::printf("%d %u %u %s %s\n", index, header.unpackedSize, header.storedSize,
                stored ? "stored" : "compressed", check);
    if (!delivered) {
      fail(packName, "member " + std::to_string(index) + ": " + packReaderProblem());
      result = kNotDelivered;
      break;
    }
    if (status == PackMemberStatus::kCheckMismatch) {
      fail(packName, "member " + std::to_string(index) + ": " + packReaderProblem());
      result = kCheckMismatch;
    }
  }
  closePack();
  return result;
}

int extractCommand(const std::string& packName, const std::string& out) {
  const auto absolutePack = absoluteName(packName);
  const auto absoluteOut = absoluteName(out);
  if (!absolutePack || !absoluteOut) return kUsageOrIoError;
  if (outputIsAnInput(*absoluteOut, {*absolutePack})) return kUsageOrIoError;
  if (!openInputPack(packName, *absolutePack)) return kUsageOrIoError;
  const uint8_t* member = nextPackMember();
  const PackMemberStatus status = packMemberStatus();
  const std::string problem = packReaderProblem();
  int result = 0;
  if (!member) {
    fail(packName, problem);
    result = kNotDelivered;
  } else if (!writeOutput(*absoluteOut, {{member, static_cast<size_t>(packMemberSize())}})) {
    result = kUsageOrIoError;
  } else if (status == PackMemberStatus::kCheckMismatch) {
    fail(packName, problem);
    result = kCheckMismatch;
  }
  closePack();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "encode" && argc == 4) return encodeCommand(argv[2], argv[3]);
  if (command == "decode" && argc == 4) return decodeCommand(argv[2], argv[3]);
  if (command == "create" && argc >= 3) {
    return createCommand(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  }
  if (command == "list" && argc == 3) return listCommand(argv[2]);
  if (command == "extract" && argc == 4) return extractCommand(argv[2], argv[3]);
  std::fputs(kUsage, stderr);
  return kUsageOrIoError;
}
