#pragma once
// What plug-ins may ask about the program's state: free and last operation and process numbers,
// the part's process resources, the API's two switches, the import filters plug-ins registered,
// the installed attribute definitions, the interface language, the matrix between two
// coordinate systems, the undo mode and the decimals of displayed values. They read only.
// Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

#include "document/partio/file_dialogs.h"

// The API's switches, kept for the whole run: whether solid functions take facet bodies (off at
// start) and whether operation walks see only operations with their toolpath (on at start).
// Their exported setters belong to the solid and operation-list functions; these are the
// program's own.
bool ApiHandleFacetBodies();
void SetApiHandleFacetBodies(bool on);
bool ApiOnlyCompleteOps();
void SetApiOnlyCompleteOps(bool on);
// An operation the operation walks of the API see: a number 1..16000 whose status is not 0 and,
// while the only-complete switch is on, is 2. Every family that counts, lists, selects or
// classifies operations by number asks this.
bool ApiVisibleOp(int32_t op);

// A part is open: what the exports that need one ask first.
bool ApiPartOpen();

// The language code of an interface language name (letter case ignored): 0 English to 14 Dutch,
// 200 for any other text.
int32_t LanguageCodeOfName(const char* name);

extern "C" {
int32_t qv_GetFreeOp(int32_t* op);
int32_t qv_GetFreeProcess(int32_t* process);
int32_t qv_GetLastOp(int32_t* op);
int32_t qv_GetLastProcess(int32_t* process);
int32_t qv_GetIndexedPGroupID(int32_t n, int32_t* id);
int32_t qv_GetHandleFacetBodies(uint8_t* flag);
int32_t qv_GetHandleOnlyCompleteOps(uint8_t* flag);
// Sets the only-complete switch for the rest of the run (not 0: on).
void qv_HandleOnlyCompleteOps(int32_t on);
int32_t qv_GetImportFilterCount(int32_t* count);
int32_t qv_GetImportFilter(int32_t index, char* description, char* pattern, ImportFilterProc* proc);
int32_t qv_GetInstalledAttDefCount(int32_t* count);
int32_t qv_GetInstalledAttDefName(int32_t index, char* name);
int32_t qv_GetLanguage(int32_t* code);
int32_t qv_GetMatrixFromCSToCS(int32_t from, int32_t to, double* matrix);
int32_t qv_GetMultiUndo(uint8_t* flag);
int32_t qv_GetNETPrecision(int32_t kind);
}
