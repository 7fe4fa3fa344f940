#include "display/playback/playback_control.h"

#include <cstring>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/tool_placement.h"
#include "display/cutpart/tool_stamping.h"
#include "display/geowindow/geo_repaint.h"
#include "display/playback/playback_loop.h"
#include "display/playback/playback_menu.h"
#include "display/playback/playback_prefs.h"
#include "display/playback/render_callbacks.h"
#include "display/playback/playback_tables.h"
#include "display/playback/playback_timing.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "machine/progitr/post_itr_data.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/spans/span_rgn.h"
#include "services/alerts.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

// The playback palette (window 17) and its play switch.
constexpr int16_t kPlaybackPalette = 17;
constexpr int16_t kPlaySwitchItem = 4;

FlowPos gTarget;
bool gPauseAtTarget = false;
bool gContinuePastTarget = false;
bool gRestartPending = false;
bool gRewindPending = false;
bool gRenderedOnce = false;
std::map<int32_t, OpFingerprint> gSeenOps;
struct FlowOpCache {
  int16_t op = 0;
  bool changed = false;
} gFlowOpCache[32];

// An iterator waiting for its reset is not at the end: the next playback starts it over.
bool IteratorDone() {
  if (GetRenderState().iteratorResetNeeded) return false;
  ProgItr* itr = RenderIterator();
  return GetRenderState().programEnded || (itr && itr->IsDone());
}

}  // namespace

bool IsRenderMode() { return GetRenderState().renderMode; }

void SetRenderMode(bool on) {
  RenderState& st = GetRenderState();
  if (st.renderMode == on) return;
  if (on) {
    const int32_t flows = MachineFlowCount();
    if (!PlaybackFlowsFit(flows)) {
      OK_Alert(TooManyFlowsText(flows).c_str());
      return;
    }
    gRenderedOnce = true;
  }
  st.renderMode = on;
  if (on && gRestartPending) RestartRenderDisplay(true);
  if (!on) {
    // The window goes back to the part's own picture.
    DisposeRenderData();
    RefreshGeoWindow(false, nullptr);
  }
}

void SetPlaybackActive(bool on) {
  if (!on) {
    SetPlaying(false);
    SetRenderMode(false);
    return;
  }
  SetRenderMode(true);
  if (IsRenderMode()) SetPlaying(true);
}

void NotifyRenderState(int32_t event) {
  // A model change: what the render shows is out of date; a playing render comes back to where
  // it was.
  if (event != 5) return;
  RunRenderCallbacks(5, nullptr);
  HoldRenderPosition();
  RenderOpChanged();
}

void HoldRenderPosition() {
  const RenderState& st = GetRenderState();
  const bool due = st.stepCount != 0 || (st.playing && !(st.programEnded && !gRewindPending));
  if (!st.renderMode || !due) return;
  if (gTarget.FlowNum > 0 && IsSeekPending()) return;
  GetCurrentRenderPos(&gTarget);
  if (gTarget.FlowNum > 0) gPauseAtTarget = false;
}

bool RenderTargetReached() {
  if (gTarget.FlowNum <= 0 || IsSeekPending()) return false;
  const bool pause = gPauseAtTarget;
  gTarget = FlowPos{};
  gPauseAtTarget = false;
  if (pause) SetPlaying(false);
  return pause;
}

bool IsPlaying() { return GetRenderState().playing; }

void SetPlaying(bool on) {
  RenderState& st = GetRenderState();
  if (st.playing == on) return;
  st.playing = on;
  // The playback palette's play switch shows it while the render is shown.
  if (st.renderMode && GetWindowOfNumber(kPlaybackPalette))
    TKSetItemValue(kPlaybackPalette, kPlaySwitchItem, on ? 1 : 0, true);
}

void StepPlayback() {
  if (IteratorDone()) return;
  ++GetRenderState().stepCount;
}

void ClearStepCount() { GetRenderState().stepCount = 0; }
int32_t GetStepCount() { return GetRenderState().stepCount; }

void ResetRenderState() {
  gTarget = FlowPos{};
  gContinuePastTarget = false;
  gPauseAtTarget = false;
}

const FlowPos& GetRenderTarget() { return gTarget; }

