/*
 * Replays earlier operations on a work piece's stock image, one operation at a time.
 * CutPreviousOperations borrows a flow slot, runs a fresh iterator over that operation alone and
 * hands each motion feature to the lathe or mill cutter. BuildOpToolSlot supplies the tool and
 * runs again whenever the feature's CS changes. The tool display mode is global and is put back at
 * the end; rapid colouring is off while an operation is cut and on afterwards.
 */
#include "display/cutpart/previous_ops.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/feature_cut.h"
#include "display/cutpart/lathe_feature_cut.h"
#include "display/cutpart/lathe_tool_slot.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/tool_bodies.h"
#include "display/playback/playback_loop.h"
#include "display/view/view_matrices.h"
#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "machine/progitr/flow_itr.h"
#include "machine/progitr/prog_itr.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "toolpaths/lathestock/stock_definition.h"

namespace {

constexpr int32_t kFlowSlots = 32;

// Feature types that the replay cuts or moves along. Anything else is not drawn and makes the next
// mill feature start with a jump.
bool IsMotionType(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) || t == 44;
}

bool IsBackBoreTool(int16_t tool) {
  return dynamic_cast<const QVTools::QV_BackBore*>(QVTools::GetMillTool(tool)) != nullptr;
}

// A slot without a tool image, else the flow's own.
int32_t BorrowedSlot(int32_t flow) {
  // A slot counts as free when it holds no tool image. With all 32 taken, flow 3 falls back to
  // slot 2, and the clamp keeps an odd flow number inside the table.
  for (int32_t s = 0; s < kFlowSlots; ++s)
    if (!GetToolImage(s)) return s;
  return std::clamp(flow - 1, 0, kFlowSlots - 1);
}

void ReleaseBorrowed(int32_t s) {
  ReleaseSlot(s);
  ReleaseFlowTool(s);
}

}  // namespace

// The tool store decides first: a lathe tool takes the lathe path whatever the operation info
// says.
void BuildOpToolSlot(int16_t op, int16_t cs, int32_t s, int32_t wpSlot, ProgItr* itr) {
  const int16_t tool = int16_t(GetOpTool(op));
  if (QVTools::GetLatheTool(tool)) {
    BuildLatheToolSlot(tool, s, wpSlot, itr);
    return;
  }
  trOpInfo info;
  GetOpInfo(&info, op);
  // The clip length stays 0 when the operation has no render box or its work piece has no stock.
  double clip = 0;
  if (info.machineType() == 0 && info.kind() == 0 && IsBackBoreTool(tool)) {
    clip = QVTools::GetMillTool(tool)->GetLen(true);
    BuildBackBoreSpare(tool, cs, s, wpSlot);
  } else {
    CBox3d reach;
    if (GetOpRenderBox(op, cs, reach)) {
      CBox3d stock;
      const int32_t wp = GetOpWorkpiece(op);
      if (GetWPStockBox(wp, WPStdCS(wp, kStdXY), stock) && !stock.IsEmpty()) {
        // The stock box comes in the work piece's own standard CS, so it must be moved into cs
        // before its z can be compared with the reach.
        TransformBoxCS(stock, WPStdCS(wp, kStdXY), cs);
        // With the stock top at 40, the lowest reach at -10 and a view scale of 2, the length is
        // 2.5 + 40 + 10 = 52.5.
        clip = 5 / ViewScale() + stock.max.z - reach.min.z;
      }
    }
  }
  BuildSlotTool(tool, clip, cs, s, wpSlot);
}

