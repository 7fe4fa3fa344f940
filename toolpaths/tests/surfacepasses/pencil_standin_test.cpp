// Pencil rungs driven over the stand-in module's scripted cuts: every drive line across the valley
// answers a V whose walls rise at a chosen slope either side of its middle, so the rung paths,
// their reach adjusted to the valley's angle, the band's step count and the cross passes that
// alternate over them are all known by hand.
#include "toolpaths/solidsupport/pencil_bands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/point_lists.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/tests/surfacepasses/standin_fixture.h"

namespace {

constexpr double kCorner = 0.25;  // the bull nose's corner radius: cut heights are its centre's
constexpr double kHalf = 3;       // rungs run from x = -3 to x = 3

struct Mv {
  TPt3d a, b;
};

class PencilStandIn : public StandInModule {
 protected:
  void SetUp() override {
    Load(KV_TOOLPATH_CORE_DIR);
    ASSERT_EQ(InitCutBuffers(), 0);
    saved_ = GetRetractSettings();
    InitVSJob(params_);
    params_.toolShape = 1;
    params_.toolRadius = 0.5;
    params_.cornerRadius = kCorner;
    params_.driveTolerance = params_.stockTolerance = params_.fixtureTolerance = params_.checkTolerance = 0.01;
    params_.floorLevel = -10;
    params_.mode = 7;
    params_.limitToBox = 0;
    params_.boxMinX = params_.boxMinY = -100, params_.boxMaxX = params_.boxMaxY = 100;
    SetGapTolerance(0.01);
    SetPathTolerance(0.01);
    SetSurfaceMode(7);
    SetShowPasses(0);
    SetRetractMode(1);
    SetClearanceZ(5);
    SetRetractHeights(2, 0);
    FaceEntry e;
    e.face = 1;
    e.faceClass = 1;
    e.isSolidBody = 1;
    e.minX = e.minY = -10, e.maxX = e.maxY = 10;
    model_.partList.Append(e);
    tessel_ = std::make_unique<TessellationSet>(1);
    (*tessel_)[0] = MakeTriangleChain();
    info_.setMachineType(0);
    info_.setKind(4);
    info_.set(OpInfoField<int32_t>{425}, 2);
    info_.set(OpInfoField<double>{3352}, kCorner + 2);  // a reach of 2 beyond the corner radius
    info_.set(OpInfoField<double>{465}, 0.75);          // the band's stepover
  }
  void TearDown() override {
    FreeCutBuffers();
    SetSurfaceMode(0);
    SetRetractSettings(saved_);
    StandInModule::TearDown();
  }
  // Every drive line answers a V of the given wall slope (degrees) with its bottom at Z 0 halfway
  // along the line. The engine measures u from the line's end back towards its start, so the V
  // is the same whichever way the line runs.
  void Valley(double slope) {
    const double t = std::tan(slope * M_PI / 180);
    StandInPlane p;
    for (const double side : {-1.0, 1.0}) {
      VSCut c{};
      c.attr = 256;
      c.u0 = side < 0 ? 0 : kHalf, c.z0 = (side < 0 ? kHalf * t : 0) + kCorner;
      c.u1 = side < 0 ? kHalf : 2 * kHalf, c.z1 = (side < 0 ? 0 : kHalf * t) + kCorner;
      c.n0[1] = c.n1[1] = 1;
      p.cuts.push_back(c);
    }
    control().planes = {p};
  }
  // Rungs across a chain along Y at y = 0, 1, 2.
  static PassChainList Rungs() {
    PassChainList rungs;
    for (int k = 0; k < 3; ++k) rungs.AddRung({-kHalf, double(k), 0}, {kHalf, double(k), 0});
    return rungs;
  }
  static std::vector<Mv> Moves(CPath& p) {
    std::vector<Mv> out;
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i) {
      p.get(i, f);
      if (IsPathMotionType(f.type)) out.push_back({f.start(), f.end()});
    }
    return out;
  }

  RetractSettings saved_;
  SurfaceParams params_;
  SurfaceModel model_;
  std::unique_ptr<TessellationSet> tessel_;
  trOpInfo info_{};
};

void ExpectPt(const TPt3d& got, const TPt3d& want) {
  EXPECT_NEAR(got.x, want.x, 1e-6);
  EXPECT_NEAR(got.y, want.y, 1e-6);
  EXPECT_NEAR(got.z, want.z, 1e-6);
}

