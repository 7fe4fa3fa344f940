/*
 * Decides at start-up whether usage rows may be recorded, then passes rows to a recorder found by
 * name through the hooks. InitUsageStatistics needs the hooks set first; it settles the recorder
 * and the recording flag, and RecordData, where the row functions end, drops a row unless both are
 * present. File events drive the part-open timer, and an idle callback delivers the system rows.
 * The update-check setting and the update-notice lookup depend on neither.
 */
#include "services/usage_stats.h"

#include "platform/settings.h"
#include "services/run_mode.h"
#include "services/system_report.h"
#include "services/ticks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr char kUsageKey[] = "Software\\Marsk\\Korvanex\\";
constexpr char kUpdatesKey[] = "Software\\Korvanex\\Updates";
constexpr char kUpdateNoticeModule[] = "VersionWatch.so";

UsageStatsHooks gHooks;
UsageRecorderProc gRecorder = nullptr;
uint8_t gRecording = 0;

bool gUpdateNoticeLookedUp = false;
int32_t gUpdateNoticePosition = -1;

bool gPartTimerRunning = false;
uint32_t gPartTimerStart = 0;

// QV_RECORD_DONT_SEND_AUS beginning with "1": rows are recorded without asking anyone.
bool RecordWithoutAsking() {
  // Only the first character counts: "10" turns this on, "true" does not.
  const char* v = std::getenv("QV_RECORD_DONT_SEND_AUS");
  return v && v[0] == '1';
}

void* NamedCallback(const char* name) {
  void* proc = nullptr;
  if (!gHooks.getNamedCallback || gHooks.getNamedCallback(name, &proc) != 0) return nullptr;
  return proc;
}

}  // namespace

void SetUsageStatsHooks(const UsageStatsHooks& hooks) { gHooks = hooks; }
const UsageStatsHooks& GetUsageStatsHooks() { return gHooks; }

void RecordData(int16_t category, const char* name, const char* value) {
  // Both tests are needed, since SetUsageRecording can raise the flag while no recorder was found.
  // Null texts become empty ones, so the recorder never receives a null pointer.
  if (!gRecorder || !gRecording) return;
  gRecorder(category, name ? name : "", value ? value : "");
}

void RecordTextRow(int16_t category, const char* name, const char* text) {
  RecordData(category, name, text);
}

void RecordIntRow(int16_t category, const char* name, int16_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  RecordData(category, name, text);
}

void RecordFlagRow(int16_t category, const char* name, uint8_t flag) {
  char text[8];
  std::snprintf(text, sizeof text, "%d", flag);
  RecordData(category, name, text);
}

void RecordBalloonState(uint8_t flag) { RecordFlagRow(kUsageUISettings, "Balloon State", flag); }
void RecordPromptsState(uint8_t flag) { RecordFlagRow(kUsageUISettings, "Prompts State", flag); }
void RecordTickDelay(int16_t delay) { RecordIntRow(kUsageUISettings, "Tick Delay", delay); }
void RecordShowToolTips(uint8_t flag) { RecordFlagRow(kUsageUISettings, "Show Tool Tips", flag); }

int32_t ReadUsageSetting(const char* name) {
  SettingsStatus status = SettingsStatus::ok;
  const int32_t v = SettingsReadInt(kUsageKey, name, 0, &status);
  // Any failed read gives -1, which keeps "no answer stored" apart from a stored 0; a stored 5
  // reads as 1.
  if (status != SettingsStatus::ok) return -1;
  return v != 0 ? 1 : 0;
}

void SetUsageRecording(uint8_t flag) { gRecording = RecordWithoutAsking() ? 1 : flag; }
bool IsUsageRecordingOn() { return gRecording != 0; }

// The hooks stay installed, and the start tick needs no reset because it is read only while the
// timer runs.
void ResetUsageStatistics() {
  gRecorder = nullptr;
  gRecording = 0;
  gUpdateNoticeLookedUp = false;
  gUpdateNoticePosition = -1;
  gPartTimerRunning = false;
}

