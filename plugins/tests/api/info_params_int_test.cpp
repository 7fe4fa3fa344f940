// The integer and wide-text parameter walkers over small records of every machine type and
// kind: the result of each number's read and write, the bytes a write changes, the side effects
// the numbers carry and the process forms.
#include "plugins/api/info_params_int.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "document/tests/ops_fixture.h"
#include "geometry/coord_systems.h"
#include "machine/def/mach_queries.h"
#include "machine/tests/def/mach_def_test_support.h"
#include "plugins/api/api_op_support.h"
#include "services/custom_op_registries.h"

namespace {

// The record kinds of the tables: mill kinds 0 to 4, lathe kinds 0 to 4, and a record of no
// machine (type 2).
constexpr int kRecords = 11;
// The constants index kRecordNames and the result strings of the code table, so their order has to
// match both. Mill kinds sit at 0 to 4, lathe kinds at 5 to 9, and MachineOf and KindOf derive
// type and kind from that layout.
constexpr int kM0 = 0, kM1 = 1, kM2 = 2, kM3 = 3, kM4 = 4, kL0 = 5, kL1 = 6, kL2 = 7, kL3 = 8, kL4 = 9,
              kNone = 10;
const char* const kRecordNames[kRecords] = {"mill drill",    "mill contour", "mill pocket", "mill thread",
                                            "mill surface",  "lathe contour", "lathe rough", "lathe thread",
                                            "lathe drill",   "lathe utility", "no machine"};

// Splits the index at 5 and 10: record 7 is machine type 1, record 10 is type 2.
int32_t MachineOf(int r) { return r < 5 ? 0 : r < 10 ? 1 : 2; }
// Lathe kinds count again from 0, so record 7 (lathe thread) has kind 2. The record of no machine
// is given kind 1, the same number as a mill contour, so a test on the kind alone cannot tell the
// two apart.
int32_t KindOf(int r) { return r < 5 ? r : r < 10 ? r - 5 : 1; }

// T sets both the width and the sign of the read: the bytes of 0xFFFD give 65533 through uint16_t
// and -3 through int16_t.
template <class T>
T At(const trOpInfo& info, int32_t offset) {
  return info.get(OpInfoField<T>{offset});
}
// Stores past the walkers' range checks, which lets a test plant values that a write through them
// would refuse. The callers spell out T, because a plain literal would deduce int and write four
// bytes even over a one-byte field.
template <class T>
void Put(trOpInfo& info, int32_t offset, T v) {
  info.set(OpInfoField<T>{offset}, v);
}

// A drill record's Z levels follow its depth (0 to 1) and Z step (0.25): four levels.
void SteadyDrillSteps(trOpInfo& info) {
  // Both halves of the condition count: a lathe contour record also has kind 0, and in a pocket
  // record offset 3213 holds the style of parameter 215 rather than a Z step.
  if (info.machineType() == 0 && info.kind() == 0) EqualizeBoreSteps(info);
}

// Zeroed but for the machine type, the kind and the few values that open the conditional rows:
// contour and pocket records keep a profile depth block of mode 1, drill records a depth of 1
// with a Z step of 0.25.
trOpInfo ZeroRecord(int r) {
  trOpInfo info;
  // The zero fill has to come before the type and kind are set, since it clears the whole record.
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(MachineOf(r));
  info.setKind(KindOf(r));
  // With mode 1 here parameter 19 is refused on contour and pocket records, as the code table
  // expects. DepthCutsAreTheRecordsOwn changes the field to 0 to open it.
  if (r == kM1 || r == kM2) Put<int32_t>(info, 3238, 1);
  if (r == kM0) {
    Put<double>(info, 410, 1.0);
    Put<double>(info, 3213, 0.25);
    // Runs after the depth and the step are in place, because the count is worked out from them:
    // 1.0 / 0.25 gives 4 at offset 3269 and a step of 0.25 at 3205.
    SteadyDrillSteps(info);
  }
  return info;
}

// Every byte different, so that a write in the wrong place or of the wrong width shows.
trOpInfo SeededRecord(int r) {
  trOpInfo info;
  // Byte i is (7i + 3) modulo 256: byte 0 is 3, byte 1 is 10, byte 36 is 255 and byte 37 wraps to
  // 6. As 7 and 256 share no factor, the pattern repeats only after 256 bytes, and neighbours
  // differ.
  for (int i = 0; i < kOpInfoSize; ++i) info.bytes[i] = uint8_t(i * 7 + 3);
  // Type and kind go in after the fill, which would otherwise overwrite them with pattern bytes.
  info.setMachineType(MachineOf(r));
  info.setKind(KindOf(r));
  // Brings the drill levels to rest before a test takes its copy. A later recount over unchanged
  // inputs then gives the same bytes, so a write to an unrelated field shows only that field as
  // changed.
  SteadyDrillSteps(info);
  return info;
}

// Returns the differing offsets in ascending order, empty for equal records. A written byte that
// happens to match the old one is missing from the list, so callers check that the offsets lie in
// a window and do not count them.
std::vector<int32_t> Changed(const trOpInfo& a, const trOpInfo& b) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < kOpInfoSize; ++i)
    if (a.bytes[i] != b.bytes[i]) out.push_back(i);
  return out;
}

// Compares raw bytes over the whole record, so a change in a field that no parameter names is
// caught too.
bool Same(const trOpInfo& a, const trOpInfo& b) { return std::memcmp(a.bytes, b.bytes, kOpInfoSize) == 0; }

// What a write may change: the field's own bytes, and on a drill record the Z levels recomputed
// from them afterwards.
trOpInfo ExpectedAfterWrite(const trOpInfo& before, const trOpInfo& after, int32_t offset, int32_t width) {
  // Starts from the old record and takes the field's bytes from the result itself. Comparing with
  // this copy therefore proves only that nothing else changed; whether the stored value is right
  // needs a check of its own, such as FieldValue.
  trOpInfo expected = before;
  std::memcpy(expected.bytes + offset, after.bytes + offset, size_t(width));
  // The recount comes after the copy because the written field may feed it: parameter 178 changes
  // the cycle at 3109, which decides how the levels are formed.
  SteadyDrillSteps(expected);
  return expected;
}

// Tells whether a field shares bytes with the recomputed step (the double at 3205 to 3212) or the
// level count (3269 and 3270). Ranges are half open: one byte at 3204 ends at 3205 and misses, one
// byte at 3206 hits, and a field at 3213 misses.
bool OverlapsDrillSteps(int32_t offset, int32_t width) {
  auto hits = [&](int32_t from, int32_t to) { return offset < to && offset + width > from; };
  return hits(3205, 3213) || hits(3269, 3271);
}

// Widths 1 and 2 are widened without sign, width 4 keeps its sign: a stored 0xFE gives 254, a
// stored 0xFFFD gives 65533, and -123456789 stays negative. Expected values have to be written in
// the same form.
int64_t FieldValue(const trOpInfo& info, int32_t offset, int32_t width) {
  switch (width) {
    case 1: return At<uint8_t>(info, offset);
    case 2: return At<uint16_t>(info, offset);
    default: return At<int32_t>(info, offset);
  }
}

// The walkers reach past the record into process lists, hooks, custom descriptors, the current
// machine and the current coordinate systems. The fixture gives the tests a known start for these
// and puts back the values it saved, so that tests do not depend on their order.
class InfoParamsInt : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InitProcessList();
    SetInfoParamIntHooks({});
    CustomDataDescriptors::ClearAll();
    // The copies are taken before the hooks and the machine are replaced below; taken later they
    // would hold the empty values, and TearDown would restore those.
    savedTableHooks_ = GetMachDefTableHooks();
    savedMachine_ = the_machine_def;
    GetMachDefTableHooks() = MachDefTableHooks{};
    // An empty machine is the starting point, so a capability such as rotary positioning is absent
    // until a test installs a machine that has it.
    SetCurrentMachineDef(CMachDef{});
    savedOpCS_ = GetCurOpCS();
    savedPathCS_ = GetCurPathCS();
  }
  void TearDown() override {
    SetInfoParamIntHooks({});
    CustomDataDescriptors::ClearAll();
    // Hooks and machine go back in the order in which SetUp replaced them, and the process lists
    // are disposed of before the base class takes down its own state.
    GetMachDefTableHooks() = savedTableHooks_;
    SetCurrentMachineDef(savedMachine_);
    SetCurOpCS(savedOpCS_);
    SetCurPathCS(savedPathCS_);
    DisposeProcessList();
    DisposeProcessGroups();
    OpsTest::TearDown();
  }
  // The slot has to exist before status, record and tool are stored in it. The status starts at 2;
  // a test that wants to see the status change sets another one afterwards.
  static void MakeProcess(int16_t n, const trOpInfo& info, int16_t tool) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessOpInfo(n, info);  // its answer is the custom type's, none here
    SetProcessTool(n, tool);
  }
  // The status lies above the low 14 bits of the entry: 0x8000 >> 14 is 2 and 0x4000 >> 14 is 1.
  // Reading the entry directly shows what was stored.
  static int32_t StoredStatus(int16_t n) { return GetProcessEntry(n) >> 14; }
  static int16_t RawTool(int16_t n) {
    ProcessRecord rec;
    // EXPECT_TRUE is used because the ASSERT macros return from the function without a value and
    // do not compile in one that returns the tool.
    EXPECT_TRUE(GetProcessRecord(&rec, n));
    return rec.tool;
  }
  uint16_t savedOpCS_ = 0, savedPathCS_ = 0;
  MachDefTableHooks savedTableHooks_;
  CMachDef savedMachine_;
};

