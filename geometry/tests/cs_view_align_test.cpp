// The view alignments and the rotation reset of the current CS, on a part whose work piece 2 is
// placed turned and moved: each gives the CS the expected axes (read from the work piece's XY CS
// record and the part's axes, not from the editing code) about its own origin, stays put when run
// again from its own result, follows the copy rule and gives up without a current CS.
#include "geometry/cs_view_align.h"

#include <gtest/gtest.h>

#include <map>

#include "geometry/cs_edit.h"
#include "geometry/geo_services.h"
#include "geometry/tests/cs_fixture.h"

namespace {

using namespace cstest;

std::map<int32_t, int> gPushes;

class CSViewAlign : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    gPushes.clear();
    GeoServiceHooks geo = GetGeoServiceHooks();
    geo.pushUndoState = [](int32_t kind) { ++gPushes[kind]; };
    SetGeoServiceHooks(geo);
    LoadCSList();
    TPt3d axis{2, 1, -1};
    axis.normalize();
    mine_ = NewCSFromMatrix(Rot(axis, 50, {3, -1, 7}), 2, "Mine");
    ASSERT_GT(mine_, 0);
    ASSERT_TRUE(SetCurCS(mine_, false));
    const MachineCSRec* xy = GetMachineCSRec(WPStdCS(2, kStdXY));
    ASSERT_NE(xy, nullptr);
    wpX_ = Column(xy->csToPart, 0);
    wpY_ = Column(xy->csToPart, 1);
    wpZ_ = Column(xy->csToPart, 2);
  }
  int16_t mine_ = 0;
  TPt3d wpX_, wpY_, wpZ_;
};

TEST_F(CSViewAlign, EachFrameAboutTheCSsOwnOriginAndStableWhenRunAgain) {
  const TPt3d origin = Column(*GetCSMatrix(mine_), 3);
  struct Case {
    const char* name;
    int32_t view;  // -1: the rotation reset
    TPt3d x, y, z;
  };
  const Case cases[] = {
      {"top", kCSViewTop, wpX_, wpY_, wpZ_},
      {"front", kCSViewFront, wpX_, wpZ_, -wpY_},
      {"side", kCSViewSide, wpY_, wpZ_, wpX_},
      {"reset", -1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int run = 0; run < 2; ++run) {
      EXPECT_TRUE(c.view < 0 ? ResetCSRotation(false) : AlignCSToWorkpieceView(c.view, false));
      EXPECT_EQ(GetCurCS(), mine_);
      const trMatrix& m = *GetCSMatrix(mine_);
      ExpectNear(Column(m, 0), c.x);
      ExpectNear(Column(m, 1), c.y);
      ExpectNear(Column(m, 2), c.z);
      ExpectNear(Column(m, 3), origin);
    }
  }
  EXPECT_EQ(gPushes[kUndoCSChange], 8) << "one change state each";
  EXPECT_EQ(gPushes[kUndoCSCopy], 0);
}

TEST_F(CSViewAlign, WithTheCopyFlagACopyTakesTheFrameAndTheOriginalStays) {
  const trMatrix before = *GetCSMatrix(mine_);
  const int16_t count = GetCSCount();
  EXPECT_TRUE(AlignCSToWorkpieceView(kCSViewSide, true));
  const int16_t copy = GetCurCS();
  EXPECT_NE(copy, mine_);
  EXPECT_EQ(GetCSCount(), count + 1);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(mine_), before));
  ExpectNear(Column(*GetCSMatrix(copy), 2), wpX_);
  ExpectNear(Column(*GetCSMatrix(copy), 3), Column(before, 3));
  EXPECT_EQ(gPushes[kUndoCSCopy], 1);
}

TEST_F(CSViewAlign, NothingWithoutACurrentCSOrForAnotherView) {
  EXPECT_FALSE(AlignCSToWorkpieceView(3, false));
  EXPECT_FALSE(AlignCSToWorkpieceView(-1, false));
  DeselectCurCS();
  ASSERT_EQ(GetCurCS(), 0);
  EXPECT_FALSE(AlignCSToWorkpieceView(kCSViewTop, false));
  EXPECT_FALSE(ResetCSRotation(false));
  EXPECT_TRUE(gPushes.empty());
}

}  // namespace
