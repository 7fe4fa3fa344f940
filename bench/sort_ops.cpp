// Sorting and reordering the operation list: a part with 2,000 operations from 99 processes,
// their tools in reverse order of the processes, on a machine with two flows. Times SortOps
// (an insertion sort moving one number at a time, each move announced) and ReorderOps
// reversing the sorted list. Undo steps are not recorded here.
//   bench_sort_ops [folder]   (default: a new folder under /tmp, removed at the end)
#include "bench/bench_support.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/op_reorder.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/undo_registry.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-sort-ops", &removeDir);
  const int16_t ref = bench::OpenScratchPart(dir + "/bench.kvx", "bench_sort_ops");
  if (!LoadOpList()) bench::Fail("bench_sort_ops", "loading the operation table");

  OpServiceHooks hooks;
  hooks.flowCount = [] { return 2; };
  hooks.getToolTG = [](int32_t tool) { return tool % 2 + 1; };
  hooks.getTGFlow = [](int32_t tg) { return tg; };
  SetOpServiceHooks(hooks);
  SetUndoCommandHooks(UndoCommandHooks{[](int32_t) {}, [] {}, [] {}});

  constexpr int16_t kOps = 2000;
  constexpr int16_t kProcesses = 99;
  for (int16_t op = 1; op <= kOps; ++op) {
    const int16_t process = int16_t(1 + (op - 1) * kProcesses / kOps);
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(1);
    info.setCustomName("");
    if (!NewOp(op)) bench::Fail("bench_sort_ops", "making an operation");
    SetOpStatus(op, 2);
    SetOpInfo(op, info);
    SetOpTool(op, int16_t(kProcesses + 1 - process));
    SetOpProcessID(op, process);
  }

  auto t0 = bench::Clock::now();
  SortOps();
  auto t1 = bench::Clock::now();
  std::vector<int32_t> reversed;
  for (int16_t op = kMaxOps; op >= 1; --op)
    if (GetOpStoredStatus(op) != 0) reversed.push_back(op);
  auto t2 = bench::Clock::now();
  const int32_t rc = ReorderOps(int32_t(reversed.size()), reversed.data(), false);
  auto t3 = bench::Clock::now();
  std::printf("SortOps, %d operations          %9.3f ms\n", int(kOps), bench::Seconds(t0, t1) * 1e3);
  std::printf("ReorderOps reversing the list    %9.3f ms (result %d)\n",
              bench::Seconds(t2, t3) * 1e3, int(rc));

  DisposeOpList();
  CloseResFile(ref);
  if (removeDir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return 0;
}
