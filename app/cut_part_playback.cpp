/*
 * Switches the cut-part playback on and off and keeps the palette's play switch and throttle in
 * step with it. The actions palette reaches CutPartPlayback and the render plug-in reaches
 * RefreshPlaybackControls, both through hooks that WireCutPartPlayback installs. No playback state
 * is kept here: the controls are read afresh from IsPlaying and GetPlaybackPrefs.
 */
#include "app/cut_part_playback.h"

#include "app/utility_windows.h"
#include "app/window_table.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_prefs.h"
#include "display/playback/render_plugin_calls.h"
#include "display/viewports/viewport_manager.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/dialogs/actions_pal.h"

namespace {

CutPartPlaybackHooks gHooks;

constexpr int32_t kRenderDisplayKind = 4;
constexpr int16_t kPlaybackHelpId = 17;

// The palette's items that keep a value: the play switch and the throttle.
void SetUpPaletteItems() {
  TKInitPictureCOCO(true, IsPlaying(), kPlaybackPaletteWindow, kPlaybackPlayItem, kPlaybackHelpId, true);
  TKInitThrottle(true, kPlaybackPaletteWindow, kPlaybackThrottleItem, nullptr, kPlaybackHelpId);
}

// An open palette is only brought forward, its items left as they are. For a new one the order
// matters: the items are set up first, then take their stored defaults, and the refresh comes last
// so that the playback state wins over those defaults.
bool OpenPalette() {
  if (WindowPtr w = GetWindowOfNumber(kPlaybackPaletteWindow)) {
    SelectWindow(w);
    ShowWindowSlot(kPlaybackPaletteWindow, false);
    return true;
  }
  ZMKXSetResizeFlags(nullptr, -3400, 0);
  if (!NewDlogWindow(kPlaybackPaletteDialog, kPlaybackPaletteWindow)) return false;
  WindowPtr w = GetWindowOfNumber(kPlaybackPaletteWindow);
  if (!w) return false;
  ZMKXSetToolbarMode(w, true);
  SetUpPaletteItems();
  if (gHooks.showDlogDefaults) gHooks.showDlogDefaults(kPlaybackPaletteWindow);
  RefreshPlaybackControls();
  ShowWindowSlot(kPlaybackPaletteWindow, false);
  return true;
}

void ClosePalette() {
  if (!GetWindowOfNumber(kPlaybackPaletteWindow)) return;
  // Comes before the close, while the window's items still hold the values to be stored.
  if (const auto changed = GetUtilityWindowHooks().changedDefaults) changed(kPlaybackPaletteWindow);
  CloseWindowByNumber(kPlaybackPaletteWindow);
}

}  // namespace

void SetCutPartPlaybackHooks(const CutPartPlaybackHooks& hooks) { gHooks = hooks; }
const CutPartPlaybackHooks& GetCutPartPlaybackHooks() { return gHooks; }

void CutPartPlayback(bool on) {
  // The rendering draws the viewports itself while it runs.
  if (gHooks.setDisplayEnabledState) gHooks.setDisplayEnabledState(kRenderDisplayKind, !on);
  if (on) {
    // The result is not looked at: the playback starts even when the palette could not be made.
    OpenPalette();
    gViewportManager.SetLayout(IsPluginSimMode() ? 1 : 3, false);
    SetPlaybackActive(true);
    return;
  }
  ClosePalette();
  SetPlaybackActive(false);
  gViewportManager.SetLayout(0, false);
  InvalAllWindows(true, false);
}

void RefreshPlaybackControls() {
  if (!GetWindowOfNumber(kPlaybackPaletteWindow)) return;
  TKSetItemValue(kPlaybackPaletteWindow, kPlaybackPlayItem, IsPlaying() ? 1 : 0, true);
  PlaybackPrefs prefs;
  // Without playback preferences to read, the throttle shows a speed of 1.0.
  TKSetThrottleValue(kPlaybackPaletteWindow, kPlaybackThrottleItem, GetPlaybackPrefs(prefs) ? prefs.speed : 1.0, true);
}

void WireCutPartPlayback() {
  ActionsPalHooks pal = GetActionsPalHooks();
  pal.cutPartPlayback = CutPartPlayback;
  SetActionsPalHooks(pal);
  RenderPluginHooks render = GetRenderPluginHooks();
  render.refreshPlaybackPalette = RefreshPlaybackControls;
  SetRenderPluginHooks(render);
}
