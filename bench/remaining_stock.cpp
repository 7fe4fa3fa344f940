// The stock left at a process's depths after earlier operations: a 500 x 250 x 6 mm stock box
// with 50 earlier pocket operations of a 10 mm cutter laid out on a 10 x 5 grid over it (each
// with its cut regions stored at five levels: a 36 x 36 pocket round a 16 x 16 island), and a
// process cut at 20 depths. GetRemainingStockRegions runs with the box test of the group
// subtraction and again without it (the fastest of three runs of each); the program prints
// subtractions per second, the share of groups the box test skipped, the ratio of the two times
// and whether the two results are equal, level by level (shape counts, and areas within 1e-9
// relative). It runs once with the stock over the whole grid and once with the stock cut to the
// grid's left half, where the box test skips the operations off it. Areas are computed from the
// loops directly (shoelace sums, arcs by their circular segments). It exits 1 when they differ.
//   bench_remaining_stock [folder]   (default: a new folder under /tmp, removed at the end)
#include "bench/bench_support.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/partio/defaults_store.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/adv3d/remaining_stock.h"
#include "toolpaths/pocket/region_offset.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr const char* kProgram = "bench_remaining_stock";
constexpr int kColumns = 10;
constexpr int kRows = 5;
constexpr double kCell = 50;          // mm; one operation per cell
constexpr double kPocket = 36;        // the pocket's side, centred in its cell
constexpr double kIsland = 16;        // the island left standing in it
constexpr double kToolRadius = 5;     // a 10 mm cutter
constexpr int kCutLevels = 5;         // each pocket cut at -1 .. -5
constexpr int kDepths = 20;           // the process at -0.25 .. -5.0
constexpr int16_t kProcess = 1;
constexpr int16_t kProcessOp = kColumns * kRows + 1;

double ToolRadius(int32_t tool) { return tool == 1 ? kToolRadius : 0.0; }

CPathRgn Square(double cx, double cy, double side, double z) {
  const double h = side / 2;
  CPathRgn r(1, z);
  r.add_box_shape(CBox3d{{cx + h, cy + h, z}, {cx - h, cy - h, z}}, 0, true);
  return r;
}

// A pocket round an island, one region per cut level.
void StoreCuts(int16_t op, double cx, double cy) {
  CRgnContainer* c = nullptr;
  OpenRgnPath(&c, 4, GetOpDataIndex(op), 1, false);
  if (!c) bench::Fail(kProgram, "opening an operation's cut regions");
  for (int k = 1; k <= kCutLevels; ++k) {
    const double z = -double(k);
    CPathRgn r = Square(cx, cy, kPocket, z);
    const double h = kIsland / 2;
    r.add_box_shape(CBox3d{{cx + h, cy + h, z}, {cx - h, cy - h, z}}, 0, false);
    r.shapes()[1].outer = 0;
    RgnContainerAdd(c, r);
  }
  CloseRgnPath(&c);
}

void MakeOp(int16_t op, int16_t cs, int16_t id, int16_t item) {
  if (!NewOp(op)) bench::Fail(kProgram, "making an operation");
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(2);
  SetOpStatus(op, 2);
  SetOpInfo(op, info);
  SetOpTool(op, 1);
  SetOpProcessID(op, id);
  SetOpProcessItem(op, item);
  SetOpCS(op, cs);
}

// Signed area of one loop: counter-clockwise positive, arcs by the segment beyond their chord.
double ShapeArea(CPathRgn& r, int32_t i) {
  const CPathShape& s = r.shapes()[size_t(i)];
  double a = 0;
  CFeature f;
  for (int32_t k = s.first; k <= s.last; ++k) {
    if (!r.path()->get(k, f)) continue;
    const TPt3d p = f.start(), q = f.end();
    a += (p.x * q.y - q.x * p.y) / 2;
    if (f.type == kFeatCircle) {
      const FeatCircle& c = f.u.std_feat.feat_type.acircle;
      const double a0 = std::atan2(p.y - c.centre[1], p.x - c.centre[0]);
      const double a1 = std::atan2(q.y - c.centre[1], q.x - c.centre[0]);
      double sweep = c.direction == 1 ? a1 - a0 : a0 - a1;
      while (sweep <= 1e-12) sweep += 2 * M_PI;
      const double seg = c.radius * c.radius / 2 * (sweep - std::sin(sweep));
      a += c.direction == 1 ? seg : -seg;
    }
  }
  return a;
}

