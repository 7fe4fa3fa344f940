// Window-table operations beside the close: stored bounds, the zoom user state, the list
// windows' resize hook and the press-and-hold test of the palettes.
#include "app/event_pending.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/log.h"
#include "services/res_access.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int16_t kListRowHeight = 20;  // rows of the spreadsheet and its row editor
constexpr int16_t kScrollBarWidth = 16;
constexpr uint32_t kHoldTicks = 10;

WindowPtr OpenWindowOf(int16_t n) {
  WindowPtr w = GetWindowOfNumber(n);
  return w && n < kNoWindow && IsValidWindowPtr(w) ? w : nullptr;
}

// The bounds a window stores: its content rectangle in global coordinates. A collapsed window
// stores its full size, a rolled-up one (no height left) its unrolled height.
Rect StoredBoundsOf(int16_t n, WindowPtr w) {
  const WindowTableHooks& hooks = GetWindowTableHooks();
  Rect r = w->portRect;
  Rect full{};
  if (hooks.collapsedFullRect && hooks.collapsedFullRect(n, &full)) r = full;
  const int16_t width = int16_t(r.right - r.left);
  int16_t height = int16_t(r.bottom - r.top);
  int16_t unrolled = 0;
  if (height <= 0 && hooks.unrolledHeight && hooks.unrolledHeight(n, &unrolled)) height = unrolled;
  const Point topLeft = WindowLocalToGlobal(w, Point{r.top, r.left});
  return Rect{topLeft.v, topLeft.h, int16_t(topLeft.v + height), int16_t(topLeft.h + width)};
}

// The stored rectangle opens both records: four little-endian int16, top, left, bottom, right.
void PutRect(uint8_t* bytes, const Rect& r) {
  const int16_t v[4] = {r.top, r.left, r.bottom, r.right};
  for (int i = 0; i < 4; ++i) {
    bytes[2 * i] = uint8_t(uint16_t(v[i]) & 0xff);
    bytes[2 * i + 1] = uint8_t(uint16_t(v[i]) >> 8);
  }
}

// The record's stored bounds, false when its bytes do not form a record of the type.
bool StoredRect(Handle h, ResType type, Rect* out) {
  if (!h || !*h) return false;
  const size_t size = size_t(GetHandleSize(h));
  RecRect b;
  if (type == FourCC("DLOG")) {
    DlogRecord rec;
    if (DecodeDlog(*h, size, &rec) != noErr) return false;
    b = rec.bounds;
  } else {
    WindRecord rec;
    if (DecodeWind(*h, size, &rec) != noErr) return false;
    b = rec.bounds;
  }
  *out = Rect{b.top, b.left, b.bottom, b.right};
  return true;
}

void SaveBounds(ResType type, int16_t id, int16_t n) {
  WindowPtr w = OpenWindowOf(n);
  if (!w) return;
  const WindowSlotRec& slot = gWindowTable[n];
  if (slot.resFile < 0) return;
  const bool subclassed = IsNativeSubclassedWindow(n);
  // Only the window's own file is searched: the same id in another file is another window's.
  CResFileSaver use(slot.resFile, true);
  if (use.state() != 0) return;
  Handle h = Get1Resource(type, id);
  if (!h && !subclassed) return;
  const Rect bounds = StoredBoundsOf(n, w);

  if (ZMKXGetNativeMode()) {
    const WindowTableHooks& hooks = GetWindowTableHooks();
    if (hooks.layoutCollapsed && hooks.layoutCollapsed(n)) return;
    ZMKXSetWindowDefaultRect(w, &bounds);
    return;
  }
  if (!h) return;
  Rect previous{};
  if (!StoredRect(h, type, &previous)) {
    KvLogInfo("window %d: resource %d is damaged; its bounds are not stored", int(n), int(id));
    return;
  }
  if (type == FourCC("WIND") && n >= 53 && n <= 55) w->userState = previous;
  // Marked first: a file that cannot take the change keeps its record as it was.
  ChangedResource(h);
  if (ResError() != noErr) {
    KvLogDebug("window %d: bounds not stored (error %d)", int(n), int(ResError()));
    return;
  }
  PutRect(reinterpret_cast<uint8_t*>(*h), bounds);
}

uint32_t Ticks() {
  const WindowTableHooks& hooks = GetWindowTableHooks();
  return hooks.tickCount ? hooks.tickCount() : TickCount();
}

bool ItemRectOf(int16_t n, WindowPtr w, int16_t item, Rect* r) {
  const WindowTableHooks& hooks = GetWindowTableHooks();
  if (hooks.itemRect) return hooks.itemRect(n, item, r);
  if (!IsDialog(w) || item < 1 || item > CountDITL(w)) return false;
  int16_t kind = 0;
  Handle h = nullptr;
  GetDialogItem(w, item, &kind, &h, r);
  return true;
}

}  // namespace

void SaveDialogBounds(int16_t dlogId, int16_t windowNumber) {
  SaveBounds(FourCC("DLOG"), dlogId, windowNumber);
}

void SaveWindowBounds(int16_t windId, int16_t windowNumber) {
  SaveBounds(FourCC("WIND"), windId, windowNumber);
}

void SetWindowUserState(int16_t windowNumber) {
  WindowPtr w = OpenWindowOf(windowNumber);
  if (!w) return;
  w->userState = StoredBoundsOf(windowNumber, w);
}

int32_t ListWindowGrowHook(int32_t flag, const Rect* windowRect, const int16_t* windowNumber) {
  if (flag != 0 || !windowRect || !windowNumber) return 0;
  const int16_t n = *windowNumber;
  if (IsNativeSubclassedWindow(n)) return 0;
  const int32_t width = int32_t(windowRect->right) - windowRect->left;
  const int32_t height = int32_t(windowRect->bottom) - windowRect->top;
  if (width == 0 && height == 0) return 0;
  const WindowTableHooks& hooks = GetWindowTableHooks();
  // A window smaller than the scroll bar leaves the list empty, never a negative size.
  const int16_t listWidth = int16_t(std::max<int32_t>(0, width - kScrollBarWidth));
  const int16_t wholeRows = int16_t(std::max<int32_t>(0, height - height % kListRowHeight));
  auto resize = [&](int16_t item, int16_t listHeight) {
    if (hooks.resizeItemList) hooks.resizeItemList(n, item, listWidth, listHeight);
  };
  switch (n) {
    case 7:
    case 86:
      resize(2, wholeRows);
      if (hooks.redrawListWindow) hooks.redrawListWindow(n);
      break;
    case 87:
      resize(1, int16_t(std::max<int32_t>(0, height - kScrollBarWidth)));
      break;
    case 115:
    case 127:
      if (hooks.layoutSolidList) hooks.layoutSolidList(n, n == 115 ? 0 : 1);
      break;
    default:
      break;
  }
  return 0;
}

bool IsClickHeld(int16_t windowNumber, int16_t item) {
  WindowPtr w = OpenWindowOf(windowNumber);
  Rect r{};
  if (item >= 0 && w && ItemRectOf(windowNumber, w, item, &r)) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(w);
    Point where{};
    GetMouse(&where);
    SetPort(saved);
    const int16_t lowerZone = int16_t(r.top + (int32_t(r.bottom) - r.top) * 3 / 4);
    const int16_t leftZone = int16_t(r.left + (int32_t(r.right) - r.left) / 4);
    if (StillDown() && PtInRect(where, &r) && where.v > lowerZone && where.h < leftZone)
      return true;
  }
  const uint32_t start = Ticks();
  while (StillDown()) {
    if (Ticks() - start > kHoldTicks) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}
