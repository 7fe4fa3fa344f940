// The hole features on the geometry clipboard: what a copy puts there and how a paste
// re-attaches it to what the paste selected.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/le_codec.h"
#include "geometry/select_list.h"
#include "geometry/tests/geo_fixture.h"
#include "geometry/workgroups.h"
#include "platform/clipboard.h"
#include "solids/build/hole_feature_hooks.h"
#include "toolpaths/holes/hole_block.h"
#include "toolpaths/holes/hole_clipboard.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

int gReloads = 0;

class HoleClipboardCopy : public geotest::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    if (HasFatalFailure()) return;
    ResetHoleTables();
    ResetClipboard();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    LoadCSList();
    for (int i = 0; i < 5; ++i) circles_.push_back(Circle(i * 3.0));
    HoleFeatureHooks hooks;
    hooks.reloadBoreInfo = [](int32_t) {
      ++gReloads;
      return int32_t(0);
    };
    SetHoleFeatureHooks(hooks);
    gReloads = 0;
  }
  void TearDown() override {
    if (open_) CloseClipboard();
    ResetClipboard();
    GetGeoSelectList().Clear(false);
    SetHoleFeatureHooks(HoleFeatureHooks{});
    ResetHoleTables();
    GeoTest::TearDown();
  }
  int32_t Circle(double x) {
    trCircle c{};
    c.radius = 1;
    c.centre[0] = x;
    c.start[0] = c.end[0] = x + 1;
    c.dir = 1;
    c.cs = GetCurCS();
    return CreateCircle(wg_, c, false);
  }
  int32_t HoleOn(int32_t circle, double depth) {
    const int32_t h = NewHoleFeature(false);
    HoleFeatureRec* r = GetHoleRec(h);
    r->status = 1;
    r->ownerKind = 1;
    r->geoKey = circle * 20 + kGeoCircle;
    r->workgroup = wg_;
    r->segments.push_back(HoleSegment{1, 1, 0, 1, 1, 0, depth});
    return h;
  }
  void Select(std::initializer_list<int32_t> circles) {
    GetGeoSelectList().Clear(false);
    for (int32_t c : circles) ASSERT_TRUE(GetGeoSelectList().Add(GeoRef{c, kGeoCircle}, false));
  }
  void Open() {
    ASSERT_TRUE(OpenClipboard());
    open_ = true;
  }
  void Close() {
    CloseClipboard();
    open_ = false;
  }
  std::vector<uint8_t> Data() {
    std::vector<uint8_t> out;
    GetClipboardData(RegisterClipboardFormat(kHoleClipboardFormat), out);
    return out;
  }
  int16_t wg_ = 0;
  std::vector<int32_t> circles_;
  bool open_ = false;
};

