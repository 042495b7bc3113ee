// zpack: builds the game's packs and looks inside them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/block_decoder.h"
#include "pack/extract_pack.h"
#include "pack/pack_reader.h"
#include "tools/zpack/block_encoder.h"

namespace {

constexpr const char* kUsage =
    "usage: zpack encode IN BLOCK       compress file IN into one block (check value included)\n"
    "       zpack decode BLOCK OUT      decode BLOCK into OUT; prints the decoder's result\n"
    "                                   (exit 0: result not 0, 1: result 0, 2: error)\n"
    "       zpack create PACK FILE...   one member per FILE, compressed where that is shorter\n"
    "       zpack list PACK             index, unpacked size, stored size, kind, check value\n"
    "       zpack extract PACK OUT      write the first member as the game extracts it\n"
    "                                   (exit 0: a member was delivered, 1: none was)\n"
    "       zpack --help\n";

constexpr int kUsageOrIoError = 2;

void fail(const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "zpack: %s: %s\n", file.c_str(), reason.c_str());
}

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& name) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name.c_str(), "rb"), std::fclose);
  if (!file) {
    fail(name, std::strerror(errno));
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  if (std::ferror(file.get())) {
    fail(name, std::strerror(errno));
    return std::nullopt;
  }
  return bytes;
}

bool writeWholeFile(const std::string& name,
                    const std::vector<const std::vector<uint8_t>*>& parts) {
  FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) {
    fail(name, std::strerror(errno));
    return false;
  }
  bool ok = true;
  for (const auto* part : parts) {
    if (!part->empty() && std::fwrite(part->data(), 1, part->size(), file) != part->size())
      ok = false;
  }
  if (std::fclose(file) != 0) ok = false;
  if (!ok) fail(name, std::strerror(errno));
  return ok;
}

uint32_t load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

int encodeCommand(const std::string& in, const std::string& blockName) {
  const auto data = readWholeFile(in);
  if (!data) return kUsageOrIoError;
  if (data->size() > UINT32_MAX) {
    fail(in, "larger than a block can hold (4 GiB - 1 bytes)");
    return kUsageOrIoError;
  }
  const std::vector<uint8_t> block = encodeBlock(data->data(), data->size());
  return writeWholeFile(blockName, {&block}) ? 0 : kUsageOrIoError;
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

int decodeCommand(const std::string& blockName, const std::string& out) {
  const auto block = readWholeFile(blockName);
  if (!block) return kUsageOrIoError;
  const uint32_t size = block->size() >= 6 ? blockUnpackedSize(block->data()) : 0;
  ZeroedBuffer destination(size);
  if (!destination.bytes) {
    fail(blockName, "unpacked size " + std::to_string(size) + " cannot be allocated");
    return kUsageOrIoError;
  }
  const uint32_t result = decodeBlockBounded(block->data(), block->size(), destination.bytes, size);
  FILE* file = std::fopen(out.c_str(), "wb");
  bool written = file && (size == 0 || std::fwrite(destination.bytes, 1, size, file) == size);
  if (file && std::fclose(file) != 0) written = false;
  if (!written) {
    fail(out, std::strerror(errno));
    return kUsageOrIoError;
  }
  std::printf("%u\n", result);
  return result != 0 ? 0 : 1;
}

int createCommand(const std::string& packName, int fileCount, char** files) {
  std::vector<uint8_t> pack;
  const std::string tooLarge = "larger than the game takes from a pack member (" +
                               std::to_string(kMaxMemberSize >> 20) + " MiB)";
  for (int f = 0; f < fileCount; ++f) {
    // Refused before reading, so that every pack written is one the game reads.
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(files[f], error);
    if (!error && size > kMaxMemberSize) {
      fail(files[f], tooLarge);
      return kUsageOrIoError;
    }
    const auto data = readWholeFile(files[f]);
    if (!data) return kUsageOrIoError;
    if (data->size() > kMaxMemberSize) {
      fail(files[f], tooLarge);
      return kUsageOrIoError;
    }
    const std::vector<uint8_t> block = encodeBlock(data->data(), data->size());
    // Equal sizes mark a stored member, so a block no shorter than its data
    // is never used.
    const bool compressed = block.size() < data->size();
    const std::vector<uint8_t>& payload = compressed ? block : *data;
    append32(pack, static_cast<uint32_t>(data->size()));
    append32(pack, static_cast<uint32_t>(payload.size()));
    pack.insert(pack.end(), payload.begin(), payload.end());
  }
  return writeWholeFile(packName, {&pack}) ? 0 : kUsageOrIoError;
}

int listCommand(const std::string& packName) {
  const auto pack = readWholeFile(packName);
  if (!pack) return kUsageOrIoError;
  size_t position = 0;
  for (int index = 0; position < pack->size(); ++index) {
    if (pack->size() - position < 8) {
      fail(packName, std::to_string(pack->size() - position) +
                         " bytes after the last member, too few for a member header (ignored)");
      break;
    }
    const uint32_t unpackedSize = load32(pack->data() + position);
    const uint32_t storedSize = load32(pack->data() + position + 4);
    position += 8;
    const size_t present = std::min<size_t>(storedSize, pack->size() - position);
    const uint8_t* payload = pack->data() + position;
    const bool stored = storedSize == unpackedSize;
    std::string check = "none";
    if (!stored && present >= kBlockHeaderSize && load32(payload + 6) != 0) {
      ZeroedBuffer member(unpackedSize);
      if (!member.bytes) {
        check = "unknown";
      } else {
        const uint32_t result = decodeBlockBounded(payload, present, member.bytes, unpackedSize);
        check = result != 0 ? "match" : "mismatch";
      }
    }
    std::printf("%d %u %u %s %s%s\n", index, unpackedSize, storedSize,
                stored ? "stored" : "compressed", check.c_str(),
                present < storedSize ? " truncated" : "");
    position += present;
  }
  return 0;
}

int extractCommand(const std::string& packName, const std::string& out) {
  // The game's extraction resolves names in the program directory; the
  // user's names are relative to where zpack was started.
  std::error_code error;
  const std::string absolutePack = std::filesystem::absolute(packName, error).string();
  const std::string absoluteOut = std::filesystem::absolute(out, error).string();
  if (error) {
    fail(out, error.message());
    return kUsageOrIoError;
  }
  ExtractPack(absolutePack.c_str(), absoluteOut.c_str());
  if (!std::filesystem::exists(absoluteOut, error)) {
    fail(out, "cannot be created");
    return kUsageOrIoError;
  }
  openPack(absolutePack.c_str());
  const bool delivered = nextPackMember() != nullptr;
  closePack();
  return delivered ? 0 : 1;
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
  if (command == "create" && argc >= 3) return createCommand(argv[2], argc - 3, argv + 3);
  if (command == "list" && argc == 3) return listCommand(argv[2]);
  if (command == "extract" && argc == 4) return extractCommand(argv[2], argv[3]);
  std::fputs(kUsage, stderr);
  return kUsageOrIoError;
}
