// Process Z levels from the selected geometry.
#include "document/processes/selection_z_levels.h"
#include "document/tests/ops_fixture.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"

#include <gtest/gtest.h>

namespace {

using namespace ZLevelBlock;

// The byte places of the heights block as the part file stores them: the records are written
// here by place, independently of the struct the code reads them through.
constexpr int32_t kBottomOffset = 0;      // float64, added to the bottom while the offset is used
// Signed, so a bottom below the top gives a negative number: a bottom of 0 under a top of 10 is
// stored as -10.
constexpr int32_t kDepth = 8;             // float64: bottom less top
constexpr int32_t kUseOffset = 16;        // uint8
// Follows the one-byte flag directly, so this float64 and the fields after it are not aligned; the
// record is packed.
constexpr int32_t kBottomEntered = 17;    // float64
constexpr int32_t kClearanceHeight = 25;  // float64 above the top
constexpr int32_t kClearance0Mode = 37;   // int32
constexpr int32_t kClearance1Mode = 41;   // int32
constexpr int32_t kBottomMode = 45;       // int32
constexpr int32_t kTopMode = 49;          // int32

// Raised by the hook that SetUp installs. It sits at namespace scope so the lambda can reach it
// without a capture, and SetUp zeroes it because it outlives a single test.
int gRecounts = 0;

class SelectionZLevels : public opstest::OpsTest {
 protected:
  // A failed ASSERT here skips the test body, but gtest still runs TearDown, so the list mode, the
  // hooks and the workgroup table are put back in that case too.
  void SetUp() override {
    OpsTest::SetUp();
    InitProcessList();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
    gRecounts = 0;
    SelectionZLevelHooks hooks;
    // Replaces the cut count with a counter, so a test that needs the real count must first
    // install empty hooks.
    hooks.calcNumCuts = [](trOpInfo&, int16_t) { ++gRecounts; };
    SetSelectionZLevelHooks(hooks);
  }
  // Undoes SetUp in roughly the reverse order. The list, the hooks and the workgroup table are
  // shared state, so anything left behind would reach the next test.
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    SetSelectionZLevelHooks({});
    ReleaseWGTable();
    OpsTest::TearDown();
  }

  // A mill contour process with typed levels top 10, bottom 0 (entered), block clearance
  // height 2, and the given modes.
  void MakeProcess(int16_t n, int32_t topMode, int32_t bottomMode, int32_t clr0Mode = 2,
                   int32_t clr1Mode = 2, int32_t kind = 1) {
    trOpInfo info = Info(0, kind);
    // The place of the heights block is asked from the record itself, because it depends on what
    // kind of process the record describes; Read asks again for the same reason.
    const int32_t b = OpInfoMill::FeatureBindingOffset(info);
    info.set(OpInfoMill::kTopZ, 10.0);
    info.set(OpInfoMill::kBottomZ, 0.0);
    // Neither clearance equals top plus clearance height, 10 + 2 = 12, so a test can tell a
    // recomputed clearance from one left as typed.
    info.set(OpInfoCommon::kClearance0, 11.0);
    info.set(OpInfoCommon::kClearance1, 13.0);
    // The offset is in use, so a recomputed bottom would be 0 + -0.5 = -0.5. The record starts
    // with a bottom of 0 instead, which shows whether the bottom was written again.
    info.set(OpInfoField<double>{b + kBottomOffset}, -0.5);
    info.set(OpInfoField<uint8_t>{b + kUseOffset}, uint8_t(1));
    info.set(OpInfoField<double>{b + kBottomEntered}, 0.0);
    info.set(OpInfoField<double>{b + kDepth}, -10.0);
    info.set(OpInfoField<double>{b + kClearanceHeight}, 2.0);
    // In these tests mode 2 ties a clearance to the top and mode 0 leaves the typed value alone.
    info.set(OpInfoField<int32_t>{b + kClearance0Mode}, clr0Mode);
    info.set(OpInfoField<int32_t>{b + kClearance1Mode}, clr1Mode);
    info.set(OpInfoField<int32_t>{b + kBottomMode}, bottomMode);
    info.set(OpInfoField<int32_t>{b + kTopMode}, topMode);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessOpInfo(n, info);
  }

