#include "display/playback/scan_forward.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "document/op_services.h"
#include "document/operations.h"

namespace {

constexpr int32_t kLastOpNumber = 15999;

bool ParseNumber(const std::string& s, int32_t& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (errno != 0 || !end || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  out = int32_t(v);
  return true;
}

bool IsUsableOp(int32_t n) {
  return n >= 1 && n <= kLastOpNumber && GetOpStatus(int16_t(n)) == 2;
}

}  // namespace

CScanForward::CScanForward() {
  GetPlaybackPrefs(prefs_);
  items_[1] = {kButton, true, "OK"};
  items_[2] = {kButton, true, "Close"};
  const bool oneFlow = FlowCount() == 1;
  items_[3] = {kNumericField, oneFlow, std::to_string(prefs_.startOp)};
  items_[4] = {kLabel, oneFlow, "First operation"};
  items_[5] = {kLabel, true, "Last operation"};
  items_[6] = {kNumericField, true, std::to_string(prefs_.stopOp)};
}

void CScanForward::ItemHit(int16_t item) {
  int32_t first = 0, second = 0;
  // The numeric fields are validated first: a click while one holds no number is ignored.
  if (!ParseNumber(items_[3].text, first) || !ParseNumber(items_[6].text, second)) return;
  if (item == 1) {
    if (IsUsableOp(first)) {
      prefs_.startOp = int16_t(first);
      PutPlaybackPrefs(prefs_);
    } else {
      items_[3].text = std::to_string(prefs_.startOp);
    }
    const bool refused = !IsUsableOp(second) || (prefs_.startAtOp && second <= prefs_.startOp);
    if (refused) {
      items_[6].text = std::to_string(prefs_.stopOp);
      return;
    }
    prefs_.stopOp = int16_t(second);
    PutPlaybackPrefs(prefs_);
    if (prefs_.startAtOp && second != prefs_.startOp) {
      const PlaybackPrefsHooks& h = GetPlaybackPrefsHooks();
      if (h.notifySimRestart) h.notifySimRestart();
      if (h.restartRenderDisplay) h.restartRenderDisplay();
    }
  } else if (item == 2) {
    open_ = false;
  }
}
