#pragma once
// The "Select Other" submenu of the geometry window's context menus: when several things lie
// under the click, the menu ends with a hierarchical item listing them by kind and number (in kind
// groups of at most 8 when there are 22 or more). Moving through the submenu previews each
// entry's selection; closing it without a choice puts the selections back; a choice selects the
// entry and makes it the current pick, which the next control-click consults.
//
// Submenu ids come from 7000 to 7999. The context menus call BuildSelectOtherMenu last while they
// fill their menu and HandleSelectOtherChoice first when a choice comes back; the geometry
// window's click handler calls ResetSelectOther on every click.
#include "platform/menus.h"
#include "platform/menu_tracking.h"
#include "platform/quickdraw.h"
#include "ui/framework/pick_records.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct PickGroup {
  MenuHandle menu = nullptr;
  PickList picks;  // in menu order
  int16_t id = 0;
  std::string name;
};

// Appends the Select Other item to `menu` for the things under `where` (global coordinates);
// whether it was added.
bool BuildSelectOtherMenu(Point where, MenuHandle menu);
// True when menuId is one of the Select Other submenus (the choice is then handled).
bool HandleSelectOtherChoice(int16_t menuId, int16_t item);
void ResetSelectOther(bool extend, bool controlKey, bool secondaryModifier, bool optionOnly);
// The things under a local point of the geometry window.
PickList CollectPicks(Point local, int64_t totalLimit, int64_t perKindLimit, uint32_t kinds);
void SelectPick(const PickRec& pick);
void SaveAndClearSelection();
void RestoreSelection();
void DisposeSelectOtherMenus();
void TrackSelectOtherItem(const MenuTrackingInfo* info);

const PickRec& GetSelectOtherPick();
int32_t GetSelectOtherPickIndex();
bool IsSelectOtherControlClick();
bool IsSelectOtherTracking();
bool IsSelectOtherPreviewing();
// The dimension and text editors mark their context menu so that the next build starts from an
// empty menu.
void MarkAnnotationContextMenu();
// The submenus of the group table by id (the Select Other submenu's own entry has no picks).
const std::map<int16_t, PickGroup>& GetSelectOtherGroups();

// Place of a pick's kind in the kind lists (strings 39 and 40); 0 for an unknown kind.
int32_t PickKindNameIndex(const PickRec& pick);
std::string GetPickKindString(const PickRec& pick, int32_t listId);
// The kind's format of string 40 filled with the pick's values, cut to size - 1 characters; the
// buffer is left as it was when the format is empty.
char* FormatPickItem(const PickRec& pick, char* buffer, size_t size);
void AppendPlainMenuItem(MenuHandle menu, const char* text);

// What the selection of a pick reaches beyond the geometry selection, filled by the owners at
// start-up; an empty member does nothing (solids: nothing selected, names empty, no body a sheet).
struct SelectOtherHooks {
  // Solids, faces, edges and wires: (pick, click point, extend).
  void (*selectSolidPick)(const PickRec& pick, Point local, bool extend) = nullptr;
  // Dimensions and texts as a mouse-down of their editors; empty: the annotation is selected
  // through the geometry selection.
  void (*dimensionMouseDown)(const PickRec& pick, Point local, bool extend) = nullptr;
  void (*textMouseDown)(const PickRec& pick, Point local, bool extend) = nullptr;
  // Profile paths: (click point, operation, secondary modifier).
  void (*selectProfilePath)(Point local, int32_t op, bool secondary) = nullptr;
  void (*selectHoleFeature)(int32_t hole) = nullptr;
  void (*deselectAllHoleFeatures)() = nullptr;
  void (*clearOutlineSelection)() = nullptr;
  // A body of modeller type 5 is listed as a surface.
  bool (*isSheetBody)(int32_t solid) = nullptr;
  bool (*isCAMPalOpen)() = nullptr;
};
void SetSelectOtherHooks(const SelectOtherHooks& hooks);
const SelectOtherHooks& GetSelectOtherHooks();
// The menu id the first submenu would take (7000 on), or 0 when all are used; for tests.
int16_t FindFreeSelectOtherMenuId();
