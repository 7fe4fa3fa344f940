#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "document/partio/defaults_store.h"
#include "document/partio/part_document.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/park_positions.h"

using namespace wp_test;

namespace {

// A mill: the table (work piece 1) on X and Y, the head on Z with turret group 1, one axis set
// "XYZ" of flow 1 with default work piece 1. Park location "TC" (tool change, event 3) parks X
// and Y at the part's value (type 2) and Z at machine zero (type 1); "End" (event 14) parks X
// at the part's value too. Work piece 2 is a table the turret group cannot reach.
CMachDef ParkMill(bool extToolChange = false) {
  CMachDef d;
  SetMachText(d.machine_name, "park mill");
  SetMachText(d.machine_key, "kv.test.park");
  d.ext_tool_change = extToolChange ? 1 : 0;
  d.add_axis(Axis("Y", "", CAxisDef::kLinear, 1, {0, 1, 0}));
  d.add_axis(Axis("X", "Y", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(WP(1, "X"));
  d.add_component(WP(2, "X"));
  CTGDef tg = TG(1, "Z");
  tg.add_access_wp(CAccessWP(1, "XYZ"));
  d.add_component(tg);
  CFlowAxisSet s(FlowAxisSetID{"XYZ", 1});
  s.add_axis("X");
  s.add_axis("Y");
  s.add_axis("Z");
  s.set_default_wp(1);
  d.add_axis_set(s);
  CParkLoc tc(ParkLocID{"TC", {"XYZ", 1}});
  tc.set_axis("X", CAxisParkInfo{2, 0.1, 2, 0});
  tc.set_axis("Y", CAxisParkInfo{2, 0.05, 2, 1});
  tc.set_axis("Z", CAxisParkInfo{1, 0, 1, 0});
  d.add_park_loc(tc);
  CParkLoc end(ParkLocID{"End", {"XYZ", 1}});
  end.set_axis("X", CAxisParkInfo{2, 0.2, 1, 0});
  d.add_park_loc(end);
  d.set_auto_park_loc(CAutoParkID{3, {"XYZ", 1}}, CAutoParkInfo{1, 0, "TC"});
  d.set_auto_park_loc(CAutoParkID{14, {"XYZ", 1}}, CAutoParkInfo{1, 0, "End"});
  return d;
}

const ParkLocID kTC{"TC", {"XYZ", 1}};
const ParkLocID kEnd{"End", {"XYZ", 1}};

std::vector<UserAxisResInfo> Decode(const std::vector<uint8_t>& bytes) {
  std::vector<UserAxisResInfo> out;
  for (size_t at = 0; at + kUserAxisResBytes <= bytes.size(); at += kUserAxisResBytes) {
    UserAxisResInfo r;
    DecodeUserAxisRes(bytes.data() + at, r);
    out.push_back(r);
  }
  return out;
}

std::vector<uint8_t> Encode(const std::vector<UserAxisResInfo>& records) {
  std::vector<uint8_t> bytes(records.size() * kUserAxisResBytes);
  for (size_t i = 0; i < records.size(); ++i) EncodeUserAxisRes(records[i], bytes.data() + i * kUserAxisResBytes);
  return bytes;
}

class ParkPositions : public MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    ClearParkSets();
  }
  void TearDown() override {
    ClearParkSets();
    MachineTablesTest::TearDown();
  }
};

}  // namespace

TEST_F(ParkPositions, RecordIs32LittleEndianBytes) {
  const UserAxisResInfo r = MakeUserAxisRes(2, "X2", 1, 12.5);
  uint8_t b[kUserAxisResBytes];
  EncodeUserAxisRes(r, b);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 8)), "X2");
  double v;
  std::memcpy(&v, b + 24, 8);
  EXPECT_EQ(v, 12.5);
  // A stored name that fills its 16 bytes is cut at 15, never read past.
  std::memset(b + 8, 'A', 16);
  UserAxisResInfo back;
  DecodeUserAxisRes(b, back);
  EXPECT_EQ(std::strlen(back.axisName), 15u);
}

