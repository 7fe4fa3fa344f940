/*
 * Connects tooltips and balloon help to the idle loop, the menus and the toolkit. Wiring only
 * stores callbacks and registers handlers; the work happens later, when an idle pass or the
 * toolkit calls back. Idle steps and menu commands arrive by name, and a handler returns false for
 * a name that is not its own. Balloon help takes precedence over tips for picture controls.
 */
#include "app/help_tips_wiring.h"

#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/globals.h"
#include "app/idle.h"
#include "app/load_time_hooks.h"
#include "app/start_files.h"
#include "app/startup_hooks.h"
#include "app/tile_lists.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/dialogs/balloon_help.h"
#include "ui/framework/tooltips.h"
#include "ui/framework/tooltips_dialog.h"

#include <cstring>

namespace {


// The window under the mouse, 374 when none (and while a script plays: nothing is hovered).
int16_t WindowUnderMouse() {
  Point p{0, 0};
  GetGlobalMouse(&p);
  int16_t n = kNoWindow;
  FindWindowNumber(p, &n);
  return n;
}

// True means the name was recognised, not that a tip or balloon was shown.
bool HelpIdleStep(const char* name) {
  if (std::strcmp(name, "TooltipIdle") == 0) {
    TooltipCheckClose();
  } else if (std::strcmp(name, "TooltipForWindow") == 0) {
    TooltipIdle(WindowUnderMouse());
  } else if (std::strcmp(name, "BalloonHelpIdle") == 0) {
    TrackBalloonHelp(WindowUnderMouse());
  } else {
    return false;
  }
  return true;
}

bool HelpMenuCommand(const char* name, int32_t command) {
  if (std::strcmp(name, "CTooltip") == 0) {
    OpenTooltipDialog();
    return true;
  }
  return false;
}

// Returns -1 when the item is no tile row of windows 3 to 5, and 0 for a row without a tile: with
// a count of 12, index 13 gives 0.
int16_t TileOfItem(int16_t window, int16_t item) {
  if (window < 3 || window > 5) return -1;
  const TileList& list = GetTileList(window);
  if (item < list.firstItem || item > list.lastItem || list.lastItem < list.firstItem) return -1;
  const int16_t index = TileRowToIndex(list, item, false);
  return index >= 1 && index <= list.count ? index : int16_t(0);
}

// A picture control's help: with balloon help on, the balloon of 'STR ' window x 100 + item at
// the control's centre; else, with tips on, its tip. True when help was shown for it.
bool ShowControlHelp(int16_t window, int16_t item, Point centre, const Rect* r) {
  if (GetBalloonHelp()) {
    unsigned char text[256] = {};
    // Window 4, item 7 asks for string 407. Without that string no tip is tried instead.
    if (!GetHelpString(int16_t(window * 100 + item), text)) return false;
    ExpandHelpText(window, text);
    ShowBalloonFor(window, item, 0, centre, text, r, GetHelpBalloonVariant(window, item));
    return true;
  }
  // A tip already up gives false, so the final check reports only a tip opened by this call.
  if (!GetTooltipsEnabled() || IsTooltipShown()) return false;
  ShowControlTooltip(window, item, centre, r);
  return IsTooltipShown();
}

void HelpTextForToolbox(WindowPtr window, int16_t item, uint8_t* text, int32_t* variant, Point* anchor) {
  // A zero first byte leaves an empty string, not old text.
  if (!GetHelpText(window, item, text, variant, anchor)) text[0] = 0;
}

}  // namespace

void WireHelpTips() {
  TooltipHooks tips = GetTooltipHooks();
  tips.balloonHelpOn = [] { return GetBalloonHelp(); };
  tips.tooltipFile = [] { return GetProgramFileRef(kTooltipFileSlot); };
  tips.tileOfItem = TileOfItem;
  tips.cadPaletteMode = [] { return gMainPaletteMode; };
  tips.helpContextString = GetHelpContextString;
  SetTooltipHooks(tips);

  // Starts from defaults, unlike the other hook sets, which are fetched first to keep fields set
  // elsewhere.
  BalloonHelpHooks request;
  request.findHelpItemAt = FindHelpItem;
  request.getHelpItemAnchor = GetHelpTipPoint;
  request.getHelpItemText = HelpTextForToolbox;
  SetBalloonHelpHooks(request);

  EventPendingHooks events = GetEventPendingHooks();
  events.showBalloonHelp = [](int16_t on) {
    // Only a zero request acts here.
    if (!on) HideBalloonHelp(0);
  };
  RegisterIdleStepHandler(HelpIdleStep);
  RegisterMenuCommandHandler(HelpMenuCommand);
  SetEventPendingHooks(events);

  ToolkitHooks toolkit = GetToolkitHooks();
  toolkit.editValueRejected = EditValueRejectedBalloon;
  toolkit.showControlHelp = ShowControlHelp;
  SetToolkitHooks(toolkit);

  RegisterAppStep("InitTooltips", [] {
    LoadTooltipPrefs();
    return true;
  });
}
