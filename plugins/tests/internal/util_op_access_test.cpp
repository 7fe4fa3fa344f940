// The utility dialog's record side over real lathe utility processes with the standard layouts
// registered at start-up: what is edited lands in the process's custom data under its name.
#include "plugins/internal/util_op_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/custom_fields.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "document/tests/ops_fixture.h"
#include "machine/def/mach_queries.h"
#include "services/custom_op_registries.h"
#include "ui/dialogs/util_dlog_layout.h"

namespace {

class UtilOpAccessTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    savedOpen_ = rPart.open;
    rPart.open = 1;
    CustomDataDescriptors::ClearAll();
    ASSERT_EQ(RegisterStdUtilOpDescriptors(), 38);
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    CMachDef def;
    std::snprintf(def.machine_name, sizeof def.machine_name, "%s", "Mill Turn");
    SetCurrentMachineDef(def);
    RemovePartCustomData("MRK last util op name, 'Mill Turn'");
  }
  void TearDown() override {
    RemovePartCustomData("MRK last util op name, 'Mill Turn'");
    CustomDataDescriptors::ClearAll();
    SetCurrentMachineDef(CMachDef{});
    rPart.open = savedOpen_;
    OpsTest::TearDown();
  }
  static void MakeProcess(int16_t n, const std::string& name) {
    trOpInfo info = Info(1, 4, uint8_t(n));
    info.setCustomName(name.c_str());
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessOpInfo(n, info);
    SetProcessTool(n, 1);
  }
  // A value read straight from the block at the layout's offset: the dialog's own reading is
  // not the judge of what it wrote.
  template <typename T>
  static T Raw(int16_t n, const char* field) {
    int32_t type = 0, offset = 0, length = 0;
    EXPECT_TRUE(CustomDataDescriptors::GetFieldInfo(GetProcessCustomName(n).c_str(), field, &type, &offset, &length))
        << field;
    std::vector<uint8_t> block(size_t(GetProcessCustomDataSize(n)));
    if (block.empty()) return T{};
    GetProcessCustomData(n, block.data());
    T v{};
    EXPECT_LE(size_t(offset) + sizeof v, block.size()) << field;
    if (size_t(offset) + sizeof v <= block.size()) std::memcpy(&v, block.data() + offset, sizeof v);
    return v;
  }
  uint8_t savedOpen_ = 0;
};

TEST_F(UtilOpAccessTest, ABarFeedLoadingKeepsWhatTheDialogEdits) {
  MakeProcess(4, UtilStdDescriptorName("LoadSpindleBarFeed"));
  std::unique_ptr<UtilOpAccess> a = MakeUtilOpAccess(4, false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Action(), 0);
  EXPECT_EQ(a->Device(), 2);
  UtilDlogModel m(*a);
  m.Layout();
  ASSERT_EQ(m.Shown().params.size(), 6u);  // SpindleSpeed ZClearance XPosition FeedRate ZInitialFacePos Time
  ASSERT_TRUE(m.EditRow(0, 1500));
  ASSERT_TRUE(m.EditRow(3, 0.012));
  ASSERT_TRUE(m.ToggleState(UtilStateIndex("SpindleOn")));
  EXPECT_EQ(Raw<double>(4, "SpindleSpeed"), 1500);
  EXPECT_EQ(Raw<double>(4, "FeedRate"), 0.012);
  EXPECT_EQ(Raw<int32_t>(4, "SpindleOn"), 1);
  EXPECT_EQ(Raw<int32_t>(4, "Forward"), 0);
  // New data works in the first flow until another is chosen.
  EXPECT_EQ(Raw<int32_t>(4, "UserFlow"), 1);
  // Bound again, as the dialog's next opening would, it shows the same values.
  std::unique_ptr<UtilOpAccess> again = MakeUtilOpAccess(4, false);
  ASSERT_NE(again, nullptr);
  UtilDlogModel m2(*again);
  m2.Layout();
  EXPECT_EQ(m2.RowText(0, false), "1500.000");
  EXPECT_TRUE(m2.RowEnabled(0));
}

TEST_F(UtilOpAccessTest, AChangedActionRenamesTheProcessAndDropsItsTool) {
  MakeProcess(5, UtilStdDescriptorName("TailstockIn"));
  std::unique_ptr<UtilOpAccess> a = MakeUtilOpAccess(5, false);
  ASSERT_NE(a, nullptr);
  UtilDlogModel m(*a);
  m.Layout();
  ASSERT_TRUE(m.ChooseAction(8));
  EXPECT_EQ(GetProcessCustomName(5), UtilStdDescriptorName("CatcherIn"));
  EXPECT_EQ(GetProcessTool(5), 0);
  ASSERT_TRUE(m.EditRow(1, 2.5));  // XPosition of the catcher's rows
  EXPECT_EQ(Raw<double>(5, "XPosition"), 2.5);
  // Move Toolgroup moves the tool: the tool given again stays.
  ASSERT_TRUE(m.ChooseAction(11));
  EXPECT_EQ(Raw<int32_t>(5, "MovesTool"), 1);
  SetProcessTool(5, 1);
  EXPECT_EQ(GetProcessTool(5), 1);
}

TEST_F(UtilOpAccessTest, ARecordWithoutUtilityDataDoesNotBind) {
  EXPECT_EQ(MakeUtilOpAccess(9, false), nullptr);  // no such process
  EXPECT_EQ(MakeUtilOpAccess(0, true), nullptr);
}

}  // namespace
