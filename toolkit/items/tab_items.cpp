/*
 * Measures tab strips, finds the tab under a point and changes the selection, with all state held
 * in the item's record. Measuring comes first, because hit testing relies on the area and tab
 * height it stores. Outside native mode a click is turned into a tab number by dividing by a fixed
 * stride; in native mode the stored tab rectangles are searched. Both ways accept only a tab whose
 * lowest flag bit is set. Calls that may load pictures are followed by a fresh record lookup, as
 * the record may have moved.
 */
#include "toolkit/items/tab_items.h"

#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

#include <algorithm>
#include <cstring>

namespace {

// The narrowest label room, and what the tabs leave of the area's width.
constexpr int16_t kMinLabelWidth = 30;
constexpr int16_t kLabelPad = 4;
constexpr int16_t kAreaSlack = 30;

DlogItemRec* TabsRec(int16_t window, int16_t item) {
  DlogItemRec* r = TKItemRec(window, item);
  return r && r->kind == kTKTabs ? r : nullptr;
}

// By value: a record's rectangles may lie off their alignment (the record is packed).
bool AllZero(Rect r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }

// A picture that can't be loaded counts as 0 wide, so the click stride is then just the tab width.
int16_t PictWidth(int16_t id) {
  PicHandle p = GetPictFromResFiles(id);
  return p && *p ? int16_t((**p).picFrame.right - (**p).picFrame.left) : int16_t(0);
}

int16_t PictHeight(int16_t id) {
  PicHandle p = GetPictFromResFiles(id);
  return p && *p ? int16_t((**p).picFrame.bottom - (**p).picFrame.top) : int16_t(0);
}

// The area, the item's rectangle stored there the first time.
Rect AreaOf(DlogItemRec* r) {
  // Copied bytewise: the record is packed, and its rectangles may lie off their alignment.
  if (AllZero(r->data.tabs.strip)) std::memcpy(&r->data.tabs.strip, &r->rect, sizeof(Rect));
  // A local copy, so callers never hold a reference into the packed record.
  const Rect strip = r->data.tabs.strip;
  return strip;
}

// Tabs count from 1 and the array from 0. A missing or too small handle, or a tab out of range,
// reads as 0, which callers take as disabled.
uint32_t FlagsOf(const DlogItemRec* r, int16_t tab) {
  const Handle h = r->data.tabs.flags;
  const int16_t count = r->data.tabs.tabCount;
  if (!h || !*h || tab < 1 || tab > count || GetHandleSize(h) < Size(count) * 4) return 0;
  return reinterpret_cast<const uint32_t*>(*h)[tab - 1];
}

// The handle must hold rectangles for the full tab count, not just for this tab; otherwise the
// result is false and out is left alone.
bool TabRect(const DlogItemRec* r, int16_t tab, Rect* out) {
  const Handle h = r->data.tabs.rects;
  const int16_t count = r->data.tabs.tabCount;
  if (!h || !*h || tab < 1 || tab > count || GetHandleSize(h) < Size(count) * Size(sizeof(Rect)))
    return false;
  *out = reinterpret_cast<const Rect*>(*h)[tab - 1];
  return true;
}

}  // namespace

bool TKHasTabLabels(int16_t strId) {
  for (int16_t file : {gTextFileRefs.branches, refnums.lumStrRefNum}) {
    // A new saver for each file, so the previous one is gone before the next file is tried.
    CResFileSaver use(file, true);
    if (use.state() == 0 && Get1Resource(FourCC("STR#"), strId)) return true;
  }
  return false;
}

void TKMeasureTabs(int16_t window, int16_t item) {
  DlogItemRec* r = TabsRec(window, item);
  if (!r || r->data.tabs.tabCount < 1) return;
  // Done ahead of the tests below, so the area is stored even in native mode or when the width is
  // already known.
  const Rect area = AreaOf(r);
  // Native mode takes the sizes from the rectangles its drawing fills.
  if (r->data.tabs.tabWidth >= 0 || ZMKXGetNativeMode()) return;
  const int16_t count = r->data.tabs.tabCount, labels = r->data.tabs.labelStrId,
                first = r->data.tabs.firstLabel;
  if (!TKHasTabLabels(labels))
    KvLogInfo("TKMeasureTabs: window %d item %d: no 'STR#' %d for the tab labels; the tabs have none", window, item,
              labels);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // StringWidth measures with the current port's font settings, so the port and font are set
  // before the loop.
  if (DialogPtr d = TKDialogOf(window)) SetPort(d);
  TextFont(0);
  TextSize(12);
  int32_t widest = 0;
  for (int16_t i = 1; i <= count; ++i) {
    Str255 label{};
    // firstLabel is the list index of tab 1: with firstLabel 5, tab 3 takes string 7.
    GetLocalResPStr(label, labels, int16_t(first + i - 1));
    widest = std::max<int32_t>(widest, StringWidth(label));
  }
  SetPort(saved);
  int32_t width = std::max<int32_t>(widest, kMinLabelWidth) + kLabelPad;
  const int32_t areaWidth = int32_t(area.right) - area.left;
  // With a widest label of 20 the width is 30 + 4 = 34. In an area 100 wide that stays, as 64 <
  // 100; in one 60 wide, 64 reaches the edge and the width becomes 60 - 30 = 30.
  if (width + kAreaSlack >= areaWidth) width = areaWidth - kAreaSlack;
  const int16_t height = PictHeight(162);
  r = TabsRec(window, item);  // the pictures may have moved the records
  // An area narrower than 30 would give a negative width, which means unmeasured; the clamp to 0
  // marks the item as measured, so later calls return early.
  r->data.tabs.tabWidth = int16_t(std::clamp<int32_t>(width, 0, INT16_MAX));
  r->data.tabs.tabHeight = height;
}

