/*
 * Passes what plug-ins register on to the program's registries and keeps nothing here. The shorter
 * import-filter calls fill in defaults and end in qv_AddImportFilterEx3, which makes the one call
 * that adds the entry. Export filters and posting-dialog lines go straight through, and the text
 * query only adds a buffer size.
 */
#include "plugins/api/registration_api.h"

#include "post/run/posting_bridge.h"
#include "services/plugin_registries.h"

// The fifth argument selects the overload that takes a size; with four arguments this function
// would call itself.
int32_t qv_GetAPIStr(int32_t list, int32_t index, char* text) {
  // The caller's buffer has room for the longest value: another plug-in's long text is cut.
  return qv_GetAPIStr(list, index, text, size_t(256));
}

int32_t qv_AddImportFilter(const char* description, const char* pattern, ImportFilterProc proc) {
  return qv_AddImportFilterEx3(description, pattern, proc, -1, nullptr, 1);
}

int32_t qv_AddImportFilterEx(const char* description, const char* pattern, ImportFilterProc proc,
                             int32_t kind) {
  return qv_AddImportFilterEx3(description, pattern, proc, kind, nullptr, 1);
}

int32_t qv_AddImportFilterEx2(const char* description, const char* pattern, ImportFilterProc proc,
                              int32_t kind, ImportFilterTestProc accept) {
  return qv_AddImportFilterEx3(description, pattern, proc, kind, accept, 1);
}

int32_t qv_AddImportFilterEx3(const char* description, const char* pattern, ImportFilterProc proc,
                              int32_t kind, ImportFilterTestProc accept, int32_t flag) {
  AddImportFilterEntry(description, pattern, proc, kind, accept, flag != 0 ? 1 : 0);
  return 0;
}

int32_t qv_AddExportFilter(const char* description, const char* pattern, ExportFilterProc proc) {
  AddExportFilterEntry(description, pattern, proc);
  return 0;
}

int32_t qv_AddPostOutputText(const char* text) {
  if (!text) return -1;
  PushPostDialogOutputLine(text);
  return 0;
}
