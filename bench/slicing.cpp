// The slicing kernel's speed on a triangle mesh of 115,200 triangles: a smooth height field of
// 240 x 240 cells over 200 x 200 mm, closed by walls and a floor, cut with a ball of radius 5 mm
// at tolerance 0.01 mm on 100 levels from the top down to the floor. The reference is a plain
// loop that cuts every raw triangle with every level plane and keeps the crossing segments.
//
// Usage: bench_slicing [levels]
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "document/opcreate/debug_switches.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/mesh_body.h"
#include "solids/bi/testkit/testkit.h"
#include "toolpaths/nckernel/nc_facets.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/nckernel/nc_tess_cut.h"
#include "toolpaths/nckernel/nc_tess_zcut.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/z_getters.h"

namespace {

// Builds a closed height-field mesh, cuts it at the same list of heights by three routes, and
// prints speeds and ratios. The modeller holds the mesh in metres, while the reference and the
// heights are in millimetres, so main keeps a scaled copy of the mesh for the plain loop. The
// facet cut and the whole Z cut share one prepared tessellation and run in that order. The timings
// are CPU time of the calling thread, not elapsed time.
constexpr int kCells = 240;
constexpr double kSide = 200, kFloor = 0, kBase = 30, kAmp = 12;  // mm

// The three terms keep the surface between 12 and 48 mm (30 less or plus 12 and 6), so it stays
// above the floor at 0 and the walls never shrink to nothing.
double Height(double x, double y) {
  return kBase + kAmp * std::sin(x / 31.0) * std::cos(y / 23.0) + 0.5 * kAmp * std::sin((x + y) / 47.0);
}

// The plain reference: every triangle against every level plane; the crossing segments kept.
long ReferenceCut(const bi::MeshBodySpec& s, const std::vector<double>& zs, std::vector<double>* segs) {
  // Returns the segment total over the levels, but segs is emptied for each level and ends up
  // holding only the last one. Clearing keeps its capacity, so later levels seldom allocate.
  long count = 0;
  for (double z : zs) {
    segs->clear();
    for (const auto& t : s.triangles) {
      const CBiPoint* p[3] = {&s.points[size_t(t[0])], &s.points[size_t(t[1])], &s.points[size_t(t[2])]};
      double pts[2][2];
      int n = 0;
      for (int k = 0; k < 3 && n < 2; ++k) {
        const CBiPoint &a = *p[k], &b = *p[(k + 1) % 3];
        const double da = a.z - z, db = b.z - z;
        // A corner exactly on the plane counts as above it. Signs around a triangle therefore
        // change either twice or not at all, and a crossing edge has da and db different, so the
        // division below cannot be by zero. With da = -1 and db = 3, u is 0.25, a quarter of the
        // way from a to b.
        if ((da < 0) == (db < 0)) continue;
        const double u = da / (da - db);
        pts[n][0] = a.x + u * (b.x - a.x), pts[n][1] = a.y + u * (b.y - a.y);
        ++n;
      }
      if (n == 2) segs->insert(segs->end(), {pts[0][0], pts[0][1], pts[1][0], pts[1][1]});
    }
    // Four doubles make one segment.
    count += long(segs->size() / 4);
  }
  return count;
}

double PeakMegabytes() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // Linux reports ru_maxrss in kilobytes; the figure is the peak of the whole process, not of one
  // stage.
  return double(ru.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0 from atoi and is raised to 1, which keeps the divisions by
  // levels valid.
  const int levels = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  bi::InstallTestKit();
  if (BiLibraryInit() != 0 || BiDatabaseNew() != 0) {
    std::fprintf(stderr, "bench_slicing: the modeller would not start\n");
    return 1;
  }
  BiErrorSilent(1);
  SetPartUnits(false);
  const double S = SetModellerScale(false);  // metres per millimetre
  NC_SetTolerances();

  // The mesh in metres, as the modeller holds it.
  const int W = kCells + 1;
  const double d = kSide / kCells;
  std::vector<double> h(size_t(W * W));
  double top = 0;
  for (int j = 0; j < W; ++j)
    for (int i = 0; i < W; ++i) {
      const double z = Height(i * d, j * d);
      // Rows run along y, W heights to a row. The stored height is in metres, while top stays in
      // millimetres for the level list.
      h[size_t(j * W + i)] = z * S;
      top = std::max(top, z);
    }
  const bi::MeshBodySpec mesh = bi::MeshHeightField(0, 0, d * S, d * S, kCells, kCells, h, kFloor * S);
  std::string why;
  const CBiId body = bi::MakeMeshBody(mesh, &why);
  if (uint64_t(body) == 0) {
    std::fprintf(stderr, "bench_slicing: mesh refused: %s\n", why.c_str());
    return 1;
  }
  long surface = 0;
  for (int f : mesh.triangleFace) surface += f == 0;
  std::printf("mesh: %zu triangles (%ld on the height field), top %.3f mm\n", mesh.triangles.size(), surface, top);

  std::vector<double> zs;
  // Levels sit at the middle of equal bands, descending, so none touches the top or the floor.
  // With a top of 40 mm and 100 levels they are 39.8, 39.4 and so on down to 0.2.
  for (int k = 0; k < levels; ++k) zs.push_back(top - (top - kFloor) * (k + 0.5) / levels);

  // The reference, in part units.
  bi::MeshBodySpec mm = mesh;
  for (CBiPoint& p : mm.points) p = {p.x / S, p.y / S, p.z / S};
  std::vector<double> segs;
  // Room for 262,144 segments is taken before the clock starts, to keep buffer growth out of the
  // reference time.
  segs.reserve(1 << 20);
  double t0 = bench::ThreadCpuSeconds();
  const long refSegs = ReferenceCut(mm, zs, &segs);
  const double refSec = bench::ThreadCpuSeconds() - t0;
  std::printf("reference plane cut: %.1f slices/s, %.0f segments per level\n", levels / refSec,
              double(refSegs) / levels);

  auto tool = std::make_shared<NC_Tool_BALL>();
  const double axis[3] = {0, 0, 1};
  tool->Init(axis, {0, 10, 5, 5});
  const double tol = 0.01;
  const std::vector<NC_TessFace> faces = NC_TessFaces_OfBody(body, 0);
  NC_Tess tess;
  t0 = bench::ThreadCpuSeconds();
  // Prepare runs only if Create returned 0. The faces and the tool are passed as plain pointers;
  // both are declared before tess and so outlive it.
  if (NC_Tess_Create(&tess, kFloor - 1, faces.data(), int32_t(faces.size()), tool.get(), tol) != 0 ||
      NC_Tess_Prepare(&tess) != 0) {
    std::fprintf(stderr, "bench_slicing: the tessellation could not be prepared\n");
    return 1;
  }
  const double prepSec = bench::ThreadCpuSeconds() - t0;
  std::printf("preparation (create and prepare): %.3f s, %d facets, %zu wall and seam offset facets\n", prepSec,
              NC_Facets_Count(&tess.facets), tess.offsetFacets.size());

  // The facet cut alone over the same levels.
  NC_Facets_SortZ(&tess.facets);
  NC_Facets_ResetLevel(&tess.facets);
  NC_Loop raw;
  NC_Loop_Init(&raw);
  long cutFeatures = 0;
  t0 = bench::ThreadCpuSeconds();
  for (double z : zs) {
    // Without this reset, raw.count would carry over features from earlier levels into the sum.
    NC_Loop_Reset(&raw);
    NC_Tess_CutFacets(&tess, 1, z, &raw);
    cutFeatures += raw.count;
  }
  const double cutSec = bench::ThreadCpuSeconds() - t0;
  NC_Loop_Destroy(&raw);
  std::printf("facet cut: %.1f slices/s, %.0f features per level\n", levels / cutSec, double(cutFeatures) / levels);

  // The whole Z cut, its timing counters on through the debug record.
  DebugSwitches record;
  record.found = 1;
  GetDebugSwitches() = record;
  ResetProfileCounters();
  CNonPartZGetter getter(zs, tol);
  NC_LoopGroups out;
  t0 = bench::ThreadCpuSeconds();
  StartProfileCounter(kProfileTotal);
  const int32_t status = NC_Tess_ZCut_2(&tess, getter, out);
  StopProfileCounter(kProfileTotal);
  const double zSec = bench::ThreadCpuSeconds() - t0;
  long loops = 0, features = 0, retried = 0;
  for (const auto& g : out) {
    loops += NC_LGroup_LiveCount(g.get());
    features += NC_LGroup_FeatureCount(g.get());
    retried += g->retried;
  }
  std::printf("Z cut: status %d, %.1f slices/s, %.2f loops and %.0f features per level, %ld levels retried\n",
              int(status), levels / zSec, double(loops) / std::max<size_t>(out.size(), 1),
              double(features) / std::max<size_t>(out.size(), 1), retried);
  // Above 1 means faster than the reference: 2 s against 0.5 s prints 4.00.
  std::printf("ratios to the reference: facet cut %.2f, Z cut %.3f\n", refSec / cutSec, refSec / zSec);
  std::printf("peak memory: %.1f MB\n", PeakMegabytes());
  std::printf("\n");
  WriteProfileReport(&std::cout);
  GetDebugSwitches() = DebugSwitches{};
  out.clear();
  BiDatabaseClose();
  // A failed Z cut still prints its figures and the profile, and shows up in the exit code.
  return status == 0 ? 0 : 1;
}
