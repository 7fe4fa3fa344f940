/*
 * Turns tool numbers into entries of the iterator's error list. ReportToolError tests one number
 * and ReportAllToolErrors runs it over the numbers in use, while same_as tells entries apart by
 * tool and code.
 */
#include "machine/progitr/tool_errors.h"

#include "geometry/machine_def_seam.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

bool CMTKErr_Tool::same_as(const CErr& o) const {
  if (o.type() != kErrMTK) return false;
  const auto* t = dynamic_cast<const CMTKErr_Tool*>(&o);
  return t && t->tool == tool && t->code == code;
}

void ReportToolError(int32_t tool, CErrList& list) {
  // The range test comes first, so GetPartToolStatus is not asked about a number outside 1 to
  // kToolTableEntries - 1.
  const bool inUse = tool >= 1 && tool < kToolTableEntries && GetPartToolStatus(tool) != 0;
  if (!inUse) {
    list.add(CMTKErr_Tool(tool, kToolErrNoTool));
    return;
  }
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) {
    list.add(CMTKErr_Tool(tool, kToolErrNoTool));
    return;
  }
  if (!TGExists(t->GetTG())) list.add(CMTKErr_Tool(tool, kToolErrNoTurretGroup));
  if (QVTools::GetToolClass(t) == QVTools::kLatheClass && !LathePart()) {
    list.add(CMTKErr_Tool(tool, kToolErrLatheInMill));
  }
}

void ReportAllToolErrors(CErrList& list) {
  for (int32_t n = 1; n < kToolTableEntries; ++n)
    if (GetPartToolStatus(n) != 0) ReportToolError(n, list);
}