TEST_F(HoleClipboardCopy, ACopyPutsTheWholeBlockWithTheSelectedEntities) {
  const int32_t a = HoleOn(circles_[0], 4);
  HoleOn(circles_[1], 6);  // not selected: the block still holds it
  int32_t group = 0;
  CreateHoleGroup("pair", &group);
  AddHolesToGroup(group, &a, 1);
  Select({circles_[1], circles_[0]});
  Open();
  EXPECT_EQ(CopyHolesToClipboard(), 0);
  const std::vector<uint8_t> data = Data();
  Close();
  ASSERT_GE(data.size(), 16u + 8u);
  EXPECT_EQ(lecodec::GetI32(data.data()), wg_);
  EXPECT_EQ(lecodec::GetI32(data.data() + 8), 0);  // no solid
  EXPECT_EQ(lecodec::GetI32(data.data() + 12), 2);
  // In key order, whatever order they were picked in.
  EXPECT_EQ(lecodec::GetI32(data.data() + 16), circles_[0] * 20 + kGeoCircle);
  EXPECT_EQ(lecodec::GetI32(data.data() + 20), circles_[1] * 20 + kGeoCircle);
  const size_t block = size_t(lecodec::GetI32(data.data() + 4));
  ASSERT_EQ(data.size(), 24 + block);
  // The block is the tables' own: read back it gives both hole features and the group.
  ResetHoleTables();
  ASSERT_EQ(ReadHoleBlock(data.data() + 24, block), 0);
  EXPECT_EQ(ListHoleFeatures(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(GetHoleRec(2)->segments[0].endDepth, 6);
  EXPECT_EQ(ListHoleGroups(), std::vector<int32_t>{group});
}

TEST_F(HoleClipboardCopy, APasteReattachesTheHoleFeaturesToWhatItSelected) {
  const int32_t a = HoleOn(circles_[0], 4);
  const int32_t b = HoleOn(circles_[1], 6);
  HoleOn(circles_[4], 8);  // on an entity that was not copied: not pasted
  int32_t group = 0;
  CreateHoleGroup("pair", &group);
  const int32_t both[] = {a, b};
  AddHolesToGroup(group, both, 2);
  Select({circles_[0], circles_[1]});
  Open();
  CopyHolesToClipboard();
  // The paste's copies: circles 2 and 3.
  Select({circles_[2], circles_[3]});
  EXPECT_EQ(PasteHolesFromClipboard(), 0);
  Close();
  ASSERT_EQ(HoleCount(), 5);
  EXPECT_EQ(GetHoleRec(4)->geoKey, circles_[2] * 20 + kGeoCircle);
  EXPECT_EQ(GetHoleRec(4)->segments[0].endDepth, 4);
  EXPECT_EQ(GetHoleRec(5)->geoKey, circles_[3] * 20 + kGeoCircle);
  EXPECT_EQ(GetHoleRec(5)->segments[0].endDepth, 6);
  std::vector<int32_t> members;
  GetGroupHoleList(group, members);
  EXPECT_EQ(members, (std::vector<int32_t>{a, b, 4, 5}));
  EXPECT_EQ(gReloads, 1);
}

TEST_F(HoleClipboardCopy, APasteThatDoesNotMatchChangesNothing) {
  HoleOn(circles_[0], 4);
  Select({circles_[0]});
  Open();
  CopyHolesToClipboard();
  struct Case {
    const char* what;
    std::vector<int32_t> selected;
  } cases[] = {{"nothing selected", {}}, {"two selected for one copied", {circles_[2], circles_[3]}}};
  for (const Case& c : cases) {
    GetGeoSelectList().Clear(false);
    for (int32_t circle : c.selected) GetGeoSelectList().Add(GeoRef{circle, kGeoCircle}, false);
    EXPECT_EQ(PasteHolesFromClipboard(), -1) << c.what;
    EXPECT_EQ(HoleCount(), 1) << c.what;
  }
  EXPECT_EQ(gReloads, 0);
  // No hole data on the clipboard at all.
  EmptyClipboard();
  Select({circles_[2]});
  EXPECT_EQ(PasteHolesFromClipboard(), -1);
  Close();
  // A part without a valid hole feature puts nothing there.
  RemoveHoleFeature(1);
  Open();
  CopyHolesToClipboard();
  EXPECT_TRUE(Data().empty());
  Close();
}

}  // namespace

#include "geometry/machine_cs.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace {

class HoleClipboardSolids : public solidtest::SolidTableTest {
 protected:
  void TearDown() override {
    CloseClipboard();
    ResetClipboard();
    GetSolidSelectList().ClearQuiet();
    ResetHoleTables();
    SolidTableTest::TearDown();
  }
};

// A solid pasted in another CS than the copied one's keeps its hole features where they were in
// the part: their points are carried into the pasted solid's CS.
TEST_F(HoleClipboardSolids, APastedSolidsHoleFeaturesKeepTheirPlaceInThePart) {
  LoadCSList();
  double probe[3] = {0, 0, 0};
  ASSERT_TRUE(TransformPosCS(probe, 1, WPStdCS(1, kStdXY), true));
  ASSERT_TRUE(SetCurCS(1, false));
  // Q's (x, y, z) is the part's (10 - y, x, 5 + z); CS 1 is the part's own here.
  trMatrix m;
  m.m[0][0] = 0, m.m[0][1] = -1, m.m[0][3] = 10;
  m.m[1][0] = 1, m.m[1][1] = 0;
  m.m[2][3] = 5;
  ClassifyMatrix(m);
  const int16_t q = NewCSFromMatrix(m, 1, "Quarter");
  ASSERT_GT(q, 1);
  const int32_t copied = AddBlock("copied", 1);
  const int32_t pasted = AddBlock("pasted", q);
  ASSERT_GT(copied, 0);
  ASSERT_GT(pasted, 0);
  ResetHoleTables();
  const int32_t h = NewHoleFeature(false);
  HoleFeatureRec* r = GetHoleRec(h);
  r->status = 1;
  r->ownerKind = 2;
  r->solid = copied;
  r->axis[0] = 1, r->axis[2] = 0;
  r->topPoint[0] = 1;
  r->faces.push_back(HoleFaceRef{77, 5});
  GetSolidSelectList().AddBody(copied, false);
  ASSERT_TRUE(OpenClipboard());
  CopyHolesToClipboard();
  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().AddBody(pasted, false);
  ASSERT_EQ(PasteHolesFromClipboard(), 0);
  ASSERT_EQ(HoleCount(), 2);
  const HoleFeatureRec* made = GetHoleRec(2);
  EXPECT_EQ(made->solid, pasted);
  EXPECT_EQ(made->faces[0].handle, 0);
  const double top[3] = {0, 9, -5}, axis[3] = {0, -1, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(made->topPoint[i], top[i], 1e-9) << i;
    EXPECT_NEAR(made->axis[i], axis[i], 1e-9) << i;
  }
  EXPECT_EQ(GetHoleRec(1)->topPoint[0], 1);  // the source stays
}

}  // namespace
