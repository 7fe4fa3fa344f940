// A rectangle of chain segments driven over a block with a hemispherical boss, made on
// OpenCASCADE through the body interface and cut by the drop-cutter module of the program
// folder. Oracles: the ball's exact distance from a plane with a half sphere on it, and the
// exact height of its tip there, max(0, sqrt((R + r)^2 - rho^2) - r); no model of the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/face_tessel.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/chain_passes.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "platform/tests/support/test_skip.h"

namespace {

constexpr double kInch = 0.0254;
constexpr double kBoss = 0.5;   // the half sphere's radius, inches, centred at the origin
constexpr double kBall = 0.125;
constexpr double kTol = 0.001;
constexpr double kLevel = -0.2;

// How far the ball whose tip is at p lies from the part: the nearer of the block's top and the
// half sphere, from the ball's centre. A gouge is a ball that reaches into the part.
double Clearance(const TPt3d& p) {
  const TPt3d c{p.x, p.y, p.z + kBall};
  const double toSphere = std::sqrt(Dot(c, c)) - kBoss;
  return std::min(c.z, toSphere) - kBall;
}

double TipHeight(double x, double y) {
  const double rho = std::hypot(x, y), R = kBoss + kBall;
  if (rho >= R) return 0;
  return std::max(0.0, std::sqrt(R * R - rho * rho) - kBall);
}

// The slope of that height over the plane, |grad h|: on the half sphere rho / sqrt(R^2 - rho^2).
double TipSlope(double x, double y) {
  const double rho = std::hypot(x, y), R = kBoss + kBall;
  if (rho >= R || TipHeight(x, y) <= 0) return 0;
  return rho / std::sqrt(R * R - rho * rho);
}

class ChainDropOcct : public ::testing::Test {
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
    inches_ = PartUnitsInches();
    SetPartUnits(true);
    SetCurOpCS(0);
    ready_ = true;
    ASSERT_TRUE(LoadToolpathCoreIn(KV_PROGRAM_FOLDER));
    SetToolpathCoreLoaded(true);
    InstallToolpathCoreHooks();
    ASSERT_EQ(InitCutBuffers(), 0);
#endif
  }
  void TearDown() override {
    if (!ready_) return;
    FreeCutBuffers();
    UnloadToolpathCore();
    SetToolpathCoreLoaded(false);
    SetPartUnits(inches_);
    BiDatabaseClose();
    BiFreeLibrary();
  }
  bool inches_ = false, ready_ = false;
};

TEST_F(ChainDropOcct, TheCutsFollowTheBossWithoutGougeOrAir) {
  const CBiId block = BiPrimitiveBlock(CBiPoint{-1.5 * kInch, -1.5 * kInch, -1 * kInch},
                                       CBiPoint{1.5 * kInch, 1.5 * kInch, 0});
  const CBiId sphere = BiPrimitiveSphere(CBiPoint{0, 0, 0}, kBoss * kInch);
  ASSERT_NE(uint64_t(block), 0u);
  ASSERT_NE(uint64_t(sphere), 0u);
  const CBiId part = BiBoolean(block, sphere, kBiUnion);
  ASSERT_NE(uint64_t(part), 0u);
  CBiBody body(part);
  SurfaceModel model;
  for (int i = 0; i < body.n_faces(); ++i) {
    FaceEntry e;
    e.face = body.face_n(i).entity();
    e.faceClass = 1;
    e.isSolidBody = 1;
    e.minX = e.minY = -1.5 - kBall;
    e.maxX = e.maxY = 1.5 + kBall;
    model.partList.Append(e);
  }
  ASSERT_GE(model.partList.count, 7);
  SurfaceParams params;
  InitVSJob(params);
  params.toolShape = 0;
  params.toolRadius = params.cornerRadius = kBall;
  params.driveTolerance = params.stockTolerance = params.fixtureTolerance = params.checkTolerance = kTol;
  params.floorLevel = kLevel;
  params.mode = 2;
  params.limitToBox = 0;
  params.extendByBox = 1;
  params.boxMinX = params.boxMinY = -1.5;
  params.boxMaxX = params.boxMaxY = 1.5;
  SetPathTolerance(kTol);
  SetGapTolerance(kTol);
  SetSurfaceMode(2);
  SetShowPasses(0);
  SetRetractMode(1);
  SetClearanceZ(2);
  SetRetractHeights(1, 0);
  TessellationSet tessel(model.partList.count);
  ASSERT_EQ(TesselateSurfaceFaces(params, model, tessel, kInch, 1 / kInch, 0.9, false, nullptr, nullptr, nullptr), 0);

  // A rectangle whose long sides run across the boss, one off its centre.
  const std::vector<TPt3d> corners = {{-1, -0.2, kLevel}, {1, -0.2, kLevel}, {1, 0.35, kLevel},
                                      {-1, 0.35, kLevel}, {-1, -0.2, kLevel}};
  CPath source, out;
  source.open(2, -1);
  out.open(2, -1);
  PassChainList chains;
  TArrayAppend(chains, 1, nullptr);
  for (size_t i = 0; i < corners.size(); ++i) {
    if (i > 0) {
      CFeature f;
      f.set_type(kFeatLine);
      f.init_attributes();
      f.set_start(corners[i - 1]);
      f.set_end(corners[i]);
      source.append(f);
    }
    chains.data[0].AddPoint(corners[i], i == 0 ? 0 : int32_t(i - 1), true);
  }
  trOpInfo info{};
  ChainPassContext ctx{&source, &out, 0, 0};
  ASSERT_EQ(RunChainPasses(chains, tessel, params, model, ctx, info, 1), 0);

  int32_t checked = 0, overBoss = 0;
  double highest = -1e9;
  for (int32_t i = 0; i < out.count(); ++i) {
    CFeature f;
    out.get(i, f);
    if (f.type != kFeatLine) continue;
    // Points along the move no farther apart than the tolerance.
    const int steps = std::max(1, int(std::ceil((f.end() - f.start()).length() / kTol)));
    for (int k = 0; k <= steps; ++k) {
      const TPt3d p = f.start() + (f.end() - f.start()) * (double(k) / steps);
      const double h = TipHeight(p.x, p.y);
      SCOPED_TRACE(testing::Message() << "move " << i << " at " << p.x << ", " << p.y << ", " << p.z);
      // No gouge: the ball keeps within the tolerance of the faces, measured along their normal
      // (on the steep flank by the boss's foot a vertical measure would ask for more than the
      // tolerance: the engine's faces are chords within it, and the flank rises 4.9 in 1).
      EXPECT_GE(Clearance(p), -kTol);
      // The same vertically: the faces' chordal tolerance lies along their normal, which a slope s
      // stretches to tol * sqrt(1 + s^2) in Z (about 5 tol where the ball meets the boss's foot).
      const double s = TipSlope(p.x, p.y);
      EXPECT_GE(p.z, h - kTol * std::sqrt(1 + s * s));
      EXPECT_LE(p.z, std::max(h, kLevel) + 2 * kTol);       // no cut in the air
      ++checked;
      if (h > 0.05) ++overBoss;
      highest = std::max(highest, p.z);
    }
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(overBoss, 20);  // the moves do climb over the boss
  // Over the boss the long side off the centre by 0.2 reaches the boss's height there.
  EXPECT_NEAR(highest, TipHeight(0, -0.2) > TipHeight(0, 0.35) ? TipHeight(0, -0.2) : TipHeight(0, 0.35), 0.01);
}

}  // namespace