// Outer loops add their area, islands take theirs away, whatever their direction.
double RegionArea(CPathRgn& r) {
  double a = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    const double s = std::fabs(ShapeArea(r, i));
    a += r.shapes()[size_t(i)].outer ? s : -s;
  }
  return a;
}

struct Level {
  double z = 0;
  int32_t shapes = 0;
  double area = 0;
};

struct RunResult {
  std::vector<Level> levels;
  double wall = 0, cpu = 0;
  RemainingStockCounters counters;
  uint16_t status = 0;
};

RunResult Run(const std::vector<double>& depths, int16_t cs, bool boxTest) {
  GetRemainingStockSwitches().boxTest = boxTest;
  GetRemainingStockCounters() = RemainingStockCounters{};
  CRgnContainer* set = nullptr;
  OpenRgnPath(&set, 2, -1, 1, true);
  std::vector<double> list = depths;
  RunResult out;
  const auto t0 = Clock::now();
  const double c0 = bench::ThreadCpuSeconds();
  out.status = GetRemainingStockRegions(kProcess, kProcessOp, cs, 1, list, &set);
  out.cpu = bench::ThreadCpuSeconds() - c0;
  out.wall = Seconds(t0, Clock::now());
  out.counters = GetRemainingStockCounters();
  for (auto& held : set->regions) {
    if (!held) continue;
    out.levels.push_back(Level{held->z(), held->shape_count(), RegionArea(*held)});
  }
  CloseRgnPath(&set);
  GetRemainingStockSwitches() = RemainingStockSwitches{};
  return out;
}

bool SameLevels(const RunResult& a, const RunResult& b) {
  if (a.levels.size() != b.levels.size()) {
    std::printf("level counts differ: %zu and %zu\n", a.levels.size(), b.levels.size());
    return false;
  }
  bool same = true;
  for (size_t i = 0; i < a.levels.size(); ++i) {
    const Level &p = a.levels[i], &q = b.levels[i];
    const double scale = std::max(std::fabs(p.area), std::fabs(q.area));
    if (p.z != q.z || p.shapes != q.shapes || std::fabs(p.area - q.area) > 1e-9 * scale) {
      std::printf("level %zu differs: z %g / %g, %d / %d shapes, area %.12g / %.12g\n", i, p.z, q.z, p.shapes,
                  q.shapes, p.area, q.area);
      same = false;
    }
  }
  return same;
}

