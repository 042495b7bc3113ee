/*
 * Tests for the pack reader and for ExtractPack, using pack files written into a temporary folder
 * per process. A pack is a run of members, each a member header (unpacked size, stored size)
 * followed by stored bytes or an encoded block. The helpers build these from sample data or from
 * hand-made BitStream blocks. The tests call openPack, then nextPackMember with packMemberSize and
 * packMemberStatus, then closePack, in that order. A refused member must give null, size -1 and a
 * reason in packReaderProblem. ExtractPack must write the first member, or an empty file, to the
 * working file and leave the program directory current.
 */
#include "pack/pack_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bit_stream.h"
#include "pack/block_decoder.h"
#include "pack/block_format.h"
#include "pack/extract_pack.h"
#include "platform/platform.h"
#include "tools/zpack/block_encoder.h"
#include "tools/zpack/sample_data.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Takes its left operand by value, so chained + calls build a pack left to right without changing
// any named buffer.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes le32(uint32_t v) {
  Bytes out(4);
  writeLe32(out.data(), v);
  return out;
}

// kMemberHeaderSize bytes filled by writeMemberHeader; used alone, it makes a header with no
// payload behind it.
Bytes memberHeader(uint32_t unpackedSize, uint32_t storedSize) {
  Bytes out(kMemberHeaderSize);
  writeMemberHeader(out.data(), {unpackedSize, storedSize});
  return out;
}

// Unpacked and stored sizes are equal, and the data follows unchanged.
Bytes storedMember(const Bytes& data) {
  const auto size = static_cast<uint32_t>(data.size());
  return memberHeader(size, size) + data;
}

// The stored size is the encoded block's length, while the unpacked size is the data's.
Bytes compressedMember(const Bytes& data) {
  const Bytes block = encodeBlock(data.data(), data.size());
  return memberHeader(static_cast<uint32_t>(data.size()), static_cast<uint32_t>(block.size())) +
         block;
}

