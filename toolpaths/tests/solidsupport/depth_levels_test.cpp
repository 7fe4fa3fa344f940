// Depth levels of the solid processes: the even steps and their count, the stepped and merged
// level lists with and without stops at flat faces, the allowance that moves them, the spacing
// by the slopes of the faces, and the face-mill levels behind CollectFaceZLevels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/op_pass_queries.h"
#include "document/opcreate/proc_geo_sources.h"
#include "geometry/plane_geom.h"
#include "solids/bi/tessel_chain.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/face_levels.h"
#include "toolpaths/solidsupport/surface_model.h"

namespace {

struct L {
  double z;
  int flat, lifted;
};

void ExpectLevels(const ZLevelList& got, const std::vector<L>& want) {
  ASSERT_EQ(got.count, int32_t(want.size()));
  for (int32_t i = 0; i < got.count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(got[i].z, want[size_t(i)].z, 1e-12);
    EXPECT_EQ(got[i].flat, want[size_t(i)].flat);
    EXPECT_EQ(got[i].lifted, want[size_t(i)].lifted);
  }
}

class DepthLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = xAccuracy;
    xAccuracy = 0.00005;
    info_ = trOpInfo{};
    info_.setMachineType(0);
    info_.setKind(2);  // pocket
    info_.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
    info_.set(OpInfoCut::kOwnTolerance, 0.001);
    info_.set(OpInfoMill::kTopZ, 0.0);
    info_.set(OpInfoMill::kBottomZ, -1.0);
    info_.set(OpInfoCut::kDepthStep, 0.3);
  }
  void TearDown() override {
    xAccuracy = saved_;
    SetProcGeoSourceHooks(ProcGeoSourceHooks{});
  }
  double saved_ = 0;
  trOpInfo info_;
};

TEST_F(DepthLevels, DepthCutCountsFollowTheRestBeyondTheTolerance) {
  struct Case {
    double depth, step;
    int32_t n;
  };
  for (const Case& c : {Case{1, 0.3, 4}, Case{0.9, 0.3, 3}, Case{0.9 + 0.00004, 0.3, 3}, Case{0.9 + 0.0001, 0.3, 4},
                        Case{1, 0, 1}, Case{1, -2, 1}, Case{-1, 0.3, 1}, Case{0, 0.3, 1}, Case{0.1, 0.3, 1}}) {
    SCOPED_TRACE(c.depth);
    EXPECT_EQ(NumDepthCuts(c.depth, c.step), c.n);
  }
}

TEST_F(DepthLevels, EvenLevelsEndExactlyAtTheFloor) {
  std::vector<double> out{9, 9, 9, 9, 9, 9};
  EvenLevels(0, -1, 0.3, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_NEAR(out[0], -0.25, 1e-15);
  EXPECT_NEAR(out[1], -0.5, 1e-15);
  EXPECT_NEAR(out[2], -0.75, 1e-15);
  EXPECT_EQ(out[3], -1.0);
  EvenLevels(0, -1, 0, out);
  EXPECT_EQ(out, std::vector<double>{-1.0});
  // A step that does not divide the depth evenly still ends on the floor bit for bit.
  EvenLevels(0.1, -0.7, 0.1, out);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out.back(), -0.7);
}

TEST_F(DepthLevels, CloseFlatLevelsCollapseIntoTheHigher) {
  std::vector<double> flats{-0.2, -0.2 - 1e-6, -0.4, -0.40009, -0.4002};
  DropCloseLevels(flats, 1e-4);
  EXPECT_EQ(flats, (std::vector<double>{-0.2, -0.4, -0.4002}));
  // Each value is measured against the last one kept, not the one dropped before it.
  std::vector<double> chain = {5, 5 - 1e-6, 4, 3.0008, 3, 2.9996, -1};
  DropCloseLevels(chain, 0.001);
  EXPECT_EQ(chain, (std::vector<double>{5, 4, 3.0008, 2.9996, -1}));
  std::vector<double> none;
  DropCloseLevels(none, 0.001);
  EXPECT_TRUE(none.empty());
}

TEST_F(DepthLevels, SteppedLevelsStopAtFlatFaces) {
  ZLevelList list;
  BuildDepthLevels(info_, 0, {-0.4}, list, nullptr, true);
  ExpectLevels(list, {{-0.2, 0, 0}, {-0.4, 1, 1}, {-0.7, 0, 0}, {-1, 0, 1}});
  // A flat level above the start, one 1e-6 below another, and one under the floor are not
  // stops; the stock left on the floor lowers the start.
  info_.set(OpInfoCut::kZStock, 0.1);
  BuildDepthLevels(info_, 0, {0.05, -0.4, -0.4 - 1e-6, -1.5}, list, nullptr, true);
  ExpectLevels(list, {{-0.4, 1, 1}, {-0.7, 0, 0}, {-1, 0, 1}});
}

