/*
 * Answers three numeric requests about a lathe tool by choosing the query that suits its kind.
 * LatheToolValue passes a request number to one of three getters, which each look the tool up
 * afresh and keep no state. For some kinds the quantity returned differs from what the getter's
 * name says.
 */
#include "app/lathedlg/lathe_tool_values.h"

#include "tools/classes/lathe_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/lathe_kinds.h"

namespace {

using QVTools::QV_LatheTool;

// The lathe kinds with queries of their own: the rectangle insert (its length stands in for a
// size while it has no insert index), the groove, cut-off and thread tools.
constexpr int32_t kRectangleKind = 209;
constexpr int32_t kGrooveKind = 210;
constexpr int32_t kCutOffKind = 211;
constexpr int32_t kThreadKind = 212;

int32_t KindOf(const QV_LatheTool& t) { return int32_t(t.GetType()); }

// The cast gives null when the object is not of that class, whatever its kind number says. The
// callers then fall back to the general query.
const QVTools::QV_CutOffLT* CutOff(const QV_LatheTool& t) { return dynamic_cast<const QVTools::QV_CutOffLT*>(&t); }
const QVTools::QV_ThreadNLT* Thread(const QV_LatheTool& t) { return dynamic_cast<const QVTools::QV_ThreadNLT*>(&t); }

}  // namespace

// Groove tools answer with their tip width and cut-off tools with their size; their real tip
// radius comes from GetLatheToolSize.
double GetLatheToolTipRadius(int32_t tool) {
  const QV_LatheTool* t = QVTools::GetLatheTool(tool);
  if (!t) return 0;
  const int32_t kind = KindOf(*t);
  if (kind == kGrooveKind) {
    if (const auto* c = CutOff(*t)) return c->GetTipWidth(false);
  } else if (kind == kCutOffKind) {
    return t->GetSize(false);
  }
  return t->GetTipRad(false);
}

double GetLatheToolSize(int32_t tool) {
  const QV_LatheTool* t = QVTools::GetLatheTool(tool);
  if (!t) return 0;
  switch (KindOf(*t)) {
    // An index of 0 or less means the size is not used, and the insert's length is returned.
    case kRectangleKind: return t->GetIndex() > 0 ? t->GetSize(false) : t->GetLen(false);
    case kGrooveKind:
    case kCutOffKind: return t->GetTipRad(false);
    default: return t->GetSize(false);
  }
}

double GetLatheToolThickness(int32_t tool) {
  const QV_LatheTool* t = QVTools::GetLatheTool(tool);
  if (!t) return 0;
  switch (KindOf(*t)) {
    case kGrooveKind:
      // A tip width of 3 with an offset of 0.5 gives 3.5.
      if (const auto* c = CutOff(*t)) return c->GetTipWidth(false) + t->GetTipOffset(false);
      break;
    case kCutOffKind:
      // This is an angle, so a caller must not treat the result for a cut-off tool as a length.
      if (const auto* c = CutOff(*t)) return c->GetFaceAngle();
      break;
    case kThreadKind:
      if (const auto* n = Thread(*t)) return n->GetWidth(false);
      break;
    default: break;
  }
  return t->GetThickness(false);
}

double LatheToolValue(int32_t request, int32_t tool) {
  switch (request) {
    case 0: return GetLatheToolTipRadius(tool);
    case 1: return GetLatheToolSize(tool);
    case 2: return GetLatheToolThickness(tool);
    default: return 0;
  }
}
