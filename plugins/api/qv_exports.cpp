#include "plugins/api/qv_exports.h"

#include "plugins/api/qv_plugin.h"
#include "plugins/host/plugin_dispatch.h"
#include "plugins/host/plugin_menus.h"
#include "plugins/host/plugin_table.h"
#include "ui/wizards/hole/step_processes.h"

extern "C" {

int32_t qv_AddPlugInMenu(const char* title) { return AddPlugInMenuImpl(title); }
int32_t qv_AddPlugInMenuEntry(int32_t command, const char* name) { return AddPlugInMenuEntryImpl(command, name); }
int32_t qv_AddPlugInMenuItem(int32_t dispatchId, int32_t menuId, const char* name, int32_t kind,
                             qv_menu_item_proc dispatchProc, qv_menu_item_proc unloadProc) {
  return AddPlugInMenuItemImpl(dispatchId, menuId, name, kind, dispatchProc, unloadProc);
}
int32_t qv_RemovePlugInMenu(int32_t menuId) { return RemovePlugInMenuImpl(menuId); }
int32_t qv_RemovePlugInMenuEntry(int32_t index, int32_t menuId, int32_t item) {
  return RemovePlugInMenuEntryImpl(index, menuId, item);
}
int32_t qv_GetMenuEntryCheck(int32_t index, int32_t* checked) { return GetMenuEntryCheckImpl(index, checked); }
int32_t qv_GetMenuEntryName(int32_t index, char* name256) { return GetMenuEntryNameImpl(index, name256); }
int32_t qv_SetMenuEntryCheck(int32_t index, int32_t checked) { return SetMenuEntryCheckImpl(index, checked); }
int32_t qv_SetMenuEntryName(int32_t index, const char* name) { return SetMenuEntryNameImpl(index, name); }

int32_t qv_CallPlugInEntry(int32_t index) { return CallPlugInEntryImpl(index); }
int32_t qv_CallPlugInGetInfoEntry(int32_t index, int32_t code, intptr_t a, intptr_t b) {
  return CallPlugInGetInfo(index, code, a, b);
}
int32_t qv_FindPlugInEntry(const char* name, const char* title, const int32_t* dispatchId, int32_t* index) {
  const int32_t n = LookupPlugInEntry(name, title, dispatchId);
  if (n < 0) return -1;
  if (index) *index = n;
  return 0;
}
int32_t qv_GetCurPlugInEntry(int32_t* index) {
  const int32_t n = GetCurrentPlugIn();
  if (index) *index = n;
  return n < 0 ? -1 : 0;
}

int32_t qvi_SetAutoWizOptions(const int32_t* options) { return SetAutoWizOptionsEntry(options); }
int32_t qvi_GetAutoWizOptions(int32_t* options) { return GetAutoWizOptionsEntry(options); }
int32_t qvi_MakeHWHole(void* record, int32_t page, int32_t steps, int32_t changed) {
  return MakeHWHoleEntry(record, page, steps, changed);
}

}  // extern "C"

namespace {
#define KV_QV_EXPORT(f) {#f, reinterpret_cast<void (*)()>(&f)}
const QvExport kExports[] = {
    KV_QV_EXPORT(qv_AddPlugInMenu),
    KV_QV_EXPORT(qv_AddPlugInMenuEntry),
    KV_QV_EXPORT(qv_AddPlugInMenuItem),
    KV_QV_EXPORT(qv_RemovePlugInMenu),
    KV_QV_EXPORT(qv_RemovePlugInMenuEntry),
    KV_QV_EXPORT(qv_GetMenuEntryCheck),
    KV_QV_EXPORT(qv_GetMenuEntryName),
    KV_QV_EXPORT(qv_SetMenuEntryCheck),
    KV_QV_EXPORT(qv_SetMenuEntryName),
    KV_QV_EXPORT(qv_CallPlugInEntry),
    KV_QV_EXPORT(qv_CallPlugInGetInfoEntry),
    KV_QV_EXPORT(qv_FindPlugInEntry),
    KV_QV_EXPORT(qv_GetCurPlugInEntry),
    KV_QV_EXPORT(qvi_SetAutoWizOptions),
    KV_QV_EXPORT(qvi_GetAutoWizOptions),
    KV_QV_EXPORT(qvi_MakeHWHole),
};
#undef KV_QV_EXPORT
}  // namespace

const QvExport* QvPluginExports(size_t* count) {
  if (count) *count = sizeof kExports / sizeof kExports[0];
  return kExports;
}
