/*
 * Turns a click at a global point into a pop-up menu and passes the choice to procedures
 * registered for the window. DoContextMenu first lets a picked solid or a wizard window take the
 * click; otherwise Configure fills a ContextMenu with a menu or hot items and the owner's
 * procedures. Run then resolves the hot item, shows the pop-up in the host window and calls the
 * procedures. Owners, hooks and the click point are globals of this code, so registration has to
 * come before the click that needs it.
 */
#include "ui/dialogs/context_menu.h"

#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/geo_context_menu.h"
#include "geometry/machine_def_seam.h"
#include "platform/cursors.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "services/log.h"
#include "solids/windows/solid_context_menus.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

#include <map>
#include <utility>

namespace {

ContextMenuHooks gHooks;
GeoMenuExtension gGeoExtension;
std::map<std::pair<int16_t, bool>, ContextMenuOwner> gOwners;
Point gClickPoint{0, 0};

constexpr int16_t kWizardMenu = 323;
constexpr int16_t kGeoWindow = 9;
constexpr int16_t kSyncWindow = 201;
constexpr int16_t kMarkerWindow = 14;
constexpr int16_t kOpsWindow = 3;
constexpr int16_t kToolsWindow = 4;
constexpr int16_t kProcessWindow = 5;
constexpr int16_t kFirstRowItem = 3;
// The hidden host opens this far up and left of the click, so that the pop-up's first entry
// lies under the mouse.
constexpr int16_t kHostOffset = 2;

// The casts through uint16_t keep a negative horizontal from spilling its sign into the high half:
// v 2, h -1 packs to 0x0002FFFF.
int32_t Pack(Point p) { return int32_t((uint32_t(uint16_t(p.v)) << 16) | uint16_t(p.h)); }

// The global point in the local coordinates of window n (unchanged when it is not open).
Point ToLocal(int16_t n, Point where) {
  WindowPtr w = GetWindowOfNumber(n);
  if (!w) return where;
  GrafPtr saved = GetQDPort();
  SetPort(w);
  GlobalToLocal(&where);
  SetPort(saved);
  return where;
}

// A closed window is refused first, because ToLocal would hand back the global point unchanged and
// the rectangle test would mix coordinates.
bool InItem(int16_t n, int16_t item, Point where) {
  if (!GetWindowOfNumber(n)) return false;
  const Rect r = TKGetItemRectInSlot(n, item);
  const Point local = ToLocal(n, where);
  return PtInRect(local, &r);
}

bool MultiTask() { return gHooks.isMultiTaskMachine ? gHooks.isMultiTaskMachine() : IsMultiTaskMachine(); }

// The rows of a tile list as hot items: the row's menu by what it holds.
void AddRows(ContextMenu& m, int16_t n, int16_t filled, int16_t empty) {
  // Without the hook the last item is 0, below the first row item, so the loop adds nothing.
  const int16_t last = gHooks.lastRowItem ? gHooks.lastRowItem(n) : int16_t(0);
  for (int16_t item = kFirstRowItem; item <= last; ++item) {
    const int16_t index = gHooks.rowIndex ? gHooks.rowIndex(n, item) : int16_t(0);
    bool holds = false;
    // An index of 0 means nothing stands at the row, and its status is not asked; such a row gets
    // the empty menu.
    if (index > 0) holds = n == kToolsWindow ? GetToolStatus(index) != 0 : GetProcessStatus(index) != 0;
    m.AddHotItem(item, holds ? filled : empty);
  }
}

void Use(ContextMenu& m, const ContextMenuOwner& o) {
  if (o.prepare) m.SetPrepareProc(o.prepare);
  m.SetChooseProc(o.choose);
  m.SetChooseSubProc(o.chooseSub);
  m.SetChoosePointProc(o.choosePoint);
  m.SetChooseItemProc(o.chooseItem);
}

// The table: the menu (or the hot items) and the owner of the window's case; false for a
// window that has no context menu.
bool Configure(ContextMenu& m, int16_t n, bool variant, int32_t extra, Point where) {
  bool second = false;
  switch (n) {
    case 2: m.AddHotItem(6, 322); break;
    case kOpsWindow:
      m.AddHotItem(1, 341);
      m.AddHotItem(2, 341);
      for (int16_t item = kFirstRowItem, last = gHooks.lastRowItem ? gHooks.lastRowItem(n) : int16_t(0);
           item <= last; ++item)
        m.AddHotItem(item, 305);
      break;
    case kToolsWindow: {
      const bool mt = MultiTask();
      const int16_t empty = mt ? 331 : 316, filled = mt ? 332 : 317;
      m.AddHotItem(1, empty);
      m.AddHotItem(2, empty);
      AddRows(m, n, filled, empty);
      break;
    }
    case kProcessWindow:
      m.AddHotItem(1, 340);
      m.AddHotItem(2, 340);
      AddRows(m, n, 342, 340);
      break;
    case kGeoWindow:
      m.SetMenuId(variant ? 503 : 311);
      second = variant;
      break;
    case 13: m.SetMenuId(507); break;
    case kMarkerWindow:
      m.SetMenuId(318);
      second = variant;
      break;
    case 17: m.SetMenuId(330); break;
    case 52: m.SetMenuId(303); break;
    case 57: m.SetMenuId(304); break;
    case 115: m.SetMenuId(301); break;
    case 122: {
      const int16_t pairs[][2] = {{2, 308}, {3, 309}, {4, 310}, {6, 312}, {7, 313}, {8, 314}, {9, 315}};
      for (const auto& p : pairs) m.AddHotItem(p[0], p[1]);
      break;
    }
    case 127: m.SetMenuId(306); break;
    case 150: m.SetMenuId(307); break;
    // Only inside item 3: a hot item of its own, so a click elsewhere shows nothing.
    case 152: m.AddHotItem(3, 334); break;
    case 172: m.SetMenuId(508); break;
    case kSyncWindow:
      // The chart case is a click at or above the top of the local coordinates: v 0 takes menu
      // 328, v 1 takes menu 305.
      second = ToLocal(n, where).v <= 0;
      m.SetMenuId(second ? 328 : 305);
      break;
    default: return false;
  }
  // The lookup has to follow the switch, which settles whether the second case applies.
  const ContextMenuOwner o = GetContextMenuOwner(n, second);
  // The extra value is handed over before the menu runs, so the owner already holds it when its
  // prepare procedure is called.
  if (n == kMarkerWindow && o.takeExtra) o.takeExtra(extra);
  Use(m, o);
  // The operations list's at-point choice is for rows only.
  if (n == kOpsWindow && !IsPointOutsideListHeader(n, where)) m.SetChoosePointProc(nullptr);
  return true;
}

}  // namespace