void CutPreviousOperations(const std::vector<LatheStockOpEntry>& ops, int32_t w) {
  const int32_t savedMode = GetToolDisplayMode();
  SetToolDisplayMode(0);
  for (const LatheStockOpEntry& e : ops) {
    const int16_t op = e.op;
    if (GetOpStatus(op) != 2) continue;
    const int32_t flow = GetOpFlow(op);
    const int16_t tool = int16_t(GetOpTool(op));
    const int32_t s = BorrowedSlot(flow);
    trOpInfo info;
    GetOpInfo(&info, op);
    const bool lathe = info.machineType() == 1;
    SetRapidColouring(false);
    GetRenderSlot(s).colourOverride = true;
    ProgItr itr;
    ProgItrSettings settings;
    SelectOneOpMaker(settings, op);
    itr.Reset(settings);
    int16_t lastCS = -1, temp = 0;
    bool jump = true, lastBackBore = false;
    const bool backBoreOp = info.machineType() == 0 && info.kind() == 0 && IsBackBoreTool(tool);
    while (itr.Next()) {
      FlowPos pos;
      CFeature feat;
      if (!itr.GetFlowInfo(flow, pos) || pos.CurOp.op != op || !itr.GetFlowFeat(flow, feat)) continue;
      if (!IsMotionType(feat.type)) {
        jump = true;
        continue;
      }
      // Rapids are retyped here because the back-bore test below recognises them by feature type.
      if (itr.FlowIsRapid(flow)) {
        if (feat.type == kFeatLine) feat.set_type(kFeatRapid);
        else if (feat.type == kFeatLineABC) feat.set_type(kFeatRapidABC);
        else if (feat.type == kFeatLineIJK) feat.set_type(kFeatRapidIJK);
      }
      std::shared_ptr<std::vector<int16_t>> css;
      itr.GetFlowCS(css, flow);
      const int16_t cs = css && !css->empty() ? css->front() : int16_t(0);
      // lastCS starts at -1, so the first motion feature normally builds the tool.
      if (cs != lastCS) {
        // A new CS: the tool is built again there, on the entry's placement when it has one.
        ReleaseBorrowed(s);
        if (temp) RemoveTempCS(temp);
        temp = 0;
        lastCS = cs;
        int16_t renderCS = cs;
        if (e.placed) {
          trMatrix m = e.matrix;
          // Without a matrix for cs, the entry's placement is used alone.
          if (const trMatrix* c = GetCSMatrix(cs)) ConcatMatrices(m, *c);
          temp = AddTempCS(m, w);
          renderCS = temp;
        }
        BuildOpToolSlot(op, renderCS, s, w - 1, &itr);
        jump = true;
      }
      const int16_t renderCS = temp ? temp : cs;
      SetFlowWrapMode(itr.FlowIsWrapped(flow), s);
      bool done;
      if (lathe) {
        done = RenderLatheFeatureCut(feat, &info, renderCS, tool, w - 1, s, &itr, flow);
      } else {
        // A back-bore tool rapids with its head's spare body, and only along its axis: a rapid
        // that moves across is drawn at its end position.
        const bool backBore = feat.type == kFeatRapid && backBoreOp;
        if (backBore != lastBackBore) jump = true;
        lastBackBore = backBore;
        if (backBore) {
          SwapSpareToolBody(s);
          const TPt3d a = feat.start(), b = feat.end();
          // Only x and y of the start move: (0, 0, 50) to (10, 0, 20) becomes (10, 0, 50) to (10,
          // 0, 20).
          if (std::fabs(b.x - a.x) > xAccuracy || std::fabs(b.y - a.y) > xAccuracy) feat.set_start({b.x, b.y, a.z});
        }
        done = RenderFeatureCut(feat, tool, op, jump, false, pos.StepEnd == 1.0, renderCS, renderCS, w - 1, s);
        // Swapping back after each feature leaves the normal body in the slot for the next one.
        if (backBore) SwapSpareToolBody(s);
      }
      jump = !done;
    }
    // The loop removes a temporary CS only when the CS changes, so the last one is removed here.
    if (temp) RemoveTempCS(temp);
    GetRenderSlot(s).colourOverride = false;
    SetRapidColouring(true);
    ReleaseBorrowed(s);
  }
  SetToolDisplayMode(savedMode);
}
