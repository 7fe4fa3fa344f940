// The shrinkage window's Do-it over its stored record. Oracles: the factors 1/(1 - p/100) and
// the circle's radius and point positions worked by hand.
#include "solids/transforms/shrinkage.h"

#include <gtest/gtest.h>

#include "document/partio/dlog_defaults.h"
#include "solids/tests/transforms/xform_fixture.h"

namespace {

class Shrinkage : public xformtest::XformTest {
 protected:
  static void Store(const ShrinkParams& p) {
    const ShrinkRecord rec = WriteShrink(p);
    ShrinkRecord scratch = rec;
    DlogDefaults d(kShrinkageDefaultsId);
    d.Load(scratch.data(), scratch.size());  // makes the record when there is none
    ASSERT_EQ(d.Save(rec.data(), rec.size()), 0);
    ASSERT_EQ(LoadShrinkRecord(), rec);
  }
};

TEST_F(Shrinkage, OnlyARealPercentageIsAShrinkage) {
  struct Case {
    ShrinkParams p;
    bool has;
  } cases[] = {
      {{0, 5, 5, 5, 5}, false}, {{1, 0, 5, 5, 5}, false}, {{1, 5e-9, 0, 0, 0}, false},
      {{1, -2e-8, 0, 0, 0}, true}, {{1, 2, 0, 0, 0}, true}, {{2, 9, 0, 0, 0}, false},
      {{2, 0, 0, 0, 1}, true},  {{2, 0, -1, 0, 0}, true}, {{3, 5, 5, 5, 5}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HasShrinkage(WriteShrink(c.p)), c.has) << c.p.mode << " " << c.p.all << " " << c.p.x << " " << c.p.z;
}

TEST_F(Shrinkage, TheStoredPercentageScalesAboutTheWorkPieceOriginInOneUndoStep) {
  Store({1, 2, 0, 0, 0});
  const GeoRef p = Point(1, 2, 0.5);
  const GeoRef c = Circle({0, 0, 0}, 0.49);
  Select({p, c});
  ApplyShrinkage(true);
  const double k = 1 / 0.98;
  ExpectPt(Start(p, cs_), {k, 2 * k, 0.5 * k});
  EXPECT_NEAR(GetGeoRadius(c), 0.49 * k, 1e-12);
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  ExpectPt(Start(p, cs_), {1, 2, 0.5});
  EXPECT_FALSE(CanUndo());
}

TEST_F(Shrinkage, NothingSelectedOrNothingToShrinkChangesNothing) {
  Store({1, 2, 0, 0, 0});
  ApplyShrinkage(true);  // nothing selected: not even an undo step
  EXPECT_FALSE(CanUndo());
  const GeoRef p = Point(1, 1);
  Select({p});
  for (const ShrinkParams& s : {ShrinkParams{1, 0, 0, 0, 0}, ShrinkParams{1, 100, 0, 0, 0}, ShrinkParams{0, 3, 3, 3, 3}}) {
    Store(s);
    ApplyShrinkage(true);
    ExpectPt(Start(p, cs_), {1, 1, 0});
  }
}

TEST_F(Shrinkage, AShortStoredRecordFillsOnlyItsOwnBytes) {
  // A record of the mode alone (4 bytes) leaves the percentages at their defaults shown.
  DlogDefaults d(kShrinkageDefaultsId);
  uint8_t mode[4] = {2, 0, 0, 0};
  ShrinkRecord made = WriteShrink(ShrinkParams{});
  // Make the record four bytes long: the first store makes it, the short save keeps its size.
  d.Load(mode, sizeof mode);
  const ShrinkRecord rec = LoadShrinkRecord();
  EXPECT_EQ(ReadShrink(rec).mode, 2);
  EXPECT_EQ(ReadShrink(rec).all, ReadShrink(made).all);
  EXPECT_EQ(ReadShrink(rec).x, 0.0);
  EXPECT_FALSE(HasShrinkage(rec));
}

}  // namespace
