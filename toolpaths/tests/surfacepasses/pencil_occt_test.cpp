// Pencil chains end to end on OpenCASCADE, cut by the drop-cutter module of the program folder:
// a block with a rectangular pocket (vertical walls, flat floor) cut along X and along Y with a
// ball, the corner points of both cut families linked into chains. Oracle: the pocket itself:
// the ball that touches a wall and the floor has its centre R from the wall in XY and its tip on
// the floor, so every point of the pocket's pencil pass lies R from the nearest wall and at the
// floor's height, within the tolerance and the sagitta of the pass spacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "solids/bi/body_interface.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/pencil_chains.h"
#include "toolpaths/solidsupport/pencil_corners.h"
#include "toolpaths/solidsupport/pencil_bands.h"
#include "toolpaths/solidsupport/pencil_order.h"
#include "toolpaths/solidsupport/pencil_rungs.h"
#include "toolpaths/solidsupport/point_lists.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/cut_planes.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "platform/tests/support/test_skip.h"

namespace {

// The loop clean-up of the band passes polls for a stop, which opens the toolbox's screen port on
// first use; it is released once the whole run is over so the leak checker sees a clean exit.
class GrafEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { QDShutdown(); }
};
const ::testing::Environment* const kGraf = ::testing::AddGlobalTestEnvironment(new GrafEnvironment);

constexpr double kInch = 0.0254;
constexpr double kBall = 0.125;
constexpr double kTol = 0.001;
constexpr double kHalf = 0.75;    // the pocket [-0.75, 0.75]^2
constexpr double kFloor = -0.5;   // its floor; the block's top at 0

// The ball's exact drop height over the pocketed block, at horizontal distance d inside the
// pocket's rim (d <= 0: over the top, 0): within R of the rim the rim's edge holds the ball up,
// farther in it reaches the floor. At d = R the height jumps from the rim's hold to the floor:
// the walls of the pocket are walls of the drop surface too.
double TipAt(double d) {
  if (d <= 0) return 0;
  return d < kBall ? std::max(kFloor, std::sqrt(kBall * kBall - d * d) - kBall) : kFloor;
}
double RimDistance(double x, double y) { return std::min(kHalf - std::fabs(x), kHalf - std::fabs(y)); }
// The lowest and highest drop heights within the tolerance of (x, y) in XY: a move the tolerance
// away from a wall of the drop surface may stand at either height.
double TipHeightLow(double x, double y) { return TipAt(RimDistance(x, y) + kTol); }
double TipHeightHigh(double x, double y) { return TipAt(RimDistance(x, y) - kTol); }

class PencilOcct : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    BiFreeLibrary();
    ASSERT_EQ(BiLoadLibrary(KV_BI_MODULE), 0);
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    ResetPathTables();
    inches_ = PartUnitsInches();
    SetPartUnits(true);
    SetCurOpCS(0);
    saved_ = GetRetractSettings();
    ready_ = true;
    ASSERT_TRUE(LoadToolpathCoreIn(KV_PROGRAM_FOLDER));
    SetToolpathCoreLoaded(true);
    InstallToolpathCoreHooks();
    ASSERT_EQ(InitCutBuffers(), 0);
