// The zpack command line, run as the built program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pack/pack_reader.h"
#include "tools/zpack/sample_data.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string lastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return last;
}

class ZpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zorvex-zpack-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs zpack with the arguments (already quoted where needed) in the
  // test's folder, optionally after a shell prefix such as a ulimit.
  ToolRun zpack(const std::string& arguments, const std::string& prefix = "") const {
    const std::string command = "cd '" + dir_.string() + "' && " + prefix + " '" ZPACK_PATH "' " +
                                arguments + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
    const Bytes out = readFile(dir_ / "stdout.txt"), err = readFile(dir_ / "stderr.txt");
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
  }

  fs::path dir_;
};

TEST_F(ZpackTest, UsageAndErrors) {
  const ToolRun help = zpack("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("zpack encode IN BLOCK"), std::string::npos);
  EXPECT_NE(help.out.find("zpack extract PACK OUT"), std::string::npos);

  for (const char* arguments : {"", "frobnicate", "encode onlyone", "decode a b c", "list"}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = zpack(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage"), std::string::npos);
  }

  const ToolRun missing = zpack("encode missing.bin out.zq");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.bin"), std::string::npos);
  EXPECT_NE(missing.err.find("No such file"), std::string::npos);

  writeFile(dir_ / "in", {1, 2, 3});
  const ToolRun unwritable = zpack("encode in no-folder/out.zq");
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_NE(unwritable.err.find("no-folder/out.zq"), std::string::npos);

  EXPECT_EQ(zpack("decode missing.zq out").status, 2);
  EXPECT_EQ(zpack("create pack missing.bin").status, 2);
  EXPECT_EQ(zpack("list missing.pack").status, 2);
}

TEST_F(ZpackTest, EncodeDecodeRoundTrip) {
  const Bytes data = sample_data::spriteSheetBmp(128, 96, 31);
  writeFile(dir_ / "sheet.bmp", data);
  ASSERT_EQ(zpack("encode sheet.bmp sheet.zq").status, 0);
  EXPECT_LT(fs::file_size(dir_ / "sheet.zq"), data.size() / 4);

  const ToolRun decode = zpack("decode sheet.zq sheet.out");
  EXPECT_EQ(decode.status, 0);
  EXPECT_EQ(lastLine(decode.out), std::to_string(data.size()));
  EXPECT_EQ(readFile(dir_ / "sheet.out"), data);

  // A wrong check value: result 0 and exit 1, the decoded bytes still written.
  Bytes block = readFile(dir_ / "sheet.zq");
  block[6] ^= 1;
  writeFile(dir_ / "bad.zq", block);
  const ToolRun bad = zpack("decode bad.zq bad.out");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(lastLine(bad.out), "0");
  EXPECT_EQ(readFile(dir_ / "bad.out"), data);

  // Not a block: nothing decoded, an empty output.
  writeFile(dir_ / "junk.zq", {'n', 'o', 'p', 'e', 0, 0, 0, 0, 0, 0, 0, 0});
  const ToolRun junk = zpack("decode junk.zq junk.out");
  EXPECT_EQ(junk.status, 1);
  EXPECT_EQ(lastLine(junk.out), "0");
  EXPECT_TRUE(fs::exists(dir_ / "junk.out"));
  EXPECT_EQ(fs::file_size(dir_ / "junk.out"), 0u);

  // A broken stream: the output has the block's size, unwritten bytes 0.
  block = readFile(dir_ / "sheet.zq");
  block.resize(block.size() / 2);
  writeFile(dir_ / "cut.zq", block);
  const ToolRun cut = zpack("decode cut.zq cut.out");
  EXPECT_EQ(cut.status, 1);
  const Bytes cutOut = readFile(dir_ / "cut.out");
  ASSERT_EQ(cutOut.size(), data.size());
  EXPECT_EQ(cutOut.back(), 0);
}

TEST_F(ZpackTest, CreateListExtract) {
  const Bytes text = sample_data::text(5000, 32);
  const Bytes noise = sample_data::randomBytes(3000, 33);
  writeFile(dir_ / "text.txt", text);
  writeFile(dir_ / "noise.bin", noise);
  writeFile(dir_ / "empty", {});
  ASSERT_EQ(zpack("create game.pack text.txt noise.bin empty").status, 0);

  const ToolRun list = zpack("list game.pack");
  EXPECT_EQ(list.status, 0);
  std::istringstream lines(list.out);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  ASSERT_EQ(rows.size(), 3u);
  const auto packed = fs::file_size(dir_ / "game.pack");
  const auto textStored = packed - 8 * 3 - noise.size();
  EXPECT_EQ(rows[0], "0 5000 " + std::to_string(textStored) + " compressed match");
  EXPECT_EQ(rows[1], "1 3000 3000 stored none");
  EXPECT_EQ(rows[2], "2 0 0 stored none");

  const ToolRun extract = zpack("extract game.pack first.out");
  EXPECT_EQ(extract.status, 0);
  EXPECT_EQ(readFile(dir_ / "first.out"), text);

  writeFile(dir_ / "stale.out", {9, 9, 9});
  const ToolRun missing = zpack("extract nothing.pack stale.out");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(fs::exists(dir_ / "stale.out"));
  EXPECT_EQ(fs::file_size(dir_ / "stale.out"), 0u);

  ASSERT_EQ(zpack("create only-empty.pack empty").status, 0);
  EXPECT_EQ(zpack("extract only-empty.pack e.out").status, 0);  // a 0-byte member is delivered
  EXPECT_EQ(fs::file_size(dir_ / "e.out"), 0u);

  EXPECT_EQ(zpack("extract game.pack no-folder/x.out").status, 2);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__has_feature)
#define ZPACK_TEST_UNDER_ASAN 0
#elif defined(__SANITIZE_ADDRESS__)
#define ZPACK_TEST_UNDER_ASAN 1
#elif __has_feature(address_sanitizer)
#define ZPACK_TEST_UNDER_ASAN 1
#else
#define ZPACK_TEST_UNDER_ASAN 0
#endif

TEST_F(ZpackTest, MemberTooLargeToAllocateExtractsEmpty) {
  if (ZPACK_TEST_UNDER_ASAN) GTEST_SKIP() << "a memory limit cannot be set under AddressSanitizer";
  // 1.5 GiB claimed by a member of a few bytes, with 512 MiB of address space.
  Bytes pack = {0x00, 0x00, 0x00, 0x60, 0x04, 0x00, 0x00, 0x00, 1, 2, 3, 4};
  writeFile(dir_ / "huge.pack", pack);
  writeFile(dir_ / "huge.out", {7, 7});
  const ToolRun run = zpack("extract huge.pack huge.out", "ulimit -v 524288 &&");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(fs::exists(dir_ / "huge.out"));
  EXPECT_EQ(fs::file_size(dir_ / "huge.out"), 0u);
}

TEST_F(ZpackTest, CreateRefusesFilesTheGameWouldNotTake) {
  // Sparse: the size is there without the bytes, and zpack refuses it unread.
  std::ofstream(dir_ / "huge.bin").close();
  fs::resize_file(dir_ / "huge.bin", uintmax_t{kMaxMemberSize} + 1);
  writeFile(dir_ / "small.bin", {1, 2, 3});
  const ToolRun run = zpack("create game.pack small.bin huge.bin");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("huge.bin: larger than the game takes"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "game.pack"));
}

}  // namespace
