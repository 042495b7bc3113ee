// Any bytes as a pack file: read every member and check what the reader
// delivers against the input, then extract the first member the way the game
// does and check the working file.
//
// Every claim is taken as it comes: one above the member limit must be
// refused before anything is allocated (with claims up to 4 GiB, an
// allocation of the claim would break the fuzzer's memory limit), and one
// within it is allocated zeroed, which costs no memory until written.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "pack/block_decoder.h"
#include "pack/block_format.h"
#include "pack/extract_pack.h"
#include "pack/pack_reader.h"
#include "platform/platform.h"

namespace {

const std::string& scratch(const char* what) {
  static const std::string pack = "/tmp/zorvex-fuzz-pack-" + std::to_string(getpid());
  static const std::string work = pack + ".out";
  return what[0] == 'p' ? pack : work;
}

// openPack makes the program directory current; libFuzzer opens the next
// input by the name it was given, which may be relative to where it started.
int startDirectory() {
  static const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// The member at position in the input, as the reader must have seen it.
struct Member {
  uint32_t unpackedSize;
  uint32_t storedSize;
  const uint8_t* payload;  // storedSize bytes when whole
  bool whole;              // the payload is all there
};

Member memberAt(const uint8_t* data, size_t size, size_t position) {
  Member m;
  const MemberHeader header = parseMemberHeader(data + position);
  m.unpackedSize = header.unpackedSize;
  m.storedSize = header.storedSize;
  m.payload = data + position + kMemberHeaderSize;
  m.whole = size - position - kMemberHeaderSize >= m.storedSize;
  return m;
}

// Decodes a whole compressed member's block apart from the reader, with its
// check field cleared, so that the result says whether the stream makes
// exactly the claimed bytes. Those bytes, or nothing.
std::optional<std::vector<uint8_t>> decodedInFull(const Member& m) {
  if (m.storedSize < kBlockHeaderSize || !hasBlockMagic(m.payload) ||
      blockUnpackedSize(m.payload) != m.unpackedSize || m.unpackedSize > kMaxAssetBytes) {
    return std::nullopt;
  }
  std::vector<uint8_t> block(m.payload, m.payload + m.storedSize);
  writeLe32(block.data() + kBlockCheckOffset, 0);
  std::vector<uint8_t> out(m.unpackedSize);
  if (decodeBlockBounded(block.data(), block.size(), out.data(), out.size()) != m.unpackedSize) {
    return std::nullopt;
  }
  return out;
}

// What the reader delivered for member m, checked against the input: the
// claimed size, within the limit; a stored member's payload itself; a
// compressed member's stream decoded in full, and its check value, which
// matches unless the reader said so.
void checkDelivered(const Member& m, const uint8_t* bytes, int32_t size) {
  check(m.whole);
  check(size >= 0 && static_cast<uint32_t>(size) == m.unpackedSize);
  check(m.unpackedSize <= kMaxAssetBytes && m.storedSize <= kMaxAssetBytes);
  const PackMemberStatus status = packMemberStatus();
  if (m.storedSize == m.unpackedSize) {
    check(status == PackMemberStatus::kDelivered);
    check(size == 0 || std::memcmp(bytes, m.payload, static_cast<size_t>(size)) == 0);
    return;
  }
  const auto decoded = decodedInFull(m);
  // A member of 0 bytes has nothing that could be wrong.
  check(size == 0 || (decoded && std::equal(decoded->begin(), decoded->end(), bytes)));
  const uint32_t checkField = readLe32(m.payload + kBlockCheckOffset);
  const bool matches = checkField == 0 || blockCheckValue(bytes, m.unpackedSize) == checkField;
  check(status == (matches ? PackMemberStatus::kDelivered : PackMemberStatus::kCheckMismatch));
}

// A member the reader refused: a whole stored one within the limit never is,
// nor a whole compressed one that decodes in full.
void checkRefused(const Member& m) {
  check(packMemberSize() == -1 && packMemberStatus() == PackMemberStatus::kRefused);
  check(*packReaderProblem() != '\0');
  if (!m.whole) return;
  if (m.storedSize == m.unpackedSize) {
    check(m.storedSize > kMaxAssetBytes);
  } else {
    check(!decodedInFull(m) || m.storedSize > kMaxAssetBytes);
  }
}

// The working file holds what the reader delivered for the first member, or
// nothing.
void checkWorkingFile(const std::vector<uint8_t>& firstMember) {
  FILE* file = std::fopen(scratch("work").c_str(), "rb");
  check(file != nullptr);
  std::vector<uint8_t> contents(firstMember.size() + 1);
  const size_t got = std::fread(contents.data(), 1, contents.size(), file);
  std::fclose(file);
  check(got == firstMember.size() &&
        std::equal(firstMember.begin(), firstMember.end(), contents.begin()));
}

void testOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(scratch("pack").c_str(), "wb");
  if (!file) return;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);

  check(openPack(scratch("pack").c_str()) == 1);
  std::vector<uint8_t> firstMember;
  size_t position = 0;
  for (int index = 0; index < 64; ++index) {
    const uint8_t* bytes = nextPackMember();
    const int32_t memberSize = packMemberSize();
    if (size - position < kMemberHeaderSize) {
      // No whole header left: the end of the pack, whatever follows.
      check(!bytes && memberSize == -1 && packMemberStatus() == PackMemberStatus::kEndOfPack);
      break;
    }
    const Member m = memberAt(data, size, position);
    if (!bytes) {
      checkRefused(m);
      break;
    }
    checkDelivered(m, bytes, memberSize);
    if (index == 0) firstMember.assign(bytes, bytes + memberSize);
    position += kMemberHeaderSize + m.storedSize;
  }
  closePack();
  check(packMemberSize() == -1 && nextPackMember() == nullptr);

  ExtractPack(scratch("pack").c_str(), scratch("work").c_str());
  checkWorkingFile(firstMember);
  std::remove(scratch("work").c_str());
  std::remove(scratch("pack").c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setFailureReports(false);  // a line for every broken input would flood the log
  startDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testOneInput(data, size);
  check(startDirectory() >= 0 && fchdir(startDirectory()) == 0);
  return 0;
}
