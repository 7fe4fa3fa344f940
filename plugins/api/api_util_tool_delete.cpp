/*
 * Deletes utility tools from a flow's set for plug-ins, one at a time or together. Two numberings
 * meet here: DeleteTool takes raw indexes, which count every item, while list positions count only
 * the listed ones and are converted first.
 */
#include "plugins/api/api_util_tool_delete.h"

#include "plugins/api/api_op_functions.h"
#include "plugins/api/api_op_support.h"
#include "tools/utility/utool.h"

namespace {
UtilToolSet* SetOf(int32_t flow) {
  // Checked before the narrowing, or 65539 would be taken for flow 3.
  if (flow < 0 || flow > kMaxUToolOp) return nullptr;
  return GetToolSetByIndex(int16_t(flow));
}
}  // namespace

extern "C" {

int32_t qv_DeleteUtilToolEx(int32_t flow, int32_t index) {
  if (UtilMarkerDialogOpen()) return -10;
  UtilToolSet* set = SetOf(flow);
  if (!set) return -1;
  if (index < 0 || index >= set->CountTools()) return -2;
  set->DeleteTool(index);
  return 0;
}

int32_t qv_DeleteUtilTool(int32_t flow, int32_t position) {
  if (UtilMarkerDialogOpen()) return -10;
  const int32_t raw = UtilToolListToRawIndex(flow, position);
  if (raw < 0) return -1;
  return qv_DeleteUtilToolEx(flow, raw);
}

int32_t qv_DeleteUtilToolList(int32_t flow) {
  if (UtilMarkerDialogOpen()) return -10;
  UtilToolSet* set = SetOf(flow);
  if (!set || set->CountTools() == 0) return -1;
  // A deletion moves the following items down: stay on the index after one, pass a kept item.
  for (int32_t i = 0; i < set->CountTools();) {
    // With listed, kept, listed: index 0 is deleted, the kept item moves to 0 and is passed, then
    // index 1 is deleted and the loop ends at a count of 1.
    if (UtilToolRawToListIndex(flow, i) >= 0)
      set->DeleteTool(i);
    else
      ++i;
  }
  return 0;
}

int32_t qv_DeleteUtilToolListEx(int32_t flow) {
  if (UtilMarkerDialogOpen()) return -10;
  // An empty set is accepted here, unlike in qv_DeleteUtilToolList.
  if (!SetOf(flow)) return -1;
  UTools::DeleteOpUTools(int16_t(flow));
  return 0;
}

}  // extern "C"
