/*
 * Finds the item under a resting mouse, builds its tip and keeps track of when that tip has to go.
 * TooltipIdle is meant to be called repeatedly: it hit-tests through ItemUnderMouse, compares the
 * mouse with its last place, and once the delay has passed lets ComputeTooltip fill the text and
 * rectangle and hand them to the toolbox. TooltipCheckClose ends the tip and notes the time, which
 * shortens the wait for the next one. The help query takes the same path with gTip.queryMode set
 * and reads its answer from gTip.queryResult. All of this shares gTip, and the port is put back
 * after each hit test and tip computation.
 */
#include "ui/framework/tooltips.h"

#include "document/custom_fields.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/partio/dlog_defaults.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/ticks.h"
#include "services/user_abort.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/draw/tk_event_hook.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "tools/keys/tool_info.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

TooltipHooks gHooks;

struct TooltipState {
  bool on = true;
  int16_t delay = kDefaultTooltipDelay;
  bool showItemNumbers = false;
  bool itemNumbersFile = false;
  bool shown = false;
  TooltipRec tip{};
  Point lastPoint{-32768, -32768};
  // Tick at which the mouse came to rest, -1 while it moves; 64 bits wide so that -1 can't collide
  // with a tick count.
  int64_t hoverStart = -1;
  // Tells whether lastClose holds a real time; its start value 0 would otherwise look like a
  // recent close while the tick count is still small.
  bool closedOnce = false;
  uint32_t lastClose = 0;
  bool queryMode = false;
  int32_t queryResult = 0;
  int32_t paletteHelp = 0;  // the CAM palette's help number of the query, 0 when none
};
TooltipState gTip;

// The record stored as raw bytes in the defaults of window 151. The options dialog writes the same
// two 16-bit fields in the same order, so both declarations have to change together.
struct TooltipDefaults {
  int16_t delay;
  int16_t on;
};

constexpr int16_t kSyncChartWindow = 201;
constexpr int16_t kViewBarWindow = 12;
constexpr int16_t kCamPalWindow = 13;
constexpr int16_t kCadPalWindow = 10;

// Writes a counted string: the length in byte 0, then the characters with no terminator. Anything
// past 255 bytes is dropped because the length has to fit one byte.
void SetText(TooltipRec* tip, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 255);
  tip->text[0] = uint8_t(n);
  std::memcpy(tip->text + 1, text.data(), n);
}

bool IsTileWindow(int16_t n) { return n >= 3 && n <= 5; }

int16_t TileOfItem(int16_t n, int16_t item) {
  return gHooks.tileOfItem ? gHooks.tileOfItem(n, item) : -1;
}

bool BalloonOn() { return gHooks.balloonHelpOn && gHooks.balloonHelpOn(); }

// The item kinds that may carry a tip while hovering. For an item of another kind ItemUnderMouse
// answers 0.
bool QualifyingKind(int32_t kind) {
  switch (kind) {
    case kTKButton:
    case kTKPictureButton:
    case kTKPictureCOCO:
    case kTKGeneric:
    case kTKUserButton:
    case kTKGenButton:
    case kTKTriButton:
    case kTKQuadButton:
    case kTKQuintButton:
      return true;
    default:
      return false;
  }
}

