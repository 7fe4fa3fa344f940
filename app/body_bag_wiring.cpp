// The body bag window (115) in the shell: the actions palette's button opens it (or hands the
// bag to its plug-in), its clicks, keys and updates come to the bag.
#include <cstdlib>

#include "app/actions_palette.h"
#include "app/key_commands.h"
#include "app/solids_wiring.h"
#include "app/window_clicks.h"
#include "platform/events.h"
#include "services/alerts.h"
#include "toolkit/items/item_values.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "solids/windows/bag_plugin.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_bag_window.h"
#include "solids/windows/solid_context_menus.h"
#include "toolkit/table/window_table.h"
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

bool BagKey(int16_t window, char, EventRecord& event) {
  if (window != kBagWindowNumber) return false;
  KeyInBag(event);
  return true;
}

}  // namespace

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
  SetBodyBagViewHooks(bag);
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
