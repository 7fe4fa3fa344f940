// Custom axes of the program iterator: registration by name and kind, the look-ups, and what
// clearing and copying the iterator do with them.
#include "machine/progitr/prog_itr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/def/mach_def.h"
#include "machine/tests/workpieces/wp_test_support.h"

using MachTree::AxisNode;

namespace {

class CustomAxes : public wp_test::MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    CMachDef d;
    ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/millturn_2flow.mtk").c_str())) << d.last_error();
    Use(d);
  }
};

}  // namespace

TEST_F(CustomAxes, ANameIsRegisteredOnceWithTheKindAndFlagOfItsFirstRegistration) {
  ProgItr itr;
  struct Case {
    const char* name;
    int32_t kind, flag;
    bool added;
    AxisNode::AxisType type;  // of the node the name holds afterwards
    bool userFlag;
  };
  const Case cases[] = {
      {"U", 1, 0, true, AxisNode::Linear, false},
      {"U", 2, 1, false, AxisNode::Linear, false},  // the second kind and flag are ignored
      {"V", 2, 5, true, AxisNode::Rotary, true},
      {"W", 0, 1, true, AxisNode::Other, true},
      {"X9", 7, 0, true, AxisNode::Other, false},
      {"X", -1, 0, true, AxisNode::Other, false},  // the machine's own X is no custom axis
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddProgItrCustomAxis(itr, c.name, c.kind, c.flag), c.added) << c.name << " " << c.kind;
    const MachTree::AxisNodePtr node = FindProgItrCustomAxis(itr, c.name);
    ASSERT_TRUE(node) << c.name;
    EXPECT_EQ(node->name(), c.name);
    EXPECT_EQ(node->axis_type(), c.type) << c.name << " " << c.kind;
    EXPECT_EQ(node->user_flag, c.userFlag) << c.name;
    EXPECT_EQ(node->id().type, MachTree::NodeID::Custom) << c.name;
    // Posed as its kind: a frame of a linear axis slides, one of a rotary axis turns.
    const MachTree::Node::FrameKind frame = c.type == AxisNode::Linear   ? MachTree::Node::FrameKind::LinearAxis
                                            : c.type == AxisNode::Rotary ? MachTree::Node::FrameKind::RotaryAxis
                                                                         : MachTree::Node::FrameKind::OtherAxis;
    EXPECT_EQ(node->frame_kind(), frame) << c.name;
  }
  const auto& d = itr.get_impl();
  EXPECT_EQ(d.CustomAxes.size(), 5u);
  EXPECT_NE(FindProgItrCustomAxis(itr, "U")->id(), FindProgItrCustomAxis(itr, "V")->id())
      << "each axis made by name has an identity of its own";
  EXPECT_EQ(d.AxisNodes.count("U"), 0u) << "the machine's own axes are kept apart";
  // Names are compared by their bytes: no case folding, no prefix match.
  for (const char* missing : {"u", "", "UU", "V "}) {
    EXPECT_FALSE(FindProgItrCustomAxis(itr, missing)) << missing;
    EXPECT_EQ(FindProgItrCustomAxis(d.CustomAxes, missing), nullptr) << missing;
  }
  EXPECT_EQ(FindProgItrCustomAxis(d.CustomAxes, "V"), FindProgItrCustomAxis(itr, "V").get());
}

TEST_F(CustomAxes, ClearingKeepsThemAndACopyHasItsOwn) {
  ProgItr itr;
  ASSERT_TRUE(AddProgItrCustomAxis(itr, "U", 2, 1));
  const AxisNode* before = FindProgItrCustomAxis(itr, "U").get();
  FindProgItrCustomAxis(itr, "U")->set_state(12.5);
  itr.Clear();
  ASSERT_EQ(FindProgItrCustomAxis(itr, "U").get(), before) << "the axes live as long as the iterator";
  EXPECT_EQ(before->state(), 12.5);

  std::unique_ptr<ProgItr> copy(CloneProgItr(itr));
  const MachTree::AxisNodePtr mine = FindProgItrCustomAxis(*copy, "U");
  ASSERT_TRUE(mine);
  EXPECT_NE(mine.get(), before);
  EXPECT_EQ(mine->axis_type(), AxisNode::Rotary);
  EXPECT_TRUE(mine->user_flag);
  EXPECT_EQ(mine->state(), 12.5);
  mine->set_state(40);
  EXPECT_EQ(before->state(), 12.5) << "setting the copy's axis leaves the source's alone";
  EXPECT_FALSE(AddProgItrCustomAxis(*copy, "U", 1, 0));
}
