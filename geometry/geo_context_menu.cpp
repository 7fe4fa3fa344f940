/*
 * Builds the geometry window's context menu for the entity under the mouse and carries out the
 * chosen item. The entity and the point are kept in file-level state, which must be set before the
 * menu is built and stay the same until its item is handled. Item numbers link the two halves, so
 * a change to the order of items in the builder must be matched in the handler. Work belonging to
 * other layers goes through the command hooks, each tested before it is called.
 */
#include "geometry/geo_context_menu.h"

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/geo_commands.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/selection_commands.h"
#include "geometry/undo_record.h"
#include "geometry/workgroups.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "services/alerts.h"

#include <string>
#include <vector>

namespace {

bool gOpen = false;
int32_t gPoint = 0;
GeoRef gEntity = kNoGeoRef;

constexpr int32_t kHoleReversedInfo = 18;
constexpr int32_t kAttrEditorFlags = 0x10000;

std::string MenuText(int16_t index) {
  Str255 s{};
  GetIndString(s, kGeoMenuTextsList, index);
  // A Str255 starts with its length byte, so the text begins at s + 1 and is not taken as
  // null-terminated.
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Item texts are taken literally: menu metacharacters in a text are not interpreted.
void AppendLiteral(MenuHandle menu, const std::string& text) {
  // appendmenu interprets metacharacters, so a placeholder is added first and the real text is
  // then set on the new last item.
  appendmenu(menu, "x");
  setmenuitemtext(menu, CountMItems(menu), text.c_str());
}

void SetEnabled(MenuHandle menu, int16_t item, bool on) {
  if (on) EnableItem(menu, item);
  else DisableItem(menu, item);
}

void BuildHoleMenu(MenuHandle menu, int32_t hole) {
  while (CountMItems(menu) > 0) DeleteMenuItem(menu, CountMItems(menu));
  for (int32_t id : kHoleMenuTexts) {
    const std::vector<std::string> text = LoadStringList(id, false);
    // A missing text still adds an empty item; skipping it would shift the later items away from
    // the numbers the handler expects.
    AppendLiteral(menu, text.empty() ? std::string() : text.front());
  }
  const GeoCommandHooks& h = GetGeoCommandHooks();
  // Without the holeInfo hook the hole counts as not reversed, and the reverse item stays enabled.
  const bool reversed = h.holeInfo && h.holeInfo(hole, kHoleReversedInfo) == 1;
  EnableItem(menu, 1);
  SetEnabled(menu, 2, !reversed);
  EnableItem(menu, 3);
}

// True for a point that is not joined, or whose join is only with itself; other entity types give
// false.
bool JoinableAlone(const GeoRef& e) {
  if (e.type != kGeoPoint) return false;
  return GetPointJoinFlag(e.slot) == 0 || IsSelfJoinPoint(e);
}

}  // namespace

bool IsContextMenuOpen() { return gOpen; }
void SetContextMenuOpen(bool open) { gOpen = open; }
int32_t GetContextMenuPoint() { return gPoint; }
void SetContextMenuPoint(int32_t point) { gPoint = point; }
GeoRef GetContextMenuEntity() { return gEntity; }
void SetContextMenuEntity(const GeoRef& ref) { gEntity = ref; }

void BuildGeoContextMenu(MenuInfo** menu) {
  if (!menu || !*menu) return;
  const GeoCommandHooks& h = GetGeoCommandHooks();
  const GeoRef e = gEntity;
  if (e.type == kGeoHole) {
    // The hole menu replaces the items completely and returns before the text module and menu
    // manager can add theirs.
    BuildHoleMenu(menu, e.slot);
    return;
  }
  if (h.interactiveToolInProgress && h.interactiveToolInProgress()) {
    for (int16_t item : {3, 4, 8, 10, 11}) DisableItem(menu, item);
  } else {
    const int16_t wg = GetCurWG();
    setmenuitemtext(menu, 3, (MenuText(39) + GetCSNameString(GetGeoCS(e), false)).c_str());
    SetEnabled(menu, 3, h.csChangeAvailable && h.csChangeAvailable());
    // The text names the state the command switches to, so it depends on whether the entity is air
    // geometry now.
    setmenuitemtext(menu, 4, MenuText(IsGeoAir(wg, e) ? 42 : 41).c_str());
    if (h.utilMarkersApply && h.utilMarkersApply()) {
      // The handler knows the marker commands as 13 and 14, so the menu must arrive with 11 items:
      // the separator then becomes item 12.
      appendmenu(menu, "-");
      AppendLiteral(menu, MenuText(54));
      AppendLiteral(menu, MenuText(55));
    }
    // Items 5 and 6 start disabled and are enabled again by type: 5 for circles and curves, 6 for
    // curves when the spline editor is loaded.
    DisableItem(menu, 5);
    DisableItem(menu, 6);
    EnableItem(menu, 8);
    if (e.type == kGeoCircle) EnableItem(menu, 5);
    if (e.type == kGeoCurve) {
      if (SplineEditorPresent()) EnableItem(menu, 6);
      EnableItem(menu, 5);
    }
    // A non-empty selection decides alone; the entity under the mouse counts only when nothing is
    // selected.
    SetEnabled(menu, 1, SelectionCanJoin() || (GetGeoSelectList().Empty() && JoinableAlone(e)));
    const bool manager = h.attrManagerAvailable && h.attrManagerAvailable();
    SetEnabled(menu, 10, manager);
    SetEnabled(menu, 11, manager && GetGeoSelectList().IsAllSelected());
  }
  if (h.textModuleBuildMenu) h.textModuleBuildMenu(menu);
  if (h.menuManagerBuildMenu) h.menuManagerBuildMenu(menu);
}

bool HandleGeoContextMenu(int16_t item, MenuInfo** menu) {
  const GeoCommandHooks& h = GetGeoCommandHooks();
  // The text module and then the menu manager are offered the item first, for holes too, so either
  // can take over a number used below.
  if (h.textModuleHandleItem && h.textModuleHandleItem(item, menu)) return true;
  if (h.menuManagerHandleItem && h.menuManagerHandleItem(item, menu)) return true;
  const GeoRef e = gEntity;
  if (e.type == kGeoHole) {
    switch (item) {
      // A recognised item returns true even when its hook is empty; false is left for unknown
      // numbers.
      case 1: if (h.activateHoleCS) h.activateHoleCS(e.slot); return true;
      case 2: if (h.reverseHole) h.reverseHole(e.slot); return true;
      case 3: if (h.openCompoundHoleEditor) h.openCompoundHoleEditor(e.slot); return true;
      default: return false;
    }
  }
  const int16_t wg = GetCurWG();
  switch (item) {
    case 1:
      if (!GetGeoSelectList().Empty()) {
        if (h.joinSelectionCommand) h.joinSelectionCommand();
      } else {
        // The undo step must be pushed before the joins are broken, while the earlier state still
        // exists.
        PushGeoUndo(10);
        UnjoinEntity(e, e, true);
      }
      return true;
    case 3:
      SetCurCS(GetGeoCS(e), true);
      return true;
    case 4:
      if (GetGeoMarkBit(wg, e)) ClearGeoMarkBits(wg, e, true);
      else SetGeoMarkBit(wg, e, true);
      // The entity leaves the selection after its mark bit has been switched, whichever way it
      // went.
      GetGeoSelectList().Remove(e, true);
      return true;
    case 5:
      ToggleArcDirection(&e);
      return true;
    case 6:
      OpenSplineEditor(true);
      return true;
    case 8:
      if (h.showCursorPalette) h.showCursorPalette();
      return true;
    case 10:
      if (h.openAttrEditor) h.openAttrEditor(wg, PackGeoId(e), kAttrEditorFlags);
      return true;
    case 11:
      // Workgroup -1 makes the editor work on the selection, so no entity id is passed.
      if (h.openAttrEditor) h.openAttrEditor(-1, 0, kAttrEditorFlags);
      return true;
    case 13:
    case 14:
      if (h.utilMarkerCommand) h.utilMarkerCommand(item == 13 ? 1 : 2, gPoint);
      return true;
    default:
      return false;
  }
}
