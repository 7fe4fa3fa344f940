/*
 * Looks the tool up by number on each call and casts it to the class that holds the value; a
 * missing tool or one of another class fails the cast, which gives 0 or no change.
 */
#include "tools/sections/section_tool_values.h"

#include "tools/classes/mill_options.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/milling_cutters.h"

using namespace QVTools;

namespace {

QV_MillTool* Mill(int32_t tool) { return dynamic_cast<QV_MillTool*>(GetTool(tool)); }

// A length in part units as the tool's own units.
double ToToolUnits(const QV_MillTool& t, double x) {
  // A length of 25.4 in a millimetre part becomes 1 for an inch tool.
  return ConvertUnits(x, GetPartUnits(), t.GetUnits());
}

}  // namespace

double GetRoundOverPilotRad(int32_t tool) {
  const auto* t = dynamic_cast<const QV_RoundOver*>(GetTool(tool));
  return t ? t->GetPilotRad(true) : 0;
}

double GetRoundOverCornerRad(int32_t tool) {
  const auto* t = dynamic_cast<const QV_RoundOver*>(GetTool(tool));
  return t ? t->GetTopCornerRad(true) : 0;
}

void SetOptions(int32_t tool, bool on) {
  if (QV_MillTool* t = Mill(tool)) t->SetOptions(on);
}

void SetCornerRad(int32_t tool, double r) {
  QV_MillTool* t = Mill(tool);
  if (!t || r < 0) return;
  t->SetCornerRad(ToToolUnits(*t, r));
}

// x is a full width and the options hold a radius, hence the halving before the units are
// converted.
void SetNonCuttingValue(int32_t tool, double x) {
  QV_MillTool* t = Mill(tool);
  if (!t) return;
  if (auto* nc = dynamic_cast<QV_NonCuttionOptions*>(t->GetOptionsPtr()))
    nc->SetNonCuttingRad(ToToolUnits(*t, x / 2));
}

int32_t GetToolUnits(int32_t tool) {
  const QV_MarskTool* t = GetTool(tool);
  return t && t->GetUnits() == kToolInch ? 1 : 0;
}
