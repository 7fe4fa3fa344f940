// Surface passes of kind 0 over an OpenCASCADE part of about 100,000 triangles, cut by the
// drop-cutter module of the program folder: a millimetre block of 100 x 100 with a dome of radius
// 30 on it, a ball of diameter 6, passes along X at a stepover of 0.5 (about 200 passes) and three
// slab levels (top 30, depth step 10). Prints the triangles, passes and CL points, passes and CL
// points per second of the whole run, and the share of the time in the tessellation (with the
// offset data for the ball), the engine's cuts (planning and cutting) and the pass-link and level
// steps. Then, in the same run, the engine core's indexed Drop is asked directly at the same
// number of CL points spread evenly along the same pass lines over the same mesh; the ratio of the
// whole run's rate to that raw rate is the cost of the host around the engine. Thread CPU time.
// The faces' cuts are asked for the stretch of line each caller keeps; with "whole" every cut is
// asked for the whole line, as a module without the ranged entry would be (the same checksum).
//   bench_surface_kind0 [tolerance [whole]]   (0.0025 gives about 104,000 triangles)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/dome_block_part.h"
#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/face_tessel.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/links/tool_bracket.h"
#include "toolpaths/solidsupport/pass_levels.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/cut_planes.h"
#include "toolpaths/surfacepasses/engine/drop_cutter.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/surface_passes.h"
#include "toolpaths/surfacepasses/toolpath_core.h"

namespace {

constexpr double kHalf = 50, kDome = 30, kBall = 3, kStep = 0.5;
constexpr double kTop = 30, kDepth = 10;  // slab levels 20, 10, 0

constexpr OpInfoField<double> kFloorZ{402};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<int32_t> kSurfaceKind{425};
constexpr OpInfoField<double> kDepthStep{3244};
constexpr OpInfoField<double> kRetractLevel{49};
constexpr OpInfoField<uint8_t> kZigZag{489};
constexpr OpInfoField<int32_t> kLinkType{3360};

// The triangles of every face tessellation (kind 1 or 2 entries), in part units.
SurfEngine::DropMesh MeshOf(TessellationSet& set) {
  SurfEngine::DropMesh m;
  for (int32_t f = 0; f < set.count(); ++f)
    for (SBiTesselEntry* e = set[f]; e; e = e->next) {
      if (e->kind != 1 && e->kind != 2) continue;
      const auto* p = static_cast<const SBiEntryPoints*>(e->payload);
      const uint32_t base = uint32_t(m.vertices.size());
      for (int32_t i = 0; i < p->count; ++i)
        m.vertices.push_back({p->positions[3 * i], p->positions[3 * i + 1], p->positions[3 * i + 2]});
      for (int32_t k = 0; k < 3 * p->triangleCount; ++k) m.indices.push_back(base + uint32_t(p->triangles[k]));
      for (int32_t k = 0; k < p->triangleCount; ++k) m.faces.push_back(f);
    }
  return m;
}

// The part of the line p + t d inside the XY box [lo, hi]^2; false when it misses.
bool ClipLine(const double p[3], const double d[3], double lo, double hi, double& t0, double& t1) {
  t0 = -1e300, t1 = 1e300;
  for (int a = 0; a < 2; ++a) {
    if (std::fabs(d[a]) < 1e-12) {
      if (p[a] < lo || p[a] > hi) return false;
      continue;
    }
    double u = (lo - p[a]) / d[a], v = (hi - p[a]) / d[a];
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u), t1 = std::min(t1, v);
  }
  return t0 < t1;
}