// The item under a local point of window n by the window's rule; 0 when none (a negative item
// is a chart cell of window 201 or a custom tile of the CAM palette).
int16_t ItemUnderMouse(int16_t n, Point local) {
  if (n == kSyncChartWindow) {
    const int16_t kind = gHooks.syncChartHitTest ? gHooks.syncChartHitTest(local) : -1;
    // A cell with an operation is returned as the negated operation number, so operation 12
    // becomes -12 and can't be confused with chart item 12. A cell without one falls through to
    // the chart's own items.
    if (kind == 0 && gHooks.syncChartCellOp) {
      const int16_t op = gHooks.syncChartCellOp(local);
      if (op > 0) return int16_t(-op);
    }
    if (kind == 2 || !gHooks.syncChartItemAt) return 0;
    const int16_t item = gHooks.syncChartItemAt(local);
    return item >= 1 ? item : 0;
  }
  if (n == kViewBarWindow) {
    const int16_t item = gHooks.viewBarItemAt ? gHooks.viewBarItemAt(local) : 0;
    return item >= 1 ? item : 0;
  }
  WindowPtr w = GetWindowOfNumber(n);
  const Rect port = w ? w->portRect : Rect{};
  const int16_t last = TKGetLastItem(n);
  // The first item that holds the point and overlaps the window's visible area decides. If it is
  // unsuitable the search ends with 0 instead of trying later items that may overlap it, so item
  // order matters.
  for (int16_t i = 1; i <= last; ++i) {
    Rect r = TKGetItemRect(w, i);
    Rect common{};
    if (!PtInRect(local, &r) || !SectRect(&r, &port, &common)) continue;
    if (IsTileWindow(n) && TileOfItem(n, i) == 0) return 0;
    // The help query, like item numbers, answers for every kind.
    if (!QualifyingKind(TKGetItemKind(n, i)) && !gTip.showItemNumbers && !gTip.queryMode) return 0;
    return i;
  }
  // Custom tiles are reached when no dialog item claimed the point, as each hit inside the loop
  // above returns.
  if (n == kCamPalWindow && CamPalCustomTileCount() > 0) {
    const int16_t item = CamPalItemAtPoint(local);
    if (IsCamPalCustomItem(item)) return item;
  }
  return 0;
}

// Converts by the current port's origin, so the window that owns the rectangle must be the current
// port.
void RectToGlobal(Rect* r) {
  Point tl{r->top, r->left}, br{r->bottom, r->right};
  LocalToGlobal(&tl);
  LocalToGlobal(&br);
  *r = Rect{tl.v, tl.h, br.v, br.h};
}

// The 'STR ' of the tooltip file, the current file kept.
bool TooltipString(int16_t id, std::string* out) {
  return Get1StringInFile(gHooks.tooltipFile ? gHooks.tooltipFile() : int16_t(-1), id, out);
}

