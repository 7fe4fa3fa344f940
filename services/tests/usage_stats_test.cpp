#include "services/usage_stats.h"

#include "platform/settings.h"
#include "services/run_mode.h"
#include "services/system_report.h"
#include "services/ticks.h"
#include "svc_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char kUsageKey[] = "Software\\Marsk\\Korvanex\\";
constexpr char kUpdatesKey[] = "Software\\Korvanex\\Updates";

// The usage-statistics component as a plug-in would register it.
bool gHasConsent = true, gHasRecorder = true, gHasSend = true;
int32_t gConsentAnswer = 1;
int gAsked = 0, gSent = 0;
std::vector<std::string> gRows;
std::vector<int32_t> gFileEvents;
std::vector<void (*)()> gIdle;
int gPluginLookups = 0;
int32_t gPluginPosition = -1;

void Consent(int32_t* answer) {
  ++gAsked;
  EXPECT_EQ(*answer, 1);  // 1 on entry
  *answer = gConsentAnswer;
}
void Recorder(int16_t c, const char* name, const char* value) {
  gRows.push_back(std::to_string(c) + "|" + name + "|" + value);
}
void Send() { ++gSent; }

int32_t Named(const char* name, void** proc) {
  const std::string n = name;
  if (n == "QVUserStatsUI" && gHasConsent) *proc = reinterpret_cast<void*>(Consent);
  else if (n == "QVUserStats" && gHasRecorder) *proc = reinterpret_cast<void*>(Recorder);
  else if (n == "QVSendDataHome" && gHasSend) *proc = reinterpret_cast<void*>(Send);
  else return -1;
  return 0;
}

uint32_t gNow = 0;

class UsageStats : public svctest::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    gHasConsent = gHasRecorder = gHasSend = true;
    gConsentAnswer = 1;
    gAsked = gSent = 0;
    gRows.clear();
    gFileEvents.clear();
    gIdle.clear();
    gPluginLookups = 0;
    gPluginPosition = -1;
    ResetUsageStatistics();
    UsageStatsHooks hooks;
    hooks.getNamedCallback = Named;
    hooks.findPluginByFileName = [](const char* name) {
      ++gPluginLookups;
      EXPECT_STREQ(name, "VersionWatch.so");
      return gPluginPosition;
    };
    hooks.addFileEventCallback = [](int32_t event, void (*)()) { gFileEvents.push_back(event); };
    hooks.addIdleCallback = [](void (*proc)()) { gIdle.push_back(proc); };
    hooks.removeIdleCallback = [](void (*proc)()) { std::erase(gIdle, proc); };
    SetUsageStatsHooks(hooks);
  }
  void TearDown() override {
    SetUsageStatsHooks({});
    ResetUsageStatistics();
    SetTickSource(nullptr);
    ServiceTest::TearDown();
  }
};

// One start-up: the settings (nullopt: missing), the environment and the run mode, and what
// follows.
struct Decision {
  const char* name;
  std::optional<int32_t> allow, userOverride, send;
  const char* env;
  bool consentRegistered;
  int runMode;  // 0 interactive, 1 silent, 2 script
  int32_t consentAnswer;
  bool recorded, asked, sent;
};

class UsageDecisions : public UsageStats, public ::testing::WithParamInterface<Decision> {};

