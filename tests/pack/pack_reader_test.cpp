#include "pack/pack_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "pack/block_decoder.h"
#include "pack/extract_pack.h"
#include "platform/platform.h"
#include "tools/zpack/block_encoder.h"
#include "tools/zpack/sample_data.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void append32(Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

Bytes storedMember(const Bytes& data) {
  Bytes out;
  append32(out, static_cast<uint32_t>(data.size()));
  append32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes compressedMember(const Bytes& data) {
  const Bytes block = encodeBlock(data.data(), data.size());
  Bytes out;
  append32(out, static_cast<uint32_t>(data.size()));
  append32(out, static_cast<uint32_t>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::optional<Bytes> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zorvex-pack-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    closePack();
    setCurrentDirectory(programDirectory());  // never stay in a removed folder
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

const Bytes kText = sample_data::text(3000, 21);
const Bytes kSprite = sample_data::spriteSheetBmp(96, 96, 22);

TEST_F(PackTest, ReaderWalksMembersToTheEnd) {
  writeFile(path("pack"), compressedMember(kSprite) + storedMember(kText) + storedMember({}) +
                              Bytes{1, 2, 3});  // a header cut short ends the pack
  EXPECT_EQ(packMemberSize(), -1);
  ASSERT_EQ(openPack(path("pack").c_str()), 1);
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

  EXPECT_EQ(nextPackMember(), nullptr);
  EXPECT_EQ(packMemberSize(), -1);
  EXPECT_EQ(nextPackMember(), nullptr);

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

// A member is delivered only whole and with sizes that could be real; any
// other is treated like one that cannot be allocated: null, size -1, and an
// empty working file.
TEST_F(PackTest, ImplausibleOrCutMembersAreNotDelivered) {
  auto header = [](uint32_t unpackedSize, uint32_t storedSize) {
    Bytes out;
    append32(out, unpackedSize);
    append32(out, storedSize);
    return out;
  };
  Bytes storedCut = storedMember(kText);
  storedCut.resize(8 + 1000);
  Bytes compressedCut = compressedMember(kSprite);
  compressedCut.resize(compressedCut.size() / 2);
  Bytes oneWordBlock = header(70000, 14) + Bytes{'Z', 'Q', 0x70, 0x11, 0x01, 0, 0, 0, 0, 0};
  oneWordBlock.resize(8 + 14, 0);
  const struct {
    const char* name;
    Bytes pack;
  } cases[] = {
      {"stored payload cut short", storedCut},
      {"compressed payload cut short", compressedCut},
      {"2 GiB claimed by a header alone", header(0x80000000u, 0x80000000u)},
      {"2 GiB claimed by a 16-byte block", header(0x80000000u, 16) + Bytes(16, 0)},
      {"stored size beyond the limit", header(16, kMaxMemberSize + 1) + Bytes(16, 0)},
      {"more than one stream word can decode", oneWordBlock},
      {"a block with no stream word that claims data", header(5, 10) + Bytes(10, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path("pack"), c.pack);
    ASSERT_EQ(openPack(path("pack").c_str()), 1);
    EXPECT_EQ(nextPackMember(), nullptr);
    EXPECT_EQ(packMemberSize(), -1);
    EXPECT_STRNE(packReaderProblem(), "");
    closePack();

    writeFile(path("work.bin"), Bytes(77, 'o'));
    ExtractPack(path("pack").c_str(), path("work.bin").c_str());
    EXPECT_EQ(readFile(path("work.bin")), Bytes{});
  }
  // At the limits a member is still delivered: the largest a single stream
  // word can stand for, and a block of two words claiming the most allowed.
  Bytes atLimit = header(65536, 14) + Bytes{'Z', 'Q', 0, 0, 1, 0, 0, 0, 0, 0};
  atLimit.resize(8 + 14, 0);
  writeFile(path("pack"), atLimit);
  ASSERT_EQ(openPack(path("pack").c_str()), 1);
  EXPECT_NE(nextPackMember(), nullptr);
  EXPECT_EQ(packMemberSize(), 65536);
  EXPECT_EQ(maxBlockOutput(18), uint64_t{UINT32_MAX});
  EXPECT_EQ(maxBlockOutput(13), 0u);
}

TEST_F(PackTest, OpenPackMakesTheProgramDirectoryCurrent) {
  ASSERT_TRUE(setCurrentDirectory(dir_.string()));
  EXPECT_EQ(openPack("no such pack"), 0);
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
  badCheck[8 + 6] ^= 0xFF;  // the block's check value field
  Bytes hugeMember;
  append32(hugeMember, 0xFFFFFFF0u);
  append32(hugeMember, 16);
  hugeMember.resize(hugeMember.size() + 16, 0x55);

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
    fs::remove(pack);
    if (c.pack) writeFile(pack, *c.pack);
    writeFile(work, Bytes(77, 'o'));  // left over from an earlier run
    ASSERT_TRUE(setCurrentDirectory(dir_.string()));

    ExtractPack(pack.c_str(), work.c_str());

    EXPECT_EQ(readFile(work), c.expected);
    EXPECT_EQ(fs::current_path().string() + "/", programDirectory());
    EXPECT_EQ(packMemberSize(), -1);  // closed again
  }
}

TEST_F(PackTest, WorkingFileThatCannotBeCreated) {
  const std::string pack = path("pack");
  writeFile(pack, storedMember(kText));
  const std::string work = path("missing-folder/work.bin");
  ExtractPack(pack.c_str(), work.c_str());
  EXPECT_FALSE(fs::exists(work));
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
  ASSERT_TRUE(setCurrentDirectory(dir_.string()));
  ExtractPack(packName.c_str(), workName.c_str());
  EXPECT_EQ(readFile(programDir / workName), kText);
  EXPECT_TRUE(removeFile(workName.c_str()));
  EXPECT_TRUE(removeFile(packName.c_str()));
}

}  // namespace
