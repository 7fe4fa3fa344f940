// The slicing kernel's heap: what NC_Malloc / NC_Free cost with no table current (the claim: only
// a null test above malloc and free), what tracking costs per call, how the release scan grows
// when blocks are given back oldest first, and how long the report of a large table takes.
// Times are CPU seconds of the thread; each figure is the best of five rounds.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "toolpaths/nckernel/nc_memory.h"

namespace {

double Best(const std::function<void()>& round) {
  double best = 1e30;
  for (int r = 0; r < 5; ++r) {
    const double t0 = bench::ThreadCpuSeconds();
    round();
    best = std::min(best, bench::ThreadCpuSeconds() - t0);
  }
  return best;
}

volatile uintptr_t gSink = 0;

}  // namespace

int main() {
  constexpr int kPairs = 2000000;
  std::vector<void*> blocks(1000);
  // Batches of 1,000 live blocks, given back newest first (the order the kernel mostly frees in).
  auto batches = [&](auto take, auto give) {
    for (int i = 0; i < kPairs / 1000; ++i) {
      for (void*& p : blocks) p = take();
      for (size_t k = blocks.size(); k-- > 0;) give(blocks[k]);
    }
  };
  const double plain = Best([&] {
    batches(
        [] {
          void* p = std::malloc(88);
          gSink = gSink + uintptr_t(p);
          return p;
        },
        [](void* p) { std::free(p); });
  });
  const double off = Best([&] {
    batches(
        [] {
          void* p = NC_Malloc(88, 48, NC_CurrentMemTable);
          gSink = gSink + uintptr_t(p);
          return p;
        },
        [](void* p) { NC_Free(p, NC_CurrentMemTable); });
  });
  NC_MemTable table;
  double on = 0;
  {
    on = Best([&] {
      NC_MemTable_Init(&table);
      batches([&] { return NC_Malloc(88, 48, &table); }, [&](void* p) { NC_Free(p, &table); });
      NC_MemTable_Release(&table);
    });
  }
  std::printf("malloc/free pairs, 1,000 live, newest freed first: %d pairs\n", kPairs);
  std::printf("  plain malloc/free          %8.1f ns a pair\n", plain / kPairs * 1e9);
  std::printf("  NC_Malloc/NC_Free, no table %8.1f ns a pair\n", off / kPairs * 1e9);
  std::printf("  NC_Malloc/NC_Free, tracked  %8.1f ns a pair (table grows to %d entries)\n", on / kPairs * 1e9,
              table.capacity);

  // Oldest first: every release scans back over the entries made since.
  for (int n : {1000, 10000, 40000}) {
    std::vector<void*> live(size_t(n), nullptr);
    const double t = Best([&] {
      NC_MemTable_Init(&table);
      for (size_t i = 0; i < live.size(); ++i) live[i] = NC_Malloc(88, 1 + int(i % 50), &table);
      for (void* p : live) NC_Free(p, &table);
      NC_MemTable_Release(&table);
    });
    std::printf("  %6d blocks freed oldest first, tracked: %8.4f s (%.1f us a release)\n", n, t, t / n * 1e6);
  }

  // The report over a table of 100,000 entries under 56 tags, half of them leaked.
  const std::string file = (std::filesystem::temp_directory_path() / "bench_nc_memory_MEMORY.txt").string();
  std::vector<void*> many(100000);
  double report = 1e30;
  for (int r = 0; r < 3; ++r) {
    NC_MemTable_Init(&table);
    for (size_t i = 0; i < many.size(); ++i) many[i] = NC_Malloc(24 + int(i % 7) * 16, 1 + int(i % 56), &table);
    for (size_t i = 0; i < many.size(); i += 2) NC_Free(many[i], &table);
    std::filesystem::remove(file);
    const double t0 = bench::ThreadCpuSeconds();
    NC_MemReport(&table, file.c_str());
    report = std::min(report, bench::ThreadCpuSeconds() - t0);
    for (size_t i = 1; i < many.size(); i += 2) std::free(many[i]);
    NC_MemTable_Release(&table);
  }
  std::printf("  report of 100,000 entries (50,000 leaks): %.3f s, %ju bytes\n", report,
              uintmax_t(std::filesystem::file_size(file)));
  std::filesystem::remove(file);
  return 0;
}