TEST_F(DepthLevels, SteppedLevelsWithoutStopsSnapToNearFlats) {
  ZLevelList list;
  BuildDepthLevels(info_, 0, {-0.5 + 0.00003, -0.6}, list, nullptr, false);
  ExpectLevels(list, {{-0.25, 0, 0}, {-0.5 + 0.00003, 1, 1}, {-0.75, 0, 0}, {-1, 0, 1}});
  // A flat level on the floor as the last stop: the floor is that stop, flagged, once.
  BuildDepthLevels(info_, 0, {-1.0}, list, nullptr, true);
  ExpectLevels(list, {{-0.25, 0, 0}, {-0.5, 0, 0}, {-0.75, 0, 0}, {-1, 1, 1}});
}

TEST_F(DepthLevels, AnEmptyRangeGivesOneLevelAtTheFloor) {
  ZLevelList list;
  info_.set(OpInfoMill::kTopZ, -1.0);
  for (bool merged : {false, true}) {
    SCOPED_TRACE(merged);
    if (merged) BuildDepthLevelsMerged(info_, 0, {}, list, nullptr, true);
    else BuildDepthLevels(info_, 0, {}, list, nullptr, true);
    ExpectLevels(list, {{-1, 0, 1}});
  }
}

TEST_F(DepthLevels, MergedLevelsTakeInTheFlatFaces) {
  ZLevelList list;
  // Steps -0.25 .. -1: -0.4 comes in between (flat, lifted), -0.75 + 2e-5 replaces a step
  // (lifted, not flagged flat), -1.2 lies under the floor.
  BuildDepthLevelsMerged(info_, 0, {0.1, -0.4, -0.75 + 0.00002, -1.2}, list, nullptr, true);
  ExpectLevels(list, {{-0.25, 0, 0}, {-0.4, 1, 1}, {-0.5, 0, 0}, {-0.75 + 0.00002, 0, 1}, {-1, 0, 1}});
  // Flat levels above every step but under the start all come before the first step.
  info_.set(OpInfoCut::kDepthStep, 2.0);
  BuildDepthLevelsMerged(info_, 0, {-0.3, -0.6}, list, nullptr, true);
  ExpectLevels(list, {{-0.3, 1, 1}, {-0.6, 1, 1}, {-1, 0, 1}});
  // Without stops the steps stay as they are.
  BuildDepthLevelsMerged(info_, 0, {-0.3, -0.6}, list, nullptr, false);
  ExpectLevels(list, {{-1, 0, 1}});
}

TEST_F(DepthLevels, TheDriveAllowanceMovesLevelsOnlyWithSolidsSelectable) {
  info_.set(OpInfoSolidLevels::kDriveAllowance, 0.05);
  EXPECT_EQ(SolidDriveAllowance(info_), 0.0);
  ProcGeoSourceHooks hooks;
  hooks.hasSolidSelection = [] { return true; };
  SetProcGeoSourceHooks(hooks);
  EXPECT_EQ(SolidDriveAllowance(info_), 0.05);
  EXPECT_EQ(LevelAllowance(info_), 0.05);
  ZLevelList list;
  BuildDepthLevels(info_, 0, {-0.45}, list, nullptr, true);
  // Start 0.05, floor -0.95, the flat face's level -0.4.
  ExpectLevels(list, {{-0.175, 0, 0}, {-0.4, 1, 1}, {-0.675, 0, 0}, {-0.95, 0, 1}});
  // Machining its own process geometry the process keeps the levels where they are.
  const SolidProcGeoQuery old = SetSolidProcGeoQuery([](const trOpInfo&) { return true; });
  EXPECT_EQ(LevelAllowance(info_), 0.0);
  SetSolidProcGeoQuery(old);
}

TEST_F(DepthLevels, TheLevelLiftIsTheCutTolerance) {
  SetLevelLift(0);
  SetLevelLiftToTolerance(info_);
  EXPECT_EQ(LevelLift(), 0.001);
  SetLevelLift(0);
  EXPECT_EQ(LevelLift(), 0.0);
}

