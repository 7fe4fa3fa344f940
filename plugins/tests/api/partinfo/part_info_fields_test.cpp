// The part's settings by field number through the exported functions: the answers with and
// without a part, the numbers no function serves, the stored record fields and their change
// marks, work piece 1's stock box and rotary axes, the posting settings and preferences, the
// machining preference flags with the part's copy, and the comment in its wide and 8-bit forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "document/prefs/machining_prefs.h"
#include "geometry/plane_geom.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/part_mach_pref.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/api/partinfo/part_pref_record.h"
#include "plugins/api/qv_plugin.h"
#include "post/run/post_prefs.h"
#include "post/run/posting_bridge.h"
#include "services/res_access.h"

using namespace replaytest;

namespace {

// Gives each test an open inch part on the three-axis mill, a configuration directory and a user
// preference file inside the test directory, and a cleared change mark. The part, its comment and
// its notes are process globals, so their old values are kept in the members and put back
// afterwards.
class PartInfoFields : public ReplayTest {
 protected:
  // The base set-up runs first because the paths below are built from dir_. The change mark is
  // cleared after the writes to the part, so a test that finds it set can put it down to its own
  // calls.
  void SetUp() override {
    ReplayTest::SetUp();
    // The text is copied before setenv runs, since the pointer from getenv may not survive a
    // change of the environment. A null result is remembered apart from an empty string, so that
    // the variable can be unset again.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadXdg_ = old != nullptr;
    savedXdg_ = old ? old : "";
    setenv("XDG_CONFIG_HOME", (dir_ + "config").c_str(), 1);
    // The preference file has to exist before it can be opened. A reference number of zero or less
    // ends the set-up here.
    const std::string prefs = dir_ + "user_prefs.rsc";
    createresfile(prefs.c_str());
    refnums.userDefaultsRefNum = openresfile(prefs.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.userDefaultsRefNum, 0);
    savedPart_ = rPart;
    savedComment_ = gPartComment;
    savedNotes_ = gPartNotes;
    rPart.open = 1;
    rPart.info.units = 1;
    SetPartUnits(true);
    SetPartChanged(false);
    InstallMachiningPrefLoaders();
    ResetPostingBridge();
    UseMachine("mill_3axis.mtk");
  }
  // Undoes SetUp, with the base class last. The loaders are taken out before the preference file
  // closes, and the reference number then goes to -1 so that nothing keeps using a closed file.
  void TearDown() override {
    ResetPostingBridge();
    SetMachiningPrefLoader(nullptr);
    SetPartMachiningPrefLoader(nullptr);
    SetPartMachiningPrefStorer(nullptr);
    if (refnums.userDefaultsRefNum > 0) CloseResFile(refnums.userDefaultsRefNum);
    refnums.userDefaultsRefNum = -1;
    rPart = savedPart_;
    gPartComment = savedComment_;
    gPartNotes = savedNotes_;
    SetPartChanged(false);
    SetPartUnits(true);
    if (hadXdg_) setenv("XDG_CONFIG_HOME", savedXdg_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    ReplayTest::TearDown();
  }

  // Flattens a box in the order field 9 uses, all three minima and then all three maxima, so that
  // the two can be compared index by index.
  static void Box(const CBox3d& b, double out[6]) {
    const double v[6] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
    std::memcpy(out, v, sizeof v);
  }

  trPart savedPart_{};
  std::u16string savedComment_, savedNotes_;
  std::string savedXdg_;
  // Tells a variable that was not set from one that was set to an empty text; savedXdg_ is empty
  // in both cases.
  bool hadXdg_ = false;
};

// Writes a counted text: the length in byte 0, the characters from byte 1, no terminator. N comes
// from the array itself, and a longer text is cut to N - 1 characters. "6061" gives 4, '6', '0',
// '6', '1', and the bytes after it keep what they held.
template <size_t N>
void SetCounted(uint8_t (&counted)[N], const char* text) {
  const size_t n = std::min(std::strlen(text), N - 1);
  counted[0] = uint8_t(n);
  std::memcpy(counted + 1, text, n);
}

// Output buffers are filled with these values before a call, so finding one afterwards shows that
// the call did not write there.
constexpr double kSentinel = -12345.5;
constexpr int32_t kISentinel = -777;

// -9 depends on the function as well as the number. Field 57 is refused by the integer pair here
// but served by the double pair, and 71 can be read as an integer but not set. A number that is
// known but read-only, such as 18, answers -2 instead.
TEST_F(PartInfoFields, NumbersNoFunctionServesAnswerMinusNineAndTouchNothing) {
  struct Case {
    char kind;  // d/D get/set double, i/I int, s/S text
    int32_t field;
  } cases[] = {{'i', 57}, {'i', 70}, {'i', 77}, {'i', 82}, {'i', 83}, {'i', 86}, {'i', 0},
               {'i', 89}, {'i', -1}, {'I', 57}, {'I', 86}, {'I', 27}, {'I', 66}, {'I', 71},
               {'I', 79}, {'I', 84}, {'I', 87}, {'d', 0},  {'d', 11}, {'d', 25}, {'d', 78},
               {'D', 6},  {'D', 58}, {'s', 5},  {'s', 82}, {'S', 16}, {'S', 17}, {'S', 70}};
  const trPartInfo before = rPart.info;
  for (const Case& c : cases) {
    // Sized for the widest fields used in these tests: the stock box takes six doubles and
    // preference group 62 takes nine integers. The setters get the same buffers, so one that
    // stored by mistake would put a sentinel into the part.
    double d[6] = {kSentinel, kSentinel, kSentinel, kSentinel, kSentinel, kSentinel};
    int32_t i[9] = {kISentinel, kISentinel};
    char s[300] = "untouched";
    int32_t rc = 0;
    switch (c.kind) {
      case 'd': rc = qv_GetPartInfoD(c.field, d); break;
      case 'D': rc = qv_SetPartInfoD(c.field, d); break;
      case 'i': rc = qv_GetPartInfoI(c.field, i); break;
      case 'I': rc = qv_SetPartInfoI(c.field, i); break;
      case 's': rc = qv_GetPartInfoS(c.field, s); break;
      case 'S': rc = qv_SetPartInfoS(c.field, s); break;
    }
    EXPECT_EQ(rc, -9) << c.kind << c.field;
    EXPECT_EQ(d[0], kSentinel) << c.kind << c.field;
    EXPECT_EQ(i[0], kISentinel) << c.kind << c.field;
    EXPECT_STREQ(s, "untouched") << c.kind << c.field;
  }
  // Catches a setter that answers -9 and stores all the same; the return codes alone would not
  // show that.
  EXPECT_EQ(std::memcmp(&before, &rPart.info, sizeof before), 0);
  EXPECT_FALSE(IsPartChanged());
}

// Two refusals are kept apart here: -1 means that the field was served although no part is open,
// -2 that it was not served. The record is filled directly first, so the values read can be
// recognised.
TEST_F(PartInfoFields, WithoutAPartFieldsAreStillServedWithMinusOneAndTheNamesAreEmpty) {
  SetCounted(rPart.info.material, "6061");
  rPart.info.units = 0;
  rPart.readOnly = 1;
  rPart.open = 0;
  int32_t v = kISentinel;
  EXPECT_EQ(qv_GetPartInfoI(6, &v), -1);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(qv_GetPartInfoI(27, &v), -1);
  EXPECT_EQ(v, 1);
  v = kISentinel;
  EXPECT_EQ(qv_GetPartInfoI(79, &v), -2);  // read-only flag: only with a part
  EXPECT_EQ(v, kISentinel);
  char text[300] = "x";
  EXPECT_EQ(qv_GetPartInfoS(2, text), -1);
  EXPECT_STREQ(text, "6061");
  // These two clear the caller's text when they refuse, while 14 and 15 below leave it alone. The
  // buffer is refilled before each call so that both behaviours show.
  for (int32_t field : {0, 70}) {
    std::strcpy(text, "x");
    EXPECT_EQ(qv_GetPartInfoS(field, text), -2) << field;
    EXPECT_STREQ(text, "") << field;
  }
  for (int32_t field : {14, 15}) {
    std::strcpy(text, "x");
    EXPECT_EQ(qv_GetPartInfoS(field, text), -2) << field;
    EXPECT_STREQ(text, "x") << field;
  }
  const uint8_t nameBefore = rPart.fileName[0];
  const std::u16string commentBefore = gPartComment;
  EXPECT_EQ(qv_SetPartInfoS(0, "other"), -2);
  EXPECT_EQ(qv_SetPartInfoS(1, "comment"), -2);
  EXPECT_EQ(rPart.fileName[0], nameBefore);
  EXPECT_EQ(gPartComment, commentBefore);
  // A setter without a part still stores, and says so.
  EXPECT_EQ(qv_SetPartInfoS(3, "Steel"), -1);
  EXPECT_EQ(qv_GetPartInfoS(3, text), -1);
  EXPECT_STREQ(text, "Steel");
}

TEST_F(PartInfoFields, TheRecordFieldsStoreTheirValuesAndMarkThePartOnlyWhenTheyChange) {
  // Field 5: the code 24 is reported as -2 and nothing written.
  int32_t v = kISentinel;
  rPart.info.machineType = 24;
  EXPECT_EQ(qv_GetPartInfoI(5, &v), -2);
  EXPECT_EQ(v, kISentinel);
  // 0x10003 is 65536 + 3, so cutting it to 16 bits leaves the 3 read back below.
  const int32_t code = 0x10003;  // only the low 16 bits are kept
  EXPECT_EQ(qv_SetPartInfoI(5, &code), 0);
  EXPECT_EQ(qv_GetPartInfoI(5, &v), 0);
  EXPECT_EQ(v, 3);

  // The mark follows the raw comparison and not the byte that results. With 1 stored and 2 passed,
  // 2 differs from 1 and the part is marked, although the byte is 1 before and after. With 1
  // stored and 1 passed nothing is marked.
  struct Case {
    int32_t field, stored, in;
    uint8_t after;
    bool marks;
  } cases[] = {
      {11, 1, 2, 1, true},   // compared as int32 before it is made 0 or 1
      {11, 1, 1, 1, false},  {11, 0, 5, 1, true}, {11, 1, 0, 0, true},
      {12, 0, 0, 0, false},  {12, 0, -1, 1, true}, {12, 1, 2, 1, true},
  };
  for (const Case& c : cases) {
    uint8_t& byte = c.field == 11 ? rPart.info.radiusDisplay : rPart.info.latheClearanceFlag;
    byte = uint8_t(c.stored);
    SetPartChanged(false);
    EXPECT_EQ(qv_SetPartInfoI(c.field, &c.in), 0);
    EXPECT_EQ(byte, c.after) << c.field << " " << c.in;
    EXPECT_EQ(IsPartChanged(), c.marks) << c.field << " " << c.in;
    EXPECT_EQ(qv_GetPartInfoI(c.field, &v), 0);
    EXPECT_EQ(v, c.after);
  }
}

TEST_F(PartInfoFields, TheClearanceAmountChangesOnlyBeyondTheUnitTolerance) {
  // The limit is 0.00005 in inches and 0.00127 in millimetres. 0.10004 is 0.00004 away from 0.1
  // and is ignored, 0.10006 is 0.00006 away and is stored; 2.001 is 0.001 away from 2 and is
  // ignored, 2.0013 is 0.0013 away and is stored.
  struct Case {
    bool inch;
    double stored, in;
    bool changes;
  } cases[] = {{true, 0.1, 0.10004, false}, {true, 0.1, 0.09996, false}, {true, 0.1, 0.10006, true},
               {false, 2.0, 2.001, false},  {false, 2.0, 2.0013, true}};
  for (const Case& c : cases) {
    // The record's flag and the unit setting are switched together, so that the stored value and
    // the tolerance belong to the same unit.
    rPart.info.units = c.inch ? 1 : 0;
    SetPartUnits(c.inch);
    rPart.info.latheClearance = c.stored;
    SetPartChanged(false);
    EXPECT_EQ(qv_SetPartInfoD(13, &c.in), 0);
    const double now = rPart.info.latheClearance;  // the record is packed
    EXPECT_EQ(now, c.changes ? c.in : c.stored) << c.in;
    EXPECT_EQ(IsPartChanged(), c.changes) << c.in;
    double back = 0;
    EXPECT_EQ(qv_GetPartInfoD(13, &back), 0);
    EXPECT_EQ(back, now);
  }
}

TEST_F(PartInfoFields, TheUnitsFieldCarriesTheToleranceWithIt) {
  // Each case flips the unit the one before it left, beginning from the fixture's inches, which is
  // why every round expects a change mark. Any non-zero input is meant to be stored as 1, shown by
  // the 7.
  const struct {
    int32_t in;
    uint8_t flag;
    double tolerance;
  } cases[] = {{0, 0, 0.00127}, {7, 1, 0.00005}, {0, 0, 0.00127}, {1, 1, 0.00005}};
  for (const auto& c : cases) {
    SetPartChanged(false);
    EXPECT_EQ(qv_SetPartInfoI(6, &c.in), 0);
    EXPECT_EQ(rPart.info.units, c.flag);
    EXPECT_DOUBLE_EQ(xAccuracy, c.tolerance);
    EXPECT_TRUE(IsPartChanged());
    int32_t v = -1;
    EXPECT_EQ(qv_GetPartInfoI(6, &v), 0);
    EXPECT_EQ(v, c.flag);
  }
}

TEST_F(PartInfoFields, TheStockBoxGoesBothWaysInOneOrder) {
  double box[6];
  ASSERT_EQ(qv_GetPartInfoD(9, box), 0);
  // The box is also read straight from the work piece table, so an ordering mistake made alike in
  // getter and setter cannot hide behind a matching round trip.
  CBox3d stored{};
  ASSERT_TRUE(GetWPStockBox(1, 0, stored));
  double expect[6];
  Box(stored, expect);
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(box[k], expect[k]) << k;
  // Writing back what was read leaves the box as it was.
  ASSERT_EQ(qv_SetPartInfoD(9, box), 0);
  ASSERT_TRUE(GetWPStockBox(1, 0, stored));
  double again[6];
  Box(stored, again);
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(again[k], expect[k]) << k;
  // A new box: min X, min Y, min Z, then max X, max Y, max Z.
  const double fresh[6] = {-1, -2, -3, 4, 5, 0.5};
  // The six numbers all differ, so two exchanged positions would show in the checks below.
  ASSERT_EQ(qv_SetPartInfoD(9, fresh), 0);
  ASSERT_TRUE(GetWPStockBox(1, 0, stored));
  EXPECT_DOUBLE_EQ(stored.min.x, -1);
  EXPECT_DOUBLE_EQ(stored.min.y, -2);
  EXPECT_DOUBLE_EQ(stored.min.z, -3);
  EXPECT_DOUBLE_EQ(stored.max.x, 4);
  EXPECT_DOUBLE_EQ(stored.max.y, 5);
  EXPECT_DOUBLE_EQ(stored.max.z, 0.5);
}

TEST_F(PartInfoFields, ClearancesOfWorkPieceOneGoThroughItsTable) {
  // Field 8 lands on axis index 2 and field 10 on index 0. The values differ in sign and size, and
  // both are stored before either is checked, so a mixed-up axis or an overwritten neighbour is
  // noticed.
  const double z = 1.75, x = -0.5;
  ASSERT_EQ(qv_SetPartInfoD(8, &z), 0);
  ASSERT_EQ(qv_SetPartInfoD(10, &x), 0);
  EXPECT_DOUBLE_EQ(GetWPClearance(1, 2), 1.75);
  EXPECT_DOUBLE_EQ(GetWPClearance(1, 0), -0.5);
  double back = 0;
  ASSERT_EQ(qv_GetPartInfoD(8, &back), 0);
  EXPECT_DOUBLE_EQ(back, 1.75);
  ASSERT_EQ(qv_GetPartInfoD(10, &back), 0);
  EXPECT_DOUBLE_EQ(back, -0.5);
}

TEST_F(PartInfoFields, AMachineWithoutRotaryAxesAnswersForItsMissingAxes) {
  // Field 25 fills two integers, so it needs room for both; it answers even without rotary axes,
  // unlike 28 and 29, which give -3 and leave the output alone.
  int32_t two[2] = {kISentinel, kISentinel};
  ASSERT_EQ(qv_GetPartInfoI(25, two), 0);
  EXPECT_EQ(two[0], 1);
  EXPECT_EQ(two[1], 1);
  int32_t slot = kISentinel;
  EXPECT_EQ(qv_GetPartInfoI(28, &slot), -3);
  EXPECT_EQ(qv_GetPartInfoI(29, &slot), -3);
  EXPECT_EQ(slot, kISentinel);
  // Getter and setter are both refused for each of these fields. The setter is handed the
  // sentinels, which it must not take as values.
  for (int32_t field = 19; field <= 24; ++field) {
    double d[3] = {kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(qv_GetPartInfoD(field, d), -3) << field;
    EXPECT_EQ(qv_SetPartInfoD(field, d), -3) << field;
    EXPECT_EQ(d[0], kSentinel) << field;
  }
  // The machine's own counts.
  int32_t v = 0;
  ASSERT_EQ(qv_GetPartInfoI(71, &v), 0);
  EXPECT_EQ(v, 3);  // a mill
  ASSERT_EQ(qv_GetPartInfoI(87, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(qv_SetPartInfoI(18, &v), -2);  // read-only
}

TEST_F(PartInfoFields, PostingFieldsFetchAndStoreTheWholeSettingsRecord) {
  // Setting one field fetches the whole record, changes a member and stores it again. The 9.5 is a
  // marker in a member that the integer cases do not address, and outputInMetric starts at 0 so
  // that field 81 has something to change.
  trPostProgram start = GetAPIPostSettings();
  start.startProgramNumber = 100;
  start.repeatOffset[1] = 9.5;
  start.outputInMetric = 0;
  SetAPIPostSettings(start);
  using Get = int32_t (*)(const trPostProgram&);  // the record is packed: members read by value
  struct Case {
    int32_t field;
    int32_t in;
    Get get;
    int32_t expect;
  } cases[] = {
      {50, 4242, [](const trPostProgram& r) { return int32_t(r.startProgramNumber); }, 4242},
      {55, 3, [](const trPostProgram& r) { return int32_t(r.millMultiPartCount); }, 3},
      {53, 5, [](const trPostProgram& r) { return int32_t(r.useComments); }, 1},
      {54, 0, [](const trPostProgram& r) { return int32_t(r.tcOptionalStops); }, 0},
      {56, 2, [](const trPostProgram& r) { return int32_t(r.workFixtureOffsets); }, 1},
      {58, 1, [](const trPostProgram& r) { return int32_t(r.onePartAllTools); }, 1},
      {59, 1, [](const trPostProgram& r) { return int32_t(r.fullUpBetweenParts); }, 1},
      {60, 1, [](const trPostProgram& r) { return int32_t(r.minimizeLineNumbers); }, 1},
      {81, 1, [](const trPostProgram& r) { return int32_t(r.outputInMetric); }, 1},
  };
  // The cases build on each other, since the record is not reset between them. That is why the
  // program number 4242 and the part count 3 from the first two can still be checked at the end.
  // Switches come back as 0 or 1 (5 gives 1), while counts keep their value.
  for (const Case& c : cases) {
    ASSERT_EQ(qv_SetPartInfoI(c.field, &c.in), 0) << c.field;
    const trPostProgram now = GetAPIPostSettings();
    EXPECT_EQ(c.get(now), c.expect) << c.field;
    int32_t back = kISentinel;
    ASSERT_EQ(qv_GetPartInfoI(c.field, &back), 0);
    EXPECT_EQ(back, c.expect) << c.field;
    // The rest of the record came back as it was.
    const double kept = now.repeatOffset[1];
    EXPECT_EQ(kept, 9.5) << c.field;
  }
  const int32_t seq[2] = {10, 5};
  ASSERT_EQ(qv_SetPartInfoI(51, seq), 0);
  int32_t back2[2] = {0, 0};
  ASSERT_EQ(qv_GetPartInfoI(51, back2), 0);
  EXPECT_EQ(back2[0], 10);
  EXPECT_EQ(back2[1], 5);
  const double offsets[3] = {1.5, -2.25, 0.125};
  ASSERT_EQ(qv_SetPartInfoD(57, offsets), 0);
  double d[3] = {0, 0, 0};
  ASSERT_EQ(qv_GetPartInfoD(57, d), 0);
  EXPECT_EQ(d[0], 1.5);
  EXPECT_EQ(d[1], -2.25);
  EXPECT_EQ(d[2], 0.125);
  const int32_t program = GetAPIPostSettings().startProgramNumber;
  EXPECT_EQ(program, 4242);
  // Field 52 stores the settings unchanged; 61 is the selected-operations flag.
  EXPECT_EQ(qv_SetPartInfoI(52, nullptr), 0);
  // Field 52 takes no value, so a null pointer is accepted, and the part count of 3 shows that the
  // settings survived the store.
  const int32_t parts = GetAPIPostSettings().millMultiPartCount;
  EXPECT_EQ(parts, 3);
  const int32_t on = 4;
  ASSERT_EQ(qv_SetPartInfoI(61, &on), 0);
  EXPECT_TRUE(bPostHasSelectedOpsChecked);
  int32_t flag = 0;
  ASSERT_EQ(qv_GetPartInfoI(61, &flag), 0);
  EXPECT_EQ(flag, 1);
  // This flag is a global of its own and is cleared by hand, so that it does not stay set for
  // later tests.
  bPostHasSelectedOpsChecked = false;
}

TEST_F(PartInfoFields, PostPreferenceGroupsCoverBytesZeroToSeventeen) {
  uint8_t prefs[kPostPrefsSize];
  GetPostProcessDefault(prefs);
  // The four groups cover 9 + 1 + 5 + 3 = 18 bytes, numbers 0 to 17. Byte 18 lies just past them
  // and is set to 1, so that a group write which loses or clears it is found at the end.
  prefs[18] = 1;  // reached only through the posting interface
  ASSERT_EQ(StorePostProcessPrefs(prefs), 0);
  struct Case {
    int32_t field, first, count;
  } cases[] = {{62, 0, 9}, {63, 9, 1}, {64, 10, 5}, {65, 15, 3}};
  for (const Case& c : cases) {
    std::vector<int32_t> in(size_t(c.count));
    // Zeros and threes alternate: the threes must be stored as 1, and the change from byte to byte
    // exposes a group that starts at the wrong offset.
    for (int32_t k = 0; k < c.count; ++k) in[size_t(k)] = k % 2 == 0 ? 0 : 3;
    ASSERT_EQ(qv_SetPartInfoI(c.field, in.data()), 0) << c.field;
    GetPostProcessDefault(prefs);
    for (int32_t k = 0; k < c.count; ++k)
      EXPECT_EQ(prefs[c.first + k], k % 2 == 0 ? 0 : 1) << c.field << " " << k;
    std::vector<int32_t> back(size_t(c.count), kISentinel);
    ASSERT_EQ(qv_GetPartInfoI(c.field, back.data()), 0);
    for (int32_t k = 0; k < c.count; ++k) EXPECT_EQ(back[size_t(k)], k % 2 == 0 ? 0 : 1);
  }
  GetPostProcessDefault(prefs);
  EXPECT_EQ(prefs[18], 1);
}

TEST_F(PartInfoFields, MachiningPreferenceFlagsReachTheDefaultsAndThePartsCopy) {
  // Must come before the loop, which looks for the part's copy after every store and checks it
  // beside the defaults.
  ApplyPartMachiningPref();  // the part gets its 'MPrf' copy
  struct Case {
    int32_t field, byte;
  } cases[] = {{72, 16}, {74, 17}, {76, 18}};
  for (const Case& c : cases) {
    for (int32_t in : {0, 9}) {
      SetPartChanged(false);
      ASSERT_EQ(qv_SetPartInfoI(c.field, &in), 0);
      PartMachiningPref p{};
      LoadPartMachiningPref(p);
      // The three flags are the last bytes of the 19-byte copy, 16 to 18, while the loaded
      // structure counts them from 0. For field 76 that is byte 18 and flags[2].
      EXPECT_EQ(p.flags[c.byte - 16], in != 0 ? 1 : 0) << c.field;
      int32_t back = kISentinel;
      ASSERT_EQ(qv_GetPartInfoI(c.field, &back), 0);
      EXPECT_EQ(back, in != 0 ? 1 : 0);
      // The copy is looked up again in each round, after the store, so that the bytes checked are
      // those the part holds now.
      Handle copy = GetDocRes(FourCC("MPrf"), 0, true);
      ASSERT_TRUE(copy && *copy);
      ASSERT_EQ(GetHandleSize(copy), 19);
      EXPECT_EQ(reinterpret_cast<uint8_t*>(*copy)[c.byte], in != 0 ? 1 : 0) << c.field;
      EXPECT_TRUE(IsPartChanged());
    }
  }
  // The modes: read-only here, from offsets 8 and 12 of the record.
  uint8_t rec[kPartPrefRecordSize];
  // The record is read, changed in two bytes and stored whole, so its other settings stay. The
  // modes get different values so that exchanged offsets would show.
  GetPartPrefRecord(rec);
  rec[8] = 2;
  rec[12] = 1;
  StorePartPrefRecord(rec);
  int32_t mode = -1;
  ASSERT_EQ(qv_GetPartInfoI(69, &mode), 0);
  EXPECT_EQ(mode, 2);
  ASSERT_EQ(qv_GetPartInfoI(80, &mode), 0);
  EXPECT_EQ(mode, 1);
}

// A lone CR becomes CR LF, a lone LF is dropped and an existing pair stays. The length fields
// count one more than the stored units for a text, but 0 for an empty one: "a\rb\r" is stored as
// six units and answers 7.
TEST_F(PartInfoFields, WideTextsGetCrLfLineEndsAndTheirLengths) {
  struct Case {
    int32_t field, lengthField;
    std::u16string in, stored;
    int32_t length;
  } cases[] = {{82, 84, u"a\r\nb", u"a\r\nb", 5}, {82, 84, u"a\nb", u"ab", 3},
               {83, 85, u"a\rb\r", u"a\r\nb\r\n", 7}, {83, 85, u"", u"", 0}};
  for (const Case& c : cases) {
    SetPartChanged(false);
    EXPECT_EQ(qv_SetPartInfoWS(c.field, c.in.c_str()), 0);
    EXPECT_EQ(c.field == 82 ? gPartComment : gPartNotes, c.stored);
    EXPECT_TRUE(IsPartChanged());
    int32_t length = -1;
    ASSERT_EQ(qv_GetPartInfoI(c.lengthField, &length), 0);
    EXPECT_EQ(length, c.length);
  }
  // Copied as wcsncpy copies: the rest zero, no terminator when the text fills the room.
  gPartComment = u"abc";
  char16_t out[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
  EXPECT_EQ(qv_GetPartInfoWS(82, out, 5), 0);
  // The expected text is built with an explicit length, because a plain literal would end at its
  // first zero. The sixth unit lies beyond the five allowed and must stay 'x'.
  EXPECT_EQ(std::u16string(out, 6), std::u16string(u"abc\0\0x", 6));
  char16_t two[3] = {u'x', u'x', u'x'};
  EXPECT_EQ(qv_GetPartInfoWS(82, two, 2), 0);
  EXPECT_EQ(std::u16string(two, 3), u"abx");
  char16_t none[2] = {u'x', u'x'};
  EXPECT_EQ(qv_GetPartInfoWS(84, none, 2), 0);  // another number copies nothing
  EXPECT_EQ(none[0], u'x');
}

// The code page is stored low byte first: 0xE4 + 4 * 256 is 1252. Unlike the wide setter, the
// 8-bit one leaves the change mark alone.
TEST_F(PartInfoFields, TheEightBitCommentConvertsThroughThePartsCodePage) {
  // Code page 1252 named by the part: é is 0xE9.
  SetPartCustomData("QV_CODEPAGE", {0xE4, 0x04, 0, 0});
  EXPECT_EQ(qv_SetPartComment("caf\xE9\nline"), 0);
  EXPECT_EQ(gPartComment, u"caf\u00E9line");
  EXPECT_FALSE(IsPartChanged());
  char out[16];
  EXPECT_EQ(qv_GetPartComment(out, sizeof out), 0);
  EXPECT_STREQ(out, "caf\xE9line");
  // A small buffer is filled and terminated in its last byte.
  char small[4] = {'x', 'x', 'x', 'x'};
  // A text cut to fit still answers 0 here, whereas text field 1 below refuses a comment that is
  // too long instead of cutting it.
  EXPECT_EQ(qv_GetPartComment(small, 4), 0);
  EXPECT_STREQ(small, "caf");
  // A text that converts to nothing leaves the comment.
  EXPECT_EQ(qv_SetPartComment(""), 0);
  EXPECT_EQ(gPartComment, u"caf\u00E9line");
  RemovePartCustomData("QV_CODEPAGE");
  // Longer than the 512-unit work area: converted whole.
  const std::string longText(700, 'k');
  EXPECT_EQ(qv_SetPartComment(longText.c_str()), 0);
  EXPECT_EQ(gPartComment.size(), 700u);
  // Text field 1 holds 256 bytes: a comment that does not fit gives an empty text and -1.
  char field[256] = "x";
  EXPECT_EQ(qv_GetPartInfoS(1, field), -1);
  EXPECT_STREQ(field, "");
  // 255 characters and the terminator fill the 256 bytes exactly, so this is the longest comment
  // the field can return.
  gPartComment = std::u16string(255, u'q');
  EXPECT_EQ(qv_GetPartInfoS(1, field), 0);
  EXPECT_EQ(std::strlen(field), 255u);
  // Set through field 1: the first 255 characters, with the line ends made CR LF.
  EXPECT_EQ(qv_SetPartInfoS(1, "x\ry"), 0);
  EXPECT_EQ(gPartComment, u"x\r\ny");
  EXPECT_EQ(qv_SetPartInfoS(1, longText.c_str()), 0);
  EXPECT_EQ(gPartComment.size(), 255u);
  // An empty comment answers -1 and still clears the caller's buffer.
  gPartComment.clear();
  EXPECT_EQ(qv_GetPartComment(out, sizeof out), -1);
  EXPECT_STREQ(out, "");
}

TEST_F(PartInfoFields, ThePartsNameAndPathAndMaterialTexts) {
  ASSERT_EQ(qv_SetPartInfoS(0, "bracket.ekvx"), 0);
  char text[300];
  ASSERT_EQ(qv_GetPartInfoS(0, text), 0);
  EXPECT_STREQ(text, "bracket.ekvx");
  ASSERT_EQ(qv_GetPartInfoS(70, text), 0);
  EXPECT_EQ(std::string(text), PartFilePath(rPart));
  // The material texts keep 29, 29 and 11 characters.
  const struct {
    int32_t field;
    const char* in;
    const char* stored;
  } cases[] = {{2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012"},
               {3, "Aluminium", "Aluminium"},
               {4, "HRC 45 to 50 hard", "HRC 45 to 5"}};
  // The first text is the 26 letters and seven digits, of which the letters and "012" make up the
  // 29 kept. "HRC 45 to 5" is 11 characters, and "Aluminium" fits uncut.
  for (const auto& c : cases) {
    ASSERT_EQ(qv_SetPartInfoS(c.field, c.in), 0);
    ASSERT_EQ(qv_GetPartInfoS(c.field, text), 0);
    EXPECT_STREQ(text, c.stored) << c.field;
  }
  // Posting files: -1 while none is set, then the set path whole.
  EXPECT_EQ(qv_GetPartInfoS(15, text), -1);
  // The file is really created before its path is set. The temporary stream closes at the end of
  // its statement, so the file is complete on disk when the setter runs.
  const std::string post = dir_ + "posts/mill.pst";
  std::filesystem::create_directories(dir_ + "posts");
  std::ofstream(post) << "post\n";
  ASSERT_EQ(qv_SetPartInfoS(15, post.c_str()), 0);
  ASSERT_EQ(qv_GetPartInfoS(15, text), 0);
  EXPECT_EQ(std::string(text), post);
}

// A form standing in for the posting form: its fields are its settings object.
std::shared_ptr<PostingSettings> gFormSettings;

// While a form reports that it is up, fields 14 and 15 go through its callbacks in both directions
// and bypass the part.
TEST_F(PartInfoFields, ThePostingFilesGoIntoAnOpenPostingFormAndAreReadFromIt) {
  const std::string post = dir_ + "posts/form.pst", nc = dir_ + "posts/form.ngc";
  std::filesystem::create_directories(dir_ + "posts");
  std::ofstream(post) << "post\n";
  std::ofstream(nc) << "%\n";
  gFormSettings = std::make_shared<PostingSettings>();
  PostDialogForm form;
  // The callbacks capture nothing and reach the settings through the global, so they work wherever
  // the form is copied to. The global must therefore be filled before the first call.
  form.isUp = [] { return true; };
  form.settings = [] { return gFormSettings; };
  form.loadPost = [](const std::string& p) { gFormSettings->PostProcessorFile = PostFileInfo::FromPath(p); };
  form.setNCFile = [](const std::string& p) { gFormSettings->OutputFiles[1] = PostFileInfo::FromPath(p); };
  SetPostDialogForm(form);
  ASSERT_EQ(qv_SetPartInfoS(15, post.c_str()), 0);
  ASSERT_EQ(qv_SetPartInfoS(14, nc.c_str()), 0);
  EXPECT_EQ(gFormSettings->PostProcessorFile.FullName, post);
  // The output file is expected under key 1; at() throws if the callback never stored it.
  EXPECT_EQ(gFormSettings->OutputFiles.at(1).FullName, nc);
  char text[300];
  ASSERT_EQ(qv_GetPartInfoS(15, text), 0);
  EXPECT_EQ(std::string(text), post);
  ASSERT_EQ(qv_GetPartInfoS(14, text), 0);
  EXPECT_EQ(std::string(text), nc);
  // The form is taken away before its settings are released, so that no callback can hand out an
  // empty pointer. The two reads below then fall back to the part.
  SetPostDialogForm(PostDialogForm{});
  gFormSettings.reset();
  // The part remembers neither: the form keeps them until its Post.
  EXPECT_EQ(qv_GetPartInfoS(15, text), -1);
  EXPECT_EQ(qv_GetPartInfoS(14, text), -1);
}

}  // namespace
