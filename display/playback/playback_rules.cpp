/*
 * Decides when the playback halts at the stop operation, and puts the flows' tools at their
 * starting points. The stop check compares a flow's previous and current positions and keeps a
 * latch between calls, which ResetStopLatches clears. The placement runs ahead on a copy of the
 * iterator, so the caller's own position stays put, and it reports a placed flow by clearing its
 * entry in the caller's array.
 */
#include "display/playback/playback_rules.h"

#include <memory>
#include <vector>

#include "display/cutpart/axis_moves.h"
#include "display/cutpart/feature_cut.h"
#include "display/cutpart/lathe_feature_cut.h"
#include "display/cutpart/render_slots.h"
#include "display/pathcache/path_cache_key.h"
#include "display/playback/playback_loop.h"
#include "display/playback/playback_menu.h"
#include "display/playback/render_callbacks.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/prog_itr.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"

namespace {

bool gStopLatch = false;
int32_t gStopFlow = 0;

int16_t FirstCS(const ProgItr& itr, int32_t flow) {
  std::shared_ptr<std::vector<int16_t>> cs;
  itr.GetFlowCS(cs, flow);
  return cs && !cs->empty() ? cs->front() : int16_t(0);
}

}  // namespace

void ResetStopLatches() {
  gStopLatch = false;
  gStopFlow = 0;
}

bool CheckStopAtOp(const FlowPos& previous, const FlowPos& current, bool seekPending) {
  int16_t stop = 0;
  if (!StopOpInForce(&stop) || seekPending || previous.FlowNum <= 0 || current.FlowNum <= 0)
    return false;
  // A stop operation that no longer exists hands its role to the next existing one: with 5 and 6
  // deleted, a stored 5 stops at 7.
  int32_t target = stop;
  while (target < 16000 && GetOpStatus(int16_t(target)) != 2) ++target;
  // Going from operation 3 into 7, previous holds 3 with 7 as next, and current holds 7. The same
  // pair checked again finds the latch set and gives false.
  if (previous.CurOp.op != previous.NextOp.op && previous.NextOp.op == target &&
      current.CurOp.op == target) {
    if (gStopLatch) return false;
    gStopLatch = true;
    gStopFlow = current.FlowNum;
    return true;
  }
  // Only the flow that set the latch releases it, at its first check that is not an arrival; after
  // that a new arrival stops again.
  if (gStopLatch && current.FlowNum == gStopFlow) gStopLatch = false;
  return false;
}

void PlaceInitialTools(const ProgItr& itr, bool* firstMove) {
  // Capped because k also serves as the render slot index; firstMove needs at least this many
  // entries.
  const int32_t flows = std::min(itr.flow_count(), kRenderFlowSlots);
  std::vector<bool> pending(size_t(flows), false), handled(size_t(flows), false);
  bool any = false;
  for (int32_t op = 1; op <= 16000; ++op) {
    if (GetOpStatus(int16_t(op)) != 2) continue;
    const int32_t f = GetOpFlow(int16_t(op));
    if (f >= 1 && f <= flows && !pending[size_t(f - 1)]) {
      pending[size_t(f - 1)] = true;
      any = true;
    }
  }
  if (!any) return;
  std::unique_ptr<ProgItr> clone(CloneProgItr(itr));
  if (!clone) return;
  const bool lathePart = MachDefQuery::LathePart();
  const bool parkOK = ParkMovesShown(true);
  const bool showAll = ShowAllToolpaths();
  auto open = [&] {
    for (int32_t k = 0; k < flows; ++k)
      if (pending[size_t(k)] && !handled[size_t(k)]) return true;
    return false;
  };
  while (open() && clone->Next()) {
    for (int32_t k = 0; k < flows; ++k) {
      const int32_t flow = k + 1;
      if (!pending[size_t(k)] || handled[size_t(k)]) continue;
      CFeature feat;
      if (!clone->GetFlowFeat(flow, feat)) continue;
      SetupFlowTool(*clone, flow);
      FlowPos pos;
      if (!clone->GetFlowInfo(flow, pos)) continue;
      const int16_t op = pos.CurOp.op;
      if (!IsRenderedOp(op) || !IsMoveClassMotion(feat.type)) continue;
      // Set before the tests below, so a flow gets a single try: if its first motion is hidden or
      // ruled out, firstMove stays as it was and later features are not considered.
      handled[size_t(k)] = true;
      const int32_t wp = GetOpWorkpiece(op);
      if (!IsWPShown(wp, true)) continue;
      const bool around = pos.FeatState >= 1 && pos.FeatState <= 3;
      // The same positioning-class rule as the skip of the step loop (ShouldSkipFeature).
      if (!parkOK && around && IsMoveClassPositioning(feat)) continue;
      trOpInfo info;
      GetOpInfo(&info, op);
      // Lathe operations are placed by the lathe render.
      if (info.machineType() == 1) {
        const int16_t lcs = FirstCS(*clone, flow);
        if (PlaceLatheToolAtFeatureStart(feat, info.get(OpInfoCommon::kInsideOutside), lcs,
                                         int16_t(GetOpTool(op)), wp - 1, k, clone.get(), flow))
          firstMove[k] = false;
        continue;
      }
      const bool axisMove = feat.type == kFeatLineABC || feat.type == kFeatRapidABC;
      // A feature in states 1 to 3 is passed over when it is an axis move or its nibble 6 is 1,
      // unless all toolpaths are shown or the part is a lathe part.
      if (!(showAll || lathePart || !around || (!axisMove && feat.nibble(6) != 1))) continue;
      // Wrap mode and radius are stored for the slot ahead of the placement call, which is not
      // passed them itself.
      SetFlowWrapMode(clone->FlowIsWrapped(flow), k);
      if (clone->FlowIsWrapped(flow)) {
        ProgItr::WrappedFeature w;
        clone->GetFlowWrappedFeature(flow, w);
        SetFlowWrapRadius(w.wrap_value, k);
      }
      const int16_t cs = FirstCS(*clone, flow);
      if (PlaceToolAtFeatureStart(feat, int16_t(GetOpTool(op)), cs, cs, wp - 1, k))
        firstMove[k] = false;
    }
  }
}
