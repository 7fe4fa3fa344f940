// A process's custom data read as one value set: the two codes at its head and its named
// integer values, loaded only for a process that exists with a described custom type.
#include "document/processes/process_custom_data.h"

#include "document/custom_fields.h"
#include "document/tests/ops_fixture.h"
#include "services/custom_op_registries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class ProcessCustomDataTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    CustomDataDescriptors::ClearAll();
    InitProcessList();
    // Code words at 0 and 4, then "MachineMode" (4 bytes at 8) and "Depth" (8 bytes at 12).
    const char* names[] = {"Kind", "Option", "MachineMode", "Depth", "Beyond"};
    const int32_t types[] = {2, 2, 2, 1, 2}, offsets[] = {0, 4, 8, 12, 40}, lengths[] = {4, 4, 4, 8, 4};
    ASSERT_TRUE(CustomDataDescriptors::Set("Util type", 5, names, types, offsets, lengths));
  }
  void TearDown() override {
    CustomDataDescriptors::ClearAll();
    DisposeProcessList();
    DisposeProcessGroups();
    OpsTest::TearDown();
  }
  static void Process(int16_t n, const char* type, std::vector<uint8_t> block) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessOpInfo(n, Info(1, 4));
    if (type) SetProcessCustomName(n, type);
    if (!block.empty()) SetProcessCustomData(n, int32_t(block.size()), block.data());
  }
  static std::vector<uint8_t> Block(int32_t first, int32_t second, int32_t mode) {
    std::vector<uint8_t> b(20, 0);
    std::memcpy(b.data(), &first, 4);
    std::memcpy(b.data() + 4, &second, 4);
    std::memcpy(b.data() + 8, &mode, 4);
    return b;
  }
};

TEST_F(ProcessCustomDataTest, LoadsTheCodesAndTheNamedIntegers) {
  Process(3, "Util type", Block(14, 6, 3));
  const ProcessCustomData data(3);
  ASSERT_TRUE(data.IsValid());
  EXPECT_EQ(data.FirstCode(), 14);
  EXPECT_EQ(data.SecondCode(), 6);
  int32_t v = -1;
  EXPECT_TRUE(data.GetInt("MachineMode", &v));
  EXPECT_EQ(v, 3);
  v = -1;
  EXPECT_FALSE(data.GetInt("Depth", &v)) << "an 8-byte field is no integer";
  EXPECT_FALSE(data.GetInt("Beyond", &v)) << "a field past the block is not read";
  EXPECT_FALSE(data.GetInt("Missing", &v));
  EXPECT_EQ(v, -1);
}

TEST_F(ProcessCustomDataTest, NotValidWithoutAProcessTypeDescriptionOrCodes) {
  Process(1, nullptr, Block(14, 0, 1));              // no custom type
  Process(2, "Undescribed", Block(14, 0, 1));        // no description for the type
  Process(4, "Util type", {});                       // no data
  Process(5, "Util type", std::vector<uint8_t>(7));  // too short for the two codes
  for (int16_t n : {int16_t(0), int16_t(1), int16_t(2), int16_t(4), int16_t(5), int16_t(6),
                    int16_t(100), int16_t(-7)}) {
    const ProcessCustomData data(n);
    EXPECT_FALSE(data.IsValid()) << "process " << n;
    int32_t v = 42;
    EXPECT_FALSE(data.GetInt("MachineMode", &v));
    EXPECT_EQ(v, 42);
  }
}

}  // namespace