int16_t TKGetSelectedTab(int16_t window, int16_t item) {
  const DlogItemRec* r = TabsRec(window, item);
  return r ? r->data.tabs.selected : int16_t(0);
}

// The tab number is stored as given, without a range or enabled test. TKTrackTabs passes only an
// enabled tab from 1 to the tab count.
void TKSetSelectedTab(int16_t window, int16_t item, int16_t tab) {
  DlogItemRec* r = TabsRec(window, item);
  DialogPtr d = TKDialogOf(window);
  if (!r || !d) return;
  const Rect box = r->rect;
  const Rect strip{box.top, box.left, int16_t(box.top + r->data.tabs.tabHeight + 2), box.right};
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(d);
  PenState pen;
  GetPenState(&pen);
  RGBColor fore;
  GetForeColor(&fore);
  EraseRect(&strip);
  // Stored after the erase and before the redraw, so the drawing finds the new selection in the
  // record.
  r->data.tabs.selected = tab;
  TKRedrawTabs(d, item);
  RGBForeColor(&fore);
  SetPenState(&pen);
  SetPort(saved);
}

int16_t TKHitTab(int16_t window, int16_t item, Point pt) {
  TKMeasureTabs(window, item);
  DlogItemRec* r = TabsRec(window, item);
  if (!r) return -1;
  const Rect area = AreaOf(r);
  // Only the lower edge is tested here; the tab rectangles decide the rest.
  if (pt.v >= area.top + r->data.tabs.tabHeight) return -1;
  for (int16_t tab = 1; tab <= r->data.tabs.tabCount; ++tab) {
    Rect box{};
    if (TabRect(r, tab, &box) && PtInRect(pt, &box) && (FlagsOf(r, tab) & 1u)) return tab;
  }
  return -1;
}

void TKTrackTabs(int16_t window, int16_t item, Point globalPt, int16_t* current, int16_t* chosen) {
  // Set first so that every early return reports no choice.
  if (chosen) *chosen = 0;
  DialogPtr d = TKDialogOf(window);
  if (!TabsRec(window, item) || !d) return;
  TKMeasureTabs(window, item);
  Point pt = globalPt;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(d);
  // GlobalToLocal converts for the current port, so the dialog's port must be set around it.
  GlobalToLocal(&pt);
  SetPort(saved);
  DlogItemRec* r = TabsRec(window, item);
  const Rect area = AreaOf(r);
  if (pt.v >= area.top + r->data.tabs.tabHeight) return;
  const int16_t selected = r->data.tabs.selected;
  if (current) *current = selected;
  const int16_t count = r->data.tabs.tabCount;
  int16_t hit = -1;
  if (ZMKXGetNativeMode()) {
    for (int16_t tab = 1; tab <= count && hit < 0; ++tab) {
      Rect box{};
      if (TabRect(r, tab, &box) && PtInRect(pt, &box) && (FlagsOf(r, tab) & 1u)) hit = tab;
    }
  } else {
    // With a tab width of 50 and an end piece of 10 the stride is 60; a point 125 right of the
    // area's left edge gives 125 / 60 + 1 = tab 3. The end piece belongs to the tab on its left.
    const int32_t stride = int32_t(r->data.tabs.tabWidth) + PictWidth(161);
    r = TabsRec(window, item);
    // A point left of the strip is on no tab (the division would round it onto the first).
    if (stride > 0 && pt.h >= area.left) hit = int16_t((pt.h - area.left) / stride + 1);
    if (hit < 1 || hit > count || !(FlagsOf(r, hit) & 1u)) hit = -1;
  }
  // A click on the selected tab redraws nothing and leaves chosen at 0, though current has been
  // filled in.
  if (hit < 1 || hit == selected) return;
  TKSetSelectedTab(window, item, hit);
  if (chosen) *chosen = hit;
}
