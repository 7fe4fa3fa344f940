// The entry, lead and spring-pass settings of a pocket record as the path layer's builders get
// them through the engine hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/leads/entry_moves.h"
#include "pathdata/leads/island_links.h"
#include "pathdata/loops/lead_moves.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/entry_settings.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_lookups.h"

namespace {

template <class T>
void Put(trOpInfo& info, int32_t offset, T v) {
  info.set(OpInfoField<T>{offset}, v);
}

CFeature Line(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

// The square 0..10 as the one region of level 0.
void AddSquareLevel(trPockShapes& set) {
  trShape& s = AppendDefaultRegion(set.shapes);
  s.first = set.path.count();
  const TPt3d c[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (int k = 0; k < 4; ++k) set.path.append(Line(c[k], c[(k + 1) % 4]));
  s.last = set.path.count() - 1;
  s.origins = {0};
  set.close_level();
}

// An island 1..3 by 2..4 in the square's group, on its level.
void AddIsland(trPockShapes& set) {
  trShape& island = AppendDefaultRegion(set.shapes);
  island.first = set.path.count();
  const TPt3d d[] = {{1, 2, 0}, {1, 4, 0}, {3, 4, 0}, {3, 2, 0}};
  for (int k = 0; k < 4; ++k) set.path.append(Line(d[k], d[(k + 1) % 4]));
  island.last = set.path.count() - 1;
  island.origins = {0};
  set.levels.back().last = set.count() - 1;
}

class EntrySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTol_ = xAccuracy;
    xAccuracy = 0.001;
    savedOps_ = GetOpServiceHooks();
    OpServiceHooks ops = savedOps_;
    ops.getMTlRad = [](int32_t tool) { return tool == 7 ? 2.0 : 0.0; };
    SetOpServiceHooks(ops);
    savedHooks_ = PocketEngineHooks::Get();
    InstallPocketEngineHooks();
    std::memset(&info_, 0, sizeof info_);
    info_.setMachineType(0);
    info_.setKind(2);
  }
  void TearDown() override {
    PocketEngineHooks::Get() = savedHooks_;
    SetOpServiceHooks(savedOps_);
    xAccuracy = savedTol_;
  }

  trOpInfo info_;
  OpServiceHooks savedOps_;
  PocketEngineHooks savedHooks_;
  double savedTol_ = 0;
};

}  // namespace

TEST_F(EntrySettingsTest, TheEntryBlockAndTheToolRadius) {
  Put<double>(info_, 410, 4);
  Put<int32_t>(info_, 3213, 1);
  Put<int32_t>(info_, 3342, 1);
  Put<int32_t>(info_, 3346, 3);
  Put<int32_t>(info_, 3708, 4);
  Put<double>(info_, 3712, 6);
  Put<double>(info_, 3720, 0.25);
  Put<double>(info_, 3728, 1.5);
  Put<double>(info_, 3744, 9);
  Put<double>(info_, 3752, 1);
  Put<double>(info_, 3760, -2);
  const EntrySettings s = EntrySettingsOf(info_, 7);
  EXPECT_EQ(s.kind, 3);
  EXPECT_EQ(s.style, 4);
  EXPECT_EQ(s.helix_turn, 1);
  EXPECT_DOUBLE_EQ(s.top(), 10);
  EXPECT_DOUBLE_EQ(s.slope, 0.25);
  EXPECT_DOUBLE_EQ(s.pitch_factor, 1.5);
  EXPECT_DOUBLE_EQ(s.angle_or_diameter, 9);
  EXPECT_DOUBLE_EQ(s.start_angle_or_x, 1);
  EXPECT_DOUBLE_EQ(s.centre_y, -2);
  EXPECT_DOUBLE_EQ(s.tool_radius, 2);
  EXPECT_TRUE(s.mill_pocket_open_mode1);

  // Kind 1 keeps the fixed point's X where the style is.
  Put<int32_t>(info_, 3346, 1);
  Put<double>(info_, 3708, 12.5);
  Put<double>(info_, 3716, -3);
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  trShape shape;
  EntryMoveBuilder(info_, {1, 1, -5}, shape, 7, path);
  ASSERT_EQ(path.count(), 1);
  CFeature f;
  path.get(0, f);
  EXPECT_DOUBLE_EQ(f.start().x, 12.5);
  EXPECT_DOUBLE_EQ(f.start().y, -3);
  EXPECT_DOUBLE_EQ(f.start().z, -5);
  path.close();
}