// Three runs of each, alternating, after one untimed run that warms the caches; the fastest of
// each is reported, as the machine is shared. True when the two agree and hold every level.
bool Measure(const std::vector<double>& depths, int16_t cs, double width, double height, int inside) {
  Run(depths, cs, true);
  RunResult on, off;
  for (int rep = 0; rep < 3; ++rep) {
    RunResult a = Run(depths, cs, true);
    if (rep == 0 || a.cpu < on.cpu) on = a;
    RunResult b = Run(depths, cs, false);
    if (rep == 0 || b.cpu < off.cpu) off = b;
    if (!SameLevels(a, on) || !SameLevels(b, off)) bench::Fail(kProgram, "repeating a run");
  }

  // What the levels must hold: every depth lies at or above the lowest cut, so each level loses
  // the pockets on the stock grown by the radius (less the tolerance, for pockets), their islands shrunk
  // by it staying stock.
  const double grown = kPocket * kPocket + 4 * kPocket * (kToolRadius - 1.000001 * xAccuracy) +
                       M_PI * std::pow(kToolRadius - 1.000001 * xAccuracy, 2);
  const double island = std::pow(std::max(0.0, kIsland - 2 * (kToolRadius - 1.000001 * xAccuracy)), 2);
  const double expected = width * height - inside * (grown - island);

  std::printf("stock %g x %g, %d earlier pocket operations of %d cut levels (%d of them on the stock), %d depths, "
              "tool radius %g mm\n", width, height, kColumns * kRows, kCutLevels, inside, kDepths, kToolRadius);
  for (const RunResult* r : {&on, &off}) {
    const char* name = r == &on ? "box test on " : "box test off";
    const double share = r->counters.groups > 0 ? double(r->counters.skipped) / double(r->counters.groups) : 0.0;
    std::printf(
        "%s: status %u, %zu levels, %lld groups, %lld skipped (%.1f %%), %lld subtractions, %lld retried, %lld kept; "
        "%.3f s wall, %.3f s cpu, %.0f subtractions/s (cpu)\n",
        name, unsigned(r->status), r->levels.size(), (long long)r->counters.groups, (long long)r->counters.skipped,
        100 * share, (long long)r->counters.subtractions, (long long)r->counters.retried,
        (long long)r->counters.kept, r->wall, r->cpu, r->cpu > 0 ? double(r->counters.subtractions) / r->cpu : 0.0);
  }
  std::printf("ratio of the times (off / on, cpu): %.3f\n", on.cpu > 0 ? off.cpu / on.cpu : 0.0);
  const bool same = SameLevels(on, off);
  std::printf("results equal level by level (shape counts, areas within 1e-9 relative): %s\n", same ? "yes" : "NO");
  double worst = 0;
  for (const Level& l : on.levels) worst = std::max(worst, std::fabs(l.area - expected) / expected);
  std::printf("area per level %.6f mm2 (closed form %.6f), largest relative deviation %.2e\n",
              on.levels.empty() ? 0.0 : on.levels.front().area, expected, worst);

  return same && on.status == 0 && off.status == 0 && on.levels.size() == depths.size() && worst < 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-remaining-stock", &removeDir);

  // A mill with one work piece, in a millimetre part.
  SetMachineDefHooks(MachineDefHooks{});
  InstallMachineTableServices();
  ClearCustomSettings();
  ResetWPCarryDefaults();
  SetPartUnits(false);
  CMachDef mill;
  SetMachText(mill.machine_name, "mill");
  CWPDef wp(1);
  wp.set_parent("");
  mill.add_component(wp);
  CAxisDef z("Z", CAxisDef::kLinear, 2, {0, 0, 1});
  z.set_parent("");
  mill.add_axis(z);
  SetCurrentMachineDef(mill);
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  if (!LoadWorkgroupTable()) bench::Fail(kProgram, "loading the workgroup table");
  if (!LoadOpList()) bench::Fail(kProgram, "loading the operation table");
  InstallRegionEngineHooks();
  InstallOpAccessHooks();
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.getMTlRad = &ToolRadius;
  hooks.getToolStatus = [](int32_t tool) { return tool == 1 ? int32_t(2) : int32_t(0); };
  SetOpServiceHooks(hooks);
  const double width = kColumns * kCell, height = kRows * kCell;
  if (!SetWPStockBox(1, 0, CBox3d{{width, height, 0}, {0, 0, -6}})) bench::Fail(kProgram, "setting the stock box");
  InitProcessList();
  const int16_t cs = WPStdCS(1, kStdXY);

  // The earlier operations, each of its own process item; then the one made for the process.
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kColumns; ++col) {
      const int16_t op = int16_t(row * kColumns + col + 1);
      MakeOp(op, cs, 1, op);
      StoreCuts(op, (col + 0.5) * kCell, (row + 0.5) * kCell);
    }
  MakeOp(kProcessOp, cs, 2, 0);

  // A pocket process on the selection as it lies, subtracting what came before it at the
  // tool's full radius.
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(2);
  info.set(OpInfoField<uint8_t>{3522}, uint8_t(1));
  info.set(OpInfoCut::kUseSelectionAsIs, uint8_t(1));
  info.set(OpInfoField<uint8_t>{3204}, uint8_t(1));
  info.set(OpInfoCut::kPocketType, int32_t(1));
  NewProcessSlot(kProcess);
  SetProcessStatus(kProcess, 2);
  SetProcessTool(kProcess, 1);
  SetProcessOpInfo(kProcess, info);
  if (!ProcessUsesMatRemoved(kProcess)) bench::Fail(kProgram, "setting the process up");

  std::vector<double> depths;
  for (int k = 1; k <= kDepths; ++k) depths.push_back(-0.25 * k);

  // The grid over the whole stock, and again with the stock cut to the left half of the grid,
  // so that the operations of the right half lie off it: there the box test has work to skip.
  bool ok = true;
  for (const int stockColumns : {kColumns, kColumns / 2}) {
    const double stockWidth = stockColumns * kCell;
    if (!SetWPStockBox(1, 0, CBox3d{{stockWidth, height, 0}, {0, 0, -6}}))
      bench::Fail(kProgram, "setting the stock box");
    ok = Measure(depths, cs, stockWidth, height, stockColumns * kRows) && ok;
  }
  GetRemainingStockSwitches() = RemainingStockSwitches{};
  SetOpServiceHooks(OpServiceHooks{});
  DisposeProcessList();
  DisposeProcessGroups();
  DisposeOpList();
  ResetPathTables();
  ReleaseWGTable();
  CloseResFile(refnums.docRefNum);
  refnums.docRefNum = -1;
  SetCurrentMachineDef(CMachDef{});
  if (removeDir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return ok ? 0 : 1;
}
