/*
 * Connects menu choices, list commands and tour steps to the selection filters, the absolute moves
 * and the debug dialog. A menu choice arrives as a name and a number; the handler either opens a
 * dialog and answers true, or answers false. The wiring function changes single entries in copies
 * of the shared hook tables and stores them back, so the other entries keep their values.
 */
#include "app/selection_filters_wiring.h"

#include <cstring>

#include "app/event_pending.h"
#include "app/menu_commands.h"
#include "app/tile_lists.h"
#include "geometry/all_wg_mode.h"
#include "geometry/select_list.h"
#include "geometry/selection_filters.h"
#include "plugins/script/dialogs_tour.h"
#include "solids/table/screen_boxes.h"
#include "solids/transforms/transform_windows.h"
#include "ui/dialogs/abs_moves.h"
#include "ui/dialogs/by_body_id.h"
#include "ui/dialogs/debug_dlog.h"
#include "ui/dialogs/selection_filter_dialogs.h"

namespace {

// Commands of the Geometry menu and of the Select (200, circles 204) and Deselect (201, circles
// 207) submenus, which share their numbers.
constexpr int32_t kAbsRotateCommand = 129, kAbsTranslateCommand = 130;
constexpr int32_t kByDepthCommand = 99, kByCommentCommand = 128, kByDiaRangeCommand = 116;
constexpr int32_t kByBodyIdCommand = 148;
constexpr int16_t kSelectMenu = 200, kDeselectMenu = 201, kSelectCircles = 204, kDeselectCircles = 207;


// A null first argument compares as unequal; the second must not be null.
bool Is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// The command number alone doesn't tell selecting from deselecting, so the menu id decides.
// Command 99 from menu 200 opens the depth filter with true, from 201 with false, and from another
// menu is refused.
bool FilterCommand(int32_t command) {
  const int16_t menu = MenuChoiceMenuId();
  switch (command) {
    case kAbsRotateCommand: OpenAbsRot(true); return true;
    case kAbsTranslateCommand: OpenAbsTrans(true); return true;
    case kByDepthCommand:
      if (menu != kSelectMenu && menu != kDeselectMenu) return false;
      OpenDepthFilter(menu == kSelectMenu);
      return true;
    case kByCommentCommand:
      if (menu != kSelectMenu && menu != kDeselectMenu) return false;
      OpenCommentFilter(menu == kSelectMenu);
      return true;
    case kByBodyIdCommand:
      if (menu != kSelectMenu && menu != kDeselectMenu) return false;
      OpenByBodyID(menu == kSelectMenu ? 1 : 0);
      return true;
    case kByDiaRangeCommand:
      if (menu != kSelectCircles && menu != kDeselectCircles) return false;
      OpenDiaRange(menu == kSelectCircles);
      return true;
    default: return false;
  }
}

bool SelectionFilterMenuCommand(const char* name, int32_t command) {
  if (Is(name, "MenuCommand") && FilterCommand(command)) return true;
  // The menu id sits in the upper 16 bits and the item in the lower: 138 and 18 give 138 * 65536 +
  // 18 = 9043986.
  if (Is(name, "MenuItem") && command == ((int32_t(kDiagnosticsMenu) << 16) | kDebugValuesItem)) {
    OpenDebugDlog();
    return true;
  }
  return false;
}

// The tour opens the palette first: its absolute radios then open the embedded forms.
void TourAbsolute(int16_t radio, bool rotate) {
  // When the palette can't be opened, the dialog is opened directly instead.
  if (OpenDupAndPaletteObject())
    HandleDupAndItem(radio, true);
  else if (rotate)
    OpenAbsRot(true);
  else
    OpenAbsTrans(true);
}

}  // namespace

void WireSelectionFilters() {
  InstallAbsoluteMoves();
  SelectionFilterHooks f = GetSelectionFilterHooks();
  f.redrawGeoWindow = [] {
    // The view hooks are looked up at each redraw, not captured here, so a refresh function set
    // after this wiring is still found.
    const SolidViewHooks& v = GetSolidViewHooks();
    if (v.refreshGeoWindow) v.refreshGeoWindow(true, nullptr);
  };
  SetSelectionFilterHooks(f);

  // Select All and Deselect All with the geometry window in front: the current workgroup's
  // points, lines, circles and curves.
  TileListHooks tiles = GetTileListHooks();
  tiles.selectAllGeometry = SelectAllCurrentWGGeometry;
  tiles.deselectAllGeometry = [](bool redraw) { GetGeoSelectList().Clear(redraw); };
  SetTileListHooks(tiles);

  EventPendingHooks events = GetEventPendingHooks();
  RegisterMenuCommandHandler(SelectionFilterMenuCommand);
  SetEventPendingHooks(events);

  RegisterTourStep("AbsTranslateDialog", [](int32_t) { TourAbsolute(kDupAndAbsTranslate, false); });
  RegisterTourStep("AbsRotateDialog", [](int32_t) { TourAbsolute(kDupAndAbsRotate, true); });
}
