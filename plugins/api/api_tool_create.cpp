/*
 * Makes a mill, drill or lathe tool for a plug-in at a free tool number. Each function creates a
 * tool of the chosen type, fetches it back as the class it expects, sets the part's units ahead of
 * the dimensions, and ends by bringing the tool into view in the tool list.
 */
#include "plugins/api/api_tool_create.h"

#include "plugins/api/api_codes.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_requests.h"
#include "tools/part/tool_table.h"

namespace {
constexpr int32_t kFinishEndMill = 1;
constexpr int32_t kBallEndMill = 2;
constexpr int32_t kDrill = 6;
// The result of LatheToolTypeFromApi that is turned away before a tool is created.
constexpr int32_t kRefusedLatheType = 999;

// Only a free number is used: a plug-in never replaces a tool the user made.
bool Make(int32_t tool, int32_t type) {
  if (GetPartToolStatus(tool) != 0) return false;
  return QVTools::CreateMarskTool(tool, QVTools::ToolType(type), "", nullptr) == 0;
}

// The tool list shows the new tool, as for a tool the user makes.
int32_t Shown(int32_t tool) {
  // The hook may be unset; the tool then exists all the same and the answer is still 0.
  if (const auto scroll = GetToolRequestHooks().scrollToolTileIntoView) scroll(int16_t(tool));
  return 0;
}
}  // namespace

extern "C" {

int32_t qv_CreateMillTool(int32_t tool, double rad, double cornerRad, double len) {
  // The comparison is exact: radius 5 with corner radius 5 makes a ball end mill, with 4.999 a
  // finish end mill.
  if (!Make(tool, cornerRad == rad ? kBallEndMill : kFinishEndMill)) return -1;
  QVTools::QV_MillTool* m = QVTools::GetMillTool(tool);
  if (!m) return -1;
  m->SetUnits(QVTools::GetPartUnits());
  m->SetRad(rad);
  m->SetCornerRad(cornerRad);
  m->SetLen(len);
  m->SetFluteLen(len);
  m->SetOptions(false);
  return Shown(tool);
}

int32_t qv_CreateDrillTool(int32_t tool, double rad, double tipAngle) {
  if (!Make(tool, kDrill)) return -1;
  // The cast gives null both for a missing tool and for one of another class, so one test covers
  // both.
  auto* d = dynamic_cast<QVTools::QV_Drill*>(QVTools::GetMillTool(tool));
  if (!d) return -1;
  d->SetUnits(QVTools::GetPartUnits());
  d->SetRad(rad);
  d->SetTipAngle(tipAngle);
  return Shown(tool);
}

int32_t qv_CreateLatheTool(int32_t tool, int32_t apiType, double tipRad, double insertAngle, double,
                           int32_t orientation) {
  const int32_t type = LatheToolTypeFromApi(apiType);
  // Tested ahead of Make, so a refused call leaves the number free. A tip radius of 0 is accepted.
  if (tipRad < 0 || type == kRefusedLatheType) return -1;
  if (!Make(tool, type)) return -1;
  QVTools::QV_LatheTool* l = QVTools::GetLatheTool(tool);
  if (!l) return -1;
  l->SetUnits(QVTools::GetPartUnits());
  l->SetOrientation(orientation);
  l->SetTipRad(tipRad);
  l->SetInsertAngle(insertAngle);
  return Shown(tool);
}

}  // extern "C"
