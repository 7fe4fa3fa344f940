/*
 * Checks how lathe tools find their insert in a catalogue of records, take dimensions from it and
 * show its fields as text. The fixture installs AddKindRecords as the insert source, so the rows a
 * test puts in Catalogue() are what GetIndex, SetValuesFromIndex and MatchFromDB search. Record
 * lengths are in inches and are converted for a metric tool. The source and the container instance
 * outlive a test, so the fixture resets both.
 */
#include "tools/catalogue/insert_catalogue.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tools/kinds/lathe_kinds.h"
#include "tools/tests/catalogue/test_insert_source.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

// Fields not given are zero, so records made from equal arguments compare equal; the search by
// value below relies on that.
trInsertRecord Rec(double size, double thickness, double tipRad) {
  trInsertRecord r;
  std::memset(&r, 0, sizeof r);
  r.size = size;
  r.thickness = thickness;
  r.tip_rad = tipRad;
  return r;
}


class InsertCatalogue : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // Rows are cleared here, before the source is installed, so that no test matches a row left by
    // the one before.
    Catalogue().clear();
    SetLatheInsertSource(&AddKindRecords);
  }
  void TearDown() override {
    SetLatheInsertSource(nullptr);
    InsertRecordContainer::instance().clear_inserts();
    ToolTest::TearDown();
  }
};

// Adding id 7 twice leaves one stored record, the later one (size 0.25), but the walk still
// returns 7 once per add before it ends with -1.
TEST_F(InsertCatalogue, TheContainerKeepsTheLastRecordOfAnIdAndListsEveryAdd) {
  InsertRecordContainer c;
  trInsertRecord r;
  EXPECT_EQ(c.get_next_insert_rec(r), -1);
  EXPECT_EQ(c.retrieve_insert(1, r), -1);
  c.add_rec(Rec(0.5, 0.1, 0.01), 7);
  c.add_rec(Rec(0.25, 0.1, 0.01), 7);
  EXPECT_EQ(c.num_inserts(), 1);
  EXPECT_EQ(c.get_next_insert_rec(r), 7);
  EXPECT_EQ(r.size, 0.25);
  EXPECT_EQ(c.get_next_insert_rec(r), 7);
  EXPECT_EQ(c.get_next_insert_rec(r), -1);
  // Ids are passed as doubles. A negative, NaN or fractional one finds nothing: 7.5 is not cut
  // down to 7.
  EXPECT_EQ(c.retrieve_insert(-1, r), -1);
  EXPECT_EQ(c.retrieve_insert(std::numeric_limits<double>::quiet_NaN(), r), -1);
  EXPECT_EQ(c.retrieve_insert(7.5, r), -1);
  EXPECT_EQ(c.retrieve_insert(7, r), 0);
  // The search by value sees only the record that was kept; size 0.5 went when id 7 was added
  // again.
  EXPECT_EQ(c.get_insert_from_val(Rec(0.25, 0.1, 0.01)), 7);
  EXPECT_EQ(c.get_insert_from_val(Rec(0.5, 0.1, 0.01)), -1);
  trInsertRecord nan = Rec(0.25, 0.1, 0.01);
  // Records compare as numbers, not as bytes: a NaN field makes a record unequal even to itself.
  nan.reserved64 = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(nan == nan);
}

// With no source the lookups answer -1, and the two fill calls leave the tool's dimensions alone.
TEST_F(InsertCatalogue, WithoutTheModuleLatheHooksKeepTheirAnswers) {
  SetLatheInsertSource(nullptr);
  QV_80DiamondCLT d;
  EXPECT_EQ(d.GetIndex(), -1);
  EXPECT_EQ(d.SetValuesFromIndex(0), -1);
  const double tip = d.GetTipRad(false);
  d.MatchFromDB();
  d.InitValuesFromDB();
  EXPECT_EQ(d.GetTipRad(false), tip);
}

TEST_F(InsertCatalogue, AnIsoInsertMatchesAndIsFilledFromItsRecord) {
  Catalogue() = {{200, 10, Rec(0.375, 0.125, 0.015625)}, {200, 11, Rec(0.5, 0.1875, 0.03125)}};
  QV_80DiamondCLT d;
  // The index is found from the tool's current dimensions. A new tool fits neither row; once
  // filled from record 11 it matches that one.
  EXPECT_EQ(d.GetIndex(), -1);
  EXPECT_EQ(d.SetValuesFromIndex(11), 0);
  EXPECT_EQ(d.GetSize(false), 0.5);
  EXPECT_EQ(d.GetThickness(false), 0.1875);
  EXPECT_EQ(d.GetTipRad(false), 0.03125);
  EXPECT_EQ(d.GetIndex(), 11);
  EXPECT_EQ(d.SetValuesFromIndex(12), -1);
  // A new tool takes the kind's default record, the first one listed.
  QV_80DiamondCLT fresh;
  fresh.InitValuesFromDB();
  EXPECT_EQ(fresh.GetSize(false), 0.375);
  // A metric tool takes the lengths in millimetres.
  QV_80DiamondCLT metric;
  metric.SetUnits(kToolMM);
  metric.SetValuesFromIndex(11);
  // 0.5 in * 25.4 = 12.7 mm.
  EXPECT_NEAR(metric.GetSize(false), 12.7, 1e-12);
}