TEST_P(UsageDecisions, RowsReachTheRecorderOnlyWhenAgreed) {
  const Decision& d = GetParam();
  if (d.allow) SettingsWriteInt(kUsageKey, "AllowUsageStats", *d.allow);
  if (d.userOverride) SettingsWriteInt(kUsageKey, "AllowUserOverride", *d.userOverride);
  if (d.send) SettingsWriteInt(kUsageKey, "SendUsageStats", *d.send);
  dontSend_.Set(d.env);
  gHasConsent = d.consentRegistered;
  gConsentAnswer = d.consentAnswer;
  if (d.runMode == 1) qvi_SetSilent(1);
  if (d.runMode == 2) SetScriptRunning(true);

  InitUsageStatistics();
  RecordData(2, "CreateOps", "Mill Face Mill");

  EXPECT_EQ(!gRows.empty(), d.recorded);
  EXPECT_EQ(gAsked, d.asked ? 1 : 0);
  EXPECT_EQ(gSent, d.sent ? 1 : 0);
  if (d.recorded) {
    EXPECT_EQ(gRows, (std::vector<std::string>{"2|CreateOps|Mill Face Mill"}));
    EXPECT_EQ(gFileEvents, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(gIdle.size(), 1u);
    EXPECT_TRUE(IsUsageRecordingOn());
  } else {
    EXPECT_TRUE(gFileEvents.empty());
    EXPECT_TRUE(gIdle.empty());
  }
}

constexpr std::nullopt_t kMissing = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Table, UsageDecisions,
    ::testing::Values(
        Decision{"NoComponentNoRows", 1, 0, 1, nullptr, false, 0, 1, false, false, false},
        Decision{"NoComponentEvenWithTheVariable", 1, 0, 1, "1", false, 0, 1, false, false,
                 false},
        Decision{"AllowedWithoutOverride", 1, 0, kMissing, nullptr, true, 0, 0, true, false, true},
        Decision{"NonZeroCountsAsAllowed", 7, 0, kMissing, nullptr, true, 0, 0, true, false,
                 true},
        Decision{"NotAllowedWithoutOverride", 0, 0, 1, nullptr, true, 0, 1, false, false, false},
        Decision{"AllowMissingWithoutOverride", kMissing, 0, 1, nullptr, true, 0, 1, false, false,
                 false},
        Decision{"NeverAskedSaysYes", kMissing, kMissing, kMissing, nullptr, true, 0, 1, true,
                 true, true},
        Decision{"NeverAskedSaysNo", 1, 1, kMissing, nullptr, true, 0, 0, false, true, false},
        Decision{"SilentRunDoesNotAsk", 1, 1, kMissing, nullptr, true, 1, 1, false, false, false},
        Decision{"ScriptDoesNotAsk", 1, kMissing, kMissing, nullptr, true, 2, 1, false, false,
                 false},
        Decision{"UserSaidYes", 0, 1, 1, nullptr, true, 0, 0, true, false, true},
        Decision{"UserSaidNo", 1, 1, 0, nullptr, true, 0, 1, false, false, false},
        Decision{"VariableRecordsWithoutAsking", 0, 1, 0, "1", true, 0, 0, true, false, true},
        Decision{"VariableOnlyWhenItBeginsWith1", 0, 0, 1, "0", true, 0, 1, false, false, false},
        Decision{"VariableWithMoreText", 0, 0, kMissing, "1yes", true, 1, 0, true, false, true}),
    [](const ::testing::TestParamInfo<Decision>& info) { return std::string(info.param.name); });

TEST_F(UsageStats, WithoutARecorderNothingIsRecorded) {
  SettingsWriteInt(kUsageKey, "AllowUserOverride", 0);
  SettingsWriteInt(kUsageKey, "AllowUsageStats", 1);
  gHasRecorder = false;
  InitUsageStatistics();
  RecordData(0, "x", "y");
  EXPECT_TRUE(gRows.empty());
  EXPECT_EQ(gSent, 0);
  EXPECT_TRUE(gIdle.empty());
}

TEST_F(UsageStats, SettingsOfTheWrongTypeReadAsMissing) {
  SettingsWriteString(kUsageKey, "SendUsageStats", "yes");
  EXPECT_EQ(ReadUsageSetting("SendUsageStats"), -1);
  EXPECT_EQ(ReadUsageSetting("AllowUsageStats"), -1);
  SettingsWriteInt(kUsageKey, "AllowUsageStats", -3);
  EXPECT_EQ(ReadUsageSetting("AllowUsageStats"), 1);
  SettingsWriteInt(kUsageKey, "AllowUsageStats", 0);
  EXPECT_EQ(ReadUsageSetting("AllowUsageStats"), 0);
}

TEST_F(UsageStats, TheVariableKeepsRecordingOn) {
  SetUsageRecording(0);
  EXPECT_FALSE(IsUsageRecordingOn());
  dontSend_.Set("1");
  SetUsageRecording(0);
  EXPECT_TRUE(IsUsageRecordingOn());
  dontSend_.Set(nullptr);
  SetUsageRecording(0);
  EXPECT_FALSE(IsUsageRecordingOn());
}