  struct Levels {
    double top, bottom, clr0, clr1, depth, entered;
  };
  // Fetches the record from the process list again, so the tests compare what was stored and not a
  // local copy.
  static Levels Read(int16_t n) {
    trOpInfo r;
    GetProcessOpInfo(&r, n);
    const int32_t b = OpInfoMill::FeatureBindingOffset(r);
    return {r.get(OpInfoMill::kTopZ),
            r.get(OpInfoMill::kBottomZ),
            r.get(OpInfoCommon::kClearance0),
            r.get(OpInfoCommon::kClearance1),
            r.get(OpInfoField<double>{b + kDepth}),
            r.get(OpInfoField<double>{b + kBottomEntered})};
  }

  // Returns the slot number that Select needs. The references are set to kNoGeoRef so that the
  // circle stands alone, joined to no other geometry.
  int32_t Circle(double cx, double cy, double cz, double r) {
    trCircle c{};
    c.centre[0] = cx;
    c.centre[1] = cy;
    c.centre[2] = cz;
    c.radius = r;
    c.dir = 1;
    c.cs = int16_t(GetCurOpCS());
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    c.join1 = c.join2 = kNoGeoRef;
    return CreateCircle(wg_, c, false);
  }
  int32_t Line(double x0, double y0, double z0, double x1, double y1, double z1) {
    trLine l{};
    l.start[0] = x0;
    l.start[1] = y0;
    l.start[2] = z0;
    l.end[0] = x1;
    l.end[1] = y1;
    l.end[2] = z1;
    l.cs = int16_t(GetCurOpCS());
    for (GeoRef& g : l.cref) g = kNoGeoRef;
    l.join1 = l.join2 = kNoGeoRef;
    return AddLineToWG(wg_, l);
  }
  // The type must match the geometry the slot came from, since the list keeps just the packed
  // pair.
  static void Select(int32_t slot, int32_t type) {
    GetGeoSelectList().Add(MakeGeoRef(slot, type), false);
  }

  int16_t wg_ = -1;
};

// A flat circle gives a box without height, so top and entered bottom are both 5. The offset then
// lowers the bottom to 5 - 0.5 = 4.5, while the depth stays 5 - 5 = 0 because it is taken from the
// entered bottom.
TEST_F(SelectionZLevels, AFullCircleAloneSetsTopAndBottomToItsZ) {
  MakeProcess(1, kFromSelection, kFromSelection);
  Select(Circle(0, 0, 5, 2), kGeoCircle);
  CBox3d box;
  GrowBoxBySelection(box, int16_t(GetCurOpCS()));
  EXPECT_DOUBLE_EQ(box.min.x, -2);
  EXPECT_DOUBLE_EQ(box.max.y, 2);
  ApplySelectionZLevels(1, false);
  const Levels l = Read(1);
  EXPECT_DOUBLE_EQ(l.top, 5);
  EXPECT_DOUBLE_EQ(l.entered, 5);
  EXPECT_DOUBLE_EQ(l.bottom, 4.5);  // the bottom offset is in use
  EXPECT_DOUBLE_EQ(l.depth, 0);
  EXPECT_DOUBLE_EQ(l.clr0, 7);  // top plus the clearance height
  EXPECT_DOUBLE_EQ(l.clr1, 7);
  EXPECT_EQ(gRecounts, 2);
}

// The line spans Z -3 to 8 and the circle at Z 1 lies inside that span, so the top becomes 8. The
// box minimum of -3 must not reach the bottom, whose mode is 0.
TEST_F(SelectionZLevels, TopFromTheSelectionKeepsATypedBottom) {
  MakeProcess(1, kFromSelection, 0);
  Select(Line(0, 0, -3, 5, 0, 8), kGeoLine);
  Select(Circle(20, 0, 1, 1), kGeoCircle);
  ApplySelectionZLevels(1, false);
  const Levels l = Read(1);
  EXPECT_DOUBLE_EQ(l.top, 8);
  EXPECT_DOUBLE_EQ(l.bottom, 0);       // typed: unchanged
  EXPECT_DOUBLE_EQ(l.entered, 0);
  EXPECT_DOUBLE_EQ(l.depth, -8);       // entered bottom less the new top
  EXPECT_DOUBLE_EQ(l.clr0, 10);
  EXPECT_DOUBLE_EQ(l.clr1, 10);
}

