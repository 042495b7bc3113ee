// The block decoder beside zlib's inflate (level 9) and libdeflate (level 12)
// on the game's four working files, an English text and an x86 binary.
//
// Inputs: the working files the build makes from assets/ (ZORVEX_ASSET_DIR);
// English text: every plain file of /usr/share/common-licenses (Debian's
// base-files) in name order, joined; x86 binary: /usr/bin/cmake (Debian's
// cmake). Our blocks are made by the encoder in this run.
//
// Each iteration runs every decoder once over the same input, in an order
// that rotates from one iteration to the next, so that a shared machine's
// noise hits them alike; each is timed in the thread's CPU time. Counters
// give MB/s of output: ours through decodeBlock and through the bounded core
// (what the pack reader calls), the bounded core built for the x86-64
// baseline (what runs where the processor lacks BMI2; the same as the bounded
// one elsewhere), the reference decoder kept under tests/
// (the decoder as it was before its speed work), inflate and libdeflate;
// and the ratios of ours to each. Run with --benchmark_repetitions=7
// --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pack/block_decoder.h"
#include "pack/block_decoder_variants.h"
#include "reference_decoder.h"
#include "tools/zpack/block_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The thread's CPU time: other work on a shared machine does not count.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(int64_t{t.tv_sec} * 1000000000 + t.tv_nsec));
  }
};

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "block_decoder_bench: %s: cannot read\n", path.c_str());
    std::exit(1);
  }
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes licenseTexts() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/common-licenses")) {
    if (entry.is_regular_file() && !entry.is_symlink()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  Bytes all;
  for (const auto& file : files) {
    const Bytes text = readFile(file);
    all.insert(all.end(), text.begin(), text.end());
  }
  return all;
}

struct Input {
  std::string name;
  Bytes data;
  Bytes block;        // ours
  Bytes deflated;     // zlib, level 9
  Bytes libdeflated;  // libdeflate, level 12
};

Bytes deflate9(const Bytes& data) {
  uLongf size = compressBound(data.size());
  Bytes out(size);
  if (compress2(out.data(), &size, data.data(), data.size(), 9) != Z_OK) std::abort();
  out.resize(size);
  return out;
}

Bytes libdeflate12(const Bytes& data) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(12);
  Bytes out(libdeflate_zlib_compress_bound(compressor, data.size()));
  out.resize(
      libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(compressor);
  if (out.empty()) std::abort();
  return out;
}

Input& input(size_t index) {
  static std::vector<Input> inputs;
  if (inputs.empty()) {
    const std::filesystem::path assets = ZORVEX_ASSET_DIR;
    for (const char* file : {"game.mod", "grafik.bmp", "font.bmp", "s1.wav"}) {
      inputs.push_back(Input{file, readFile(assets / file), {}, {}, {}});
    }
    inputs.push_back(Input{"english_text", licenseTexts(), {}, {}, {}});
    inputs.push_back(Input{"x86_binary", readFile("/usr/bin/cmake"), {}, {}, {}});
  }
  Input& in = inputs[index];
  if (in.block.empty()) {
    in.block = encodeBlock(in.data.data(), in.data.size());
    in.deflated = deflate9(in.data);
    in.libdeflated = libdeflate12(in.data);
  }
  return in;
}

constexpr size_t kInputs = 6;

enum Decoder { kOurs, kOursBounded, kOursBaseline, kReference, kInflate, kLibdeflate, kDecoders };

void BM_Decode(benchmark::State& state) {
  const Input& in = input(static_cast<size_t>(state.range(0)));
  const size_t size = in.data.size();
  libdeflate_decompressor* libdeflate = libdeflate_alloc_decompressor();
  std::array<Bytes, kDecoders> outputs;
  for (Bytes& out : outputs) out.assign(size, 0);

  auto decode = [&](int decoder) -> bool {
    Bytes& out = outputs[decoder];
    switch (decoder) {
      case kOurs:
        return decodeBlock(in.block.data(), out.data()) == size;
      case kOursBounded:
        return decodeBlockBounded(in.block.data(), in.block.size(), out.data(), size) == size;
      case kOursBaseline:
        return blockDecoderVariants()[0].decodeBounded(in.block.data(), in.block.size(), out.data(),
                                                       size) == size;
      case kReference:
        return reference::decodeBlock(in.block.data(), out.data()) == size;
      case kInflate: {
        uLongf length = size;
        return uncompress(out.data(), &length, in.deflated.data(), in.deflated.size()) == Z_OK &&
               length == size;
      }
      default:
        return libdeflate_zlib_decompress(libdeflate, in.libdeflated.data(), in.libdeflated.size(),
                                          out.data(), size, nullptr) == LIBDEFLATE_SUCCESS;
    }
  };

  // Every decoder must reproduce the data before anything is timed.
  for (int d = 0; d < kDecoders; ++d) {
    if (!decode(d) || outputs[d] != in.data) {
      state.SkipWithError("a decoder does not reproduce the data");
      libdeflate_free_decompressor(libdeflate);
      return;
    }
  }

  std::array<Clock::duration, kDecoders> time{};
  int first = 0;
  for (auto _ : state) {
    for (int k = 0; k < kDecoders; ++k) {
      const int d = (first + k) % kDecoders;
      const auto t0 = Clock::now();
      benchmark::DoNotOptimize(decode(d));
      benchmark::ClobberMemory();
      time[d] += Clock::now() - t0;
    }
    first = (first + 1) % kDecoders;
  }
  libdeflate_free_decompressor(libdeflate);

  std::array<double, kDecoders> mbps;
  for (int d = 0; d < kDecoders; ++d) {
    const double seconds = std::chrono::duration<double>(time[d]).count();
    mbps[d] = static_cast<double>(size) * static_cast<double>(state.iterations()) / seconds / 1e6;
  }
  state.SetLabel(in.name);
  state.counters["ours_MBps"] = mbps[kOurs];
  state.counters["bounded_MBps"] = mbps[kOursBounded];
  state.counters["baseline_MBps"] = mbps[kOursBaseline];
  state.counters["before_MBps"] = mbps[kReference];
  state.counters["zlib_MBps"] = mbps[kInflate];
  state.counters["libdeflate_MBps"] = mbps[kLibdeflate];
  state.counters["x_before"] = mbps[kOurs] / mbps[kReference];
  state.counters["bounded_x_before"] = mbps[kOursBounded] / mbps[kReference];
  state.counters["baseline_x_before"] = mbps[kOursBaseline] / mbps[kReference];
  state.counters["x_zlib"] = mbps[kOurs] / mbps[kInflate];
  state.counters["x_libdeflate"] = mbps[kOurs] / mbps[kLibdeflate];
  state.counters["data_bytes"] = static_cast<double>(size);
  state.counters["block_bytes"] = static_cast<double>(in.block.size());
  state.counters["zlib_bytes"] = static_cast<double>(in.deflated.size());
  state.counters["libdeflate_bytes"] = static_cast<double>(in.libdeflated.size());
}

void BM_Encode(benchmark::State& state) {
  const Input& in = input(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(encodeBlock(in.data.data(), in.data.size()));
  state.SetLabel(in.name);
  state.SetBytesProcessed(static_cast<int64_t>(in.data.size()) * state.iterations());
}

BENCHMARK(BM_Decode)->DenseRange(0, kInputs - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode)->DenseRange(0, kInputs - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
