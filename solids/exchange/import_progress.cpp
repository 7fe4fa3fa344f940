/*
 * Shows how far a running import has got, in a dialog whose numbers are read from the import
 * sink's counters and never kept here. Opening zeroes those counters, loads the dialog and the bar
 * picture, and draws the title and counts. The sink then asks for single items to be redrawn, and
 * a timer per item drops requests that come too soon. One static window record holds the dialog,
 * the picture and what each bar last showed, and a null dialog in it makes the drawing calls do
 * nothing.
 */
#include "solids/exchange/import_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_sink.h"

namespace {

constexpr uint32_t kCountTicks = 31;
constexpr uint32_t kBarTicks = 21;

ImportProgressWindowHooks gHooks;

// The tick arrays are indexed directly by dialog item number, so 17 entries cover items up to 16
// and entry 0 stays unused. A new item with a higher number needs larger arrays and a wider range
// test in DrawImportProgressItem.
struct Window {
  DialogPtr dialog = nullptr;
  PicHandle bar = nullptr;       // picture 10503, detached from its file
  double shown[2] = {0, 0};      // bars 2 and 4, as drawn
  uint32_t drawnAt[17] = {};     // last redraw tick by item
  bool drawnOnce[17] = {};
};
Window& W() {
  static Window w;
  return w;
}

Rect ItemRect(int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(W().dialog, item, &type, &h, &box);
  return box;
}

Handle ItemHandle(int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(W().dialog, item, &type, &h, &box);
  return h;
}

int32_t CountOf(int16_t item) {
  const ImportCounters& c = GetImportCounters();
  switch (item) {
    case kProgressPoints: return c.points;
    case kProgressLines: return c.lines;
    case kProgressArcs: return c.arcs;
    case kProgressCurves: return c.curves;
    case kProgressSolids: return c.solids;
    default: return 0;
  }
}

// Answers whether an item may be redrawn and, if so, starts its waiting time anew, so call it only
// when a yes leads to drawing. The unsigned difference stays right when the tick count wraps past
// zero. drawnOnce lets the first draw through, since a drawnAt of 0 would not tell "never" from
// "at tick 0".
bool Due(int16_t item, uint32_t ticks, bool force) {
  Window& w = W();
  const uint32_t now = TickCount();
  if (!force && w.drawnOnce[item] && now - w.drawnAt[item] < ticks) return false;
  w.drawnAt[item] = now;
  w.drawnOnce[item] = true;
  return true;
}

std::string gTitle;  // a run's own title, empty: the usual one

// Only the usual title gets the unit text, and only while the shrinkage scale is active; a run's
// own title is returned untouched.
std::string Title() {
  if (!gTitle.empty()) return gTitle;
  char title[256] = {}, tail[256] = {};
  getlocalresstr(title, 7, 4);
  if (ImportShrinkageScale().active) {
    getlocalresstr(tail, 7, PartUnitsInches() ? 11 : 12);
    std::strncat(title, tail, sizeof title - std::strlen(title) - 1);
  }
  return title;
}

}  // namespace

