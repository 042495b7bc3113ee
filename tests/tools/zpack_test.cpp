// The zpack command line, run as the built program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pack/block_format.h"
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

// Opens with truncation so a shorter rewrite leaves no old tail bytes; write failures are not
// reported, so a bad path simply leaves nothing written.
void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector rather than
// an error.
Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder (stdout.txt and stderr.txt of the last run aside).
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "stdout.txt" && name != "stderr.txt") names.push_back(name);
  }
  // Sorted so that two listings of the same names compare equal whatever order the directory
  // iteration gives.
  std::sort(names.begin(), names.end());
  return names;
}

// The left operand is taken by value, so the caller's vector is left alone and a joined copy is
// returned, as in header(...) + block.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// std::getline drops a final newline without yielding an empty line, so "a\nb\n" gives "b"; empty
// text gives "".
std::string lastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  return last;
}

class ZpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrently running test binaries apart, and remove_all clears
    // anything left by an earlier run that had the same id.
    dir_ = fs::temp_directory_path() / ("zorvex-zpack-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs zpack with the arguments (already quoted where needed) in the
  // test's folder, optionally after a shell prefix such as a ulimit.
  ToolRun zpack(const std::string& arguments, const std::string& prefix = "") const {
    // The cd makes every relative name in the arguments resolve inside the test's folder;
    // ZPACK_PATH is a string literal joined at compile time; the prefix goes in front of the
    // program, so "timeout 20" wraps it and "umask 022 &&" runs before it.
    const std::string command = "cd '" + dir_.string() + "' && " + prefix + " '" ZPACK_PATH "' " +
                                arguments + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    // A run ended by a signal gets -1, which no expected status equals, so a crash always fails
    // the check.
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

  // Empty arguments, an unknown command, and commands with too few or too many names all exit 2
  // with a usage message.
  for (const char* arguments : {"", "frobnicate", "encode onlyone", "decode a b c", "list"}) {
    SCOPED_TRACE(arguments);
    const ToolRun run = zpack(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage"), std::string::npos);
  }

  const ToolRun missing = zpack("encode missing.bin out.zq");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.bin"), std::string::npos);
  // The message names the input and carries the system's text for the missing file.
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
  // The compressed block must come out at under a quarter of the input's size.
  EXPECT_LT(fs::file_size(dir_ / "sheet.zq"), data.size() / 4);

  const ToolRun decode = zpack("decode sheet.zq sheet.out");
  EXPECT_EQ(decode.status, 0);
  // decode prints the unpacked byte count as the last line of stdout.
  EXPECT_EQ(lastLine(decode.out), std::to_string(data.size()));
  EXPECT_EQ(readFile(dir_ / "sheet.out"), data);

  // A wrong check value: decoded all the same, told on stderr, exit 3.
  Bytes block = readFile(dir_ / "sheet.zq");
  // The magic takes two bytes and the size four, so offset 6 is the first byte of the check value;
  // flipping one bit there leaves the stream itself intact.
  block[6] ^= 1;
  writeFile(dir_ / "bad.zq", block);
  const ToolRun bad = zpack("decode bad.zq bad.out");
  EXPECT_EQ(bad.status, 3);
  EXPECT_NE(bad.err.find("bad.zq: check value does not match"), std::string::npos) << bad.err;
  EXPECT_EQ(readFile(dir_ / "bad.out"), data);

  // Not a block, or a stream that does not make its size: exit 1, nothing
  // written.
  writeFile(dir_ / "junk.zq", {'n', 'o', 'p', 'e', 0, 0, 0, 0, 0, 0, 0, 0});
  block = readFile(dir_ / "sheet.zq");
  // Halving the block keeps the header but cuts the stream before it reaches the size the header
  // claims.
  block.resize(block.size() / 2);
  writeFile(dir_ / "cut.zq", block);
  for (const char* name : {"junk", "cut"}) {
    SCOPED_TRACE(name);
    const ToolRun run = zpack(std::string("decode ") + name + ".zq " + name + ".out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(std::string(name) + ".zq: "), std::string::npos) << run.err;
    // A failed decode must not leave even a partial output file.
    EXPECT_FALSE(fs::exists(dir_ / (std::string(name) + ".out")));
  }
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
  // Three 8-byte member headers plus the random bytes stored unchanged plus the empty member's
  // zero bytes account for everything but the text, so the rest of the pack's size is the text's
  // stored size.
  const auto textStored = packed - 8 * 3 - noise.size();
  // Each row gives index, unpacked size, stored size, how it is stored, and the check result;
  // random bytes do not compress, so they are stored with no check.
  EXPECT_EQ(rows[0], "0 5000 " + std::to_string(textStored) + " compressed match");
  EXPECT_EQ(rows[1], "1 3000 3000 stored none");
  EXPECT_EQ(rows[2], "2 0 0 stored none");

  const ToolRun extract = zpack("extract game.pack first.out");
  EXPECT_EQ(extract.status, 0);
  EXPECT_EQ(readFile(dir_ / "first.out"), text);

  ASSERT_EQ(zpack("create only-empty.pack empty").status, 0);
  EXPECT_EQ(zpack("extract only-empty.pack e.out").status, 0);  // a 0-byte member is delivered
  EXPECT_EQ(fs::file_size(dir_ / "e.out"), 0u);

  EXPECT_EQ(zpack("extract game.pack no-folder/x.out").status, 2);

  // A member whose check value does not match: listed, extracted as the game
  // delivers it, and told with exit 3.
  Bytes pack = readFile(dir_ / "game.pack");
  // The first member's block starts right after its header, so this byte is inside that block's
  // check value; XOR with 0xFF flips all eight bits.
  pack[kMemberHeaderSize + kBlockCheckOffset] ^= 0xFF;
  writeFile(dir_ / "bad.pack", pack);
  const ToolRun badList = zpack("list bad.pack");
  EXPECT_EQ(badList.status, 3);
  // Only the first row is compared, since the other members are unchanged.
  EXPECT_EQ(badList.out.substr(0, badList.out.find('\n')),
            "0 5000 " + std::to_string(textStored) + " compressed mismatch");
  EXPECT_NE(badList.err.find("bad.pack: member 0: check value does not match"), std::string::npos)
      << badList.err;
  const ToolRun badExtract = zpack("extract bad.pack bad.out");
  EXPECT_EQ(badExtract.status, 3);
  EXPECT_NE(badExtract.err.find("bad.pack: check value does not match"), std::string::npos)
      << badExtract.err;
  EXPECT_EQ(readFile(dir_ / "bad.out"), text);
}

// What the tool reads and writes, whatever stands at the names: every
// failure leaves the output's old contents (or nothing) in place and no
// temporary file behind, and no input can hang it.
TEST_F(ZpackTest, FileHandling) {
  const Bytes text = sample_data::text(2000, 41);
  const Bytes precious = {'k', 'e', 'e', 'p'};
  auto header = [](uint32_t unpackedSize, uint32_t storedSize) {
    Bytes out(kMemberHeaderSize);
    writeMemberHeader(out.data(), {unpackedSize, storedSize});
    return out;
  };
  // Magic, 4 GiB - 1 claimed, check value 0, two zero words.
  const Bytes hugeBlock = {'Z', 'Q', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The member header claims 256 MiB (268435456 bytes) unpacked from the 18 stored bytes of
  // hugeBlock.
  Bytes hugePack = header(256u << 20, 18) + hugeBlock;
  // The block's own size field is set to the same 256 MiB, so the member header and the block
  // agree and only the size claim itself is left to refuse.
  writeLe32(hugePack.data() + kMemberHeaderSize + kBlockSizeOffset, 256u << 20);

  struct Case {
    const char* name;
    std::string arguments;
    int status;
    const char* message;  // in stderr
    const char* output;   // the output name, whose contents must stay
  };
  // A null output means the case has no existing file whose contents must be kept; such cases rely
  // on the listing check alone.
  const Case cases[] = {
      {"extract from a missing pack", "extract missing.pack important.txt", 2,
       "missing.pack: No such file", "important.txt"},
      {"extract a pack over itself", "extract g.pack g.pack", 2, "is the input", "g.pack"},
      {"extract over a hard link to the pack", "extract g.pack g-link.pack", 2, "is the input",
       "g-link.pack"},
      {"create a pack over one of its files", "create in.txt in.txt", 2, "is the input", "in.txt"},
      {"extract a member claiming 256 MiB from 18 bytes", "extract huge.pack important.txt", 1,
       "implausible member sizes", "important.txt"},
      {"extract a member of 1.5 GiB", "extract big-claim.pack important.txt", 1,
       "implausible member sizes", "important.txt"},
      {"decode a block claiming 4 GiB", "decode huge.zq important.txt", 1,
       "implausible unpacked size", "important.txt"},
      {"create from a character device", "create important.txt /dev/zero", 2,
       "/dev/zero: not a regular file", "important.txt"},
      {"create from a FIFO", "create important.txt fifo", 2, "fifo: not a regular file",
       "important.txt"},
      {"encode a directory", "encode folder important.txt", 2, "folder: not a regular file",
       "important.txt"},
      {"list a FIFO", "list fifo", 2, "fifo: not a regular file", nullptr},
      {"extract from a FIFO", "extract fifo important.txt", 2, "fifo: not a regular file",
       "important.txt"},
      {"decode a FIFO", "decode fifo important.txt", 2, "fifo: not a regular file",
       "important.txt"},
      {"create from a sparse file over the limit", "create important.txt in.txt sparse.bin", 2,
       "sparse.bin: larger than the game takes", "important.txt"},
      {"encode a sparse file over the limit", "encode sparse.bin important.txt", 2,
       "sparse.bin: larger than the game takes", "important.txt"},
      {"output in a missing folder", "create no-folder/x.pack in.txt", 2, "no-folder/x.pack",
       nullptr},
      {"a directory at the output", "create folder in.txt", 2, "folder", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a freshly built folder, so a case that changes or removes files
    // cannot affect the next one.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder");
    writeFile(dir_ / "important.txt", precious);
    writeFile(dir_ / "in.txt", text);
    writeFile(dir_ / "huge.pack", hugePack);
    writeFile(dir_ / "huge.zq", hugeBlock);
    // 0x60000000 is 1610612736 bytes, 1.5 GiB, claimed for a member that stores only 4 bytes.
    writeFile(dir_ / "big-claim.pack", header(0x60000000u, 4) + Bytes{1, 2, 3, 4});
    ASSERT_EQ(zpack("create g.pack in.txt").status, 0);
    // The link shares the pack's file under another name, so the tool's "is the input" check must
    // compare the files themselves rather than their names.
    fs::create_hard_link(dir_ / "g.pack", dir_ / "g-link.pack");
    // Opening a FIFO for reading blocks until a writer appears, so a tool that opened it before
    // checking its type would hang here.
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    std::ofstream(dir_ / "sparse.bin").close();
    // Extending an empty file with resize_file writes no data, giving a file one byte over
    // kMaxAssetBytes that costs no disk space.
    fs::resize_file(dir_ / "sparse.bin", uintmax_t{kMaxAssetBytes} + 1);
    // Both snapshots are taken after all setup runs, so only what the tested command does can
    // change them.
    const auto before = listing(dir_);
    const Bytes outputBefore = c.output ? readFile(dir_ / c.output) : Bytes{};

    // A hung tool is killed, and fails the case.
    const ToolRun run = zpack(c.arguments, "timeout 20");
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    if (c.output) {
      EXPECT_EQ(readFile(dir_ / c.output), outputBefore);
    }
    EXPECT_EQ(listing(dir_), before);  // no temporary file left
  }
}

// An output is replaced by a new file: a link at its name is not followed,
// and the file gets the modes of a new file under the umask (not the private
// ones of its temporary file).
TEST_F(ZpackTest, OutputReplacesWhatStandsAtTheName) {
  const Bytes text = sample_data::text(2000, 42);
  const Bytes precious = {'k', 'e', 'e', 'p'};
  writeFile(dir_ / "in.txt", text);
  writeFile(dir_ / "private.txt", precious);
  ASSERT_EQ(zpack("create g.pack in.txt").status, 0);
  ASSERT_EQ(zpack("encode in.txt in.zq").status, 0);
  for (const char* arguments :
       {"create out in.txt", "encode in.txt out", "decode in.zq out", "extract g.pack out"}) {
    SCOPED_TRACE(arguments);
    // Removes the file the previous iteration wrote, so the link can be made at that name.
    fs::remove(dir_ / "out");
    fs::create_symlink(dir_ / "private.txt", dir_ / "out");
    // With umask 022, a newly created file that asks for 0666 ends up 0644, which is what the
    // permission check expects.
    const ToolRun run = zpack(arguments, "umask 022 &&");
    EXPECT_EQ(run.status, 0) << run.err;
    // The link's target must be untouched, showing the output name was replaced rather than
    // written through.
    EXPECT_EQ(readFile(dir_ / "private.txt"), precious);
    EXPECT_FALSE(fs::is_symlink(dir_ / "out"));
    // Masking with perms::all drops the type and special bits, leaving just the nine read, write
    // and execute bits to compare.
    EXPECT_EQ(fs::status(dir_ / "out").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
  }
}

TEST_F(ZpackTest, CreateRefusesFilesTheGameWouldNotTake) {
  // Sparse: the size is there without the bytes, and zpack refuses it unread.
  std::ofstream(dir_ / "huge.bin").close();
  fs::resize_file(dir_ / "huge.bin", uintmax_t{kMaxAssetBytes} + 1);
  writeFile(dir_ / "small.bin", {1, 2, 3});
  const ToolRun run = zpack("create game.pack small.bin huge.bin");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("huge.bin: larger than the game takes"), std::string::npos) << run.err;
  // When one input is refused, no pack is written at all, not even one holding the accepted
  // inputs.
  EXPECT_FALSE(fs::exists(dir_ / "game.pack"));
}

}  // namespace
