// "ProcessBook.so": our task runner. What each event answers is listed in processbook.h.
#include "document/processbook/processbook.h"

#include "document/processes/task_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

namespace {

// The report and the message arrive as separate events, so each fills its own member and leaves
// the other as it was.
struct Kept {
  bool reported = false;
  std::string message;
};

// Held while the task callback runs. It must be recursive, because a callback that sends a
// progress event or asks for a stop on the same thread would otherwise block on itself.
std::recursive_mutex gLock;
// A stop stays here until a new task lists the operation or a reset comes; answering a progress
// event does not use it up.
std::set<int16_t> gStops;
std::map<int16_t, Kept> gKept;

// An XDG_STATE_HOME that is not an absolute path counts as unset. An empty result means there is
// no place for a log.
std::string LogPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string folder;
  if (state && state[0] == '/') {
    folder = std::string(state) + "/korvanex";
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    folder = std::string(home) + "/.local/state/korvanex";
  }
  // With an error code the call reports a failed creation without throwing; the failure then shows
  // when the log file does not open.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder + "/ProcessBook.log";
}

// The file is opened and closed for each line, so a line is handed over before the next event.
// Callers hold gLock, which keeps lines from mixing.
void Log(const std::string& line) {
  const std::string path = LogPath();
  if (path.empty()) return;
  if (std::FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

int16_t OpOf(const TaskManagerEvent& record, int16_t fallback) {
  return record.first.empty() ? fallback : record.first.front();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t ProcessBook_Run(int32_t event,
                                                               TaskManagerEvent* record,
                                                               TaskManagerCallback callback,
                                                               void* payload) {
  if (!record) return 0;
  std::lock_guard hold(gLock);
  switch (event) {
    case kTaskShow:
    case kTaskHide:
      return 0;
    case kTaskReset:
      gStops.clear();
      gKept.clear();
      return 0;
    case kTaskAskClose:
      return 0;
    case kTaskErrorReport: {
      // Without a payload the code is -1, so a record that lists no operation is then dropped.
      // With an empty list and payload 7, the report is kept for operation 7.
      const int16_t code = payload ? int16_t(*static_cast<const int32_t*>(payload)) : -1;
      const int16_t op = OpOf(*record, code);
      if (op < 0) return 0;
      gKept[op].reported = true;
      Log("Operation " + std::to_string(op) + " reported (code " + std::to_string(code) + ").");
      return 0;
    }
    case kTaskErrorMessage: {
      if (!payload) return 0;
      const auto* m = static_cast<const TaskErrorMessage*>(payload);
      gKept[m->id].message = m->text;
      Log("Operation " + std::to_string(m->id) + ": " + m->text);
      return 0;
    }
    case kTaskAdd:
      if (!callback) return 0;
      // Must come before the stages: their progress events look in gStops, and an old stop would
      // end the new run at once.
      for (const int16_t op : record->first) gStops.erase(op);
      for (int32_t stage = 0; stage <= 3; ++stage) callback(stage, record, 0, 0);
      return 1;
    case kTaskProgress: {
      const int16_t op = payload ? static_cast<const TaskProgress*>(payload)->id : OpOf(*record, -1);
      return gStops.count(op) ? 0 : 1;
    }
    case kTaskAskOpDelete:
    case kTaskAskToolDelete:
      return 0;
    case kTaskAllOpsFinished:
    case kTaskGroupOpsFinished:
      return 1;
    default:
      return 0;
  }
}

__attribute__((visibility("default"))) void ProcessBook_Stop(int16_t op) {
  std::lock_guard hold(gLock);
  gStops.insert(op);
}

// When nothing is kept, reported and text stay untouched. Either pointer may be null.
__attribute__((visibility("default"))) int32_t ProcessBook_Failure(int16_t op, int32_t* reported,
                                                                   char* text, int32_t size) {
  std::lock_guard hold(gLock);
  const auto it = gKept.find(op);
  if (it == gKept.end()) return 0;
  if (reported) *reported = it->second.reported ? 1 : 0;
  if (text && size > 0) {
    // strncpy writes no terminator when the message fills the space, so the last byte is set by
    // hand. With size 8, a ten-character message gives seven characters and the zero.
    std::strncpy(text, it->second.message.c_str(), size_t(size) - 1);
    text[size - 1] = 0;
  }
  return 1;
}

}  // extern "C"
