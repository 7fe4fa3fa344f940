// The machine-simulation slot and the removal of named callbacks as plug-ins reach them.
#include <gtest/gtest.h>

#include "plugins/api/qv_plugin.h"
#include "services/plugin_registries.h"

namespace {

void First() {}
void Second() {}

TEST(CallbackApi, TheMachineSimulationSlotKeepsOneProcedureUnderTypeZero) {
  void* first = reinterpret_cast<void*>(&First);
  void* second = reinterpret_cast<void*>(&Second);
  ASSERT_EQ(qv_SetMachineSimCallBack(0, first), 0);
  void* got = nullptr;
  ASSERT_EQ(qv_GetMachineSimCallBack(0, &got), 0);
  EXPECT_EQ(got, first);
  // Another type is refused and the stored one stays.
  for (int32_t type : {1, -1, 7}) EXPECT_EQ(qv_SetMachineSimCallBack(type, second), -1) << type;
  ASSERT_EQ(qv_GetMachineSimCallBack(0, &got), 0);
  EXPECT_EQ(got, first);
  // A second one replaces it.
  ASSERT_EQ(qv_SetMachineSimCallBack(0, second), 0);
  ASSERT_EQ(qv_GetMachineSimCallBack(0, &got), 0);
  EXPECT_EQ(got, second);
  ClearMachineSimCallback(0);
}

TEST(CallbackApi, ANamedCallbackIsRemovedOnlyByItsExactName) {
  ResetPluginRegistries();
  ASSERT_EQ(qv_AddNamedCallback("LoadITData", First), 0);
  EXPECT_EQ(qv_RemoveNamedCallback(""), -1);
  EXPECT_EQ(qv_RemoveNamedCallback(nullptr), -1);
  EXPECT_EQ(qv_RemoveNamedCallback("loaditdata"), -2);  // letter case counts
  EXPECT_EQ(qv_RemoveNamedCallback("LoadITData "), -2);
  qv_named_callback_proc proc = nullptr;
  ASSERT_EQ(qv_GetNamedCallback("LoadITData", &proc), 0);
  ASSERT_EQ(qv_RemoveNamedCallback("LoadITData"), 0);
  EXPECT_EQ(qv_GetNamedCallback("LoadITData", &proc), -1);
  EXPECT_EQ(qv_RemoveNamedCallback("LoadITData"), -2);
  ResetPluginRegistries();
}

}  // namespace
