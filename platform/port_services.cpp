/*
 * Keeps the port layer's small services in one process-wide object, built on first use by State()
 * and replaced whole by ResetPortServices. The font functions keep two maps in step, one from name
 * and style to number, the other from number back to name.
 */
#include "platform/port_services.h"

#include <map>
#include <string>
#include <utility>

namespace {

constexpr int32_t kMetricCount = 16;
constexpr int16_t kFirstRegisteredFont = 1024;

struct PortServiceState {
  bool dirty = false;
  int32_t updateFlag = 0;
  int32_t metrics[kMetricCount] = {1};
  int32_t dragDepth = 0;
  std::map<std::pair<std::string, int32_t>, int16_t> fonts;
  std::map<int16_t, std::string> fontNames;
};

PortServiceState& State() {
  static PortServiceState s;
  return s;
}

}  // namespace

void ZMKXSetDirtyBuffer(bool dirty) {
  // Only setting is held back by the update flag; clearing goes through.
  if (dirty && State().updateFlag != 0) return;
  State().dirty = dirty;
}
bool ZMKXGetDirtyBuffer() { return State().dirty; }
void ZMKXSetDirtyBufferUpdateFlag(int32_t on) { State().updateFlag = on; }
int32_t ZMKXGetDirtyBufferUpdateFlag() { return State().updateFlag; }

int32_t ZMKXGetUserMetric(int32_t number, int32_t fallback) {
  if (number < 0 || number >= kMetricCount) return fallback;
  return State().metrics[number];
}
void ZMKXSetUserMetric(int32_t number, int32_t value) {
  if (number < 0 || number >= kMetricCount) return;
  State().metrics[number] = value;
}

int32_t ZMKXManageDragDrawState(bool on) {
  PortServiceState& s = State();
  if (on) {
    ++s.dragDepth;
  } else if (s.dragDepth > 0) {
    --s.dragDepth;
  }
  return s.dragDepth;
}
int32_t ZMKXGetDragDrawDepth() { return State().dragDepth; }

int16_t OSKRegisterFont(const char* name, int32_t style) {
  if (name == nullptr || *name == 0) return 0;
  PortServiceState& s = State();
  const auto key = std::make_pair(std::string(name), style);
  auto it = s.fonts.find(key);
  if (it != s.fonts.end()) return it->second;
  // Entries are not removed singly, so the count gives the next number: the first font gets 1024,
  // the last 32766, and after 31743 fonts the answer is 0.
  if (s.fonts.size() >= size_t(32767 - kFirstRegisteredFont)) return 0;
  const int16_t number = int16_t(kFirstRegisteredFont + int16_t(s.fonts.size()));
  s.fonts.emplace(key, number);
  s.fontNames.emplace(number, key.first);
  return number;
}

const char* OSKRegisteredFontName(int16_t number) {
  auto it = State().fontNames.find(number);
  // Map nodes do not move, so the pointer outlives later registrations, but not ResetPortServices.
  return it == State().fontNames.end() ? nullptr : it->second.c_str();
}

bool OSKOSWinIsOSWMComposited() { return false; }

void ResetPortServices() { State() = PortServiceState{}; }
