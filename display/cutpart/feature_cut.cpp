#include "display/cutpart/feature_cut.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "display/cutpart/arc_moves.h"
#include "display/cutpart/axis_moves.h"
#include "display/cutpart/cut_cursor.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/straight_moves.h"
#include "display/cutpart/tool_placement.h"
#include "display/cutpart/tool_reach.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "platform/toolbox_util.h"
#include "platform/resources.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/profiles/profile_cells.h"

namespace {

bool gRapidColouring = false;

// LINE and RAPID from s to e, the tool already placed at s.
void StraightMove(const TPt3d& s, const TPt3d& e, bool coarse, int16_t tool, bool show,
                  bool complete, int32_t wp, int32_t flow) {
  const double tol = UnitTolerance();
  if (std::fabs(s.x - e.x) <= tol && std::fabs(s.y - e.y) <= tol) {
    if (IsPointedMillTool(tool)) StepPlungeCut(s, e, tool, show, wp, flow);
    else if (e.z < s.z - tol) StampToolAt(e, show, wp, flow);
    else StampToolAtIfMoved(e, show, wp, flow);
    return;
  }
  if (std::fabs(s.z - e.z) <= tol) SweepLineCut(s, e, complete, show, wp, flow);
  else StepLineCut(e, coarse, show, wp, flow);
}

void Place(const TPt3d& p, bool jump, int32_t wp, int32_t flow) {
  if (jump) StampToolAt(p, false, wp, flow);
  else StampToolAtIfMoved(p, false, wp, flow);
}

bool IsVertical(const TPt3d& s, const TPt3d& e) {
  const double tol = UnitTolerance();
  return std::fabs(s.x - e.x) <= tol && std::fabs(s.y - e.y) <= tol;
}

}  // namespace

void SetRapidColouring(bool on) { gRapidColouring = on; }

void SetSlotRapidMark(int32_t flowSlot, bool on) {
  RenderSlot& s = GetRenderSlot(flowSlot);
  if (!on) s.rapidMark = false;
  else if (gRapidColouring) s.rapidMark = true;
}

void SetFlowWrapMode(bool on, int32_t flowSlot) {
  RenderSlot& s = GetRenderSlot(flowSlot);
  if (s.wrapMode != on) s.wrapRadius = 0;
  s.wrapMode = on;
}

void SetFlowWrapRadius(double radius, int32_t flowSlot) { GetRenderSlot(flowSlot).wrapRadius = radius; }

void SwapSpareToolBody(int32_t flowSlot) {
  const int32_t spare = flowSlot + kRenderFlowSlots;
  CPRImage* a = GetToolImage(flowSlot);
  CPRImage* b = GetToolImage(spare);
  SetToolImage(flowSlot, b);
  SetToolImage(spare, a);
  std::swap(ToolSlot(flowSlot).spans, ToolSlot(spare).spans);
  std::swap(ToolSlot(flowSlot).shapes, ToolSlot(spare).shapes);
  std::swap(ToolSlot(flowSlot).depthOffset, ToolSlot(spare).depthOffset);
}

bool RenderFeatureCut(const CFeature& feature, int16_t tool, int16_t op, bool jump, bool show,
                      bool complete, int16_t renderCS, int16_t featCS, int32_t wp, int32_t flow) {
  if (IsMachSimRendering()) return false;
  SpinCutCursor();
  const int32_t type = feature.type;
  const int16_t drawCS = renderCS;
  const bool axisType = type == kFeatLineABC || type == kFeatRapidABC || type == kFeatLineIJK ||
                        type == kFeatRapidIJK || type == kFeatArcIJK || type == kFeatSplineIJK ||
                        type == kFeatSpiralIJK;
  CFeature f(feature);
  if (type == kFeatLineABC || type == kFeatRapidABC) {
    // The axis values and positions of an XYZABC move belong to the base CS of the work piece
    // it names, whatever CSs the flow renders in; its frames go into the drawing CS at the stamp.
    renderCS = featCS = WPStdCS(XYZABCWorkpiece(f), kStdXY);
  } else if (renderCS != featCS && type != kFeatCircle && !axisType) {
    const trMatrix* m = GetMatrixCSToCS(featCS, renderCS, true);
    if (m) f.transform(*m);
    featCS = renderCS;
  }
  const bool wrap = GetRenderSlot(flow).wrapMode;
  StepList steps;
  if (wrap) {
    CBox3d box;
    if (CollectWrapSteps(steps, f, featCS, op, flow) && StepsBox(steps, flow, box) &&
        !IsPartBoxVisible(box, featCS, nullptr))
      return false;
  } else if (axisType) {
    CBox3d box;
    if (!CollectAxisSteps(steps, f, tool) || !StepsBox(steps, flow, box) ||
        !IsPartBoxVisible(box, renderCS, nullptr))
      return false;
  } else {
    CBox3d box;
    if (!f.bbox_3d(box)) return false;
    TransformBoxCS(box, featCS, renderCS);
    if (!IsToolBoxVisible(box, tool, nullptr, renderCS)) return false;
  }
  SetDisplayCS(drawCS, false);
  if (steps.size() >= 2) {
    const bool rapid = type == kFeatRapid || type == kFeatRapidABC || type == kFeatRapidIJK;
    if (rapid) SetSlotRapidMark(flow, true);
    StampAxisSteps(steps, featCS, show, wp, flow);
    if (rapid) SetSlotRapidMark(flow, false);
    return true;
  }
  switch (type) {
    case kFeatPoint:
      StampToolAt(f.end(), false, wp, flow);
      return true;
    case kFeatLine:
      Place(f.start(), jump, wp, flow);
      if (wrap && !IsVertical(f.start(), f.end())) SweepWrappedCut(f, featCS, complete, show, wp, flow);
      else StraightMove(f.start(), f.end(), false, tool, show, complete, wp, flow);
      return true;
    case kFeatRapid:
      SetSlotRapidMark(flow, true);
      Place(f.start(), jump, wp, flow);
      if (wrap && !IsVertical(f.start(), f.end())) SweepWrappedCut(f, featCS, complete, show, wp, flow);
      else StraightMove(f.start(), f.end(), true, tool, show, complete, wp, flow);
      SetSlotRapidMark(flow, false);
      return true;
    case kFeatCircle: {
      TPt3d s = f.start();
      if (featCS != renderCS) TransformPosCS(s, featCS, renderCS, true);
      Place(s, jump, wp, flow);
      const QVTools::QV_MillTool* mt = QVTools::GetMillTool(tool);
      SweepArcCut(f, mt ? mt->GetRad(true) : 0, renderCS, featCS, complete, show, wp, flow);
      return true;
    }
    case kFeatSpline: case kFeatArc3D: case kFeatSpiral:
      Place(f.start(), jump, wp, flow);
      if (wrap) SweepWrappedCut(f, featCS, complete, show, wp, flow);
      else StepFeatureCut(f, show, wp, flow);
      return true;
    default:
      return false;
  }
}
