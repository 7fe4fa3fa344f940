#include "app/select_other_wiring.h"

#include "app/event_pending.h"
#include "app/hook_chain.h"
#include "app/op_tile_commands.h"
#include "display/geowindow/geo_ports.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "solids/windows/solid_context_menus.h"
#include "toolpaths/holes/hole_tables.h"
#include "ui/dialogs/context_menu.h"
#include "ui/framework/dimension_drags.h"
#include "ui/framework/select_other.h"
#include "ui/framework/toolpath_pick.h"

namespace {

constexpr int16_t kGeoWindowNumber = 9;

// Every click in the geometry window starts the pick memory afresh; the click goes on.
bool GeoWindowClick(EventRecord* event, int16_t windowNumber) {
  if (event && windowNumber == kGeoWindowNumber)
    ResetSelectOther(EventHasPrimaryModifier(event), EventHasControlKey(event), EventHasSecondaryModifier(event),
                     EventHasOptionOnly(event));
  return false;
}

}  // namespace

void WireSelectOther() {
  InstallToolpathPicking();
  ToolpathMenuHooks menu;
  menu.opListCommand = [](int32_t command) { HandleOpTileCommand(command, false); };
  SetToolpathMenuHooks(menu);
  RegisterContentClickHandler(kGeoWindowNumber, GeoWindowClick, kGeoClickFirst);
  // The geometry window's menus end with Select Other and hand its choices here first.
  GeoMenuExtension extension;
  extension.append = [](MenuHandle menu, Point where) { BuildSelectOtherMenu(where, menu); };
  extension.choose = HandleSelectOtherChoice;
  SetGeoMenuExtension(extension);
  // So do the solid and edge menus of a click in the geometry window; one raised from another
  // window (a body history row, a body bag icon) has none of the geometry window's things under
  // its click, even where that window lies behind.
  SolidMenuHooks solidMenus = GetSolidMenuHooks();
  solidMenus.appendPickEntries = [](MenuHandle menu, Point where) {
    WindowPtr hit = nullptr;
    if (FindWindow(where, &hit) == inContent && hit && hit == GetGeoWindow())
      BuildSelectOtherMenu(where, menu);
  };
  solidMenus.choosePickEntry = HandleSelectOtherChoice;
  SetSolidMenuHooks(solidMenus);
  // A dimension chosen from the submenu is grabbed as if clicked there.
  SelectOtherHooks hooks = GetSelectOtherHooks();
  hooks.dimensionMouseDown = [](const PickRec&, Point local, bool) {
    GeoRef ref;
    DimensionMouseDown(&ref, local, false, false);
  };
  // A hole feature chosen from the submenu joins the selection; a plain choice first drops the
  // hole features selected before.
  hooks.selectHoleFeature = [](int32_t hole) {
    if (!IsHoleSelected(hole)) ToggleHoleSelection(hole);
  };
  hooks.deselectAllHoleFeatures = [] { DeselectAllHoles(); };
  SetSelectOtherHooks(hooks);
}
