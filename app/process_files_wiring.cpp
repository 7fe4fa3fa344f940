#include "app/process_files_wiring.h"
#include "app/redo_all.h"

#include "app/startup.h"
#include "document/processes/process_files.h"
#include "document/processes/process_menu.h"
#include "geometry/machine_def_seam.h"
#include "tools/archive/tool_store_archives.h"
#include "tools/part/holder_solids.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_list_files.h"
#include "tools/part/tool_marks.h"
#include "tools/part/tool_path_copies.h"
#include "tools/part/tool_table.h"

#include <vector>

namespace {

// A tools-only write leaves the unselected tools out of the table for its duration.
std::vector<uint16_t> gHeldTable;
bool gHeldChanged = false;
void HideUnselectedTools(bool hide) {
  if (hide) {
    gHeldTable = CopyToolCellList();
    gHeldChanged = ToolTableChanged();
    KeepSelectedTools();
    return;
  }
  if (gHeldTable.empty()) return;
  RestoreToolCellList(gHeldTable);
  SetToolTableChanged(gHeldChanged);
  gHeldTable.clear();
}

bool AnyPartStationSpins() {
  const MachineDefHooks& m = GetMachineDefHooks();
  if (!m.wpCount || !m.isLatheWP) return false;
  for (int32_t wp = 1, n = m.wpCount(); wp <= n; ++wp)
    if (m.isLatheWP(wp)) return true;
  return false;
}

}  // namespace

void WireProcessFiles() {
  ProcessFileHooks hooks;
  hooks.toolListBytes = [](std::vector<uint8_t>& out) {
    out = ToolTableBytes(false);
    return !out.empty();
  };
  hooks.toolStatus = [](int16_t tool) { return GetPartToolStatus(tool); };
  // The options of a transfer: the holder check skipped, the source's numbers kept where they
  // are free, the part's tools matched.
  hooks.importTool = [](int16_t srcFile, const std::vector<uint8_t>& srcTools, int16_t source,
                        int32_t skipHolderCheck, int32_t keepNumbers, int32_t matchExisting,
                        bool* added) {
    return QVTools::ImportToolFromPart(srcFile, srcTools, source, added, keepNumbers != 0,
                                       matchExisting != 0, skipHolderCheck != 0);
  };
  // A tools-only write has already left the unselected tools out of the table.
  hooks.writeToolResources = [](int16_t file) { WriteToolsToFile(file, false); };
  hooks.dropToolFileResources = RestoreToolFileRecords;
  hooks.hideUnselectedTools = HideUnselectedTools;
  hooks.finishImportedTool = [](int16_t srcFile, int16_t source, int16_t tool, bool units) {
    ReadToolAttributeRecords(srcFile, source, tool);
    ImportToolPathCopies(srcFile, source, tool);
    // A tool file of the other units: its drawn shapes scaled into the part's.
    if (units) ReconcileImportedToolUnits(srcFile, tool);
    ImportHolderSolid(srcFile, source, tool);
  };
  hooks.clearToolMarks = ClearToolMarks;
  hooks.toolMark = [](int16_t tool) { return GetToolMark(tool); };
  hooks.setToolMark = [](int16_t tool, int32_t mark) { SetToolMark(tool, mark); };
  hooks.hasLiveTool = [] {
    const MachineDefHooks& m = GetMachineDefHooks();
    return m.hasLiveTooling && m.hasLiveTooling();
  };
  hooks.anyPartStationSpins = AnyPartStationSpins;
  hooks.isCompactor = [] { return IsProcCompactorMode(); };
  hooks.adoptProcessToolCS = SetCSFromProcessTool;
  SetProcessFileHooks(hooks);
  SetProcessMenuRebuilder([] { CheckProcessMenuSize(GetProcessBrowser()); }, RebuildProcessMenu);
}