TEST_F(ParkPositions, InchValueIsRememberedRelativeToThePartOffsetAndReadsBack) {
  Use(ParkMill());
  SetWPPartOffsetCoord(1, 0, 2.0);  // X is the first axis of "TC"
  ASSERT_TRUE(SetUserParkPos(kTC, "X", 12.5, 1));
  std::vector<uint8_t> app;
  ASSERT_TRUE(GetCustomSetting(ParkingPosKey(0), app));
  const auto stored = Decode(app);
  ASSERT_EQ(stored.size(), 3u);  // TC.X, TC.Y and End.X
  EXPECT_STREQ(stored[0].axisName, "X");
  EXPECT_NEAR(stored[0].value, 12.5 / 39.37007874 - 2.0, 1e-12);
  // The live definition parks X at the value in metres with park type 2.
  const CParkLoc* live = the_machine_def.park_loc(the_machine_def.find_park_loc(kTC));
  EXPECT_EQ(live->axis_info(0).type, 2);
  EXPECT_NEAR(live->axis_info(0).value, 12.5 / 39.37007874, 1e-12);

  ClearParkSets();
  ASSERT_EQ(LoadParkSets(0, false), 3);
  double value = 0;
  int32_t mode = -1;
  ASSERT_TRUE(GetUserParkPos(kTC, "X", &value, &mode));
  EXPECT_EQ(mode, 1);
  EXPECT_NEAR(value, 12.5, 1e-9);
}

TEST_F(ParkPositions, NewPartStartsAsTheToolChangeKindSays) {
  struct Case {
    bool ext;
    bool lathePart;
    int32_t mode;
  };
  for (const Case& c : {Case{false, false, 3}, Case{false, true, 0}, Case{true, false, 1}}) {
    SCOPED_TRACE(testing::Message() << "ext " << c.ext << " lathe " << c.lathePart);
    ClearCustomSettings();
    CMachDef d = ParkMill(c.ext);
    if (c.lathePart) {
      static_cast<CWPDef*>(d.node(FindMachNode(d, "WorkPiece 1")))->set_spins_part(true);
    }
    Use(d);
    SetWPPartOffsetCoord(1, 1, 0.5);  // Y sits second in "TC"
    int32_t mode = -1;
    double value = 0;
    ASSERT_TRUE(GetUserParkPos(kTC, "Y", &value, &mode));
    EXPECT_EQ(mode, c.mode);
    if (c.ext) EXPECT_NEAR(value, 0.05 * 39.37007874 - 0.5, 1e-9);
  }
}

TEST_F(ParkPositions, ARecordTheMachineNoLongerOffersIsDroppedAndTheDropIsStored) {
  Use(ParkMill());
  OpenPart();
  // Z of "TC" parks with type 1: the machine offers no user value for it.
  SetPartCustomData(ParkingPosKey(0), Encode({MakeUserAxisRes(0, "Z", 1, 4.0), MakeUserAxisRes(0, "X", 0, 0)}));
  ASSERT_EQ(LoadParkSets(0, false), 3);  // X kept, Y and End.X added from the machine
  UserAxisResInfo r;
  for (int j = 0; GetUserAxisResInfo(j, r); ++j) EXPECT_STRNE(r.axisName, "Z");
  std::vector<uint8_t> part;
  ASSERT_TRUE(GetPartCustomData(ParkingPosKey(0), part));
  for (const UserAxisResInfo& s : Decode(part)) EXPECT_STRNE(s.axisName, "Z");
  // Mode 0 of the kept record is applied: X of the live "TC" does not park.
  EXPECT_EQ(the_machine_def.park_loc(0)->axis_info(0).type, 0);
}

TEST_F(ParkPositions, RecordIndexOutsideTheSetLeavesTheRecordUntouched) {
  Use(ParkMill());
  ASSERT_EQ(LoadParkSets(0, false), 3);
  UserAxisResInfo r = MakeUserAxisRes(77, "Q", 9, 1.5);
  EXPECT_FALSE(GetUserAxisResInfo(3, r));
  EXPECT_FALSE(GetUserAxisResInfo(-1, r));
  EXPECT_EQ(r.parkIndex, 77);
  EXPECT_STREQ(r.axisName, "Q");
  EXPECT_TRUE(GetUserAxisResInfo(2, r));
  ClearParkSets();
  EXPECT_FALSE(GetUserAxisResInfo(0, r));
}

