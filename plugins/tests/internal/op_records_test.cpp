// The operation and process records as a module reads and writes them through the internal
// interface: whole records, the lock record field by field, the process reference, the match id,
// the part version and the bad input every function refuses without changing anything.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/processes.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "plugins/tests/api/opinfo/opinfo_fixture.h"
#include "services/custom_op_registries.h"

namespace {

using opinfotest::OpInfoTest;

// The lock record as it crosses the interface, by byte offset: the flag of field k is byte k,
// its value(s) follow the reserved byte 24.
struct LockRow {
  int32_t k;
  int32_t offset;
  bool real;
  int32_t code;
  int32_t offset2;  // 0: a one-value field
  bool real2;
  int32_t code2;
  int32_t bit;
  const char* opCase;  // an operation of the fixture that holds the field
  double value;
  double value2;
  int32_t preCode = 0;  // an integer field set first, so that the locked one reads as it is kept
  int32_t preValue = 0;
};

const std::vector<LockRow>& LockRows() {
  static const std::vector<LockRow> rows = {
      {0, 25, false, 6, 0, false, 0, 0, "mill drill", 3, 0},
      {1, 29, true, 99, 0, false, 0, 1, "mill drill", 0.125, 0},
      {2, 37, false, 18, 0, false, 0, 2, "mill drill", 7, 0},
      {3, 41, false, 101, 0, false, 0, 3, "mill drill", 1, 0},
      {4, 45, false, 17, 0, false, 0, 4, "mill drill", 5, 0},
      {5, 49, true, 98, 0, false, 0, 5, "mill drill", 0.375, 0},
      {6, 57, false, 100, 0, false, 0, 6, "mill drill", 9, 0},
      {7, 61, true, 12, 0, false, 0, 7, "mill drill", 1.5, 0},
      {8, 69, true, 13, 0, false, 0, 8, "mill drill", 2.5, 0},
      {9, 77, true, 24, 0, false, 0, 9, "mill drill", 1200, 0},
      {10, 85, false, 40, 0, false, 0, 10, "mill thread", 1, 0, 15, 1},  // with compensation
      {11, 89, false, 260, 0, false, 0, 11, "mill drill", 11, 0},
      {12, 93, true, 19, 0, false, 0, 12, "mill contour depth 2", 10, 0},
      {13, 101, true, 20, 0, false, 0, 13, "mill pocket depth 1", 20, 0},
      {14, 109, true, 99, 0, false, 0, 14, "mill drill", 0.25, 0},
      {15, 117, true, 45, 0, false, 0, 15, "mill drill", 0.5, 0},
      {16, 125, false, 261, 129, false, 262, 16, "mill contour depth 0", 1, 4},
      {17, 133, true, 46, 0, false, 0, 19, "mill drill", 0.75, 0},
      {18, 141, false, 44, 0, false, 0, 20, "mill drill", 1, 0},
      {19, 145, false, 72, 0, false, 0, 22, "lathe thread", 1, 0},
      {20, 149, false, 30, 153, true, 31, 24, "lathe contour", 1, 500},
      {22, 169, false, 340, 0, false, 0, 27, "lathe contour", 1, 0},
      {23, 173, false, 339, 0, false, 0, 28, "lathe contour", 1, 0},
  };
  return rows;
}

void PutValue(uint8_t* rec, int32_t offset, bool real, double v) {
  if (real) {
    std::memcpy(rec + offset, &v, 8);
  } else {
    const int32_t i = int32_t(v);
    std::memcpy(rec + offset, &i, 4);
  }
}

double RecValue(const uint8_t* rec, int32_t offset, bool real) {
  if (real) {
    double d;
    std::memcpy(&d, rec + offset, 8);
    return d;
  }
  int32_t i;
  std::memcpy(&i, rec + offset, 4);
  return i;
}

// The field as the plug-in field functions read it.
double FieldValue(int32_t op, int32_t code, bool real) {
  if (real) {
    double d[3] = {-999, -999, -999};
    EXPECT_EQ(qv_GetOpInfoD(op, code, d), 0) << "code " << code;
    return d[0];
  }
  int32_t i = -999;
  EXPECT_EQ(qv_GetOpInfoI(op, code, &i), 0) << "code " << code;
  return i;
}

int32_t Mask(int32_t op) {
  int32_t m = -1;
  EXPECT_EQ(qv_GetOpInfoI(op, 8, &m), 0);
  return m;
}
void SetMask(int32_t op, int32_t m) { ASSERT_EQ(qv_SetOpInfoI(op, 8, &m), 0); }

class InternalOpRecords : public OpInfoTest {
 protected:
  void SetUp() override {
    OpInfoTest::SetUp();
    InitProcessList();
    CustomOpEventCallbacks::ClearAll();
  }

