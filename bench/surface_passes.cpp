// The envelope of one cutting plane with 50,000 random chords over a u range of 1,000, traced by
// sorting and through the interval tree, and a whole run of 500 planes over one face through the
// stand-in surfacing module, which answers every plane with 200 chords of a sphere's section.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "platform/modules.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/surfacepasses/cut_envelope.h"
#include "toolpaths/surfacepasses/cut_planes.h"
#include "toolpaths/surfacepasses/interval_tree.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "toolpaths/tests/surfacepasses/module/standin_control.h"
#include "solids/bi/face_tessel.h"

namespace {

struct Piece {
  double u0, z0, u1, z1;
};

// Passes share the one path in set, each owning the run of count elements from first. An element's
// x is read as u and its y as height. Elements with face -2 are left out, so HeightAt finds a gap
// there unless another piece covers that u.
std::vector<Piece> Pieces(VSPathSet& set, int32_t k) {
  std::vector<Piece> out;
  const VSPlanePath* p = set.passes[k];
  for (int32_t i = 0; i < p->count; ++i) {
    CFeature f;
    set.path.get(p->first + i, f);
    if (FeatureFace(f) == -2) continue;
    out.push_back({f.start().x, f.start().y, f.end().x, f.end().y});
  }
  return out;
}

// The envelope's height at u, from the pieces (sorted by u); NaN where none covers u.
double HeightAt(const std::vector<Piece>& ps, double u) {
  // upper_bound finds the first piece starting beyond u, so the one before it is the last that
  // starts at or before u. With a piece from (2, 4) to (6, 8), u = 3 gives 4 + 1 * 4 / 4 = 5.
  // Where two pieces meet, the later one answers.
  auto it = std::upper_bound(ps.begin(), ps.end(), u, [](double x, const Piece& p) { return x < p.u0; });
  if (it == ps.begin()) return std::nan("");
  --it;
  // A vertical piece has no width to interpolate over and would divide by zero, so it counts as
  // not covering u.
  if (u > it->u1 || it->u1 == it->u0) return std::nan("");
  return it->z0 + (u - it->u0) * (it->z1 - it->z0) / (it->u1 - it->u0);
}

}  // namespace

