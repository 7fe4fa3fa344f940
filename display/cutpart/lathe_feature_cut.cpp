#include "display/cutpart/lathe_feature_cut.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "display/cutpart/cut_cursor.h"
#include "display/cutpart/lathe_moves.h"
#include "display/cutpart/lathe_slots.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/tool_placement.h"
#include "display/cutpart/tool_stamping.h"
#include "display/cutpart/feature_cut.h"
#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "document/op_info.h"
#include "document/op_value_queries.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "pathdata/elements/feature.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"

namespace {

constexpr int32_t kFlows = 32;
constexpr double kMoved = 0.00005;

std::array<int32_t, kFlows>& LastTypes() {
  static std::array<int32_t, kFlows> types = [] {
    std::array<int32_t, kFlows> t{};
    t.fill(kFeatNothing);
    return t;
  }();
  return types;
}

int32_t FlowIndex(int32_t flow) { return std::clamp(flow, 0, kFlows - 1); }

bool IsMotionType(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) || t == 44;
}
bool IsThread(int32_t t) { return t == kFeatThread || t == kFeatArcThread; }
bool IsLatheTool(int16_t tool) { return QVTools::GetLatheTool(tool) != nullptr; }

int32_t InfoCode(const trOpInfo* info) { return info ? info->get(OpInfoCommon::kInsideOutside) : 0; }

// The usable cutting length of a mill tool along its axis, by kind.
double UsableLength(const QVTools::QV_MillTool& t, int32_t tool, int32_t kind, double pixel) {
  const double len = t.GetLen(true);
  switch (kind) {
    case 6: case 7: case 8: case 10: case 17: {
      const double tn = std::tan(GetMTlTipAngle(tool) * 3.14159265358979323846 / 360);
      const double tip = std::fabs(tn) < 0.00005 ? 0 : t.GetRad(true) / tn;
      return tip > len - 0.00005 ? len : len - tip;
    }
    case 11:
      return len - t.GetFluteLen(true);
    case 18: case 19:
      return pixel;
    default:
      return t.GetFluteLen(true) - t.GetCornerRad(true) - t.GetTopCornerRad(true);
  }
}

double Signed(double magnitude, double d) { return d < 0 ? -magnitude : magnitude; }

}  // namespace

int32_t LastLatheFeatureType(int32_t flow) { return LastTypes()[size_t(FlowIndex(flow))]; }
void ResetLastLatheFeatureTypes() { LastTypes().fill(kFeatNothing); }

void MoveSlotToolTo(const TPt3d& p, int32_t wpSlot, int32_t flow) {
  DisplayCSScope scope(DefaultDisplayCS(wpSlot + 1));
  TPt3d q = p;
  ToRenderSpace(q, wpSlot);
  GetRenderSlot(flow).lastToolPos = q;
}

void CutToolAtIfMoved(const TPt3d& p, int32_t wpSlot, int32_t flow) {
  TPt3d q = p;
  {
    DisplayCSScope scope(DefaultDisplayCS(wpSlot + 1));
    ToRenderSpace(q, wpSlot);
  }
  TPt3d& last = GetRenderSlot(flow).lastToolPos;
  if (std::fabs(q.x - last.x) <= kMoved && std::fabs(q.y - last.y) <= kMoved && std::fabs(q.z - last.z) <= kMoved)
    return;
  last = q;
  if (IsMachSimRendering()) return;
  Rect changed{0, 0, 0, 0};
  if (StampTool(q, 0, false, GetToolDisplayMode() == 2, wpSlot, flow, &changed)) AddDirtyRect(flow, changed);
}

void StepMillToolOnLathe(int32_t type, const TPt3d& S, const TPt3d& E, int16_t tool, int32_t wpSlot, int32_t flow) {
  const QVTools::QV_MillTool* t = QVTools::GetMillTool(tool);
  if (!t) return;
  const double p = ViewScale() != 0 ? 1 / ViewScale() : 0;
  const int32_t kind = GetMTlType(tool);
  const double L = UsableLength(*t, tool, kind, p);
  const double dx = E.x - S.x, dy = E.y - S.y;
  double sx = 0, sy = 0;
  int32_t n = 0;
  if (std::fabs(S.y) > kMoved || std::fabs(E.y) > kMoved) {
    sx = Signed(std::max(p, L - 2 * p), dx);
    sy = Signed(std::max(p, 2 * t->GetRad(true) - 2 * p), dy);
    n = std::max(int32_t(std::ceil(dx / sx)), int32_t(std::ceil(dy / sy)));
    if (n > 0) {
      sx = dx / n;
      sy = dy / n;
    }
  } else if (type != kFeatRapid) {
    // A feed along the spindle axis: the drill's outline is not yet taken out of the stock
    // outline ring (see docs/pending.md); the stamps go along the axis.
    sx = Signed(std::max(p, L - 2 * p), dx);
    n = int32_t(std::ceil(dx / sx));
    if (n > 0) sx = dx / n;
    sy = 0;
  }
  CutToolAtIfMoved(S, wpSlot, flow);
  TPt3d at = S;
  for (int32_t k = 0; k < n; ++k) {
    SpinCutCursor();
    at.x += sx;
    at.y += sy;
    CutToolAtIfMoved(at, wpSlot, flow);
  }
  CutToolAtIfMoved(E, wpSlot, flow);
}