  void TearDown() override {
    CustomOpEventCallbacks::ClearAll();
    OpInfoTest::TearDown();
  }
  static OpRecord Raw(int16_t op) {
    OpRecord r;
    GetOpRecord(op, r);
    return r;
  }
};

TEST_F(InternalOpRecords, TheSizesAreTheRecordsSizes) {
  EXPECT_EQ(qvi_GetTrOpInfoSize(), 3827);
  EXPECT_EQ(qvi_GetOpLockDataSize(), 181);
  EXPECT_EQ(sizeof(QviOpLockData), 181u);
  EXPECT_EQ(sizeof(QviOpMatchID), 36u);
}

// Each flag alone writes its field by its code(s) and adds its own mask bit; the get gives the
// value back at the same offset with only that flag set.
TEST_F(InternalOpRecords, EachLockFieldIsWrittenByItsCodeAndAddsItsBit) {
  for (const LockRow& row : LockRows()) {
    SCOPED_TRACE(testing::Message() << "field " << row.k << " on " << row.opCase);
    const int16_t op = Op(row.opCase);
    if (row.preCode) ASSERT_EQ(qv_SetOpInfoI(op, row.preCode, &row.preValue), 0);
    SetMask(op, 0);
    uint8_t rec[181] = {};
    rec[row.k] = 1;
    PutValue(rec, row.offset, row.real, row.value);
    if (row.offset2) PutValue(rec, row.offset2, row.real2, row.value2);
    ASSERT_EQ(qvi_SetOpLockData(op, reinterpret_cast<const QviOpLockData*>(rec)), 0);
    EXPECT_EQ(Mask(op), int32_t(1u << row.bit));
    EXPECT_EQ(FieldValue(op, row.code, row.real), row.value);
    if (row.offset2) {
      EXPECT_EQ(FieldValue(op, row.code2, row.real2), row.value2);
    }

    uint8_t back[181];
    std::memset(back, 0xAB, sizeof back);
    ASSERT_EQ(qvi_GetOpLockData(op, reinterpret_cast<QviOpLockData*>(back)), 0);
    for (int32_t f = 0; f < 25; ++f) EXPECT_EQ(back[f], f == row.k ? 1 : 0) << "flag byte " << f;
    EXPECT_EQ(RecValue(back, row.offset, row.real), row.value);
    if (row.offset2) EXPECT_EQ(RecValue(back, row.offset2, row.real2), row.value2);
  }
}

// The tool-length offset number is kept relative to the tool's own number while it is not
// locked: locking it through the record keeps the number given, not the number shifted by the
// tool's, as a tool with a length offset number of its own shows.
TEST_F(InternalOpRecords, ALockedToolLengthOffsetKeepsTheNumberGivenWhateverTheToolsNumber) {
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.getToolLenOffset = [](int32_t tool) { return tool == 1 ? 1 : 0; };
  SetOpServiceHooks(hooks);
  const int16_t op = Op("mill drill");
  SetMask(op, 0);
  EXPECT_EQ(FieldValue(op, 17, false), 1) << "unlocked, the operation takes the tool's number";
  uint8_t rec[181] = {};
  rec[4] = 1;
  PutValue(rec, 45, false, 7);
  ASSERT_EQ(qvi_SetOpLockData(op, reinterpret_cast<const QviOpLockData*>(rec)), 0);
  EXPECT_EQ(Mask(op), 1 << 4);
  EXPECT_EQ(FieldValue(op, 17, false), 7);
  uint8_t back[181] = {};
  ASSERT_EQ(qvi_GetOpLockData(op, reinterpret_cast<QviOpLockData*>(back)), 0);
  EXPECT_EQ(back[4], 1);
  EXPECT_EQ(RecValue(back, 45, false), 7);
}

TEST_F(InternalOpRecords, AnOperationWithoutLocksGivesZeroFlags) {
  const int16_t op = Op("mill pocket depth 1");
  SetMask(op, 0);
  uint8_t back[181];
  std::memset(back, 0xAB, sizeof back);
  ASSERT_EQ(qvi_GetOpLockData(op, reinterpret_cast<QviOpLockData*>(back)), 0);
  for (int32_t f = 0; f < 25; ++f) EXPECT_EQ(back[f], 0) << "flag byte " << f;
}

// Flag 14 writes code 99 as flag 1 does, but adds bit 14 only: bit 1 keeps what it was.
TEST_F(InternalOpRecords, FlagFourteenAddsItsOwnBitAndLeavesBitOne) {
  const int16_t op = Op("mill drill");
  for (const int32_t start : {0, 1 << 1, 1 << 5}) {
    SCOPED_TRACE(start);
    SetMask(op, start);
    QviOpLockData rec{};
    rec.flags[14] = 1;
    rec.value99 = 0.625;  // flag 1's place: not written
    rec.value99b = 0.875;
    ASSERT_EQ(qvi_SetOpLockData(op, &rec), 0);
    EXPECT_EQ(Mask(op), start | (1 << 14));
    EXPECT_EQ(FieldValue(op, 99, true), 0.875);
  }
}

// A zero flag never removes a lock: the locks already set stay, the new one is added.
TEST_F(InternalOpRecords, SettingLocksOnlyAddsBits) {
  const int16_t op = Op("mill drill");
  const int32_t before = (1 << 3) | (1 << 17) | (1 << 30);  // bits no field of the record uses too
  SetMask(op, before);
  QviOpLockData rec{};
  rec.flags[2] = 1;
  rec.value18 = 4;
  ASSERT_EQ(qvi_SetOpLockData(op, &rec), 0);
  EXPECT_EQ(Mask(op), before | (1 << 2));
}

// A refused write answers -2 at once: the fields before it are written, the mask is not stored
// and the fields after it are not written.
TEST_F(InternalOpRecords, ARefusedLockWriteKeepsTheEarlierFieldsAndNotTheMask) {
  const int16_t op = Op("lathe contour");
  SetMask(op, 1 << 5);
  const double before99 = FieldValue(op, 99, true);
  QviOpLockData rec{};
  rec.flags[2] = 1;
  rec.value18 = 6;
  rec.flags[19] = 1;  // the thread flag: a lathe contour refuses it
  rec.value72 = 1;
  rec.flags[22] = 1;  // after the refusal: not written
  rec.value340 = 1;
  rec.flags[1] = 1;
  rec.value99 = before99 + 1;  // before it in record order: written
  EXPECT_EQ(qvi_SetOpLockData(op, &rec), -2);
  EXPECT_EQ(FieldValue(op, 18, false), 6);
  EXPECT_EQ(FieldValue(op, 99, true), before99 + 1);
  EXPECT_EQ(FieldValue(op, 340, false), 0);
  EXPECT_EQ(Mask(op), 1 << 5);
}

// A locked field that cannot be read is reported unlocked; the others are read.
TEST_F(InternalOpRecords, ALockedFieldThatCannotBeReadHasAZeroFlag) {
  const int16_t op = Op("mill drill");
  SetMask(op, (1 << 22) | (1 << 2));  // field 19 is a lathe field
  QviOpLockData back{};
  ASSERT_EQ(qvi_GetOpLockData(op, &back), 0);
  EXPECT_EQ(back.flags[19], 0);
  EXPECT_EQ(back.flags[2], 1);
}

TEST_F(InternalOpRecords, AWholeRecordRoundTripsWithTheRegisteredFlagRecomputed) {
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Deburr", 1, [](int32_t, int64_t) { return int32_t(0); }));
  const int16_t op = Op("mill contour depth 1");
  std::vector<uint8_t> rec(3827);
  ASSERT_EQ(qvi_GetTrOpInfoOp(op, rec.data()), 0);
  trOpInfo info;
  std::memcpy(&info, rec.data(), sizeof info);
  EXPECT_EQ(info.machineType(), 0);
  EXPECT_EQ(info.kind(), 1);
  // A registered name stored with the flag clear comes back with it set, and the other way.
  struct Case {
    const char* name;
    int32_t stored, expected;
  } cases[] = {{"Deburr", 0, 1}, {"Unknown", 1, 0}, {"", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    info.setCustomName(c.name);
    info.setRegisteredFlag(c.stored);
    info.set(OpInfoField<double>{3000}, 4.25);
    ASSERT_EQ(qvi_SetTrOpInfoOp(op, &info), 0);
    trOpInfo back;
    ASSERT_EQ(qvi_GetTrOpInfoOp(op, &back), 0);
    EXPECT_EQ(back.customName(), c.name);
    EXPECT_EQ(back.registeredFlag(), c.expected);
    EXPECT_EQ(back.get(OpInfoField<double>{3000}), 4.25);
  }
}

TEST_F(InternalOpRecords, AProcessRecordRoundTripsWithTheRegisteredFlagRecomputed) {
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Deburr", 1, [](int32_t, int64_t) { return int32_t(0); }));
  NewProcessSlot(4);
  SetProcessStatus(4, 1);
  trOpInfo info = opinfotest::CaseRecord(opinfotest::OpCases()[2]);
  info.setCustomName("Deburr");
  info.setRegisteredFlag(0);
  ASSERT_EQ(qvi_SetTrOpInfoProc(4, &info), 0);
  trOpInfo back;
  ASSERT_EQ(qvi_GetTrOpInfoProc(4, &back), 0);
  EXPECT_EQ(back.customName(), "Deburr");
  EXPECT_EQ(back.registeredFlag(), 1);
  EXPECT_EQ(back.kind(), 1);
}

// ---- References -------------------------------------------------------------------------------

struct RefAnswer {
  int32_t kind, geometry, slice1, slice2;
  bool operator==(const RefAnswer&) const = default;
};
RefAnswer GetRef(int32_t op) {
  RefAnswer a{-9, -9, -9, -9};
  EXPECT_EQ(qvi_GetOpProcessRef(op, &a.kind, &a.geometry, &a.slice1, &a.slice2), 0);
  return a;
}

TEST_F(InternalOpRecords, TheProcessReferenceIsSetAndReadInEachKind) {
  const int16_t op = Op("mill contour depth 1");
  // Geometry: the code is index * 20 + type; stored as the entity {index, type}.
  ASSERT_EQ(qvi_SetOpProcessGeoRef(op, 7 * 20 + 2), 0);
  EXPECT_EQ(GetRef(op), (RefAnswer{1, 142, -1, -1}));
  const CProcGeoID geo = GetOpProcessRef(op);
  EXPECT_EQ(geo.kind, 1);
  EXPECT_EQ(geo.geo.slot, 7);
  EXPECT_EQ(geo.geo.type, 2);

  ASSERT_EQ(qvi_SetOpProcessSliceRef(op, 3, 250), 0);
  EXPECT_EQ(GetRef(op), (RefAnswer{2, -1, 3, 250}));

  ASSERT_EQ(qvi_SetOpProcessNullRef(op), 0);
  EXPECT_EQ(GetRef(op), (RefAnswer{0, -1, -1, -1}));
  const CProcGeoID none = GetOpProcessRef(op);
  EXPECT_EQ(none.kind, 0);
  EXPECT_EQ(none.geo.slot, -1);
  EXPECT_EQ(none.geo.type, 11);
  EXPECT_EQ(none.profile_index, -1);
  EXPECT_EQ(none.profile_value, -1);
}

// A kind the interface does not know reads as none.
TEST_F(InternalOpRecords, AnUnknownReferenceKindReadsAsNone) {
  const int16_t op = Op("mill drill");
  CProcGeoID odd;
  odd.kind = 5;
  odd.geo = GeoRef{4, 1};
  odd.profile_index = 8;
  SetOpProcessRef(op, odd);
  ASSERT_EQ(GetOpProcessRef(op).kind, 5);
  EXPECT_EQ(GetRef(op), (RefAnswer{0, -1, -1, -1}));
}

int gDirty = 0;
void CountDirty(OpEventRecord*) { ++gDirty; }

// Storing the reference the operation already has changes nothing: no change is reported.
TEST_F(InternalOpRecords, AnUnchangedReferenceIsNotStoredAgain) {
  const int16_t op = Op("mill drill");
  ASSERT_EQ(qvi_SetOpProcessGeoRef(op, 61), 0);
  ASSERT_EQ(qv_SetDirtyOperationCallBack(4, CountDirty), 0);
  gDirty = 0;
  EXPECT_EQ(qvi_SetOpProcessGeoRef(op, 61), 0);
  EXPECT_EQ(gDirty, 0);
  EXPECT_EQ(qvi_SetOpProcessGeoRef(op, 62), 0);
  EXPECT_EQ(gDirty, 1);
  EXPECT_EQ(qvi_SetOpProcessNullRef(op), 0);
  EXPECT_EQ(qvi_SetOpProcessNullRef(op), 0);
  EXPECT_EQ(gDirty, 2);
}

// ---- Match id and part version ----------------------------------------------------------------

TEST_F(InternalOpRecords, TheMatchIdIsWrittenOnlyIntoARecordOfItsSize) {
  const int16_t op = Op("mill drill");
  SetOpProcessID(op, 712);
  SetOpProcessItem(op, 3);
  SetOpProcessMatchID(op, 41);
  ASSERT_EQ(qvi_SetOpProcessSliceRef(op, 6, 90), 0);

  for (const int32_t small : {0, 35, -1}) {
    SCOPED_TRACE(small);
    uint8_t out[40];
    std::memset(out, 0x5A, sizeof out);
    int32_t size = small;
    EXPECT_EQ(qvi_GetOpProcMatchID(op, reinterpret_cast<QviOpMatchID*>(out), &size), 0);
    EXPECT_EQ(size, 36);
    for (uint8_t b : out) ASSERT_EQ(b, 0x5A) << "nothing is written";
  }

  uint8_t out[40];
  std::memset(out, 0x5A, sizeof out);
  int32_t size = 40;
  ASSERT_EQ(qvi_GetOpProcMatchID(op, reinterpret_cast<QviOpMatchID*>(out), &size), 0);
  EXPECT_EQ(size, 36);
  auto i16 = [&](int at) {
    int16_t v;
    std::memcpy(&v, out + at, 2);
    return v;
  };
  auto i32 = [&](int at) {
    int32_t v;
    std::memcpy(&v, out + at, 4);
    return v;
  };
  EXPECT_EQ(i16(0), 712);
  EXPECT_EQ(i16(2), 3);
  EXPECT_EQ(i32(4), 2);
  EXPECT_EQ(i32(8), -1);
  EXPECT_EQ(i32(12), 11);
  EXPECT_EQ(i32(16), 6);
  EXPECT_EQ(i32(20), 90);
  EXPECT_EQ(i32(32), 41);
  EXPECT_EQ(out[36], 0x5A) << "36 bytes, not more";

  // A number without an operation: the creating process is -1.
  size = 36;
  ASSERT_EQ(qvi_GetOpProcMatchID(900, reinterpret_cast<QviOpMatchID*>(out), &size), 0);
  EXPECT_EQ(i16(0), -1);
  EXPECT_EQ(i32(32), -1);
}

TEST_F(InternalOpRecords, ThePartVersionSitsWhereTheKindKeepsIt) {
  // Surfacing keeps it at 518, the other mill kinds at 456; a negative one is sign-extended.
  struct Case {
    const char* opCase;
    int32_t offset;
    int16_t value;
  } cases[] = {{"mill surface", 518, 23}, {"mill contour depth 1", 456, 19}, {"mill drill", 456, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opCase);
    const int16_t op = Op(c.opCase);
    trOpInfo info = Record(op);
    info.set(OpInfoField<int16_t>{c.offset}, c.value);
    info.set(OpInfoField<int16_t>{c.offset == 518 ? 456 : 518}, int16_t(77));
    SetOpInfo(op, info);
    EXPECT_EQ(qvi_GetOpPVer(op), c.value);
  }
  EXPECT_EQ(qvi_GetOpPVer(Op("lathe contour")), -2);
  EXPECT_EQ(qvi_GetOpPVer(900), -1);
}

// ---- Bad input ---------------------------------------------------------------------------------

// Every refusal leaves the operation's whole record, the mask and the process list as they were.
TEST_F(InternalOpRecords, BadInputIsRefusedAndChangesNothing) {
  const int16_t op = Op("mill drill");
  SetMask(op, 1 << 2);
  const OpRecord before = Raw(op);
  uint8_t buf[3827] = {};
  QviOpLockData lock{};
  lock.flags[2] = 1;
  int32_t a = 0, b = 0, c = 0, d = 0;
  QviOpMatchID id{};
  struct Case {
    const char* what;
    int32_t answer;
    int32_t expected;
  } cases[] = {
      {"get record, null", qvi_GetTrOpInfoOp(op, nullptr), -1},
      {"get record, 16001", qvi_GetTrOpInfoOp(16001, buf), -1},
      {"get record, 0", qvi_GetTrOpInfoOp(0, buf), -1},
      {"get process record, 100", qvi_GetTrOpInfoProc(100, buf), -1},
      {"get process record, null", qvi_GetTrOpInfoProc(1, nullptr), -1},
      {"set record, null", qvi_SetTrOpInfoOp(op, nullptr), -1},
      {"set record, 16001", qvi_SetTrOpInfoOp(16001, buf), -1},
      {"set record, no operation", qvi_SetTrOpInfoOp(900, buf), -1},
      {"set process record, 100", qvi_SetTrOpInfoProc(100, buf), -1},
      {"set process record, no process", qvi_SetTrOpInfoProc(9, buf), -1},
      {"get locks, null", qvi_GetOpLockData(op, nullptr), -1},
      {"get locks, 16001", qvi_GetOpLockData(16001, &lock), -1},
      {"get locks, no operation", qvi_GetOpLockData(900, &lock), -1},
      {"set locks, null", qvi_SetOpLockData(op, nullptr), -1},
      {"set locks, 16001", qvi_SetOpLockData(16001, &lock), -1},
      {"set locks, no operation", qvi_SetOpLockData(900, &lock), -1},
      {"get reference, null", qvi_GetOpProcessRef(op, &a, nullptr, &c, &d), -1},
      {"get reference, 16001", qvi_GetOpProcessRef(16001, &a, &b, &c, &d), -1},
      {"get reference, no operation", qvi_GetOpProcessRef(900, &a, &b, &c, &d), -1},
      {"geometry reference, 16001", qvi_SetOpProcessGeoRef(16001, 21), -1},
      {"geometry reference, negative", qvi_SetOpProcessGeoRef(op, -21), -1},
      {"geometry reference, no operation", qvi_SetOpProcessGeoRef(900, 21), -1},
      {"none reference, 0", qvi_SetOpProcessNullRef(0), -1},
      {"slice reference, 16001", qvi_SetOpProcessSliceRef(16001, 1, 2), -1},
      {"match id, null out", qvi_GetOpProcMatchID(op, nullptr, &a), -1},
      {"match id, null size", qvi_GetOpProcMatchID(op, &id, nullptr), -1},
      {"match id, 16001", qvi_GetOpProcMatchID(16001, &id, &a), -1},
      {"part version, 16001", qvi_GetOpPVer(16001), -1},
  };
  for (const Case& k : cases) EXPECT_EQ(k.answer, k.expected) << k.what;
  const OpRecord after = Raw(op);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(GetProcessStatus(9), 0);
  EXPECT_EQ(GetOpStoredStatus(900), 0);
  for (uint8_t v : buf) ASSERT_EQ(v, 0);
}

}  // namespace
