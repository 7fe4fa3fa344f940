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

// ---- Queries of the part (dlog_query_callbacks.cpp) ---------------------------------------------
// The operation dialog's callbacks act on the operation module 1 edits ("get_id_num"); the
// lathe ones on the current process. qv_AllowNegSideTurn (document/op_services.h), the vector
// collection (toolpaths/lathe/vbat_vectors.h) and qv_IsToolCenter
// (document/opcreate/profiler_queries.h) are exported where they live.
int32_t qv_AllowBackSideTurn();
int32_t qv_CoolFun2Men(int32_t code);       // 0-based menu position
int32_t qv_CoolMen2Fun(int32_t position);  // position 0-based
char* qv_GetAxisStr_Check(char* dst, int32_t axis);
char* qv_GetOpAxisStr_Check(int32_t op, char* dst, int32_t axis);
char* qv_GetTopAxisStr_Check(char* dst, int32_t axis);
void qv_GetOpWGs();
int32_t qv_GetOpPatternWGMenu();                 // 0-based; -1 without a pattern workgroup
int32_t qv_SetOpPatternWGMenu(int32_t position);
int32_t qv_SetOpPatternWG(uint8_t flag);
bool qv_NeedPatternUpdate();
void qv_ApplyPatternWG();
bool qv_GetOpLock(int32_t op, int32_t mask);
void qv_SetOpLock(int32_t op, int32_t mask, uint8_t on);
void qv_GetAxisRotaryLabel(char* dst);
int32_t qv_GetCurClearanceState();
bool qv_IsWrap();
int32_t qv_SetUpSpindleMenu(int32_t* selected);
void qv_ProcSpindleHit(char* text);  // cut at its first ':' in place
int32_t qv_ChangedDefaults(int32_t kind);
void qv_LoadAdvEntryExitDefaults(int32_t kind);
void qv_LoadClearanceDefaults();
double qv_GetMatDBFeed();   // -1 without a database entry
double qv_GetMatDBSpeed();  // -1 without a database entry
bool qv_IsBAxisAvailable();
bool qv_IsGrooveTool();
bool qv_IsLFormTool();
void qv_SetCheckSameAsEntry(int32_t flag);
bool qv_IsUToolAvail(int32_t op, int32_t kind);
int32_t qv_GetTlOffset(int32_t op, int32_t* offset);
int32_t qv_GetDeflectTlOffset(int32_t op, int32_t* offset);
}

// What the callbacks reach above this layer: the operation information codes of the plug-in
// interface (qv_GetOpInfoI, qv_SetOpInfoI). Empty: every code answers -1 and nothing is set.
struct DlogCallbackHooks {
  int32_t (*getOpInfoI)(int32_t op, int32_t code, int32_t* out) = nullptr;
  int32_t (*setOpInfoI)(int32_t op, int32_t code, const int32_t* in) = nullptr;
  // The operation's tool-tip text into buffer (256 bytes); -1 without one (qv_GetOpToolTipString).
  int32_t (*opToolTip)(int32_t op, char* buffer) = nullptr;
};
void SetDlogCallbackHooks(const DlogCallbackHooks& hooks);
const DlogCallbackHooks& GetDlogCallbackHooks();
// The profiler's tool-centre question answered by the utility markers (called at start-up).
void InstallDlogQueryCallbacks();
// The second table of callbacks the start-up references (dlog_query_callbacks.cpp).
void* const* DlogQueryCallbackTable();

// The remembered window locations of modules 0 to 2, in main-window client coordinates; (-1, -1)
// when none. Get answers screen coordinates.
bool GetDlogModuleLoc(int32_t module, int32_t* x, int32_t* y);
void SetDlogModuleLoc(int32_t module, int32_t x, int32_t y);
void ResetDlogModuleLocs();

// Referenced from the program's start-up so that the linker keeps every callback in the binary.
void* const* DlogModuleCallbackTable();
