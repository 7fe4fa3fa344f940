#pragma once
// Anonymous usage rows (a category, a name and a value text) handed to a usage-statistics
// component through named callbacks, the start-up switch that decides whether rows are
// recorded, the system-information rows and the update-check setting.
//
// Settings (the settings store), all 32-bit values:
//   "Software\Korvanex\Updates"  checkRelease       update check on (1 when missing)
//   "Software\Marsk\Korvanex\"   AllowUsageStats    recording allowed
//                                AllowUserOverride  the user may decide
//                                SendUsageStats     the user's answer
// The usage values read as -1 when missing, else 1 for non-zero and 0 for zero.
#include <cstdint>

// Categories of the rows made here; other subsystems use their own.
enum : int16_t {
  kUsageSystemInfo = 0,
  kUsagePartOpenTime = 1,
  kUsageUISettings = 6,
};

// The named callbacks of the usage-statistics component.
using UsageRecorderProc = void (*)(int16_t category, const char* name, const char* value);
using UsageConsentProc = void (*)(int32_t* answer);  // 1 on entry; the user's answer on return
using UsageSendProc = void (*)();

// What this module asks of the layers above; they fill it at start-up. An empty hook gives
// the neutral answer: no named callback, no plug-in, nothing registered.
struct UsageStatsHooks {
  // 0 and the procedure when one is registered under the name, non-zero otherwise.
  int32_t (*getNamedCallback)(const char* name, void** proc) = nullptr;
  // The position of a loaded native plug-in by file name, -1 when it is not loaded.
  int32_t (*findPluginByFileName)(const char* fileName) = nullptr;
  // File-I/O events of the part document (0 new, 1 opened, 2 closed).
  void (*addFileEventCallback)(int32_t event, void (*proc)()) = nullptr;
  void (*addIdleCallback)(void (*proc)()) = nullptr;
  void (*removeIdleCallback)(void (*proc)()) = nullptr;
};
void SetUsageStatsHooks(const UsageStatsHooks& hooks);
const UsageStatsHooks& GetUsageStatsHooks();

// Passes the row to the recorder when one is registered and recording is on.
void RecordData(int16_t category, const char* name, const char* value);
void RecordTextRow(int16_t category, const char* name, const char* text);
void RecordIntRow(int16_t category, const char* name, int16_t value);  // "%d"
void RecordFlagRow(int16_t category, const char* name, uint8_t flag);  // "%d"

void RecordBalloonState(uint8_t flag);    // (6, "Balloon State")
void RecordPromptsState(uint8_t flag);    // (6, "Prompts State")
void RecordTickDelay(int16_t delay);      // (6, "Tick Delay")
void RecordShowToolTips(uint8_t flag);    // (6, "Show Tool Tips")

// Once at start-up, after the plug-ins are loaded: decides from the environment
// (QV_RECORD_DONT_SEND_AUS), the settings and the user's consent whether rows are recorded,
// and when they are, finds the recorder, starts the part-open timer, queues the system rows
// for the first idle pass and calls the send procedure.
void InitUsageStatistics();
// Sets the recording flag; while QV_RECORD_DONT_SEND_AUS begins with "1" it is always set.
void SetUsageRecording(uint8_t flag);
bool IsUsageRecordingOn();
// Forgets the recorder and the flag, as at the start of a run.
void ResetUsageStatistics();

// The usage settings as they read (-1, 0 or 1).
int32_t ReadUsageSetting(const char* name);

// The system rows: (0, "RAM"), (0, "CPU"), (0, "Operating System"), (0, "Update Check").
// An idle callback: it removes itself first, so the rows go once per run.
void RecordSystemInfo();

// Part-open timer: started when a part is made or opened, its row (1, "Time Open (seconds)")
// reported when it closes.
void StartPartOpenTimer();
void ReportPartOpenTime();

// The update-check setting ("checkRelease"); missing reads as on. Writing creates the key;
// false when it could not be stored.
void ReadUpdateCheckSetting(uint8_t* flag);
bool WriteUpdateCheckSetting(uint8_t flag);

// True when the update-notice module is loaded; looked up once per run.
bool IsUpdateNoticeLoaded();