// ---- Plain fields ---------------------------------------------------------------------------

enum class F { kFlag, kByte, kI16, kI32 };
// One row says that a parameter lives at the same offset and in the same form in all eleven
// records. Parameters whose place or result depends on the kind belong in kCodeRows instead.
struct PlainRow {
  int32_t param, offset;
  F form;
};
// Several numbers can name one field: 110 and 119 both use 767, and 222, 286 and 287 all use 3708.
// Rows such as 185 at 3206 lie inside the drill step at 3205, which is why the test treats them
// apart on drill records.
const PlainRow kPlainRows[] = {
    {40, 489, F::kFlag}, {59, 3372, F::kFlag}, {60, 3373, F::kFlag}, {62, 3378, F::kFlag}, {63, 3379, F::kFlag},
    {78, 437, F::kFlag}, {79, 438, F::kFlag}, {93, 487, F::kFlag}, {97, 520, F::kFlag}, {98, 521, F::kFlag},
    {101, 532, F::kFlag}, {102, 533, F::kFlag}, {103, 534, F::kFlag}, {104, 535, F::kFlag}, {105, 536, F::kFlag},
    {109, 783, F::kFlag}, {110, 767, F::kFlag}, {119, 767, F::kFlag}, {111, 768, F::kFlag}, {120, 768, F::kFlag},
    {130, 450, F::kFlag}, {131, 451, F::kFlag}, {132, 452, F::kFlag}, {338, 784, F::kFlag}, {339, 793, F::kFlag},
    {341, 769, F::kFlag},
    {178, 3109, F::kByte}, {183, 3204, F::kByte}, {184, 3208, F::kByte}, {185, 3206, F::kByte},
    {186, 3209, F::kByte}, {187, 3210, F::kByte}, {188, 3211, F::kByte}, {189, 3212, F::kByte},
    {190, 3217, F::kByte}, {196, 3388, F::kByte}, {197, 3389, F::kByte}, {198, 3390, F::kByte},
    {199, 3391, F::kByte}, {200, 3393, F::kByte}, {201, 3394, F::kByte}, {202, 3395, F::kByte},
    {203, 3396, F::kByte}, {204, 3397, F::kByte}, {205, 3398, F::kByte}, {206, 3399, F::kByte},
    {246, 13, F::kByte}, {274, 3175, F::kByte}, {275, 3524, F::kByte}, {279, 15, F::kByte},
    {74, 3360, F::kI16}, {77, 403, F::kI16}, {125, 809, F::kI16}, {137, 485, F::kI16}, {143, 527, F::kI16},
    {148, 561, F::kI16}, {149, 563, F::kI16},
    {164, 17, F::kI32}, {165, 21, F::kI32}, {173, 373, F::kI32}, {221, 9, F::kI32}, {222, 3708, F::kI32},
    {286, 3708, F::kI32}, {287, 3708, F::kI32}, {251, 3163, F::kI32},
};

// Flags and bytes both take one byte; they differ only in how a written value is reduced to it.
int32_t Width(F form) { return form == F::kI16 ? 2 : form == F::kI32 ? 4 : 1; }

TEST_F(InfoParamsInt, PlainFieldsAreReadAndWrittenInEveryRecordByTheirWidth) {
  struct Value {
    // The value passed in, the bit pattern left in the field and the value handed back. They
    // differ where a form narrows or normalises: 0x1FFFD is stored as 0xFFFD and read as -3.
    int32_t written, stored, read;
  };
  auto valuesFor = [](F form) -> std::vector<Value> {
    switch (form) {
      // A value whose low byte is 0 still sets a flag.
      case F::kFlag: return {{0x100, 1, 1}, {0, 0, 0}, {-5, 1, 1}};
      // Bytes keep the low eight bits and are read without sign, so 0x1FE becomes 0xFE and comes
      // back as 254, not -2.
      case F::kByte: return {{0x1FE, 0xFE, 254}, {7, 7, 7}};
      // 16-bit fields drop the upper half and are read with sign: 0x1FFFD leaves 0xFFFD, which is
      // -3. The second value is the largest positive one and has to survive unchanged.
      case F::kI16: return {{0x1FFFD, 0xFFFD, -3}, {0x7FFF, 0x7FFF, 0x7FFF}};
      case F::kI32: return {{-123456789, -123456789, -123456789}, {42, 42, 42}};
    }
    return {};
  };
  for (const PlainRow& row : kPlainRows) {
    for (int r = 0; r < kRecords; ++r) {
      for (const Value& v : valuesFor(row.form)) {
        SCOPED_TRACE(::testing::Message() << "parameter " << row.param << " on " << kRecordNames[r]
                                          << " with " << v.written);
        // A fresh record for each value keeps an earlier write from hiding that a later one stored
        // nothing.
        trOpInfo info = SeededRecord(r);
        const trOpInfo before = info;
        ASSERT_EQ(SetInfoParamI(-1, row.param, v.written, 0, info), 0);
        const int32_t w = Width(row.form);
        EXPECT_TRUE(Same(info, ExpectedAfterWrite(before, info, row.offset, w)));
        // On a drill record the recount at the end of the write replaces these bytes, so neither
        // the stored nor the read value can be predicted from what was written. The comparison
        // above still covers the rest of the record.
        if (r == kM0 && OverlapsDrillSteps(row.offset, w)) continue;  // recomputed over the value
        // Brings the expected value into the form FieldValue returns: signed for four bytes,
        // zero-extended for the narrower widths.
        const int64_t stored = w == 4 ? int64_t(v.stored) : int64_t(uint32_t(v.stored));
        EXPECT_EQ(FieldValue(info, row.offset, w), stored);
        // The start value has bits set in its second byte. A read that filled only the low byte of
        // the caller's integer would leave 0x5A01 for a flag of 1 and fail.
        int32_t out = 0x5A5A;
        EXPECT_EQ(GetInfoParamI(-1, row.param, &out, 0, info), 0);
        EXPECT_EQ(out, v.read);
      }
    }
  }
}

// ---- Enumerations ---------------------------------------------------------------------------

struct EnumRow {
  // The range is 0 to max, held in a 32-bit field.
  int32_t param, offset, max;
  // How a write outside the range answers: -1 when strict, 0 when not. The field keeps its old
  // value in both cases, so a caller cannot take 0 as proof that the value was stored.
  bool strict;
};
// The range belongs to the parameter, not to the field: 64 and 65 allow 0 to 1 at offset 3336,
// while 52 and 69 allow 0 to 2 at the same place. A value stored through 52 can thus be out of
// range for 64.
const EnumRow kEnumRows[] = {
    {23, 3118, 1, true},   {36, 461, 1, true},    {42, 3256, 1, true},
    {53, 3340, 1, false},  {66, 3340, 1, false},  {70, 3340, 1, false},  {54, 3344, 1, false},
    {71, 3344, 1, false},  {55, 3348, 1, false},  {72, 3348, 1, false},  {61, 3374, 1, false},
    {64, 3336, 1, false},  {65, 3336, 1, false},  {106, 538, 1, false},
    {18, 3342, 2, true},
    {52, 3336, 2, false},  {69, 3336, 2, false},  {57, 3360, 2, false},  {67, 3344, 2, false},
    {68, 3348, 2, false},  {112, 770, 2, false},  {118, 814, 2, false},
    {31, 425, 3, true},    {48, 3300, 3, true},
    {80, 439, 3, false},   {92, 483, 3, false},   {127, 441, 3, false},  {128, 445, 3, false},
    {191, 3218, 3, false},
    {22, 3114, 4, true},   {194, 3346, 4, true},
    {126, 437, 18, false},
};

TEST_F(InfoParamsInt, EnumerationsKeepTheirRange) {
  for (const EnumRow& row : kEnumRows) {
    for (int r = 0; r < kRecords; ++r) {
      SCOPED_TRACE(::testing::Message() << "parameter " << row.param << " on " << kRecordNames[r]);
      trOpInfo info = SeededRecord(r);
      // The highest value of the range is stored and read back.
      trOpInfo before = info;
      ASSERT_EQ(SetInfoParamI(-1, row.param, row.max, 0, info), 0);
      EXPECT_EQ(At<int32_t>(info, row.offset), row.max);
      // Writing 194 also resets entry values elsewhere in the record, so the rule that only the
      // field changes does not hold for it.
      if (row.param != 194) {  // the entry block follows it (EntryModesResetTheEntryBlock)
        EXPECT_TRUE(Same(info, ExpectedAfterWrite(before, info, row.offset, 4)));
      }
      int32_t out = -9;
      EXPECT_EQ(GetInfoParamI(-1, row.param, &out, 0, info), 0);
      EXPECT_EQ(out, row.max);
      // Values outside the range: refused, or ignored with success; nothing changes either way.
      before = info;
      // Probes just above the range, just below it and far outside. For a maximum of 18 these are
      // 19, -1 and 1000.
      for (int32_t bad : {row.max + 1, -1, 1000}) {
        EXPECT_EQ(SetInfoParamI(-1, row.param, bad, 0, info), row.strict ? -1 : 0) << bad;
        EXPECT_TRUE(Same(info, before)) << bad;
      }
      // A stored value outside the range reads as -1 and the caller's value stays.
      Put<int32_t>(info, row.offset, row.max + 1);
      out = -9;
      EXPECT_EQ(GetInfoParamI(-1, row.param, &out, 0, info), -1);
      EXPECT_EQ(out, -9);
    }
  }
}

