// Concentric offset pocket of one Z level on a wavy boundary r(t) = 100 + 5 sin(16 t) mm, sampled
// at 2,000, 8,000 and 32,000 vertices, without islands and with 25 round islands (128 vertices, radius
// 5 mm, on a 5 x 5 grid of 30 mm pitch); tool radius 3 mm, stepover 2.4 mm, no allowances.
// Ours: the region set of the loops and its rings as the advanced pass step makes them, each level
// offset from the one before, until nothing is left. Clipper1 on the same polygons in integer
// micrometres with round joins: the first pass offset by -3 mm, each further pass by -2.4 mm
// from the previous one, until empty; boost.geometry the same series of buffers of negative
// distance with round joins. Prints per case the vertices, islands, rings of each, output features
// (ours) and vertices (Clipper, boost), the three times and ours against the others with the
// target, and for each the time exponent from 8,000 to 32,000 vertices. The whole-operation column runs
// the advanced pocket's pass step on the same loops (levels, pass records, their finishing
// steps) and makes the operations from the records; it prints the records, operations and
// toolpath features made and the time.
//   bench_pocket [folder]   (default: a new folder under /tmp)
#include <polyclipping/clipper.hpp>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/wireframe_part.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/run_mode.h"
#include "toolpaths/pocket/level_regions.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pass_step.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/pocket_toolpath.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/pocket/pocket_fields.h"

namespace {

using bench::Clock;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 3.0, kStep = 2.4;

struct Pt {
  double x, y;
};
using Loop = std::vector<Pt>;

Loop Wavy(int n) {
  Loop out;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * kPi * k / n, r = 100 + 5 * std::sin(16 * t);
    out.push_back({r * std::cos(t), r * std::sin(t)});
  }
  return out;
}

Loop Disc(double cx, double cy, double r, int n) {  // clockwise: an island
  Loop out;
  for (int k = 0; k < n; ++k) {
    const double t = -2 * kPi * k / n;
    out.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  return out;
}

std::vector<Loop> Pocket(int vertices, bool islands) {
  std::vector<Loop> loops{Wavy(vertices)};
  if (islands)
    for (int i = -2; i <= 2; ++i)
      for (int j = -2; j <= 2; ++j) loops.push_back(Disc(30.0 * i, 30.0 * j, 5, 128));
  return loops;
}

CFeature Line(const Pt& a, const Pt& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start({a.x, a.y, 0});
  f.set_end({b.x, b.y, 0});
  return f;
}

double ToolRadius(int32_t) { return kRadius; }

struct Result {
  int rings = 0;
  long output = 0;
  double seconds = 0;
};

// One region per loop, in a new path.
void LoadLoops(const std::vector<Loop>& loops, trPockShapes& set) {
  if (!set.open_path()) bench::Fail("bench_pocket", "opening the region path");
  for (const Loop& l : loops) {
    trShape& s = AppendDefaultRegion(set.shapes);
    s.first = set.path.count();
    for (size_t k = 0; k < l.size(); ++k) set.path.append(Line(l[k], l[(k + 1) % l.size()]));
    s.last = set.path.count() - 1;
  }
}

Result Ours(const std::vector<Loop>& loops) {
  trPockShapes set;
  LoadLoops(loops, set);
  trOpInfo info;
  std::memset(&info, 0, sizeof info);
  info.setMachineType(0);
  info.setKind(2);
  info.set(OpInfoPocket::kStepOver, kStep);
  info.set(OpInfoPocket::kOffsetRegions, uint8_t(1));  // round corners
  const auto t0 = Clock::now();
  NestRegions(set.shapes, set.path, RegionDirections(set.shapes, set.path), true);
  if (!GenerateLevelsWithFallback(set, kRadius, 0, 0, info, nullptr, 1, 0, 0, false, false))
    bench::Fail("bench_pocket", "the offset levels");
  Result r;
  r.seconds = bench::Seconds(t0, Clock::now());
  for (size_t k = 1; k < set.levels.size(); ++k)
    for (int32_t i = set.levels[k].first; i <= set.levels[k].last; ++i)
      if (set.valid_shape(i) && set.shape(i).has_features()) {
        ++r.rings;
        r.output += set.shape(i).last - set.shape(i).first + 1;
      }
  set.clear();
  return r;
}

struct Whole {
  int records = 0;
  int ops = 0;
  long features = 0;
  double seconds = 0;
};

// The whole operation of an advanced pocket on the loops: the pass step of the level and the
// operations made from its records.
Whole WholeOperation(const std::vector<Loop>& loops) {
  trPockShapes set;
  LoadLoops(loops, set);
  NestRegions(set.shapes, set.path, RegionDirections(set.shapes, set.path), true);
  MarkAllShapesDone(set.shapes);  // the boundary regions of a level are never cut themselves
  trOpInfo info;
  std::memset(&info, 0, sizeof info);
  info.setMachineType(0);
  info.setKind(2);
  info.set(OpInfoCut::kPocketType, int32_t(1));
  info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(1));
  info.set(OpInfoPocket::kStepOver, kStep);
  info.set(OpInfoPocket::kNumCuts, uint16_t(1));
  bench::MakeOnlyProcess(info);
  trPassList list;
  std::vector<int16_t> slots, ops;
  const auto t0 = Clock::now();
  RunPocketPassStep(set.shapes, set.path, kRadius, 0, 0, 1, info, 0, nullptr, 1, 0, list);
  CreateOpsFromPassRecords(list, 1, slots);
  Whole w;
  w.seconds = bench::Seconds(t0, Clock::now());
  w.records = int(list.size());
  OpSlotsToOpList(slots, ops);
  w.ops = int(ops.size());
  for (int16_t op : ops) {
    CPath p;
    if (p.open(0, GetOpDataIndex(op))) {
      w.features += p.count();
      p.close();
    }
    KillOp(op);
  }
  for (trEntryHole& r : list) FreeLoopTreeNode(r);
  set.clear();
  return w;
}

