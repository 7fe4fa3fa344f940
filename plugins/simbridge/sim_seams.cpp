#include "plugins/simbridge/sim_seams.h"

#include "display/cutpart/render_slots.h"
#include "display/playback/playback_prefs.h"
#include "document/partio/defaults_store.h"
#include "plugins/simbridge/sim_bridge.h"
#include "plugins/simbridge/sim_prefs.h"
#include "plugins/script/script_hooks.h"
#include "plugins/script/script_player.h"

void InstallSimBridgeSeams() {
  MachSimRenderHooks render = GetMachSimRenderHooks();
  render.drawsGeomWindow = SimDrawsGeomWindow;
  render.initRender = SimInitRender;
  render.setTargetFlags = SimSetPlaybackState;
  render.queryState = SimQueryState;
  render.replayFromStart = [](int32_t n) { SimReplayFromStart(n); };
  render.resumeAtStartOp = [](int32_t n) { SimResumeAtStartOp(n); };
  SetMachSimRenderHooks(render);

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
