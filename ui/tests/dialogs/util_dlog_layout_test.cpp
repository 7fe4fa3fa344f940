/*
 * Checks what the utility operation dialog shows for an action and a device, how the descriptors
 * of the standard types are registered, and what the report of registered types contains.
 * CollectUtilLayout asks two predicates, one for the names the operation's data holds and one for
 * the registered action and device pairs, so the tests vary data and machine separately by passing
 * other functions. Its results are lists of indexes, which are turned into names before they are
 * compared. The enabling, picking and formatting helpers are called directly, with no dialog open.
 * Descriptor tests share one static registry, and report tests write to a folder of their own.
 */
#include "ui/dialogs/util_dlog_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>
#include <sstream>

#include "services/custom_op_registries.h"
#include "services/part_handling_names.h"

namespace {

// Turns indexes into names with a space between them, so a whole list is compared at once and in
// order. The name table must be the one the indexes belong to: parameters, switches and states
// each have their own.
std::string Join(const std::vector<int32_t>& v, const char* const* names) {
  std::string s;
  for (int32_t i : v) s += std::string(s.empty() ? "" : " ") + names[i];
  return s;
}

// True only for a pair that stands in PartHandlingNames, so this is a machine with every known
// type, not one that accepts any numbers.
bool AllRegistered(int32_t action, int32_t device) {
  for (const PartHandlingName& n : PartHandlingNames)
    if (n.kind == action && n.variant == device) return true;
  return false;
}
bool HasAll(std::string_view) { return true; }

struct LayoutCase {
  int32_t action, device;
  const char* params;    // shown rows, in order
  const char* switches;  // shown pop-ups
  const char* states;
  bool forward;
};

// Every row of the layout over data that holds every name.
const LayoutCase kLayouts[] = {
    {0, 2, "SpindleSpeed ZClearance XPosition FeedRate ZInitialFacePos Time", "UserWorkPiece", "SpindleOn", true},
    {0, 3, "ZClearance XPosition FeedRate ZInitialFacePos ZGrip Time", "UserWorkPiece", "", false},
    {0, 0, "Time", "UserWorkPiece", "", false},
    {0, 1, "Time", "UserWorkPiece", "", false},
    {0, 4, "Time", "UserWorkPiece", "", false},
    {0, 5, "SpindleSpeed FeedRate ZInitialFacePos FeedDistance Time", "UserWorkPiece", "SpindleOn", true},
    {0, 6, "SpindleSpeed ZClearance FeedRate ZInitialFacePos ZGrip Time", "FromWorkPiece ToWorkPiece", "SpindleOn", true},
    {1, 1, "Time", "UserWorkPiece", "AutoRemove", false},
    {1, 3, "ZClearance XPosition ZGrip ZRetract XDrop ZDrop Time", "UserWorkPiece", "", false},
    {1, 2, "XClearance ZClearance XPosition ZPosition FeedRate Time", "UserWorkPiece", "", false},
    {1, 5, "XClearance ZClearance XPosition ZPosition FeedRate Time", "UserWorkPiece", "", false},
    {1, 6, "XClearance ZClearance XPosition ZPosition FeedRate Time", "UserWorkPiece", "", false},
    {1, 0, "Time", "UserWorkPiece", "", false},
    {1, 4, "Time", "UserWorkPiece", "", false},
    // Seven parameters fill the rows: "Time" is the eighth and is not shown.
    {3, 0, "SpindleSpeed ZClearance FeedRate ZGrip Orientation TorqueVal PullBack", "FromWorkPiece ToWorkPiece",
     "CSynched SubInUnload TorqueSensing SpindleOn PartInMain PartInSub", true},
    {4, 0, "SpindleSpeed FeedRate Time", "FromWorkPiece ToWorkPiece",
     "WithPart OpenCollet SpindleOn PartInMain PartInSub MainLoaded", true},
    {5, 0, "SpindleSpeed ZClearance ZPosition FeedRate Time", "UserWorkPiece", "SpindleOn", true},
    {6, 0, "SpindleSpeed ZClearance FeedRate Time", "UserWorkPiece", "SpindleOn", true},
    {7, 2, "SpindleSpeed ZClearance XPosition FeedRate ZInitialFacePos PartShiftDistance Time", "UserWorkPiece",
     "SpindleOn", true},
    {7, 3, "ZClearance XPosition FeedRate ZInitialFacePos ZGrip PartShiftDistance Time", "UserWorkPiece", "", false},
    {7, 0, "PartShiftDistance Time", "UserWorkPiece", "", false},
    {7, 1, "PartShiftDistance Time", "UserWorkPiece", "", false},
    {7, 4, "PartShiftDistance Time", "UserWorkPiece", "", false},
    {7, 5, "SpindleSpeed FeedRate ZInitialFacePos PartShiftDistance Time", "UserWorkPiece", "SpindleOn", true},
    {7, 6, "SpindleSpeed FeedRate PartShiftDistance Time", "FromWorkPiece ToWorkPiece", "SpindleOn", true},
    {8, 0, "ZClearance XPosition ZPosition FeedRate Time", "UserWorkPiece", "", false},
    {9, 0, "ZClearance XPosition ZPosition FeedRate Time", "UserWorkPiece", "SpinUnloaded", false},
    {10, 0, "Time", "", "", false},
    {13, 0, "Time", "", "", false},
    {11, 0, "Time", "UserWorkPiece", "", false},
    {12, 0, "SpindleSpeed XPosition ZPosition Time", "UserWorkPiece", "FullReturn SpindleOn", true},
    {14, 0, "Time", "MachineMode", "", false},
    {15, 0, "SpindleSpeed XClearance XPosition FeedRate SteadyRestNum Time", "UserWorkPiece", "SpindleOn", true},
    {16, 0, "SpindleSpeed XClearance FeedRate SteadyRestNum Time", "UserWorkPiece", "SpindleOn", true},
    {17, 0, "SpindleSpeed XPosition ZPosition SteadyRestNum Time", "UserWorkPiece", "FullReturn SpindleOn", true},
    // A device past the table shows "Time" alone.
    {0, 7, "Time", "", "", false},
    {1, 9, "Time", "", "", false},
};

TEST(UtilDlogLayout, EveryRowOverDataWithEveryName) {
  for (const LayoutCase& c : kLayouts) {
    const UtilLayout l = CollectUtilLayout(c.action, c.device, HasAll, AllRegistered);
    SCOPED_TRACE(testing::Message() << "action " << c.action << " device " << c.device);
    EXPECT_EQ(Join(l.params, kUtilParamNames), c.params);
    EXPECT_EQ(Join(l.switches, kUtilSwitchNames), c.switches);
    EXPECT_EQ(Join(l.states, kUtilStateNames), c.states);
    EXPECT_EQ(l.forward, c.forward);
    // Seven is the number of rows. Action 3 has eight parameters and would break this if the list
    // were not cut.
    EXPECT_LE(l.params.size(), 7u);
  }
}

TEST(UtilDlogLayout, TheEighthParameterIsListedAsNotShown) {
  const UtilLayout l = CollectUtilLayout(3, 0, HasAll, AllRegistered);
  // The parameter that found no row is reported in notShown and not dropped silently; a type with
  // six parameters leaves that list empty.
  EXPECT_EQ(Join(l.notShown, kUtilParamNames), "Time");
  EXPECT_TRUE(CollectUtilLayout(0, 3, HasAll, AllRegistered).notShown.empty());
}

TEST(UtilDlogLayout, OnlyTheNamesTheDataHoldsAreShown) {
  // Bar Pull loading without "ZGrip", "Time" or "UserWorkPiece": four rows, the work-piece
  // pop-up shown but disabled.
  const std::set<std::string_view> names = {"ZClearance", "XPosition", "FeedRate", "ZInitialFacePos", "SpindleOn"};
  // Holds the set by reference and looks names up without copying them; the views point at string
  // literals, so they stay valid.
  auto has = [&](std::string_view n) { return names.count(n) > 0; };
  const UtilLayout l = CollectUtilLayout(0, 3, has, AllRegistered);
  EXPECT_EQ(Join(l.params, kUtilParamNames), "ZClearance XPosition FeedRate ZInitialFacePos");
  EXPECT_EQ(Join(l.switches, kUtilSwitchNames), "UserWorkPiece");
  ASSERT_EQ(l.switchEnabled.size(), 1u);
  // switchEnabled runs parallel to switches, one flag for each pop-up shown. A work-piece pop-up
  // whose name is missing stays in the list with its flag off, unlike a parameter, whose row goes
  // away.
  EXPECT_FALSE(l.switchEnabled[0]);
  EXPECT_EQ(Join(l.states, kUtilStateNames), "");  // the row has no "SpindleOn" box
  // Machining mode without its name shows no pop-up at all.
  EXPECT_TRUE(CollectUtilLayout(14, 0, has, AllRegistered).switches.empty());
  // The action number is not enough: the data must also hold the names of the Move Toolgroup
  // items, and the five names in this set include none of them.
  EXPECT_FALSE(CollectUtilLayout(11, 0, has, AllRegistered).moveToolgroup);
  EXPECT_TRUE(CollectUtilLayout(11, 0, HasAll, AllRegistered).moveToolgroup);
}

TEST(UtilDlogLayout, DeviceChoicesFollowTheRegisteredTypes) {
  const UtilLayout unload = CollectUtilLayout(1, 0, HasAll, AllRegistered);
  // The list follows device order, not code order: codes 7, 8, 6, 9 and 10 stand for devices 2 to
  // 6 when unloading, as the table below shows.
  EXPECT_EQ(unload.deviceCodes, (std::vector<int32_t>{0, 1, 7, 8, 6, 9, 10}));
  // Codes and the devices they stand for.
  const struct {
    // The same device has different codes under different actions: device 3 is code 4 when loading
    // and 8 when unloading. A code that belongs to another action, such as 2 for unloading, gives
    // -1. Action 5 has no choice of devices and code 0 gives device 0.
    int32_t action, code, device;
  } codes[] = {{0, 2, 2}, {0, 3, 5}, {0, 4, 3}, {0, 5, 6}, {0, 6, 4}, {7, 3, 5}, {1, 6, 4}, {1, 7, 2},
               {1, 8, 3},  {1, 9, 5}, {1, 10, 6}, {1, 2, -1}, {0, 7, -1}, {0, 11, -1}, {5, 0, 0}};
  for (const auto& c : codes) EXPECT_EQ(UtilDeviceOfCode(c.action, c.code), c.device) << c.action << "/" << c.code;

  // Only the load types Manual and Bar Pull registered: their two codes.
  auto some = [](int32_t a, int32_t d) { return a == 0 && (d == 0 || d == 3); };
  // The predicate is asked about devices but the list holds codes, so registered device 3 comes
  // out as code 4.
  EXPECT_EQ(CollectUtilLayout(0, 3, HasAll, some).deviceCodes, (std::vector<int32_t>{0, 4}));
  // Empty although the type is registered, because this action offers no devices to choose from.
  EXPECT_TRUE(CollectUtilLayout(5, 0, HasAll, AllRegistered).deviceCodes.empty());
}

TEST(UtilDlogLayout, ActionMenuAndTheMovePartReplacement) {
  // The menu has an order of its own, with 7 right after 1 and 11 near the end. Action 2, Move
  // Part, is left out even when it is registered.
  EXPECT_EQ(UtilActionMenu(AllRegistered),
            (std::vector<int32_t>{0, 1, 7, 3, 4, 8, 9, 5, 6, 12, 10, 13, 14, 11, 15, 16, 17}));
  auto few = [](int32_t a, int32_t d) { return (a == 2 && d == 0) || (a == 8 && d == 0) || (a == 7 && d >= 4); };
  // Action 2 is registered here too and still missing. The other two keep their order from the
  // full menu.
  EXPECT_EQ(UtilActionMenu(few), (std::vector<int32_t>{7, 8}));
  int32_t action = -1, device = -1;
  // The replacement is the first action of the menu and its lowest registered device. Here the
  // menu starts with 7 and only devices from 4 up are registered, so the result is 7 and 4; with
  // everything registered it is 0 and 0.
  ASSERT_TRUE(UtilReplacementForMovePart(few, &action, &device));
  EXPECT_EQ(action, 7);
  EXPECT_EQ(device, 4);
  ASSERT_TRUE(UtilReplacementForMovePart(AllRegistered, &action, &device));
  EXPECT_EQ(action, 0);
  EXPECT_EQ(device, 0);
  // Move Part never replaces itself: with nothing else registered there is no replacement and the
  // call returns false.
  EXPECT_FALSE(UtilReplacementForMovePart([](int32_t a, int32_t) { return a == 2; }, &action, &device));
}

class UtilStdDescriptors : public testing::Test {
 protected:
  // Layouts left by an earlier test would make the registration skip those types, and the counts
  // it returns would come out too low.
  void SetUp() override { CustomDataDescriptors::ClearAll(); }
  void TearDown() override { CustomDataDescriptors::ClearAll(); }
};

TEST_F(UtilStdDescriptors, OnePerTypeNameWithItsRowsValues) {
  // The return value is the number of descriptors newly registered, which on an empty registry is
  // one for each type name.
  EXPECT_EQ(RegisterStdUtilOpDescriptors(), kPartHandlingNameCount);
  const std::string barFeed = UtilStdDescriptorName("LoadSpindleBarFeed");
  // The full descriptor name carries more than the type name; PartHandlingKeyOf gets the type name
  // back out of it.
  EXPECT_EQ(PartHandlingKeyOf(barFeed), "LoadSpindleBarFeed");
  EXPECT_NE(barFeed.find("StdUtilOp.MRK"), std::string::npos);
  struct Field {
    const char* name;
    // The fields follow each other without gaps. Six reals of 8 bytes fill 0 to 47, so
    // "UserWorkPiece" starts at 48; the four integers of 4 bytes then take the record to 64 bytes.
    int32_t type, offset, length;
  };
  // Reals first in the row's order, then "Time", the switch, the state, "Forward" and last the
  // flow the operation is made in.
  const Field expected[] = {{"SpindleSpeed", 8, 0, 8},   {"ZClearance", 8, 8, 8},       {"XPosition", 8, 16, 8},
                            {"FeedRate", 8, 24, 8},      {"ZInitialFacePos", 8, 32, 8}, {"Time", 8, 40, 8},
                            {"UserWorkPiece", 4, 48, 4}, {"SpindleOn", 4, 52, 4},       {"Forward", 4, 56, 4},
                            {"UserFlow", 4, 60, 4}};
  int32_t count = 0;
  // The return value is a status, 0 when the descriptor exists; the number of fields comes back
  // through the pointer.
  ASSERT_EQ(CustomDataDescriptors::FieldCount(barFeed.c_str(), &count), 0);
  EXPECT_EQ(count, 10);
  for (const Field& f : expected) {
    // Reset for every field, so that a value left from the field before cannot pass for this one.
    int32_t type = 0, offset = 0, length = 0;
    ASSERT_TRUE(CustomDataDescriptors::GetFieldInfo(barFeed.c_str(), f.name, &type, &offset, &length)) << f.name;
    EXPECT_EQ(type, f.type) << f.name;
    EXPECT_EQ(offset, f.offset) << f.name;
    EXPECT_EQ(length, f.length) << f.name;
  }
  const std::string moveTool = UtilStdDescriptorName("MoveTool");
  for (const char* n : {"MovesTool", "NewPos", "ToolGroup", "XNew", "ZNew", "CSSpindleZX", "ToolTip", "Time"})
    EXPECT_TRUE(CustomDataDescriptors::FindField(moveTool.c_str(), n, nullptr)) << n;
  int32_t type = 0, offset = 0, length = 0;
  ASSERT_TRUE(CustomDataDescriptors::GetFieldInfo(moveTool.c_str(), "XValue", &type, &offset, &length));
  EXPECT_EQ(length, 8);
  // Only Move Toolgroup moves the tool.
  EXPECT_FALSE(CustomDataDescriptors::FindField(UtilStdDescriptorName("CatcherIn").c_str(), "MovesTool", nullptr));
  // Every type has "Time" and "UserFlow", the Move Part ones too.
  for (const PartHandlingName& n : PartHandlingNames)
    for (const char* field : {"Time", "UserFlow"})
      EXPECT_TRUE(CustomDataDescriptors::FindField(UtilStdDescriptorName(n.name).c_str(), field, nullptr))
          << n.name << " " << field;
}

TEST_F(UtilStdDescriptors, AModulesOwnLayoutOfAnActionStays) {
  // A one-field layout under another prefix. It is matched to the standard type by the part of its
  // name after the dot, "TailstockIn".
  const char* names[] = {"Speed"};
  const int32_t types[] = {8}, offsets[] = {0}, lengths[] = {8};
  ASSERT_TRUE(CustomDataDescriptors::Set("Sim.TailstockIn", 1, names, types, offsets, lengths));
  // An empty entry of another action does not count as a layout.
  ASSERT_TRUE(CustomDataDescriptors::Set("Sim.TailstockOut", 0, nullptr, nullptr, nullptr, nullptr));
  // One short of the full number: "TailstockIn" is skipped because a module describes it, while
  // "TailstockOut" is still registered since its entry has no fields.
  EXPECT_EQ(RegisterStdUtilOpDescriptors(), kPartHandlingNameCount - 1);
  int32_t count = 0;
  // -1 says that no descriptor has this name, so the standard one was really not added beside the
  // module's.
  EXPECT_EQ(CustomDataDescriptors::FieldCount(UtilStdDescriptorName("TailstockIn").c_str(), &count), -1);
  EXPECT_EQ(CustomDataDescriptors::FieldCount(UtilStdDescriptorName("TailstockOut").c_str(), &count), 0);
  // A second start-up registers nothing more.
  EXPECT_EQ(RegisterStdUtilOpDescriptors(), 0);
}

TEST(UtilDlogLayout, MoveToolgroupEnabling) {
  const struct {
    // Without a new position everything is off, whatever the other two say. With one, each value
    // field follows its own flag, the cs item needs at least one of the two, and the tool tip
    // needs both.
    int32_t newPos, xNew, zNew;
    bool newXZ, xShown, zShown, cs, tip;
  } cases[] = {
      {0, 1, 1, false, false, false, false, false}, {1, 0, 0, true, false, false, false, false},
      {1, 1, 0, true, true, false, true, false},    {1, 0, 1, true, false, true, true, false},
      {1, 1, 1, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    const UtilToolgroupItems t = UtilToolgroupLayout(c.newPos, c.xNew, c.zNew);
    SCOPED_TRACE(testing::Message() << c.newPos << c.xNew << c.zNew);
    EXPECT_EQ(t.newXZEnabled, c.newXZ);
    EXPECT_EQ(t.xValueShown, c.xShown);
    EXPECT_EQ(t.zValueShown, c.zShown);
    EXPECT_EQ(t.csEnabled, c.cs);
    EXPECT_EQ(t.toolTipEnabled, c.tip);
    // toolTipZero is the opposite of toolTipEnabled in every case: a tip that cannot be chosen
    // must not stay stored either.
    EXPECT_EQ(t.toolTipZero, !c.tip);
  }
}

TEST(UtilDlogLayout, StatesEnableTheirRows) {
  std::map<std::string, int32_t, std::less<>> stored;
  // Reads the map at the time of the call, so the assignments to it further down change the
  // answers. A name that is not stored counts as 0, and the transparent comparator lets find take
  // a string_view.
  auto state = [&](std::string_view n) {
    auto it = stored.find(n);
    return it == stored.end() ? 0 : it->second;
  };
  // Rows are asked for by their index in the table of parameter names, not by their position in a
  // layout.
  const int32_t speed = UtilParamIndex("SpindleSpeed"), orient = UtilParamIndex("Orientation"),
                torque = UtilParamIndex("TorqueVal"), pull = UtilParamIndex("PullBack"),
                xpos = UtilParamIndex("XPosition"), zpos = UtilParamIndex("ZPosition"),
                feed = UtilParamIndex("FeedRate");
  EXPECT_FALSE(UtilParamRowEnabled(speed, state, HasAll));
  EXPECT_FALSE(UtilForwardEnabled(state, HasAll));
  EXPECT_FALSE(UtilParamRowEnabled(orient, state, HasAll));
  EXPECT_FALSE(UtilParamRowEnabled(torque, state, HasAll));
  EXPECT_FALSE(UtilParamRowEnabled(pull, state, HasAll));
  EXPECT_TRUE(UtilParamRowEnabled(xpos, state, HasAll));
  EXPECT_TRUE(UtilParamRowEnabled(feed, state, HasAll));
  // "FullReturn" works the other way round from the rest: switched on, it disables the X and Z
  // position rows, while the other states enable theirs.
  stored = {{"SpindleOn", 1}, {"CSynched", 1}, {"TorqueSensing", 1}, {"FullReturn", 1}};
  EXPECT_TRUE(UtilParamRowEnabled(speed, state, HasAll));
  EXPECT_TRUE(UtilForwardEnabled(state, HasAll));
  EXPECT_TRUE(UtilParamRowEnabled(orient, state, HasAll));
  EXPECT_TRUE(UtilParamRowEnabled(pull, state, HasAll));
  EXPECT_FALSE(UtilParamRowEnabled(xpos, state, HasAll));
  EXPECT_FALSE(UtilParamRowEnabled(zpos, state, HasAll));
  // A type without the state box leaves its rows enabled.
  auto none = [](std::string_view) { return false; };
  stored.clear();
  // "SpindleOn" reads 0 here just as in the first check of this test; only the answer about the
  // data differs, and that alone enables the row.
  EXPECT_TRUE(UtilParamRowEnabled(speed, state, none));
}

TEST(UtilDlogLayout, PickingIntoARow) {
  const struct {
    const char* param;
    bool takes;
    // Rows for X take the point's second coordinate, 9, and rows for Z or a feed distance the
    // first, 4. "XClearance" takes no point in spite of its name.
    double value;  // of the point (first 4, second 9)
  } cases[] = {{"XPosition", true, 9},  {"XDrop", true, 9},    {"ZClearance", true, 4}, {"ZInitialFacePos", true, 4},
               {"ZGrip", true, 4},      {"FeedDistance", true, 4}, {"ZRetract", true, 4},   {"ZDrop", true, 4},
               {"ZPosition", true, 4},  {"SpindleSpeed", false, 0}, {"FeedRate", false, 0}, {"Time", false, 0},
               {"Orientation", false, 0}, {"XClearance", false, 0}};
  for (const auto& c : cases) {
    // Starts at a value that is neither coordinate, so a row that takes the point has to write its
    // result.
    double v = -1;
    EXPECT_EQ(UtilPickedPointValue(UtilParamIndex(c.param), 4, 9, &v), c.takes) << c.param;
    if (c.takes) EXPECT_EQ(v, c.value) << c.param;
  }
  EXPECT_NEAR(UtilLineAngle(0, 0, 1, 1), 45.0, 1e-12);
  // The angle is in degrees and runs from the first point to the second. From (2, 3) to (2, 1) the
  // step is 0 along the first axis and -2 along the second, which gives -90 and not 270.
  EXPECT_NEAR(UtilLineAngle(2, 3, 2, 1), -90.0, 1e-12);
  EXPECT_NEAR(UtilLineAngle(1, 0, -1, 0), 180.0, 1e-12);
  // The flag sets the number of decimals, five for true and three for false.
  EXPECT_EQ(UtilFormatValue(UtilLineAngle(0, 0, 3, 4), true), "53.13010");
  EXPECT_EQ(UtilFormatValue(UtilLineAngle(0, 0, 3, 4), false), "53.130");
  const struct {
    const char* param;
    // Numbers of the unit texts. Only the feed rate differs between inch and metric, and 0 stands
    // for a row without a unit text.
    int16_t inch, metric;
  } units[] = {{"SpindleSpeed", 37, 37}, {"Time", 38, 38}, {"FeedRate", 35, 36}, {"Orientation", 39, 39}, {"ZGrip", 0, 0}};
  for (const auto& u : units) {
    EXPECT_EQ(UtilUnitText(UtilParamIndex(u.param), true), u.inch) << u.param;
    EXPECT_EQ(UtilUnitText(UtilParamIndex(u.param), false), u.metric) << u.param;
  }
}

class UtilReport : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name go into the folder name, so test runs side by side do not
    // write into each other's files.
    folder_ = std::filesystem::temp_directory_path() /
              ("kv-utilreport-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Read(const std::filesystem::path& p) {
    // Binary mode keeps the line ends as they were written, since the report is compared byte for
    // byte.
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::filesystem::path folder_;
};

TEST_F(UtilReport, WrittenOnlyWhenAskedFor) {
  // Without the option file the call returns 1 and creates no report. The file's presence is what
  // counts: the one made below has nothing in it.
  EXPECT_EQ(WriteUtilReport(folder_.string(), "lathe2.mtk", AllRegistered), 1);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "Report_lathe2.mtk.xls"));
  std::ofstream(folder_ / "QSXReport.opt") << "";
  // A few registered types: Move Part is never listed, the devices of 0, 1 and 7 are.
  auto some = [](int32_t a, int32_t d) {
    // Actions 0, 1 and 7 get a heading with their devices under it, so device 2 of action 1
    // appears as "Part Catcher". Actions 5 and 11 get a single line each.
    return (a == 0 && (d == 0 || d == 3)) || (a == 1 && d == 2) || a == 2 || (a == 7 && d == 6) ||
           (a == 5 && d == 0) || (a == 11 && d == 0);
  };
  // The expected text lists the actions by number, 0, 1, 5, 7 and 11, which is not the menu's
  // order. An empty line ends the report.
  ASSERT_EQ(WriteUtilReport(folder_.string(), "lathe2.mtk", some), 0);
  EXPECT_EQ(Read(folder_ / "Report_lathe2.mtk.xls"),
            "lathe2.mtk\n\n"
            "Load Spindle\n"
            "     Manual\n"
            "     Bar Pull\n"
            "Unload Spindle\n"
            "     Part Catcher\n"
            "Tailstock In\n"
            "Part Shift\n"
            "     Subspindle Pull\n"
            "Move Toolgroup\n"
            "\n");
  // No temporary is left beside it.
  size_t files = 0;
  // The two files are the option file and the report, so a third would be a leftover of the
  // writing.
  for (const auto& e : std::filesystem::directory_iterator(folder_)) (void)e, ++files;
  EXPECT_EQ(files, 2u);
}

TEST_F(UtilReport, EveryActionButMovePart) {
  const std::string text = UtilReportText("m", AllRegistered);
  EXPECT_EQ(text.find("Move Part"), std::string::npos);
  for (int32_t a = 0; a < kUtilActionCount; ++a)
    if (a != kUtilMovePart) EXPECT_NE(text.find(std::string(UtilActionReportName(a)) + "\n"), std::string::npos) << a;
  // Seven devices each under Load Spindle, Unload Spindle and Part Shift.
  size_t indented = 0;
  // The pattern begins with the line break, so each indented line is counted once, and the search
  // goes on one character after the last match. Three actions with seven devices make 21.
  for (size_t at = text.find("\n     "); at != std::string::npos; at = text.find("\n     ", at + 1)) ++indented;
  EXPECT_EQ(indented, 21u);
}

}  // namespace
