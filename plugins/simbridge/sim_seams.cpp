#include "plugins/simbridge/sim_seams.h"

#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/playback/playback_prefs.h"
#include "display/view/view_control.h"
#include "document/part_preview.h"
#include "document/partio/defaults_store.h"
#include "plugins/simbridge/sim_bridge.h"
#include "plugins/simbridge/sim_prefs.h"
#include "plugins/script/script_hooks.h"
#include "plugins/script/script_player.h"

namespace {

PartPreviewSource gDisplayPreview;

// The machine simulation's rendered picture, when the module holds one of a size that agrees
// with its byte count; else the display's own picture.
bool CapturePreview(int32_t wantWidth, int32_t wantHeight, std::vector<uint8_t>& pixels, int32_t* width,
                    int32_t* height) {
  constexpr int32_t kMaxSide = 16384;
  if (const auto* image = static_cast<const SimPreviewImage*>(SimGetPreviewImage())) {
    const int32_t w = image->width, h = image->height;
    if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && int64_t(image->byteCount) == int64_t(w) * h * 3) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(image + 1);
      pixels.assign(bytes, bytes + size_t(image->byteCount));
      if (width) *width = w;
      if (height) *height = h;
      return true;
    }
  }
  return gDisplayPreview.capture && gDisplayPreview.capture(wantWidth, wantHeight, pixels, width, height);
}

}  // namespace

void InstallSimBridgeSeams() {
  MachSimRenderHooks render = GetMachSimRenderHooks();
  render.drawsGeomWindow = SimDrawsGeomWindow;
  render.initRender = SimInitRender;
  render.setTargetFlags = SimSetPlaybackState;
  render.queryState = SimQueryState;
  render.replayFromStart = [](int32_t n) { SimReplayFromStart(n); };
  render.resumeAtStartOp = [](int32_t n) { SimResumeAtStartOp(n); };
  render.getDisplayPrefs = [](int32_t which, void* record) {
    if (!LoadSimSession()) return false;
    GetSimDisplayPrefs(which, record);
    return true;
  };
  render.setDisplayPrefs = [](int32_t which, const void* record) { SetSimDisplayPrefs(which, record); };
  SetMachSimRenderHooks(render);

  // The view's probe of the point under a pixel: slot 45 with the pixel, the CS and a count of
  // one; the module writes the point, three doubles, into the record.
  SetSimPickQuery([](int16_t cs, int32_t h, int32_t v, TPt3d* out) {
    double point[3] = {0, 0, 0};
    int32_t a = 0, b = 0;
    if (!SimProbeRender(h, v, cs, 1, &a, &b, 0, point)) return false;
    if (out) *out = TPt3d{point[0], point[1], point[2]};
    return true;
  });

  // The cut-part display's two holder switches.
  SetMachSimHolderFlagsHook([](bool showHolders, bool holdersCut) { SimSetDisplayToggles(showHolders, holdersCut); });

  // The part's preview picture: the simulation's when it holds one.
  PartPreviewSource preview = GetPartPreviewSource();
  if (preview.capture != CapturePreview) {
    gDisplayPreview = preview;
    preview.capture = CapturePreview;
    SetPartPreviewSource(preview);
  }

  PlaybackPrefsHooks prefs = GetPlaybackPrefsHooks();
  prefs.simPrefsChanged = [] { SimPrefsChanged(); };
  prefs.notifySimRestart = [] { SimReplayFromStart(0); };
  SetPlaybackPrefsHooks(prefs);

  // The module gets the host procedure each time the defaults file has been opened; that is
  // also the first need that loads it.
  DefaultsStoreHooks defaults = GetDefaultsStoreHooks();
  defaults.notifySimulation = [](bool loaded) {
    if (loaded) SimSetHostCallback(&SimPrefsCallback);
  };
  SetDefaultsStoreHooks(defaults);

  // RENDER's simulation modes hand the cycle to the module, whose render runs to its end inside
  // the call; the cut-part playback of mode 0 is the shell's, and without it the cycle ends.
  ScriptShellHooks script = GetScriptShellHooks();
  if (!script.runRenderCycle) {
    script.runRenderCycle = [](int32_t mode, double) {
      if (mode >= 1 && mode <= 4) SimStartRender(mode);
      SetScriptPaused(0);
    };
    SetScriptShellHooks(script);
  }
}