TEST_F(ParkPositions, ToolChangeQueries) {
  Use(ParkMill());
  int32_t mode = -1;
  // Z parks with type 1, which the user sees as mode 3.
  EXPECT_TRUE(GetParkAxisMode(1, 1, 2, mode));
  EXPECT_EQ(mode, 3);
  EXPECT_TRUE(GetParkAxisMode(1, 1, 0, mode));
  EXPECT_EQ(mode, 3);  // a new part on a machine without external tool change
  // Work piece 2 is out of the group's reach; turret group 5 does not exist.
  mode = -1;
  EXPECT_FALSE(GetParkAxisMode(2, 1, 0, mode));
  EXPECT_EQ(mode, 3);
  EXPECT_FALSE(GetParkAxisMode(1, 5, 0, mode));
  EXPECT_EQ(GetFASForWPAndTG(2, 1), -1);
  EXPECT_EQ(GetFASForWPAndTG(1, 1), 0);
  EXPECT_EQ(FindFlowTGForWP(1, 1), 1);
  EXPECT_EQ(FindFlowTGForWP(1, 2), 0);
  double v = -1;
  EXPECT_FALSE(GetMachParkRotAxisPos(1, 1, 0, v));  // "TC" has no rotary axis
  EXPECT_EQ(v, 0);
}

TEST_F(ParkPositions, SettingAParkAxisChangesTheToolChangeLocationOnly) {
  Use(ParkMill());
  gChanges = 0;
  // Z of a table work piece is the spindle's own axis: refused.
  EXPECT_FALSE(SetParkAxisMode(1, 1, 2, 0));
  EXPECT_EQ(gChanges, 0);
  ASSERT_TRUE(SetParkAxisMode(1, 1, 0, 1));
  ASSERT_TRUE(SetParkAxisPos(1, 1, 0, 3.0));
  EXPECT_EQ(gChanges, 2);
  double v = 0;
  ASSERT_TRUE(GetParkAxisPos(1, 1, 0, v));
  EXPECT_EQ(v, 3.0);
  int32_t mode = -1;
  ASSERT_TRUE(GetUserParkMode(kEnd, "X", mode));
  EXPECT_EQ(mode, 3);  // the flow-end location keeps what it had
  // A table work piece keeps its Z, a spinning one would keep its Y.
  EXPECT_FALSE(CanSetParkAxis(1, 2));
  EXPECT_TRUE(CanSetParkAxis(1, 1));
}

// The park location a moved part origin carries along: the tool-change location of the flow's
// group that reaches the work piece, all three axes at once.
TEST_F(ParkPositions, AWorkPiecesToolChangeParkReadsAndStoresItsThreeAxesPerFlow) {
  Use(ParkMill());
  double xyz[3] = {-1, -1, -1};
  ASSERT_TRUE(GetWPAutoParkXYZ(1, 1, xyz));
  // X and Y are the machine's part values, Z parks at machine zero.
  double x = 0, y = 0;
  ASSERT_TRUE(GetMachParkValue(kTC, "X", x));
  ASSERT_TRUE(GetMachParkValue(kTC, "Y", y));
  EXPECT_EQ(xyz[0], x);
  EXPECT_EQ(xyz[1], y);
  EXPECT_EQ(xyz[2], 0);
  const double moved[3] = {1.5, -2.25, 4};
  gChanges = 0;
  ASSERT_TRUE(SetWPAutoParkXYZ(1, 1, moved));
  EXPECT_GT(gChanges, 0);
  ASSERT_TRUE(GetWPAutoParkXYZ(1, 1, xyz));
  EXPECT_EQ(xyz[0], 1.5);
  EXPECT_EQ(xyz[1], -2.25);
  // Z parks at machine zero, a place the part does not own: it keeps the machine's value.
  EXPECT_EQ(xyz[2], 0);
  // The flow-end location is not the tool change's: it keeps its value.
  double end = 0, endMach = 0;
  ASSERT_TRUE(GetMachParkValue(kEnd, "X", endMach));
  if (!GetUserParkValue(kEnd, "X", end)) end = endMach;
  EXPECT_EQ(end, endMach);
  // No group of flow 2 exists and none of flow 1 reaches work piece 2: nothing read or stored.
  for (const auto& [wp, flow] : {std::pair{1, 2}, std::pair{2, 1}}) {
    double none[3] = {7, 7, 7};
    EXPECT_FALSE(GetWPAutoParkXYZ(wp, flow, none));
    EXPECT_EQ(none[0], 0);
    EXPECT_FALSE(SetWPAutoParkXYZ(wp, flow, moved));
  }
}

TEST_F(ParkPositions, ExternalToolChangeRefusesTheModeButNotThePosition) {
  Use(ParkMill(true));
  EXPECT_FALSE(SetParkAxisMode(1, 1, 0, 3));
  EXPECT_TRUE(SetParkAxisPos(1, 1, 0, 1.0));
}

