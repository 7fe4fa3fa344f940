#pragma once
// Context menus: one entry point, DoContextMenu, for every list, palette and graphics window.
// The window's own handler calls it with the click's global point and its window number; the
// window number chooses the 'MENU' resource and the owner's procedures that fill and answer it.
//
// The pop-up is shown through a hidden dialog: dialog 15014 opens into window slot 123, its item
// 1 becomes a PopUp of the chosen menu and the toolkit's pop-up tracking runs it there. The
// tracking asks a playing script for the choice and tells the journal what was chosen, so
// context menus replay like any other pop-up ("POP_UP_MENU\t123\t1\t<entry>").
//
// The owners' procedures live in the layers that own the windows; they are registered here by
// window number (SetContextMenuOwner) at start-up. A window whose owner has not registered shows
// its menu and calls nothing.
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/types.h"

#include <cstdint>

constexpr int16_t kContextMenuSlot = 123;
constexpr int16_t kContextMenuDialog = 15014;
constexpr int16_t kContextMenuHostItem = 1;

// The owner's procedures. Each is optional.
using ContextPrepareProc = void (*)(MenuHandle menu, int16_t menuId, int16_t hotItem);
using ContextChooseProc = void (*)(int16_t entry);
// The id of the (sub)menu the entry was taken from.
using ContextChooseSubProc = void (*)(int16_t entry, int16_t menuId);
// The click point packed as a 32-bit value: vertical in the high half, horizontal in the low.
using ContextChoosePointProc = void (*)(int16_t entry, bool variant, int32_t point);
using ContextChooseItemProc = void (*)(int16_t entry, int16_t hotItem);

// One short-lived object per click.
class ContextMenu {
 public:
  ContextMenu(int32_t windowNumber, bool variant);
  ~ContextMenu();
  ContextMenu(const ContextMenu&) = delete;
  ContextMenu& operator=(const ContextMenu&) = delete;

  // Appends a pair to the hot-item table: a click in that item shows that menu.
  void AddHotItem(int16_t item, int16_t menuId);
  // The menu shown wherever the click lands (windows without hot items).
  void SetMenuId(int16_t menuId);
  void SetPrepareProc(ContextPrepareProc proc) { prepare_ = proc; }
  void SetChooseProc(ContextChooseProc proc) { choose_ = proc; }
  void SetChooseSubProc(ContextChooseSubProc proc) { chooseSub_ = proc; }
  void SetChoosePointProc(ContextChoosePointProc proc) { choosePoint_ = proc; }
  void SetChooseItemProc(ContextChooseItemProc proc) { chooseItem_ = proc; }

  // True without a hot-item table. Otherwise the first pair whose item rectangle (in the local
  // coordinates of the object's window) holds the global point sets the menu id and the hot
  // item and answers true; no pair hit: false, both unchanged.
  bool HitTest(Point where);
  // Shows the menu at the point and hands the choice to the procedures.
  void Run(Point where);

  int16_t MenuId() const { return menuId_; }
  int16_t HotItem() const { return hotItem_; }
  int16_t HotItemCount() const { return hotItemCount_; }

 private:
  int32_t window_;
  int16_t menuId_ = -1;
  int16_t hotItem_ = -1;
  bool variant_;
  int16_t hotItemCount_ = 0;
  Handle hotItems_ = nullptr;  // {item, menu id} pairs of 16-bit values
  ContextPrepareProc prepare_ = nullptr;
  ContextChooseProc choose_ = nullptr;
  ContextChooseSubProc chooseSub_ = nullptr;
  ContextChoosePointProc choosePoint_ = nullptr;
  ContextChooseItemProc chooseItem_ = nullptr;
};

// Builds the menu of the window number, runs it and deletes it. `extra` is what window 14's
// owner needs beforehand (the marker set or the utility marker).
void DoContextMenu(Point where, int32_t windowNumber, bool variant, int32_t extra);

// Window 3 only: true when the global point lies in neither item 1 nor item 2 of the operations
// list. Any other window: true.
bool IsPointOutsideListHeader(int32_t windowNumber, Point where);

// ---- The owners' registry --------------------------------------------------------------------
struct ContextMenuOwner {
  ContextPrepareProc prepare = nullptr;
  ContextChooseProc choose = nullptr;
  ContextChooseSubProc chooseSub = nullptr;
  ContextChoosePointProc choosePoint = nullptr;
  ContextChooseItemProc chooseItem = nullptr;
  // Window 14: the marker set (variant set) or the utility marker handed over first.
  void (*takeExtra)(int32_t extra) = nullptr;
};
// The owner of a window's menu. `second` names the window's second case: window 9 and 14 with
// the variant flag set (the solid profiler), window 201 its chart menu 328 (the rows' menu 305
// is the first case). Other windows have one case.
void SetContextMenuOwner(int16_t window, bool second, const ContextMenuOwner& owner);
ContextMenuOwner GetContextMenuOwner(int16_t window, bool second);
void ClearContextMenuOwners();

// What the table asks of the windows' layers. Each empty member answers as stated.
struct ContextMenuHooks {
  // A window of the hole wizard (any number) gets menu 323 and this choice. Empty: none is.
  bool (*isWizardWindow)(int16_t window) = nullptr;
  ContextChooseProc wizardMenuChoose = nullptr;
  // The tile lists of windows 3, 4 and 5: the item of the last row (rows are items 3 up to it)
  // and the tool or process at a row's item. Empty: no rows; nothing at a row.
  int16_t (*lastRowItem)(int16_t window) = nullptr;
  int16_t (*rowIndex)(int16_t window, int16_t item) = nullptr;
  // The list row (from 1) shown at a row's item. Empty: the item less 2.
  int16_t (*rowOfItem)(int16_t window, int16_t item) = nullptr;
  // The tool list's machine is a multi-task machine. Empty: the machine definition's answer.
  bool (*isMultiTaskMachine)() = nullptr;
  // The geometry window's pick at the click (global point): true when it found a solid (*solid,
  // with the face under the click in *entity, 0 for none) or one of its edges (*edge set, the
  // edge in *entity); that click shows the solid or edge menu instead of menu 311. Empty:
  // nothing is found.
  bool (*solidAtPoint)(Point where, int32_t* solid, uint64_t* entity, bool* edge) = nullptr;
};
void SetContextMenuHooks(const ContextMenuHooks& hooks);
const ContextMenuHooks& GetContextMenuHooks();

// The global point of the context menu being run (valid from DoContextMenu until it returns).
Point ContextMenuClickPoint();

// What the geometry window's menus (311 and 503) carry besides their owner's entries: appended
// last when the menu is filled, and asked first for a choice. Filled by the pick layer (the
// Select Other submenu).
struct GeoMenuExtension {
  // Appends the extra items to the menu, for the click at the global point.
  void (*append)(MenuHandle menu, Point where) = nullptr;
  // A choice of (menu id, entry): true when the extension took it.
  bool (*choose)(int16_t menuId, int16_t entry) = nullptr;
};
void SetGeoMenuExtension(const GeoMenuExtension& extension);
const GeoMenuExtension& GetGeoMenuExtension();
