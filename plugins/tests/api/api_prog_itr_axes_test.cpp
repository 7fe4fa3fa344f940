// Custom axes and incidental cutting rules a plug-in adds to a program iterator over the
// shipped mill-turn.
#include "plugins/api/api_prog_itr_axes.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/progitr/prog_itr.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/tg_table.h"

namespace {

// Each test starts with the two-flow mill-turn loaded and a fresh iterator, so axes and rules
// added by one test are not there in the next.
class ProgItrAxesApi : public wp_test::MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    CMachDef d;
    ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/millturn_2flow.mtk").c_str())) << d.last_error();
    Use(d);
    // The handle points at the member, not at the iterator, so it can be taken before the iterator
    // exists: each call follows it to whatever itr_ holds at that moment.
    handle_ = &itr_;
    itr_ = new ProgItr;
  }
  void TearDown() override {
    // Also reached when SetUp stops at the machine file; itr_ is still null then and the delete
    // does nothing.
    delete itr_;
    MachineToolsTest::TearDown();
  }
  // A reference to the iterator's own list, so rules added later show without asking again.
  const std::vector<IncidentalRule>& Rules() const { return itr_->get_impl().IncidentalRules; }

  ProgItr* itr_ = nullptr;
  void* handle_ = nullptr;  // what the plug-in holds: the address of the iterator's pointer
};

}  // namespace

TEST_F(ProgItrAxesApi, CustomAxesOfTheApiKindsAndTheRecordsVersion) {
  struct Case {
    const char* name;
    int32_t apiKind;
    MachTree::AxisNode::AxisType type;
  };
  // Kind 0 gives a linear axis and 1 a rotary one; other values, negative ones included, fall to
  // Other instead of being refused.
  for (const Case& c : {Case{"U", 0, MachTree::AxisNode::Linear}, Case{"V", 1, MachTree::AxisNode::Rotary},
                        Case{"W", 2, MachTree::AxisNode::Other}, Case{"Q", -4, MachTree::AxisNode::Other}}) {
    EXPECT_EQ(qv_AddProgItrCustomAxis(handle_, c.name, 99, c.apiKind), 0) << c.name;
    const MachTree::AxisNodePtr a = FindProgItrCustomAxis(*itr_, c.name);
    ASSERT_TRUE(a) << c.name;
    EXPECT_EQ(a->axis_type(), c.type) << c.name;
    EXPECT_FALSE(a->user_flag) << c.name;
  }
  // A name already there keeps its axis.
  EXPECT_EQ(qv_AddProgItrCustomAxis(handle_, "U", 0, 1), 0);
  // The repeat asked for kind 1, rotary, and was answered 0, yet the axis is still linear: a 0
  // does not prove that an axis of the requested kind was made.
  EXPECT_EQ(FindProgItrCustomAxis(*itr_, "U")->axis_type(), MachTree::AxisNode::Linear);

  // The flag is 7 rather than 1 to show that it is tested against zero and not compared with 1.
  qv_custom_axis_rec rec{1, 1, 7, 0, {0, 0}};
  EXPECT_EQ(qv_AddProgItrCustomAxis2(handle_, "R", 0, &rec), 0);
  const MachTree::AxisNodePtr r = FindProgItrCustomAxis(*itr_, "R");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->axis_type(), MachTree::AxisNode::Rotary);
  EXPECT_TRUE(r->user_flag) << "any non-zero flag is true";
  // Taken after the five successful additions, so an equal size later means the refused records
  // added nothing under any name.
  const size_t before = itr_->get_impl().CustomAxes.size();
  for (int32_t version : {2, 0, -1}) {
    rec.version = version;
    EXPECT_EQ(qv_AddProgItrCustomAxis2(handle_, "S", 0, &rec), -2) << version;
  }
  EXPECT_EQ(qv_AddProgItrCustomAxis2(handle_, "S", 0, nullptr), -2);
  EXPECT_FALSE(FindProgItrCustomAxis(*itr_, "S")) << "nothing registered";
  EXPECT_EQ(itr_->get_impl().CustomAxes.size(), before);
  // Null handles, an empty handle and null names.
  ProgItr* none = nullptr;
  // The loop left the version at -1, which alone would give -2; with a valid version, the -1
  // answers below can only come from the handle or the name.
  rec.version = 1;
  EXPECT_EQ(qv_AddProgItrCustomAxis(nullptr, "T", 0, 0), -1);
  EXPECT_EQ(qv_AddProgItrCustomAxis(&none, "T", 0, 0), -1);
  EXPECT_EQ(qv_AddProgItrCustomAxis(handle_, nullptr, 0, 0), -1);
  EXPECT_EQ(qv_AddProgItrCustomAxis2(nullptr, "T", 0, &rec), -1);
  EXPECT_EQ(qv_AddProgItrCustomAxis2(handle_, nullptr, 0, &rec), -1);
  // The record's layout as plug-ins build it.
  static_assert(sizeof(qv_custom_axis_rec) == 32);
  // Checked at compile time: moving a field stops the build before a plug-in could write its flag
  // at the wrong offset.
  static_assert(offsetof(qv_custom_axis_rec, flag) == 8);
  static_assert(offsetof(qv_custom_axis_rec, unused) == 16);
}