TEST_F(ParkPositions, InitTableByParkType) {
  struct Case {
    int32_t type;
    const char* axis;
    double value;  // metres or degrees
    int32_t mode;
    double expected;
  };
  // Machine "TC" gets one axis per case; "B" is a rotary axis, "Q" names no node. The part is
  // in inches, work piece 1's part offset is 1.0 along every axis.
  const double F = 39.37007874;
  const Case cases[] = {
      {0, "X", 0.0, 0, 0.0},          {0, "X", 0.1, 2, 0.1 * F},     {5, "B", 30.0, 2, 30.0},
      {1, "X", 0.1, 3, 0.0},          {1, "B", 30.0, 3, 0.0},        {2, "X", 0.1, 1, 0.1 * F - 1.0},
      {2, "B", 0.1, 1, 0.1 * F - 1.0}, {3, "B", 45.0, 2, 45.0},      {4, "X", 0.1, 2, 0.1 * F - 1.0},
      {7, "X", 0.1, 3, 0.0},          {0, "Q", 0.1, 3, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " axis " << c.axis);
    CMachDef d = ParkMill();
    d.add_axis(Axis("B", "Y", CAxisDef::kRotary, 1, {0, 1, 0}));
    CParkLoc loc(kTC);
    loc.set_axis(c.axis, CAxisParkInfo{c.type, c.value, 0, 0});
    d.add_park_loc(loc);
    Use(d);
    SetWPPartOffsetVec(1, TPt3d{1.0, 1.0, 1.0});
    UserAxisResInfo r = MakeUserAxisRes(0, c.axis);
    InitUserAxisRes(the_machine_def, 0, r, false);
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_NEAR(r.value, c.expected, 1e-9);
  }
}

TEST_F(ParkPositions, PartValuesComeBeforeTheRememberedOnesAndCloseRemembersThem) {
  Use(ParkMill());
  // Remembered for the machine: X of "TC" off.
  ASSERT_TRUE(SetUserParkMode(kTC, "X", 0));
  ClearParkSets();
  OpenPart();
  SetPartCustomData(ParkingPosKey(0), Encode({MakeUserAxisRes(0, "X", 2, 7.0)}));
  LoadAllParkSets(true);  // as a close does
  int32_t mode = -1;
  ASSERT_TRUE(GetUserParkMode(kTC, "X", mode));
  EXPECT_EQ(mode, 2);
  ClosePart();
  ClearParkSets();
  ASSERT_TRUE(GetUserParkMode(kTC, "X", mode));
  EXPECT_EQ(mode, 2);
}

TEST_F(ParkPositions, UseParkingPositionsOverEveryAxisSet) {
  Use(ParkMill());
  EXPECT_FALSE(GetUseParkingPositions());
  EXPECT_EQ(SetUseParkingPositions(true), 1);
  EXPECT_TRUE(GetUseParkingPositions());
  SetUseParkingPositions(false);
  int32_t mode = -1;
  ASSERT_TRUE(GetUserParkMode(kTC, "Y", mode));
  EXPECT_EQ(mode, 3);
}

TEST_F(ParkPositions, ShareUserAxisValuesPreferThePart) {
  Use(ParkMill());
  std::vector<uint8_t> out;
  EXPECT_FALSE(GetShareUserAxisVals(0, out));
  SetShareUserAxisVals(0, 0x101);
  ASSERT_TRUE(GetShareUserAxisVals(0, out));
  EXPECT_EQ(out, std::vector<uint8_t>{1});
  OpenPart();
  SetPartCustomData(ShareUserAxisValsKey(0), {7});
  ASSERT_TRUE(GetShareUserAxisVals(0, out));
  EXPECT_EQ(out, std::vector<uint8_t>{7});
}

TEST_F(ParkPositions, ANewMachineDropsTheSetsOfTheOldOne) {
  Use(ParkMill());
  ASSERT_EQ(LoadParkSets(0, false), 3);
  Use(CMachDef{});
  EXPECT_EQ(GetUserParkSet(), nullptr);
  EXPECT_EQ(GetMachParkSet(), nullptr);
}

TEST_F(ParkPositions, ToolChangeRecordOfTheGroup) {
  Use(ParkMill());
  OpenPart();
  std::vector<uint8_t> bytes(152, 0);
  bytes[0] = 2;
  bytes[76] = 1;
  bytes[80] = 9;
  PutDocRes(FourCC("tchg"), 1, bytes.data(), bytes.size());
  uint8_t rec[76] = {};
  ASSERT_TRUE(FindToolChangeRecord(1, 1, rec));
  EXPECT_EQ(rec[4], 9);
  EXPECT_FALSE(FindToolChangeRecord(1, 3, rec));
  EXPECT_FALSE(FindToolChangeRecord(2, 1, rec));
}