#endif
  }
  void TearDown() override {
    if (!ready_) return;
    tessel_.reset();
    model_.reset();
    FreeCutBuffers();
    UnloadToolpathCore();
    SetToolpathCoreLoaded(false);
    SetRetractSettings(saved_);
    SetPartUnits(inches_);
    BiDatabaseClose();
    BiFreeLibrary();
  }
  // The pocketed block cut along X and Y, its corner points linked and ordered into path.
  void Chains(CPath& path, int32_t& n, Handle& chains, trOpInfo& info) {
  const CBiId block = BiPrimitiveBlock(CBiPoint{-1.5 * kInch, -1.5 * kInch, -1 * kInch}, CBiPoint{1.5 * kInch, 1.5 * kInch, 0});
  const CBiId pocket = BiPrimitiveBlock(CBiPoint{-kHalf * kInch, -kHalf * kInch, kFloor * kInch},
                                        CBiPoint{kHalf * kInch, kHalf * kInch, 0.5 * kInch});
  const CBiId part = BiBoolean(block, pocket, kBiSubtraction);
  ASSERT_NE(uint64_t(part), 0u);
  CBiBody body(part);
  model_ = std::make_unique<SurfaceModel>();
  SurfaceModel& model = *model_;
  for (int i = 0; i < body.n_faces(); ++i) {
    FaceEntry e;
    e.face = body.face_n(i).entity();
    e.faceClass = 1;
    e.isSolidBody = 1;
    e.minX = e.minY = -1.5 - kBall;
    e.maxX = e.maxY = 1.5 + kBall;
    model.partList.Append(e);
  }
  SurfaceParams& params = CurrentSurfaceParams();
  InitVSJob(params);
  params.toolShape = 0;
  params.toolRadius = params.cornerRadius = kBall;
  params.passSpacing = 2 * std::sqrt(2 * kBall * kTol - kTol * kTol);
  params.driveTolerance = params.stockTolerance = params.fixtureTolerance = params.checkTolerance = kTol;
  params.floorLevel = -1;
  params.mode = 7;
  params.limitToBox = 0;
  params.extendByBox = 1;
  params.boxMinX = params.boxMinY = -1.0;
  params.boxMaxX = params.boxMaxY = 1.0;
  SetPathTolerance(kTol);
  SetGapTolerance(kTol);
  SetSurfaceMode(7);
  SetShowPasses(0);
  SetRetractMode(1);
  SetClearanceZ(2);
  SetRetractHeights(1, 0);
  tessel_ = std::make_unique<TessellationSet>(model.partList.count);
  TessellationSet& tessel = *tessel_;
  ASSERT_EQ(TesselateSurfaceFaces(params, model, tessel, kInch, 1 / kInch, 0.9, false, nullptr, nullptr, nullptr), 0);
  OffsetSurfaceFaces(params, model, tessel);

  VSPathSet cuts[2];
  CornerPointSet corners[2];
  for (int d = 0; d < 2; ++d) {
    params.cutAngle = d == 0 ? 0 : 90;
    VSPlaneList planes;
    PlanCutPlanes(params, model, planes, tessel);
    ASSERT_GT(planes.size(), 20u);
    InitVSPathSet(&cuts[d], 1, kTol, 0);
    ASSERT_EQ(RunCutPlanes(params, model, &cuts[d], tessel, planes, 0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_GT(cuts[d].count, 0);
    ASSERT_EQ(CornerPointsFromCuts(cuts[d], 170, std::min(kBall * 0.1, kTol * 30), corners[d], params, model), 0);
  }
  info.setMachineType(0);
  info.setKind(4);
  const double link = 3 * params.passSpacing;
  ASSERT_EQ(LinkPencilChains(corners[0], corners[1], params, n, chains, path, link * link, info), 0);
  ASSERT_GE(n, 1);
  OrderPencilChains(n, chains, path, info);
  for (int d = 0; d < 2; ++d) {
    FreeCornerPointSet(corners[d]);
    FreeVSPathSet(&cuts[d]);
  }
  }

  std::unique_ptr<SurfaceModel> model_;
  std::unique_ptr<TessellationSet> tessel_;
  bool inches_ = false, ready_ = false;
  RetractSettings saved_;
};

TEST_F(PencilOcct, ThePocketsPencilPassRunsRoundItsFloorAtTheBallRadiusFromTheWalls) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  int32_t n = 0;
  Handle chains = nullptr;
  trOpInfo info{};
  Chains(path, n, chains, info);
  if (HasFatalFailure()) return;
  SurfaceParams& params = CurrentSurfaceParams();
  // The chains inside the pocket. The one along the floor: every vertex R from the nearest wall
  // and on the floor, all the way round and closed. The others lie where the ball rides over the
  // rim at a pocket corner touching both top edges (a crease of the ball's centre surface): the
  // same distance d from both walls, the tip at sqrt(R^2 - d^2) - R.
  const double sag = params.passSpacing * params.passSpacing / (8 * kBall);
  const double bound = kTol + sag;
  int floorChains = 0, rimChains = 0, floorPts = 0;
  double worstXY = 0, worstZ = 0, worstRim = 0, worstRimXY = 0;
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (int32_t k = 0; k < n; ++k) {
    const PencilChain c = PencilChains(chains)[k];
    CChainReader r(&path, c);
    std::vector<TPt3d> pts;
    CFeature f;
    for (r.reset(); !r.at_end(); r.next()) {
      r.current(f);
      if (pts.empty()) pts.push_back(f.start());
      pts.push_back(f.end());
    }
    if (std::fabs(pts[0].x) > kHalf || std::fabs(pts[0].y) > kHalf) continue;
    const bool onFloor = pts[0].z < kFloor / 2;
    (onFloor ? floorChains : rimChains) += 1;
    for (const TPt3d& p : pts) {
      const double dx = kHalf - std::fabs(p.x), dy = kHalf - std::fabs(p.y);
      if (onFloor) {
        ++floorPts;
        worstXY = std::max(worstXY, std::fabs(std::min(dx, dy) - kBall));
        worstZ = std::max(worstZ, std::fabs(p.z - kFloor));
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      } else {
        const double d = (dx + dy) / 2;
        // A height known to the tolerance places the crease along the cut line only to the
        // tolerance over the slope between the two surfaces meeting there: the edge's circle,
        // d / sqrt(R^2 - d^2), against the flat of the other edge.
        const double slope = d / std::sqrt(std::max(1e-12, kBall * kBall - d * d));
        worstRimXY = std::max(worstRimXY, std::fabs(dx - dy) / 2 * slope);
        worstRim = std::max(worstRim, std::fabs(p.z - (std::sqrt(std::max(0.0, kBall * kBall - d * d)) - kBall)));
      }
    }
    if (onFloor) {
      EXPECT_NEAR(pts.front().x, pts.back().x, 1e-9);
      EXPECT_NEAR(pts.front().y, pts.back().y, 1e-9);
    }
  }
  EXPECT_EQ(floorChains, 1);
  ASSERT_GT(floorPts, 100);
  EXPECT_LE(worstXY, bound);
  EXPECT_LE(worstZ, bound);
  EXPECT_LE(worstRim, bound);
  EXPECT_LE(worstRimXY, bound);
  RecordProperty("rim_chains", rimChains);
  // The floor's pass runs all the way round: out to R from each of the four walls.
  EXPECT_NEAR(minX, -(kHalf - kBall), bound);
  EXPECT_NEAR(maxX, kHalf - kBall, bound);
  EXPECT_NEAR(minY, -(kHalf - kBall), bound);
  EXPECT_NEAR(maxY, kHalf - kBall, bound);

  DisposeHandle(chains);
  path.close();
}