// Pins one lenient and one strict number by name, apart from the table: both leave the record
// alone when given 7, and only the result tells them apart.
TEST_F(InfoParamsInt, TheIssuesEnumerationEdges) {
  trOpInfo info = SeededRecord(kM1);
  const trOpInfo before = info;
  EXPECT_EQ(SetInfoParamI(-1, 53, 7, 0, info), 0);
  EXPECT_TRUE(Same(info, before)) << "53 ignores 7";
  EXPECT_EQ(SetInfoParamI(-1, 23, 7, 0, info), -1);
  EXPECT_TRUE(Same(info, before));
}

// ---- Conditional numbers: results by record kind --------------------------------------------

constexpr int32_t kAlternates = -2;  // the field moves with the record: see AlternateField
constexpr int32_t kNoField = -1;     // no single field (side effects tested on their own)

// Expected results for one number over the eleven records. The strings are indexed by record
// without a length check, so each needs eleven characters, and a new record kind means extending
// all of them.
struct CodeRow {
  int32_t param;
  const char* read;   // per record kind, in kRecordNames order: '0' success, 'n' result -n
  const char* write;  // the same for a write of value 1 (for an operation, process -1)
  // Either a fixed offset, kAlternates for a place that AlternateField looks up, or kNoField where
  // no single field is checked.
  int32_t offset;
  int32_t width;
};

// The shared patterns name the records that accept a number. In kDrillOnly the refusals differ: -2
// for a mill record of another kind, -1 for a record that is not a mill one. In kParamBlock a
// record without the block answers -3.
const char* const k0 = "00000000000";
const char* const kAllRefused = "11111111111";
const char* const kDrillOnly = "02222111111";  // mill kind 0 only
const char* const kMillKinds12 = "10011111111";
const char* const kContourLike = "10011001111";
const char* const kLatheContour = "11111011111";
const char* const kMillOnly = "00000111111";
const char* const kLatheOnly = "11111000001";
const char* const kParamBlock = "00030333330";

// Reads and writes can differ on the same record: 174 is read everywhere but written only on mill
// records, while 248 is written everywhere but refused on reading for mill kinds 0, 3 and 4. The
// results hold for process -1 and the fields ZeroRecord sets; other field values or a real process
// can open a refused row, as 356 does once the method is 2.
const CodeRow kCodeRows[] = {
    {17, "00011110111", "00011110111", kAlternates, 2},
    {19, kAllRefused, kAllRefused, kNoField, 0},
    {20, kAllRefused, kAllRefused, kNoField, 0},
    {21, k0, k0, 3109, 4},
    {30, "00000003330", "00000003330", kAlternates, 1},
    {76, k0, k0, 402, 1},
    {85, k0, k0, kAlternates, 4},
    {180, k0, k0, kAlternates, 4},
    {86, k0, k0, kAlternates, 4},
    {181, k0, k0, kAlternates, 4},
    {99, k0, k0, 522, 1},
    {129, k0, kAllRefused, kNoField, 0},
    {154, k0, k0, 437, 4},
    {163, k0, k0, 14, 1},
    {174, k0, kMillOnly, 418, 1},
    {175, kMillOnly, kMillOnly, kAlternates, 2},
    {211, k0, k0, kAlternates, 0},
    {212, k0, k0, kAlternates, 0},
    {215, "11011111111", "11011111111", 3213, 4},
    {216, kMillKinds12, kMillKinds12, 3238, 4},
    {217, kMillKinds12, kMillKinds12, 3392, 1},
    {219, kMillKinds12, kMillKinds12, 3520, 1},
    {220, k0, k0, 16, 1},
    {223, k0, k0, 3708, 4},
    {239, k0, k0, 492, 4},
    {242, "00000000001", "11111000000", kAlternates, 0},
    {243, kMillOnly, kMillOnly, kAlternates, 0},
    {244, kLatheOnly, kLatheOnly, kAlternates, 0},
    {247, "00000003330", "00000003330", kAlternates, 1},
    {248, "10010000000", k0, kAlternates, 1},
    {249, k0, k0, kAlternates, 4},
    {250, k0, k0, kAlternates, 1},
    {259, kMillKinds12, kMillKinds12, 3290, 4},
    {260, "10111111111", "10111111111", 3318, 1},
    {261, "10111111111", "10111111111", 3319, 1},
    {262, kMillKinds12, kMillKinds12, 3320, 4},
    {263, kMillKinds12, kMillKinds12, 3324, 1},
    {264, kMillKinds12, kMillKinds12, 3325, 1},
    {281, kDrillOnly, kDrillOnly, 3341, 1},
    {282, kDrillOnly, kDrillOnly, 3334, 1},
    {283, kDrillOnly, kDrillOnly, 3335, 1},
    {284, kDrillOnly, kDrillOnly, 3163, 4},
    {285, kAllRefused, "42222111111", kNoField, 0},
    {296, kLatheOnly, kLatheOnly, 113, 4},
    {297, kContourLike, kContourLike, kAlternates, 1},
    {298, kContourLike, kContourLike, kAlternates, 4},
    {299, kContourLike, kContourLike, kAlternates, 4},
    {300, kContourLike, kContourLike, kAlternates, 1},
    {316, kContourLike, kContourLike, kAlternates, 1},
    {301, kContourLike, kContourLike, kAlternates, 1},
    {317, kContourLike, kContourLike, kAlternates, 1},
    {308, kContourLike, kContourLike, kAlternates, 1},
    {323, kContourLike, kContourLike, kAlternates, 1},
    {309, kContourLike, kContourLike, kAlternates, 1},
    {324, kContourLike, kContourLike, kAlternates, 1},
    {305, kMillKinds12, kMillKinds12, 3626, 1},
    {320, kMillKinds12, kMillKinds12, 3626, 1},
    {307, kMillKinds12, kMillKinds12, 3635, 1},
    {322, kMillKinds12, kMillKinds12, 3635, 1},
    {313, kMillKinds12, kMillKinds12, 3698, 1},
    {327, kMillKinds12, kMillKinds12, 3698, 1},
    {315, kMillKinds12, kMillKinds12, 3707, 1},
    {329, kMillKinds12, kMillKinds12, 3707, 1},
    {330, k0, k0, kAlternates, 1},
    {333, k0, k0, kAlternates, 2},
    {334, k0, kAllRefused, kNoField, 0},
    {342, k0, k0, 422, 4},
    {343, k0, k0, 436, 1},
    {351, k0, k0, 711, 1},
    {352, kDrillOnly, kDrillOnly, 3358, 1},
    {354, "11111101111", "11111101111", 783, 1},
    {356, kAllRefused, kAllRefused, kNoField, 0},  // the roughing record is not of method 2
    {367, kDrillOnly, kDrillOnly, 3185, 4},
    {368, kLatheContour, kLatheContour, 720, 1},
    {369, kLatheContour, kLatheContour, 721, 4},
    {370, kLatheContour, kLatheContour, 725, 1},
    {371, kLatheContour, kLatheContour, 726, 1},
    {373, kLatheContour, kLatheContour, 735, 1},
    {375, kLatheContour, kLatheContour, 744, 1},
    {377, kLatheContour, kLatheContour, 754, 4},
    {378, kLatheContour, kLatheContour, 758, 1},
    {380, k0, kAllRefused, kNoField, 0},
    {381, kMillOnly, kMillOnly, 3522, 1},
    {382, "11111110111", "11111110111", 597, 4},
    {393, kParamBlock, kParamBlock, kAlternates, 1},
    {394, kParamBlock, kParamBlock, kAlternates, 4},
    {395, kParamBlock, kParamBlock, kAlternates, 4},
    {396, kParamBlock, kParamBlock, kAlternates, 4},
    {397, kParamBlock, kParamBlock, kAlternates, 4},
    {398, kParamBlock, kParamBlock, kAlternates, 4},
    {399, "10111111111", "10111111111", 3816, 1},
    {400, "10111111111", "10111111111", 3817, 2},
    {402, k0, kAllRefused, kNoField, 0},
    {403, kDrillOnly, kDrillOnly, 3363, 1},
    {404, kDrillOnly, kDrillOnly, 3364, 1},
    {405, kDrillOnly, kDrillOnly, 3365, 1},
    {407, kDrillOnly, kDrillOnly, 3374, 4},
    {411, kDrillOnly, kDrillOnly, 3402, 1},
    {412, kDrillOnly, kDrillOnly, 3403, 4},
    {416, kDrillOnly, kDrillOnly, 3431, 1},
    {417, kDrillOnly, kDrillOnly, 3432, 1},
    {418, "11011111111", "11011111111", 3796, 1},
    {419, kDrillOnly, kDrillOnly, 3433, 4},
    {420, kDrillOnly, kDrillOnly, 3337, 4},
    {421, kDrillOnly, kDrillOnly, 3445, 4},
    {422, kDrillOnly, kDrillOnly, 3449, 4},
    {423, kDrillOnly, kDrillOnly, 3461, 1},
    {425, kDrillOnly, kDrillOnly, 3453, 4},
    {426, kDrillOnly, kDrillOnly, 3457, 1},
    {427, kDrillOnly, kDrillOnly, 3458, 1},
    {428, kDrillOnly, kDrillOnly, 3459, 1},
    {429, kDrillOnly, kDrillOnly, 3460, 1},
};