int main() {
  SetGapTolerance(0.01);
  SetPathTolerance(0.001);
  SetSurfaceMode(0);
  // These buffers serve both the envelope traces and the plane run, and are freed only after the
  // latter.
  if (InitCutBuffers() != 0) return 1;
  constexpr int kItems = 50000;
  // The fixed seed gives the same chords on every run, so timings can be compared.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pos(0, 1000), len(0.05, 5), h(0, 10);
  std::vector<VSCut> cuts;
  for (int i = 0; i < kItems; ++i) {
    VSCut c{};
    c.face = i, c.attr = 256;
    // u1 builds on the u0 assigned just before it. Chords are at least 0.05 long, so none is
    // vertical, and they end by 1000 + 5 = 1005, the upper bound given to the interval tree and to
    // the sampling below.
    c.u0 = pos(rng), c.u1 = c.u0 + len(rng), c.z0 = h(rng), c.z1 = h(rng);
    cuts.push_back(c);
  }
  VSToleranceSet tol;
  for (double& t : tol.tol) t = 0.01;
  const double P[3] = {0, 0, 0}, d[3] = {1, 0, 0};
  VSPathSet set;
  InitVSPathSet(&set, 1, 0.01, 0);
  VSCutRun run;

  VSCutList sorted;
  OpenCutList(&sorted, P, d, 0, 0);
  AddCuts(&sorted, kItems, cuts.data(), -1e6, nullptr, tol);
  // The clock starts once the list is filled. The indexed trace is timed the same way, so building
  // and filling the tree is not part of its rate.
  auto t0 = bench::Clock::now();
  const int16_t a = TraceCutEnvelope(run, &set, &sorted, nullptr);
  auto t1 = bench::Clock::now();
  CloseCutList(&sorted);

  IntervalNode* tree = nullptr;
  NewIntervalNode(&tree, 0, 1005);
  SubdivideIntervalNode(tree, 8);
  VSCutList indexed;
  OpenCutList(&indexed, P, d, 0, 0);
  AddCutsIndexed(&indexed, kItems, cuts.data(), -1e6, nullptr, tol, tree);
  auto t2 = bench::Clock::now();
  const int16_t b = TraceCutEnvelopeIndexed(run, &set, &indexed, tree, nullptr);
  auto t3 = bench::Clock::now();
  CloseCutList(&indexed);
  FreeIntervalTree(tree);
  if (a != 0 || b != 0) {
    std::fprintf(stderr, "trace status %d %d\n", a, b);
    return 1;
  }
  const double sSorted = bench::Seconds(t0, t1), sIndexed = bench::Seconds(t2, t3);
  // The sorted trace wrote pass 0 and the indexed one pass 1, because they ran in that order on
  // the same set. The pieces are copied out before the set is freed.
  const std::vector<Piece> e0 = Pieces(set, 0), e1 = Pieces(set, 1);
  double worst = 0;
  for (int k = 0; k < 200000; ++k) {
    // Samples sit at the middle of 200,000 equal steps of 0.005025, from about 0.0025 to
    // 1004.9975.
    const double u = 1005.0 * (k + 0.5) / 200000;
    const double z0 = HeightAt(e0, u), z1 = HeightAt(e1, u);
    // A u covered by only one envelope is reported as 1e300, so a gap cannot pass for a small
    // difference. Where neither covers u there is nothing to compare.
    if (std::isnan(z0) != std::isnan(z1)) worst = std::max(worst, 1e300);
    else if (!std::isnan(z0)) worst = std::max(worst, std::fabs(z0 - z1));
  }
  std::printf("envelope, %d items: sorted %.0f items/s (%.3f s), indexed %.0f items/s (%.3f s), "
              "indexed/sorted speed %.2f, largest height difference %.3g\n",
              kItems, kItems / sSorted, sSorted, kItems / sIndexed, sIndexed, sSorted / sIndexed, worst);
  FreeVSPathSet(&set);

  // A whole run through the stand-in module.
  if (!LoadToolpathCoreIn(KV_TOOLPATH_CORE_DIR)) {
    std::fprintf(stderr, "no stand-in module in %s\n", KV_TOOLPATH_CORE_DIR);
    return 1;
  }
  SetToolpathCoreLoaded(true);
  // A second reference to the module, held to reach its control entry and released separately at
  // the end.
  ModuleRef own = LoadModuleIn(KV_TOOLPATH_CORE_DIR, kToolpathCoreModuleName);
  auto get = ModuleEntry<StandInControlProc>(own, "GetStandInControl");
  StandInControl* control = get();
  control->reset();
  StandInPlane sphere;
  sphere.sphere = true;
  sphere.radius = 20;
  sphere.chords = 200;
  control->planes.assign(10, sphere);
  SurfaceModel model;
  FaceEntry face;
  face.face = 1, face.faceClass = 1, face.isSolidBody = 1;
  face.minX = face.minY = -20, face.maxX = face.maxY = 20;
  model.partList.Append(face);
  TessellationSet tessel(1);
  // calloc leaves the counts at zero and the next pointer null, so the face has an entry but no
  // triangles; the cuts come from the sphere set up above.
  auto* pts = static_cast<SBiEntryPoints*>(std::calloc(1, sizeof(SBiEntryPoints)));
  auto* head = static_cast<SBiTesselEntry*>(std::calloc(1, sizeof(SBiTesselEntry)));
  head->kind = kBiEntryPointsNormals, head->payload = pts;
  tessel[0] = head;
  VSJob job;
  InitVSJob(job);
  job.toolShape = 0, job.toolRadius = job.cornerRadius = 1;
  // 499 gaps across the 40 wide face make 500 lines from edge to edge. The rate uses the number
  // actually planned.
  job.passSpacing = 40.0 / 499;
  job.driveTolerance = job.stockTolerance = job.fixtureTolerance = job.checkTolerance = 0.01;
  job.floorLevel = -100, job.limitToBox = 0, job.mode = 3;
  SetSurfaceMode(3);
  VSPlaneList planes;
  PlanCutPlanes(job, model, planes, tessel);
  // The set is started afresh after the envelope part freed it, and only after planning, since it
  // takes the number of planes.
  InitVSPathSet(&set, 1, 0.01, int32_t(planes.size()));
  auto t4 = bench::Clock::now();
  const int16_t rc = RunCutPlanes(job, model, &set, tessel, planes, 0, 0, nullptr, nullptr, nullptr);
  auto t5 = bench::Clock::now();
  std::printf("run: %zu planes of 200 cuts, status %d, %.0f planes/s (%.3f s), %d elements\n", planes.size(), rc,
              double(planes.size()) / bench::Seconds(t4, t5), bench::Seconds(t4, t5), set.path.count());
  FreeVSPathSet(&set);
  FreeCutBuffers();
  UnloadToolpathCore();
  FreeModule(own);
  return rc == 0 ? 0 : 1;
}