void SetRenderTarget(const FlowPos* pos) {
  if (pos) {
    gTarget = *pos;
  } else {
    gTarget = FlowPos{};
    if (ProgItr* itr = RenderIterator()) {
      for (int32_t f = 1; f <= itr->flow_count(); ++f)
        if (!itr->FlowIsDone(f) && itr->GetFlowInfo(f, gTarget)) break;
    }
    gContinuePastTarget = IteratorDone();
  }
  if (gTarget.FlowNum <= 0) return;
  gPauseAtTarget = true;
  if (pos && !GetRenderState().renderMode) {
    SetPlaying(true);
    gRestartPending = true;
  }
}

bool IsSeekPending() {
  if (GetRenderState().stepCount != 0 || IteratorDone() || gTarget.FlowNum < 1) return false;
  ProgItr* itr = RenderIterator();
  FlowPos cur;
  if (!itr || !itr->GetFlowInfo(gTarget.FlowNum, cur)) return true;
  return FlowPosBefore(cur, gTarget);
}

bool IsPlaybackDue() {
  RenderState& st = GetRenderState();
  if (st.stepCount != 0) return true;
  if (st.programEnded && !gRewindPending) return false;
  gRewindPending = false;
  return st.playing;
}

// On the machine simulation's path of the restart: an operation before the start operation
// changed since the render saw it, so the simulation must replay from the start rather than
// resume there. Asked over a clone of the render's iterator that steps whole moves.
static bool AnyChangedOpBeforeStart() {
  if (!StartOpInForce()) return false;
  PlaybackPrefs prefs;
  if (!GetPlaybackPrefs(prefs)) return false;
  ProgItr* itr = RenderIterator();
  if (!itr) return false;
  ProgItr* clone = CloneProgItr(*itr);
  if (!clone) return false;
  clone->SetMaxFeedLength(-1);
  clone->SetMaxRapidLength(-1);
  bool changed = false;
  const int32_t flows = MachineFlowCount();
  while (!changed && clone->Next()) {
    for (int32_t flow = 1; flow <= flows && !changed; ++flow) {
      const int16_t op = clone->GetCurOp(flow);
      if (op > 0 && op < prefs.startOp && OpChangedSinceSeen(flow, op, true)) changed = true;
    }
  }
  delete clone;
  return changed;
}

void RestartRenderDisplay(bool notifySim) {
  InitRenderColors();
  const MachSimRenderHooks& sim = GetMachSimRenderHooks();
  if (notifySim) {
    if (sim.initRender) sim.initRender(0);
    if (gPauseAtTarget && sim.setTargetFlags) sim.setTargetFlags(true, false);
  }
  DisposeRenderData();
  ClearStepCount();
  RenderState& st = GetRenderState();
  st.iteratorResetNeeded = true;
  st.flowStateResetNeeded = true;
  st.stockRebuildNeeded = true;
  st.programEnded = false;
  // The iterator starts again from the beginning: a start operation in force is to be reached
  // first. When the simulation draws itself it resumes at the start operation and the render's
  // iterator skips there without drawing; otherwise the render plays on to it by itself.
  SetStartSkipLatch(true);
  bool startSkip = false;
  if (IsMachSimRendering() && sim.queryState && sim.queryState(0)) {
    if (AnyChangedOpBeforeStart()) {
      if (sim.replayFromStart) sim.replayFromStart(0);
      if (!IsSeekPending()) startSkip = StartOpSkipping(1);
    } else {
      if (sim.resumeAtStartOp) sim.resumeAtStartOp(0);
      SkipToStartOperation();
    }
  } else if (!IsSeekPending() || IsMachSimRendering()) {
    startSkip = StartOpSkipping(1);
  }
  // Without a start operation to reach, only a held position makes the render play on.
  if (startSkip || IsSeekPending() || gTarget.FlowNum > 0) SetPlaying(true);
  gRestartPending = false;
}

void RenderOpChanged() {
  if (GetRenderState().programEnded) gRewindPending = true;
  // The playback palette comes with the dialogs: the restart waits for render mode.
  gRestartPending = true;
  if (GetRenderState().renderMode) RestartRenderDisplay(true);
}

OpFingerprint FingerprintOf(int16_t op) {
  OpFingerprint f;
  f.op = op;
  f.processId = GetOpProcessID(op);
  f.processItem = GetOpProcessItem(op);
  f.processOffset = GetOpProcessOffset(op);
  const CProcGeoID ref = GetOpProcessRef(op);
  f.refKind = ref.kind;
  std::memcpy(&f.refGeo, &ref.geo, sizeof f.refGeo < sizeof ref.geo ? sizeof f.refGeo : sizeof ref.geo);
  f.refWord1 = ref.profile_index;
  f.refWord2 = ref.profile_value;
  return f;
}

