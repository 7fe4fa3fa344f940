#pragma once
// The program's exported callbacks for the dialog modules (C linkage, exported from the program
// binary, looked up by name by the modules). They run synchronously inside an entry point the
// program called and act on the program's current objects: the current process and operation,
// the current utility tool set (ui/dlogmodules/dlog_modules.h), the machine definition.
#include <cstdint>
#include <string>

#include "ui/dlogmodules/dlog_module_api.h"

extern "C" {
// ---- General ------------------------------------------------------------------------------
char* qv_FormatDouble2Str(char* dst, double value);
bool qv_GetOpGroupLoc(int32_t module, int32_t* x, int32_t* y);
void qv_SetOpGroupLoc(int32_t module, int32_t x, int32_t y);
void qv_SetDlogReady(int32_t module, int32_t flag);
bool qv_SUPPRESS_GUI();
bool qv_IsALMTK();

// ---- Operation dialog ---------------------------------------------------------------------
// qv_CleanUpOperDlg: dlog_module_api.h.
char* qv_GetOpWindowTitle(int32_t op, char* buffer);
void qv_GetOpCoolants();
int32_t qv_GetOpSpindleDir(int32_t op, int32_t* dir);
int32_t qv_SetOpSpindleDir(int32_t op, int32_t* dir);
bool qv_IsRotary();

// ---- Lathe process dialogs ----------------------------------------------------------------
char* qv_GetProcessWindowTitle(int32_t process, char* buffer);
void qv_GetProcCoolants();
void qv_SaveCurProcess();
int32_t qv_RevertCurProcess();
void qv_SaveProcInfo(int32_t process);
int32_t qv_UseSavedProcInfo(int32_t process);

// ---- Utility markers ----------------------------------------------------------------------
char* qv_GetUtilMarkerWindowTitle(int32_t id, char* buffer);
void qv_InitUTools(int32_t op, uint8_t all);
void qv_GetUToolDlogDefaults(UToolInfo* info);
int32_t qv_SetUToolDlogDefaults(const UToolInfo* info);
void qv_DragMarker(int32_t feature, int32_t kind, int32_t mode, const UToolInfo* info, std::string& text);
void qv_UpdateUTool(int32_t index, const UToolInfo* info, std::string& text);
void qv_ChangedUToolType(int32_t kind, uint8_t all);
void qv_ClearUtilTools(int32_t kind, uint8_t all);
void qv_DrawUTools();
void qv_TraverseUtilTools(uint8_t forward, int32_t ignored, int32_t a, int32_t b);
void qv_GetFeedRates(int32_t op, double* feed, double* entryFeed);
bool qv_AllowEntry(int32_t op);
}

// The remembered window locations of modules 0 to 2, in main-window client coordinates; (-1, -1)
// when none. Get answers screen coordinates.
bool GetDlogModuleLoc(int32_t module, int32_t* x, int32_t* y);
void SetDlogModuleLoc(int32_t module, int32_t x, int32_t y);
void ResetDlogModuleLocs();

// Referenced from the program's start-up so that the linker keeps every callback in the binary.
void* const* DlogModuleCallbackTable();
