#include "display/playback/render_plugin_calls.h"

#include <algorithm>
#include <cstdio>

#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/geowindow/geo_repaint.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_loop.h"
#include "display/playback/playback_prefs.h"
#include "display/playback/render_callbacks.h"
#include "display/view/view_matrices.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "machine/progitr/prog_itr.h"
#include "machine/workpieces/wp_table.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"

namespace {

RenderPluginHooks gHooks;
int32_t gRenderKind = 0;

bool PartOpen() { return !gHooks.partOpen || gHooks.partOpen(); }
bool ControlMode() { return GetGeoWindowControlMode(true) != 0; }
bool RenderShown() { return IsRenderMode() || ControlMode(); }

void ToggleRenderItem() {
  if (gHooks.toggleRenderItem)
    gHooks.toggleRenderItem();
  else
    SetRenderMode(!IsRenderMode());
}

void RefreshPalette() {
  if (gHooks.refreshPlaybackPalette) gHooks.refreshPlaybackPalette();
}

int32_t PaletteMode() { return gHooks.paletteMode ? gHooks.paletteMode() : GetToolDisplayMode(); }

double Throttle() {
  if (gHooks.throttle) return gHooks.throttle();
  PlaybackPrefs p;
  return GetPlaybackPrefs(p) ? p.speed : 1.0;
}

// Without a palette the throttle is the part's stored speed.
void SetThrottle(double v) {
  if (gHooks.setThrottle) {
    gHooks.setThrottle(v);
    return;
  }
  PlaybackPrefs p;
  if (!GetPlaybackPrefs(p)) return;
  p.speed = v;
  PutPlaybackPrefs(p);
}

struct OpImages {
  int32_t flags = 0;
  std::string prefix, end;
} gOpImages;

void SaveOpImageFile(void* data, int32_t) {
  const auto* ev = static_cast<const RenderOpEventData*>(data);
  if (!ev || !gHooks.saveRenderImage) return;
  const std::string name = OpImageFileName(gOpImages.prefix.c_str(), ev->words[0], gOpImages.end.c_str());
  gHooks.saveRenderImage(gOpImages.flags, name.c_str());
}

}  // namespace

void SetRenderPluginHooks(const RenderPluginHooks& hooks) { gHooks = hooks; }
const RenderPluginHooks& GetRenderPluginHooks() { return gHooks; }

int32_t GetRenderKind() { return PartOpen() ? gRenderKind : -1; }

int32_t InitRenderForPlugin() {
  if (!IsRenderMode()) {
    ToggleRenderItem();
    RefreshPalette();
    ResetRenderState();
  }
  RestartRenderDisplay(true);
  return 0;
}

int32_t InitRenderExForPlugin(int32_t type) {
  int32_t kind = gRenderKind;
  if (type == 0) kind = 0;
  else if (type == 1) kind = 1;
  else if (type == 2) kind = 4;
  if (RenderShown() && gRenderKind != kind) ToggleRenderItem();
  gRenderKind = kind;
  if (!RenderShown()) {
    ToggleRenderItem();
    if (type == 2) {
      if (gHooks.simStartRender) gHooks.simStartRender();
      return 0;
    }
    RefreshPalette();
    ResetRenderState();
  }
  if (type == 2) {
    if (gHooks.simStartRender) gHooks.simStartRender();
  } else {
    RestartRenderDisplay(true);
  }
  return 0;
}

int32_t StartRenderForPlugin(uint32_t playbackMode, int32_t flag) {
  if (playbackMode > 2 || GetRenderKind() == -1) return -1;
  const int32_t mode = int32_t(playbackMode);
  if (IsRenderMode() && mode != PaletteMode()) {
    if (gHooks.setPaletteMode) gHooks.setPaletteMode(mode);
    SetToolDisplayMode(mode);
    if (gHooks.simLoaded && gHooks.simLoaded() && gHooks.simSetPlaybackMode) gHooks.simSetPlaybackMode(mode);
  }
  const int32_t sim = gHooks.simModePref ? gHooks.simModePref() : 0;
  if (sim == 0) {
    SetPlaying(true);
    RunPlayback(flag != 0, true, true);
    return 0;
  }
  // The module plays; without it nothing can.
  if (!gHooks.simLoaded || !gHooks.simLoaded() || !gHooks.simPlay) return -1;
  gHooks.simPlay(flag);
  return 0;
}

