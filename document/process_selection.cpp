#include "document/process_selection.h"

#include "document/op_info.h"
#include "document/processes.h"

bool UsesCurrentSelection(int16_t /*process*/) { return false; }

bool UsesSelectionAsIs(int16_t process) {
  if (!UsesCurrentSelection(process) || GetProcessStatus(process) == 0) return false;
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  if (info.get(OpInfoCut::kUseSelectionAsIs) == 0) return false;
  return !(info.machineType() == 0 && info.kind() == 2 && info.get(OpInfoCut::kPocketType) == 2);
}

bool HasWallProfileShape(int16_t /*process*/) { return false; }