void writeFile(const fs::path& path, const Bytes& bytes) {
  // trunc makes the new bytes the whole file, whatever was there before.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::optional<Bytes> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // nullopt stands for a file that does not exist, which the extraction cases compare against.
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes running at once apart.
    dir_ = fs::temp_directory_path() / ("zorvex-pack-test-" + std::to_string(getpid()));
    // Clears anything left in a folder with the same name before recreating it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Closes any pack left open before its folder is removed.
    closePack();
    setCurrentDirectory(programDirectory());  // never stay in a removed folder
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Built once and shared by every test.
const Bytes kText = sample_data::text(3000, 21);
const Bytes kSprite = sample_data::spriteSheetBmp(96, 96, 22);

TEST_F(PackTest, ReaderWalksMembersToTheEnd) {
  // Three members, then 3 bytes: too few for a member header, so they end the pack without forming
  // a member.
  writeFile(path("pack"), compressedMember(kSprite) + storedMember(kText) + storedMember({}) +
                              Bytes{1, 2, 3});  // a header cut short ends the pack
  EXPECT_EQ(packMemberSize(), -1);
  ASSERT_EQ(openPack(path("pack").c_str()), 1);
  // Opening alone selects no member; the size stays -1 until nextPackMember is called.
  EXPECT_EQ(packMemberSize(), -1);

  const uint8_t* first = nextPackMember();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(packMemberSize(), static_cast<int32_t>(kSprite.size()));
  EXPECT_EQ(Bytes(first, first + kSprite.size()), kSprite);

  const uint8_t* second = nextPackMember();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(packMemberSize(), static_cast<int32_t>(kText.size()));
  EXPECT_EQ(Bytes(second, second + kText.size()), kText);

  EXPECT_NE(nextPackMember(), nullptr);  // a member of 0 bytes is still a member
  EXPECT_EQ(packMemberSize(), 0);

  // Past the end, every further call keeps returning null and -1.
  EXPECT_EQ(nextPackMember(), nullptr);
  EXPECT_EQ(packMemberSize(), -1);
  EXPECT_EQ(nextPackMember(), nullptr);

  // A second closePack must do nothing harmful.
  closePack();
  closePack();
  EXPECT_EQ(packMemberSize(), -1);
  EXPECT_EQ(nextPackMember(), nullptr);
}

TEST_F(PackTest, EndOfPackKeepsThePreviousBuffer) {
  writeFile(path("pack"), storedMember(kText));
  ASSERT_EQ(openPack(path("pack").c_str()), 1);
  const uint8_t* member = nextPackMember();
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(nextPackMember(), nullptr);
  EXPECT_EQ(Bytes(member, member + kText.size()), kText);  // still owned by the reader
}

// A compressed member around a block made by hand.
Bytes blockMember(uint32_t memberSize, const Bytes& block) {
  // The caller gives the member's unpacked size apart from the block's own, so tests can make them
  // disagree.
  return memberHeader(memberSize, static_cast<uint32_t>(block.size())) + block;
}

// size bytes of 0 in three stream words: a zero byte, then a repeat match
// from distance 1.
Bytes zerosBlock(uint32_t size, uint32_t blockSize) {
  // blockSize is the size written in the block header, which may differ from size.
  return BitStream().zeroByte().repeatMatch(size - 1).end().block(blockSize);
}

// A member is delivered only whole, with sizes that could be real, and, when
// compressed, decoded to exactly its size; any other is treated like one
// that cannot be allocated: null, size -1, a reason, and an empty working
// file.
TEST_F(PackTest, MembersThatCannotBeDeliveredInFull) {
  Bytes storedCut = storedMember(kText);
  // The header promises all of kText, but only 1000 bytes follow.
  storedCut.resize(kMemberHeaderSize + 1000);
  Bytes compressedCut = compressedMember(kSprite);
  compressedCut.resize(compressedCut.size() / 2);
  // A 14-byte block claiming 70000 bytes (0x011170 little-endian), check value 0, and room for a
  // single stream word.
  Bytes oneWordBlock = memberHeader(70000, 14) + Bytes{'Z', 'Q', 0x70, 0x11, 0x01, 0, 0, 0, 0, 0};
  oneWordBlock.resize(kMemberHeaderSize + 14, 0);
  // Magic, size, check value 0 and two zero words: the stream is an end
  // marker alone, whatever the size claims.
  auto emptyStream = [](uint32_t claim) {
    const Bytes block = Bytes{'Z', 'Q'} + le32(claim) + le32(0) + Bytes(8, 0);
    return blockMember(claim, block);
  };
  Bytes notABlock = compressedMember(kText);
  // Replaces the block's first magic byte.
  notABlock[kMemberHeaderSize] = 'X';
  const struct {
    const char* name;
    Bytes pack;
    const char* why;  // in packReaderProblem
  } cases[] = {
      {"stored payload cut short", storedCut, "cut short"},
      {"compressed payload cut short", compressedCut, "cut short"},
      {"2 GiB claimed by a header alone", memberHeader(0x80000000u, 0x80000000u), "implausible"},
      {"256 MiB claimed by an 18-byte block", emptyStream(256u << 20), "implausible"},
      {"stored size beyond the limit", memberHeader(16, kMaxAssetBytes + 1) + Bytes(16, 0),
       "implausible"},
      {"one byte more than the limit, from a block that makes it",
       blockMember(kMaxAssetBytes + 1, zerosBlock(kMaxAssetBytes + 1, kMaxAssetBytes + 1)),
       "implausible"},
      {"more than one stream word can decode", oneWordBlock, "implausible"},
      {"a block with no stream word that claims data", memberHeader(5, 10) + Bytes(10, 0),
       "implausible"},
      {"the limit claimed by a stream that ends at once", emptyStream(kMaxAssetBytes),
       "does not decode"},
      {"end marker before the claimed size",
       blockMember(40, BitStream().zeroByte().end().block(40)), "does not decode"},
      {"a literal before the literal mode is set",
       blockMember(40, BitStream().literal(7).end().block(40)), "does not decode"},
      {"no magic", notABlock, "not a block"},
      {"block size differs from the member's", blockMember(64, zerosBlock(64, 65)), "differs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path("pack"), c.pack);
    // Opening succeeds; a member is judged only when nextPackMember reads it.
    ASSERT_EQ(openPack(path("pack").c_str()), 1);
    EXPECT_EQ(nextPackMember(), nullptr);
    EXPECT_EQ(packMemberSize(), -1);
    EXPECT_EQ(packMemberStatus(), PackMemberStatus::kRefused);
    EXPECT_NE(std::string(packReaderProblem()).find(c.why), std::string::npos)
        << packReaderProblem();
    // Closed before ExtractPack opens the same pack again.
    closePack();

    // The 77 prefilled bytes must be gone afterwards, even though the member is refused.
    writeFile(path("work.bin"), Bytes(77, 'o'));
    testing::internal::CaptureStderr();
    ExtractPack(path("pack").c_str(), path("work.bin").c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(path("work.bin")), Bytes{});
    // The message names the pack's path followed by ": ".
    EXPECT_NE(err.find(path("pack") + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
  }
}

TEST_F(PackTest, LargestMemberIsDelivered) {
  // Exactly kMaxAssetBytes from a zero byte and one repeat match is delivered, while one byte more
  // is refused in the table above.
  writeFile(path("pack"), blockMember(kMaxAssetBytes, zerosBlock(kMaxAssetBytes, kMaxAssetBytes)));
  ASSERT_EQ(openPack(path("pack").c_str()), 1);
  const uint8_t* member = nextPackMember();
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(packMemberStatus(), PackMemberStatus::kDelivered);
  ASSERT_EQ(packMemberSize(), static_cast<int32_t>(kMaxAssetBytes));
  EXPECT_EQ(std::count(member, member + kMaxAssetBytes, 0), kMaxAssetBytes);
  // An 18-byte block is given the full 32-bit limit, while a 13-byte block may decode nothing.
  EXPECT_EQ(maxBlockOutput(18), uint64_t{UINT32_MAX});
  EXPECT_EQ(maxBlockOutput(13), 0u);
}

// A member decoded in full is delivered whatever its check value says, but
// a mismatch is told: by the reader's status and by a line from ExtractPack.
TEST_F(PackTest, CheckValues) {
  // A literal changed in the stream: it still decodes, to one wrong byte.
  const Bytes word = {'w', 'o', 'r', 'd', 's'};
  const uint32_t wordCheck = blockCheckValue(word.data(), word.size());
  // A block of 8-bit literals for the text, closed by an end marker.
  auto literals = [](const char* text) {
    BitStream stream = BitStream().literalMode8();
    for (const char* c = text; *c; ++c) stream.literal(static_cast<uint8_t>(*c));
    return stream.end();
  };
  Bytes badField = compressedMember(kText);
  // Flips every bit of the check field's low byte.
  badField[kMemberHeaderSize + kBlockCheckOffset] ^= 0xFF;
  const BitStream abc = literals("abc");
  const struct {
    const char* name;
    Bytes pack;
    PackMemberStatus status;
  } cases[] = {
      {"sound block", compressedMember(kSprite), PackMemberStatus::kDelivered},
      {"no check value", blockMember(3, abc.block(3, 0)), PackMemberStatus::kDelivered},
      {"check value of the data", blockMember(5, literals("words").block(5, wordCheck)),
       PackMemberStatus::kDelivered},
      {"a literal changed", blockMember(5, literals("wards").block(5, wordCheck)),
       PackMemberStatus::kCheckMismatch},
      {"check field changed", badField, PackMemberStatus::kCheckMismatch},
      {"under 4 bytes with a check field", blockMember(3, abc.block(3, 1)),
       PackMemberStatus::kCheckMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path("pack"), c.pack);
    ASSERT_EQ(openPack(path("pack").c_str()), 1);
    const uint8_t* member = nextPackMember();
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(packMemberStatus(), c.status);
    // The length comes from packMemberSize, so it also checks that size against the header below.
    const Bytes data(member, member + packMemberSize());
    const PackMemberHeader header = lastPackMemberHeader();
    EXPECT_EQ(header.unpackedSize, data.size());
    // A mismatch is reported exactly when the header carries a nonzero check value that differs
    // from the data's.
    EXPECT_EQ(
        c.status == PackMemberStatus::kCheckMismatch,
        header.checkValue != 0 && blockCheckValue(data.data(), data.size()) != header.checkValue);
    closePack();

    testing::internal::CaptureStderr();
    ExtractPack(path("pack").c_str(), path("work.bin").c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    // The member is written in full even when its check value does not match.
    EXPECT_EQ(readFile(path("work.bin")), data);
    EXPECT_EQ(err.find("check value does not match") != std::string::npos,
              c.status == PackMemberStatus::kCheckMismatch)
        << err;
  }
}

TEST_F(PackTest, OpenPackMakesTheProgramDirectoryCurrent) {
  // Starts in the test folder, so a move to the program directory can be seen.
  ASSERT_TRUE(setCurrentDirectory(dir_.string()));
  // Opening fails, yet the directory change still happens.
  EXPECT_EQ(openPack("no such pack"), 0);
  // programDirectory ends with a separator, hence the appended "/".
  EXPECT_EQ(fs::current_path().string() + "/", programDirectory());
  EXPECT_EQ(nextPackMember(), nullptr);
  EXPECT_EQ(packMemberSize(), -1);
}

struct ExtractCase {
  std::string name;
  std::optional<Bytes> pack;      // none: no pack file
  std::optional<Bytes> expected;  // none: no working file afterwards
};

TEST_F(PackTest, ExtractionTable) {
  Bytes badCheck = compressedMember(kText);
  badCheck[kMemberHeaderSize + kBlockCheckOffset] ^= 0xFF;
  // Claims 0xFFFFFFF0 unpacked bytes while storing only 16.
  const Bytes hugeMember = memberHeader(0xFFFFFFF0u, 16) + Bytes(16, 0x55);

  const std::vector<ExtractCase> cases = {
      {"first member stored", storedMember(kText), kText},
      {"first member compressed", compressedMember(kSprite), kSprite},
      {"check value does not match", badCheck, kText},
      {"two members", storedMember(kText) + compressedMember(kSprite), kText},
      {"0-byte member", storedMember({}) + storedMember(kText), Bytes{}},
      {"empty pack", Bytes{}, Bytes{}},
      {"header cut short", Bytes{1, 0, 0}, Bytes{}},
      {"missing pack", std::nullopt, Bytes{}},
      // Too large to allocate on most machines; where it can be allocated
      // its size does not fit the signed member size and nothing is written.
      {"member of nearly 4 GiB", hugeMember, Bytes{}},
  };
  for (const ExtractCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pack = path("pack");
    const std::string work = path("work.bin");
    // Removes the previous case's pack, so the missing-pack case really has none.
    fs::remove(pack);
    if (c.pack) writeFile(pack, *c.pack);
    writeFile(work, Bytes(77, 'o'));  // left over from an earlier run
    ASSERT_TRUE(setCurrentDirectory(dir_.string()));

    ExtractPack(pack.c_str(), work.c_str());

    // Every case ends with a working file, so a refused or absent pack still truncates it.
    EXPECT_EQ(readFile(work), c.expected);
    EXPECT_EQ(fs::current_path().string() + "/", programDirectory());
    EXPECT_EQ(packMemberSize(), -1);  // closed again
  }
}

TEST_F(PackTest, WorkingFileThatCannotBeCreated) {
  const std::string pack = path("pack");
  writeFile(pack, storedMember(kText));
  // The folder does not exist, so the working file cannot be created.
  const std::string work = path("missing-folder/work.bin");
  ExtractPack(pack.c_str(), work.c_str());
  EXPECT_FALSE(fs::exists(work));
  // The pack was closed even though writing failed.
  EXPECT_EQ(packMemberSize(), -1);
  // The slot was released: the next extraction works.
  ExtractPack(pack.c_str(), path("work.bin").c_str());
  EXPECT_EQ(readFile(path("work.bin")), kText);
}

TEST_F(PackTest, RelativeNamesResolveInTheProgramDirectory) {
  const std::string packName = "zorvex-test-pack-" + std::to_string(getpid());
  const std::string workName = packName + ".out";
  const fs::path programDir = programDirectory();
  writeFile(programDir / packName, storedMember(kText));
  // The current directory is elsewhere, so finding the pack and writing the output in programDir
  // shows that relative names resolve there.
  ASSERT_TRUE(setCurrentDirectory(dir_.string()));
  ExtractPack(packName.c_str(), workName.c_str());
  EXPECT_EQ(readFile(programDir / workName), kText);
  // ExtractPack left the program directory current, so these relative names remove the files
  // created there.
  EXPECT_TRUE(removeFile(workName.c_str()));
  EXPECT_TRUE(removeFile(packName.c_str()));
}

}  // namespace
