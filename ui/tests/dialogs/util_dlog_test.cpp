#include "ui/dialogs/util_dlog.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "services/part_handling_names.h"
#include "ui/tests/dialogs/util_memory_access.h"

namespace {

std::string Rows(const UtilLayout& l) {
  std::string s;
  for (int32_t p : l.params) s += std::string(s.empty() ? "" : " ") + kUtilParamNames[p];
  return s;
}

TEST(UtilDlog, BarPullLoadingShowsItsFiveRowsAndTime) {
  MemoryAccess a(0, 3);
  UtilDlogModel m(a);
  m.Layout();
  EXPECT_EQ(Rows(m.Shown()), "ZClearance XPosition FeedRate ZInitialFacePos ZGrip Time");
  ASSERT_EQ(m.Shown().switches.size(), 1u);
  EXPECT_EQ(std::string(kUtilSwitchNames[m.Shown().switches[0]]), "UserWorkPiece");
  EXPECT_TRUE(m.Shown().states.empty());
  EXPECT_FALSE(m.Shown().forward);
  EXPECT_EQ(m.Shown().deviceCodes.size(), 7u);
}

TEST(UtilDlog, ANewActionClearsTheToolUnlessTheTypeMovesIt) {
  const struct {
    int32_t action;
    bool process;
    int cleared;
  } cases[] = {{8, true, 1}, {11, true, 0}, {8, false, 0}, {0, true, 1}};
  for (const auto& c : cases) {
    MemoryAccess a(5, 0, c.process);
    UtilDlogModel m(a);
    m.Layout();
    ASSERT_TRUE(m.ChooseAction(c.action)) << c.action;
    EXPECT_EQ(a.Action(), c.action);
    EXPECT_EQ(a.Device(), 0);  // the first registered device
    EXPECT_EQ(a.toolCleared, c.cleared) << c.action << " " << c.process;
    EXPECT_EQ(a.refreshed, 1);
  }
  // Part Catcher In's rows after the change.
  MemoryAccess a(5, 0);
  UtilDlogModel m(a);
  ASSERT_TRUE(m.ChooseAction(8));
  EXPECT_EQ(Rows(m.Shown()), "ZClearance XPosition ZPosition FeedRate Time");
  // An action without a registered type is refused and changes nothing.
  a.only = {{8, 0}};
  EXPECT_FALSE(m.ChooseAction(3));
  EXPECT_EQ(a.Action(), 8);
}

TEST(UtilDlog, MoveToolgroupWithoutANewPosition) {
  MemoryAccess a(11, 0);
  a.ints = {{"NewPos", 0}, {"XNew", 1}, {"ZNew", 1}, {"ToolTip", 1}};
  UtilDlogModel m(a);
  m.Layout();
  ASSERT_TRUE(m.Shown().moveToolgroup);
  EXPECT_FALSE(m.Toolgroup().newXZEnabled);
  EXPECT_FALSE(m.Toolgroup().xValueShown);
  EXPECT_FALSE(m.Toolgroup().zValueShown);
  EXPECT_EQ(a.ints["ToolTip"], 0);
  // A new position with both values: the tip is kept once chosen.
  ASSERT_TRUE(m.SetInt("NewPos", 1));
  EXPECT_TRUE(m.Toolgroup().newXZEnabled);
  EXPECT_TRUE(m.Toolgroup().xValueShown);
  EXPECT_TRUE(m.Toolgroup().toolTipEnabled);
  ASSERT_TRUE(m.SetInt("ToolTip", 1));
  m.Layout();
  EXPECT_EQ(a.ints["ToolTip"], 1);
  ASSERT_TRUE(m.SetInt("ZNew", 0));
  EXPECT_FALSE(m.Toolgroup().zValueShown);
  EXPECT_EQ(a.ints["ToolTip"], 0);
  // A picked point: X from its second coordinate, Z from its first.
  ASSERT_TRUE(m.PickPoint(0, 4.5, -2));
  EXPECT_EQ(a.reals["XValue"], -2);
  EXPECT_EQ(a.reals["ZValue"], 4.5);
}

TEST(UtilDlog, MovePartIsReplacedAndStored) {
  MemoryAccess a(2, 1);
  a.only = {{2, 0}, {2, 1}, {5, 0}, {7, 3}, {7, 5}};
  UtilDlogModel m(a);
  m.Layout();
  EXPECT_EQ(a.Action(), 5);
  EXPECT_EQ(a.Device(), 0);
  ASSERT_EQ(a.types.size(), 1u);
  EXPECT_EQ(a.types[0], (std::pair<int32_t, int32_t>{5, 0}));
  // A device code stands for its device; a code whose type is missing is refused.
  ASSERT_TRUE(m.ChooseAction(7));
  EXPECT_EQ(a.Device(), 3);
  ASSERT_TRUE(m.ChooseDeviceCode(3));  // code 3 is Auto Bar Feed, device 5
  EXPECT_EQ(a.Device(), 5);
  EXPECT_FALSE(m.ChooseDeviceCode(0));
  EXPECT_EQ(a.Device(), 5);
}

TEST(UtilDlog, PicksAndEditsFillTheirRows) {
  MemoryAccess a(3, 0);
  UtilDlogModel m(a);
  m.Layout();
  // SpindleSpeed ZClearance FeedRate ZGrip Orientation TorqueVal PullBack
  ASSERT_TRUE(m.PickPoint(1, 7.25, 3));
  EXPECT_EQ(a.reals["ZClearance"], 7.25);
  EXPECT_FALSE(m.PickPoint(0, 1, 2));  // the spindle speed takes no point
  EXPECT_EQ(a.reals.count("SpindleSpeed"), 0u);
  ASSERT_TRUE(m.PickLine(4, 0, 0, 0, 5));
  EXPECT_DOUBLE_EQ(a.reals["Orientation"], 90.0);
  EXPECT_EQ(m.RowText(4, true), "90.00000");
  EXPECT_EQ(m.RowText(4, false), "90.000");
  EXPECT_FALSE(m.PickLine(1, 0, 0, 1, 1));
  ASSERT_TRUE(m.EditRow(0, 1200));
  EXPECT_EQ(a.reals["SpindleSpeed"], 1200);
  EXPECT_FALSE(m.EditRow(7, 1));  // past the rows

  MemoryAccess unload(1, 3);
  UtilDlogModel u(unload);
  u.Layout();
  // ZClearance XPosition ZGrip ZRetract XDrop ZDrop Time
  ASSERT_TRUE(u.PickPoint(1, 7.25, 3));
  EXPECT_EQ(unload.reals["XPosition"], 3);
  ASSERT_TRUE(u.PickPoint(4, 7.25, 3));
  EXPECT_EQ(unload.reals["XDrop"], 3);
}

TEST(UtilDlog, StatesEnableTheirRows) {
  MemoryAccess a(3, 0);
  UtilDlogModel m(a);
  m.Layout();
  EXPECT_FALSE(m.RowEnabled(0));  // SpindleOn is off
  EXPECT_FALSE(m.ForwardEnabled());
  EXPECT_FALSE(m.RowEnabled(4));  // CSynched is off
  EXPECT_FALSE(m.RowEnabled(5));
  EXPECT_TRUE(m.RowEnabled(1));
  ASSERT_TRUE(m.ToggleState(UtilStateIndex("SpindleOn")));
  ASSERT_TRUE(m.ToggleState(UtilStateIndex("CSynched")));
  ASSERT_TRUE(m.ToggleState(UtilStateIndex("TorqueSensing")));
  EXPECT_TRUE(m.RowEnabled(0));
  EXPECT_TRUE(m.ForwardEnabled());
  EXPECT_TRUE(m.RowEnabled(4));
  EXPECT_TRUE(m.RowEnabled(6));
  EXPECT_EQ(a.ints["SpindleOn"], 1);
  EXPECT_FALSE(m.ToggleState(UtilStateIndex("FullReturn")));  // not in this type's data
}

}  // namespace
