// Sorting and deleting tools on a full part: 999 tools in reverse turret order and 16,000
// operations spread over them (or as many as the first argument says). Prints the time of the sort and of deleting 100 tools.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/processes.h"
#include "pathdata/store/path_tables.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

namespace {

double Seconds(bench::Clock::time_point since) { return bench::Seconds(since, bench::Clock::now()); }

}  // namespace

// The operation count can be given as the first argument (16,000 by default).
int main(int argc, char** argv) {
  const int32_t opCount = argc > 1 ? std::atoi(argv[1]) : kMaxOps;
  qvi_SetSilent(1);
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(nullptr, "bench-tools", &removeDir);
  bench::OpenScratchPart(dir + "/part.kvx", "bench_tool_table");
  LoadOpList();
  InitProcessList();
  QVTools::RegisterToolKinds();
  const auto start = std::chrono::steady_clock::now();
  for (int32_t n = 1; n <= 999; ++n) {
    if (QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr) != 0) return 1;
    QVTools::GetTool(n)->SetTG(1);
    QVTools::GetTool(n)->SetTGPos(1000 - n);
  }
  std::printf("set up 999 tools: %.3f s\n", Seconds(start));
  std::fflush(stdout);
  trOpInfo info{};
  for (int16_t op = 1; op <= opCount && op <= kMaxOps; ++op) {
    if (!NewOp(op)) return 1;
    SetOpStatus(op, 2);
    SetOpInfo(op, info);
    SetOpTool(op, int16_t(1 + op % 999));
  }
  std::printf("set up %d operations: %.3f s\n", int(opCount), Seconds(start));
  std::fflush(stdout);
  auto t0 = std::chrono::steady_clock::now();
  SortTools(0, nullptr);
  std::printf("sort 999 tools: %.3f s\n", Seconds(t0));
  std::fflush(stdout);
  const bool sorted = QVTools::GetTool(1)->GetTGPos() == 1 && QVTools::GetTool(999)->GetTGPos() == 999;
  t0 = std::chrono::steady_clock::now();
  for (int32_t n = 1; n <= 100; ++n) DeleteTool(n * 9);
  std::printf("delete 100 tools: %.3f s\n", Seconds(t0));
  QVTools::ClearPartTools();
  ResetToolTable();
  DisposeOpList();
  DisposeProcessList();
  ResetPathTables();
  zmk_close_all_resfiles();
  if (removeDir) std::filesystem::remove_all(dir);
  return sorted ? 0 : 1;
}
