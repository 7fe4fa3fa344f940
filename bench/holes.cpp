// Drilling timings: 20,000 selected points through CreateDrillOp, then each step on its own —
// the hole list, the pattern, the hole regions and the rebuilt toolpath — with holes per second.
//   bench_holes [folder]   (default: a new folder under /tmp, removed at the end)
#include "bench/bench_support.h"
#include "bench/wireframe_part.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/opcreate/creation_state.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/geo_services.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/store/op_paths.h"
#include "platform/memory.h"
#include "services/text_files.h"
#include "toolpaths/holes/drill_op.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr const char* kProgram = "bench_holes";
constexpr int32_t kHoles = 20000;

// A time too short for the clock to measure prints a rate of 0 instead of dividing by zero.
void Report(const char* what, double s, int32_t holes) {
  std::printf("%-36s %9.3f ms   %12.0f holes/s\n", what, s * 1e3, s > 0 ? holes / s : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-holes", &removeDir);

  bench::OpenWireframePart(dir, kProgram);

  // A grid of points at two levels, every one selected.
  const int16_t wg = GetCurWG();
  CSelectList& sel = GetGeoSelectList();
  // The points fill 200 columns by 100 rows at unit spacing, and each seventh lies lower: point
  // 4,207 is at x 7, y 21, z -0.5.
  for (int32_t i = 0; i < kHoles; ++i) {
    trPoint p{};
    p.x = double(i % 200);
    p.y = double(i / 200);
    p.z = (i % 7) == 0 ? -0.5 : 0.0;
    p.ref1 = p.ref2 = kNoGeoRef;
    // CreatePoint gives a slot number, which is joined with the entity type to form the reference
    // the selection list holds.
    sel.Add(MakeGeoRef(CreatePoint(wg, p, false, false), kGeoPoint), false);
  }

  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(0);
  info.set(OpInfoDrill::kCycle, int32_t(1));
  info.set(OpInfoCommon::kClearance0, 1.0);
  info.set(OpInfoCommon::kClearance1, 0.1);
  info.set(OpInfoMill::kBottomZ, -1.0);
  // The slot is made before its status, tool and settings are filled in; CreateDrillOp is then
  // given the same process number, 1.
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 1);
  SetProcessOpInfo(1, info);

  Clock::time_point t0 = Clock::now();
  const int16_t op = CreateDrillOp(1, nullptr, nullptr, nullptr);
  Clock::time_point t1 = Clock::now();
  // The checks come after t1, so they are not part of the timing.
  if (op <= 0 || GetOpStatus(op) != 2) bench::Fail(kProgram, "CreateDrillOp");
  Report("CreateDrillOp, whole", Seconds(t0, t1), kHoles);

  // BuildHoleList fills this vector and WriteDrillPattern reads it, so the hole list has to be
  // built before the pattern.
  std::vector<HoleRecord> holes;
  t0 = Clock::now();
  const int32_t n = BuildHoleList(op, nullptr, holes, nullptr, nullptr, nullptr);
  t1 = Clock::now();
  // Each selected point must give one hole. A dropped or merged point ends the run, as the rates
  // would otherwise describe less work than stated.
  if (n != kHoles) bench::Fail(kProgram, "BuildHoleList");
  Report("hole list", Seconds(t0, t1), n);

  t0 = Clock::now();
  if (!WriteDrillPattern(op, holes)) bench::Fail(kProgram, "WriteDrillPattern");
  t1 = Clock::now();
  Report("pattern", Seconds(t0, t1), n);

  t0 = Clock::now();
  BuildDrillHoleRegions(op);
  t1 = Clock::now();
  Report("hole regions", Seconds(t0, t1), n);

  t0 = Clock::now();
  // This step works on the operation made by CreateDrillOp, so it times a rebuild and not a first
  // build.
  if (!RebuildOpPath(op)) bench::Fail(kProgram, "RebuildOpPath");
  t1 = Clock::now();
  Report("RebuildOpPath", Seconds(t0, t1), n);

  // The selection refers to points of the part, so it is emptied before the tables behind them are
  // released.
  sel.Clear(false);
  DisposeOpList();
  DisposeProcessList();
  ResetPathTables();
  ReleaseWGTable();
  zmk_close_all_resfiles();
  // The files are closed by now, so the global must no longer hold the old reference number.
  refnums.docRefNum = -1;
  if (removeDir) {
    // A folder that cannot be removed sets the error code instead of throwing, and the benchmark
    // still returns 0.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return 0;
}