TEST_F(InsertCatalogue, AMetricTipRadiusMatchesAtItsStandardSize) {
  Catalogue() = {{200, 3, Rec(0.5, 0.1875, 1.0 / 32)}};
  QV_80DiamondCLT d;
  d.SetUnits(kToolMM);
  d.SetInscribedCircle(12.7);
  d.SetThickness(0.1875 * 25.4);
  // 1/32 in is 0.79375 mm, but a metric tool carries the standard 0.8. An exact comparison would
  // miss record 3, so the radius has to match at its standard size.
  d.SetTipRad(0.8);
  EXPECT_EQ(d.GetIndex(), 3);
  double v = 0;
  EXPECT_EQ(InsertTipRadText(Rec(0, 0, 1.0 / 32), &d, v), "0.80");
  EXPECT_EQ(v, 0.8);
}

TEST_F(InsertCatalogue, AMatchedLTypeToolComputesItsStyleElevenRadii) {
  trInsertRecord r = Rec(0.125, 0.125, 0);
  // The record's style code is not the tool's style number: code 12 stands for L style 11, which
  // the tool must have for the row to match.
  r.thread_style = 12;  // style 11
  r.thread_value = 8;
  Catalogue() = {{213, 5, r}};
  QV_ThreadLLT t;
  t.SetThreadStyle(11);
  ASSERT_EQ(t.GetIndex(), 5);
  // The 0.5 passed in is not used. The crest comes from the 8 threads per inch, 0.12 / 8 + 0.005 =
  // 0.02, and the root below is 0.015 + 0.002 = 0.017.
  t.SetCrestRad(0.5);
  EXPECT_NEAR(t.GetCrestRad(false), 0.12 / 8 + 0.005, 1e-12);
  t.SetRootRad(0.5);
  EXPECT_NEAR(t.GetRootRad(false), 0.12 / 8 + 0.002, 1e-12);
  // Other styles keep the record's radii: x is ignored while the tool matches.
  r.thread_style = 6;  // style 0
  Catalogue() = {{213, 5, r}};
  t.SetThreadStyle(0);
  const double crest = t.GetCrestRad(false);
  t.SetCrestRad(0.5);
  EXPECT_EQ(t.GetCrestRad(false), crest);
}

TEST_F(InsertCatalogue, ThreadingToolsTakeTheFirstRecordOfTheirStyle) {
  trInsertRecord a = Rec(0.125, 0.1, 0.003);
  a.thread_style = 1;  // N style 1
  a.thread_value = 20;
  trInsertRecord b = a;
  b.thread_style = 3;  // N style 0
  b.thread_value = 16;
  b.width = 0.096;
  Catalogue() = {{212, 1, a}, {212, 2, b}};
  QV_ThreadNLT t;
  // Row a comes first in the catalogue but has another style, so the tool takes row b and its 16
  // threads per inch.
  t.MatchFromDB();
  EXPECT_EQ(t.GetTPI(), 16);
  EXPECT_EQ(t.GetIndex(), 2);
}

TEST_F(InsertCatalogue, AFullRadiusGrooveTakesTheFirstFullRadiusRecord) {
  trInsertRecord plain = Rec(0.1875, 0.219, 0.0035);
  plain.tip_width = 0.031;
  trInsertRecord full = Rec(0.1875, 0.219, 0.0625);
  // A record is full radius when its tip width is twice its tip radius: 0.125 = 2 * 0.0625. The
  // plain one has 0.031 against 0.007.
  full.tip_width = 0.125;
  Catalogue() = {{210, 1, plain}, {210, 2, full}};
  QV_GrooveLT g;
  g.SetUseFullRad(true);
  EXPECT_EQ(FirstInsertForTool(&g), 2);
  g.SetUseFullRad(false);
  EXPECT_EQ(FirstInsertForTool(&g), 1);
}

// The block starts at (kind - 200) * 1000, so kind 210 gets 10000 to 10999.
TEST_F(InsertCatalogue, IdRangesAreBlocksOfAThousandPerKind) {
  int16_t first, last;
  InsertIdRange(210, first, last);
  EXPECT_EQ(first, 10000);
  EXPECT_EQ(last, 10999);
  InsertIdRange(200, first, last);
  EXPECT_EQ(first, 0);
}