bool FingerprintsDiffer(const OpFingerprint& a, const OpFingerprint& b) {
  if (a.op != b.op || a.processId != b.processId || a.processItem != b.processItem ||
      a.processOffset != b.processOffset || a.refKind != b.refKind)
    return true;
  switch (a.refKind) {
    case 0: return false;
    case 1: return a.refGeo != b.refGeo || a.refWord1 != b.refWord1;
    case 2: return a.refWord2 != b.refWord2;
    default: return true;
  }
}

bool OpChangedSinceSeen(int32_t flowSlot, int16_t op, bool force) {
  FlowOpCache& cache = gFlowOpCache[flowSlot & 31];
  if (!force) {
    if (op == cache.op) return cache.changed;
    cache.op = op;
  }
  const OpFingerprint now = FingerprintOf(op);
  bool changed;
  auto it = gSeenOps.find(op);
  if (it == gSeenOps.end()) {
    gSeenOps.emplace(op, now);
    changed = true;
  } else if (FingerprintsDiffer(it->second, now)) {
    it->second = now;
    changed = true;
  } else {
    changed = false;
  }
  if (!force) cache.changed = changed;
  return changed;
}

void PruneChangedOps() {
  for (auto it = gSeenOps.begin(); it != gSeenOps.end();) {
    if (FingerprintsDiffer(it->second, FingerprintOf(int16_t(it->first)))) it = gSeenOps.erase(it);
    else ++it;
  }
}

void ForgetSeenOps() {
  gSeenOps.clear();
  for (FlowOpCache& c : gFlowOpCache) c = FlowOpCache{};
}

bool RenderGrowZone() {
  // Giving up the render restarts it, which may allocate again: a shortage met on the way finds
  // nothing more to free here instead of entering the recovery once more.
  static bool inside = false;
  if (inside) return false;
  struct Guard {
    ~Guard() { inside = false; }
  } guard;
  inside = true;
  for (int32_t w = 0; w < 32; ++w)
    if (CPRImage* img = GetStockImage(w); img && PruneImageLayers(*img, w)) return true;
  const int32_t phase = GetRenderPhase();
  const int32_t busy = GetRenderBusySlot() >= 0 ? GetRenderBusySlot() : 0;
  auto freeBusy = [&] {
    ReleaseImageAllocJournal();
    DisposeToolSpans(busy);
    DisposeToolImage(busy);
  };
  switch (phase) {
    case 1:
      freeBusy();
      throw RenderRecovery(1, 1);
    case 2:
      if (SweepImage()) {
        FreeSweepImage();
        return true;
      }
      freeBusy();
      throw RenderRecovery(2, 2);
    case 6: {
      if (SweepImage()) {
        FreeSweepImage();
        return true;
      }
      for (int32_t t = 0; t < 32; ++t)
        if (GetToolImage(t)) {
          DisposeToolImage(t);
          DisposeToolSpans(t);
          return true;
        }
      bool anyStock = false;
      for (int32_t w = 0; w < 32 && !anyStock; ++w) anyStock = GetStockImage(w) != nullptr;
      if (!anyStock) return false;
      DisposeRenderData();
      SetPlaying(false);
      ResetRenderState();
      GetRenderState().iteratorResetNeeded = true;
      GetRenderState().flowStateResetNeeded = true;
      ClearStepCount();
      return true;
    }
    default: {
      if ((phase == 3 || phase == 5) && SweepImage()) {
        FreeSweepImage();
        return true;
      }
      if ((phase == 0 || phase == 4) && GetToolImage(0)) {
        DisposeToolImage(0);
        DisposeToolSpans(0);
        return true;
      }
      const std::string code = RenderGiveUpCode(phase, GetToolImage(0) != nullptr, SweepImage() != nullptr);
      DisposeRenderData();
      RestartRenderDisplay(true);
      SetPlaying(false);
      ResetRenderState();
      if (phase != 4 && phase != 5) {
        char text[256] = {0};
        getlocalresstr(text, 9, 1);
        OK_Alert(text, code.c_str());
      }
      SetRenderPhase(0);
      throw RenderRecovery(0, phase);
    }
  }
}
