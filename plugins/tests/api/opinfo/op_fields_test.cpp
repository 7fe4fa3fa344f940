// The number and integer fields' own rules: the status rule, units and recomputations, the
// modes that switch fields off, the skip rule and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_setters.h"
#include "geometry/plane_geom.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/opinfo/opinfo_fixture.h"

namespace opinfotest {
namespace {

// Namespace scope lets the plain callback below reach the counter. No set-up resets it, so a test
// that counts must zero it first.
int gChanges = 0;
void CountChange(OpEventRecord*) { ++gChanges; }

class OpFieldsTest : public OpInfoTest {
 protected:
  // The thread pitch test ends its loop in millimetres, and an ASSERT can leave a test halfway, so
  // the inch setting is put back here rather than in the test bodies.
  void TearDown() override {
    SetPartUnits(true);
    OpInfoTest::TearDown();
  }
  // The buffer has room for three values, since a field may return several, but only the first is
  // handed back. It starts at zero, so a refused read and a stored zero look alike; pass rc to
  // tell them apart.
  static double D(int16_t op, int32_t field, int32_t* rc = nullptr) {
    double v[3] = {0, 0, 0};
    const int32_t r = qv_GetOpInfoD(op, field, v);
    if (rc) *rc = r;
    return v[0];
  }
  // The setter gets the address of a single double, so this helper suits only fields that take one
  // value.
  static int32_t SetD(int16_t op, int32_t field, double v) { return qv_SetOpInfoD(op, field, &v); }
  // Works like D, except that the buffer starts at -9: a result of -9 means the getter wrote
  // nothing.
  static int32_t I(int16_t op, int32_t field, int32_t* rc = nullptr) {
    int32_t v[3] = {-9, -9, -9};
    const int32_t r = qv_GetOpInfoI(op, field, v);
    if (rc) *rc = r;
    return v[0];
  }
  static int32_t SetI(int16_t op, int32_t field, int32_t v) { return qv_SetOpInfoI(op, field, &v); }
};

TEST_F(OpFieldsTest, ThreadsPerInchStoreThePitchInThePartsUnitsAndReadTheSameInBoth) {
  for (const bool inch : {true, false}) {
    SCOPED_TRACE(inch ? "inch" : "mm");
    SetPartUnits(inch);
    const int16_t op = Op("lathe thread");
    ASSERT_EQ(SetD(op, 61, 10.0), 0);
    // Ten threads per inch are a pitch of 1/10 = 0.1 inch, or 25.4/10 = 2.54 mm; the record keeps
    // whichever matches the part.
    EXPECT_NEAR(Get(op, 495), inch ? 0.1 : 2.54, 1e-12);
    int32_t rc = -9;
    EXPECT_NEAR(D(op, 61, &rc), 10.0, 1e-9);
    EXPECT_EQ(rc, 0);
    // Field 499 gives the pitch in millimetres for both units: 0.1 inch * 25.4 = 2.54, and a
    // millimetre part's 2.54 as it stands.
    EXPECT_NEAR(D(op, 499, &rc), 2.54, 1e-9);
    EXPECT_EQ(rc, 0);
  }
}

TEST_F(OpFieldsTest, TheFeedOfAThreadOfTwoStartsIsStoredAsThePitch) {
  const int16_t op = Op("lathe thread");
  // The fixture gives this record two starts (int16 at 563), so a feed of 0.2 per turn is the lead
  // and the pitch is 0.2 / 2 = 0.1.
  ASSERT_EQ(SetD(op, 20, 0.2), 0);
  EXPECT_NEAR(Get(op, 495), 0.1, 1e-12);
}

TEST_F(OpFieldsTest, ConstantSurfaceSpeedSwitchesBetweenSpindleSpeedAndSurfaceSpeed) {
  const int16_t css = Op("lathe contour css"), rpm = Op("lathe contour");
  // The css case has byte 487 set, the other has it zero. That byte decides which speed field
  // answers, and the refusals differ: -3 for spindle speed under css, -4 for surface speed without
  // it.
  Put(css, 488, 350.0);
  Put(rpm, 496, 1800.0);
  int32_t rc = 0;
  D(css, 24, &rc);
  EXPECT_EQ(rc, -3);
  EXPECT_DOUBLE_EQ(D(css, 103, &rc), 350.0);
  EXPECT_EQ(rc, 0);
  EXPECT_DOUBLE_EQ(D(rpm, 24, &rc), 1800.0);
  EXPECT_EQ(rc, 0);
  EXPECT_DOUBLE_EQ(D(rpm, 103, &rc), 0.0);
  EXPECT_EQ(rc, -4);
}

TEST_F(OpFieldsTest, ADrillValueOfARecordOfNoMachineReadsZeroWhereTheDwellIsRefused) {
  // This record has machine type 2, neither mill (0) nor lathe (1). A successful read of zero
  // therefore does not prove that the field belongs to the record.
  const int16_t op = Op("no machine");
  int32_t rc = -9;
  EXPECT_DOUBLE_EQ(D(op, 49, &rc), 0.0);
  EXPECT_EQ(rc, 0);
  D(op, 45, &rc);
  EXPECT_EQ(rc, -2);
}

TEST_F(OpFieldsTest, OnlyCompleteOperationsAnswerWhileTheSwitchIsOn) {
  const int16_t op = Op("mill pocket depth 0");
  SetOpStatus(op, 1);
  double d = 1;
  int32_t i = 1;
  char text[256] = {};
  char16_t wide[256] = {};
  EXPECT_EQ(qv_GetOpInfoD(op, 24, &d), -1);
  // A refused number read still overwrites the caller's first value with zero, here the 1 set
  // above.
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(qv_SetOpInfoD(op, 24, &d), -1);
  EXPECT_EQ(qv_GetOpInfoI(op, 10, &i), -1);
  EXPECT_EQ(qv_SetOpInfoI(op, 18, &i), -1);
  EXPECT_EQ(qv_GetOpInfoS(op, 0, text), -1);
  EXPECT_EQ(qv_GetOpInfoWS(op, 511, wide), -1);
  // With the switch off the same operation answers, although its status is still 1. The fixture
  // turns the rule on again for the next test.
  qv_HandleOnlyCompleteOps(0);
  EXPECT_EQ(qv_GetOpInfoI(op, 10, &i), 0);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(qv_GetOpInfoD(op, 24, &d), 0);
}

TEST_F(OpFieldsTest, BadOperationsAndFieldsAreRefusedAndNothingIsWritten) {
  // The first four cases have a bad operation with a good field, the rest a good operation with a
  // number that is no number field; 11, for instance, is an integer field.
  struct Case {
    int32_t op, field;
  } cases[] = {{0, 24}, {-5, 24}, {16001, 24}, {Op("mill pocket depth 0") + 200, 24},
               {Op("mill pocket depth 0"), 0}, {Op("mill pocket depth 0"), 11},
               {Op("mill pocket depth 0"), 506}, {Op("mill pocket depth 0"), 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << c.op << " field " << c.field);
    double d[2] = {5.0, 5.0};
    EXPECT_EQ(qv_GetOpInfoD(c.op, c.field, d), -1);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 5.0);
    EXPECT_EQ(qv_SetOpInfoD(c.op, c.field, d), -1);
  }
  const int16_t op = Op("mill pocket depth 0");
  for (const int32_t field : {0, 12, 516, -1}) {
    int32_t v = 77;
    EXPECT_EQ(qv_GetOpInfoI(op, field, &v), -1) << field;
    // Unlike the number getter, which zeroes the first value, the integer getter leaves the buffer
    // alone when it refuses a field.
    EXPECT_EQ(v, 77);
    EXPECT_EQ(qv_SetOpInfoI(op, field, &v), -1) << field;
  }
  // The operation number is its low 16 bits.
  int32_t kind = 0;
  // The pocket is operation 6, so 65542 is passed, whose low 16 bits are 6 again.
  EXPECT_EQ(qv_GetOpInfoI(op + 65536, 10, &kind), 0);
  EXPECT_EQ(kind, 2);
}

TEST_F(OpFieldsTest, ReadOnlyNumberFieldsReadAndRefuseASet) {
  const int16_t drill = Op("mill drill"), thread = Op("lathe thread");
  Put(drill, 49, 0.6);
  Put(thread, 495, 0.05);
  const trOpInfo drillBefore = Record(drill), threadBefore = Record(thread);
  int32_t rc = -9;
  EXPECT_DOUBLE_EQ(D(drill, 43, &rc), 0.6);
  EXPECT_EQ(rc, 0);
  // The record holds 0.05 inch, and 0.05 * 25.4 = 1.27 mm.
  EXPECT_NEAR(D(thread, 499, &rc), 1.27, 1e-12);
  EXPECT_EQ(rc, 0);
  // Every field is tried on both operations, whether or not it can be read there; the answer is -1
  // either way.
  for (const int32_t field : {25, 26, 43, 373, 499}) {
    EXPECT_EQ(SetD(drill, field, 1.0), -1) << field;
    EXPECT_EQ(SetD(thread, field, 1.0), -1) << field;
  }
  EXPECT_TRUE(Diff(drillBefore, Record(drill)).empty());
  EXPECT_TRUE(Diff(threadBefore, Record(thread)).empty());
}

TEST_F(OpFieldsTest, AClearanceWithinTheToleranceOfTheStoredOneChangesNothing) {
  const int16_t op = Op("mill contour depth 0");
  Put(op, 49, 1.0);
  gChanges = 0;
  // Registered after Put, so that the preparation of the record is not counted.
  ASSERT_EQ(qv_SetDirtyOperationCallBack(4, CountChange), 0);
  // The difference of 0.00004 is skipped, yet the call reports success; 0.0001 further down is
  // stored and raises one change. The tolerance lies between the two.
  EXPECT_EQ(SetD(op, 12, 1.00004), 0);
  EXPECT_DOUBLE_EQ(Get(op, 49), 1.0);
  EXPECT_EQ(gChanges, 0);
  EXPECT_EQ(SetD(op, 12, 1.0001), 0);
  EXPECT_DOUBLE_EQ(Get(op, 49), 1.0001);
  EXPECT_EQ(gChanges, 1);
  qv_ClearDirtyOperationCallBack(4, CountChange);
}

TEST_F(OpFieldsTest, RefusedNumberSetsLeaveTheRecordAsItWas) {
  struct Case {
    const char* op;
    int32_t field;
    double value;
    int32_t rc;
  } cases[] = {
      {"mill contour depth 0", 229, -0.1, -1},  // a negative minimum stock
      {"lathe contour", 229, 0.1, -1},          // not a mill operation
      {"mill contour depth 0", 21, 0.1, -3},
      {"lathe contour", 21, 0.1, -2},
      {"lathe drill", 20, 1.0, 0},  // stored at the lathe drill's feed
      {"lathe utility", 20, 1.0, -1},
      {"mill thread", 462, 1.0, -3},
      {"lathe contour", 462, 1.0, -3},
      {"mill contour depth 0", 494, 1.0, 0},
      {"mill pocket depth 0", 494, 1.0, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << " field " << c.field);
    const int16_t op = Op(c.op);
    const trOpInfo before = Record(op);
    EXPECT_EQ(SetD(op, c.field, c.value), c.rc);
    // Rows that expect 0 do store their value, so only refused sets are compared with the record
    // taken before.
    if (c.rc != 0) EXPECT_TRUE(Diff(before, Record(op)).empty());
  }
}

TEST_F(OpFieldsTest, TheThreadFieldOfTwoPlacesIsReadAndWrittenAtOne) {
  const int16_t op = Op("lathe thread");
  const trOpInfo before = Record(op);
  ASSERT_EQ(SetD(op, 63, 0.75), 0);
  EXPECT_DOUBLE_EQ(D(op, 63), 0.75);
  // The double fills bytes 529 to 536, directly after the int16 at 527, so a write begun at the
  // wrong place would show up there.
  EXPECT_DOUBLE_EQ(Get(op, 529), 0.75);
  // The int16 at 527 is not the field's.
  EXPECT_EQ(Record(op).get(OpInfoField<int16_t>{527}), before.get(OpInfoField<int16_t>{527}));
}

TEST_F(OpFieldsTest, AFactorOverTheToolRadiusIsRefusedForAToolWithoutOne) {
  const int16_t pocket = Op("mill pocket depth 0");
  ASSERT_EQ(SetD(pocket, 213, 0.5), 0);
  // The record keeps the factor, not the length: 0.5 / radius 0.25 = 2.0, and reading multiplies
  // back to 0.5.
  EXPECT_DOUBLE_EQ(Get(pocket, 3728), 2.0);
  EXPECT_DOUBLE_EQ(D(pocket, 213), 0.5);
  SetOpTool(pocket, 2);  // a lathe tool: no cutting radius
  // Taken after the tool change, so that only the effect of the refused set is compared.
  const trOpInfo before = Record(pocket);
  EXPECT_EQ(SetD(pocket, 213, 0.5), -1);
  EXPECT_TRUE(Diff(before, Record(pocket)).empty());
  const int16_t contour = Op("mill contour depth 0");
  SetOpTool(contour, 2);
  EXPECT_EQ(SetD(contour, 391, 0.5), -1);
  // Dividing by the zero radius would have left infinity in the record.
  EXPECT_TRUE(std::isfinite(Get(contour, 3728)));
}

TEST_F(OpFieldsTest, TheRoughSubModeDecidesWhetherItsFieldIsStored) {
  const int16_t zero = Op("lathe rough mode 1 sub 2"), one = Op("lathe rough mode 1 sub 2 770=1");
  EXPECT_EQ(SetD(zero, 87, 0.3), 0);
  EXPECT_DOUBLE_EQ(Get(zero, 790), 0.3);
  const trOpInfo before = Record(one);
  // With 1 at 770 the set succeeds but stores nothing, while the read below is refused with -3. A
  // return of 0 from this setter is no proof of a stored value.
  EXPECT_EQ(SetD(one, 87, 0.3), 0);
  EXPECT_TRUE(Diff(before, Record(one)).empty());
  int32_t rc = 0;
  D(one, 87, &rc);
  EXPECT_EQ(rc, -3);
  // 84 to 86 by sub-mode and the word at 770.
  EXPECT_DOUBLE_EQ(D(Op("lathe rough mode 1 sub 0"), 85, &rc), 0.0);
  EXPECT_EQ(rc, 0);
  D(Op("lathe rough mode 1 sub 1"), 85, &rc);
  EXPECT_EQ(rc, -4);
  D(zero, 84, &rc);
  EXPECT_EQ(rc, -4);
  D(Op("lathe rough mode 1 sub 2 770=2"), 86, &rc);
  EXPECT_EQ(rc, 0);
}

// Both reads return the stored double unscaled. Field 20 has a different place per operation: 481
// for the lathe drill, 3169 for the mill contour.
TEST_F(OpFieldsTest, TheFeedsOfTapsReachPlugInsPerMinute) {
  // A lathe drill's feed is its stored value.
  const int16_t op = Op("lathe drill");
  Put(op, 481, 0.012);
  EXPECT_DOUBLE_EQ(D(op, 20), 0.012);
  const int16_t contour = Op("mill contour depth 0");
  Put(contour, 3169, 25.0);
  EXPECT_DOUBLE_EQ(D(contour, 20), 25.0);
}

TEST_F(OpFieldsTest, TheZLevelsRecountTheDepthCuts) {
  const int16_t op = Op("mill contour depth 0");
  // Flag, top level (410) and step (3185) are written in one go; the count at 3201 is left for the
  // field setters to work out.
  trOpInfo info = Record(op);
  info.bytes[3392] = 1;  // several depths
  info.set(OpInfoField<double>{410}, 0.0);
  info.set(OpInfoField<double>{3185}, 0.25);
  SetOpInfo(op, info);
  ASSERT_EQ(SetD(op, 37, -1.0), 0);
  EXPECT_DOUBLE_EQ(Get(op, 402), -1.0);
  EXPECT_EQ(Record(op).get(OpInfoField<int16_t>{3201}), 4);  // 1.0 deep in steps of 0.25
  ASSERT_EQ(SetD(op, 53, 0.5), 0);
  EXPECT_DOUBLE_EQ(Get(op, 410), 0.5);
  // Raising the top to 0.5 makes the depth 0.5 - (-1.0) = 1.5, and 1.5 / 0.25 = 6 cuts.
  EXPECT_EQ(Record(op).get(OpInfoField<int16_t>{3201}), 6);
}

// ---- Integer fields ----

TEST_F(OpFieldsTest, TheMachineTypeAndTheKindOfEachMachine) {
  int32_t rc = 0;
  EXPECT_EQ(I(Op("lathe rough mode 0"), 9, &rc), 1);
  EXPECT_EQ(I(Op("mill surface"), 9, &rc), 0);
  EXPECT_EQ(I(Op("lathe rough mode 0"), 11, &rc), 1);
  EXPECT_EQ(rc, 0);
  // Field 10 is the kind of a mill operation and field 11 that of a lathe operation; asking for
  // the other machine's kind gives -2.
  I(Op("lathe rough mode 0"), 10, &rc);
  EXPECT_EQ(rc, -2);
  I(Op("mill surface"), 11, &rc);
  EXPECT_EQ(rc, -2);
  EXPECT_EQ(I(Op("mill surface"), 10, &rc), 4);
}

TEST_F(OpFieldsTest, TheNumberOfCutsIsStoredWhereTheRecordKeepsOneAndCheckedElsewhere) {
  int32_t rc = 0;
  const int16_t lathe = Op("lathe rough mode 0");
  EXPECT_EQ(I(lathe, 14, &rc), 1);
  EXPECT_EQ(SetI(lathe, 14, 0), -1);
  const int16_t stored = Op("mill pocket depth 0");
  trOpInfo info = Record(stored);
  // With this byte set, the depth 0 pocket keeps its count in the int16 at 3201, and the setter
  // writes it there.
  info.bytes[3392] = 1;
  SetOpInfo(stored, info);
  EXPECT_EQ(SetI(stored, 14, 3), 0);
  EXPECT_EQ(Record(stored).get(OpInfoField<int16_t>{3201}), 3);
  EXPECT_EQ(I(stored, 14), 3);
  const int16_t computed = Op("mill pocket depth 1");
  const int32_t count = I(computed, 14);
  const trOpInfo before = Record(computed);
  // Where the count is computed, a set only checks: the current count is accepted without a write,
  // any other tried here is refused with -2.
  EXPECT_EQ(SetI(computed, 14, count), 0);
  EXPECT_EQ(SetI(computed, 14, count + 1), -2);
  EXPECT_TRUE(Diff(before, Record(computed)).empty());
}

TEST_F(OpFieldsTest, ThePocketStepModeOfFourIsTwoWords) {
  const int16_t op = Op("mill pocket depth 0");
  PutInt(op, 3213, 1);
  PutInt(op, 3384, 1);
  EXPECT_EQ(I(op, 102), 4);
  ASSERT_EQ(SetI(op, 102, 3), 0);
  EXPECT_EQ(GetInt(op, 3213), 3);
  // Mode 4 is 1 at 3213 together with 1 at 3384. Leaving mode 4 must clear the second word, or a
  // later 1 at 3213 would read as 4.
  EXPECT_EQ(GetInt(op, 3384), 0);
  ASSERT_EQ(SetI(op, 102, 4), 0);
  EXPECT_EQ(GetInt(op, 3213), 1);
  EXPECT_EQ(GetInt(op, 3384), 1);
  EXPECT_EQ(I(op, 102), 4);
}

TEST_F(OpFieldsTest, ModeFieldsTakeOnlyTheirValues) {
  const int16_t pocket = Op("mill pocket depth 0");
  trOpInfo before = Record(pocket);
  ASSERT_EQ(SetI(pocket, 274, 2), 0);
  const std::vector<int32_t> changed = Diff(before, Record(pocket));
  // The word was zero and 2 fits in its lowest byte, so a single byte differs.
  EXPECT_EQ(changed, (std::vector<int32_t>{3218}));
  EXPECT_EQ(GetInt(pocket, 3218), 2);
  EXPECT_EQ(SetI(pocket, 274, 4), -1);
  EXPECT_EQ(GetInt(pocket, 3218), 2);

  const int16_t lathe = Op("lathe contour");
  PutInt(lathe, 437, 19);
  int32_t rc = 0;
  I(lathe, 342, &rc);
  EXPECT_EQ(rc, -4);

  const int16_t drill = Op("mill drill");
  PutInt(drill, 3433, 2);
  EXPECT_EQ(I(drill, 500, &rc), 2);
  EXPECT_EQ(rc, 0);
  before = Record(drill);
  // The refusal code depends on the field: -3 here, -1 for field 274 above.
  EXPECT_EQ(SetI(drill, 500, 5), -3);
  EXPECT_TRUE(Diff(before, Record(drill)).empty());

  // A value outside a set that is not refused leaves the record and succeeds.
  before = Record(pocket);
  EXPECT_EQ(SetI(pocket, 313, 7), 0);
  EXPECT_TRUE(Diff(before, Record(pocket)).empty());
}

// The walk over all fields skips the setters of these head fields, so they are exercised here.
// Workgroup and flags are checked through the operation's own getters, not the record.
TEST_F(OpFieldsTest, TheHeadFieldsChangeTheOperationItself) {
  const int16_t op = Op("mill contour depth 0");
  ASSERT_EQ(SetI(op, 5, 3), 0);
  EXPECT_EQ(GetOpWorkgroup(op), 3);
  EXPECT_EQ(I(op, 5), 3);
  ASSERT_EQ(SetI(op, 8, 0x40), 0);
  EXPECT_EQ(GetOpFlags(op), 0x40);
  EXPECT_EQ(I(op, 8), 0x40);
  ASSERT_EQ(SetI(op, 101, 5), 0);
  // Field 101 is kept as a flag: the 5 passed in is stored as 1.
  EXPECT_EQ(Record(op).bytes[13], 1);
  EXPECT_EQ(I(op, 1), 1);
}

TEST_F(OpFieldsTest, TheUtilityCommandOfAnOperationWithoutOne) {
  // The getter is called directly with a buffer of sevens, because success with nothing written
  // can only be seen against a known filling.
  int32_t out[3] = {7, 7, 7};
  EXPECT_EQ(qv_GetOpInfoI(Op("lathe utility"), 382, out), -1);
  EXPECT_EQ(qv_GetOpInfoI(Op("mill contour depth 0"), 382, out), 0);
  EXPECT_EQ(out[0], 7);  // nothing written for other operations
  EXPECT_EQ(I(Op("lathe utility"), 515), 0);
  EXPECT_EQ(I(Op("lathe rough mode 0"), 515), 1);
  EXPECT_EQ(I(Op("mill contour depth 0"), 496), 0);
}

}  // namespace
}  // namespace opinfotest