// A value prints as a fraction when it is a whole number of 32nds: 0.09375 * 32 = 3 gives 3/32.
// 0.3 * 32 = 9.6 is not whole, so it prints as a decimal, with three places only for the inch
// tool.
TEST_F(InsertCatalogue, FractionsInThirtySecondsAndDecimalsOtherwise) {
  QV_80DiamondCLT inch;
  QV_80DiamondCLT metric;
  metric.SetUnits(kToolMM);
  struct { double x; const char* inch; const char* metric; } cases[] = {
      {0.5, "1/2", "1/2"}, {1.25, "1 1/4", "1 1/4"}, {2.0, "2", "2"},
      {0.0, "0", "0"},     {0.3, "0.300", "0.3"},   {0.09375, "3/32", "3/32"}};
  for (auto c : cases) {
    EXPECT_EQ(FormatInchFraction(c.x, 32, &inch), c.inch) << c.x;
    EXPECT_EQ(FormatInchFraction(c.x, 32, &metric), c.metric) << c.x;
  }
  EXPECT_EQ(RoundMetricInsertValue("0.79"), "0.80");
  EXPECT_EQ(RoundMetricInsertValue("2.99"), "3.00");
  EXPECT_EQ(RoundMetricInsertValue("0.50"), "0.50");
}

TEST_F(InsertCatalogue, FieldTextsShowFractionsOrSnappedMillimetres) {
  QV_GrooveLT inch;
  QV_GrooveLT metric;
  metric.SetUnits(kToolMM);
  trInsertRecord r = Rec(0.1875, 0.219, 1.0 / 32);
  r.tip_width = 1.0 / 16;  // a full radius: twice the tip radius
  double v = 0;
  EXPECT_EQ(InsertTipWidthText(r, &inch, v), "1/16");
  EXPECT_EQ(v, 0.0625);
  // The radius snaps to 0.8 mm, so the width becomes 1.6 mm.
  EXPECT_EQ(InsertTipWidthText(r, &metric, v), "1.60");
  EXPECT_EQ(v, 1.6);
  EXPECT_EQ(InsertLengthText(0.25, &inch, v), "1/4");
  EXPECT_EQ(InsertLengthText(0.25, &metric, v), "6.35");
  QV_ThreadNLT n;
  n.SetUnits(kToolMM);
  // The style code decides how the thread value reads: code 2 is a pitch in millimetres, code 1 a
  // fraction, whatever the tool's units.
  r.thread_style = 2;  // a pitch in millimetres
  r.thread_value = 1.5;
  EXPECT_EQ(InsertThreadValueText(r, &n, v), "1.5mm");
  r.thread_style = 1;
  r.thread_value = 0.5;
  EXPECT_EQ(InsertThreadValueText(r, &n, v), "1/2");
  r.thread_style = 2;
  InsertThreadStyleText(r, &n, false, v);
  EXPECT_EQ(v, 9);  // record code 2 is N-type style 9
  // With the flag set the value is the record's own code, not the tool's style.
  InsertThreadStyleText(r, &n, true, v);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(ThreadLStyleFromCode(12), 11);
  EXPECT_EQ(ThreadLStyleFromCode(6), 0);
  EXPECT_EQ(ThreadNStyleFromCode(17), 8);
  EXPECT_FALSE(IsFractionalPitchStyle(11));
}

TEST_F(InsertCatalogue, DesignationsCodeSizeThicknessAndRadius) {
  auto* d = Place<QV_80DiamondCLT>(3);
  d->SetInscribedCircle(0.5);
  d->SetThickness(0.1875);
  d->SetTipRad(0.03125);
  std::string text = InsertDesignationText(0, 3);
  // Guards the substr below: on a shorter text the unsigned subtraction would wrap and substr
  // would throw.
  ASSERT_GE(text.size(), 4u);
  // Inch digits count eighths of size, sixteenths of thickness and 64ths of radius: 0.5 is 4,
  // 0.1875 is 3, 0.03125 is 2.
  EXPECT_EQ(text.substr(text.size() - 4), "432\r");
  auto* s = Place<QV_SquareSLT>(4);
  s->SetUnits(kToolMM);
  s->SetInscribedCircle(12.7);
  s->SetThickness(4.76);
  s->SetTipRad(0.8);
  text = InsertDesignationText(4, 4);
  ASSERT_GE(text.size(), 7u);
  // Metric digits come in pairs: 12.7 gives 12, 4.76 gives 04, and a radius of 0.8 gives 08 in
  // tenths.
  EXPECT_EQ(text.substr(text.size() - 7), "120408\r");
  auto* p = Place<QV_PentagonPLT>(5);
  (void)p;
  EXPECT_EQ(InsertDesignationText(7, 5), "\r\r");
  // No tool was placed under number 6, so the text is empty, without even the line ends the
  // pentagon gets.
  EXPECT_EQ(InsertDesignationText(0, 6), "");
}

}  // namespace
}  // namespace tooltest