Result Clipper(const std::vector<Loop>& loops) {
  using namespace ClipperLib;
  Paths in;
  for (const Loop& l : loops) {
    Path p;
    for (const Pt& q : l) p.push_back(IntPoint(cInt(std::llround(q.x * 1000)), cInt(std::llround(q.y * 1000))));
    in.push_back(p);
  }
  Result r;
  const auto t0 = Clock::now();
  Paths current = in;
  double d = -kRadius * 1000;
  for (;;) {
    ClipperOffset o;
    o.ArcTolerance = 1;  // a micrometre, the tolerance ours works to
    o.AddPaths(current, jtRound, etClosedPolygon);
    Paths next;
    o.Execute(next, d);
    if (next.empty()) break;
    r.rings += int(next.size());
    for (const Path& p : next) r.output += long(p.size());
    current.swap(next);
    d = -kStep * 1000;
  }
  r.seconds = bench::Seconds(t0, Clock::now());
  return r;
}

// boost.geometry on the same polygons: the same series of insets by buffers of negative distance
// with round joins, the circles cut within a micrometre.
namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt>;
using BMulti = bg::model::multi_polygon<BPoly>;

int CirclePoints(double d) {
  return std::max(8, int(std::ceil(kPi / std::acos(1 - 0.001 / d))));
}

Result Boost(const std::vector<Loop>& loops) {
  BMulti current;
  current.resize(1);
  for (size_t k = 0; k < loops.size(); ++k) {
    bg::model::ring<BPt> ring;
    for (const Pt& q : loops[k]) ring.push_back(BPt(q.x, q.y));
    if (k == 0) current[0].outer() = ring;
    else current[0].inners().push_back(ring);
  }
  bg::correct(current);
  Result r;
  const auto t0 = Clock::now();
  double d = kRadius;
  for (;;) {
    const int n = CirclePoints(d);
    BMulti next;
    bg::buffer(current, next, bg::strategy::buffer::distance_symmetric<double>(-d),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(n),
               bg::strategy::buffer::end_round(n), bg::strategy::buffer::point_circle(n));
    if (next.empty()) break;
    for (const BPoly& p : next) {
      r.rings += 1 + int(p.inners().size());
      r.output += long(p.outer().size());
      for (const auto& in : p.inners()) r.output += long(in.size());
    }
    current.swap(next);
    d = kStep;
  }
  r.seconds = bench::Seconds(t0, Clock::now());
  return r;
}

// Pocket rings at most this many times Clipper1's time at every size.
constexpr double kMaxClipperRatio = 0.8;

}  // namespace

int main(int argc, char** argv) {
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-pocket", &removeDir);
  bench::OpenWireframePart(dir, "bench_pocket");
  qvi_SetSilent(1);
  InstallRegionEngineHooks();
  InstallPocketEngineHooks();
  XAccuracyScope tol(0.001);
  SetCurOpCS(0);
  SetCurPathCS(0);
  gPollAbort = 0;
  OpServiceHooks ops = GetOpServiceHooks();
  ops.getMTlRad = ToolRadius;
  SetOpServiceHooks(ops);

  for (bool islands : {false, true}) {
    Result first[3];
    const int sizes[] = {2000, 8000, 32000};
    for (int vertices : sizes) {
      const std::vector<Loop> loops = Pocket(vertices, islands);
      SetOpCreationAborted(false);
      const Result ours = Ours(loops);
      const Result clip = Clipper(loops);
      const Result boost = Boost(loops);
      const double ratio = ours.seconds / clip.seconds;
      std::printf(
          "%6d vertices, %2d islands: rings ours %4d clipper %4d boost %4d; output ours %8ld features, clipper %8ld "
          "vertices, boost %8ld vertices; ours %8.3f s, clipper %8.3f s, boost %8.3f s; ours/clipper %.2f "
          "[%s <= %.1f], ours/boost %.2f\n",
          vertices, islands ? 25 : 0, ours.rings, clip.rings, boost.rings, ours.output, clip.output, boost.output,
          ours.seconds, clip.seconds, boost.seconds, ratio, ratio <= kMaxClipperRatio ? "met" : "NOT met",
          kMaxClipperRatio, ours.seconds / boost.seconds);
      if (ours.rings == 0) std::printf("  ours made no ring: its times say nothing\n");
      SetOpCreationAborted(false);
      const Whole whole = WholeOperation(loops);
      std::printf("  whole operation: %d pass records, %d operations, %ld toolpath features, %8.3f s\n",
                  whole.records, whole.ops, whole.features, whole.seconds);
      if (vertices == sizes[1]) {
        first[0] = ours;
        first[1] = clip;
        first[2] = boost;
      } else if (vertices == sizes[2]) {
        const double span = std::log(double(sizes[2]) / sizes[1]);
        std::printf("  time exponent from %d to %d vertices: ours %.2f, clipper %.2f, boost %.2f\n", sizes[1],
                    sizes[2], std::log(ours.seconds / first[0].seconds) / span,
                    std::log(clip.seconds / first[1].seconds) / span, std::log(boost.seconds / first[2].seconds) / span);
      }
    }
  }
  ResetPathTables();
  zmk_close_all_resfiles();
  if (removeDir) std::filesystem::remove_all(dir);
  return 0;
}
