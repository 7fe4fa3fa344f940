#include "plugins/api/api_processes.h"

#include <cstring>

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "plugins/api/api_op_support.h"
#include "plugins/api/qv_plugin.h"

namespace {

constexpr int16_t kCamPaletteItem = 4;

struct NamedRow {
  const char* name;
  ProcessKindRow row;
};
// The sections: 0 drill, 1 contour, 2 pocket, 3 thread mill, 4 the pocket's extra block,
// 7 to 10 the lathe contour, rough, thread and drill, 17 surface, 26 lathe utility.
const NamedRow kRows[] = {
    {"Drill", {ProcessToolCheck::kAboveZeroMustExist, -1, 0, false, 0, -1}},
    {"MContour", {ProcessToolCheck::kAboveZeroMustExist, 0, 1, false, 1, -1}},
    {"Pocket", {ProcessToolCheck::kAboveZeroMustExist, -1, 2, false, 2, 4}},
    {"MThread", {ProcessToolCheck::kMustExist, 0, 3, false, 3, -1}},
    {"MSurface", {ProcessToolCheck::kAboveZeroMustExist, 0, 4, false, kSurfaceProcessSection, -1}},
    {"LContour", {ProcessToolCheck::kAboveZeroMustExist, 1, 0, true, 7, -1}},
    {"LRough", {ProcessToolCheck::kAboveZeroMustExist, 1, 1, true, 8, -1}},
    {"LThread", {ProcessToolCheck::kAboveZeroMustExist, 1, 2, true, 9, -1}},
    {"LDrill", {ProcessToolCheck::kAboveZeroMustExist, 1, 3, true, 10, -1}},
    {"LUtility", {ProcessToolCheck::kNone, 1, 4, true, 26, -1}},
};

bool ValidProcessNumber(int32_t n) { return n >= 1 && n <= kMaxProcesses; }
bool ToolExists(int32_t tool) { return tool > 0 && tool <= 32767 && GetToolStatus(tool) == 2; }

template <class T>
void PutAt(trOpInfo& info, size_t offset, T value) {
  std::memcpy(info.bytes + offset, &value, sizeof value);
}

// The fixed bytes each kind gets once its defaults are loaded (the pocket's int at 3346 is set
// between its two loads, see CreateProcessOfKind).
void ApplyRowFields(const ProcessKindRow& row, trOpInfo& info) {
  if (row.lathe) {
    if (row.kind == 1) PutAt<double>(info, 767, 0.1);
    return;
  }
  switch (row.kind) {
    case 1:
    case 2:
      info.bytes[3522] = 0;
      info.bytes[3523] = 0;
      break;
    case 4:
      PutAt<int32_t>(info, 3300, 0);
      info.bytes[3522] = 0;
      break;
    default:  // drill and thread mill
      info.bytes[3522] = 0;
      break;
  }
}

void RefreshAfterListChange() {
  const ApiProcessHooks& h = GetApiProcessHooks();
  if (h.invalidateProcessTiles) h.invalidateProcessTiles();
  if (h.updateCamPaletteItems) h.updateCamPaletteItems();
}

}  // namespace

const ProcessKindRow* FindProcessKindRow(const char* name) {
  if (!name) return nullptr;
  for (const NamedRow& r : kRows)
    if (std::strcmp(r.name, name) == 0) return &r.row;
  return nullptr;
}

int32_t CreateProcessOfKind(const ProcessKindRow& row, int32_t process, int32_t tool) {
  if (!ValidProcessNumber(process)) return -1;
  const int16_t n = int16_t(process);
  int16_t useTool = -1;  // no tool
  switch (row.check) {
    case ProcessToolCheck::kAboveZeroMustExist:
      if (tool > 0 && !ToolExists(tool)) return -1;
      if (tool > 0) useTool = int16_t(tool);
      break;
    case ProcessToolCheck::kMustExist:
      if (!ToolExists(tool)) return -1;
      useTool = int16_t(tool);
      break;
    case ProcessToolCheck::kNone:
      if (ToolExists(tool)) useTool = int16_t(tool);
      break;
  }
  // The process list shows only while the CAM palette is switched on.
  const ApiProcessHooks& h = GetApiProcessHooks();
  if (h.actionsItemOn && h.toggleActionsItem && !h.actionsItemOn(kCamPaletteItem))
    h.toggleActionsItem(kCamPaletteItem);
  if ((GetProcessEntry(n) & 0xC000) == 0) {
    // The list counts every slot it hands out: an unchanged count is a slot it could not make,
    // and the entry must not be marked as existing over the slot it named before.
    const int16_t counted = GetProcessItemCounter();
    NewProcessSlot(n);
    if (GetProcessItemCounter() == counted) return -1;
    SetProcessStatus(n, 2);
  }
  SetProcessTool(n, useTool);
  if (row.machineType >= 0) SetProcessMachineType(n, row.machineType);
  if (row.lathe)
    SetLProcessType(n, row.kind, false);
  else
    SetProcessType(n, row.kind, false);

  // The record the defaults are loaded into starts as the process holds it now, so that a kind
  // without defaults still carries the machine type and kind just set.
  ProcessRecord record{};
  GetProcessRecord(&record, n);
  trOpInfo info = record.info;
  LoadProcessDefaults(info, row.defaults);
  if (row.moreDefaults >= 0) {
    PutAt<int32_t>(info, 3346, 0);
    LoadProcessDefaults(info, row.moreDefaults);
  }
  ApplyRowFields(row, info);
  SetProcessOpInfo(n, info);
  RefreshAfterListChange();
  return 0;
}

int32_t CopyApiProcess(int32_t source, int32_t target) {
  if (!ValidProcessNumber(source) || !ValidProcessNumber(target)) return -1;
  return CopyProcess(int16_t(source), int16_t(target)) == 0 ? 0 : -1;
}

extern "C" {

#define KV_PROCESS_CREATOR(Name)                                              \
  int32_t qv_Create##Name##Process(int32_t process, int32_t tool) {           \
    return CreateProcessOfKind(*FindProcessKindRow(#Name), process, tool);    \
  }
KV_PROCESS_CREATOR(Drill)
KV_PROCESS_CREATOR(MContour)
KV_PROCESS_CREATOR(Pocket)
KV_PROCESS_CREATOR(MThread)
KV_PROCESS_CREATOR(MSurface)
KV_PROCESS_CREATOR(LContour)
KV_PROCESS_CREATOR(LRough)
KV_PROCESS_CREATOR(LThread)
KV_PROCESS_CREATOR(LDrill)
KV_PROCESS_CREATOR(LUtility)
#undef KV_PROCESS_CREATOR

int32_t qv_CopyProcess(int32_t source, int32_t target) { return CopyApiProcess(source, target); }

int32_t qv_DeleteProcess(int32_t process) {
  if (process < 0) return -1;
  // The list has entries 0 to 99 only: a larger number names no process to delete.
  if (process <= kMaxProcesses) DeleteProcess(int16_t(process));
  const ApiProcessHooks& h = GetApiProcessHooks();
  if (h.updateCamPaletteItems) h.updateCamPaletteItems();
  return 0;
}

int32_t qv_ClearProcessList(void) {
  ResetProcessList();
  RefreshAfterListChange();
  return 0;
}

int32_t qv_CloseProcessDialogs(int32_t process) {
  CloseProcessDialogs(process > kMaxProcesses ? int16_t(0) : int16_t(process));
  return 0;
}

}  // extern "C"
