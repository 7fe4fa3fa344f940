// Operation table timings: a part with 16,000 operations made from 99 processes saved as one
// process group. Times the group save, creating the operations, saving the part, reopening it
// (operation table and group upkeep), reopening the group into the process list, and copying
// every operation's information record out.
//   bench_operations [folder]   (default: a new folder under /tmp, removed at the end)
#include "bench/bench_support.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "pathdata/store/path_tables.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

[[noreturn]] void Fail(const char* what) { bench::Fail("bench_operations", what); }

// Neither load call is passed the file, so docRefNum is set before them. Failures end the program,
// so a returned ref is always 1 or more; the caller keeps it for UpdateResFile and CloseResFile.
int16_t OpenPart(const std::string& path) {
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  if (ref < 1) Fail("opening the part");
  refnums.docRefNum = ref;
  if (LoadPathTables() != noErr) Fail("loading the path tables");
  if (!LoadOpList()) Fail("loading the operation table");
  ResetProcessGroups();
  return ref;
}

void Report(const char* what, double s, double per) {
  std::printf("%-44s %9.3f ms", what, s * 1e3);
  if (per > 0) std::printf("   %8.3f us each", s * 1e6 / per);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-ops", &removeDir);
  const std::string path = dir + "/bench.kvx";
  createresfile(path.c_str());
  int16_t ref = OpenPart(path);

  constexpr int16_t kProcesses = 99;
  constexpr int16_t kOps = 16000;

  // 99 processes of every kind, each with a little custom data.
  for (int16_t n = 1; n <= kProcesses; ++n) {
    trOpInfo info{};
    // The sum wraps at 256: process 99 starts at 3069, stored as 253. Since 31 is odd, no two of
    // the 99 processes start with the same byte. The fill covers the whole record, so the setters
    // must come after it.
    for (int i = 0; i < kOpInfoSize; ++i) info.bytes[i] = uint8_t(n * 31 + i);
    info.setMachineType(n % 3 == 0 ? 1 : 0);
    info.setKind(n % 5);
    info.setCustomName("");
    // Without this, a type 1 record would keep whatever the fill pattern left in kChained.
    if (info.machineType() == 1) info.set(OpInfoLathe::kChained, uint8_t(0));
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, int16_t(1 + n % 20));
    SetProcessOpInfo(n, info);
    // Lengths run from 8 to 31 and letters wrap after z: process 25 gets nine z's, process 26 ten
    // a's.
    const std::string plain(size_t(8 + n % 24), char('a' + n % 26));
    SetProcessCustomData(n, int32_t(plain.size()), plain.data());
  }
  // This id is stamped on every operation below and is used again to reopen the group after the
  // part has been closed.
  const int16_t group = GetCurrentGroupId();
  auto t0 = Clock::now();
  SaveProcessGroup();
  auto t1 = Clock::now();
  Report("save the process group (99 processes)", Seconds(t0, t1), 0);

  // 16,000 operations, each made from one process of the group.
  t0 = Clock::now();
  for (int16_t op = 1; op <= kOps; ++op) {
    // Operations 1 to 99 use processes 1 to 99 and operation 100 starts again at 1. After 161 full
    // rounds, operation 16000 lands on process 61.
    const int16_t n = int16_t(1 + (op - 1) % kProcesses);
    trOpInfo info;
    GetProcessOpInfo(&info, n);
    if (!NewOp(op)) Fail("NewOp");
    SetOpStatus(op, 2);
    SetOpInfo(op, info);
    SetOpTool(op, GetProcessTool(n));
    SetOpProcessID(op, group);
    SetOpProcessItem(op, GetProcessItem(n));
  }
  t1 = Clock::now();
  Report("create 16,000 operations", Seconds(t0, t1), kOps);
  StartGroupAfterCreate();

  t0 = Clock::now();
  // Pruning and compacting come before SaveOpList so that their cost and their effect are both
  // part of the timed save.
  PruneProcessResources();
  CompactOpSlots();
  if (!SaveOpList()) Fail("SaveOpList");
  UpdateResFile(ref);
  if (ResError() != noErr) Fail("UpdateResFile");
  t1 = Clock::now();
  Report("save the part (prune, compact, table, write)", Seconds(t0, t1), 0);
  std::printf("%-44s %9.1f MB\n", "part file size",
              double(fs::file_size(path)) / (1024.0 * 1024.0));

  // The in-memory lists and tables are dropped before the file is closed, so the timed reopen
  // below starts from the file.
  DisposeOpList();
  DisposeProcessList();
  DisposeProcessGroups();
  ResetPathTables();
  CloseResFile(ref);
  refnums.docRefNum = -1;

  t0 = Clock::now();
  ref = OpenPart(path);
  t1 = Clock::now();
  Report("reopen the part (table and group upkeep)", Seconds(t0, t1), 0);

  t0 = Clock::now();
  OpenProcessGroup(group);
  t1 = Clock::now();
  int loaded = 0;
  // Status 2 is what the fill loop gave each process, so the count reaches 99 only if all of them
  // were restored.
  for (int16_t n = 1; n <= kProcesses; ++n) loaded += GetProcessStatus(n) == 2;
  Report("reopen the group", Seconds(t0, t1), 0);
  if (loaded != kProcesses) {
    std::fprintf(stderr, "bench_operations: %d of 99 processes came back\n", loaded);
    return 1;
  }

  t0 = Clock::now();
  uint64_t sum = 0;
  trOpInfo info;
  for (int16_t op = 1; op <= kOps; ++op) {
    GetOpInfo(&info, op);
    // The index moves through the record as op grows, and the printed sum keeps the copies from
    // being optimised away.
    sum += info.bytes[op % kOpInfoSize] + uint64_t(info.kind());
  }
  t1 = Clock::now();
  Report("GetOpInfo of every operation", Seconds(t0, t1), kOps);
  std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sum));

  DisposeOpList();
  DisposeProcessList();
  DisposeProcessGroups();
  ResetPathTables();
  CloseResFile(ref);
  refnums.docRefNum = -1;
  if (removeDir) fs::remove_all(dir);
  return 0;
}