TEST_F(SelectionZLevels, ANewTopRecountsTheDepthCutsWithTheProcessTool) {
  // Takes away the counting stub so that the real cut count runs.
  SetSelectionZLevelHooks({});
  OpServiceHooks tools;
  // Just tool 4 has a radius, so the expected step per radius, 3 / 1.5 = 2, is reached only if the
  // process's own tool is looked up.
  tools.getMTlRad = [](int32_t tool) { return tool == 4 ? 1.5 : 0.0; };
  SetOpServiceHooks(tools);
  MakeProcess(1, kFromSelection, 0);
  SetProcessTool(1, 4);
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  info.set(OpInfoCut::kDepthStep, 3.0);
  info.set(OpInfoCut::kZStock, 0.0);
  // A wrong count to start with, so that the 3 expected below must come from a recount.
  info.set(OpInfoCut::kDepthCuts, uint16_t(9));
  SetProcessOpInfo(1, info);
  Select(Line(0, 0, -3, 5, 0, 8), kGeoLine);
  ApplySelectionZLevels(1, false);
  GetProcessOpInfo(&info, 1);
  // Top 8 over the typed bottom 0: two steps of 3 and a remainder, three cuts.
  EXPECT_DOUBLE_EQ(info.get(OpInfoMill::kTopZ), 8);
  EXPECT_EQ(info.get(OpInfoCut::kDepthCuts), 3);
  // The cuts share the depth evenly: 8 / 3 is about 2.67, which stays under the step of 3.
  EXPECT_DOUBLE_EQ(info.get(OpInfoCut::kCutDepth), 8.0 / 3);
  EXPECT_DOUBLE_EQ(info.get(OpInfoCut::kStepPerRadius), 2.0);
}

// The circle at Z 5 in the first case would move both levels if the keep flag were ignored. In all
// three cases the levels stay at 10 and 0, and a clearance in mode 2 is still brought from its
// typed value to 10 + 2 = 12.
TEST_F(SelectionZLevels, KeepAndEmptySelectionsOnlyRecomputeTheRelativeClearances) {
  struct Case {
    const char* what;
    bool keep;
    bool select;
    int32_t clr1Mode;
    double clr1;
  } cases[] = {
      {"keep set", true, true, 2, 12},
      {"nothing selected", false, false, 2, 12},
      {"clearance 1 typed", false, false, 0, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case leaves its circle selected, and the later ones need an empty list.
    GetGeoSelectList().Clear(false);
    MakeProcess(2, kFromSelection, kFromSelection, 2, c.clr1Mode);
    if (c.select) Select(Circle(0, 0, 5, 2), kGeoCircle);
    ApplySelectionZLevels(2, c.keep);
    const Levels l = Read(2);
    EXPECT_DOUBLE_EQ(l.top, 10);
    EXPECT_DOUBLE_EQ(l.bottom, 0);
    EXPECT_DOUBLE_EQ(l.depth, -10);
    EXPECT_DOUBLE_EQ(l.clr0, 12);
    EXPECT_DOUBLE_EQ(l.clr1, c.clr1);
  }
}

// The faces reach from Z -4 to 2 and the line lies at Z 6, so the shared box runs from -4 to 6.
// The top can come only from the line and the entered bottom only from the faces, which shows that
// neither source replaces the other.
TEST_F(SelectionZLevels, SolidFacesAndLinesShareOneBox) {
  SelectionZLevelHooks hooks;
  hooks.growBySolidFaces = [](CBox3d& box, int16_t) {
    box.AddPoint({0, 0, -4});
    box.AddPoint({1, 1, 2});
  };
  SetSelectionZLevelHooks(hooks);
  MakeProcess(1, kFromSelection, kFromSelection, 0, 0, 4);
  Select(Line(0, 0, 6, 1, 0, 6), kGeoLine);
  ApplySelectionZLevels(1, false);
  const Levels l = Read(1);
  EXPECT_DOUBLE_EQ(l.top, 6);
  EXPECT_DOUBLE_EQ(l.entered, -4);
  EXPECT_DOUBLE_EQ(l.clr0, 11);  // typed clearances stay
}

}  // namespace
