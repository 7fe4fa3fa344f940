// Contour operations of one closed chain r(t) = 100 + 5 sin(16 t) mm sampled at 2,000 and at
// 20,000 lines; tool radius 3 mm, cut outside, allowance 0.5 mm, XY pass count 2 of step 1 mm,
// one depth cut, no leads. Ours: CreateContourOps for that process (three operations, offsets 5.5,
// 4.5 and 3.5 mm). Clipper1: ClipperOffset of the same polygon to the same three distances, with
// round joins and our tolerance as the arc tolerance, in integer units of 0.1 micrometre. Each side
// is timed three times, the best kept. Prints the vertices, both times and their ratio, and each
// side's 20,000 / 2,000 ratio.
//   bench_contour [folder]   (default: a new folder under /tmp)
#include <polyclipping/clipper.hpp>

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
#include "document/op_persist.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "pathdata/store/stored_path.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/geo_services.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"
#include "platform/memory.h"
#include "services/run_mode.h"
#include "services/text_files.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/contour/contour_ops.h"

namespace {

using bench::Clock;
using bench::Seconds;
namespace OC = OpInfoContour;

constexpr const char* kProgram = "bench_contour";
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 3.0, kAllowance = 0.5, kStep = 1.0, kTolerance = 0.001;
constexpr double kScale = 1e4;  // Clipper units per mm

struct Pt {
  double x, y;
};

std::vector<Pt> Wavy(int n) {
  std::vector<Pt> out;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * kPi * k / n, r = 100 + 5 * std::sin(16 * t);
    out.push_back({r * std::cos(t), r * std::sin(t)});
  }
  return out;
}

double ToolRadius(int32_t) { return kRadius; }
double NoCorner(int32_t) { return 0.0; }

GeoRef MakePoint(int16_t wg, const Pt& p) {
  trPoint r{};
  r.x = p.x;
  r.y = p.y;
  r.ref1 = r.ref2 = kNoGeoRef;
  return MakeGeoRef(CreatePoint(wg, r, false, false), kGeoPoint);
}

void Join(const GeoRef& point, const GeoRef& entity) {
  const int end = GetGeoConnect(point, 1).type == kGeoNone ? 1 : 2;
  SetGeoConnect(point, entity, end);
  SetGeoConnected(point, true);
}

// The chain as joined line entities; the first line is returned.
GeoRef MakeChain(int16_t wg, const std::vector<Pt>& pts) {
  std::vector<GeoRef> points;
  for (const Pt& p : pts) points.push_back(MakePoint(wg, p));
  GeoRef first{};
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const Pt a = pts[i], b = pts[(i + 1) % n];
    trLine r{};
    r.start[0] = a.x;
    r.start[1] = a.y;
    r.end[0] = b.x;
    r.end[1] = b.y;
    r.feed = 1;
    const GeoRef l = MakeGeoRef(CreateLine(wg, r, false, false), kGeoLine);
    SetGeoConnect(l, points[i], 1);
    SetGeoConnect(l, points[(i + 1) % n], 2);
    SetGeoConnected(l, true);
    Join(points[i], l);
    Join(points[(i + 1) % n], l);
    if (i == 0) first = l;
  }
  return first;
}

struct Result {
  double seconds = 0;
  long output = 0;  // features (ours) or vertices (Clipper)
  int passes = 0;
};

