/*
 * Refreshes the toolpath display by replaying the program, either to fill the display cache or to
 * draw directly. The base processor steps all flows together, reports each change of stretch, and
 * passes on the positions that its filter lets through. CacheAccruer turns these into stored
 * element lists, and ImmediateDisplayer draws them at once. DrawToolpaths picks the way: it
 * completes the store when needed and draws from it, or draws directly once memory has run out.
 * Exceptions end a replay early, for a memory shortage or a stop by the user.
 */
#include "display/pathcache/toolpath_refresh.h"

#include <algorithm>
#include <new>

#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_markers.h"
#include "display/geowindow/geo_repaint.h"
#include "display/pathcache/cache_elements.h"
#include "display/pathcache/path_cache.h"
#include "display/pathcache/path_cache_key.h"
#include "display/pathcache/path_pen.h"
#include "display/view/view_matrices.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/drill_expand.h"
#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "solids/bi/body_interface.h"
#include "toolpaths/lathe/auto_clearances.h"

namespace {

constexpr int16_t kMaxOpNumber = 16000;
constexpr int16_t kPastEveryOp = 16001;

bool HasStoredPath(int16_t op) {
  const int32_t index = OpSlotPathIndex(0, GetOpDataIndex(op));
  return index >= 0 && StoredPathExists(0, int16_t(index));
}

void (*gAllocHook)() = nullptr;

// Runs an addition to the store; a memory shortage disables the store for the rest of the run
// and ends the replay.
template <class F>
void Guarded(F&& add) {
  try {
    // The hook runs inside the try block, so a bad_alloc thrown by it takes the same path as a
    // real shortage.
    if (gAllocHook) gAllocHook();
    add();
  } catch (const std::bad_alloc&) {
    SetPathCacheDisabled();
  }
  // Tested after successful additions too, so a store disabled elsewhere also ends the replay.
  if (PathCacheDisabled()) throw MemGoneException();
}

bool IsMotionLike(int32_t type) {
  return IsMoveElemKind(type) || type == kFeatAxisMove || type == kFeatSetNodePos;
}

}  // namespace

// ---- The processor ----

PIRenderProcessor::PIRenderProcessor() {
  show_all_ = ShowAllToolpaths();
  const bool lathe = MachDefQuery::LathePart();
  int32_t mode = 0;
  const bool parkFirstAxis = lathe && GetParkAxisMode(1, 1, 0, mode) && mode == 1;
  // The last attribute test in Filtered stays on only for a lathe part without any of these park
  // settings and without the show-all switch.
  filter_off_ = show_all_ || !lathe || GetMachineParkFlag() || parkFirstAxis;
  no_rotary_head_ = lathe || !IsRotaryHeadMachine();
  flows_.assign(size_t(std::max<int32_t>(MachDefQuery::FlowCount(), 0)), FlowRenderState{});
  // A lathe flow starts at 0, which Advance takes as already finished, until a selected operation
  // raises it. Otherwise 16001 lies above every operation number, so a flow ends only when the
  // iterator says it is done.
  const int16_t last = lathe ? int16_t(0) : kPastEveryOp;
  for (FlowRenderState& s : flows_) s.last_op = last;
  if (lathe) {
    // The replay ends after the highest selected operation of each flow.
    for (int32_t n = 1; n <= kMaxOpNumber; ++n) {
      const auto op = int16_t(n);
      if (!IsOpSelected(op) || GetOpStatus(op) != 2) continue;
      // Utility operations count even without a stored path; any other operation needs one to
      // extend the replay.
      if (!IsLUtilityOp(op) && !HasStoredPath(op)) continue;
      if (!ValidOp(op)) continue;
      const int32_t flow = GetOpFlow(op);
      if (flow >= 1 && flow <= int32_t(flows_.size())) flows_[size_t(flow - 1)].last_op = op;
    }
  }
}

