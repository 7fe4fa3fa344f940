/*
 * Adjusts the part's tools when their surroundings change, and answers small questions about a
 * tool's position. A tool number is checked against the table's status before its tool is fetched,
 * so empty slots drop out early. Events arrive through the listeners that RegisterToolCallbacks
 * hooks up: a units change ends in RescaleToolForUnits for each slot, a machine change in
 * ToolsMachineChanged. The code keeps no state of its own; results go back into the tool objects,
 * the stored paths or the tool table.
 */
#include "tools/part/tool_checks.h"

#include <set>

#include "document/part_io.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/part/tool_table.h"

namespace {

// Slot 0 is not a tool, and the range test has to come first so that the status is never asked for
// a number outside the table.
bool InUse(int32_t tool) {
  return tool >= 1 && tool < kToolTableEntries && GetToolTableStatus(tool) != 0;
}

trMatrix ScaleMatrix(double factor) {
  trMatrix m;
  for (int i = 0; i < 3; ++i) m.m[i][i] = factor;
  // The diagonal was written directly, so the matrix is classified once its final values are in
  // place.
  ClassifyMatrix(m);
  return m;
}

// Scales the stored path (kind, cell) in place; false when there is none or it failed.
bool ScaleStoredPath(int16_t kind, int32_t cell, double factor) {
  if (cell < 0 || !StoredPathExists(kind, int16_t(cell))) return false;
  CPath path;
  if (!path.open_ex(kind, int16_t(cell), false, 1, 0)) return false;
  const bool scaled = path.transform(ScaleMatrix(factor));
  // The path is closed even when the transform failed; success needs both.
  return path.close() && scaled;
}

// A holder outline the user drew (rather than one made from the holder's dimensions).
bool HasDrawnHolderOutline(const QVTools::QV_MarskTool* tool) {
  if (const QVTools::QV_MillTool* mill = QVTools::GetMillTool(tool)) {
    return mill->GetHolderType() == 1 && mill->GetCustomHolderType() == 3;
  }
  if (const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool)) {
    const int32_t custom = lathe->GetCustomHolderType();
    return lathe->GetHolderType() == 3 && (custom == 2 || custom == 3);
  }
  return false;
}

void OnUnitsChanged() { RescaleToolsForUnits(); }

}  // namespace

int32_t ToolPosHasIT(int32_t tool) {
  QVTools::QV_MarskTool* t = InUse(tool) ? QVTools::GetTool(tool) : nullptr;
  return t ? t->ITPositionCount() : 0;
}

bool HasITPos(QVTools::QV_MarskTool* tool) { return tool && tool->ITPositionCount() > 0; }

bool IsStaticLatheToolPos(const QVTools::QV_MarskTool* tool) {
  if (!tool) return false;
  return !TGToolPosSpinsTool(tool->GetTG(), tool->GetTGPos()) && LathePart() &&
         GetWPMaxID() == 1 && !MachineHasLinAxis(0) && !MachineHasLinAxis(1);
}

void ResolvePositionClash(int32_t tool) {
  QVTools::QV_MarskTool* t = InUse(tool) ? QVTools::GetTool(tool) : nullptr;
  if (!t) return;
  const int32_t oldTg = t->GetTG();
  const int32_t count = GetTGCount();
  // The group is clamped first: with 3 groups, group 0 becomes 1 and group 5 becomes 3. With a
  // count of 0 only the lower limit applies.
  int32_t tg = oldTg;
  if (tg < 1) tg = 1;
  else if (count >= 1 && tg > count) tg = count;
  if (tg != oldTg) t->SetTG(tg);

  const int32_t pos = t->GetTGPos();
  std::set<int32_t> taken;
  bool clash = false;
  for (int32_t n = 1; n < kToolTableEntries; ++n) {
    if (!InUse(n)) continue;
    const QVTools::QV_MarskTool* other = QVTools::GetTool(n);
    if (!other || other->GetTG() != oldTg) continue;
    // The tool's own position counts as taken too, so the search below cannot hand back the
    // position that clashes.
    const int32_t otherPos = n == tool ? pos : other->GetTGPos();
    taken.insert(otherPos);
    if (n != tool && otherPos == pos) clash = true;
  }
  // A group the machine does not have offers no positions to choose from.
  if (!clash || !TGExists(tg)) return;
  const int32_t hi = GetTGMaxToolPos(tg);
  // With positions 1 to 4 and 1 and 2 taken, p stops at 3. The loop never tests the highest
  // position itself, so with all four taken it ends at 4.
  int32_t p = GetTGMinToolPos(tg);
  while (p < hi && taken.count(p) != 0) ++p;
  t->SetTGPos(p);
}

void RescaleToolForUnits(int32_t n, double factor) {
  if (GetPartToolStatus(n) != 2) return;
  const QVTools::QV_MarskTool* tool = QVTools::GetTool(n);
  if (!tool) return;
  if (IsCuttingTool(tool)) RefreshToolShape(n);
  else ScaleStoredPath(kToolShapePathKind, GetToolCellIndex(n), factor);
  if (HasDrawnHolderOutline(tool) && HasLatheToolShapePath(n)) {
    // Stored again through the tool table, which announces the tool's change.
    CPath outline, scaled;
    // The chain stops at the first step that fails, and then nothing is stored, so the old outline
    // stays. The scaled copy goes into a second path, and both are closed on either outcome.
    if (outline.open(2, -1) && GetLatheToolShapePath(outline, n) && scaled.open(2, -1) &&
        outline.copy_transformed_to(scaled, ScaleMatrix(factor))) {
      StoreToolHolderPath(n, scaled);
    }
    outline.close();
    scaled.close();
  }
}

void RescaleToolsForUnits() {
  // The units are read after the change: 1/25.4 turns a stored 25.4 into 1, and 25.4 turns 1 back
  // into 25.4.
  const double factor = QVTools::GetPartUnits() != 0 ? 1.0 / 25.4 : 25.4;
  for (int32_t n = 1; n < kToolTableEntries; ++n) RescaleToolForUnits(n, factor);
}

void ToolsMachineChanged(const char* /*path*/) {
  if (!ToolPartIsOpen()) return;
  const int32_t count = GetTGCount();
  // Groups are numbered from 1, hence the extra element. Each group is asked once here instead of
  // once per tool.
  std::vector<bool> reaches(size_t(count) + 1, false);
  for (int32_t tg = 1; tg <= count; ++tg) reaches[size_t(tg)] = TGSupportsBAngle(tg);
  for (int32_t n = 1; n < kToolTableEntries; ++n) {
    QVTools::QV_LatheTool* lathe = InUse(n) ? QVTools::GetLatheTool(n) : nullptr;
    if (!lathe || lathe->GetHolderType() != 4) continue;
    const int32_t tg = lathe->GetTG();
    // The range tests must precede the lookup, since a tool may still name a group the new machine
    // lacks; such a tool falls back as well.
    if (tg < 1 || tg > count || !reaches[size_t(tg)]) lathe->SetHolderType(2);
  }
}

int32_t DropChangedToolProfile(int32_t tool, void* /*data*/) {
  if (InUse(tool)) RefreshToolShape(tool);
  return 0;
}

bool RegisterToolCallbacks() {
  // First, so that a machine change empties the frames before the tools are checked against it.
  RegisterToolCSCacheListeners();
  qv_AddZURDataCB(1, &OnUnitsChanged);
  qv_SetFileIOCallBack(5, &ToolsMachineChanged);
  return true;
}