void InitUsageStatistics() {
  int32_t userOverride = 1;
  int32_t answer;
  if (RecordWithoutAsking()) {
    userOverride = 0;
    answer = 1;
  } else {
    answer = ReadUsageSetting("AllowUsageStats");
    userOverride = ReadUsageSetting("AllowUserOverride");
    // A missing override setting lets the user decide, so AllowUsageStats settles the answer only
    // when AllowUserOverride is stored as 0.
    if (userOverride == -1) userOverride = 1;
  }

  void* consent = NamedCallback("QVUserStatsUI");
  if (!consent) {  // no usage-statistics component: nothing is ever recorded
    gRecorder = nullptr;
    return;
  }
  if (userOverride != 0) {
    answer = ReadUsageSetting("SendUsageStats");
    if (answer == -1) {  // never asked
      answer = 0;
      // Scripts and silent runs must not stop for a question, so an unanswered setting counts as
      // no for them.
      if (!IsScript() && qvi_GetSilent() == 0) {
        int32_t given = 1;
        reinterpret_cast<UsageConsentProc>(consent)(&given);
        answer = given;
      }
    }
  }
  SetUsageRecording(answer == 1 ? 1 : 0);
  // Only exactly 1 permits recording; a missing AllowUsageStats (-1) ends here as a refusal.
  if (answer != 1) return;

  gRecorder = reinterpret_cast<UsageRecorderProc>(NamedCallback("QVUserStats"));
  if (!gRecorder) return;

  // Registered only once a recorder exists, so without one the file events never reach the timer.
  if (gHooks.addFileEventCallback) {
    gHooks.addFileEventCallback(0, StartPartOpenTimer);
    gHooks.addFileEventCallback(1, StartPartOpenTimer);
    gHooks.addFileEventCallback(2, ReportPartOpenTime);
  }
  if (gHooks.addIdleCallback) gHooks.addIdleCallback(RecordSystemInfo);
  if (void* send = NamedCallback("QVSendDataHome")) reinterpret_cast<UsageSendProc>(send)();
}

void RecordSystemInfo() {
  if (gHooks.removeIdleCallback) gHooks.removeIdleCallback(RecordSystemInfo);
  RecordData(kUsageSystemInfo, "RAM", InstalledMemoryText().c_str());
  RecordData(kUsageSystemInfo, "CPU", ProcessorBrandText().c_str());
  RecordData(kUsageSystemInfo, "Operating System", OperatingSystemText().c_str());
  uint8_t check = 1;
  ReadUpdateCheckSetting(&check);
  RecordFlagRow(kUsageSystemInfo, "Update Check", check);
}

void StartPartOpenTimer() {
  // Starting again while running restarts the measurement, so the row covers only the time since
  // the latest start.
  gPartTimerRunning = true;
  gPartTimerStart = CurrentTicks();
}

void ReportPartOpenTime() {
  if (!gPartTimerRunning) return;  // closed without a part made or opened while recording
  gPartTimerRunning = false;
  // Unsigned subtraction survives a wrap: from 0xFFFFFFF0 to 0x68 is 120 ticks, hence 2 seconds.
  // Part seconds are dropped, so 119 ticks give 1.
  const uint32_t seconds = (CurrentTicks() - gPartTimerStart) / 60;  // wraps with the ticks
  char text[16];
  std::snprintf(text, sizeof text, "%u", seconds);
  RecordData(kUsagePartOpenTime, "Time Open (seconds)", text);
}

void ReadUpdateCheckSetting(uint8_t* flag) {
  if (!flag) return;
  *flag = SettingsReadInt(kUpdatesKey, "checkRelease", 1) != 0 ? 1 : 0;
}

bool WriteUpdateCheckSetting(uint8_t flag) {
  return SettingsWriteInt(kUpdatesKey, "checkRelease", flag ? 1 : 0) == SettingsStatus::ok;
}

bool IsUpdateNoticeLoaded() {
  if (!gUpdateNoticeLookedUp) {
    // Set before the search so that a miss is remembered too; asking before the plug-ins are
    // loaded would fix the answer at false until ResetUsageStatistics.
    gUpdateNoticeLookedUp = true;
    const int32_t pos =
        gHooks.findPluginByFileName ? gHooks.findPluginByFileName(kUpdateNoticeModule) : -1;
    if (pos >= 1) gUpdateNoticePosition = pos;  // position 0 does not count
  }
  return gUpdateNoticePosition >= 1;
}