void PIRenderProcessor::Run() {
  ProgItr itr;
  ResetForDisplay(itr);
  const int32_t flows = std::min<int32_t>(int32_t(flows_.size()), itr.flow_count());
  while (Advance(itr)) {
    for (int32_t flow = 1; flow <= flows; ++flow) {
      if (itr.FlowIsDone(flow) || itr.FlowHasPending(flow)) continue;
      CFeature feat;
      const bool has = itr.FlowHasFeature(flow);
      // A flow without a feature is still processed when it stands on an axis move, which changes
      // the machine's position.
      if (!has && !(itr.GetFlowFeat(flow, feat) && feat.type == kFeatAxisMove)) continue;
      ProcessFlow(itr, flow);
    }
  }
}

bool PIRenderProcessor::Advance(ProgItr& itr) {
  bool becamePending = false;
  for (size_t i = 0; i < flows_.size(); ++i) {
    const uint8_t pending = itr.FlowHasPending(int32_t(i + 1)) ? 1 : 0;
    if (pending && !flows_[i].pending) becamePending = true;
    flows_[i].pending = pending;
  }
  // Skipping is considered only after a flow entered a new stretch or became pending, not at every
  // step.
  if (changed_ || becamePending) {
    changed_ = false;
    int32_t only = 0, count = 0;
    for (size_t i = 0; i < flows_.size(); ++i) {
      if (flows_[i].key.kind == Body && flows_[i].key.op > 0) {
        only = int32_t(i + 1);
        ++count;
      }
    }
    // The skip needs exactly one flow inside an operation's body. With flows 1 and 2 both in
    // bodies the count is 2 and both are stepped through.
    if (count == 1 && MaySkipInstance(only)) itr.SkipToInstanceEnd(only);
  }
  if (!itr.Next()) return false;
  for (size_t i = 0; i < flows_.size(); ++i) {
    const int32_t flow = int32_t(i + 1);
    const int16_t last = flows_[i].last_op;
    // With a last operation of 12 the flow goes on while 12 is current and has passed at 13. The
    // replay stops once all flows have passed.
    const bool passed = last <= 0 || itr.FlowIsDone(flow) || itr.GetCurOp(flow) > last;
    if (!passed) return true;
  }
  return false;
}

void PIRenderProcessor::ProcessFlow(ProgItr& itr, int32_t flow) {
  PathCacheKey key;
  itr.GetPosKey(key, flow);
  FlowRenderState& s = state(flow);
  if (!SamePosition(key, s.key)) {
    // KeyChanged must run before the new key is stored, because it reads the old one from the
    // state. It also runs before the filter, so a stretch whose moves are all filtered out is
    // still noticed.
    KeyChanged(itr, flow, key);
    s.key = key;
    changed_ = true;
  }
  CFeature feat;
  itr.GetFlowFeat(flow, feat);
  if (!Filtered(itr, flow, feat)) ProcessPosition(itr, flow);
}

bool PIRenderProcessor::Filtered(ProgItr& itr, int32_t flow, const CFeature& feat) const {
  const int16_t cur = itr.GetCurOp(flow);
  if (cur <= 0 || !IsOpSelected(cur)) return true;
  const int32_t kind = itr.GetFlowPosKind(flow);
  // At position kind 2 two operations are involved, and an unselected one on either side drops the
  // move.
  if (kind == 2) {
    const int16_t next = itr.GetNextOp(flow);
    if (next <= 0 || !IsOpSelected(next)) return true;
  }
  if (kind == 0 || kind >= 4) return false;
  if (show_all_) return false;
  const int field5 = feat.nibble(5);
  if (!MachDefQuery::LathePart()) {
    // A feature without attribute word answers -1 and passes.
    if (!no_rotary_head_ && field5 >= 0 && (field5 & 12) != 12) return true;
    if (feat.type == kFeatLineABC || feat.type == kFeatRapidABC) return true;
    if (IsMotionLike(feat.type) && feat.nibble(6) == 1) return true;
  }
  // Here one bit is enough: 4 passes, 0 is dropped. The sign test is needed because -1 has all
  // bits set and would pass the mask.
  if (!filter_off_ && IsMotionLike(feat.type) && (field5 < 0 || (field5 & 12) == 0)) return true;
  return false;
}

// ---- Building the store ----

void SetCacheBuildAllocHook(void (*hook)()) { gAllocHook = hook; }

// The base constructor has already sized the flow states, so each flow gets one builder, empty at
// first.
CacheAccruer::CacheAccruer() : builders_(flows().size()) {}