ContextMenu::ContextMenu(int32_t windowNumber, bool variant) : window_(windowNumber), variant_(variant) {}

ContextMenu::~ContextMenu() {
  if (hotItems_) DisposeHandle(hotItems_);
}

// Grows the table by one pair of four bytes, so a third pair asks for 12. The count rises only
// after the storage is there; a failed allocation drops the new pair and leaves the earlier ones
// usable.
void ContextMenu::AddHotItem(int16_t item, int16_t menuId) {
  const Size size = Size(hotItemCount_ + 1) * Size(2 * sizeof(int16_t));
  if (!hotItems_) {
    hotItems_ = NewHandle(size);
    if (!hotItems_) return;
    HNoPurge(hotItems_);
  } else {
    SetHandleSize(hotItems_, size);
    if (GetHandleSize(hotItems_) != size) return;
  }
  // The handle is dereferenced only after the resize, which may move the block.
  int16_t* pairs = reinterpret_cast<int16_t*>(*hotItems_);
  pairs[2 * hotItemCount_] = item;
  pairs[2 * hotItemCount_ + 1] = menuId;
  ++hotItemCount_;
}

void ContextMenu::SetMenuId(int16_t menuId) { menuId_ = menuId; }

// Pairs are tried in the order they were added, so where item rectangles overlap the earlier pair
// wins.
bool ContextMenu::HitTest(Point where) {
  if (!hotItems_) return true;
  const int16_t n = int16_t(window_);
  if (!GetWindowOfNumber(n)) return false;
  const Point local = ToLocal(n, where);
  const int16_t* pairs = reinterpret_cast<const int16_t*>(*hotItems_);
  for (int16_t i = 0; i < hotItemCount_; ++i) {
    const Rect r = TKGetItemRectInSlot(n, pairs[2 * i]);
    if (!PtInRect(local, &r)) continue;
    hotItem_ = pairs[2 * i];
    menuId_ = pairs[2 * i + 1];
    return true;
  }
  return false;
}