TEST_F(DepthLevels, FaceMillLevelsAreTheEvenSteps) {
  std::vector<double> out;
  CollectFaceZLevels(info_, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_NEAR(out[1], -0.5, 1e-15);
  EXPECT_EQ(out[3], -1.0);
  // The pocket's slab route takes no even steps for flat levels.
  std::vector<FaceZLevel> flags;
  CollectFaceZLevelFlags(info_, flags);
  EXPECT_TRUE(flags.empty());
}

// The engine samples the range 90 times per maximum step.
constexpr double kSample = 1.0 / 290;

// One flat triangle at z on a selected face: the engine's spacing puts a level on it.
class AdaptiveLevels : public DepthLevels {
 protected:
  void AddFlatTriangle(double z, int32_t faceClass) {
    pos_ = {0, 0, z, 1, 0, z, 0, 1, z};
    nrm_ = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    tri_ = {0, 1, 2};
    faceIds_ = {7};
    map_ = {0, 1, 2};
    verts_ = SBiEntryVertices{3, map_.data(), 3, pos_.data(), nrm_.data()};
    data_ = SBiEntryModuleData{nullptr, nullptr, 1, tri_.data(), faceIds_.data(), 7};
    six_ = SBiTesselEntry{kBiEntryVertices, &verts_, nullptr};
    eight_ = SBiTesselEntry{kBiEntryModuleData, &data_, &six_};
    FaceEntry f;
    f.face = 7;
    f.faceClass = faceClass;
    model_.partList.Append(f);
    tessel_[0] = &eight_;
  }
  SurfaceModel model_;
  TessellationSet tessel_{1, 0, kInPlaceRecord};
  std::vector<double> pos_, nrm_;
  std::vector<int32_t> tri_, faceIds_, map_;
  SBiEntryVertices verts_{};
  SBiEntryModuleData data_{};
  SBiTesselEntry six_{}, eight_{};
};

TEST_F(AdaptiveLevels, LevelsCrowdAtAFlatFaceAndKeepTheMaximumStep) {
  AddFlatTriangle(-0.5, 1);
  info_.set(OpInfoSolidLevels::kAdaptiveLevels, int32_t(1));
  ASSERT_TRUE(CanUseAdaptiveLevels(info_, &tessel_));
  ZLevelList list;
  const double corner = 0.1;
  BuildDepthLevels(info_, corner, {}, list, &tessel_, false);
  ASSERT_GE(list.count, 4);
  EXPECT_EQ(list[list.count - 1].z, -1.0);
  EXPECT_EQ(list[list.count - 1].lifted, 1);
  bool nearFlat = false;
  for (int32_t i = 0; i < list.count; ++i) {
    if (i > 0) {
      EXPECT_LT(list[i].z, list[i - 1].z);
      // A new level comes at the first sample past the maximum step: at most one sample more.
      EXPECT_LE(list[i - 1].z - list[i].z, 0.3 + kSample);
    }
    EXPECT_GE(list[i].z, -1.0);
    EXPECT_LE(list[i].z, 0.0);
    // The corner centre lies at the offset surface, R above the face: the level of the cutter's
    // tip sits at the face, within one sample of the spacing.
    if (std::fabs(list[i].z - (-0.5)) <= kSample) nearFlat = true;
  }
  EXPECT_TRUE(nearFlat);
}

TEST_F(AdaptiveLevels, UnselectedOrMissingFacesKeepEvenSpacing) {
  AddFlatTriangle(-0.5, 3);  // a face of class 3 is no drive face
  info_.set(OpInfoSolidLevels::kAdaptiveLevels, int32_t(1));
  ZLevelList list;
  BuildDepthLevels(info_, 0, {}, list, &tessel_, false);
  for (int32_t i = 0; i < list.count; ++i) EXPECT_GT(std::fabs(list[i].z + 0.5), kSample) << i;
  // Mode 0, or no tessellation: even levels.
  info_.set(OpInfoSolidLevels::kAdaptiveLevels, int32_t(0));
  EXPECT_FALSE(CanUseAdaptiveLevels(info_, &tessel_));
  BuildDepthLevels(info_, 0, {}, list, &tessel_, false);
  ExpectLevels(list, {{-0.25, 0, 0}, {-0.5, 0, 0}, {-0.75, 0, 0}, {-1, 0, 1}});
  info_.set(OpInfoSolidLevels::kAdaptiveLevels, int32_t(1));
  EXPECT_FALSE(CanUseAdaptiveLevels(info_, static_cast<const TessellationSet*>(nullptr)));
}

}  // namespace
