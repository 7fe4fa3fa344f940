// The parking records the document-control dialog reads and writes through the internal
// interface, on a mill of the test's own whose park locations leave three axis values to the
// part: "TC" parks X and Y at the part's value (Z at machine zero), "End" parks X there.
#include <gtest/gtest.h>

#include <cstring>

#include "document/part_io.h"
#include "document/part_options.h"
#include "document/partio/part_document.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/park_positions.h"
#include "plugins/internal/qvi.h"

namespace {

using namespace wp_test;

// Checks reading, writing and looking up parking records against a small mill built in memory.
// Loading a set by index fills a list and answers its length; the list is then read by index,
// while the lookups by name search the same records. Writes go through a set index and a whole
// record, and the fixture clears the park sets around each test so that one test's modes and
// values do not reach the next. The last two tests cover part options that need no loaded list.
CMachDef ParkMill() {
  CMachDef d;
  SetMachText(d.machine_name, "park mill");
  SetMachText(d.machine_key, "kv.test.qvipark");
  d.add_axis(Axis("Y", "", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(Axis("X", "Y", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(WP(1, "X"));
  CTGDef tg = TG(1, "Z");
  tg.add_access_wp(CAccessWP(1, "XYZ"));
  d.add_component(tg);
  // The name XYZ and the number 1 together are the key that both park locations repeat and that
  // the lookups by name ask for, so a change here has to be made in all of them.
  CFlowAxisSet s(FlowAxisSetID{"XYZ", 1});
  s.add_axis("X");
  s.add_axis("Y");
  s.add_axis("Z");
  s.set_default_wp(1);
  d.add_axis_set(s);
  // Axes whose park info starts with 2 come back as records, those starting with 1 do not: X and Y
  // here and X of "End" give the three records the tests count on. The order of adding matters
  // too, as "TC" is read back as park 0 and "End" as park 1.
  CParkLoc tc(ParkLocID{"TC", {"XYZ", 1}});
  tc.set_axis("X", CAxisParkInfo{2, 0.1, 2, 0});
  tc.set_axis("Y", CAxisParkInfo{2, 0.05, 2, 1});
  tc.set_axis("Z", CAxisParkInfo{1, 0, 1, 0});
  d.add_park_loc(tc);
  CParkLoc end(ParkLocID{"End", {"XYZ", 1}});
  end.set_axis("X", CAxisParkInfo{2, 0.2, 1, 0});
  d.add_park_loc(end);
  return d;
}

// Handed to the interface by address, so its layout must stay as it is: two 4-byte integers, 16
// characters from byte 8 and the double from byte 24, 32 bytes without padding.
struct Rec {
  int32_t park, mode;
  char axis[16];
  double value;
};
static_assert(sizeof(Rec) == 32);

class ParkingAccess : public MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    ClearParkSets();
    OpenPart();
    rPart.open = 1;
    Use(ParkMill());
  }
  // The tests' writes mark the part as changed; the mark and the open flag are reset before the
  // base fixture tears down.
  void TearDown() override {
    ClearParkSets();
    SetPartChanged(false);
    rPart.open = 0;
    MachineTablesTest::TearDown();
  }
};

TEST_F(ParkingAccess, TheRecordsOfASetAreThePartsAxesOfItsParkLocations) {
  EXPECT_EQ(qvi_LoadParkingPositionInfo(-1), 0);
  ASSERT_EQ(qvi_LoadParkingPositionInfo(0), 3);
  // Every record names a park location the machine has and one of the axes it leaves to the part.
  int seen[2] = {0, 0};
  // The order of the records is not relied on: they are counted per park location, which must come
  // to 2 and 1.
  for (int32_t i = 0; i < 3; ++i) {
    Rec r;
    ASSERT_EQ(qvi_GetUserAxisResInfo(&r, i), &r) << i;
    ASSERT_TRUE(r.park == 0 || r.park == 1) << r.park;
    ++seen[r.park];
    const std::string axis(r.axis);
    EXPECT_TRUE(r.park == 0 ? (axis == "X" || axis == "Y") : axis == "X") << r.park << axis;
    EXPECT_TRUE(qvi_IsUserAxisResInfoInMTK(&r));
  }
  EXPECT_EQ(seen[0], 2);
  EXPECT_EQ(seen[1], 1);
  // Index 3 is one past the last record. The fill pattern shows that a refused read leaves the
  // caller's buffer alone.
  Rec untouched;
  std::memset(&untouched, 0x5a, sizeof untouched);
  EXPECT_EQ(qvi_GetUserAxisResInfo(&untouched, 3), nullptr);
  EXPECT_EQ(qvi_GetUserAxisResInfo(&untouched, -1), nullptr);
  EXPECT_EQ(untouched.park, 0x5a5a5a5a);
  EXPECT_EQ(qvi_GetUserAxisResInfo(nullptr, 0), nullptr);

  Rec stranger{};
  // The axis exists on the machine, so the park number alone makes this record unknown.
  stranger.park = 7;
  std::strcpy(stranger.axis, "X");
  EXPECT_FALSE(qvi_IsUserAxisResInfoInMTK(&stranger));
  EXPECT_FALSE(qvi_IsUserAxisResInfoInMTK(nullptr));
}

TEST_F(ParkingAccess, ASetRecordIsKeptAndMarksThePart) {
  ASSERT_EQ(qvi_LoadParkingPositionInfo(0), 3);
  // Cleared just before the write, so that a set flag can only come from it.
  SetPartChanged(false);
  Rec r{};
  r.park = 1;
  r.mode = 1;
  std::strcpy(r.axis, "X");
  r.value = 2.5;
  ASSERT_TRUE(qvi_SetUserAxisResInfo(0, &r, 0));
  EXPECT_TRUE(IsPartChanged());
  // Loaded again so that the values checked are those kept for the set.
  ASSERT_EQ(qvi_LoadParkingPositionInfo(0), 3);
  bool found = false;
  for (int32_t i = 0; i < 3; ++i) {
    Rec got;
    ASSERT_NE(qvi_GetUserAxisResInfo(&got, i), nullptr);
    if (got.park == 1 && std::string(got.axis) == "X") {
      found = true;
      EXPECT_EQ(got.mode, 1);
      EXPECT_EQ(got.value, 2.5);
    }
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(qvi_GetUseParkingPositions());
  EXPECT_FALSE(qvi_SetUserAxisResInfo(0, nullptr, 0));
  EXPECT_FALSE(qvi_SetUserAxisResInfo(-1, &r, 0));
}

TEST_F(ParkingAccess, TheSwitchTurnsEverySetsParkingOnAndOff) {
  ASSERT_EQ(qvi_LoadParkingPositionInfo(0), 3);
  // The answer is 1 for switching off as well, so it does not tell the new state.
  EXPECT_EQ(qvi_SetUseParkingPositions(1), 1);
  EXPECT_TRUE(qvi_GetUseParkingPositions());
  for (int32_t i = 0; i < 3; ++i) {
    Rec got;
    ASSERT_NE(qvi_GetUserAxisResInfo(&got, i), nullptr);
    EXPECT_EQ(got.mode, 1) << i;
  }
  EXPECT_EQ(qvi_SetUseParkingPositions(0), 1);
  EXPECT_FALSE(qvi_GetUseParkingPositions());
  ASSERT_EQ(qvi_LoadParkingPositionInfo(0), 3);
  for (int32_t i = 0; i < 3; ++i) {
    Rec got;
    ASSERT_NE(qvi_GetUserAxisResInfo(&got, i), nullptr);
    EXPECT_EQ(got.mode, 3) << i;  // a mill part: parked with the machine's type 1
  }
}

// The park values by name read the loaded records: set "TC" Y to 1.5 in mode 1 and ask by the
// set's name and number, the location's name and the axis.
TEST_F(ParkingAccess, AParkValueIsFoundByItsNamesAndAnUnknownNameAnswersNo) {
  ASSERT_EQ(qvi_LoadParkingPositionInfo(0), 3);
  Rec r{};
  r.park = 0;
  r.mode = 1;
  std::strcpy(r.axis, "Y");
  r.value = 1.5;
  ASSERT_TRUE(qvi_SetUserAxisResInfo(0, &r, 0));
  // Each row with an unknown name or number changes one part of a key that otherwise exists. A
  // type of -1 means that the expected values are not fixed: this test never writes X of "End", so
  // both answers are compared with the listed record.
  struct Case {
    const char *set, *loc;
    int32_t number;
    const char* axis;
    bool found;
    int32_t type;
    double value;
  } cases[] = {
      {"XYZ", "TC", 1, "Y", true, 1, 1.5},
      {"XYZ", "End", 1, "X", true, -1, 0},  // as the loaded record holds it
      {"XYZ", "TC", 1, "Z", false, 0, 0},  // parked at the machine's value: no record
      {"XYZ", "Nowhere", 1, "X", false, 0, 0},
      {"XYZ", "TC", 2, "Y", false, 0, 0},
      {"XY", "TC", 1, "Y", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no row expects, so a failed lookup can be seen to leave both outputs
    // unwritten.
    int32_t type = -7;
    double value = -7;
    EXPECT_EQ(qvi_GetUserParkingPositionType(c.set, c.loc, c.number, c.axis, &type), c.found) << c.loc << c.axis;
    EXPECT_EQ(qvi_GetUserParkingPositionVal(c.set, c.loc, c.number, c.axis, &value), c.found) << c.loc << c.axis;
    if (c.found && c.type < 0) {
      Rec listed{};
      bool seen = false;
      for (int32_t i = 0; i < 3 && !seen; ++i) {
        ASSERT_NE(qvi_GetUserAxisResInfo(&listed, i), nullptr);
        seen = listed.park == 1 && std::string(listed.axis) == c.axis;
      }
      ASSERT_TRUE(seen);
      EXPECT_EQ(type, listed.mode);
      EXPECT_EQ(value, listed.value);
    } else if (c.found) {
      EXPECT_EQ(type, c.type) << c.loc << c.axis;
      EXPECT_NEAR(value, c.value, 1e-9) << c.loc << c.axis;
    } else {
      EXPECT_EQ(type, -7);
      EXPECT_EQ(value, -7);
    }
  }
  int32_t type = 0;
  double value = 0;
  // One argument is null in each call, the others being valid for the record written above.
  EXPECT_FALSE(qvi_GetUserParkingPositionType(nullptr, "TC", 1, "Y", &type));
  EXPECT_FALSE(qvi_GetUserParkingPositionType("XYZ", nullptr, 1, "Y", &type));
  EXPECT_FALSE(qvi_GetUserParkingPositionType("XYZ", "TC", 1, nullptr, &type));
  EXPECT_FALSE(qvi_GetUserParkingPositionType("XYZ", "TC", 1, "Y", nullptr));
  EXPECT_FALSE(qvi_GetUserParkingPositionVal("XYZ", "TC", 1, "Y", nullptr));
  EXPECT_FALSE(qvi_GetUserParkingPositionVal(nullptr, "TC", 1, "Y", &value));
}

// The part's byte comes first; without a part the program's default answers, and a byte set
// without a part leaves the part's own.
TEST_F(ParkingAccess, TheSharedUserAxisByteIsThePartsElseTheDefault) {
  uint8_t got = 0x77;
  EXPECT_FALSE(qvi_GetShareUserAxisVals(0, &got)) << "nothing stored yet";
  EXPECT_EQ(got, 0x77);
  // 0x101 is 257, of which only the low byte, 1, is kept. With a part open the write also sets the
  // default, which is read below.
  EXPECT_EQ(qvi_SetShareUserAxisVals(0, 0x101), 0);
  ASSERT_TRUE(qvi_GetShareUserAxisVals(0, &got));
  EXPECT_EQ(got, 1) << "the low byte";

  const int16_t part = refnums.docRefNum;
  // The part's number is saved and put back by hand. In between, writing 5 changes the default
  // only, so the part still answers 1 afterwards.
  refnums.docRefNum = -1;  // no part document
  ASSERT_TRUE(qvi_GetShareUserAxisVals(0, &got));
  EXPECT_EQ(got, 1) << "the default written with the part's";
  EXPECT_EQ(qvi_SetShareUserAxisVals(0, 5), 0);
  ASSERT_TRUE(qvi_GetShareUserAxisVals(0, &got));
  EXPECT_EQ(got, 5);
  refnums.docRefNum = part;
  ASSERT_TRUE(qvi_GetShareUserAxisVals(0, &got));
  EXPECT_EQ(got, 1) << "the part keeps its own";

  EXPECT_EQ(qvi_SetShareUserAxisVals(-1, 3), -1);
  EXPECT_FALSE(qvi_GetShareUserAxisVals(-1, &got));
  EXPECT_FALSE(qvi_GetShareUserAxisVals(0, nullptr));
  EXPECT_EQ(got, 1);
}

TEST_F(ParkingAccess, TheLocalCP1OptionIsThePartsAsZeroOrOne) {
  LoadHaasLocalCP1();
  EXPECT_EQ(qvi_GetHaasLocalCP1(nullptr), -1);
  struct Case {
    // Anything but zero reads back as 1, negative numbers included. Both zero rows follow a
    // nonzero one, so a value left over from the write before would show.
    int32_t set, read;
  } cases[] = {{1, 1}, {0, 0}, {5, 1}, {-3, 1}, {0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(qvi_SetHaasLocalCP1(c.set), 0);
    int32_t out = 42;
    EXPECT_EQ(qvi_GetHaasLocalCP1(&out), 0);
    EXPECT_EQ(out, c.read) << c.set;
  }
}

}  // namespace
