// The cost of serving the embedded bundle: the stream is decompressed once,
// on the first request, and every answer copies its file out of it.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "assets.hpp"
#include "embedded.hpp"

namespace {

const tessaron::AssetTable& bundle() {
  static const tessaron::AssetTable table{tessaron::embedded::bundle()};
  return table;
}

std::size_t plain_bytes(const tessaron::AssetTable& table) {
  std::size_t plain = 0;
  for (const auto& asset : table.entries()) plain += asset.plain_size;
  return plain;
}

// Decompressing the whole stream: what the first request of a start pays.
void BM_DecompressBundle(benchmark::State& state) {
  const auto stored = tessaron::embedded::bundle();
  for (auto _ : state) {
    auto plain = tessaron::decompress(stored);
    benchmark::DoNotOptimize(plain->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stored.plain_size));
}
BENCHMARK(BM_DecompressBundle)->Unit(benchmark::kMicrosecond);

// One request for each asset of a fresh table, as a first start plus opening
// every module would make: the decompression and every copy.
void BM_FirstStartEveryAsset(benchmark::State& state) {
  for (auto _ : state) {
    const tessaron::AssetTable table{tessaron::embedded::bundle()};
    for (const auto& asset : table.entries()) {
      auto answer = tessaron::answer_request(table, asset.path);
      benchmark::DoNotOptimize(answer.body.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain_bytes(bundle())));
}
BENCHMARK(BM_FirstStartEveryAsset)->Unit(benchmark::kMicrosecond);

// The same requests once the stream is decompressed, as a reload makes.
void BM_AnswerEveryAsset(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& asset : bundle().entries()) {
      auto answer = tessaron::answer_request(bundle(), asset.path);
      benchmark::DoNotOptimize(answer.body.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain_bytes(bundle())));
  state.counters["assets"] = static_cast<double>(bundle().entries().size());
}
BENCHMARK(BM_AnswerEveryAsset)->Unit(benchmark::kMicrosecond);

// The largest single answer: usually the entry script.
void BM_AnswerLargestAsset(benchmark::State& state) {
  const auto entries = bundle().entries();
  const auto largest = std::max_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.plain_size < b.plain_size;
  });
  for (auto _ : state) {
    auto answer = tessaron::answer_request(bundle(), largest->path);
    benchmark::DoNotOptimize(answer.body.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largest->plain_size));
  state.SetLabel(std::string(largest->path));
}
BENCHMARK(BM_AnswerLargestAsset)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
