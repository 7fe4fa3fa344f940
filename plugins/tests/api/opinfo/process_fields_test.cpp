// The process numbering: processes of the list by number, an operation's stored process item or
// its own record read as a process (with the -11, -12 and -13 resolutions and the current CSs
// put back), and the five-axis drill values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/custom_data.h"
#include "platform/modules.h"
#include "document/custom_fields.h"
#include "document/part_io.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/opinfo/opinfo_fixture.h"
#include "services/custom_op_registries.h"

namespace opinfotest {
namespace {

constexpr int16_t kGroup = 5;
constexpr int32_t kSpeed = 213;  // the spindle speed in the process numbering (the double at 65)

class ProcessFieldsTest : public OpInfoTest {
 protected:
  void SetUp() override {
    OpInfoTest::SetUp();
    savedOpen_ = rPart.open;
    rPart.open = 1;
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    trOpInfo pocket = CaseRecord(OpCases()[size_t(Op("mill pocket depth 0") - 1)]);
    pocket.set(OpInfoField<double>{65}, 1200.0);
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessOpInfo(1, pocket);
    SetProcessTool(1, 1);
    // The pocket operation was made from item 3 of group 5, stored second.
    op_ = Op("mill pocket depth 0");
    SetOpProcessID(op_, kGroup);
    SetOpProcessItem(op_, 3);
    Put(op_, 65, 1500.0);
    std::string items;
    for (const int16_t item : {int16_t(2), int16_t(3)}) {
      StoredProcess p;
      p.number = item;
      p.item = item;
      p.info = pocket;
      p.info.set(OpInfoField<double>{65}, 900.0 + item);
      std::string bytes(kStoredProcessSize, '\0');
      EncodeStoredProcess(p, reinterpret_cast<uint8_t*>(bytes.data()));
      items += bytes;
    }
    PutPartRes("prcs", kGroup, items);
  }
  void TearDown() override {
    CustomDataDescriptors::ClearAll();
    DisposeProcessList();
    DisposeProcessGroups();
    rPart.open = savedOpen_;
    OpInfoTest::TearDown();
  }

  // The spindle speed of the second stored item, as the loaded resource holds it.
  double StoredItemSpeed() {
    Handle h = GetDocResCk(FourCC("prcs"), kGroup);
    if (!h || !*h) return -1;
    trOpInfo info;
    std::memcpy(&info, *h + kStoredProcessSize + (kStoredProcessSize - kOpInfoSize), sizeof info);
    return info.get(OpInfoField<double>{65});
  }