// The field a write of value 1 lands in, for the rows whose place moves with the record; none:
// the write changes no byte of the record.
std::optional<int32_t> AlternateField(int32_t param, int r) {
  // An empty answer means that the write succeeds and still leaves the record untouched, which is
  // different from a refusal. Parameter 85 on a drill record is such a case.
  const bool mill = r < 5, lathe = r >= 5 && r < 10;
  const bool millContourPocket = r == kM1 || r == kM2, latheContourRough = r == kL0 || r == kL1;
  // Serves the numbers that exist for contour and pocket records on the mill side and contour and
  // roughing records on the lathe side, each side with its own offset. Other records get no field;
  // the kContourLike results refuse them anyway.
  auto contourLike = [&](int32_t millAt, int32_t latheAt) -> std::optional<int32_t> {
    if (millContourPocket) return millAt;
    if (latheContourRough) return latheAt;
    return std::nullopt;
  };
  // The parameter block starts at 554 in records of kind 4, else at 492.
  const int32_t block = KindOf(r) == 4 ? 554 : 492;
  switch (param) {
    case 17:
      if (r == kM0) return 3183;
      if (millContourPocket) return 3374;
      if (r == kL2) return 561;
      return std::nullopt;
    case 30: case 247:
      switch (r) {
        case kM1: case kM2: return 3207;
        case kM3: return 3170;
        case kM4: return 421;
        case kL0: return 523;
        case kL1: case kNone: return 520;
        default: return std::nullopt;
      }
    case 85: case 180:
      if (mill && r != kM0) return 3555;
      if (lathe) return 550;
      return std::nullopt;
    case 86: case 181:
      // The drill record has to be tested before the general mill case: it keeps this value at
      // 3374, the other mill kinds at 3559.
      if (r == kM0) return 3374;
      if (mill) return 3559;
      if (lathe) return 554;
      return std::nullopt;
    case 175:
      if (r == kM4) return 419;
      if (mill) return 420;
      return std::nullopt;
    // The else branch covers the record of no machine as well as the lathe kinds; both use the
    // second offset here and for 249.
    case 248: return mill ? 3203 : 522;
    case 249: return mill ? 3109 : 437;
    case 250: return lathe ? std::nullopt : std::optional<int32_t>(3161);
    case 297: return contourLike(3563, 558);
    case 298: return contourLike(3588, 583);
    case 299: return contourLike(3660, 655);
    case 300: case 316: return contourLike(3592, 587);
    case 301: case 317: return contourLike(3601, 596);
    case 308: case 323: return contourLike(3664, 659);
    case 309: case 324: return contourLike(3673, 668);
    case 330: return KindOf(r) == 4 ? 496 : 426;
    case 333: return KindOf(r) == 4 ? 508 : 438;
    case 393: return block + 16;
    // Five 32-bit modes lie side by side from byte 37 of the block. For 396 that is 492 + 37 + 8 =
    // 537, or 599 in a record of kind 4, whose block starts at 554.
    case 394: case 395: case 396: case 397: case 398: return block + 37 + 4 * (param - 394);
    default: return std::nullopt;  // 211, 212, 242 to 244 for an operation: only the process
  }
}

// Turns a table digit into a result: '0' stays 0, '4' becomes -4.
int32_t Code(const char* codes, int r) { return codes[r] == '0' ? 0 : -(codes[r] - '0'); }

// Writes 1 to a zeroed record and reads it back for each pair of number and record. Starting from
// zero makes the written 1 visible at any width and leaves no stray bits in the upper bytes of a
// wider field.
TEST_F(InfoParamsInt, ConditionalNumbersByRecordKind) {
  for (const CodeRow& row : kCodeRows) {
    for (int r = 0; r < kRecords; ++r) {
      SCOPED_TRACE(::testing::Message() << "parameter " << row.param << " on " << kRecordNames[r]);
      const trOpInfo original = ZeroRecord(r);
      trOpInfo info = original;
      const int32_t wrote = SetInfoParamI(-1, row.param, 1, 0, info);
      EXPECT_EQ(wrote, Code(row.write, r)) << "write";
      if (wrote != 0) {
        EXPECT_TRUE(Same(info, original)) << "a refused write changes nothing";
      } else if (row.offset != kNoField) {
        // A fixed offset is used as it stands; kAlternates is exchanged for the record's own
        // place, which may be none.
        std::optional<int32_t> at = row.offset;
        if (row.offset == kAlternates) at = AlternateField(row.param, r);
        if (at) {
          EXPECT_TRUE(Same(info, ExpectedAfterWrite(original, info, *at, row.width))) << "only " << *at;
          EXPECT_EQ(FieldValue(info, *at, row.width), 1) << "at " << *at;
        } else {
          EXPECT_TRUE(Same(info, original)) << "no field of this record";
        }
      }
      // Read what the write left (or the record as it was).
      int32_t out[3] = {-77, -77, -77};
      const int32_t read = GetInfoParamI(-1, row.param, out, 0, info);
      EXPECT_EQ(read, Code(row.read, r)) << "read";
      // 175 is left out because it stores the value before it judges it, so a refused read may
      // change the caller's integer.
      if (read != 0 && row.param != 175) {
        EXPECT_EQ(out[0], -77) << "a refused read writes nothing";
      }
      EXPECT_EQ(out[1], -77);
    }
  }
}

// Every number these walkers do not define is refused on both sides, on every record, without a
// byte of the record or of the caller's value changing.
TEST_F(InfoParamsInt, UndefinedNumbersAreRefusedOnBothSides) {
  // The numbers the integer walkers know. A number added to them has to be added here as well, or
  // the test expects its refusal. The text numbers 388 to 392 are absent on purpose: the integer
  // walkers refuse them too.
  const std::set<int32_t> defined = {
      17,  18,  19,  20,  21,  22,  23,  30,  31,  36,  40,  42,  48,  52,  53,  54,  55,  57,  59,  60,
      61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  74,  76,  77,  78,  79,  80,  85,  86,
      92,  93,  97,  98,  99,  101, 102, 103, 104, 105, 106, 109, 110, 111, 112, 118, 119, 120, 125, 126,
      127, 128, 129, 130, 131, 132, 137, 143, 148, 149, 154, 163, 164, 165, 173, 174, 175, 178, 180, 181,
      183, 184, 185, 186, 187, 188, 189, 190, 191, 194, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205,
      206, 211, 212, 215, 216, 217, 219, 220, 221, 222, 223, 239, 242, 243, 244, 246, 247, 248, 249, 250,
      251, 259, 260, 261, 262, 263, 264, 274, 275, 279, 281, 282, 283, 284, 285, 286, 287, 296, 297, 298,
      299, 300, 301, 305, 307, 308, 309, 313, 315, 316, 317, 320, 322, 323, 324, 327, 329, 330, 333, 334,
      338, 339, 341, 342, 343, 351, 352, 354, 356, 367, 368, 369, 370, 371, 373, 375, 377, 378, 380, 381,
      382, 393, 394, 395, 396, 397, 398, 399, 400, 402, 403, 404, 405, 407, 411, 412, 416, 417, 418, 419,
      420, 421, 422, 423, 425, 426, 427, 428, 429};
  std::vector<int32_t> numbers;
  // Covers the range without gaps from below the first number to one past 429, the highest defined
  // one, and 9999 stands for numbers far outside.
  for (int32_t p = -1; p <= 430; ++p) numbers.push_back(p);
  numbers.push_back(9999);
  for (int r = 0; r < kRecords; ++r) {
    const trOpInfo original = SeededRecord(r);
    for (int32_t p : numbers) {
      const bool text = p >= 388 && p <= 392;
      char16_t wide[kInfoParamTextUnits] = {u'q', 0};
      trOpInfo info = original;
      // The integer walkers are tested only with numbers they do not define, since a defined one
      // could succeed or change the record.
      if (!defined.count(p)) {
        int32_t out = -77;
        EXPECT_EQ(GetInfoParamI(-1, p, &out, 0, info), -1) << p << " " << kRecordNames[r];
        EXPECT_EQ(out, -77) << p;
        EXPECT_EQ(SetInfoParamI(-1, p, 1, 0, info), -1) << p << " " << kRecordNames[r];
        EXPECT_TRUE(Same(info, original)) << p;
      }
      // The text walkers are tested with all numbers but their own five, including those the
      // integer walkers accept: 40 is a valid integer parameter and still has to be refused as a
      // text.
      if (!text) {
        EXPECT_EQ(GetInfoParamWS(-1, p, wide, 0, info), -1) << p;
        EXPECT_EQ(wide[0], u'q') << p;
        EXPECT_EQ(SetInfoParamWS(-1, p, u"text", 0, info), -1) << p;
        EXPECT_TRUE(Same(info, original)) << p;
      }
    }
  }
}

// ---- Side effects and the rows with rules of their own ---------------------------------------

