#pragma once
// The program's own cut-part rendering as the simulation button runs it (simulation mode 0):
// the playback palette (window 17, made from dialog 23), the render's playing state and the
// viewport layout that goes with it.
//
// Starting brings the palette forward (or makes it: toolbar mode, its stored defaults, its
// controls set from the playback state), lays the viewports out for the rendering (layout 1
// beside a machine-simulation mode, else 3) and starts the playback. Stopping stores the
// palette's defaults, closes it, stops the playback, puts the layout back to 0 and repaints.
#include <cstdint>

constexpr int16_t kPlaybackPaletteWindow = 17;
constexpr int16_t kPlaybackPaletteDialog = 23;
// The palette's items as its handler (HandlePlaybackItem) reads them.
constexpr int16_t kPlaybackPlayItem = 4;
constexpr int16_t kPlaybackThrottleItem = 6;

// What the playback palette asks of others; an unset member does the least.
struct CutPartPlaybackHooks {
  // Display updates of kind 4 allowed or held while the rendering runs. Unset: nothing.
  void (*setDisplayEnabledState)(int32_t kind, bool enabled) = nullptr;
  // The dialog's stored defaults shown in its items. Unset: the items keep the resource's.
  void (*showDlogDefaults)(int16_t window) = nullptr;
};
void SetCutPartPlaybackHooks(const CutPartPlaybackHooks& hooks);
const CutPartPlaybackHooks& GetCutPartPlaybackHooks();

// The simulation button's cut-part playback started (on) or stopped.
void CutPartPlayback(bool on);
// The palette's controls from the playback state: the play switch from the playing flag, the
// throttle from the stored speed. Nothing while the palette is not open.
void RefreshPlaybackControls();
// Hands CutPartPlayback to the simulation state and RefreshPlaybackControls to the playback's
// plug-in calls.
void WireCutPartPlayback();
