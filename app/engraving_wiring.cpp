#include "app/engraving_wiring.h"

#include "app/event_pending.h"
#include "display/geowindow/geo_repaint.h"
#include "exchange/text/engraving.h"
#include "ui/framework/display_toolbar.h"

#include <string_view>

namespace {

constexpr int32_t kChooseFontsFolderCommand = 84;  // of menu 16


bool EngravingMenuCommand(const char* name, int32_t command) {
  if (name && std::string_view(name) == "MenuCommand" && command == kChooseFontsFolderCommand) {
    ChooseFontsFolder();
    return true;
  }
  return false;
}

}  // namespace

void WireEngraving() {
  EventPendingHooks events = GetEventPendingHooks();
  RegisterMenuCommandHandler(EngravingMenuCommand);
  SetEventPendingHooks(events);
  EngravingPaletteHooks palette;
  // The points a build makes are shown: the display bar's point item goes on first (it only
  // ever switches the item on).
  palette.ensurePointsShown = ToggleDisplayBarItem5;
  // The new geometry is shown through the window's invalidation: the idle-time drawing of the
  // workgroup stops after a build.
  palette.stopIdleGeoDraw = ResetBackgroundDraw;
  SetEngravingPaletteHooks(palette);
}
