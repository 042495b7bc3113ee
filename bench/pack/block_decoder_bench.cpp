// decodeBlock against zlib's inflate on the same asset-like data, which zlib
// compressed at level 9. Both run alternately inside one benchmark, so that
// the noise of a shared machine hits both alike; the counters give MB/s of
// output for each (in CPU time of the thread), their ratio (above 1: decodeBlock is faster) and the
// compressed sizes. The bounded core (what the pack reader calls, with the
// block's length known) is timed beside them. A second benchmark gives the encoder's MB/s of input.
#include <benchmark/benchmark.h>
#include <time.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pack/block_decoder.h"
#include "tools/zpack/block_encoder.h"
#include "tools/zpack/sample_data.h"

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

struct Sample {
  const char* name;
  Bytes data;
};

const std::vector<Sample>& samples() {
  static const std::vector<Sample> all = {
      {"sprite_sheet_bmp", sample_data::spriteSheetBmp(640, 480, 101)},
      {"font_bmp", sample_data::spriteSheetBmp(2064, 48, 102)},
      {"sound_wav", sample_data::soundWav(120000, 103)},
      {"tracker_module", sample_data::trackerModule(24, 104)},
  };
  return all;
}

Bytes deflate9(const Bytes& data) {
  uLongf size = compressBound(data.size());
  Bytes out(size);
  if (compress2(out.data(), &size, data.data(), data.size(), 9) != Z_OK) std::abort();
  out.resize(size);
  return out;
}

void BM_DecodeVsInflate(benchmark::State& state) {
  const Sample& sample = samples()[static_cast<size_t>(state.range(0))];
  const Bytes& data = sample.data;
  const Bytes block = encodeBlock(data.data(), data.size());
  const Bytes deflated = deflate9(data);
  Bytes out(data.size());
  Bytes inflated(data.size());

  // Both must reproduce the data before anything is timed.
  if (decodeBlock(block.data(), out.data()) != data.size() || out != data) {
    state.SkipWithError("decodeBlock does not reproduce the data");
    return;
  }

  Clock::duration decodeTime{}, boundedTime{}, inflateTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(decodeBlock(block.data(), out.data()));
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    uLongf size = inflated.size();
    benchmark::DoNotOptimize(uncompress(inflated.data(), &size, deflated.data(), deflated.size()));
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(
        decodeBlockBounded(block.data(), block.size(), out.data(), out.size()));
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    decodeTime += t1 - t0;
    inflateTime += t2 - t1;
    boundedTime += t3 - t2;
  }
  if (out != data) {
    state.SkipWithError("decodeBlockBounded does not reproduce the data");
    return;
  }
  if (inflated != data) {
    state.SkipWithError("inflate does not reproduce the data");
    return;
  }
  auto megabytesPerSecond = [&](Clock::duration time) {
    const double seconds = std::chrono::duration<double>(time).count();
    return static_cast<double>(data.size()) * static_cast<double>(state.iterations()) / seconds /
           1e6;
  };
  const double decode = megabytesPerSecond(decodeTime);
  const double inflate = megabytesPerSecond(inflateTime);
  const double bounded = megabytesPerSecond(boundedTime);
  state.SetLabel(sample.name);
  state.counters["decode_MBps"] = decode;
  state.counters["inflate_MBps"] = inflate;
  state.counters["speed_ratio"] = decode / inflate;
  state.counters["bounded_MBps"] = bounded;
  state.counters["bounded_ratio"] = bounded / inflate;
  state.counters["data_bytes"] = static_cast<double>(data.size());
  state.counters["block_bytes"] = static_cast<double>(block.size());
  state.counters["deflate9_bytes"] = static_cast<double>(deflated.size());
  state.counters["size_ratio"] =
      static_cast<double>(block.size()) / static_cast<double>(deflated.size());
}

void BM_Encode(benchmark::State& state) {
  const Sample& sample = samples()[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    benchmark::DoNotOptimize(encodeBlock(sample.data.data(), sample.data.size()));
  }
  state.SetLabel(sample.name);
  state.SetBytesProcessed(static_cast<int64_t>(sample.data.size()) * state.iterations());
}

BENCHMARK(BM_DecodeVsInflate)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