// A right-angled valley keeps the reach of 2: the path is trimmed 2 along each wall, to
// (-/+sqrt 2, y, sqrt 2), and 2 / 0.75 gives 3 steps. Walls meeting at 120 degrees turn the path
// by 60: the reach becomes 2 / tan 60 = 1.1547, trimmed to (-/+1.1547 cos 30, y, 1.1547 sin 30),
// 2 steps.
TEST_F(PencilStandIn, RungsAreProjectedAndTrimmedToTheValleysReach) {
  struct Case {
    double slope, reach;
    int16_t steps;
  } cases[] = {{45, 2, 3}, {30, 2 / std::sqrt(3.0), 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slope);
    Valley(c.slope);
    PassChainList rungs = Rungs();
    std::vector<RungPath> paths;
    ASSERT_EQ(ProjectRungs(rungs, model_, params_, info_, 1, *tessel_, paths), 0);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(params_.bandSteps, c.steps);
    const double ex = c.reach * std::cos(c.slope * M_PI / 180), ez = c.reach * std::sin(c.slope * M_PI / 180);
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      RungPath& r = paths[size_t(k)];
      ExpectPt({r.x, r.y, r.z}, {0, double(k), 0});
      EXPECT_NEAR(r.reach, c.reach, 1e-6);
      TPt3d first, last;
      ASSERT_TRUE(r.path.first_point(&first, nullptr));
      ASSERT_TRUE(r.path.last_point(&last, nullptr));
      if (first.x > last.x) std::swap(first, last);
      ExpectPt(first, {-ex, double(k), ez});
      ExpectPt(last, {ex, double(k), ez});
      r.path.close();
    }
  }
}

// An engine failure on the second rung ends the projection with the engine's code.
TEST_F(PencilStandIn, AnEngineFailureStopsTheProjection) {
  Valley(45);
  control().status = -5262;
  control().failFromCall = 2;
  PassChainList rungs = Rungs();
  std::vector<RungPath> paths;
  EXPECT_EQ(ProjectRungs(rungs, model_, params_, info_, 1, *tessel_, paths), -5262);
  EXPECT_EQ(paths.size(), 1u);
  for (RungPath& r : paths) r.path.close();
}

// Cross passes run over the rungs in turn, each driven the other way from the last and joined to
// it by LINEs at the trimmed ends; a fan rung (tag 0) adds no pass and leaves the direction as it
// is, its start only a corner of the connection.
TEST_F(PencilStandIn, CrossPassesAlternateAndFanRungsOnlyBendTheConnection) {
  Valley(45);
  // Each pass comes out of the engine from the far end of its drive line: the first, driven from
  // the left, runs from the right (x = +sqrt 2) to the left.
  const double e = -std::sqrt(2.0), h = std::sqrt(2.0);
  struct Case {
    uint8_t middleTag;
    std::vector<Mv> want;
  } cases[] = {
      {1,
       {{{-e, 0, h}, {0, 0, 0}}, {{0, 0, 0}, {e, 0, h}}, {{e, 0, h}, {e, 1, h}}, {{e, 1, h}, {0, 1, 0}},
        {{0, 1, 0}, {-e, 1, h}}, {{-e, 1, h}, {-e, 2, h}}, {{-e, 2, h}, {0, 2, 0}}, {{0, 2, 0}, {e, 2, h}}}},
      {0,
       {{{-e, 0, h}, {0, 0, 0}}, {{0, 0, 0}, {e, 0, h}}, {{e, 0, h}, {e, 1, h}}, {{e, 1, h}, {e, 2, h}},
        {{e, 2, h}, {0, 2, 0}}, {{0, 2, 0}, {-e, 2, h}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.middleTag));
    PassChainList rungs = Rungs();
    ChainPointList points;
    for (int k = 0; k < 3; ++k) points.Add({0, double(k), 0, uint8_t(k == 1 ? c.middleTag : 1)});
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    ASSERT_EQ(CutCrossPasses(points, rungs, model_, params_, info_, 1, *tessel_, out), 0);
    const std::vector<Mv> m = Moves(out);
    ASSERT_EQ(m.size(), c.want.size());
    for (size_t i = 0; i < m.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectPt(m[i].a, c.want[i].a);
      ExpectPt(m[i].b, c.want[i].b);
    }
    out.close();
    points.Free();
  }
}

}  // namespace
