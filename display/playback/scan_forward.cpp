/*
 * Runs a small dialog that edits the start and stop operation numbers of the playback preferences.
 * The constructor copies the preferences into prefs_ and shows both numbers; a click on OK parses
 * the two fields, checks each number and writes prefs_ back. Since prefs_ holds the last accepted
 * values, a refused entry is replaced on screen from it.
 */
#include "display/playback/scan_forward.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/op_services.h"
#include "document/operations.h"
#include "platform/dialogs.h"
#include "platform/window_slots.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr int32_t kLastOpNumber = 15999;

// strtol skips leading blanks and the loop skips trailing ones, so "12 " gives 12, while "12.5"
// stops at the point and is refused. errno is cleared first because strtol sets it on overflow but
// never resets it. out is written only on success.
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

bool ReadNumber(int16_t item, int32_t& out) {
  char text[256] = {};
  TKGetItemText(kScanForwardSlot, item, text);
  return ParseNumber(text, out);
}

// The range test comes first so that the cast cannot alter the number: 65537 would otherwise be
// looked up as 1.
bool IsUsableOp(int32_t n) {
  return n >= 1 && n <= kLastOpNumber && GetOpStatus(int16_t(n)) == 2;
}

}  // namespace

CScanForward::CScanForward() : CDlog(kScanForwardDialog, kScanForwardSlot, false) {
  GetPlaybackPrefs(prefs_);
  const int16_t w = GetWindowNumber();
  const bool oneFlow = FlowCount() == 1;
  TKInitButton(true, w, kScanForwardOK, 0);
  TKInitButton(true, w, kScanForwardClose, 0);
  TKInitNumericEditText(oneFlow, w, kScanForwardFirst, 0, kTKCheckWhole, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitStaticText(oneFlow, w, kScanForwardFirstLabel, 0);
  TKInitStaticText(true, w, kScanForwardSecondLabel, 0);
  TKInitNumericEditText(true, w, kScanForwardSecond, 0, kTKCheckWhole, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  ShowNumber(kScanForwardFirst, prefs_.startOp);
  ShowNumber(kScanForwardSecond, prefs_.stopOp);
  SetDefaultItem(kScanForwardOK);
}

void CScanForward::ShowNumber(int16_t item, int16_t number) {
  SetItemRealPlaces(GetWindowNumber(), item, double(number), 0);
  if (WindowPtr d = GetWindow()) SelectDialogItemText(d, item, 0, 32767);
}

void CScanForward::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = GetWindowNumber();
  // The value being edited is checked first: a refused one keeps the click from counting.
  if (HasEnabledEditText(w) && !ValidateEditItem(w, GetCurEditItem(w))) return;
  int32_t first = 0, second = 0;
  if (!ReadNumber(kScanForwardFirst, first) || !ReadNumber(kScanForwardSecond, second)) return;
  if (item == kScanForwardOK) {
    // The first number is stored before the second is judged, and stays stored if the second is
    // refused. With startAtOp set, entering usable numbers 20 and 15 stores 20, then refuses 15
    // because 15 <= 20 and shows the old stopOp.
    if (IsUsableOp(first)) {
      prefs_.startOp = int16_t(first);
      PutPlaybackPrefs(prefs_);
    } else {
      ShowNumber(kScanForwardFirst, prefs_.startOp);
    }
    const bool refused = !IsUsableOp(second) || (prefs_.startAtOp && second <= prefs_.startOp);
    if (refused) {
      ShowNumber(kScanForwardSecond, prefs_.stopOp);
      return;
    }
    prefs_.stopOp = int16_t(second);
    PutPlaybackPrefs(prefs_);
    if (prefs_.startAtOp && second != prefs_.startOp) {
      // Either hook may be unset, so each is tested before its call.
      const PlaybackPrefsHooks& h = GetPlaybackPrefsHooks();
      if (h.notifySimRestart) h.notifySimRestart();
      if (h.restartRenderDisplay) h.restartRenderDisplay();
    }
  } else if (item == kScanForwardClose) {
    CloseSlot(w);  // the window closer deletes this object: nothing may follow
  }
}

CScanForward* OpenScanForward() { return dynamic_cast<CScanForward*>(DialogObjectOf(kScanForwardSlot)); }

void OpenScanForwardDialog() {
  if (OpenScanForward()) {
    SelectSlot(kScanForwardSlot, 1);
    return;
  }
  OpenNewDialog(new CScanForward());
}
