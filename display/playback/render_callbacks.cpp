#include "display/playback/render_callbacks.h"

#include <algorithm>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/tool_placement.h"
#include "display/geowindow/geo_repaint.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_loop.h"
#include "display/view/view_matrices.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "display/pathcache/path_cache_key.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/wp_table.h"
#include "geometry/coord_systems.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/feature.h"

namespace {

std::vector<RenderCallback> gLists[kRenderCallbackKinds];
void (*gDialogFlag)(bool) = nullptr;

bool IsLatheUtilityOp(int16_t op) {
  trOpInfo info;
  GetOpInfo(&info, op);
  return info.machineType() == 1 && info.kind() == 4;
}

void RunOpEvent(int32_t kind, int32_t op) {
  RenderOpEventData d;
  d.words[0] = op;
  RunRenderCallbacks(kind, &d);
}

}  // namespace

bool AddRenderCallback(int32_t kind, RenderCallback fn) {
  if (kind < 0 || kind >= kRenderCallbackKinds || !fn) return false;
  auto& l = gLists[kind];
  if (std::find(l.begin(), l.end(), fn) == l.end()) l.push_back(fn);
  return true;
}

void RemoveRenderCallback(int32_t kind, RenderCallback fn) {
  if (kind < 0 || kind >= kRenderCallbackKinds) return;
  auto& l = gLists[kind];
  const auto it = std::find(l.begin(), l.end(), fn);
  if (it != l.end()) l.erase(it);
}

bool HasRenderCallbacks(int32_t kind) {
  return kind >= 0 && kind < kRenderCallbackKinds && !gLists[kind].empty();
}

void SetRenderDialogFlagHook(void (*set)(bool on)) { gDialogFlag = set; }

void RunRenderCallbacks(int32_t kind, void* data) {
  if (!HasRenderCallbacks(kind)) return;
  if (gDialogFlag) gDialogFlag(true);
  // The count is read again before each call: a callback may add or remove others.
  for (size_t i = 0; i < gLists[kind].size(); ++i) gLists[kind][i](data, int32_t(i));
  if (gDialogFlag) gDialogFlag(false);
}

int32_t qv_CallRenderCallBacks(int32_t kind, void* data) {
  if (uint32_t(kind) >= uint32_t(kRenderCallbackKinds)) return -1;
  RunRenderCallbacks(kind, data);
  return 0;
}

bool IsPositionInOperation(const FlowPos& p) {
  return p.FlowNum > 0 && (p.FeatState == 0 || (p.FeatState >= 4 && p.FeatState <= 12));
}

void NotifyFlowOpChange(const FlowPos& previous, const FlowPos& current) {
  const bool wasIn = IsPositionInOperation(previous);
  const bool isIn = IsPositionInOperation(current);
  const bool other = previous.CurOp.op != current.CurOp.op || previous.CurOp.inst != current.CurOp.inst;
  if (wasIn && (!isIn || other)) RunOpEvent(1, previous.CurOp.op);
  if (isIn && (!wasIn || other)) RunOpEvent(0, current.CurOp.op);
}

void NotifyPlayState() {
  static bool lastActive = false;
  const bool active = IsRenderMode() && IsPlaybackDue();
  if (active == lastActive) return;
  lastActive = active;
  RunRenderCallbacks(active ? 3 : 4, nullptr);
}

ProgItr* GetRenderProgIterator() { return RenderIterator(); }

double GetRenderFeatParam(int32_t flow) {
  FlowPos p;
  if (!GetRenderFlowState(flow, p)) return 1.0;
  return p.StepEnd;
}

int32_t GetRenderFeatType(int32_t flow) {
  ProgItr* itr = RenderIterator();
  CFeature f;
  if (!itr->GetFlowFeat(flow, f)) return kFeatNothing;
  int32_t t = f.type;
  if (itr->FlowIsRapid(flow)) {
    if (t == kFeatLine) t = kFeatRapid;
    else if (t == kFeatLineABC) t = kFeatRapidABC;
    else if (t == kFeatLineIJK) t = kFeatRapidIJK;
  }
  return t;
}

bool GetRenderFlowState(int32_t flow, FlowPos& out) {
  ProgItr* itr = RenderIterator();
  if (flow < 1 || itr->FlowIsDone(flow)) return false;
  return itr->GetFlowInfo(flow, out) && out.FlowNum > 0;
}