TEST_F(UsageStats, RecordingCanBeSwitchedOffLater) {
  SettingsWriteInt(kUsageKey, "AllowUserOverride", 0);
  SettingsWriteInt(kUsageKey, "AllowUsageStats", 1);
  InitUsageStatistics();
  SetUsageRecording(0);
  RecordData(0, "x", "y");
  EXPECT_TRUE(gRows.empty());
  SetUsageRecording(1);
  RecordBalloonState(1);
  RecordPromptsState(0);
  RecordTickDelay(-5);
  RecordShowToolTips(1);
  RecordIntRow(3, "Count", 32767);
  RecordTextRow(4, "Text", nullptr);
  EXPECT_EQ(gRows, (std::vector<std::string>{"6|Balloon State|1", "6|Prompts State|0",
                                             "6|Tick Delay|-5", "6|Show Tool Tips|1",
                                             "3|Count|32767", "4|Text|"}));
}

TEST_F(UsageStats, SystemRowsGoOnceOnTheFirstIdlePass) {
  SettingsWriteInt(kUsageKey, "AllowUserOverride", 0);
  SettingsWriteInt(kUsageKey, "AllowUsageStats", 1);
  InitUsageStatistics();
  ASSERT_EQ(gIdle.size(), 1u);
  gIdle.front()();
  EXPECT_TRUE(gIdle.empty());  // removed itself
  ASSERT_EQ(gRows.size(), 4u);
  EXPECT_EQ(gRows[0], "0|RAM|" + InstalledMemoryText());
  EXPECT_EQ(gRows[1], "0|CPU|" + ProcessorBrandText());
  EXPECT_EQ(gRows[2], "0|Operating System|" + OperatingSystemText());
  EXPECT_EQ(gRows[3], "0|Update Check|1");  // "checkRelease" missing reads as on
}

TEST_F(UsageStats, UpdateCheckSetting) {
  uint8_t flag = 7;
  ReadUpdateCheckSetting(&flag);
  EXPECT_EQ(flag, 1);
  ASSERT_TRUE(WriteUpdateCheckSetting(0));
  EXPECT_EQ(SettingsReadInt(kUpdatesKey, "checkRelease", -1), 0);
  ReadUpdateCheckSetting(&flag);
  EXPECT_EQ(flag, 0);
  ASSERT_TRUE(WriteUpdateCheckSetting(9));
  EXPECT_EQ(SettingsReadInt(kUpdatesKey, "checkRelease", -1), 1);
  ReadUpdateCheckSetting(nullptr);  // no record: nothing
}

TEST_F(UsageStats, UpdateCheckThatCannotBeStoredSaysSo) {
  svctest::WriteWhole(dir_ + "notafolder", "x");
  config_.Set((dir_ + "notafolder").c_str());
  EXPECT_FALSE(WriteUpdateCheckSetting(0));
  uint8_t flag = 0;
  ReadUpdateCheckSetting(&flag);
  EXPECT_EQ(flag, 1);
}

TEST_F(UsageStats, UpdateNoticeModuleIsLookedUpOnce) {
  gPluginPosition = 0;  // position 0 does not count
  EXPECT_FALSE(IsUpdateNoticeLoaded());
  gPluginPosition = 3;
  EXPECT_FALSE(IsUpdateNoticeLoaded());  // the first answer stands for the run
  EXPECT_EQ(gPluginLookups, 1);
  ResetUsageStatistics();
  EXPECT_TRUE(IsUpdateNoticeLoaded());
  EXPECT_TRUE(IsUpdateNoticeLoaded());
  EXPECT_EQ(gPluginLookups, 2);
}

TEST_F(UsageStats, PartOpenTimeInWholeSeconds) {
  SettingsWriteInt(kUsageKey, "AllowUserOverride", 0);
  SettingsWriteInt(kUsageKey, "AllowUsageStats", 1);
  InitUsageStatistics();
  SetTickSource([] { return gNow; });
  ReportPartOpenTime();  // never started: no row
  EXPECT_TRUE(gRows.empty());
  gNow = 0xFFFFFF00u;
  StartPartOpenTimer();
  gNow = 0xFFFFFF00u + 60 * 125 + 59;  // across the wrap of the tick count
  ReportPartOpenTime();
  EXPECT_EQ(gRows, (std::vector<std::string>{"1|Time Open (seconds)|125"}));
  ReportPartOpenTime();  // reported once per opening
  EXPECT_EQ(gRows.size(), 1u);
}

}  // namespace