// Fills the tip's global rectangle and then its text from one of three sources: text the window
// makes itself, the number line, or a string of the tooltip file. Outside query mode a non-empty
// text goes to the toolbox at once; in query mode nothing is shown and queryResult is set instead.
// A caller-supplied controlRect replaces the look-up of the item's rectangle.
bool ComputeTooltip(TooltipRec* tip, int16_t n, int16_t item, Point where, const Rect* controlRect) {
  tip->text[0] = 0;
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  SetPortSlot(n);
  Rect r{};
  if (controlRect) r = *controlRect;
  else if (n == kViewBarWindow) r = gHooks.viewBarItemRect ? gHooks.viewBarItemRect(item) : Rect{};
  else if (n == kCamPalWindow) r = CamPalItemRect(item);
  else if (n == kSyncChartWindow) {
    if (item < 0) r = gHooks.syncChartCellRect ? gHooks.syncChartCellRect(int16_t(-item)) : Rect{};
    else r = gHooks.syncChartItemRect ? gHooks.syncChartItemRect(item) : Rect{};
  } else {
    r = TKGetItemRect(GetWindowOfNumber(n), item);
  }
  // Must run while window n is still the current port.
  RectToGlobal(&r);
  tip->rect = r;
  (void)where;

  // h becomes the help number: it starts as the item number and the branches below remap it where
  // several items or modes share a window.
  int32_t h = item;
  bool made = false;
  std::string text;
  gTip.paletteHelp = 0;
  const int16_t tile = IsTileWindow(n) ? TileOfItem(n, item) : int16_t(-1);
  if (n == 3 && tile > 0) {
    text = OpTileTooltipText(tile);
    made = true;
    h = 3;
  } else if (n == 4 && tile > 0) {
    // An empty tool tile, or a tool without a description, leaves made false and gets the general
    // tile string: window 4 with h = 3 is string 403.
    if (GetToolStatus(tile) != 0) {
      // The comment in the system code page (UTF-8 here), cut to 254 bytes on a character's start.
      text = GetToolDescription(tile);
      if (text.size() > 254) {
        size_t cut = 254;
        while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
      }
      made = !text.empty();
    }
    h = 3;
  } else if (n == 5 && tile > 0) {
    h = 3;
  } else if (n == kCadPalWindow) {
    const int16_t mode = gHooks.cadPaletteMode ? gHooks.cadPaletteMode() : -1;
    // In these modes items 10 to 18 share the help of items 1 to 9, and the mode then adds its own
    // block. Item 12 in mode 10 becomes 3, then 63, which is string 1063. Items above 9 in other
    // modes keep their own number.
    if ((mode == 4 || mode == 10 || mode == 11) && item >= 10 && item <= 18) h = item - 9;
    if (h <= 9) {
      switch (mode) {
        case 0: h += 20; break;
        case 1: h += 30; break;
        case 2: h += 40; break;
        case 4: h += 50; break;
        case 10: h += 60; break;
        case 11: h += 70; break;
        default: break;
      }
    }
  } else if (n == kCamPalWindow) {
    if (IsCamPalCustomItem(item)) {
      const int32_t index = CamPalCustomItemIndex(item);
      unsigned char buffer[256] = {};
      if (CamPalCustomTileText(index, buffer, 0) == 0 && buffer[0] > 0) {
        text.assign(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
        made = true;
      }
      if (gTip.queryMode) {
        const int32_t own = CamPalCustomTileHelpID(index);
        // A tile without its own help number falls back to 130000, or 130001 for a lathe.
        gTip.paletteHelp = own != 0 ? own : 130000 + (CurTypeLathe() ? 1 : 0);
      }
    } else if (CurTypeLathe()) {
      // For a lathe, items 11 to 13 have no tip and items 3 to 7 use a second set of strings: item
      // 4 becomes 54, string 1354. The early return has to restore the port itself.
      if (item >= 11 && item <= 13) {
        SetPort(savedPort);
        return false;
      }
      if (item >= 3 && item <= 7) h = item + 50;
    }
  } else if (n == kSyncChartWindow && item < 0) {
    text = OpTileTooltipText(int16_t(-item));
    made = true;
    h = 3;
  }

  bool have = false;
  if (made) {
    // With self-made text the help query answers the window number, not an item's number.
    h = n;
    have = true;
  } else if (gTip.showItemNumbers || gTip.queryMode) {
    char line[256];
    // The long line names dialog, item and kind and makes the query answer the window number;
    // otherwise the text is the item's help index, which is also the query's answer.
    if (ShowItemNumbersInTips()) {
      WindowSlotRec* slot = WindowSlotOf(n);
      const int16_t dlogId = slot ? slot->resourceId : int16_t(-1);
      if (slot && slot->itemRecords && TKGetLastItem(n) > 0) {
        char kind[32] = {};
        TKGetItemKindName(n, item, kind);
        std::snprintf(line, sizeof line, "dlog:%d  item:%d  type:%s", int(dlogId), int(item), kind);
      } else if (item < 1) {
        std::snprintf(line, sizeof line, "wind:%d", int(dlogId));
      } else {
        std::snprintf(line, sizeof line, "wind:%d  item:%d", int(dlogId), int(item));
      }
      h = n;
    } else {
      h = GetItemHelpIndex(n, item);
      std::snprintf(line, sizeof line, "%d", int(h));
    }
    text = line;
    have = true;
  } else {
    have = TooltipString(int16_t(n * 100 + h), &text);
  }
  SetPort(savedPort);
  if (!have) return false;
  for (char& c : text)
    if (c == '\r') c = ' ';
  SetText(tip, text);
  if (gTip.queryMode) {
    // The palette's help number, set for custom tiles, takes precedence over h. Returning here
    // keeps a query from putting a tip on the screen.
    gTip.queryResult = gTip.paletteHelp != 0 ? gTip.paletteHelp : h;
    return true;
  }
  if (tip->text[0] == 0) return false;
  ZMKXMapToolTip(GetWindowOfNumber(n), tip, gTip.delay);
  return true;
}

Point GlobalMouse() {
  Point p{0, 0};
  GetGlobalMouse(&p);
  return p;
}

}  // namespace

