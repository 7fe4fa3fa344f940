/*
 * Drops the stored profile cell of a cutting tool, so that an outline made from older tool data is
 * not used again; the path getters here answer that no shape exists.
 */
#include "tools/part/tool_shapes.h"

#include "pathdata/store/path_tables.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

bool RegenerateToolProfile(int32_t tool) { return false; }
bool GetToolCellPath(CPath& path, int32_t tool, bool rebuild) { return false; }
bool GetToolShapePath(CPath& path, int32_t tool) { return false; }
int32_t GetToolShankPath(CPath& path, int32_t tool) { return -6; }

void RefreshToolShape(int32_t tool) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!IsCuttingTool(t)) return;
  // Only the profile kind goes; a holder shape stored under the same cell stays.
  DeleteStoredPath(kToolShapePathKind, int16_t(t->GetCellIndex()));
}