TEST_F(PencilOcct, ParallelBandPassesNeverGoBelowTheBall) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  int32_t n = 0;
  Handle chains = nullptr;
  trOpInfo info{};
  Chains(path, n, chains, info);
  if (HasFatalFailure()) return;
  SurfaceParams& params = CurrentSurfaceParams();
  int32_t floor = -1;
  for (int32_t k = 0; k < n && floor < 0; ++k) {
    CChainReader r(&path, PencilChains(chains)[k]);
    TPt3d p;
    if (r.first_point(&p, nullptr) && std::fabs(p.x) < kHalf && std::fabs(p.y) < kHalf && p.z < kFloor / 2) floor = k;
  }
  ASSERT_GE(floor, 0);
  // A band 0.25 wide each side at a stepover of 0.1, passes parallel to the valley.
  info.set(OpInfoField<double>{3352}, kBall + 0.25);
  info.set(OpInfoField<double>{465}, 0.1);
  info.set(OpInfoField<int32_t>{3340}, 0);
  ChainPointList points;
  PassChainList rungs;
  CChainReader chain(&path, PencilChains(chains)[floor]);
  ASSERT_TRUE(MakePencilRungs(chain, info, params, points, rungs));
  ASSERT_GT(rungs.count, 50);
  std::vector<RungPath> paths;
  ASSERT_EQ(ProjectRungs(rungs, *model_, params, info, 1, *tessel_, paths), 0);
  ASSERT_GT(params.bandSteps, 0);
  StepPointList steps;
  StepPointsOnRungs(paths, params, steps, 1);
  StepPointsOnRungs(paths, params, steps, -1);
  ASSERT_GT(steps.count, 100);
  // The step points lie on the ball's drop surface: never below it by more than the tolerance,
  // never above it by more than the tolerance and the sagitta of the pass spacing (both within
  // the tolerance of the point in XY).
  const double sag = params.passSpacing * params.passSpacing / (8 * kBall);
  for (int32_t i = 0; i < steps.count; ++i) {
    const BandStepPoint& q = steps.data[i];
    EXPECT_GE(q.z, TipHeightLow(q.x, q.y) - kTol - 1e-9) << q.x << ", " << q.y;
    EXPECT_LE(q.z, TipHeightHigh(q.x, q.y) + kTol + sag + 1e-9) << q.x << ", " << q.y;
  }
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  const double link = 3 * params.passSpacing;
  ASSERT_EQ(LinkParallelPasses(steps, params, chain, out, link * link, info), 0);
  int vertices = 0;
  double worst = 0;
  CFeature f;
  for (int32_t i = 0; i < out.count(); ++i) {
    out.get(i, f);
    if (!IsPathMotionType(f.type)) continue;
    vertices += 2;
    // Along the whole move, at points no farther apart than the tolerance.
    const int steps = std::max(1, int(std::ceil(f.length() / kTol)));
    for (int k = 0; k <= steps; ++k) {
      TPt3d p = f.start();
      f.eval(double(k) / steps, &p, nullptr);
      worst = std::max(worst, TipHeightLow(p.x, p.y) - p.z);
    }
  }
  EXPECT_GT(vertices, 200);
  EXPECT_LE(worst, kTol + 1e-9) << "the deepest any band move goes below the ball's drop height";
  for (RungPath& r : paths) r.path.close();
  out.close();
  DisposeHandle(chains);
  path.close();
}

