#pragma once
// The registration functions of plug-ins whose parameters are not those of the program's own
// functions: the API texts into a buffer without a size, the file-dialog filters with their
// optional kind, acceptance test and flag, and the lines of the posting dialog. The others
// (named and data-change callbacks, API texts, render calls, post filters, tasks) are the
// program's functions themselves, with C linkage in their own headers. Declared for plug-ins in
// plugins/api/qv_plugin.h.
#include <cstdint>

#include "document/partio/file_dialogs.h"

extern "C" {
// Text `index` of list `list` into a buffer of 256 bytes: at most 255 characters and a NUL.
// -1 for a list outside 0 to 63 or an index past its end.
int32_t qv_GetAPIStr(int32_t list, int32_t index, char* text);
// Kind -1, no acceptance test, flag 1. Texts are cut at 255 characters. 0.
int32_t qv_AddImportFilter(const char* description, const char* pattern, ImportFilterProc proc);
int32_t qv_AddImportFilterEx(const char* description, const char* pattern, ImportFilterProc proc,
                             int32_t kind);
int32_t qv_AddImportFilterEx2(const char* description, const char* pattern, ImportFilterProc proc,
                              int32_t kind, ImportFilterTestProc accept);
// Any non-zero flag counts as 1.
int32_t qv_AddImportFilterEx3(const char* description, const char* pattern, ImportFilterProc proc,
                              int32_t kind, ImportFilterTestProc accept, int32_t flag);
int32_t qv_AddExportFilter(const char* description, const char* pattern, ExportFilterProc proc);
// One line more in the posting dialog's output; -1 for a null text, else 0.
int32_t qv_AddPostOutputText(const char* text);
}
