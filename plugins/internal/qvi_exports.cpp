#include "plugins/internal/qvi_exports.h"

#include "plugins/internal/pxa.h"
#include "plugins/internal/qv_cdc.h"
#include "plugins/internal/qvi.h"

#define KV_QVI_EXPORT(f) {#f, reinterpret_cast<void (*)()>(&f)}

namespace {

const QvExport kRows[] = {
    // Program modes.
    KV_QVI_EXPORT(qvi_GetSilent),
    KV_QVI_EXPORT(qvi_SetSilent),

    // Operation and process records.
    KV_QVI_EXPORT(qvi_GetTrOpInfoSize),
    KV_QVI_EXPORT(qvi_GetOpLockDataSize),
    KV_QVI_EXPORT(qvi_GetTrOpInfoOp),
    KV_QVI_EXPORT(qvi_GetTrOpInfoProc),
    KV_QVI_EXPORT(qvi_SetTrOpInfoOp),
    KV_QVI_EXPORT(qvi_SetTrOpInfoProc),
    KV_QVI_EXPORT(qvi_GetOpLockData),
    KV_QVI_EXPORT(qvi_SetOpLockData),
    KV_QVI_EXPORT(qvi_GetOpProcessRef),
    KV_QVI_EXPORT(qvi_SetOpProcessGeoRef),
    KV_QVI_EXPORT(qvi_SetOpProcessNullRef),
    KV_QVI_EXPORT(qvi_SetOpProcessSliceRef),
    KV_QVI_EXPORT(qvi_GetOpProcMatchID),
    KV_QVI_EXPORT(qvi_GetOpPVer),
    KV_QVI_EXPORT(qvi_GetOpCallbackState),
    KV_QVI_EXPORT(qvi_SetOpCallbackState),
    KV_QVI_EXPORT(qvi_ValidProcess),
    KV_QVI_EXPORT(qvi_CreateNoOpProcess),
    KV_QVI_EXPORT(qvi_ClearProcessTool),
    KV_QVI_EXPORT(qvi_SetForceSaveProcessGroup),
    KV_QVI_EXPORT(qvi_DoOpReverseToolPath),
    KV_QVI_EXPORT(qvi_DoOpReverseToolPathHV),
    KV_QVI_EXPORT(qvi_DoOpScaleToolPath),
    KV_QVI_EXPORT(qvi_DupOpWNewIdx),
    KV_QVI_EXPORT(qvi_ResetRunTimeOpOrder),
    KV_QVI_EXPORT(qvi_GetTPTCallbacksEnabled),
    KV_QVI_EXPORT(qvi_SetTPTCallbacksEnabled),
    KV_QVI_EXPORT(qvi_SetTPTProcGroupStarted),
    KV_QVI_EXPORT(qvi_CancelPendingTPTProcGroups),
    KV_QVI_EXPORT(qvi_SetTPTProcGroupStateOp),
    KV_QVI_EXPORT(qvi_SetTPTProcGroupStateProc),
    KV_QVI_EXPORT(qvi_CreateContourGE),
    KV_QVI_EXPORT(qvi_CreateHoleFR5AxisDrillBasePath443),

    // Modes, interrupts, folders and switches.
    KV_QVI_EXPORT(qvi_IsScript),
    KV_QVI_EXPORT(qvi_GetInterrupt),
    KV_QVI_EXPORT(qvi_GetAutoTraceInDir),
    KV_QVI_EXPORT(qvi_GetAutoTraceOutDir),
    KV_QVI_EXPORT(qvi_SetAutoTraceInDir),
    KV_QVI_EXPORT(qvi_SetAutoTraceOutDir),
    KV_QVI_EXPORT(qvi_GetLoadUtilOpDefaults),
    KV_QVI_EXPORT(qvi_SetLoadUtilOpDefaults),
    KV_QVI_EXPORT(qvi_GetDefaultCustomName),
    KV_QVI_EXPORT(qvi_SetDefaultCustomName),
    KV_QVI_EXPORT(qvi_SetUserStats),
    KV_QVI_EXPORT(qvi_MarskGetKeyPref),
    KV_QVI_EXPORT(qvi_CheckAllowSelected),

    // Error-handling callbacks.
    KV_QVI_EXPORT(qvi_SetErrorHandlingCallBack),
    KV_QVI_EXPORT(qvi_ClearErrorHandlingCallBack),

    // Document-control and operation data dialogs.
    KV_QVI_EXPORT(qvi_AddUnmanagedTabToZUR),
    KV_QVI_EXPORT(qvi_ShowHideIntermediateToolingTab),
    KV_QVI_EXPORT(qvi_SuppressZURCallbacks),
    KV_QVI_EXPORT(qvi_UpdateOnZURChange),
    KV_QVI_EXPORT(qvi_UpdateOpDataDlg),

    // Custom drill cycles.
    KV_QVI_EXPORT(qv_cdc_GetCustomDrillCycleStreamName),
    KV_QVI_EXPORT(qv_cdc_IsCustomDrillCycleStreamName),
    KV_QVI_EXPORT(qv_cdc_GetCustomDrillCycleMacroName),
    KV_QVI_EXPORT(qv_cdc_IsCustomDrillCycleMacroNameValid),
    KV_QVI_EXPORT(qv_cdc_ParseCustomCycleMacroName),
    KV_QVI_EXPORT(qv_cdc_GetProcessNumCustomDataStreams),
    KV_QVI_EXPORT(qv_cdc_GetOpNumCustomDataStreams),
    KV_QVI_EXPORT(qv_cdc_GetProcessCustomDataStreamNames),
    KV_QVI_EXPORT(qv_cdc_GetOpCustomDataStreamNames),
    KV_QVI_EXPORT(qv_cdc_GetProcessCustomDrillCycleMacroName),
    KV_QVI_EXPORT(qv_cdc_GetOpCustomDrillCycleMacroName),
    KV_QVI_EXPORT(qv_cdc_InitExtDrillCycles),
    KV_QVI_EXPORT(qv_cdc_GetCustomCycleNumber),
    KV_QVI_EXPORT(qv_cdc_GetCustomMacroName),
    KV_QVI_EXPORT(qv_cdc_MatchCustomCycleMacroName),
    KV_QVI_EXPORT(qv_cdc_GetProcessDialogFlags),
    KV_QVI_EXPORT(qv_cdc_GetOpDialogFlags),
    KV_QVI_EXPORT(qv_cdc_GetMenuItemDialogFlags),
    KV_QVI_EXPORT(qv_cdc_GetDialogUseMacro),
    KV_QVI_EXPORT(qv_cdc_GetDialogPeck),
    KV_QVI_EXPORT(qv_cdc_GetDialogClearance),
    KV_QVI_EXPORT(qv_cdc_GetDialogRetract),
    KV_QVI_EXPORT(qv_cdc_GetDialogTap),
    KV_QVI_EXPORT(qv_cdc_GetDialogRigidTap),
    KV_QVI_EXPORT(qv_cdc_GetDialogPulloff),
    KV_QVI_EXPORT(qv_cdc_GetDialogDrillUp),
    KV_QVI_EXPORT(qv_cdc_GetDialogDwell),
    KV_QVI_EXPORT(qv_cdc_ChangeProcessCustomDrillCycleData),
    KV_QVI_EXPORT(qv_cdc_CreateCustomDrillCycleDataDescriptor),

    // Solid access.

    // Holder back-end types.
    KV_QVI_EXPORT(qvi_GetNumBackends),
    KV_QVI_EXPORT(qvi_GetBackendIndexByDisplayIndex),
    KV_QVI_EXPORT(qvi_GetBackendStringByIndex),
};

}  // namespace

const QvExport* QviExports(size_t* count) {
  if (count) *count = sizeof(kRows) / sizeof(kRows[0]);
  return kRows;
}