TEST_F(PencilOcct, CrossBandPassesNeverGoBelowTheBall) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  int32_t n = 0;
  Handle chains = nullptr;
  trOpInfo info{};
  Chains(path, n, chains, info);
  if (HasFatalFailure()) return;
  SurfaceParams& params = CurrentSurfaceParams();
  int32_t floor = -1;
  for (int32_t k = 0; k < n && floor < 0; ++k) {
    CChainReader r(&path, PencilChains(chains)[k]);
    TPt3d p;
    if (r.first_point(&p, nullptr) && std::fabs(p.x) < kHalf && std::fabs(p.y) < kHalf && p.z < kFloor / 2) floor = k;
  }
  ASSERT_GE(floor, 0);
  // Rungs 0.25 each side every 0.1, each driven across the valley, alternating.
  info.set(OpInfoField<double>{3352}, kBall + 0.25);
  info.set(OpInfoField<double>{465}, 0.1);
  info.set(OpInfoField<int32_t>{3340}, 1);
  ChainPointList points;
  PassChainList rungs;
  CChainReader chain(&path, PencilChains(chains)[floor]);
  ASSERT_TRUE(MakePencilRungs(chain, info, params, points, rungs));
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  ASSERT_EQ(CutCrossPasses(points, rungs, *model_, params, info, 1, *tessel_, out), 0);
  int vertices = 0, onFloor = 0, upWall = 0;
  double worst = 0;
  CFeature f;
  for (int32_t i = 0; i < out.count(); ++i) {
    out.get(i, f);
    if (!IsPathMotionType(f.type)) continue;
    vertices += 2;
    for (const TPt3d& p : {f.start(), f.end()}) {
      onFloor += std::fabs(p.z - kFloor) < kTol;
      upWall += p.z > kFloor + 0.1;
    }
    // Along the whole move, at points no farther apart than the tolerance.
    const int steps = std::max(1, int(std::ceil(f.length() / kTol)));
    for (int k = 0; k <= steps; ++k) {
      TPt3d p = f.start();
      f.eval(double(k) / steps, &p, nullptr);
      worst = std::max(worst, TipHeightLow(p.x, p.y) - p.z);
    }
  }
  EXPECT_GT(vertices, 200);
  EXPECT_GT(onFloor, 50);  // the passes cross the floor and climb the walls
  EXPECT_GT(upWall, 50);
  EXPECT_LE(worst, kTol + 1e-9) << "the deepest any cross pass goes below the ball's drop height";
  out.close();
  DisposeHandle(chains);
  path.close();
}

