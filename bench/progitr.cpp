// Replay timings: a milling operation whose stored toolpath holds 1,000,000 hand-written
// features is replayed on the shipped 3-axis mill; prints steps per second and the memory used
// per feature.
//   bench_progitr [folder]   (default: a new folder under /tmp, removed at the end)
#include "bench/bench_support.h"
#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/partio/defaults_store.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/progitr/prog_itr.h"
#include "machine/workpieces/tg_table.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"

#include <cstring>
#include <fstream>
#include <unistd.h>
#include <string>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr const char* kProgram = "bench_progitr";
constexpr int32_t kFeatures = 1000000;

// Resident memory of the process in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-progitr", &removeDir);
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  if (!LoadOpList()) bench::Fail(kProgram, "loading the operation table");
  InstallOpAccessHooks();
  InstallOpLinkQueries();
  SetPartUnits(true);
  InstallMachineTableServices();
  QVTools::RegisterToolKinds();
  InstallToolTableServices();
  InstallInterOpMachineServices();

  CMachDef def;
  const std::string machine = std::string(KV_MACHINES_DIR) + "/mill_3axis.mtk";
  if (!def.read_from_file(machine.c_str())) bench::Fail(kProgram, "reading the 3-axis mill");
  SetCurrentMachineDef(def);
  if (QVTools::CreateMarskTool(1, QVTools::ToolType(1), "", nullptr) != 0) bench::Fail(kProgram, "making the tool");
  QVTools::GetTool(1)->SetTG(1);
  QVTools::GetTool(1)->SetTGPos(1);
  SetToolStatus(1, 2);

  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(0);
  info.setKind(1);
  info.set(OpInfoCut::kFeed, 100.0);
  if (!NewOp(1)) bench::Fail(kProgram, "making the operation");
  SetOpStatus(1, 2);
  SetOpInfo(1, info);
  SetOpTool(1, 1);

  const double before = ResidentBytes();
  const Clock::time_point w0 = Clock::now();
  {
    CPath p;
    if (!p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(1))), false, 1, 0))
      bench::Fail(kProgram, "opening the toolpath");
    CFeature f;
    f.set_type(kFeatLine);
    // A zig-zag of short lines over a 100 x 100 field.
    for (int32_t i = 0; i < kFeatures; ++i) {
      const double x = (i % 1000) * 0.1, y = (i / 1000) * 0.1;
      f.set_start(TPt3d{x, y, -0.1});
      f.set_end(TPt3d{x + 0.1, y + ((i % 1000) == 999 ? 0.1 : 0.0), -0.1});
      p.append(f);
    }
    p.close();
  }
  const Clock::time_point w1 = Clock::now();

  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  const Clock::time_point r0 = Clock::now();
  int64_t steps = 0;
  while (itr.Next()) ++steps;
  const Clock::time_point r1 = Clock::now();
  const double after = ResidentBytes();

  std::printf("features written        %12d in %9.3f s\n", kFeatures, Seconds(w0, w1));
  std::printf("steps replayed          %12lld in %9.3f s   %12.0f steps/s\n", static_cast<long long>(steps),
              Seconds(r0, r1), Seconds(r0, r1) > 0 ? double(steps) / Seconds(r0, r1) : 0.0);
  std::printf("memory per feature      %12.1f bytes\n", (after - before) / kFeatures);
  std::printf("replay time             %12.3f min\n", itr.GetTime());

  zmk_close_all_resfiles();
  if (removeDir) fs::remove_all(dir);
  return 0;
}