TEST_F(ProgItrAxesApi, ToolRulesNeedACompleteToolAndAWorkPieceOfTheMachine) {
  MakeMillTool(5, 1, 1);
  SetToolStatus(6, 1);  // in the list, not complete
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule(handle_, 5, 1), 0);
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule(handle_, 5, 1), -2) << "already there";
  ASSERT_EQ(Rules().size(), 1u);
  // The leading 6 marks a tool rule and is not tool 6; then come the tool number, a 0 where a
  // turret rule has its position, and the work piece.
  EXPECT_EQ(Rules()[0], (IncidentalRule{6, 5, 0, 1}));
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule(handle_, 6, 1), -2) << "tool not complete";
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule(handle_, 9, 1), -2) << "tool not in use";
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule(handle_, 5, 7), -2) << "no such work piece";
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule(handle_, 5, 0), -2);
  // The tool number is a 16-bit one: 65541 is not tool 5.
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule(handle_, 65541, 1), -2);
  EXPECT_EQ(Rules().size(), 1u);
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule(nullptr, 5, 1), -1);
}

TEST_F(ProgItrAxesApi, TurretRulesNeedATurretGroupAndAPositionInItsRange) {
  const int32_t tg = 1;
  ASSERT_TRUE(TGExists(tg));
  const int32_t lo = GetTGMinToolPos(tg), hi = GetTGMaxToolPos(tg);
  // Two different positions are needed, or adding lo after hi would be refused as a duplicate.
  ASSERT_LT(lo, hi);
  // Added out of order, kept in order.
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule2(handle_, tg, hi, 1), 0);
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule2(handle_, tg, lo, 1), 0);
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule2(handle_, tg, lo, 1), -2);
  ASSERT_EQ(Rules().size(), 2u);
  // Turret rules lead with 5 and hold the turret group and the position, so the two rules here
  // differ in position alone and lo sorts first.
  EXPECT_EQ(Rules()[0], (IncidentalRule{5, tg, lo, 1}));
  EXPECT_EQ(Rules()[1], (IncidentalRule{5, tg, hi, 1}));
  struct Bad {
    int32_t tg, pos, wp;
  };
  // Each row spoils one argument of an acceptable rule, and none repeats a stored rule, so the -2
  // comes from that argument and not from the duplicate check.
  for (const Bad& b : {Bad{tg, lo - 1, 1}, Bad{tg, hi + 1, 1}, Bad{9, lo, 1}, Bad{tg, lo, 5}})
    EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule2(handle_, b.tg, b.pos, b.wp), -2) << b.tg << " " << b.pos << " " << b.wp;
  EXPECT_EQ(Rules().size(), 2u);
  EXPECT_EQ(qv_AddProgItrIncidentalCuttingRule2(nullptr, tg, lo, 1), -1);
}