  int16_t op_ = 0;
  uint8_t savedOpen_ = 0;
};

TEST_F(ProcessFieldsTest, AProcessIsReadAndChangedInTheProcessNumbering) {
  double v[8] = {};
  ASSERT_EQ(qv_GetProcInfoD(1, kSpeed, v), 0);
  EXPECT_DOUBLE_EQ(v[0], 1200.0);
  const double speed = 1750.0;
  ASSERT_EQ(qv_SetProcInfoD(1, kSpeed, &speed), 0);
  EXPECT_DOUBLE_EQ(ProcessOpInfo(1).get(OpInfoField<double>{65}), 1750.0);
  // Process numbers of no complete process.
  EXPECT_EQ(qv_GetProcInfoD(2, kSpeed, v), -1);
  EXPECT_EQ(qv_GetProcInfoD(0, kSpeed, v), -1);
  EXPECT_EQ(qv_GetProcInfoD(100, kSpeed, v), -1);
}

TEST_F(ProcessFieldsTest, TheToolOfAProcessAnswersWhateverItsStatus) {
  SetProcessStatus(1, 1);
  int32_t tool = 0;
  EXPECT_EQ(qv_GetProcInfoI(1, 20, &tool), 0);
  EXPECT_EQ(tool, 1);
  int32_t other = 0;
  EXPECT_EQ(qv_GetProcInfoI(1, 21, &other), -1);
  SetProcessStatus(1, 2);
  const int32_t none = 0;
  ASSERT_EQ(qv_SetProcInfoI(1, 20, &none), 0);
  EXPECT_EQ(GetProcessTool(1), 0);
  const int32_t missing = 42;  // no such tool: tools above 0 exist only when their status says so
  SetOpServiceHooks([] {
    OpServiceHooks h = GetOpServiceHooks();
    h.getToolStatus = [](int32_t t) { return t == 42 ? 0 : 2; };
    return h;
  }());
  EXPECT_EQ(qv_SetProcInfoI(1, 20, &missing), -1);
  const int32_t usable_field = 430;
  int32_t usable = -1;
  EXPECT_EQ(qv_GetProcInfoI(1, usable_field, &usable), 0);
  EXPECT_EQ(usable, 1);
  EXPECT_EQ(qv_SetProcInfoI(1, usable_field, &none), -1);
}

TEST_F(ProcessFieldsTest, AnOperationsStoredItemIsChangedInPlaceForTheNextRegeneration) {
  double v[8] = {};
  ASSERT_EQ(qv_GetOpProcInfoD(op_, 1, kSpeed, v), 0);
  EXPECT_DOUBLE_EQ(v[0], 903.0);
  const double speed = 1750.0;
  ASSERT_EQ(qv_SetOpProcInfoD(op_, 1, kSpeed, &speed), 0);
  EXPECT_DOUBLE_EQ(StoredItemSpeed(), 1750.0);
  EXPECT_DOUBLE_EQ(Get(op_, 65), 1500.0);  // the operation itself is unchanged
  int32_t listClass = 0;
  EXPECT_EQ(qv_GetOpProcInfoI(op_, 1, 402, &listClass), 0);
  EXPECT_NE(listClass, 0);
  int32_t tool = 0;
  EXPECT_EQ(qv_GetOpProcInfoI(op_, 1, 20, &tool), 0);
  EXPECT_EQ(tool, 1);
}

TEST_F(ProcessFieldsTest, SourceZeroIsTheOperationsOwnRecordEvenWithoutItsStoredProcess) {
  double v[8] = {};
  ASSERT_EQ(qv_GetOpProcInfoD(op_, 0, kSpeed, v), 0);
  EXPECT_DOUBLE_EQ(v[0], 1500.0);
  ASSERT_EQ(qv_GetOpProcInfoD(op_, 256, kSpeed, v), 0);  // only the low byte counts
  EXPECT_DOUBLE_EQ(v[0], 1500.0);
  const double speed = 1650.0;
  ASSERT_EQ(qv_SetOpProcInfoD(op_, 0, kSpeed, &speed), 0);
  EXPECT_DOUBLE_EQ(Get(op_, 65), 1650.0);
  UseResFile(partRef_);
  Handle h = Get1Resource(FourCC("prcs"), kGroup);
  ASSERT_NE(h, nullptr);
  RemoveResource(h);
  DisposeHandle(h);
  EXPECT_EQ(qv_GetOpProcInfoD(op_, 0, kSpeed, v), 0);
  EXPECT_DOUBLE_EQ(v[0], 1650.0);
  EXPECT_EQ(qv_GetOpProcInfoD(op_, 1, kSpeed, v), -12);
}

TEST_F(ProcessFieldsTest, TheResolutionsFailWithTheirCodes) {
  double v[8] = {};
  SetOpProcessItem(op_, 7);  // no item 7 in the group
  EXPECT_EQ(qv_GetOpProcInfoD(op_, 1, kSpeed, v), -13);
  SetOpProcessItem(op_, 3);
  rPart.open = 0;
  EXPECT_EQ(qv_GetOpProcInfoD(op_, 1, kSpeed, v), -11);
  rPart.open = 1;
  EXPECT_EQ(qv_GetOpProcInfoD(0, 0, kSpeed, v), -1);
}

// The custom name goes into the stored item the operation was made from (the name field at
// byte 141 of the second item), never into the operation's own record or the other item.
TEST_F(ProcessFieldsTest, AnOperationsProcessNameIsWrittenIntoItsStoredItem) {
  auto itemName = [&](size_t item) {
    Handle h = GetDocResCk(FourCC("prcs"), kGroup);
    if (!h || !*h) return std::string("<missing>");
    const char* at = *h + item * kStoredProcessSize + 141;
    return std::string(at, strnlen(at, 256));
  };
  trOpInfo before;
  GetOpInfo(&before, op_);
  ASSERT_EQ(qv_SetOpProcCustomName(op_, "Face roughing"), 0);
  EXPECT_EQ(itemName(1), "Face roughing");
  EXPECT_EQ(itemName(0), "");
  trOpInfo after;
  GetOpInfo(&after, op_);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the operation is not changed";

  const std::string longName(300, 'n');
  ASSERT_EQ(qv_SetOpProcCustomName(op_, longName.c_str()), 0);
  EXPECT_EQ(itemName(1), std::string(255, 'n'));
  Handle h = GetDocResCk(FourCC("prcs"), kGroup);
  ASSERT_TRUE(h && *h);
  EXPECT_EQ(uint8_t((*h)[kStoredProcessSize + 141 + 255]), 0) << "the name ends inside its field";

  // Every failed resolution is -1 and writes nothing.
  const std::string stored = itemName(1);
  EXPECT_EQ(qv_SetOpProcCustomName(op_, nullptr), -1);
  EXPECT_EQ(qv_SetOpProcCustomName(0, "x"), -1);
  EXPECT_EQ(qv_SetOpProcCustomName(16001, "x"), -1);
  SetOpProcessItem(op_, 7);  // no such item in the group
  EXPECT_EQ(qv_SetOpProcCustomName(op_, "x"), -1);
  SetOpProcessItem(op_, 3);
  rPart.open = 0;
  EXPECT_EQ(qv_SetOpProcCustomName(op_, "x"), -1);
  rPart.open = 1;
  EXPECT_EQ(itemName(1), stored);
  SetOpProcessID(op_, 9);  // a group the part does not hold
  EXPECT_EQ(qv_SetOpProcCustomName(op_, "x"), -1);
}

TEST_F(ProcessFieldsTest, TheCurrentCoordinateSystemsAreThoseOfBeforeTheCall) {
  SetCurOpCS(7);
  SetCurPathCS(0);
  double v[8] = {};
  for (const int32_t source : {0, 1}) {
    qv_GetOpProcInfoD(op_, source, kSpeed, v);
    EXPECT_EQ(GetCurOpCS(), 7);
    EXPECT_EQ(GetCurPathCSSetting(), 0);
  }
  SetOpProcessItem(op_, 7);
  EXPECT_EQ(qv_GetOpProcInfoD(op_, 1, kSpeed, v), -13);
  EXPECT_EQ(GetCurOpCS(), 7);
  EXPECT_EQ(GetCurPathCSSetting(), 0);
}

TEST_F(ProcessFieldsTest, TheFiveAxisDrillValuesOfAFiveAxisDrillOperation) {
  const int16_t op = Op("mill surface");
  trOpInfo info = Record(op);
  info.setCustomName(k5AxisTypeName);
  SetOpInfo(op, info);
  const char* names[] = {"CycleType", "Dwell"};
  const int32_t types[] = {0, 0}, offsets[] = {0, 4}, lengths[] = {4, 8};
  ASSERT_TRUE(CustomDataDescriptors::Set(k5AxisDrillStream, 2, names, types, offsets, lengths));
  uint8_t stream[12] = {};
  const int32_t cycle = 3;
  const double dwell = 0.5;
  std::memcpy(stream, &cycle, 4);
  std::memcpy(stream + 4, &dwell, 8);
  SetOpCustomDataEx(op, k5AxisDrillStream, 12, stream);
  int32_t i = 0;
  double d = 0;
  EXPECT_EQ(qv_GetOp5AxisDrillInfoI(op, 11, &i), 0);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(qv_GetOp5AxisDrillInfoD(op, 32, &d), 0);
  EXPECT_EQ(d, 0.5);
  EXPECT_EQ(qv_GetOp5AxisDrillInfoI(op, 21, &i), -3);
  EXPECT_EQ(qv_GetOp5AxisDrillInfoD(op, 21, &d), -2);  // no "PeckDepth" entry
  EXPECT_EQ(qv_GetOp5AxisDrillInfoD(Op("mill drill"), 32, &d), -1);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The test plug-in reads and changes the fields through the exported functions only; what it is
// answered equals the golden file.
TEST_F(ProcessFieldsTest, ThePlugInsScenariosAreAnsweredThroughTheExportsAlone) {
  const std::string record = dir_ + "answers.txt";
  setenv("KV_PLUGIN_RECORD", record.c_str(), 1);
  ModuleRef module = LoadModule(std::string(KV_TEST_PLUGIN_DIR) + "opfields_probe.so");
  ASSERT_NE(module, nullptr) << LastModuleError();
  auto dispatch = ModuleEntry<int32_t (*)(int32_t)>(module, "dispatch");
  ASSERT_NE(dispatch, nullptr);
  for (const int32_t code : {1, 2, 3, 4}) EXPECT_EQ(dispatch(code), 0) << code;
  EXPECT_EQ(dispatch(99), -1);
  FreeModule(module);
  unsetenv("KV_PLUGIN_RECORD");
  EXPECT_EQ(ReadAll(record), ReadAll(KV_OPFIELDS_GOLDEN));
}

}  // namespace
}  // namespace opinfotest
