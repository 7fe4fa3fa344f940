/*
 * Answers the playback's questions about its options and runs the popup menu that changes them.
 * The options sit in the preference record, which is read afresh for each question and written
 * back whole after a change; the start latch, the loop switch and the throttle callback live in
 * variables here. Filling the menu and acting on a choice both work out item positions from the
 * flow count, so a change of layout has to be made in both.
 */
#include "display/playback/playback_menu.h"

#include <algorithm>
#include <cstdio>

#include "display/playback/playback_control.h"
#include "display/playback/playback_prefs.h"
#include "display/playback/playback_timing.h"
#include "display/playback/scan_forward.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "services/alerts.h"

namespace {

double (*gThrottle)() = nullptr;
bool gStartLatch = false;
bool gRenderLoop = false;

constexpr int16_t kFlowListId = 533;
constexpr int16_t kBaseItems = 6;  // items 1-5 the options, 6 the time

std::string LocalString(int16_t index) {
  char buf[256] = {0};
  getlocalresstr(buf, kFlowListId, index);
  return buf;
}

void Mark(MenuHandle menu, int16_t item, bool on) { CheckItem(menu, item, on); }

}  // namespace

void SetThrottleReader(double (*reader)()) { gThrottle = reader; }

// The record is read first so that its other fields survive the write. A reading of 1.2 is stored
// as 1.0.
void StoreThrottleSpeed() {
  if (!gThrottle) return;
  PlaybackPrefs p;
  if (!GetPlaybackPrefs(p)) return;
  p.speed = std::clamp(gThrottle(), 0.0, 1.0);
  PutPlaybackPrefs(p);
}

bool StartOpInForce() {
  PlaybackPrefs p;
  if (!GetPlaybackPrefs(p) || p.startAtOp == 0) return false;
  if (p.startOp >= 1 && GetOpStatus(p.startOp) == 2) return true;
  p.startAtOp = 0;
  PutPlaybackPrefs(p);
  return false;
}

// With start operation 5 and the latch set, operation 3 gives true; operation 5 gives false and
// drops the latch, so a later return to operation 3 is no longer skipped. While the option is off
// the latch keeps its value.
bool StartOpSkipping(int16_t op) {
  if (!StartOpInForce()) return false;
  PlaybackPrefs p;
  GetPlaybackPrefs(p);
  if (op < p.startOp) return gStartLatch;
  gStartLatch = false;
  return false;
}

// Start 4 with stop 4 gives false; start 4 with stop 5 gives true and 5. The output is written
// only on true and may be null.
bool StopOpInForce(int16_t* stopOp) {
  PlaybackPrefs p;
  if (!GetPlaybackPrefs(p) || p.stopAtOp == 0) return false;
  if (StartOpInForce()) {
    GetPlaybackPrefs(p);
    if (p.startOp >= p.stopOp) return false;
  }
  if (stopOp) *stopOp = p.stopOp;
  return true;
}

// With no part open the read fails and the record's initial value of 1 is used.
int16_t GetCounterFlow() {
  PlaybackPrefs p;
  GetPlaybackPrefs(p);
  return CounterFlowFor(p.counterFlow, FlowCount());
}

void SetStartSkipLatch(bool on) { gStartLatch = on; }
bool GetStartSkipLatch() { return gStartLatch; }
void SetRenderLoop(bool on) { gRenderLoop = on; }
bool GetRenderLoop() { return gRenderLoop; }

std::string PlaybackFlowItemText(int32_t flow) {
  char buf[512];
  if (FlowCount() < 2) {
    std::snprintf(buf, sizeof buf, "%s ", LocalString(5).c_str());
  } else {
    std::snprintf(buf, sizeof buf, "%s %d %s", LocalString(3).c_str(), int(flow),
                  LocalString(4).c_str());
  }
  return buf;
}

void FillPlaybackMenu(MenuHandle menu) {
  if (!menu) return;
  const int32_t n = FlowCount();
  // Down to the six items of the resource, so that a menu filled before is not doubled.
  while (CountMItems(menu) > kBaseItems) DeleteMenuItem(menu, CountMItems(menu));
  for (int32_t f = 1; f <= n; ++f) {
    // Item texts are literal: a flow text never carries menu metacharacters.
    AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01x"));
    setmenuitemtext(menu, CountMItems(menu), PlaybackFlowItemText(f).c_str());
  }
  PlaybackPrefs p;
  GetPlaybackPrefs(p);
  const int32_t shown = std::min<int32_t>(p.counterFlow, n);
  // The whole group is cleared first, because just one of the time item and the flow items carries
  // the mark. Counter flow 0 marks item 6, counter flow 2 of 2 marks item 8.
  for (int32_t i = kBaseItems; i <= kBaseItems + n; ++i) Mark(menu, int16_t(i), false);
  Mark(menu, int16_t(kBaseItems + (shown < 1 ? 0 : shown)), true);
  Mark(menu, 3, p.stopAtOp != 0);
  Mark(menu, 2, p.startAtOp != 0);
  Mark(menu, 4, p.stopAtPartMove != 0);
  if (n == 1) EnableItem(menu, 2);
  else DisableItem(menu, 2);
  EnableItem(menu, 4);
  appendmenu(menu, "-");
  const std::vector<std::string> text = LoadStringList(12, false);
  const std::string loop = text.empty() || text[0].empty() ? std::string("Render Loop") : text[0];
  AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01x"));
  setmenuitemtext(menu, CountMItems(menu), loop.c_str());
  Mark(menu, CountMItems(menu), gRenderLoop);
}

void DoPlaybackMenu(int16_t item) {
  PlaybackPrefs p;
  switch (item) {
    case 1:
      OpenScanForwardDialog();
      return;
    case 2: {
      if (!GetPlaybackPrefs(p)) return;
      // The bridge is notified only when the option goes off, before the record changes.
      if (p.startAtOp) {
        const PlaybackPrefsHooks& h = GetPlaybackPrefsHooks();
        if (h.notifySimRestart) h.notifySimRestart();
      }
      p.startAtOp = p.startAtOp ? 0 : 1;
      PutPlaybackPrefs(p);
      // Comes after the write, so that a restart reading the record meets the new choice.
      RestartRenderDisplay(true);
      return;
    }
    case 3:
      if (!GetPlaybackPrefs(p)) return;
      p.stopAtOp = p.stopAtOp ? 0 : 1;
      PutPlaybackPrefs(p);
      return;
    case 4:
      if (!GetPlaybackPrefs(p)) return;
      p.stopAtPartMove = p.stopAtPartMove ? 0 : 1;
      PutPlaybackPrefs(p);
      return;
    case 5:
      return;
    default:
      break;
  }
  const int32_t n = FlowCount();
  int32_t flow;
  // Items 1 to 5 have returned above, so item 6 selects the time, stored as 0. With 2 flows, items
  // 7 and 8 store 1 and 2, and item 10, past the separator, toggles the loop.
  if (item <= kBaseItems) {
    flow = 0;
  } else if (item <= n + 7) {
    flow = item - kBaseItems;
    if (flow > n) flow = 1;
  } else if (item == n + 8) {
    gRenderLoop = !gRenderLoop;
    return;
  } else {
    return;
  }
  if (!GetPlaybackPrefs(p)) return;
  p.counterFlow = int16_t(flow);
  PutPlaybackPrefs(p);
}