TEST_F(EntrySettingsTest, TheSpringCountIsTheShortBeforeTheZigZagAngle) {
  Put<int16_t>(info_, 3374, 2);
  Put<double>(info_, 3376, 45.0);  // the zig-zag angle shares no byte with the count
  SpringSettings s;
  ASSERT_TRUE(ReadSpringSettings(info_, s));
  EXPECT_EQ(s.count, 2);
  EXPECT_EQ(s.link_mode, 0);

  CPath path, out;
  ASSERT_TRUE(path.open(2, -1));
  ASSERT_TRUE(out.open(2, -1));
  path.append(Line({0, 0, 0}, {5, 0, 0}));
  EXPECT_TRUE(BuildSpringPasses({0, 0, 0}, 0, nullptr, info_, path, out));
  EXPECT_EQ(out.count(), 9);  // two passes of one move, framed, and the link between them
  out.close();
  path.close();
}

TEST_F(EntrySettingsTest, LeadTestsAnswerForTheAskedSide) {
  // A record without lead values: the start of a plain square is fit and clear on both sides.
  trPockShapes set;
  ASSERT_TRUE(set.open_path());
  AddSquareLevel(set);
  for (bool strict : {false, true}) {
    EXPECT_TRUE(CanBuildEntryAt(0, {5, 0, 0}, set, info_, 0, strict));
    EXPECT_TRUE(CanBuildExitAt(0, {5, 0, 0}, set, info_, 0, strict));
  }
  // An entry arc of radius 3 (the primary allowance pair's second value) starts inside an
  // island of the same group: it is cut back, so it fits but is not clear. The exit side has no
  // lead and stays clear.
  Put<double>(info_, 3580, 3.0);
  AddIsland(set);
  EXPECT_TRUE(CanBuildEntryAt(0, {5, 0, 0}, set, info_, 0, false));
  EXPECT_FALSE(CanBuildEntryAt(0, {5, 0, 0}, set, info_, 0, true));
  EXPECT_TRUE(CanBuildExitAt(0, {5, 0, 0}, set, info_, 0, true));
  set.clear();
}

namespace {

TEST_F(EntrySettingsTest, LinkEndsNeedAnEntryAtThePointAndAnExitAtTheFarEnd) {
  struct Case {
    const char* what;
    bool island;  // an island the entry arc of radius 3 runs into
    bool routed;
    int32_t strict;
    bool allowed;
  };
  const Case cases[] = {
      {"a plain square", false, false, 0, true},
      {"a plain square, strict", false, false, 1, true},
      {"routed along the loop", false, true, 1, true},
      {"the entry cut back by an island", true, false, 0, true},
      {"the entry cut back by an island, strict", true, false, 1, false},
      {"routed, the entry cut back, strict", true, true, 1, false},
  };
  PocketLinkSeams::Get() = {};
  for (const Case& c : cases) {
    trPockShapes set;
    ASSERT_TRUE(set.open_path());
    AddSquareLevel(set);
    Put<double>(info_, 3580, c.island ? 3.0 : 0.0);
    if (c.island) AddIsland(set);
    EXPECT_EQ(LinkEndsAllowed(0, {5, 0, 0}, c.routed, set, info_, 0, c.strict), c.allowed) << c.what;
    set.clear();
  }
}

}  // namespace