// A straight move between two points of the crease where the ball rides over the rim at a
// pocket corner (the same distance d from both top edges, the tip at sqrt(R^2 - d^2) - R) cuts
// under the crease's curve; followed along the faces it keeps within the tolerance of the drop
// all the way. A move on the floor that grazes a wall by less than half the tolerance stays as it
// was: the drop at its end stands on the rim, but the ball reaches the wall by less than that.
TEST_F(PencilOcct, AStraightMoveFollowsTheFacesWhereTheyCurveAwayAboveIt) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  int32_t n = 0;
  Handle chains = nullptr;
  trOpInfo info{};
  Chains(path, n, chains, info);
  if (HasFatalFailure()) return;
  SurfaceParams& params = CurrentSurfaceParams();
  auto crease = [](double d) {
    return TPt3d{kHalf - d, kHalf - d, std::sqrt(kBall * kBall - d * d) - kBall};
  };
  auto line = [](const TPt3d& a, const TPt3d& b) {
    CFeature f;
    f.set_type(kFeatLine);
    f.init_attributes();
    f.set_start(a);
    f.set_end(b);
    return f;
  };
  // The lowest the move comes under the drop, sampled at the tolerance; its LINEs.
  auto deepest = [](CPath& p, int& lines) {
    double worst = 0;
    lines = 0;
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i) {
      p.get(i, f);
      if (f.type != kFeatLine) continue;
      ++lines;
      const int steps = std::max(1, int(std::ceil(f.length() / kTol)));
      for (int k = 0; k <= steps; ++k) {
        TPt3d q = f.start();
        f.eval(double(k) / steps, &q, nullptr);
        worst = std::max(worst, TipHeightLow(q.x, q.y) - q.z);
      }
    }
    return worst;
  };
  CPath over;
  ASSERT_TRUE(over.open(2, -1));
  const TPt3d a = crease(0.12), b = crease(0.02);
  over.append(line(a, b));
  int lines = 0;
  EXPECT_GT(deepest(over, lines), 10 * kTol);  // the chord's dip
  ASSERT_EQ(FollowSurfaceAlongLines(over, *tessel_, params, *model_, info, 1), 0);
  EXPECT_LE(deepest(over, lines), kTol) << "the deepest the followed move goes below the drop";
  EXPECT_GT(lines, 2);
  TPt3d first, last;
  ASSERT_TRUE(over.first_point(&first, nullptr) && over.last_point(&last, nullptr));
  EXPECT_EQ(first.z, a.z);
  EXPECT_EQ(last.z, b.z);

  CPath graze;
  ASSERT_TRUE(graze.open(2, -1));
  // From R + 0.02 off the wall in to 0.4 of the tolerance within R of it.
  graze.append(line({-0.3, kHalf - kBall - 0.02, kFloor}, {0.3, kHalf - kBall + 0.4 * kTol, kFloor}));
  ASSERT_EQ(FollowSurfaceAlongLines(graze, *tessel_, params, *model_, info, 1), 0);
  EXPECT_EQ(graze.count(), 1);
  deepest(graze, lines);
  EXPECT_EQ(lines, 1);

  over.close();
  graze.close();
  DisposeHandle(chains);
  path.close();
}

}  // namespace
