#include "app/edit_commands_wiring.h"

#include "app/cam_palette.h"
#include "app/event_pending.h"
#include "app/utility_windows.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "display/geowindow/geo_repaint.h"
#include "exchange/clipboard/geo_clipboard.h"
#include "platform/windows.h"
#include "services/clipboard_stamp.h"
#include "solids/windows/body_bag_window.h"
#include "toolkit/items/edit_validation.h"
#include "toolpaths/holes/hole_clipboard.h"

#include <cstring>

namespace {


constexpr int32_t kDuplicateCommand = 53;

// The tool and process lists, the spreadsheet and the form designer keep their own clipboards,
// and a dialog's current edit item takes the text commands: those go on down the chain.
bool GeometryTakesEditCommand() {
  WindowPtr front = FrontWindow();
  if (!front) return true;
  const int16_t w = GetWindowNumber(front);
  if (w == 4 || w == 5 || w == 7 || w == 112) return false;
  return GetCurEditItem(w) <= 0;
}

bool Is(const char* name, const char* want) { return name && std::strcmp(name, want) == 0; }

bool EditMenuCommand(const char* name, int32_t command) {
  const bool cut = Is(name, "Cut"), copy = Is(name, "Copy"), paste = Is(name, "Paste");
  const bool duplicate = Is(name, "MenuCommand") && command == kDuplicateCommand;
  // While a solid's name is typed in the body bag, the selection the geometry's commands would
  // take is the one the name belongs to: they are refused, and nothing further down the chain
  // runs. The windows with clipboards of their own keep them.
  if (((cut || copy || paste) && GeometryTakesEditCommand() && IsBagRenaming()) || (duplicate && IsBagRenaming()))
    return true;
  if ((cut || copy || paste) && GeometryTakesEditCommand()) {
    if (cut) CutGeoToClipboard();
    if (copy) CopyGeoToClipboard();
    if (paste) {
      PasteGeoFromClipboard();
      // The palettes that follow the selection.
      UpdateCAMPaletteItems();
      if (const auto update = GetWindowTableHooks().updateDeleteButton) update();
    }
    return true;
  }
  if (duplicate) {
    DuplicateGeometry();
    return true;
  }
  return false;
}

bool EditMenuTerm(const char* name, bool* state) {
  if (std::strcmp(name, "IsGeoClipboardAvailable") != 0) return false;
  *state = CanPasteGeometry();
  return true;
}

}  // namespace

void WireEditCommands() {
  // Whether a clipboard came from this running program is told by a token made now, once.
  MakeClipboardInstanceToken();
  EventPendingHooks events = GetEventPendingHooks();
  RegisterMenuCommandHandler(EditMenuCommand);
  RegisterMenuTermHandler(EditMenuTerm);
  SetEventPendingHooks(events);

  GeoClipboardHooks clip = GetGeoClipboardHooks();
  clip.isGeoWindowRendering = IsGeoWindowRendering;
  clip.refreshGeoWindow = [] { RefreshGeoWindow(false, nullptr); };
  clip.updateDeleteButton = [] {
    if (const auto update = GetWindowTableHooks().updateDeleteButton) update();
  };
  clip.copyHoleData = [] { CopyHolesToClipboard(); };
  clip.pasteHoleData = [] { PasteHolesFromClipboard(); };
  SetGeoClipboardHooks(clip);

  UtilityWindowHooks utility = GetUtilityWindowHooks();
  utility.duplicateGeometry = [](int16_t from, int16_t to) {
    CopySelectedGeometry(from, to, true, false, true, true);
  };
  SetUtilityWindowHooks(utility);
}