bool GetRenderFlowPos(int32_t flow, TPt3d* pos, TPt3d* axis) {
  ProgItr* itr = RenderIterator();
  FlowPos p;
  if (!GetRenderFlowState(flow, p) || p.CurOp.op <= 0) return false;
  const int16_t op = p.CurOp.op;
  if (IsLatheUtilityOp(op)) return false;
  const int32_t wp = GetOpWorkpiece(op);
  const int16_t wpCS = DefaultDisplayCS(wp);
  std::shared_ptr<std::vector<int16_t>> list;
  itr->GetFlowCS(list, flow);
  const int16_t featCS = list && !list->empty() ? list->front() : wpCS;
  const int16_t renderCS = featCS;
  const bool mill = GetToolType(GetOpTool(op)) == 0;
  CFeature f;
  const bool hasFeat = itr->GetFlowFeat(flow, f);
  const int32_t t = hasFeat ? int32_t(f.type) : -1;
  TPt3d a{0, 0, 1};
  if (hasFeat && IsMoveClassMotion(t) && t != kFeatLineABC && t != kFeatRapidABC) {
    TPt3d e = f.end();
    if (featCS != wpCS) TransformPosCS(e, featCS, wpCS, true);
    if (mill && renderCS != wpCS) TransformVecCS(a, renderCS, wpCS);
    if (pos) *pos = e;
    if (axis) *axis = a;
    return true;
  }
  const int32_t slot = flow - 1;
  TPt3d q = GetRenderSlot(slot).lastToolPos;
  FromRenderSpace(wp - 1, wpCS, q);
  if (mill && ToolSlot(slot).shapes) {
    const trMatrix m = GetSlotToolOrientation(slot);
    TransformNorm(a, m);
    if (renderCS != wpCS) TransformVecCS(a, renderCS, wpCS);
  }
  if (pos) *pos = q;
  if (axis) *axis = a;
  return true;
}

double GetRenderVolume(int32_t wpSlot) {
  // A render switched on or restarted lays its stock at the window's next idle pass; asked before
  // that, the volume is the one of the stock the window is about to show, so it is laid now (the
  // playback then starts on it as it would have).
  if (GetRenderState().stockRebuildNeeded && IsGeoWindowRendering()) {
    try {
      BuildRenderStock();
    } catch (const RenderRecovery&) {
      ReleaseImageAllocJournal();
      GetRenderState().stockRebuildNeeded = true;
      return 0.0;
    }
  }
  return StockVolume(wpSlot);
}

int32_t GetRenderPos(Point pt, int32_t count, TPt3d* out, int32_t* outCount, int16_t cs) {
  if (count <= 0 || !out) return 0;
  std::vector<double> values(size_t(count), 0);
  int32_t n = -1;
  int32_t slot = 0;
  for (; slot < kRenderFlowSlots; ++slot) {
    if (!GetStockImage(slot)) continue;
    n = StockIntervalsAt(slot, pt, count, values.data(), outCount);
    if (n > 0) break;
  }
  if (n <= 0) return n;
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  if (cs != 0) SetDisplayCS(cs, false);
  const double scale = ViewScale();
  const double originZ = RenderWP(slot).stockOrigin.z;
  for (int32_t i = n - 1; i >= 0; --i) {
    // The intervals are view depths from the work piece's view-space origin.
    TPt3d p{pt.h + 0.5, pt.v + 0.5, values[size_t(i)] + originZ};
    if (cs != 0) {
      TransformPos(p, *CurrentInverseViewMatrix());
    } else {
      p.z *= scale;
    }
    out[i] = p;
  }
  SetDisplayCS(saved, modeller);
  return n;
}

bool ParkMovesShown(bool check) {
  if (!check || ShowAllToolpaths() || !LathePart() || GetMachineParkFlag()) return true;
  int32_t mode = 0;
  if (GetParkAxisMode(1, 1, 1, mode)) return mode == 1;
  return false;
}

bool ShouldSkipFeature(const CFeature& f, const FlowPos& pos, bool skipAxisMoves,
                       bool skipNonFeedMoves, bool checkPark) {
  const int16_t op = pos.CurOp.op;
  if (!IsRenderedOp(op) || !IsWPShown(GetOpWorkpiece(op), true)) return true;
  if (pos.FeatState < 1 || pos.FeatState > 3 || ShowAllToolpaths()) return false;
  const int32_t t = f.type;
  if (IsMoveClassPositioning(f) && !ParkMovesShown(checkPark)) return true;
  if (LathePart()) return false;
  if (skipAxisMoves && (t == kFeatLineABC || t == kFeatRapidABC)) return true;
  if (skipNonFeedMoves && f.nibble(6) == 1) return true;
  return false;
}

bool RenderSkipFeature(ProgItr& itr, int32_t flow, int32_t flags, bool* state) {
  FlowPos p;
  if (!itr.GetFlowInfo(flow, p) || p.CurOp.op <= 0) return true;
  CFeature f;
  if (!itr.GetFlowFeat(flow, f)) return true;
  const int32_t t = f.type;
  if (!IsMoveClassMotion(t) && t != kFeatPartMove) return true;
  const bool skip = ShouldSkipFeature(f, p, flags & 1, flags & 2, flags & 4);
  if (state && IsRenderedOp(p.CurOp.op)) *state = skip;
  return skip;
}