void SetTooltipHooks(const TooltipHooks& hooks) { gHooks = hooks; }
const TooltipHooks& GetTooltipHooks() { return gHooks; }

void LoadTooltipPrefs() {
  DlogDefaults defaults(kTooltipPrefsWindow);
  defaults.ForceEngV();
  // Filled before loading so that the standard values stand when nothing is stored.
  TooltipDefaults d{kDefaultTooltipDelay, 1};
  defaults.Load(&d, sizeof d);
  gTip.delay = d.delay;
  gTip.on = d.on != 0;
  char folder[1024] = {};
  gTip.itemNumbersFile = false;
  if (qv_GetFolderPath(0, folder, int32_t(sizeof folder)) == 0) {
    std::ifstream probe(std::string(folder) + kShowItemNumsFile, std::ios::binary);
    gTip.itemNumbersFile = probe.good();
  }
}

void TooltipIdle(int16_t n) {
  // A query passes these tests even when tips are off or one is already showing, since it shows
  // nothing itself.
  if (!gTip.queryMode && (n == kNoWindow || BalloonOn() || !gTip.on || gTip.shown)) return;
  if (IsScript() || !GetWindowOfNumber(n)) return;
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  SetPortSlot(n);
  Point local{0, 0};
  GetMouse(&local);
  const int16_t item = ItemUnderMouse(n, local);
  SetPort(savedPort);
  if (gTip.queryMode) {
    // A query leaves the hover fields alone, so it doesn't disturb a wait in progress.
    if (item != 0) {
      TooltipRec tip{};
      ComputeTooltip(&tip, n, item, local, nullptr);
    }
    return;
  }
  const uint32_t now = CurrentTicks();
  bool due = false;
  // The wait starts at the second call that finds the same point. With a delay of 6, a move seen
  // at tick 100 and the same point at 101 make the tip due from 107. Restarting hoverStart then
  // makes a place without a tip try again after another delay instead of on every call.
  if (local.h == gTip.lastPoint.h && local.v == gTip.lastPoint.v) {
    // The unsigned difference stays right when the tick count wraps.
    const bool followOn = gTip.closedOnce && now - gTip.lastClose < kTooltipFollowOnTicks;
    const int64_t wait = followOn ? 0 : gTip.delay;
    if (gTip.hoverStart < 0) gTip.hoverStart = now;
    if (int64_t(now) >= gTip.hoverStart + wait) {
      due = true;
      gTip.hoverStart = now;
    }
  } else {
    gTip.hoverStart = -1;
  }
  gTip.lastPoint = local;
  if (!due || item == 0) return;
  TooltipRec tip{};
  if (ComputeTooltip(&tip, n, item, local, nullptr)) {
    gTip.tip = tip;
    gTip.shown = true;
  }
}

// Answers whether the tip may stay, and on false also records the close time, but removes nothing;
// TooltipCheckClose does that.
bool TooltipKeepOpen() {
  const Point p = GlobalMouse();
  const uint32_t now = CurrentTicks();
  if (PtInRect(p, &gTip.tip.rect)) {
    if (!CheckUserAbort(1)) return true;
    // Dated back by the whole follow-on span, so the difference is 10 and no longer below the
    // limit. After a click or key the next tip therefore waits the full delay instead of popping
    // up again at once.
    gTip.lastClose = now - kTooltipFollowOnTicks;
  } else {
    // Leaving the item counts as a fresh close, so a neighbouring item reached within 10 ticks
    // shows its tip without the delay.
    gTip.lastClose = now;
  }
  gTip.closedOnce = true;
  return false;
}

