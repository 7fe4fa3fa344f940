// The body bag window (115) in the shell: the actions palette's button opens it (or hands the
// bag to its plug-in), its clicks, keys and updates come to the bag.
#include <cstdlib>

#include "app/actions_palette.h"
#include "app/context/delete_geometry.h"
#include "app/key_commands.h"
#include "app/selection_buttons.h"
#include "app/solids_wiring.h"
#include "app/window_clicks.h"
#include "platform/events.h"
#include "services/alerts.h"
#include "toolkit/items/item_values.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "display/geowindow/geo_repaint.h"
#include "geometry/workgroups.h"
#include "services/callback_lists.h"
#include "solids/table/screen_boxes.h"
#include "solids/windows/bag_plugin.h"
#include "solids/windows/bag_selection.h"
#include "solids/windows/body_history_window.h"
#include "solids/windows/body_properties_window.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_bag_window.h"
#include "solids/windows/solid_context_menus.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/trash_palette.h"
#include "ui/processdlg/tab_marks.h"
#include "ui/dialogs/cam_custom_solid_mode.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/dialogs/context_menu.h"

namespace {

void (*gPrevFill)(int16_t) = nullptr;
uint32_t gLastWhen = 0;
Point gLastAt{-100, -100};

bool BagClick(EventRecord* event, int16_t window) {
  WindowPtr w = GetWindowOfNumber(kBagWindowNumber);
  if (window != kBagWindowNumber || !w || !event) return false;
  GrafPtr saved = GetQDPort();
  SetPort(w);
  Point local = event->where;
  GlobalToLocal(&local);
  SetPort(saved);
  // A second press soon after and near the first is a double click.
  const bool twice = event->when - gLastWhen <= GetDblTime() && std::abs(event->where.h - gLastAt.h) < 4 &&
                     std::abs(event->where.v - gLastAt.v) < 4;
  gLastWhen = twice ? 0 : event->when;
  gLastAt = event->where;
  const bool extend = (event->modifiers & (shiftKey | cmdKey)) != 0;
  // A control-click beside the icons has the window's own menu.
  if (IsControlClick(*event) && FindBagRowAt(local, nullptr) == 0) {
    DoContextMenu(event->where, kBagWindowNumber, false, 0);
    return true;
  }
  ClickInBag(local, twice, extend, false, IsControlClick(*event));
  return true;
}

// The one-shot refresh of the geometry window after solids left or came back: it runs at the
// next idle pass and takes itself off the list.
void RefreshGeoOnIdle(int32_t) {
  RemoveIdleCallback(RefreshGeoOnIdle);
  RefreshGeoWindowIfPartOpen();
}

// Solids came back from the bag: the workgroup's solid list changed, the geometry window comes to
// the front and the selection's palettes and buttons follow.
void RefreshAfterUnbag(bool cam) {
  MarkWGListChanged(1, 13);
  if (GetWindowOfNumber(kGeoWindowNumber)) SelectWindowSlot(kGeoWindowNumber, 1);
  UpdateSelectionPalettes();
  UpdateDeleteButton();
  if (cam) UpdateCAMPaletteItems();
  UpdateProcDlogItems();
}

bool BagKey(int16_t window, char, EventRecord& event) {
  if (window != kBagWindowNumber) return false;
  KeyInBag(event);
  return true;
}

}  // namespace

void WireBagSelection() {
  // The CAM palette's modes and colours while it is open, and the windows and palettes that
  // follow the selection.
  BagSelectionHooks selection = GetBagSelectionHooks();
  selection.camPaletteOpen = [] { return IsCAMPalOpen(); };
  selection.selectionColour = [](int32_t number, float rgb[3]) {
    CamSolidModeColor c;
    if (!GetCamCustomSolidMode().GetModeColor(number, &c)) return false;
    rgb[0] = c.red;
    rgb[1] = c.green;
    rgb[2] = c.blue;
    return true;
  };
  selection.refreshPaletteButtons = [] {
    UpdateSelectionPalettes();
    UpdateDeleteButton();
  };
  selection.updateProcessDialogs = UpdateProcDlogItems;
  selection.followSelectionInHistory = [] { FollowSelectionInHistory(false); };
  selection.propertiesOpen = [] { return OpenBodyProperties() != nullptr; };
  selection.showSolidProperties = ShowSolidProperties;
  SetBagSelectionHooks(selection);
}

void WireBodyBagWindow() {
  InstallBodyBagWindow();
  // The actions palette's item 13 is the bag's button; deleting what the history cannot make
  // again asks first.
  BodyBagViewHooks bag = GetBodyBagViewHooks();
  bag.bagButtonOn = [] { return TKGetItemValue(kActionsWindow, 13) != 0; };
  bag.switchBagButtonOn = [] { ToggleActionsItem(13); };
  bag.confirmDelete = [] {
    char text[256] = {};
    getlocalresstr(text, 3, 10);
    return OK_Cancel_Alert(text);
  };
  bag.scheduleGeoRefresh = [] { AddIdleCallback(RefreshGeoOnIdle); };
  bag.markForRedraw = [](int32_t solid) { InvalSolidBox(solid); };
  bag.refreshAfterUnbag = RefreshAfterUnbag;
  SetBodyBagViewHooks(bag);
  BagWindowHooks window;
  window.refreshPalettes = [] {
    UpdateSelectionPalettes();
    UpdateDeleteButton();
    UpdateProcDlogItems();
  };
  // The bag's delete button is the trash palette's item, lit with the trash's own pictures as
  // every other drag lights it.
  window.deleteButtonHilite = DrawTrashButton;
  SetBagWindowHooks(window);
  BagPluginHostHooks host;
  host.hiliteDeleteButton = DrawTrashButton;
  SetBagPluginHostHooks(host);
  WireBagSelection();
  // The bag plug-in is looked for among the loaded plug-ins.
  SetBagPluginTable(LoadedPluginsBagTable());
  // A name typed in the bag is the solid list's info being edited: Delete leaves the solids.
  DeleteGeometryHooks deletion = GetDeleteGeometryHooks();
  deletion.solidInfoEditing = IsBagRenaming;
  SetDeleteGeometryHooks(deletion);
  RegisterContentClickHandler(kBagWindowNumber, BagClick);
  ContextMenuOwner menu;
  menu.prepare = [](MenuHandle m, int16_t, int16_t) { EnableBagMenuItems(m); };
  menu.choose = DoBagMenuCommand;
  SetContextMenuOwner(kBagWindowNumber, false, menu);
  RegisterWindowKeyHandler(kBagWindowNumber, KeyStage::kKeySlot, BagKey);
  RegisterWindowContentDrawer(kBagWindowNumber, [](WindowPtr, int16_t) {
    const BodyBagViewHooks& h = GetBodyBagViewHooks();
    if (h.redrawWindow) h.redrawWindow();
    return true;
  });
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  gPrevFill = actions.fillPalette;
  actions.fillPalette = [](int16_t window) {
    if (window == kBagWindowNumber)
      PrepareBagWindow();
    else if (gPrevFill)
      gPrevFill(window);
  };
  actions.stashModuleOwnsList = [] {
    const BodyBagViewHooks& h = GetBodyBagViewHooks();
    return h.pluginPresent && h.pluginPresent();
  };
  actions.stashModuleMessage = [](int32_t, bool on) { ShowZizaRov(on); };
  SetActionsPaletteHooks(actions);
}