TEST_F(InfoParamsInt, DrillStepsAreRecountedAtTheCommonExitOnly) {
  trOpInfo info = ZeroRecord(kM0);
  ASSERT_EQ(At<uint16_t>(info, 3269), 4);
  // Levels that no longer follow the depth show whether a write recounted them.
  Put<uint16_t>(info, 3269, 9);
  // These three succeed on a drill record but leave early, so the planted count of 9 stays.
  for (int32_t atOnce : {30, 211, 212}) {
    EXPECT_EQ(SetInfoParamI(-1, atOnce, 1, 0, info), 0) << atOnce;
    EXPECT_EQ(At<uint16_t>(info, 3269), 9) << atOnce << " returns before the recount";
  }
  // 247 shares its field with 30 in the table but runs through to the common exit, where depth 1.0
  // and step 0.25 bring the count back to 4.
  EXPECT_EQ(SetInfoParamI(-1, 247, 1, 0, info), 0);
  EXPECT_EQ(At<uint16_t>(info, 3269), 4);
  EXPECT_DOUBLE_EQ(At<double>(info, 3205), 0.25);
  // The helix cycle steps by its Z step in one level.
  Put<double>(info, 3213, 0.4);
  // Value 15 selects the cycle that is not divided into levels: the step becomes the 0.4 stored at
  // 3213 and the count 1, although 0.4 does not divide the depth of 1.0 evenly.
  EXPECT_EQ(SetInfoParamI(-1, 178, 15, 0, info), 0);
  EXPECT_EQ(At<uint16_t>(info, 3269), 1);
  EXPECT_DOUBLE_EQ(At<double>(info, 3205), 0.4);
  // A refused write recounts nothing.
  Put<uint16_t>(info, 3269, 9);
  // 7 is above the range of 420. The refusal leaves before the recount, so the planted 9 survives.
  EXPECT_EQ(SetInfoParamI(-1, 420, 7, 0, info), -3);
  EXPECT_EQ(At<uint16_t>(info, 3269), 9);
}

TEST_F(InfoParamsInt, DepthCutsAreTheRecordsOwn) {
  trOpInfo info = ZeroRecord(kM1);
  // ZeroRecord leaves mode 1 here, under which 19 is refused. With the mode at 0 and byte 3392
  // set, the count at 3201 becomes readable and writable.
  Put<int32_t>(info, 3238, 0);
  Put<uint8_t>(info, 3392, 1);
  Put<uint16_t>(info, 3201, 5);
  int32_t out = 0;
  EXPECT_EQ(GetInfoParamI(-1, 19, &out, 0, info), 0);
  EXPECT_EQ(out, 5);
  EXPECT_EQ(SetInfoParamI(-1, 19, 3, 0, info), 0);
  EXPECT_EQ(At<uint16_t>(info, 3201), 3);
  const trOpInfo before = info;
  // A count of 0 is refused and the 3 written before stays.
  EXPECT_EQ(SetInfoParamI(-1, 19, 0, 0, info), -1);
  EXPECT_TRUE(Same(info, before));

  // A milled bore keeps its count as given: the write returns before the drill steps.
  trOpInfo drill = ZeroRecord(kM0);
  Put<int32_t>(drill, 3109, 12);
  // The cycle is set first and the levels are worked out after it, which gives a known count of 4.
  // Had the write of 2 below been followed by a recount, it would read 4 again.
  EqualizeBoreSteps(drill);
  ASSERT_EQ(At<uint16_t>(drill, 3269), 4);
  EXPECT_EQ(SetInfoParamI(-1, 19, 2, 0, drill), 0);
  EXPECT_EQ(At<uint16_t>(drill, 3269), 2);
}

TEST_F(InfoParamsInt, PocketStyleFourIsStyleOneWithItsFlag) {
  trOpInfo info = SeededRecord(kM2);
  const trOpInfo before = info;
  // Style 4 has no stored number of its own: the field takes 1 and the flag at 3384 takes 1, and
  // the read puts the pair together as 4. A reader of 3213 alone sees style 1.
  ASSERT_EQ(SetInfoParamI(-1, 215, 4, 0, info), 0);
  EXPECT_EQ(At<int32_t>(info, 3213), 1);
  EXPECT_EQ(At<int32_t>(info, 3384), 1);
  std::vector<int32_t> changed = Changed(before, info);
  // Only the two four-byte fields may differ. The offsets are checked against windows because a
  // seeded byte can already hold the value written.
  for (int32_t at : changed) EXPECT_TRUE((at >= 3213 && at < 3217) || (at >= 3384 && at < 3388)) << at;
  int32_t out = 0;
  EXPECT_EQ(GetInfoParamI(-1, 215, &out, 0, info), 0);
  EXPECT_EQ(out, 4);
  // Another style has to clear the flag. If it stayed set, the later write of style 1 would be
  // read back as 4.
  ASSERT_EQ(SetInfoParamI(-1, 215, 2, 0, info), 0);
  EXPECT_EQ(At<int32_t>(info, 3384), 0);
  EXPECT_EQ(GetInfoParamI(-1, 215, &out, 0, info), 0);
  EXPECT_EQ(out, 2);
  ASSERT_EQ(SetInfoParamI(-1, 215, 1, 0, info), 0);
  EXPECT_EQ(GetInfoParamI(-1, 215, &out, 0, info), 0);
  EXPECT_EQ(out, 1) << "style 1 without the flag";
}

TEST_F(InfoParamsInt, EntryModesResetTheEntryBlock) {
  struct Case {
    int r;
    int32_t param, value, offset, result;
  };
  // 194 accepts modes up to 4 and refuses 5; 239 accepts 1 and 2 and refuses 0 and 3. A refused
  // mode must not trigger the reset either.
  const Case cases[] = {
      {kM1, 194, 2, 3346, 0}, {kM2, 194, 3, 3346, 0}, {kM2, 194, 4, 3346, 0}, {kM1, 194, 5, 3346, -1},
      {kM2, 239, 1, 492, 0},  {kM1, 239, 2, 492, 0},  {kM1, 239, 3, 492, -1}, {kM1, 239, 0, 492, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.param << " = " << c.value << " on " << kRecordNames[c.r]);
    trOpInfo info = SeededRecord(c.r);
    const trOpInfo before = info;
    EXPECT_EQ(SetInfoParamI(-1, c.param, c.value, 0, info), c.result);
    if (c.result != 0) {
      EXPECT_TRUE(Same(info, before));
      continue;
    }
    trOpInfo expected = before;
    // The mode is stored before the reset is applied, which gives the record the walker should
    // leave.
    Put<int32_t>(expected, c.offset, c.value);
    trOpInfo unreset = expected;
    ResetOpEntryDefaults(c.value, expected);
    // Guards the comparison below: if the reset changed nothing in this record, the test would
    // also pass for a walker that skipped it.
    EXPECT_FALSE(Same(expected, unreset)) << "the mode has entry defaults of its own";
    EXPECT_TRUE(Same(info, expected));
  }
}

TEST_F(InfoParamsInt, PeripheralEntryModeClearsItsValues) {
  // Runs one past each end of the accepted range 0 to 4. The two doubles are preset to values
  // other than zero so that clearing them can be seen.
  for (int32_t v = -1; v <= 5; ++v) {
    trOpInfo info = SeededRecord(kM2);
    Put<double>(info, 3752, 1.5);
    Put<double>(info, 3760, 2.5);
    const trOpInfo before = info;
    const int32_t result = SetInfoParamI(-1, 223, v, 0, info);
    if (v < 0 || v > 4) {
      EXPECT_EQ(result, -1) << v;
      EXPECT_TRUE(Same(info, before)) << v;
      continue;
    }
    EXPECT_EQ(result, 0) << v;
    EXPECT_EQ(At<int32_t>(info, 3708), v);
    EXPECT_EQ(At<double>(info, 3752), 0.0) << v;
    // Mode 4 keeps the value at 3760, while the one at 3752 is cleared by each accepted mode.
    EXPECT_EQ(At<double>(info, 3760), v == 4 ? 2.5 : 0.0) << v;
  }
}

