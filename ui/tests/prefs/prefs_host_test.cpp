// The preferences module's registration and messages: the module found by its file name among
// the loaded plug-ins, the callback and menu text messages, the request types it makes from
// inside its getinfo, and a program with no module.
#include <gtest/gtest.h>

#include "ui/tests/prefs/prefs_data_fixture.h"

namespace prefstest {
namespace {

TEST(PrefsPlugInPath, TheFileNameMustStartThePathOrFollowASeparator) {
  struct Case {
    const char* path;
    bool accepted;
  };
  for (const Case& c : {Case{"/opt/kv/Plugins/settingsui.so", true}, Case{"/opt/kv/Plugins/SETTINGSUI.SO", true},
                        Case{"C:\\kv\\Plugins\\SettingsUI.so", true}, Case{"settingsui.so", true},
                        Case{"/opt/kv/Plugins/xsettingsui.so", false},
                        // Only the first occurrence is examined.
                        Case{"/opt/xsettingsui.so/settingsui.so", false}, Case{"/opt/kv/settingsui.dll", false},
                        Case{"/opt/kv/settings.so", false}, Case{"", false}})
    EXPECT_EQ(IsPrefsPlugInPath(c.path), c.accepted) << c.path;
}

std::string gMenuText;
int gMenuCalls = 0;

TEST_F(PrefsDataTest, RegistrationFindsTheModuleSendsTheCallbackThenAsksForItsMenuText) {
  gMenuText.clear();
  gMenuCalls = 0;
  PrefsDataHooks hooks;
  hooks.replacePrefsMenuItem = [](const char* text) {
    gMenuText = text;
    ++gMenuCalls;
  };
  SetPrefsDataHooks(hooks);
  // A longer file name before the module's name is refused; the capital letters after a '/' are
  // the module.
  InstallLookup({"/opt/kv/Plugins/xsettingsui.so", "/opt/kv/Plugins/other.so", "/opt/kv/Plugins/SETTINGSUI.SO"}, 2);
  ResetPrefsDataForTests();
  CPrefsData* data = GetPrefsData();
  EXPECT_EQ(data, GetPrefsData());
  ASSERT_EQ(data->plugInNumber, -1);
  EXPECT_EQ(RegisterPrefsPlugIn(data), 0);
  EXPECT_EQ(data->plugInNumber, 2);
  EXPECT_STREQ(TheModule().log(), "4096 4102");
  EXPECT_EQ(gMenuCalls, 1);
  EXPECT_EQ(gMenuText, "Settings from the module...");
  EXPECT_TRUE(TheLookup().otherCalls.empty());
  // The module's answer comes back through the host.
  EXPECT_EQ(CallPrefsPlugInGetInfo(data, kPrefsMsgChanged, 0, nullptr), 7);
  EXPECT_STREQ(TheModule().log(), "4096 4102 4103");
}

TEST_F(PrefsDataTest, WithoutTheModuleNothingIsSentAndTheMenuKeepsItsText) {
  gMenuCalls = 0;
  PrefsDataHooks hooks;
  hooks.replacePrefsMenuItem = [](const char*) { ++gMenuCalls; };
  SetPrefsDataHooks(hooks);
  InstallLookup({"/opt/kv/Plugins/xsettingsui.so", "/opt/kv/settingsui.dll"}, -1);
  ResetPrefsDataForTests();
  CPrefsData* data = GetPrefsData();
  EXPECT_EQ(RegisterPrefsPlugIn(data), 0);
  EXPECT_EQ(data->plugInNumber, -1);
  for (int32_t code : {kPrefsMsgOpen, kPrefsMsgChanged, kPrefsMsgShutdown, kPrefsMsgDisplay})
    EXPECT_EQ(CallPrefsPlugInGetInfo(data, code, 0, nullptr), 0) << code;
  char text[256] = "kept";
  EXPECT_FALSE(GetPrefsMenuText(data, text));
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(gMenuCalls, 0);
  EXPECT_TRUE(TheLookup().otherCalls.empty());
  EXPECT_STREQ(TheModule().log(), "");
}

TEST_F(PrefsDataTest, EveryRequestTypeFromInsideTheModuleAnswersZero) {
  std::vector<uint8_t> part(32, 0xEE), machining(49, 0xEE), query(12, 0);
  char answer[16] = {};
  PutLe32(query, 0, int32_t(sizeof answer));
  const uint64_t address = reinterpret_cast<uintptr_t>(answer);
  for (int i = 0; i < 8; ++i) query[size_t(4 + i)] = uint8_t(address >> (8 * i));
  const std::string log = Drive({{kPrefsGetPage, 3, part.data()},
                                 {kPrefsSetPage, 2, machining.data()},
                                 {kPrefsAction, 9999, nullptr},
                                 {kPrefsQuery, kPrefsQueryVersion, query.data()},
                                 {4101, 77, nullptr},
                                 {kPrefsEndEditing, 0, nullptr},
                                 {4321, 1, nullptr}});
  EXPECT_EQ(log, "4104 4097:0 4098:0 4099:0 4100:0 4101:0 4105:0 4321:0");
  EXPECT_DOUBLE_EQ(LeDouble(part, 0), 0.001);
  EXPECT_STREQ(answer, kPrefsQueryAnswer);
}

}  // namespace
}  // namespace prefstest