void TooltipCheckClose() {
  if (gTip.shown && !TooltipKeepOpen()) CloseTooltip();
}

// Doesn't touch lastClose, so a direct call gives the next tip no shortened wait.
void CloseTooltip() {
  ZMKXUnmapToolTip();
  gTip.shown = false;
  gTip.tip = TooltipRec{};
}

// Skips the hover timing of TooltipIdle; the delay is still passed on to the toolbox.
void ShowControlTooltip(int16_t n, int16_t item, Point where, const Rect* controlRect) {
  if (n == kNoWindow || BalloonOn() || !gTip.on || gTip.shown) return;
  TooltipRec tip{};
  if (ComputeTooltip(&tip, n, item, where, controlRect)) {
    gTip.tip = tip;
    gTip.shown = true;
  }
}

// Doesn't mark the tip as shown, so TooltipCheckClose won't remove it; CloseTooltip unmaps
// regardless of that flag.
bool BuildTooltip(TooltipRec* tip, int16_t n, int16_t item, Point where) {
  TooltipRec scratch{};
  return ComputeTooltip(tip ? tip : &scratch, n, item, where, nullptr);
}

int32_t GetHelpIndexAtMouse(char* buffer) {
  WindowPtr front = FrontWindow();
  if (!front || front->windowKind == 0) return 0;
  WindowPtr under = nullptr;
  FindWindowInDesk(GlobalMouse(), &under);
  const int16_t n = TKWindowNumberOfPort(under);
  if (n == kNoWindow) return 0;
  if (ZMKXWinIsWindowSubclassed(under))
    return gHooks.helpContextString ? gHooks.helpContextString(buffer) : 0;
  // The query flag is held just for this one call, and the result is cleared first so that a point
  // without an item answers 0.
  gTip.queryMode = true;
  gTip.queryResult = 0;
  TooltipIdle(n);
  gTip.queryMode = false;
  return gTip.queryResult;
}

bool GetTooltipsEnabled() { return gTip.on; }
void SetTooltipsEnabled(bool on) { gTip.on = on; }
int16_t GetTooltipDelay() { return gTip.delay; }
void SetTooltipDelay(int16_t ticks) { gTip.delay = ticks; }
bool GetShowItemNumbers() { return gTip.showItemNumbers; }
void SetShowItemNumbers(bool on) { gTip.showItemNumbers = on; }
bool HasItemNumbersFile() { return gTip.itemNumbersFile; }
int32_t GetTooltipIDMode() { return gTip.showItemNumbers ? 1 : 0; }
// Independent of the item-number switch: the file or the held key picks the long line over the
// plain help index.
bool ShowItemNumbersInTips() { return gTip.itemNumbersFile || ExtendSelectionKeyDown(); }
bool IsTooltipShown() { return gTip.shown; }
bool GetShownTooltip(TooltipRec* out) {
  if (!gTip.shown) return false;
  if (out) *out = gTip.tip;
  return true;
}

std::string OpTileTooltipText(int16_t op) {
  char label[256] = {};
  getlocalresstr(label, 50, 22);
  char line[512];
  std::snprintf(line, sizeof line, "%s %d", label, int(op));
  std::string text = line;
  if (GetOpStatus(op) != 0) {
    text += ' ';
    text += GetOpCustomName(op);
  }
  if (text.size() > 255) text.resize(255);
  for (char& c : text)
    if (c == '\r') c = ' ';
  return text;
}

// The hooks stay installed; the preferences fall back to the built-in values until they are loaded
// again.
void ResetTooltipState() {
  ZMKXUnmapToolTip();
  gTip = TooltipState{};
}