void ContextMenu::Run(Point where) {
  // The answer can be ignored: in a window with hot items a miss leaves the menu id at -1, and the
  // next test ends the call.
  HitTest(where);
  if (menuId_ <= 0) return;
  // One context menu at a time: the host slot is taken while a menu is shown.
  if (GetWindowOfNumber(kContextMenuSlot)) return;
  InitCursor();
  if (!NewDlogWindow(kContextMenuDialog, kContextMenuSlot)) return;
  WindowPtr host = GetWindowOfNumber(kContextMenuSlot);
  MoveWindow(host, int16_t(where.h - kHostOffset), int16_t(where.v - kHostOffset), true);
  TKInitPopUp(true, menuId_, 1, kContextMenuSlot, kContextMenuHostItem, 6, true);
  HideWindow(host);
  MenuHandle menu = TKGetPopUpMenu(kContextMenuSlot, kContextMenuHostItem);
  // The slot must be closed on this path too, or the slot test above would turn away later context
  // menus.
  if (!menu) {
    KvLogInfo("DoContextMenu: window %d: no 'MENU' %d in the resource files", int(window_), int(menuId_));
    CloseSlotWindow(kContextMenuSlot);
    return;
  }
  // Preparation comes before tracking, so the entries it adds, enables or checks are in place when
  // the menu appears.
  if (prepare_) prepare_(menu, menuId_, hotItem_);
  int16_t submenu = -1;
  const int16_t chosen = TKTrackPopUp(kContextMenuSlot, kContextMenuHostItem, false, &submenu);
  // The PopUp's value is the choice of its own menu; a submenu's entry comes as the answer.
  const bool own = submenu <= 0 || submenu == menuId_;
  // With entry 2 picked from a submenu 400, chosen is 2 and submenu 400: own is false, entry is 2
  // and chooseSub_ gets (2, 400). A chosen of 0 means no choice.
  const int16_t entry = chosen == 0 ? int16_t(0) : own ? TKGetPopUpValue(kContextMenuSlot, kContextMenuHostItem) : chosen;
  // The value has been read from the host by now, and closing before the procedures run frees the
  // slot for a menu they may open themselves.
  CloseSlotWindow(kContextMenuSlot);
  if (entry <= 0) return;
  if (own) submenu = menuId_;
  // These are not alternatives: each procedure that is set gets the choice, in this order. choose_
  // is not told of a submenu, so an owner whose menu has submenus needs chooseSub_ to tell equal
  // entry numbers apart.
  if (choose_) choose_(entry);
  if (chooseSub_) chooseSub_(entry, submenu);
  if (choosePoint_) choosePoint_(entry, variant_, Pack(where));
  // hotItem_ stays -1 in windows without hot items, so this procedure is not called for them.
  if (chooseItem_ && hotItem_ > 0) chooseItem_(entry, hotItem_);
}

void DoContextMenu(Point where, int32_t windowNumber, bool variant, int32_t extra) {
  ContextMenu menu(windowNumber, variant);
  const int16_t n = int16_t(windowNumber);
  // A click on a solid or an edge of one has the solid's menus.
  if (n == kGeoWindow && !variant && gHooks.solidAtPoint) {
    int32_t solid = 0;
    uint64_t entity = 0;
    bool edge = false;
    if (gHooks.solidAtPoint(where, &solid, &entity, &edge) && solid > 0) {
      if (edge)
        EdgeContextMenu(where, solid, entity);
      else
        SolidContextMenu(where, solid, entity);
      return;
    }
  }
  // The range is tested on the 32-bit number because n has lost its high half: 65538 would arrive
  // as window 2.
  if (gHooks.isWizardWindow && windowNumber >= 0 && windowNumber < kWindowCount && gHooks.isWizardWindow(n)) {
    menu.SetMenuId(kWizardMenu);
    menu.SetChooseProc(gHooks.wizardMenuChoose);
  } else if (windowNumber < 0 || windowNumber > 0x7FFF || !Configure(menu, n, variant, extra, where)) {
    return;
  }
  // The old point is restored rather than cleared, so a menu run from within another leaves the
  // outer one's click point intact.
  const Point saved = gClickPoint;
  gClickPoint = where;
  if (n == kGeoWindow) {
    // Set before Run, because the profiler's preparation reads this point while the menu is being
    // filled; it is in the geometry window's local coordinates, unlike gClickPoint.
    SetContextMenuPoint(Pack(ToLocal(kGeoWindow, where)));
    SetContextMenuOpen(true);
  }
  menu.Run(where);
  if (n == kGeoWindow) SetContextMenuOpen(false);
  gClickPoint = saved;
}

// With the operations window closed InItem is false for both header items, so the point counts as
// outside.
bool IsPointOutsideListHeader(int32_t windowNumber, Point where) {
  if (windowNumber != kOpsWindow) return true;
  return !InItem(kOpsWindow, 1, where) && !InItem(kOpsWindow, 2, where);
}

void SetContextMenuOwner(int16_t window, bool second, const ContextMenuOwner& owner) {
  gOwners[{window, second}] = owner;
}

// Gives a copy, so a changed owner must be stored again with SetContextMenuOwner. An unregistered
// case gives an owner with all procedures null.
ContextMenuOwner GetContextMenuOwner(int16_t window, bool second) {
  const auto it = gOwners.find({window, second});
  return it == gOwners.end() ? ContextMenuOwner{} : it->second;
}

void ClearContextMenuOwners() { gOwners.clear(); }

// Replaces the whole set: a member left null in the argument loses its earlier hook and falls back
// to its default.
void SetContextMenuHooks(const ContextMenuHooks& hooks) { gHooks = hooks; }
const ContextMenuHooks& GetContextMenuHooks() { return gHooks; }

Point ContextMenuClickPoint() { return gClickPoint; }

void SetGeoMenuExtension(const GeoMenuExtension& extension) { gGeoExtension = extension; }
const GeoMenuExtension& GetGeoMenuExtension() { return gGeoExtension; }