CacheAccruer::~CacheAccruer() = default;

bool CacheAccruer::ShouldCache(const PathCacheKey& key, int32_t flow) {
  // A side below 1 is the open end of a flow and does not block the link: 0 to 5 is kept when 5 is
  // selected, 5 to 6 only when both are.
  if (key.kind == OpLink)
    return (key.op < 1 || IsOpSelected(key.op)) && (key.nextOp < 1 || IsOpSelected(key.nextOp));
  if (key.op > 0 && IsOpSelected(key.op)) return true;
  // An unselected operation can still be stored, but only its body, and only when it comes before
  // the flow's last operation.
  if (key.kind != Body || key.op < 1 || key.op >= state(flow).last_op) return false;
  return IsLUtilityOp(key.op) || (GetOpSync(key.op, 7) != 0 && GetOpStrokeSync(key.op));
}

namespace {

PathCacheKey Stretch(int32_t kind, int16_t op, int16_t next = 0) {
  PathCacheKey k;
  k.kind = kind;
  k.op = op;
  k.nextOp = next;
  return k;
}

bool InInstance(const PathCacheKey& k) { return k.kind == Body || k.kind == InstanceLink; }

}  // namespace

// From the end of A straight to the start of B the flow passes through the link (A, B). The
// iterator reports no position in a stretch that has no move: a flow can go from A's toolpath
// straight to B's. It then passes through A's end, the link and B's start all the same, so that
// those stretches are stored (empty) and the store can be complete.
PathCacheKey NextStretch(const PathCacheKey& cur, const PathCacheKey& key) {
  // Gives one step on the way, so the caller repeats it. From the body of 3 to the body of 5 the
  // steps are the end of 3, the link 3 to 5, the start of 5, and then the body of 5.
  if (cur.kind == OpEnd && key.kind == OpStart) return Stretch(OpLink, cur.op, key.op);
  if (InInstance(cur) && cur.op > 0 && key.op != cur.op) return Stretch(OpEnd, cur.op);
  if (cur.kind == OpEnd && cur.op > 0 && InInstance(key) && key.op > 0 && key.op != cur.op)
    return Stretch(OpLink, cur.op, key.op);
  if (cur.kind == OpLink && cur.nextOp > 0 && InInstance(key) && key.op == cur.nextOp)
    return Stretch(OpStart, key.op);
  return key;
}

void CacheAccruer::KeyChanged(ProgItr& itr, int32_t flow, const PathCacheKey& key) {
  PathCacheKey cur = state(flow).key;
  std::shared_ptr<PathCache>& b = builders_[size_t(flow - 1)];
  while (!SamePosition(cur, key)) {
    if (b && b->elements.empty() && cur.kind == Body && cur.op > 0 && IsOpSelected(cur.op) &&
        OpHasToolpath(cur.op)) {
      // An instance without an element still shows where its tool stands.
      Guarded([&] { AddFlowAxisState(itr, flow, b->elements); });
    }
    // This gives up only the builder's share; a stored list lives on in the store.
    b.reset();
    cur = NextStretch(cur, key);
    // A stretch already in the store gets no builder, so its positions are ignored and its
    // elements are not added twice.
    if (!HasPathCache(cur) && ShouldCache(cur, flow)) {
      Guarded([&] {
        b = std::make_shared<PathCache>();
        // The list is stored while still empty and shared with the builder. Later features
        // therefore land in the store directly, and a stretch without any still counts as present.
        StorePathCache(cur, b);
      });
    }
  }
}

void CacheAccruer::ProcessPosition(ProgItr& itr, int32_t flow) {
  std::shared_ptr<PathCache>& b = builders_[size_t(flow - 1)];
  if (!b) return;
  Guarded([&] { AddFlowFeature(itr, flow, b->elements); });
}

bool CacheAccruer::MaySkipInstance(int32_t flow) {
  const PathCacheKey& k = state(flow).key;
  // No builder means the body is stored already or not wanted, so stepping through it would add
  // nothing.
  return k.kind == Body && k.op >= 1 && !builders_[size_t(flow - 1)];
}

// ---- Drawing at once ----