int32_t GetRenderSpeedForPlugin(int32_t* out) {
  if (!out) return -1;
  *out = int32_t(Throttle() * 100);
  return 0;
}

int32_t SetRenderSpeedForPlugin(int32_t speed) {
  if (speed < 0 || speed > 100 || !IsRenderMode()) return -1;
  SetThrottle(speed / 100.0);
  return 0;
}

int32_t SetCurRenderPosForPlugin(const FlowPos* pos) {
  if (!pos) {
    ResetRenderState();
    return 0;
  }
  FlowPos p = *pos;
  p.CurOp.inst = 1;
  p.NextOp.inst = 1;
  if (p.FeatState < 0 || p.FeatState > 12) p.FeatState = 0;
  SetRenderTarget(&p);
  return 0;
}

bool GetCurRenderPosForPlugin(FlowPos* out) {
  if (!out) return false;
  GetCurrentRenderPos(out);
  return true;
}

int32_t GetCurrentRenderModeForPlugin(int32_t* mode) {
  if (!PartOpen()) return -1;
  if (mode) {
    const bool render = IsRenderMode(), control = ControlMode();
    *mode = render ? (control ? 2 : 1) : (control ? 3 : 0);
  }
  return 0;
}

std::string OpImageFileName(const char* prefix, int32_t op, const char* end) {
  char buf[3 * 1024 + 16];
  std::snprintf(buf, sizeof buf, "%.1023s%d%.1023s", prefix ? prefix : "", op, end ? end : "");
  return buf;
}

int32_t SaveOpImagesForPlugin(int32_t flags, const char* prefix, const char* end) {
  gOpImages.flags = flags;
  gOpImages.prefix = std::string(prefix ? prefix : "").substr(0, 1023);
  gOpImages.end = std::string(end ? end : "").substr(0, 1023);
  const bool turnedOn = !IsRenderMode();
  if (turnedOn) {
    ToggleRenderItem();
    ResetRenderState();
  }
  RestartRenderDisplay(true);
  const bool added = AddRenderCallback(1, SaveOpImageFile);
  RunPlayback(false, false, true);
  if (added) RemoveRenderCallback(1, SaveOpImageFile);
  if (turnedOn && IsRenderMode()) ToggleRenderItem();
  return 0;
}

double MaxClipToolLenForPlugin(int32_t tool, int32_t wp, int16_t op) {
  if (ControlMode() && !(gHooks.simPlaying && gHooks.simPlaying())) return 0;
  if (!IsClipTools() || tool <= 0 || QVTools::GetToolClass(tool) != QVTools::kMillClass) return 0;
  if (op > 0 && GetOpMachineType(op) == 1) return GetMTlFluteLen(tool);
  const int16_t start = op > 0 ? op : GetCurrentOp();
  if (start <= 0) return 0;
  CBox3d box;
  if (!GetOpRenderBox(start, GetOpCS(start), box)) return 0;
  // Whole features per step: only the operations matter here.
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  itr.SetMaxFeedLength(-1);
  itr.SetMaxRapidLength(-1);
  const int32_t flows = itr.flow_count();
  auto startFlow = [&]() {
    FlowPos p;
    for (int32_t f = 1; f <= flows; ++f)
      if (!itr.FlowIsDone(f) && itr.GetFlowInfo(f, p) && p.CurOp.op == start) return f;
    return 0;
  };
  int32_t flow = startFlow();
  while (flow == 0 && itr.Next()) flow = startFlow();
  if (flow == 0) return 0;
  const double scale = ViewScale();
  const double margin = scale > 0 ? 5 / scale : 0;
  double best = 0;
  int16_t lastOp[33] = {};
  lastOp[flow] = start;
  while (itr.Next()) {
    for (int32_t f = 1; f <= flows && f <= 32; ++f) {
      FlowPos p;
      if (itr.FlowIsDone(f) || !itr.GetFlowInfo(f, p)) continue;
      const int16_t o = p.CurOp.op;
      if (o == 0 || (o == start && f == flow) || o == lastOp[f]) continue;
      lastOp[f] = o;
      if (GetOpWorkpiece(o) != wp || GetOpTool(o) != tool) return best;
      const int16_t cs = GetOpCS(o);
      CBox3d path, stock;
      if (!GetOpRenderBox(o, cs, path) || !GetWPStockBox(wp, cs, stock)) return best;
      best = std::max(best, stock.max.z - path.min.z + margin);
    }
  }
  return best;
}
