// Undo history timings: a part with 16,000 operations (no stored paths, so it stays below the
// resource count that trims the history), the undo limit raised to 100 MB. Records 1,000
// operation deletions as kind-5 steps, then undoes them all and redoes them all, and prints the
// time of each phase and per step, the history's memory and how many steps remained.
//   bench_undo [folder]   (default: a new folder under /tmp, removed at the end)
#include "bench/bench_support.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "pathdata/store/path_tables.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_mode.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr int16_t kOps = 16000;
constexpr int kSteps = 1000;

[[noreturn]] void Fail(const char* what) { bench::Fail("bench_undo", what); }

void Report(const char* what, double s, int per) {
  std::printf("%-36s %10.3f ms   %9.3f ms each\n", what, s * 1e3, s * 1e3 / per);
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-undo", &removeDir);
  const std::string path = dir + "/part.kvx";
  const int16_t ref = bench::OpenScratchPart(path, "bench_undo");
  if (!LoadOpList()) Fail("loading the operation table");
  InitProcessList();
  qvi_SetSilent(0);
  SetFileIOPrefsLoader([](FileIOPrefs& p) { p.undoMemoryLimit = 100.0; });

  const auto tm = Clock::now();
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(1);
  for (int16_t op = 1; op <= kOps; ++op) {
    if (!NewOp(op)) Fail("making an operation");
    SetOpStatus(op, 2);
    SetOpInfo(op, info);
  }
  if (!SaveOpList()) Fail("saving the operation table");
  CommitUndoStates();

  const auto t0 = Clock::now();
  std::printf("%-36s %10.3f ms\n", "make and save the operations", Seconds(tm, t0) * 1e3);
  std::fflush(stdout);
  for (int i = 0; i < kSteps; ++i) {
    PushUndoState(5);
    KillOp(int16_t(kOps - i));
  }
  const auto t1 = Clock::now();
  const int64_t bytes = UndoHistoryBytes();
  const int32_t kept = UndoHistoryCount();
  int undone = 0;
  while (CanUndo()) {
    UndoLastStep();
    ++undone;
  }
  const auto t2 = Clock::now();
  int redone = 0;
  while (CanRedo()) {
    RedoNextStep();
    ++redone;
  }
  const auto t3 = Clock::now();

  std::printf("operations %d, steps recorded %d, undo limit %.0f MB\n", kOps, kSteps,
              double(UndoMemoryLimitBytes()) / 1048576.0);
  Report("record (push kind 5 + delete)", Seconds(t0, t1), kSteps);
  Report("undo all", Seconds(t1, t2), undone ? undone : 1);
  Report("redo all", Seconds(t2, t3), redone ? redone : 1);
  std::printf("history memory %lld bytes (%.1f KB per step), steps kept %d, undone %d, redone %d\n",
              static_cast<long long>(bytes), kept ? double(bytes) / kept / 1024.0 : 0.0, kept,
              undone, redone);

  CommitUndoStates();
  DisposeOpList();
  DisposeProcessList();
  ResetPathTables();
  CloseResFile(ref);
  refnums.docRefNum = -1;
  if (removeDir) fs::remove_all(dir);
  return 0;
}