bool LatheMoveBoxInView(const CBox3d& B, int16_t tool, int32_t code, int32_t flow, Rect* rect, int16_t cs) {
  CBox3d sweep;
  if (IsLatheTool(tool)) {
    // A slot without a tool outline reaches nowhere beyond the move.
    const CBox3d S = GetLatheSlot(flow).toolBox.IsEmpty() ? CBox3d::FromPoint({0, 0, 0}) : GetLatheSlot(flow).toolBox;
    sweep.min.x = B.min.x + S.min.x;
    sweep.max.x = B.max.x + S.max.x;
    const double R = std::max(B.max.y + S.max.y, -(S.min.y + B.min.y));
    sweep.min.y = sweep.min.z = -R;
    sweep.max.y = sweep.max.z = R;
  } else {
    const QVTools::QV_MillTool* t = QVTools::GetMillTool(tool);
    const double r = t ? t->GetRad(true) : 0, L = t ? t->GetLen(true) : 0;
    sweep.min.x = B.min.x;
    sweep.max.x = B.max.x;
    sweep.min.y = sweep.min.z = B.min.y - r;
    sweep.max.y = sweep.max.z = B.max.y + r;
    if (code == 4) sweep.min.x -= L;
    else sweep.max.x += L;
  }
  return IsBoxVisible(&sweep, cs, nullptr, nullptr, rect, nullptr);
}

bool RenderLatheFeatureCut(const CFeature& feature, const trOpInfo* info, int16_t flowCS, int16_t tool,
                           int32_t w, int32_t flow) {
  const int32_t f = FlowIndex(flow);
  std::array<int32_t, kFlows>& last = LastTypes();
  SpinCutCursor();
  CFeature F = feature;
  int32_t type = F.type;
  // Moves with machine axes need the machine's state at the position, which the lathe render
  // does not ask yet (see docs/pending.md): they are not rendered.
  if (type == kFeatLineABC || type == kFeatRapidABC) return false;
  const int16_t D = DefaultDisplayCS(w + 1);
  if (flowCS != D) {
    if (const trMatrix* m = GetMatrixCSToCS(flowCS, D, true)) F.transform(*m);
  }
  CBox3d box;
  if (!F.bbox_3d(box)) return false;
  const int32_t code = InfoCode(info);
  const bool afterThread = IsThread(last[size_t(f)]);
  if (!IsThread(type) && !afterThread && !LatheMoveBoxInView(box, tool, code, f, nullptr, D)) return false;
  const bool lathe = IsLatheTool(tool);
  switch (type) {
    case kFeatLine:
    case kFeatRapid:
      if (lathe) {
        MoveSlotToolTo(F.start(), w, f);
        if (type == kFeatLine) {
          CutLatheFeedMove(F, nullptr, w, f);
        } else if (!afterThread) {
          SetSlotRapidMark(f, true);
          CutLatheRapidMove(F, w, f);
          SetSlotRapidMark(f, false);
        } else {
          // The rapid that leaves a thread pass: the next thread move starts a new pass.
          MoveSlotToolTo(F.end(), w, f);
          SetThreadPassStart(f, true);
        }
      } else {
        DisplayCSScope scope(WPStdCS(w + 1, kStdXY));
        OrientSlotTool(f, w, nullptr, true);
        StepMillToolOnLathe(type, F.start(), F.end(), tool, w, f);
      }
      break;
    case kFeatCircle:
      if (!lathe) return false;
      MoveSlotToolTo(F.start(), w, f);
      CutLatheArcMove(F, w, f);
      break;
    case kFeatThread:
    case kFeatArcThread:
      if (!lathe) return false;
      MoveSlotToolTo(F.start(), w, f);
      CutLatheThreadMove(F, code == 1, tool, info ? InfoThreadLead(*info) : 0,
                         info ? InfoThreadSense(*info, tool, w + 1) : 0, w, f);
      break;
    case kFeatSpline:
    case kFeatArc3D:
    case kFeatArcIJK:
    case kFeatSplineIJK:
    case kFeatSpiral:
    case kFeatSpiralIJK:
      OK_Alert("Unsupported entity type", "", "");
      break;
    default:
      break;
  }
  last[size_t(f)] = type;
  return true;
}

bool PlaceLatheToolAtFeatureStart(const CFeature& F, int32_t code, int16_t flowCS, int16_t tool, int32_t w,
                                  int32_t flow) {
  const int32_t type = F.type;
  if (!IsMotionType(type) || type == kFeatLineABC || type == kFeatRapidABC) return false;
  const int16_t D = DefaultDisplayCS(w + 1);
  TPt3d p = F.start();
  TransformPosCS(p, flowCS, D, true);
  CBox3d box;
  box.min = box.max = p;
  if (!LatheMoveBoxInView(box, tool, code, FlowIndex(flow), nullptr, D)) return false;
  MoveSlotToolTo(p, w, FlowIndex(flow));
  return true;
}