TEST_F(InfoParamsInt, RowsWithReadRulesOfTheirOwn) {
  int32_t out = -77;
  // 262 hands out only 0 or 1; another stored value leaves the caller's value.
  trOpInfo pocket = ZeroRecord(kM2);
  // The read succeeds and yet writes nothing, so a caller has to set its integer beforehand to
  // notice this case.
  Put<int32_t>(pocket, 3320, 5);
  EXPECT_EQ(GetInfoParamI(-1, 262, &out, 0, pocket), 0);
  EXPECT_EQ(out, -77);
  EXPECT_EQ(SetInfoParamI(-1, 262, 5, 0, pocket), -1);
  // 259 reads a flag and takes only 0 and 1.
  Put<int32_t>(pocket, 3290, 9);
  EXPECT_EQ(GetInfoParamI(-1, 259, &out, 0, pocket), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(SetInfoParamI(-1, 259, 2, 0, pocket), -1);

  // 175 hands out the workgroup even when it refuses it.
  trOpInfo contour = ZeroRecord(kM1);
  // On a contour record the workgroup is a signed 16-bit value at 420. A negative one gives -1 as
  // the result, and the caller still receives -4.
  Put<int16_t>(contour, 420, -4);
  EXPECT_EQ(GetInfoParamI(-1, 175, &out, 0, contour), -1);
  EXPECT_EQ(out, -4);
  trOpInfo surface = ZeroRecord(kM4);
  // On a surface record the value handed out is unsigned, but the test for refusal looks at it as
  // signed: 40000 is -25536 in 16 bits, so the result is -1 while the caller gets 40000.
  Put<uint16_t>(surface, 419, 40000);
  EXPECT_EQ(GetInfoParamI(-1, 175, &out, 0, surface), -1) << "below 0 as 16 bits";
  EXPECT_EQ(out, 40000);
  Put<uint16_t>(surface, 419, 12);
  EXPECT_EQ(GetInfoParamI(-1, 175, &out, 0, surface), 0);
  EXPECT_EQ(out, 12);

  // 17 is sign-extended.
  ASSERT_EQ(SetInfoParamI(-1, 17, -3, 0, contour), 0);
  EXPECT_EQ(GetInfoParamI(-1, 17, &out, 0, contour), 0);
  EXPECT_EQ(out, -3);

  // 154 takes 0 to 14.
  trOpInfo lathe = ZeroRecord(kL3);
  EXPECT_EQ(SetInfoParamI(-1, 154, 14, 0, lathe), 0);
  const trOpInfo before = lathe;
  EXPECT_EQ(SetInfoParamI(-1, 154, 15, 0, lathe), -1);
  EXPECT_TRUE(Same(lathe, before));

  // 163: the special drill test, from the milled cycle or the record's flag.
  trOpInfo drill = ZeroRecord(kM0);
  // On the drill record the cycle alone makes the answer 1, with byte 14 still zero. The contour
  // record answers from byte 14.
  Put<int32_t>(drill, 3109, 12);
  EXPECT_EQ(GetInfoParamI(-1, 163, &out, 0, drill), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(GetInfoParamI(-1, 163, &out, 0, contour), 0);
  EXPECT_EQ(out, 0);
  Put<uint8_t>(contour, 14, 1);
  EXPECT_EQ(GetInfoParamI(-1, 163, &out, 0, contour), 0);
  EXPECT_EQ(out, 1);

  // 419, 420 and 425 keep their ranges on both sides with -3.
  Put<int32_t>(drill, 3433, 4);
  out = -77;
  EXPECT_EQ(GetInfoParamI(-1, 419, &out, 0, drill), -3);
  EXPECT_EQ(out, -77);
  EXPECT_EQ(SetInfoParamI(-1, 420, 6, 0, drill), 0);
  EXPECT_EQ(SetInfoParamI(-1, 420, 7, 0, drill), -3);
  EXPECT_EQ(SetInfoParamI(-1, 425, 2, 0, drill), -3);
  // The refused 7 left the last accepted value in place.
  EXPECT_EQ(At<int32_t>(drill, 3337), 6);
}

// 21, 351, 342 and 343 read a field one way and write it another.
TEST_F(InfoParamsInt, MixedFormsReadAndWriteDifferently) {
  // For these numbers a read followed by a write of the same value can alter the record: 342 hands
  // out a stored 7 as it is, but writing 7 back stores 1.
  struct Case {
    int32_t param, offset, width;
    int64_t stored;  // before the read
    int32_t read;
    int32_t written;
    int64_t after;  // the field after the write
  };
  const Case cases[] = {
      {21, 3109, 4, 0x100, 1, 7, 7},        // a 32-bit flag, not its first byte; the value as given
      {351, 711, 1, 5, 1, 0x1FE, 0xFE},     // a flag byte written as the low byte
      {342, 422, 4, 7, 7, 5, 1},            // the value as stored, written as a flag
      {343, 436, 1, 9, 9, 0x100, 1},        // the byte as stored, written as a flag
  };
  for (const Case& c : cases) {
    // A mill, a lathe and a machineless record, to show that the mixed form does not depend on the
    // machine type.
    for (int r : {kM1, kL1, kNone}) {
      SCOPED_TRACE(::testing::Message() << c.param << " on " << kRecordNames[r]);
      trOpInfo info = ZeroRecord(r);
      // The value is planted at the field's own width; four bytes at a one-byte field would also
      // set its neighbours.
      if (c.width == 4) Put<int32_t>(info, c.offset, int32_t(c.stored));
      else Put<uint8_t>(info, c.offset, uint8_t(c.stored));
      int32_t out = -77;
      EXPECT_EQ(GetInfoParamI(-1, c.param, &out, 0, info), 0);
      EXPECT_EQ(out, c.read);
      const trOpInfo before = info;
      EXPECT_EQ(SetInfoParamI(-1, c.param, c.written, 0, info), 0);
      EXPECT_EQ(FieldValue(info, c.offset, c.width), c.after);
      EXPECT_TRUE(Same(info, ExpectedAfterWrite(before, info, c.offset, c.width)));
    }
  }
}

TEST_F(InfoParamsInt, LatheFlagsFollowTheirKinds) {
  int32_t out = -1;
  // 76: the own-clearance byte where it means something.
  trOpInfo rough = ZeroRecord(kL1);
  // The same byte is set in both records, but only the roughing record reports it. Writes of 76
  // succeed on all kinds, so a value written to a contour record is stored and still reads as 0.
  Put<uint8_t>(rough, 402, 1);
  EXPECT_EQ(GetInfoParamI(-1, 76, &out, 0, rough), 0);
  EXPECT_EQ(out, 1);
  trOpInfo contour = ZeroRecord(kL0);
  Put<uint8_t>(contour, 402, 1);
  EXPECT_EQ(GetInfoParamI(-1, 76, &out, 0, contour), 0);
  EXPECT_EQ(out, 0);
  // 99 and 248: rough from the remaining stock, for contour and roughing records only.
  Put<uint8_t>(rough, 522, 1);
  trOpInfo thread = ZeroRecord(kL2);
  Put<uint8_t>(thread, 522, 1);
  for (int32_t p : {99, 248}) {
    EXPECT_EQ(GetInfoParamI(-1, p, &out, 0, rough), 0);
    EXPECT_EQ(out, 1) << p;
    EXPECT_EQ(GetInfoParamI(-1, p, &out, 0, thread), 0);
    EXPECT_EQ(out, 0) << p;
  }
  // 220: the compensation byte where the kind takes compensation.
  Put<uint8_t>(contour, 16, 1);
  // Compensation works the other way round from 76: the contour record reports the byte, the
  // roughing record answers 0 despite a stored 1.
  Put<uint8_t>(rough, 16, 1);
  EXPECT_EQ(GetInfoParamI(-1, 220, &out, 0, contour), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(GetInfoParamI(-1, 220, &out, 0, rough), 0);
  EXPECT_EQ(out, 0);
  // 356 reads and writes byte 437 inverted, for a plunge-roughing record (method 2).
  Put<int32_t>(rough, 483, 2);
  EXPECT_EQ(SetInfoParamI(-1, 356, 0, 0, rough), 0);
  EXPECT_EQ(At<uint8_t>(rough, 437), 1);
  EXPECT_EQ(GetInfoParamI(-1, 356, &out, 0, rough), 0);
  EXPECT_EQ(out, 0);
  // The value is treated as a flag before it is inverted: 7 counts as 1, so the byte becomes 0 and
  // reads back as 1.
  EXPECT_EQ(SetInfoParamI(-1, 356, 7, 0, rough), 0);
  EXPECT_EQ(At<uint8_t>(rough, 437), 0);
  EXPECT_EQ(GetInfoParamI(-1, 356, &out, 0, rough), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(GetInfoParamI(-1, 354, &out, 0, rough), -1) << "354 is for method 0";
}

TEST_F(InfoParamsInt, PassSettingsSwitchNeedsTheMachinesCapability) {
  trOpInfo info = ZeroRecord(kM1);
  Put<uint8_t>(info, 426, 1);
  int32_t out = -1;
  // The stored 1 is hidden rather than refused: the read succeeds with 0 as long as the machine
  // cannot position a rotary axis.
  EXPECT_EQ(GetInfoParamI(-1, 330, &out, 0, info), 0);
  EXPECT_EQ(out, 0) << "no machine, no rotary positioning";
  GetMachDefTableHooks().wpFirstRotAxisDir = [](int32_t wp, TPt3d* dir) {
    *dir = {1, 0, 0};
    // Only workplane 1 reports a rotary axis, along X, which is enough for the machine installed
    // below to count as capable.
    return wp == 1;
  };
  SetCurrentMachineDef(mach_test::Mill3());
  EXPECT_EQ(GetInfoParamI(-1, 330, &out, 0, info), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(SetInfoParamI(-1, 330, 0, 0, info), 0);
  EXPECT_EQ(At<uint8_t>(info, 426), 0);
}

TEST_F(InfoParamsInt, ParameterBlockValuesAreCopiedOutAndBack) {
  // The records that carry a parameter block. Mill thread and the lathe kinds answer -3 and are
  // covered by the code table.
  for (int r : {kM0, kM1, kM2, kM4, kNone}) {
    SCOPED_TRACE(kRecordNames[r]);
    trOpInfo info = SeededRecord(r);
    const int32_t base = KindOf(r) == 4 ? 554 : 492;
    uint8_t block[kInfoParamBlockSize];
    GetExtendedBlock(block, info);
    // Ties the copied block to its place in the record, so that the offsets used below, counted
    // from the start of the block, can be trusted for both bases.
    ASSERT_EQ(std::memcmp(block, info.bytes + base, kInfoParamBlockSize), 0);
    struct Write {
      int32_t param, value, result, offset;
    };
    // Accepted values first, then refused ones. The lower limits differ: 396 refuses 0, and 398
    // refuses -1. The refusals answer -4, where a record without the block answers -3.
    const Write writes[] = {{394, 2, 0, 37}, {395, 3, 0, 41}, {396, 4, 0, 45}, {397, 1, 0, 49},
                            {398, 4, 0, 53}, {394, 5, -4, 37}, {395, 4, -4, 41}, {396, 0, -4, 45},
                            {398, -1, -4, 53}};
    for (const Write& w : writes) {
      // The record carries over from one write to the next, so the copy for comparison has to be
      // taken anew each time.
      trOpInfo before = info;
      EXPECT_EQ(SetInfoParamI(-1, w.param, w.value, 0, info), w.result) << w.param << " = " << w.value;
      if (w.result != 0) {
        EXPECT_TRUE(Same(info, before)) << w.param;
        continue;
      }
      EXPECT_EQ(At<int32_t>(info, base + w.offset), w.value);
      EXPECT_TRUE(Same(info, ExpectedAfterWrite(before, info, base + w.offset, 4))) << w.param;
    }
    // 394 reports the mode that means "as the record's own" as 1: 3 for drilling, 4 otherwise.
    int32_t out = 0;
    Put<int32_t>(info, base + 37, 3);
    EXPECT_EQ(GetInfoParamI(-1, 394, &out, 0, info), 0);
    // Only the read translates; the field keeps 3 or 4. A drill record gives 1 for a stored 3 and
    // 4 for a stored 4, the others give 3 and 1. The record of no machine has kind 1 and follows
    // the others.
    EXPECT_EQ(out, KindOf(r) == 0 && r != kNone ? 1 : 3);
    Put<int32_t>(info, base + 37, 4);
    EXPECT_EQ(GetInfoParamI(-1, 394, &out, 0, info), 0);
    EXPECT_EQ(out, KindOf(r) == 0 && r != kNone ? 4 : 1);
    // 393 is the block's flag byte.
    trOpInfo before = info;
    // 0x200 has a zero low byte, so a stored 1 shows that the value was reduced to a flag and not
    // cut to eight bits.
    EXPECT_EQ(SetInfoParamI(-1, 393, 0x200, 0, info), 0);
    EXPECT_EQ(At<uint8_t>(info, base + 16), 1);
    EXPECT_TRUE(Same(info, ExpectedAfterWrite(before, info, base + 16, 1)));
  }
}

// ---- Process forms ---------------------------------------------------------------------------

int32_t StatusOfTool(int32_t tool) { return tool == 9 ? 0 : tool > 0 ? 2 : 0; }

TEST_F(InfoParamsInt, ToolOfAProcess) {
  OpServiceHooks hooks;
  hooks.getToolStatus = &StatusOfTool;
  SetOpServiceHooks(hooks);
  MakeProcess(1, ZeroRecord(kM1), 3);
  // Moves the status away from the 2 that MakeProcess stores; otherwise the check for 2 below
  // would pass even if the write left the status alone.
  SetProcessStatus(1, 1);
  trOpInfo info = ZeroRecord(kM1);
  const trOpInfo record = info;

  EXPECT_EQ(SetInfoParamI(1, 20, 0, 0, info), 0);
  EXPECT_EQ(RawTool(1), 0);
  EXPECT_EQ(StoredStatus(1), 2) << "the stored status of a mill process, even without a tool";
  EXPECT_EQ(SetInfoParamI(1, 20, 4, 0, info), 0);
  EXPECT_EQ(RawTool(1), 4);
  EXPECT_EQ(SetInfoParamI(1, 20, 9, 0, info), -1) << "a tool that does not exist";
  EXPECT_EQ(RawTool(1), 4);
  // -1 means an operation, which has no tool to set here; the others name no existing process. All
  // get the same -1.
  for (int32_t p : {-1, 0, 5, 100, -7}) {
    EXPECT_EQ(SetInfoParamI(p, 20, 4, 0, info), -1) << p;
  }
  EXPECT_TRUE(Same(info, record)) << "the record is not used";
  int32_t out = -77;
  EXPECT_EQ(GetInfoParamI(1, 20, &out, 0, info), -1);
  EXPECT_EQ(out, -77);

  // A process of no machine is complete only with a tool.
  MakeProcess(2, ZeroRecord(kNone), 3);
  EXPECT_EQ(SetInfoParamI(2, 20, 4, 0, info), 0);
  EXPECT_EQ(StoredStatus(2), 1);
  EXPECT_EQ(RawTool(2), 4);
  // Taking the tool away drops the status from 1 to 0, while the mill process above kept 2 without
  // a tool.
  EXPECT_EQ(SetInfoParamI(2, 20, 0, 0, info), 0);
  EXPECT_EQ(StoredStatus(2), 0);
}

TEST_F(InfoParamsInt, CoordinateSystemsMachineTypeAndKindOfAProcess) {
  MakeProcess(1, ZeroRecord(kL0), 2);
  trOpInfo lathe = ZeroRecord(kL0);
  const trOpInfo record = lathe;
  SetCurOpCS(1);
  SetCurPathCS(1);
  // For an operation the write reports success without doing anything, so the result does not tell
  // whether the current system changed.
  EXPECT_EQ(SetInfoParamI(-1, 211, 4, 0, lathe), 0);
  EXPECT_EQ(GetCurOpCS(), 1) << "an operation's record changes no current CS";
  EXPECT_EQ(SetInfoParamI(1, 211, 4, 0, lathe), 0);
  EXPECT_EQ(SetInfoParamI(1, 212, 6, 0, lathe), 0);
  int32_t out = 0;
  EXPECT_EQ(GetInfoParamI(1, 211, &out, 0, lathe), 0);
  EXPECT_EQ(out, 4);
  // Reading through -1 still finds the 6 set through process 1: the value is the current path
  // system, not something kept for the process.
  EXPECT_EQ(GetInfoParamI(-1, 212, &out, 0, lathe), 0);
  EXPECT_EQ(out, 6);
  // -1 is accepted as an operation, but 0, 100 and -7 are refused: not all negative numbers mean
  // an operation.
  for (int32_t p : {0, 100, -7}) {
    EXPECT_EQ(SetInfoParamI(p, 211, 8, 0, lathe), -1) << p;
    EXPECT_EQ(SetInfoParamI(p, 242, 1, 0, lathe), -1) << p;
    EXPECT_EQ(SetInfoParamI(p, 244, 2, 0, lathe), -1) << p;
  }
  EXPECT_EQ(GetCurOpCS(), 4);

  EXPECT_EQ(SetInfoParamI(1, 244, 3, 0, lathe), 0);
  EXPECT_EQ(GetLProcessType(1), 3);
  // The caller's record decides which of 243 and 244 applies, and this one is still a lathe
  // record.
  EXPECT_EQ(SetInfoParamI(1, 243, 2, 0, lathe), -1) << "243 is for mill records";
  // Turns the stored process into a mill process while the caller's record stays a lathe one. The
  // mill kind set further down relies on this step.
  EXPECT_EQ(SetInfoParamI(1, 242, 0, 0, lathe), 0);
  EXPECT_EQ(GetProcessMachineType(1), 0);
  EXPECT_TRUE(Same(lathe, record)) << "these change the process, not the caller's record";

  trOpInfo mill = ZeroRecord(kM1);
  EXPECT_EQ(SetInfoParamI(1, 243, 2, 0, mill), 0);
  EXPECT_EQ(GetMProcessType(1), 2);
  // Refused because of the mill record passed in, before the value matters; the process keeps
  // machine type 0.
  EXPECT_EQ(SetInfoParamI(1, 242, 1, 0, mill), -1) << "242 is not written for mill records";
  EXPECT_EQ(GetProcessMachineType(1), 0);
}

TEST_F(InfoParamsInt, ItemNumberAndListClass) {
  MakeProcess(2, ZeroRecord(kM2), 1);
  SetProcessItem(2, 17);
  const trOpInfo info = ZeroRecord(kM2);
  int32_t out = -1;
  EXPECT_EQ(GetInfoParamI(2, 334, &out, 0, info), 0);
  EXPECT_EQ(out, 17);
  // Unlike the tool and coordinate system writes, this read does not fail for a process that does
  // not exist. It succeeds with 0, and the -1 set before each call shows that the 0 was really
  // written.
  for (int32_t p : {-1, 0, 3, 100, -7}) {
    out = -1;
    EXPECT_EQ(GetInfoParamI(p, 334, &out, 0, info), 0) << p;
    EXPECT_EQ(out, 0) << p;
  }
  EXPECT_EQ(GetInfoParamI(-1, 402, &out, 0, info), 0);
  EXPECT_EQ(out, GetProcessListClass());
}

// The hook below captures nothing and reports through these. They outlive a test run in the same
// program, so the test sets the counter and the answer itself before using them.
int32_t gCommandMode = 0, gCommandKind = -1, gCommandProcess = 0, gCommandCalls = 0;
bool gDialogExists = false;

TEST_F(InfoParamsInt, ProcessListCommandNeedsItsDialog) {
  MakeProcess(1, ZeroRecord(kM0), 1);
  trOpInfo info = ZeroRecord(kM0);
  const trOpInfo record = info;
  // The results separate the causes: -3 without a dialog, -4 for an operation, -2 for a mill
  // record that is not a drill one and, further down, -1 for a process that does not exist.
  EXPECT_EQ(SetInfoParamI(1, 285, 1, 0, info), -3) << "no dialog object";
  EXPECT_EQ(SetInfoParamI(-1, 285, 1, 0, info), -4) << "an operation";
  trOpInfo contour = ZeroRecord(kM1);
  EXPECT_EQ(SetInfoParamI(1, 285, 1, 0, contour), -2);

  InfoParamIntHooks hooks;
  hooks.processListCommand = [](int32_t mode, int32_t kind, int16_t process) {
    ++gCommandCalls;
    gCommandMode = mode;
    gCommandKind = kind;
    gCommandProcess = process;
    return gDialogExists;
  };
  SetInfoParamIntHooks(hooks);
  gCommandCalls = 0;
  gDialogExists = false;
  // A hook that answers false gives the same -3 as no hook at all, but the command has been sent,
  // as the counter shows.
  EXPECT_EQ(SetInfoParamI(1, 285, 1, 0, info), -3);
  EXPECT_EQ(gCommandCalls, 1);
  EXPECT_EQ(gCommandMode, 3);
  EXPECT_EQ(gCommandKind, 0);
  EXPECT_EQ(gCommandProcess, 1);
  gDialogExists = true;
  EXPECT_EQ(SetInfoParamI(1, 285, 1, 0, info), 0);
  for (int32_t p : {0, 100, -7}) EXPECT_EQ(SetInfoParamI(p, 285, 1, 0, info), -1) << p;
  // The two calls are the ones for process 1; the numbers without a process were turned away
  // before the hook.
  EXPECT_EQ(gCommandCalls, 2) << "no command for a process that does not exist";
  EXPECT_TRUE(Same(info, record));
}

TEST_F(InfoParamsInt, UtilityCustomCodes) {
  const char* names[] = {"Code", "Option", "MachineMode"};
  const int32_t types[] = {2, 2, 2}, offsets[] = {0, 4, 8}, lengths[] = {4, 4, 4};
  // Describes three 32-bit values at 0, 4 and 8, matching the block that make stores. The read
  // depends on this description, found through the process's custom name.
  ASSERT_TRUE(CustomDataDescriptors::Set("Mode switch", 3, names, types, offsets, lengths));
  auto make = [](int16_t n, int32_t code, const char* type) {
    MakeProcess(n, ZeroRecord(kL4), 0);
    SetProcessCustomName(n, type);
    // Code, option and machine mode. The mode is stored from 1 and handed out from 0, so the 3
    // comes back as 2.
    const int32_t block[3] = {code, 6, 3};
    SetProcessCustomData(n, sizeof block, block);
  };
  make(1, 14, "Mode switch");
  make(2, 9, "Mode switch");
  make(3, 14, "Not described");
  const trOpInfo utility = ZeroRecord(kL4);
  int32_t out[4] = {-77, -77, -77, -77};
  EXPECT_EQ(GetInfoParamI(1, 380, out, 0, utility), 0);
  EXPECT_EQ(out[0], 14);
  EXPECT_EQ(out[1], 6);
  EXPECT_EQ(out[2], 2) << "the machine mode counted from 0";
  EXPECT_EQ(out[3], -77) << "three values";
  EXPECT_EQ(GetInfoParamI(2, 380, out, 0, utility), 0);
  EXPECT_EQ(out[0], 9);
  // With code 9 the third value is -1 although the block holds a mode of 3; code 14 above does
  // hand it out.
  EXPECT_EQ(out[2], -1);

  // Process 3 has the data but a type without a description, and the other numbers name no
  // process. Both fail before anything is written.
  for (int32_t p : {3, 4, 0, 100, -7}) {
    int32_t none[3] = {-77, -77, -77};
    EXPECT_EQ(GetInfoParamI(p, 380, none, 0, utility), -1) << p;
    EXPECT_EQ(none[0], -77) << p;
  }
  int32_t none[3] = {-77, -77, -77};
  EXPECT_EQ(GetInfoParamI(-1, 380, none, 0, utility), 0) << "an operation";
  EXPECT_EQ(none[0], -77);
  // The surface record shares kind 4 with the utility record, so the machine type has to be
  // checked as well. The call succeeds without values, even though process 1 has them.
  EXPECT_EQ(GetInfoParamI(1, 380, none, 0, ZeroRecord(kM4)), 0) << "not a utility record";
  EXPECT_EQ(none[0], -77);
}

// ---- Wide texts -------------------------------------------------------------------------------

std::u16string Slot(const trOpInfo& info, int32_t param) {
  const int32_t base = info.kind() == 4 ? 554 : 492;
  // The five texts follow byte 57 of the block, 512 bytes apart. For 390 in a pocket record that
  // is 492 + 57 + 1024 = 1573.
  const uint8_t* p = info.bytes + base + 57 + 512 * (param - 388);
  std::u16string s;
  for (int i = 0; i < 256; ++i) {
    // Put together from two bytes, low byte first, because the slots start at odd offsets where a
    // char16_t cannot be read directly.
    const char16_t c = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

TEST_F(InfoParamsInt, TextsOfTheParameterBlock) {
  for (int r : {kM0, kM1, kM2, kM4, kNone}) {
    for (int32_t param = 388; param <= 392; ++param) {
      SCOPED_TRACE(::testing::Message() << param << " on " << kRecordNames[r]);
      trOpInfo info = SeededRecord(r);
      const trOpInfo before = info;
      // The accented letter needs more than seven bits, and the last letter runs from A for 388 to
      // E for 392, so a text that lands in the wrong slot is noticed.
      const std::u16string text = u"Face \u00e9 " + std::u16string(1, char16_t(u'A' + param - 388));
      ASSERT_EQ(SetInfoParamWS(-1, param, text.c_str(), 0, info), 0);
      const int32_t base = KindOf(r) == 4 ? 554 : 492;
      const int32_t slot = base + 57 + 512 * (param - 388);
      // The text has 8 units and a terminator, so at most 18 bytes may change; the rest of the
      // 512-byte slot keeps its old content.
      for (int32_t at : Changed(before, info))
        EXPECT_TRUE(at >= slot && at < slot + 2 * int32_t(text.size() + 1)) << at;
      EXPECT_EQ(Slot(info, param), text);

      // The slot is in use when its mode says so; the text is copied either way.
      const int32_t modeAt = param == 388 ? 37 : param == 389 ? -1 : 45 + 4 * (param - 390);
      // The mode sits at 37 for 388 and at 45, 49 and 53 for 390 to 392; 389 has none. In use
      // means 3 for the first and 2 for the others, and one more stands for a slot not in use.
      const int32_t inUse = param == 388 ? 3 : 2;
      for (bool used : {false, true}) {
        if (modeAt >= 0) Put<int32_t>(info, base + modeAt, used ? inUse : inUse + 1);
        char16_t out[kInfoParamTextUnits + 1];
        std::fill(std::begin(out), std::end(out), u'#');
        const int32_t result = GetInfoParamWS(-1, param, out, 0, info);
        // -5 does not mean that nothing was delivered: the text is in the buffer all the same.
        // 389, without a mode, gives -5 in both rounds.
        EXPECT_EQ(result, used && modeAt >= 0 ? 0 : -5) << used;
        EXPECT_EQ(std::u16string(out), text);
        EXPECT_EQ(out[text.size() + 1], u'#') << "copied up to and with the terminator";
      }
    }
  }
}

TEST_F(InfoParamsInt, LongAndDamagedTexts) {
  trOpInfo info = SeededRecord(kM2);
  std::u16string longText;
  for (int i = 0; i < 300; ++i) longText.push_back(char16_t(u'a' + i % 26));
  const trOpInfo before = info;
  ASSERT_EQ(SetInfoParamWS(-1, 390, longText.c_str(), 0, info), 0);
  // A slot has 256 units and one is kept for the terminator, so 300 units are cut to 255.
  EXPECT_EQ(Slot(info, 390), longText.substr(0, 255));
  const int32_t slot = 492 + 57 + 512 * 2;
  EXPECT_EQ(At<uint16_t>(info, slot + 510), 0) << "the last unit of the slot ends the text";
  for (int32_t at : Changed(before, info)) EXPECT_TRUE(at >= slot && at < slot + 512) << at;

  // A slot without its terminator is read as 255 units and one, never past the slot.
  for (int i = 0; i < 256; ++i) Put<uint16_t>(info, slot + 2 * i, uint16_t(u'Z'));
  char16_t out[kInfoParamTextUnits + 4];
  std::fill(std::begin(out), std::end(out), u'#');
  // The result is left unchecked because it depends on the mode, which holds seeded bytes here;
  // only the copied text matters.
  GetInfoParamWS(-1, 390, out, 0, info);
  EXPECT_EQ(std::u16string(out), std::u16string(255, u'Z'));
  // 255 letters and a terminator fill out[0] to out[255]; the next unit must stay untouched.
  EXPECT_EQ(out[256], u'#');
}

TEST_F(InfoParamsInt, TextsRefusedWithoutAParameterBlockOrABuffer) {
  // The kinds without a parameter block, the ones kParamBlock marks with 3. Both directions answer
  // -3 and leave the buffer and the record as they were.
  for (int r : {kM3, kL0, kL1, kL2, kL3, kL4}) {
    trOpInfo info = SeededRecord(r);
    const trOpInfo before = info;
    for (int32_t param = 388; param <= 392; ++param) {
      char16_t out[kInfoParamTextUnits] = {u'#', 0};
      EXPECT_EQ(GetInfoParamWS(-1, param, out, 0, info), -3) << param << kRecordNames[r];
      EXPECT_EQ(out[0], u'#');
      EXPECT_EQ(SetInfoParamWS(-1, param, u"x", 0, info), -3) << param << kRecordNames[r];
    }
    EXPECT_TRUE(Same(info, before));
  }
  trOpInfo info = SeededRecord(kM1);
  const trOpInfo before = info;
  // The record has a parameter block and the number is valid, so the -1 comes from the null
  // pointer alone. The integer read answers a null pointer in the same way.
  EXPECT_EQ(GetInfoParamWS(-1, 390, nullptr, 0, info), -1);
  EXPECT_EQ(SetInfoParamWS(-1, 390, nullptr, 0, info), -1);
  EXPECT_EQ(GetInfoParamI(-1, 40, nullptr, 0, info), -1);
  EXPECT_TRUE(Same(info, before));
}

}  // namespace
