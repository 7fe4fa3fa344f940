/*
 * Exercises two process-wide registries through their static functions: callbacks kept by name and
 * event number, and field layouts kept by name. The fixture empties both and lowers the
 * message-loop flag before and after each test, so nothing carries over. Callback tests register
 * one of two plain functions, then ask Get, IsUnregistered or Invoke about it; descriptor tests
 * define a layout with Set and read it back by field name or index.
 */
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Keeps the flag value that First displaced, so a test can tell what the flag was during the call;
// -1 until First has run.
int32_t gSeenLoop = -1;
int32_t First(int32_t a, int64_t b) {
  // The setter returns the previous value, so raising the flag here also reads what Invoke had
  // set.
  gSeenLoop = qv_SetInWinMsgLoop(1);
  return a + int32_t(b);
}
int32_t Second(int32_t, int64_t) { return 99; }

class CustomOpRegistries : public ::testing::Test {
 protected:
  void SetUp() override {
    CustomOpEventCallbacks::ClearAll();
    CustomDataDescriptors::ClearAll();
    qv_SetInWinMsgLoop(0);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(CustomOpRegistries, FirstRegistrationKeepsTheSlot) {
  EXPECT_TRUE(CustomOpEventCallbacks::Register("Probe", 5, First));
  EXPECT_FALSE(CustomOpEventCallbacks::Register("Probe", 5, Second));
  EXPECT_EQ(CustomOpEventCallbacks::Get("Probe", 5), &First);
  EXPECT_FALSE(CustomOpEventCallbacks::IsUnregistered("Probe"));
  EXPECT_TRUE(CustomOpEventCallbacks::IsUnregistered("probe"));  // case counts
}

TEST_F(CustomOpRegistries, ClearingTheLastSlotRemovesTheName) {
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Probe", 5, First));
  ASSERT_TRUE(CustomOpEventCallbacks::Register("Probe", 9, Second));
  // Slot 9 still holds Second, so the name has to survive this call.
  CustomOpEventCallbacks::Clear("Probe", 5);
  EXPECT_FALSE(CustomOpEventCallbacks::IsUnregistered("Probe"));
  CustomOpEventCallbacks::Clear("Probe", 9);
  EXPECT_TRUE(CustomOpEventCallbacks::IsUnregistered("Probe"));
  CustomOpEventCallbacks::Clear("Nobody", 3);  // no error
}

TEST_F(CustomOpRegistries, RefusesLongNamesAndEventsOutside) {
  EXPECT_TRUE(CustomOpEventCallbacks::Register(std::string(255, 'a').c_str(), 0, First));
  EXPECT_FALSE(CustomOpEventCallbacks::Register(std::string(256, 'a').c_str(), 0, First));
  EXPECT_FALSE(CustomOpEventCallbacks::Register("Probe", 41, First));
  EXPECT_FALSE(CustomOpEventCallbacks::Register("Probe", -1, First));
}

TEST_F(CustomOpRegistries, InvokeCallsWithTheLoopFlagAndRestoresIt) {
  ASSERT_TRUE(CustomOpEventCallbacks::Register("", 9, First));
  // -5 is neither the sum 4 + 3 = 7 nor the 0 stored for an empty slot, so both writes show.
  int32_t result = -5;
  EXPECT_TRUE(CustomOpEventCallbacks::Invoke("", 9, 4, 3, &result));
  EXPECT_EQ(result, 7);
  EXPECT_EQ(gSeenLoop, 1);
  // Reads the flag by setting it: 0 means Invoke put back the value from SetUp, although First had
  // set 1.
  EXPECT_EQ(qv_SetInWinMsgLoop(0), 0);
  result = -5;
  EXPECT_FALSE(CustomOpEventCallbacks::Invoke("", 10, 4, 3, &result));  // empty slot
  EXPECT_EQ(result, 0);
}

TEST_F(CustomOpRegistries, DescriptorFirstDefinitionWinsAndNamesIgnoreCase) {
  const char* names[] = {"Depth", "MovesTool"};
  const int32_t types[] = {1, 2}, offsets[] = {0, 8}, lengths[] = {8, 4};
  EXPECT_TRUE(CustomDataDescriptors::Set("Probe", 2, names, types, offsets, lengths));
  const char* other[] = {"Other"};
  // The refused Set must leave the two-field layout in force; the lookups below depend on it.
  EXPECT_FALSE(CustomDataDescriptors::Set("Probe", 1, other, types, offsets, lengths));
  int32_t type = 0, offset = 0, length = 0;
  ASSERT_TRUE(CustomDataDescriptors::GetFieldInfo("Probe", "movestool", &type, &offset, &length));
  EXPECT_EQ(type, 2);
  EXPECT_EQ(offset, 8);
  EXPECT_EQ(length, 4);
  // Depth takes bytes 0 to 7 and MovesTool bytes 8 to 11, hence 12.
  uint8_t block[12] = {};
  const int32_t v = 0x01020304;
  ASSERT_TRUE(CustomDataDescriptors::WriteField("Probe", "MOVESTOOL", block, &v));
  int32_t back = 0;
  ASSERT_TRUE(CustomDataDescriptors::ReadField("Probe", "MovesTool", block, &back));
  EXPECT_EQ(back, v);
  EXPECT_FALSE(CustomDataDescriptors::ReadField("Probe", "Missing", block, &back));
  EXPECT_FALSE(CustomDataDescriptors::ReadField("", "Depth", block, &back));
}

TEST_F(CustomOpRegistries, DescriptorCountsAndIndexes) {
  EXPECT_TRUE(CustomDataDescriptors::Set("Empty", 0, nullptr, nullptr, nullptr, nullptr));
  int32_t count = -1;
  EXPECT_EQ(CustomDataDescriptors::FieldCount("Empty", &count), 0);
  EXPECT_EQ(count, 0);
  const char* names[] = {"A"};
  const int32_t types[] = {7}, offsets[] = {4}, lengths[] = {0};
  // A layout without fields does not hold its name against a later Set, unlike one that has
  // fields.
  EXPECT_TRUE(CustomDataDescriptors::Set("Empty", 1, names, types, offsets, lengths));  // filled
  int32_t hasLength = -1;
  EXPECT_EQ(CustomDataDescriptors::FieldAt("Empty", 0, nullptr, nullptr, nullptr, &hasLength), 0);
  EXPECT_EQ(hasLength, 0);
  // -2 means an index outside the fields, while an unknown name gives -1.
  EXPECT_EQ(CustomDataDescriptors::FieldAt("Empty", 1, nullptr, nullptr, nullptr, nullptr), -2);
  EXPECT_EQ(CustomDataDescriptors::FieldAt("Empty", -1, nullptr, nullptr, nullptr, nullptr), -2);
  EXPECT_EQ(CustomDataDescriptors::FieldCount("Nobody", &count), -1);
  EXPECT_EQ(count, 0);
  CustomDataDescriptors::Clear("Nobody");
  CustomDataDescriptors::Clear("Empty");
  EXPECT_EQ(CustomDataDescriptors::FieldCount("Empty", &count), -1);
}

}  // namespace