// Opening over an open window closes that one first, which also forgets its title; a title set
// while no window was open is kept and shown here. The counters are zeroed before the test for the
// exchange file, so they start afresh even when no window can be made.
void OpenImportProgress() {
  ResetImportCounters();
  Window& w = W();
  if (w.dialog) CloseImportProgress();
  w = Window{};
  if (refnums.exchangeRefNum <= 0) return;
  {
    CResFileSaver exchange(refnums.exchangeRefNum, true);
    w.dialog = GetNewDialog(kImportProgressDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
  }
  if (!w.dialog) return;
  {
    CResFileSaver exchange(refnums.exchangeRefNum, true);
    if (Handle pic = Get1Resource(FourCC("PICT"), kImportProgressBarPicture)) {
      // A copy of its own, so that closing the file under an import cannot pull it away.
      HandToHand(&pic);
      w.bar = reinterpret_cast<PicHandle>(pic);
    }
  }
  if (gHooks.opened)
    gHooks.opened(kImportProgressWindow, w.dialog, kImportProgressDialogId, refnums.exchangeRefNum);
  // The joining line belongs only to an import whose ends are joined.
  if (ImportPlacementFilter().EndPointMode != 2) {
    HideDialogItem(w.dialog, kProgressJoiningText);
    HideDialogItem(w.dialog, kProgressJoiningBar);
  }
  DrawImportProgressItem(kProgressTitle, true);
  ShowWindow(w.dialog);
  SelectWindow(w.dialog);
  ResetImportCounterDisplay();
}

void CloseImportProgress() {
  gTitle.clear();
  Window& w = W();
  if (!w.dialog) return;
  if (!IsScript()) {
    SysBeep(1);
    SysBeep(1);
  }
  // The hook runs while the dialog still exists, so the window table drops its entry before the
  // pointer goes stale.
  if (gHooks.closed) gHooks.closed(kImportProgressWindow);
  DisposeDialog(w.dialog);
  w.dialog = nullptr;
  // The picture is this window's own copy, not a resource, so it is freed as a plain handle.
  if (w.bar) DisposeHandle(reinterpret_cast<Handle>(w.bar));
  w.bar = nullptr;
}

void SetImportProgressTitle(const char* title) {
  gTitle = title ? title : "";
  DrawImportProgressItem(kProgressTitle, true);
}

void SetImportProgressWindowHooks(const ImportProgressWindowHooks& hooks) { gHooks = hooks; }

void DrawImportProgressItem(int16_t item, bool force) {
  Window& w = W();
  if (!w.dialog || item < 1 || item > 16) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(GetWindowPort(w.dialog));
  if (item == kProgressReadingBar || item == kProgressJoiningBar) {
    const bool reading = item == kProgressReadingBar;
    const double want = std::clamp(GetImportProgress(reading ? 2 : 4), 0.0, 1.0);
    double& shown = w.shown[reading ? 0 : 1];
    // The growth test stands before Due so that a bar with nothing new to show does not use up its
    // waiting time. Even a forced call draws nothing when the fraction has not risen.
    if (want > shown && Due(item, kBarTicks, force)) {
      shown = want;
      const Rect full = ItemRect(item);
      Rect r = full;
      // Only the right edge moves: for a box from 20 to 220 and a fraction of 0.25 it becomes 20 +
      // 50 = 70. The picture is still drawn into the full box and merely clipped here, so it is
      // uncovered rather than squeezed.
      r.right = int16_t(r.left + int(std::lround((r.right - r.left) * shown)));
      if (w.bar) {
        RgnHandle clip = NewRgn();
        GetClip(clip);
        ClipRect(&r);
        DrawPicture(w.bar, &full);
        SetClip(clip);
        DisposeRgn(clip);
      } else {
        PaintRect(&r);
      }
    }
  } else if (item == kProgressTitle) {
    if (Handle h = ItemHandle(item)) setdialogitemtext(h, Title().c_str());
  } else if (item == kProgressPoints || item == kProgressLines || item == kProgressArcs ||
             item == kProgressCurves || item == kProgressSolids) {
    if (Due(item, kCountTicks, force)) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", CountOf(item));
      if (Handle h = ItemHandle(item)) setdialogitemtext(h, text);
    }
  }
  if (saved) SetPort(saved);
}

void DrawImportProgressPicture(int16_t item) {
  Window& w = W();
  if (!w.dialog || (item != kProgressReadingBar && item != kProgressJoiningBar)) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(GetWindowPort(w.dialog));
  const Rect full = ItemRect(item);
  EraseRect(&full);
  if (w.bar) {
    DrawPicture(w.bar, &full);
  } else {
    PaintRect(&full);
  }
  // Since fractions are clamped to 1, none can exceed this value, and later calls of
  // DrawImportProgressItem leave the finished bar alone.
  w.shown[item == kProgressReadingBar ? 0 : 1] = 1;
  if (saved) SetPort(saved);
}

void ResetImportCounterDisplay() {
  Window& w = W();
  for (int16_t item : {kProgressPoints, kProgressLines, kProgressArcs, kProgressCurves, kProgressSolids}) {
    w.drawnOnce[item] = false;
    DrawImportProgressItem(item, true);
  }
}

bool IsImportProgressOpen() { return W().dialog != nullptr; }

std::string ImportProgressItemText(int16_t item) {
  if (!W().dialog) return {};
  char text[256] = {};
  if (Handle h = ItemHandle(item)) getdialogitemtext(h, text);
  return text;
}

double ImportProgressBarShown(int16_t item) {
  if (!W().dialog) return -1;
  if (item == kProgressReadingBar) return W().shown[0];
  if (item == kProgressJoiningBar) return W().shown[1];
  return -1;
}

bool IsImportProgressItemShown(int16_t item) {
  return W().dialog && IsDialogItemVisible(W().dialog, item);
}