void ImmediateDisplayer::ProcessPosition(ProgItr& itr, int32_t flow) {
  // The exception leaves Run at once and is caught in DrawToolpaths.
  if (IsGeoDrawInterruptible() && PollGeoDrawStop()) throw DrawPathBreakException();
  ProgItr::WrappedFeature rec;
  itr.GetFlowWrappedFeature(flow, rec);
  // The rapid state belongs to the flow, not the feature, so lines are retyped here to be drawn
  // dashed.
  if (itr.FlowIsRapid(flow)) {
    if (rec.feat.type == kFeatLine) rec.feat.type = kFeatRapid;
    else if (rec.feat.type == kFeatLineABC) rec.feat.type = kFeatRapidABC;
    else if (rec.feat.type == kFeatLineIJK) rec.feat.type = kFeatRapidIJK;
  }
  std::shared_ptr<std::vector<int16_t>> cs;
  itr.GetFlowCS(cs, flow);
  // Must precede the drawing, which reads the display CS; a flow without a CS list is drawn in CS
  // 0.
  SetDisplayCS(cs && !cs->empty() ? cs->front() : int16_t(0), false);
  const int32_t kind = itr.GetFlowPosKind(flow) == 0 ? PathPenKind(itr.GetCurOp(flow)) : 2;
  DrawPathFeatureWrapped(rec.feat, rec.wrapped != 0, rec.wrap_value, 0, kind);
}

bool ImmediateDisplayer::MaySkipInstance(int32_t flow) {
  const PathCacheKey& k = state(flow).key;
  return k.kind == Body && k.op > 0 && !IsOpSelected(k.op);
}

// ---- The reset and the drill holes ----

void ResetForDisplay(ProgItr& itr) {
  const bool selectedOnly = !(MachDefQuery::LathePart() || ShowAllToolpaths());
  itr.Reset(DisplayResetSettings(selectedOnly, AddCycleMarks));
}

int32_t AddCycleMarks(int16_t, MDrillPos& pos) {
  if (pos.Path == nullptr) return 0;
  // The highest and lowest of the four heights bound the mark. Heights 2, 5, 10 and -20 give a
  // rapid from 10 down to -20 and a point at -20.
  const double heights[4] = {pos.StartZ, pos.RLevel, pos.RetractZ, pos.BottomZ};
  const double high = *std::max_element(heights, heights + 4);
  const double low = *std::min_element(heights, heights + 4);
  CFeature rapid;
  rapid.set_type(kFeatRapid);
  rapid.set_start(TPt3d{pos.X, pos.Y, high});
  rapid.set_end(TPt3d{pos.X, pos.Y, low});
  rapid.u.std_feat.ref.slot = pos.HoleIndex;
  pos.Path->append(rapid);
  CFeature point;
  point.set_type(kFeatPoint);
  point.set_start(TPt3d{pos.X, pos.Y, low});
  point.set_end(TPt3d{pos.X, pos.Y, low});
  point.u.std_feat.ref.slot = pos.HoleIndex;
  pos.Path->append(point);
  return 0;
}

// ---- The refresh ----

bool ActionsPaletteCamItemOn() { return true; }

void NoteOpSelectionChanged() { RefreshGeoWindowIfPartOpen(); }

void DrawToolpaths() {
  if (!rPart.open || IsViewAnimating() || !ActionsPaletteCamItemOn() || GetFirstSelectedOp() == 0) return;
  // Comes before the validity test because its flush can drop links from the store, which the test
  // then finds missing.
  if (MachDefQuery::LathePart()) AutoCalcClearances();
  if (!PathCacheDisabled() && !PathCacheIsValid()) {
    BiSilence silence;
    try {
      CacheAccruer accruer;
      accruer.Run();
    } catch (const MemGoneException&) {
      // A half-built store is emptied, since its lists may lack elements.
      ClearPathCache();
    }
  }
  try {
    // The flag is read again because the build above may just have set it; the same refresh then
    // draws directly.
    if (PathCacheDisabled()) {
      ImmediateDisplayer immediate;
      immediate.Run();
    } else {
      DrawPathCache();
    }
  } catch (const DrawPathBreakException&) {
    // The user stopped the drawing: what was drawn stays.
  }
  DrawMarkerOverlay();
}