int Fail(const char* what, int code) {
  std::printf("bench_surface_kind0: %s (%d)\n", what, code);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const double tol = argc > 1 ? std::atof(argv[1]) : 0.0025;
  const bool wholeLines = argc > 2 && std::string(argv[2]) == "whole";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  BiFreeLibrary();
  if (int e = BiLoadLibrary(KV_BI_MODULE)) return Fail("the OpenCASCADE module does not load", e);
  if (int e = BiLibraryInit()) return Fail("the modeller does not start", e);
  if (int e = BiDatabaseNew()) return Fail("no modeller database", e);
  BiErrorSilent(1);
  ResetPathTables();
  SetPartUnits(false);
  SetCurOpCS(0);
  if (!LoadToolpathCoreIn(KV_PROGRAM_FOLDER)) return Fail("the drop-cutter module does not load", 0);
  SetToolpathCoreLoaded(true);
  InstallToolpathCoreHooks();
  SetRangedFaceCuts(!wholeLines);
  std::printf("cuts asked for %s\n", wholeLines ? "whole lines" : "the stretch each caller keeps");
  if (int e = InitCutBuffers()) return Fail("no cut buffers", e);
  SetEntryMovesOn(false);
  SurfacePassOptions o;
  o.alternate = true;
  SetSurfacePassOptions(o);

  // The modeller works in metres.
  const double m = 0.001;
  const CBiId part = MakeDomeBlock(kHalf, -20, kDome);
  if (uint64_t(part) == 0) return Fail("the part cannot be built", 0);
  SurfaceModel model;
  AddBodyFacesToModel(part, kBall, model);
  SurfaceParams& params = CurrentSurfaceParams();
  InitVSJob(params);
  params.toolShape = 0;
  params.toolRadius = params.cornerRadius = kBall;
  params.passSpacing = kStep;
  params.cutAngle = 0;
  params.driveTolerance = params.stockTolerance = params.fixtureTolerance = params.checkTolerance = tol;
  params.floorLevel = 0;
  params.mode = 3;
  params.limitToBox = 0;
  params.extendByBox = 1;
  params.boxMinX = params.boxMinY = -kHalf;
  params.boxMaxX = params.boxMaxY = kHalf;
  SetPathTolerance(tol);
  SetGapTolerance(tol);
  SetSurfaceMode(3);
  SetShowPasses(0);
  SetImmediateLinks(1);
  SetRetractMode(1);
  SetClearanceZ(60);
  SetRetractHeights(40, 0);
  SetSurfaceLinkHeight(40);
  SetSurfaceStartHeight(50);

  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(4);
  info.set(kSurfaceKind, 0);
  info.set(kTopZ, kTop);
  info.set(kFloorZ, 0.0);
  info.set(kDepthStep, kDepth);
  info.set(kRetractLevel, 40.0);
  // Zig-zag passes whose ends are linked over the faces.
  info.set(kZigZag, uint8_t(1));
  info.set(kLinkType, int32_t(2));

  // The whole run: tessellation, offset data, planes, cuts, pass links, slab levels.
  const double t0 = bench::ThreadCpuSeconds();
  TessellationSet tessel(model.partList.count);
  if (int e = TesselateSurfaceFaces(params, model, tessel, m, 1 / m, 0.9, false, nullptr, nullptr, nullptr))
    return Fail("tessellation failed", e);
  OffsetSurfaceFaces(params, model, tessel);
  const double t1 = bench::ThreadCpuSeconds();
  std::printf("tessellated in %.3f s\n", t1 - t0);
  VSPlaneList planes;
  PlanCutPlanes(params, model, planes, tessel);
  VSPathSet set;
  InitVSPathSet(&set, 1, tol, 0);
  if (int e = RunCutPlanes(params, model, &set, tessel, planes, 0, 0, nullptr, nullptr, nullptr))
    return Fail("the cuts failed", e);
  const double t2 = bench::ThreadCpuSeconds();
  std::printf("cut in %.3f s\n", t2 - t1);
  CPath passes, levels;
  if (!passes.open(2, -1) || !levels.open(2, -1)) return Fail("no path", 0);
  size_t clPoints = 0;
  int32_t passCount = 0;
  for (int32_t k = 0; k < set.count; ++k)
    if (set.passes[k] && set.passes[k]->count > 0) {
      ++passCount;
      clPoints += size_t(set.passes[k]->count) + 1;
    }
  // The pass lines, kept before the writer may turn them.
  std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> lines;
  for (int32_t k = 0; k < set.count; ++k)
    if (set.passes[k] && set.passes[k]->count > 0) {
      const VSPlanePath* p = set.passes[k];
      lines.push_back({{p->planePoint[0], p->planePoint[1], p->planePoint[2]},
                       {p->lineDirection[0], p->lineDirection[1], p->lineDirection[2]}});
    }
  const double t2b = bench::ThreadCpuSeconds();
  WritePasses(&set, passes, info, 1, params.cornerRadius);
  FreeVSPathSet(&set);
  const double t2c = bench::ThreadCpuSeconds();
  AppendCToolMarker(levels, EndEntryCT);
  if (int e = CutLevelsSlab(passes, nullptr, levels, info, 1)) return Fail("the slab levels failed", e);
  const double t3 = bench::ThreadCpuSeconds();

  const double whole = (t3 - t0) - (t2b - t2);
  const SurfEngine::DropMesh mesh = MeshOf(tessel);
  std::printf("part: %zu triangles over %d faces, tolerance %g, %zu planes\n", mesh.TriangleCount(),
              model.partList.count, tol, planes.size());
  std::printf("run: %d passes, %zu CL points, %d output elements over 3 slabs, %.3f s\n", passCount, clPoints,
              int(levels.count()), whole);
  std::printf("run: %.1f passes/s, %.0f CL points/s\n", passCount / whole, double(clPoints) / whole);
  std::printf("shares: tessellation %.1f%%, engine cuts %.1f%%, links and levels %.1f%% (pass writing %.1f%%, levels with their links over the faces %.1f%%)\n",
              100 * (t1 - t0) / whole, 100 * (t2 - t1) / whole, 100 * (t3 - t2b) / whole, 100 * (t2c - t2b) / whole,
              100 * (t3 - t2c) / whole);
  // What the run wrote, so that a faster run can be shown to write the same path.
  double pathSum = 0;
  for (int32_t i = 0; i < levels.count(); ++i) {
    CFeature f;
    levels.get(i, f);
    if (f.type == kFeatCTool) {
      pathSum += f.u.ctool.code;
      continue;
    }
    const TPt3d a = f.start(), b = f.end();
    pathSum += f.type + (a.x + 2 * a.y + 3 * a.z) + (b.x - 2 * b.y + 5 * b.z) * 1e-3 * double(i % 97 + 1);
  }
  std::printf("output: %d elements, checksum %.9g\n", int(levels.count()), pathSum);

  // The raw drop: the same number of points along the same lines over the box the cuts cover.
  const double b0 = bench::ThreadCpuSeconds();
  const SurfEngine::DropIndex index(mesh);
  const double build = bench::ThreadCpuSeconds() - b0;
  std::vector<double> lengths;
  double total = 0;
  for (auto& l : lines) {
    double a, b;
    const double len = ClipLine(l.first.data(), l.second.data(), -kHalf - kBall, kHalf + kBall, a, b) ? b - a : 0;
    lengths.push_back(len);
    total += len;
  }
  if (total <= 0 || clPoints == 0) return Fail("no pass lines", 0);
  const SurfEngine::DropTool tool{kBall, kBall};
  size_t dropped = 0;
  double sum = 0;
  const double d0 = bench::ThreadCpuSeconds();
  for (size_t k = 0; k < lines.size(); ++k) {
    double a, b;
    if (!ClipLine(lines[k].first.data(), lines[k].second.data(), -kHalf - kBall, kHalf + kBall, a, b)) continue;
    const size_t n = std::max<size_t>(2, size_t(std::llround(double(clPoints) * lengths[k] / total)));
    const double* p = lines[k].first.data();
    const double* d = lines[k].second.data();
    for (size_t i = 0; i < n; ++i) {
      const double t = a + (b - a) * double(i) / double(n - 1);
      sum += index.Drop(tool, p[0] + t * d[0], p[1] + t * d[1]).height;
      ++dropped;
    }
  }
  const double tDrop = bench::ThreadCpuSeconds() - d0;
  const double raw = double(dropped) / tDrop, rate = double(clPoints) / whole;
  std::printf("raw Drop: index %.3f s, %zu points in %.3f s, %.0f CL points/s (checksum %.3f)\n", build, dropped,
              tDrop, raw, sum / double(dropped));
  std::printf("ratio whole run / raw Drop: %.4f (1 in %.1f)\n", rate / raw, raw / rate);

  passes.close();
  levels.close();
  tessel.Release();
  SetSurfacePassOptions(SurfacePassOptions{});
  FreeCutBuffers();
  UnloadToolpathCore();
  SetToolpathCoreLoaded(false);
  BiDatabaseClose();
  BiFreeLibrary();
  return 0;
}
