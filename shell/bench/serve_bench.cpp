// The cost of serving the embedded bundle: every request decompresses its
// asset afresh.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "assets.hpp"
#include "embedded.hpp"

namespace {

const tessaron::AssetTable& bundle() {
  static const tessaron::AssetTable table{tessaron::embedded::assets()};
  return table;
}

// One request for each asset of the table, as a first start plus opening
// every module would make.
void BM_AnswerEveryAsset(benchmark::State& state) {
  std::size_t plain = 0;
  for (const auto& asset : bundle().entries()) plain += asset.plain_size;
  for (auto _ : state) {
    for (const auto& asset : bundle().entries()) {
      auto answer = tessaron::answer_request(bundle(), asset.path);
      benchmark::DoNotOptimize(answer.body.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain));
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
