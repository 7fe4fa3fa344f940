// A task-manager module for the tests: it records every event it receives and answers what
// the test set for that event (0 unless set).
#include "document/processes/task_manager.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
struct Received {
  int32_t event;
  int16_t number;
  std::string name;
  std::vector<int16_t> first;
  std::vector<int16_t> second;
  uint8_t flag;
  bool callback;
  std::string payloadText;
  int32_t payloadCode;
};
std::vector<Received> gReceived;
int32_t gAnswers[16] = {};
// Set: a task added (event 6) runs its stages 0 to 3 at once, as a task manager whose worker
// finished at once would.
bool gRunStages = false;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t ProcessBook_Run(int32_t event,
                                                               TaskManagerEvent* record,
                                                               TaskManagerCallback callback,
                                                               void* payload) {
  Received r{event, record->number, record->name, record->first, record->second,
             record->flag, callback != nullptr, "", 0};
  if (payload && event == kTaskErrorMessage)
    r.payloadText = static_cast<TaskErrorMessage*>(payload)->text;
  if (payload && event == kTaskProgress) {
    r.payloadText = static_cast<TaskProgress*>(payload)->text;
    r.payloadCode = static_cast<TaskProgress*>(payload)->value;
  }
  if (payload && event == kTaskErrorReport) r.payloadCode = *static_cast<int32_t*>(payload);
  gReceived.push_back(r);
  if (gRunStages && event == kTaskAdd && callback)
    for (int32_t stage = 0; stage <= 3; ++stage) callback(stage, record, 0, 0);
  return event >= 0 && event < 16 ? gAnswers[event] : 0;
}

__attribute__((visibility("default"))) void Recorder_SetAnswer(int32_t event, int32_t answer) {
  if (event >= 0 && event < 16) gAnswers[event] = answer;
}

__attribute__((visibility("default"))) void Recorder_SetRunStages(int32_t on) {
  gRunStages = on != 0;
}

__attribute__((visibility("default"))) void Recorder_Clear() {
  gReceived.clear();
  gRunStages = false;
  std::memset(gAnswers, 0, sizeof gAnswers);
}

__attribute__((visibility("default"))) int32_t Recorder_Count() {
  return int32_t(gReceived.size());
}

// The n-th event received: its code, number, name and first-list size; the payload's text.
__attribute__((visibility("default"))) int32_t Recorder_Event(int32_t n, int16_t* number,
                                                              char* name, int32_t* firstCount,
                                                              int16_t* firstValue,
                                                              int32_t* secondCount, uint8_t* flag,
                                                              int32_t* payloadCode,
                                                              char* payloadText) {
  const Received& r = gReceived.at(size_t(n));
  *number = r.number;
  std::strcpy(name, r.name.c_str());
  *firstCount = int32_t(r.first.size());
  *firstValue = r.first.empty() ? -1 : r.first[0];
  *secondCount = int32_t(r.second.size());
  *flag = r.flag;
  *payloadCode = r.payloadCode;
  std::strcpy(payloadText, r.payloadText.c_str());
  return r.event;
}
}
