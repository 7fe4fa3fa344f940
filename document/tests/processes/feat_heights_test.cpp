// The heights block of mill records and the hole questions of the current process.
#include "document/feat_heights.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "document/tests/ops_fixture.h"
#include "geometry/select_list.h"

namespace {

class FeatHeights : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InitProcessList();
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    SetCurrentProcess(0);
    DisposeProcessList();
    OpsTest::TearDown();
  }
  static trOpInfo Mill(int32_t kind) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(0);
    info.setKind(kind);
    return info;
  }
  static void MakeCurrent(int16_t n, const trOpInfo& info) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessOpInfo(n, info);
    SetCurrentProcess(n);
  }
};

TEST_F(FeatHeights, FieldsSitWhereTheFileKeepsThem) {
  EXPECT_EQ(offsetof(trFeatHeights, linked), 16u);
  EXPECT_EQ(offsetof(trFeatHeights, linkedBottom), 17u);
  EXPECT_EQ(offsetof(trFeatHeights, cp1Mode), 37u);
  EXPECT_EQ(offsetof(trFeatHeights, csMode), 53u);
  EXPECT_EQ(offsetof(trFeatHeights, cp1Attr), 57u);
  EXPECT_EQ(offsetof(trFeatHeights, cp2Attr), 569u);
  EXPECT_EQ(offsetof(trFeatHeights, topAttr), 1081u);
  EXPECT_EQ(offsetof(trFeatHeights, bottomAttr), 1593u);
  EXPECT_EQ(offsetof(trFeatHeights, csAttr), 2105u);
}

TEST_F(FeatHeights, NamesAreCutAtTheirLastUnit) {
  trFeatHeights h{};
  std::memset(&h, 0x7F, sizeof h);
  h.topAttr.set(std::u16string(300, u'\u00e9'));
  EXPECT_EQ(h.topAttr.get(), std::u16string(255, u'\u00e9'));
  EXPECT_EQ(h.topAttr.bytes[510], 0);
  EXPECT_EQ(h.topAttr.bytes[511], 0);
  EXPECT_EQ(h.topAttr.bytes[0], 0xE9);  // little-endian units
  EXPECT_EQ(h.bottomAttr.bytes[0], 0x7F) << "the next field is untouched";
  h.topAttr.set(u"ab");
  EXPECT_EQ(h.topAttr.get(), u"ab");
  EXPECT_EQ(h.topAttr.bytes[4], 0) << "a shorter name leaves no tail of the longer one";
  EXPECT_EQ(h.topAttr.bytes[100], 0);
}

TEST_F(FeatHeights, BlockMovesWithTheKind) {
  for (int32_t kind : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(kind);
    trOpInfo info = Mill(kind);
    trFeatHeights h{};
    h.linkedBottom = -1.25;
    h.bottomMode = 2;
    h.csAttr.set(u"Z");
    PutFeatHeights(info, h);
    const int32_t at = kind == 4 ? 554 : 492;
    double lb;
    std::memcpy(&lb, info.bytes + at + 17, 8);
    EXPECT_EQ(lb, -1.25);
    int32_t mode;
    std::memcpy(&mode, info.bytes + at + 45, 4);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(info.bytes[at + 2105], 'Z');
    trFeatHeights back{};
    GetFeatHeights(&back, info);
    EXPECT_EQ(std::memcmp(&back, &h, sizeof h), 0);
    EXPECT_EQ(info.kind(), kind) << "the block does not reach the common fields";
  }
}

TEST_F(FeatHeights, HoleSourcesOfTheCurrentProcess) {
  struct Case {
    int32_t machine, kind, depthSource, topSource;
    bool bottom, top;
  } cases[] = {
      {0, 0, 6, 0, false, false}, {0, 0, 3, 0, true, false}, {0, 0, 6, 1, false, true},
      {0, 0, 0, 2, true, true},   {0, 1, 3, 1, false, false}, {1, 0, 3, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.machine << " " << c.kind << " " << c.depthSource << " " << c.topSource);
    trOpInfo info = Mill(c.kind);
    info.setMachineType(c.machine);
    info.set(DrillHoleFields::kHoleDepthSource, c.depthSource);
    info.set(DrillHoleFields::kHoleTopSource, c.topSource);
    MakeCurrent(3, info);
    EXPECT_EQ(IsDrillBottomFromHole(), c.bottom);
    EXPECT_EQ(IsDrillTopFromHole(), c.top);
  }
  SetCurrentProcess(4);  // a slot not in use
  EXPECT_FALSE(IsDrillBottomFromHole());
  EXPECT_FALSE(IsDrillTopFromHole());
}

TEST_F(FeatHeights, HoleSelectionNeedsAProcessInUse) {
  trOpInfo info = Mill(0);
  MakeCurrent(2, info);
  EXPECT_FALSE(HasHoleFeatureSelection());
  ASSERT_TRUE(GetGeoSelectList().Add(GeoRef{1, kGeoPoint}, false));
  EXPECT_FALSE(HasHoleFeatureSelection()) << "a point is no hole feature";
  ASSERT_TRUE(GetGeoSelectList().Add(GeoRef{1, kGeoHole}, false));
  EXPECT_TRUE(HasHoleFeatureSelection());
  SetCurrentProcess(5);
  EXPECT_FALSE(HasHoleFeatureSelection());
}

}  // namespace