Result Ours(int16_t wg, const std::vector<Pt>& pts) {
  const GeoRef first = MakeChain(wg, pts);
  CSelectList& sel = GetGeoSelectList();
  sel.Clear(false);
  sel.Add(first, false);
  // The shape list the user edited: the loop, cut outside (right of its counter-clockwise run).
  Handle list = nullptr;
  BuildSelectedShapes(&list, true, false, false, false, true, false, false, false);
  std::vector<trShapeRec> recs = ShapeListRecords(list);
  if (list) DisposeHandle(list);
  if (recs.size() != 1) bench::Fail(kProgram, "tracing the chain");
  recs[0].sideCode = 1;
  Handle edited = NewShapeList(recs);
  SetCurrentShapeList(edited);
  sel.Add(first, false);

  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(1);
  info.set(OC::kClearanceHeight, 5.0);
  info.set(OC::kRetractHeight, 1.0);
  info.set(OC::kZTop, 0.0);
  info.set(OC::kZBottom, -1.0);
  info.set(OC::kCutDepth, 1.0);
  info.set(OC::kDepthCuts, uint16_t(1));
  info.set(OC::kOneDirection, uint8_t(1));
  info.set(OC::kXYOffset, kAllowance);
  info.set(OC::kXYPasses, int16_t(2));
  info.set(OC::kXYPassStep, kStep);
  info.set(OpInfoCommon::kTolerance, kTolerance);
  bench::MakeOnlyProcess(info);

  SetOpCreationAborted(false);
  std::vector<int16_t> ops;
  const auto t0 = Clock::now();
  CreateContourOps(ops);
  const auto t1 = Clock::now();
  Result r;
  r.seconds = Seconds(t0, t1);
  for (int16_t op : ops) {
    if (GetOpStoredStatus(op) == 2) ++r.passes;
    CPath p;
    if (p.open(0, GetOpDataIndex(op))) {
      r.output += p.count();
      p.close();
    }
    KillOp(op);
  }
  SetCurrentShapeList(nullptr);
  DisposeHandle(edited);
  return r;
}

Result Clipper(const std::vector<Pt>& pts) {
  ClipperLib::Path poly;
  for (const Pt& p : pts)
    poly.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(p.x * kScale)),
                                        ClipperLib::cInt(std::llround(p.y * kScale))));
  Result r;
  const auto t0 = Clock::now();
  for (int k = 2; k >= 0; --k) {
    ClipperLib::ClipperOffset offset(2.0, kTolerance * kScale);
    offset.AddPath(poly, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    offset.Execute(out, (kRadius + kAllowance + k * kStep) * kScale);
    for (const auto& path : out) r.output += long(path.size());
    r.passes += int(out.size());
  }
  r.seconds = Seconds(t0, Clock::now());
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-contour", &removeDir);
  bench::OpenWireframePart(dir, kProgram);
  SetCurPathCS(0);  // paths in the operation's coordinate system
  qvi_SetSilent(1);
  OpServiceHooks tools = GetOpServiceHooks();
  tools.getMTlRad = ToolRadius;
  tools.getMTlRadAtZero = ToolRadius;
  tools.getMTlCornerRad = NoCorner;
  SetOpServiceHooks(tools);
  const int16_t wg = GetCurWG();

  Result small[2];
  for (int vertices : {2000, 20000}) {
    // The best of three runs of each: the first run of a size also pays for growing the part's
    // tables.
    Result ours = Ours(wg, Wavy(vertices)), clip = Clipper(Wavy(vertices));
    for (int run = 1; run < 3; ++run) {
      const Result o = Ours(wg, Wavy(vertices)), c = Clipper(Wavy(vertices));
      if (o.seconds < ours.seconds) ours = o;
      if (c.seconds < clip.seconds) clip = c;
    }
    std::printf("%6d vertices: passes ours %d clipper %d; output ours %8ld features, clipper %8ld vertices; "
                "ours %8.3f s, clipper %8.3f s, ours/clipper %.2f\n",
                vertices, ours.passes, clip.passes, ours.output, clip.output, ours.seconds, clip.seconds,
                ours.seconds / clip.seconds);
    if (vertices == 2000) {
      small[0] = ours;
      small[1] = clip;
    } else {
      std::printf("  20,000 / 2,000 vertices: ours %.2f, clipper %.2f\n", ours.seconds / small[0].seconds,
                  clip.seconds / small[1].seconds);
    }
  }
  ResetPathTables();
  zmk_close_all_resfiles();
  if (removeDir) std::filesystem::remove_all(dir);
  return 0;
}
