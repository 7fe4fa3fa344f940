#include "plugins/api/pgroup/pgroup_api.h"

#include <vector>

#include "document/process_groups.h"
#include "document/op_info.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/api/app_queries.h"
#include "services/res_access.h"
#include "solids/profiles/profiler_paths.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"

namespace {

bool GroupIdFits(int32_t group) { return group >= -32768 && group <= 32767; }

// The solids of the group's stored profile selection: the record's version word, then the path
// block, whose reader stops at a block that does not hold its references.
std::vector<int32_t> GroupProfileSolids(int32_t group) {
  if (!ApiPartOpen() || !GroupIdFits(group)) return {};
  Handle h = GetDocRes(FourCC("pslc"), int16_t(group), false);
  if (!h || !*h) return {};
  const size_t length = size_t(GetHandleSize(h));
  if (length < 4) return {};
  return ListProfilerSelectionSolids(reinterpret_cast<const uint8_t*>(*h) + 4, length - 4);
}

}  // namespace

Handle GroupProcessRes(int32_t group) {
  if (!ApiPartOpen() || !GroupIdFits(group)) return nullptr;
  return GetDocRes(FourCC("prcs"), int16_t(group), true);
}

int32_t GroupRecordCount(Handle prcs) {
  return prcs ? int32_t(GetHandleSize(prcs) / kStoredProcessSize) : 0;
}

extern "C" {

// The two values belong to the operation-modifier manager's load of the group, which the process
// list does not take yet.
int32_t qv_CopyProcessGroup(int32_t group, int32_t* newGroup, int32_t /*value1*/, int32_t /*value2*/) {
  if (!ApiPartOpen() || !newGroup) return -1;
  if (!GroupProcessRes(group)) return -2;
  *newGroup = int32_t(CopyProcessGroup(int16_t(group)));
  return 0;
}

int32_t qv_GetNumPGroups(int32_t* count) {
  if (count) *count = 0;
  if (!ApiPartOpen()) return -1;
  if (count) *count = CountResInFile(refnums.docRefNum, FourCC("prcs"));
  return 0;
}

int32_t qv_GetPGroupNumProcesses(int32_t group, int32_t* count) {
  if (count) *count = 0;
  if (!ApiPartOpen()) return -1;
  Handle h = GroupProcessRes(group);
  if (!h) return -2;
  if (count) *count = GroupRecordCount(h);
  return 0;
}

int32_t qv_GetPGroupTool(int32_t group, int32_t index, int32_t* tool) {
  if (!ApiPartOpen()) return -1;
  Handle h = GroupProcessRes(group);
  if (!h) return -2;
  if (index < 0 || index >= GroupRecordCount(h)) return -3;
  // The tool number is the unsigned 16-bit word at byte 2 of the record.
  const auto* record = reinterpret_cast<const uint8_t*>(*h) + size_t(index) * kStoredProcessSize;
  if (tool) *tool = ReadLE<uint16_t>(record + 2);
  return 0;
}

int32_t qv_SetCamPalCustomProcVisibility(int32_t list, int32_t index, int32_t visibility) {
  if (index < 0) return -1;
  return CamPalSetCustomProcVisibility(list, index, visibility);
}

int32_t qv_SetCamPalCustomProcVisibilityMask(int32_t list, int32_t index, int32_t mask) {
  if (index < 0) return -1;
  return CamPalSetCustomProcVisibilityMask(list, index, mask);
}

int32_t qv_GetPGroupNumProfileSolSel(int32_t group, int32_t* count) {
  if (!count) return -1;
  *count = int32_t(GroupProfileSolids(group).size());
  return 0;
}

int32_t qv_GetPGroupSolProfileSelList(int32_t group, int32_t* list) {
  if (!list) return -1;
  const std::vector<int32_t> solids = GroupProfileSolids(group);
  for (size_t i = 0; i < solids.size(); ++i) list[i] = solids[i];
  return 0;
}

int32_t qv_GetPGroupUsesProfiler(int32_t group, int32_t* flag) {
  if (!flag) return -1;
  *flag = 0;
  if (ApiPartOpen() && GroupIdFits(group) && GetDocRes(FourCC("pslc"), int16_t(group), false))
    *flag = 1;
  return 0;
}

}  // extern "C"
