// Load and save of a 5,000-share prices file (about 5 MB), each beside a plain read or
// write of the same number of bytes, so that the cost of the format and of the crash-
// safe save shows as a ratio against the bare I/O.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "core/store/generation_file.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"

namespace {

using namespace tarnwick;

const std::filesystem::path& benchFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-bench-XXXXXX").string();
    return std::filesystem::path(::mkdtemp(pattern.data()));
  }();
  return folder;
}

const PriceStore& marketOf5000() {
  static const PriceStore store = [] {
    PriceStore s;
    for (int day = 0; day < DayCount; ++day) s.DayDates[day] = makeMarketDate({2025, 1 + day % 12, 1 + day % 28});
    std::uint32_t seed = 12345;
    for (int slot = 0; slot < 5000; ++slot) {
      s.addShare("SH" + std::to_string(slot));
      for (auto& price : s.row(slot)) {
        seed = seed * 1664525u + 1013904223u;
        price = SharePrice(seed >> 18);
      }
    }
    s.DelistedCount = 10;
    return s;
  }();
  return store;
}

void plainWrite(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
  ::fsync(fd);
  ::close(fd);
}

void BM_LoadPricesFile(benchmark::State& state) {
  savePricesFile(benchFolder(), marketOf5000());
  for (auto _ : state) benchmark::DoNotOptimize(loadPricesFile(benchFolder(), "dat"));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pricesFileSize(5000)));
}

void BM_PlainRead(benchmark::State& state) {
  savePricesFile(benchFolder(), marketOf5000());
  for (auto _ : state) benchmark::DoNotOptimize(readWholeFile(benchFolder() / "tarnwick.dat"));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pricesFileSize(5000)));
}

// The save writes, syncs and rotates; the plain write is given its fsync too, since a
// save that does not reach the disk is no save.
void BM_SavePricesFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(savePricesFile(benchFolder(), marketOf5000()));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pricesFileSize(5000)));
}

void BM_PlainWrite(benchmark::State& state) {
  const auto bytes = encodePricesFile(marketOf5000());
  for (auto _ : state) plainWrite(benchFolder() / "plain.dat", bytes);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

BENCHMARK(BM_LoadPricesFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePricesFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(benchFolder());
}
