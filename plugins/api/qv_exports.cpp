#include "plugins/api/qv_exports.h"

#include "plugins/api/qv_plugin.h"
#include "display/playback/render_callbacks.h"
#include "document/processes/task_manager.h"
#include "plugins/api/api_curve_data.h"
#include "plugins/api/api_geo_queries.h"
#include "plugins/api/api_op_create.h"
#include "plugins/api/app_queries.h"
#include "pathdata/regions/geo_plugin_queries.h"
#include "plugins/api/registration_api.h"
#include "post/run/custom_post_types.h"
#include "services/plugin_registries.h"
#include "tools/material/material_window.h"
#include "plugins/host/plugin_dispatch.h"
#include "plugins/host/plugin_menus.h"
#include "plugins/host/plugin_table.h"
#include "plugins/simbridge/sim_bridge.h"
#include "plugins/simbridge/stock_profile.h"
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

int32_t qvi_SetSimulationCallBack(int32_t kind, void* proc, intptr_t user) {
  return SimSetSimulationCallback(kind, proc, user);
}
int32_t qvi_ClearSimulationCallBack(int32_t kind, intptr_t user) { return SimClearSimulationCallback(kind, user); }
int32_t qvi_ManageCustMachComponent(void* data, int32_t code, int64_t value) {
  return SimManageCustMachComponent(data, code, value);
}
int32_t qvi_SetSimulationData(void* data, int32_t code, int64_t value) {
  return SetSimulationDataFromPlugIn(data, code, value);
}
int32_t qvi_GetSimulationData(void* data, int32_t code, void* out) { return SimGetSimulationData(data, code, out); }
int32_t qvi_SimPreviewMsgProc(void* window, int32_t message, intptr_t a, void* block) {
  return SimPreviewMessage(window, message, a, reinterpret_cast<intptr_t>(block));
}
int32_t qvi_GetStockProfilePoints(int32_t flags, int32_t workPiece, double tolerance, int32_t option,
                                  void** record) {
  return GetStockProfilePointsFromPlugIn(flags, workPiece, tolerance, option, record);
}
int32_t qvi_SetAutoWizOptions(const int32_t* options) { return SetAutoWizOptionsEntry(options); }
int32_t qvi_GetAutoWizOptions(int32_t* options) { return GetAutoWizOptionsEntry(options); }
int32_t qvi_MakeHWHole(void* record, int32_t page, int32_t steps, int32_t changed) {
  return MakeHWHoleEntry(record, page, steps, changed);
}

}  // extern "C"

namespace {
#define KV_QV_EXPORT(f) {#f, reinterpret_cast<void (*)()>(&f)}
// The exported one of a name that also has C++ overloads with other parameters.
#define KV_QV_EXPORT_AS(f, type) {#f, reinterpret_cast<void (*)()>(static_cast<type>(&f))}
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
    // The operation modifiers.
    KV_QV_EXPORT(qv_TPTAdd),
    KV_QV_EXPORT(qv_TPTDelete),
    KV_QV_EXPORT(qv_TPTGetList),
    KV_QV_EXPORT(qv_TPTDeleteList),
    KV_QV_EXPORT(qv_TPTAllowDoit),
    KV_QV_EXPORT(qv_TPTCanEditModifier),
    KV_QV_EXPORT(qv_TPTCanProcessOp),
    KV_QV_EXPORT(qv_TPTDoMultipleInstances),
    KV_QV_EXPORT(qv_TPTAssignedToOp),
    KV_QV_EXPORT(qv_TPTGetNumOpMods),
    KV_QV_EXPORT(qv_TPTGetOpModName),
    KV_QV_EXPORT(qv_TPTGetOpModSize),
    KV_QV_EXPORT(qv_TPTGetOpModData),
    KV_QV_EXPORT(qv_TPTGetAttrList),
    KV_QV_EXPORT(qv_TPTSetAttrList),
    KV_QV_EXPORT(qv_TPTCompareAttrList),
    KV_QV_EXPORT(qv_TPTDeleteAttrList),
    KV_QV_EXPORT(qv_TPTAddOpMod),
    KV_QV_EXPORT(qv_TPTRemoveOpMod),
    KV_QV_EXPORT(qv_TPTRemoveAllOpMods),
    KV_QV_EXPORT(qv_TPTGetOpModAttrSize),
    KV_QV_EXPORT(qv_TPTGetOpModAttrData),
    KV_QV_EXPORT(qv_TPTSetOpModAttrData),
    KV_QV_EXPORT(qv_TPTProcessOp),
    KV_QV_EXPORT(qv_TPTGetNumProcessed),
    KV_QV_EXPORT(qv_TPTGetProcessedName),
    KV_QV_EXPORT(qv_TPTGetProcessingPtr),
    KV_QV_EXPORT(qv_TPTGetErrorCode),
    KV_QV_EXPORT(qv_TPTSetErrorCode),
    KV_QV_EXPORT(qv_TPTEndEdit),
    KV_QV_EXPORT(qv_TPTMgrSendMsg),
    KV_QV_EXPORT(SetMachineSimCallback),
    KV_QV_EXPORT(ClearMachineSimCallback),
    KV_QV_EXPORT(GetMachineSimCallback),
    KV_QV_EXPORT(qvi_SetSimulationCallBack),
    KV_QV_EXPORT(qvi_ClearSimulationCallBack),
    KV_QV_EXPORT(qvi_ManageCustMachComponent),
    KV_QV_EXPORT(qvi_SetSimulationData),
    KV_QV_EXPORT(qvi_GetSimulationData),
    KV_QV_EXPORT(qvi_SimPreviewMsgProc),
    KV_QV_EXPORT(qvi_GetStockProfilePoints),
    KV_QV_EXPORT(qvi_SetAutoWizOptions),
    KV_QV_EXPORT(qvi_GetAutoWizOptions),
    KV_QV_EXPORT(qvi_MakeHWHole),
    KV_QV_EXPORT(qv_SetPostCallBack),
    KV_QV_EXPORT(qv_ClearPostCallBack),
    KV_QV_EXPORT(qv_SetPostBooleanCallBack),
    KV_QV_EXPORT(qv_SetPostCommandCallBack),
    KV_QV_EXPORT(qv_SetPostNumberCallBack),
    KV_QV_EXPORT(qv_SetPostStringCallBack),
    KV_QV_EXPORT(qv_ClearPostBooleanCallBack),
    KV_QV_EXPORT(qv_ClearPostCommandCallBack),
    KV_QV_EXPORT(qv_ClearPostNumberCallBack),
    KV_QV_EXPORT(qv_ClearPostStringCallBack),
    // Registration and application queries.
    KV_QV_EXPORT(qv_AddNamedCallback),
    KV_QV_EXPORT(qv_GetNamedCallback),
    KV_QV_EXPORT(qv_AddAPIStr),
    KV_QV_EXPORT(qv_CountAPIStrs),
    KV_QV_EXPORT_AS(qv_GetAPIStr, int32_t (*)(int32_t, int32_t, char*)),
    KV_QV_EXPORT(qv_AddZURDataCB),
    KV_QV_EXPORT(qv_CallZURDataCallbacks),
    KV_QV_EXPORT(qv_CallRenderCallBacks),
    KV_QV_EXPORT(qv_AddImportFilter),
    KV_QV_EXPORT(qv_AddImportFilterEx),
    KV_QV_EXPORT(qv_AddImportFilterEx2),
    KV_QV_EXPORT(qv_AddImportFilterEx3),
    KV_QV_EXPORT(qv_AddExportFilter),
    KV_QV_EXPORT(qv_AddPostFilter),
    KV_QV_EXPORT(qv_AddPostOutputText),
    KV_QV_EXPORT(qv_AddTaskManager),
    KV_QV_EXPORT(qv_AddTaskManagerEx),
    KV_QV_EXPORT(qv_GetFreeOp),
    KV_QV_EXPORT(qv_GetFreeProcess),
    KV_QV_EXPORT_AS(qv_GetLastOp, int32_t (*)(int32_t*)),
    KV_QV_EXPORT(qv_GetLastProcess),
    KV_QV_EXPORT(qv_GetIndexedPGroupID),
    KV_QV_EXPORT(qv_GetHandleFacetBodies),
    KV_QV_EXPORT(qv_GetHandleOnlyCompleteOps),
    KV_QV_EXPORT(qv_HandleOnlyCompleteOps),
    KV_QV_EXPORT(qv_GetImportFilterCount),
    KV_QV_EXPORT(qv_GetImportFilter),
    KV_QV_EXPORT(qv_GetInstalledAttDefCount),
    KV_QV_EXPORT(qv_GetInstalledAttDefName),
    KV_QV_EXPORT(qv_GetLanguage),
    KV_QV_EXPORT(qv_GetMatrixFromCSToCS),
    KV_QV_EXPORT_AS(qv_GetMultiUndo, int32_t (*)(uint8_t*)),
    KV_QV_EXPORT(qv_GetNETPrecision),
    KV_QV_EXPORT(qv_AddCustomMenuItem),
    KV_QV_EXPORT(qv_SetCustomMenuItem),
    KV_QV_EXPORT(qv_GetCustomMenuItem),
    KV_QV_EXPORT(qv_GetCustomMenuItemCount),
    KV_QV_EXPORT(qv_DelCustomMenuItem),
    KV_QV_EXPORT(qv_SetCustomMenuCallback),
    KV_QV_EXPORT(qv_RemoveCustomMenuCallback),
    KV_QV_EXPORT(qv_GetGeoCurveData),
    KV_QV_EXPORT(qv_GetGeoBaseCurveData),
    KV_QV_EXPORT(qv_GetGeoCurveParams),
    KV_QV_EXPORT(qv_GetGeoCurve),
    KV_QV_EXPORT(qv_GetGeoBaseCurve),
    // Operations made by plug-ins, and the geometry entity queries.
    KV_QV_EXPORT(qv_CreateDrillOp),
    KV_QV_EXPORT(qv_CreateMillOp),
    KV_QV_EXPORT(qv_CreatePathMillOp),
    KV_QV_EXPORT(qv_CreateShapeMillOp),
    KV_QV_EXPORT(qv_CreateShapeLatheOp),
    KV_QV_EXPORT(qv_CreateLUtilOp),
    KV_QV_EXPORT(qv_CopyOp),
    KV_QV_EXPORT(qv_CloneOpInfo),
    KV_QV_EXPORT(qv_DeleteOp),
    KV_QV_EXPORT(qv_CreateOpPatternPath),
    KV_QV_EXPORT(qv_ClearOpPathAttrs),
    KV_QV_EXPORT(qv_ClearOpRegionContainer),
    KV_QV_EXPORT(qv_CreateMatRemovedOpVec),
    KV_QV_EXPORT(qv_CreatePredrillOpVec),
    KV_QV_EXPORT(qv_CreateMatRemovedVec),
    KV_QV_EXPORT(qv_DeleteMatRemovedOpVec),
    KV_QV_EXPORT(qv_DeletePredrillOpVec),
    KV_QV_EXPORT(qv_DeleteMatRemovedVec),
    KV_QV_EXPORT(qv_CoolFun2Men2),
    KV_QV_EXPORT(qv_CoolMen2Fun2),
    KV_QV_EXPORT(qv_GetGeoType),
    KV_QV_EXPORT(qv_GetGeoCS),
    KV_QV_EXPORT(qv_GetGeoColor),
    KV_QV_EXPORT(qv_GetGeoAttrColor),
    KV_QV_EXPORT(qv_GetGeoAttrLayer),
    KV_QV_EXPORT(qv_GetGeoAttList),
    KV_QV_EXPORT(qv_GetGeoHidden),
    KV_QV_EXPORT(qv_GetGeoAir),
    KV_QV_EXPORT(qv_GetGeoLabel),
    KV_QV_EXPORT(qv_GetGeoPoint),
    KV_QV_EXPORT(qv_GetGeoLine),
    KV_QV_EXPORT(qv_GetGeoLineConAngle),
    KV_QV_EXPORT(qv_GetGeoLineFeedStatus),
    KV_QV_EXPORT(qv_GetGeoCircle),
    KV_QV_EXPORT(qv_GetGeoCircleDir),
    KV_QV_EXPORT(qv_GetGeoArcEnds),
    KV_QV_EXPORT(qv_GetGeoArcAngles),
    KV_QV_EXPORT(qv_GetGeoCircleNorm),
    KV_QV_EXPORT(qv_GetGeoLength),
    KV_QV_EXPORT(qv_GetGeoConnect),
    KV_QV_EXPORT(qv_GetGeoConnectList),
    KV_QV_EXPORT(qv_GetGeoList),
    KV_QV_EXPORT(qv_GetGeoSelectionMode),
    KV_QV_EXPORT(qv_GetGeoRefSelectionMode),
    KV_QV_EXPORT(qv_GetGeoWindowHandle),
    KV_QV_EXPORT(qv_GetLineList),
    KV_QV_EXPORT(qv_GetFullSolName),
    // Processes, operations, feeds, materials and utility tools.
    KV_QV_EXPORT(qv_CreateDrillProcess),
    KV_QV_EXPORT(qv_CreateMContourProcess),
    KV_QV_EXPORT(qv_CreatePocketProcess),
    KV_QV_EXPORT(qv_CreateMThreadProcess),
    KV_QV_EXPORT(qv_CreateMSurfaceProcess),
    KV_QV_EXPORT(qv_CreateLContourProcess),
    KV_QV_EXPORT(qv_CreateLRoughProcess),
    KV_QV_EXPORT(qv_CreateLThreadProcess),
    KV_QV_EXPORT(qv_CreateLDrillProcess),
    KV_QV_EXPORT(qv_CreateLUtilityProcess),
    KV_QV_EXPORT(qv_CopyProcess),
    KV_QV_EXPORT(qv_DeleteProcess),
    KV_QV_EXPORT(qv_ClearProcessList),
    KV_QV_EXPORT(qv_CloseProcessDialogs),
    KV_QV_EXPORT(QV_GetLockVal),
    KV_QV_EXPORT(QV_SetLockVal),
    KV_QV_EXPORT(qv_AdjustPredrillDepth),
    KV_QV_EXPORT(qv_AllOpsFinished),
    KV_QV_EXPORT(qv_AllProcGroupOpsFinished),
    KV_QV_EXPORT(qv_CalcProcess),
    KV_QV_EXPORT(qv_CalcProcessAsync),
    KV_QV_EXPORT(qv_AnyPartStationSpins),
    KV_QV_EXPORT(qv_CalcFeeds),
    KV_QV_EXPORT(qv_CalcParams),
    KV_QV_EXPORT(qv_AddNewMaterial),
    KV_QV_EXPORT(qv_AddUtilToolEx),
    KV_QV_EXPORT(qv_AddUtilTool),
    KV_QV_EXPORT(qv_CheckAllowSortProcess),
    KV_QV_EXPORT(qv_CheckAllowMaterialItems),
    KV_QV_EXPORT(qv_AllowedToInitiatePosting),
    KV_QV_EXPORT(qv_CheckAllowedToInitiatePosting),
    // Feature queries.
    KV_QV_EXPORT(qv_GetFeatType),
    KV_QV_EXPORT(qv_GetFeatName),
    KV_QV_EXPORT(qv_GetFeatLength),
    KV_QV_EXPORT(qv_GetFeatParam),
    KV_QV_EXPORT(qv_GetFeatAtt),
    KV_QV_EXPORT(qv_GetFeatEnds),
    KV_QV_EXPORT(qv_GetFeatSP),
    KV_QV_EXPORT(qv_GetFeatEP),
    KV_QV_EXPORT(qv_GetFeatCircle),
    KV_QV_EXPORT(qv_GetFeatArcAngles),
    KV_QV_EXPORT(qv_GetFeatArc3D),
    KV_QV_EXPORT(qv_GetFeatSpiral),
    KV_QV_EXPORT(qv_GetFeatCurve),
    KV_QV_EXPORT(qv_GetFeatCurveData),
    KV_QV_EXPORT(qv_GetFeatCurveIJK),
    KV_QV_EXPORT(qv_GetFeatSliceParams),
    KV_QV_EXPORT(qv_GetFeatCustom),
    KV_QV_EXPORT(qv_GetFeatCustomData),
    KV_QV_EXPORT(qv_GetFeatCustomFieldData),
    KV_QV_EXPORT(qv_GetFeatCustomFieldInfo),
    KV_QV_EXPORT(qv_GetCustomDataDescFieldCount),
    KV_QV_EXPORT(qv_GetCustomDataDescField),
    KV_QV_EXPORT(qv_GetFeatABCEnds),
    KV_QV_EXPORT(qv_GetFeatABCContext),
    KV_QV_EXPORT(qv_GetFeatABCStartUnknownAxes),
    KV_QV_EXPORT(qv_GetFeatABCEndUnknownAxes),
    KV_QV_EXPORT(qv_GetFeatABCLinAxisStartUnknown),
    KV_QV_EXPORT(qv_GetFeatABCRotAxisStartUnknown),
    KV_QV_EXPORT(qv_GetFeatABCLinAxisEndUnknown),
    KV_QV_EXPORT(qv_GetFeatABCRotAxisEndUnknown),
    KV_QV_EXPORT(qv_GetFeatAxisMove),
    KV_QV_EXPORT(qv_GetFeatAxisMoveData2),
    KV_QV_EXPORT(qv_GetFeatAxisSynch),
    KV_QV_EXPORT(qv_GetFeatSync),
    KV_QV_EXPORT(qv_GetFeatCTool),
    KV_QV_EXPORT(qv_GetFeatDwell),
    KV_QV_EXPORT(qv_GetFeatPartMove),
    KV_QV_EXPORT(qv_GetFeatSetNodePos),
    KV_QV_EXPORT(qv_GetFeatCS),
    KV_QV_EXPORT(qv_GetFeatPolar),
    KV_QV_EXPORT(qv_GetFeatWrapped),
    KV_QV_EXPORT(qv_GetFeatRef),
    // Feature objects, the path combiner and feature point lists.
    KV_QV_EXPORT(qv_CreateEmptyFeat),
    KV_QV_EXPORT(qv_CopyFeat),
    KV_QV_EXPORT(qv_ClearFeat),
    KV_QV_EXPORT(qv_DeleteFeat),
    KV_QV_EXPORT(qv_ConvertFeatToCurve),
    KV_QV_EXPORT(qv_ConvPath2Geom),
    KV_QV_EXPORT(qv_CombinerCreate),
    KV_QV_EXPORT(qv_CombinerAddFeat),
    KV_QV_EXPORT(qv_CombinerFlush),
    KV_QV_EXPORT(qv_CombinerEP),
    KV_QV_EXPORT(qv_CombinerEmpty),
    KV_QV_EXPORT(qv_CombinerDelete),
    KV_QV_EXPORT(qv_CombinePath),
    KV_QV_EXPORT(qv_CreateFeatPoints),
    KV_QV_EXPORT(qv_CreateFeatPoints2),
    KV_QV_EXPORT(qv_CreateOpFeatPoints),
    KV_QV_EXPORT(qv_CreatePathFeatPoints),
    KV_QV_EXPORT(qv_CreateProgItrFeatPoints),
    KV_QV_EXPORT(qv_CreateProgFeatPoints),
    KV_QV_EXPORT(qv_CreateProgItrFeatPoints2),
    KV_QV_EXPORT(qv_FeatPointsCount),
    KV_QV_EXPORT(qv_GetFeatPoint),
    KV_QV_EXPORT(qv_GetFeatPoint2),
    KV_QV_EXPORT(qv_FeatPointsDelete),
    KV_QV_EXPORT(qv_GetOpInfoD),
    KV_QV_EXPORT(qv_SetOpInfoD),
    KV_QV_EXPORT(qv_GetOpInfoI),
    KV_QV_EXPORT(qv_SetOpInfoI),
    KV_QV_EXPORT(qv_GetOpInfoS),
    KV_QV_EXPORT(qv_SetOpInfoS),
    KV_QV_EXPORT(qv_GetOpInfoWS),
    KV_QV_EXPORT(qv_SetOpInfoWS),
    KV_QV_EXPORT(qv_GetProcInfoD),
    KV_QV_EXPORT(qv_GetProcInfoI),
    KV_QV_EXPORT(qv_GetProcInfoS),
    KV_QV_EXPORT(qv_GetProcInfoWS),
    KV_QV_EXPORT(qv_SetProcInfoD),
    KV_QV_EXPORT(qv_SetProcInfoI),
    KV_QV_EXPORT(qv_SetProcInfoS),
    KV_QV_EXPORT(qv_SetProcInfoWS),
    KV_QV_EXPORT(qv_GetOpProcInfoD),
    KV_QV_EXPORT(qv_GetOpProcInfoI),
    KV_QV_EXPORT(qv_GetOpProcInfoS),
    KV_QV_EXPORT(qv_GetOpProcInfoWS),
    KV_QV_EXPORT(qv_SetOpProcInfoD),
    KV_QV_EXPORT(qv_SetOpProcInfoI),
    KV_QV_EXPORT(qv_SetOpProcInfoS),
    KV_QV_EXPORT(qv_SetOpProcInfoWS),
    KV_QV_EXPORT(qv_GetOp5AxisDrillInfoD),
    KV_QV_EXPORT(qv_GetOp5AxisDrillInfoI),
    KV_QV_EXPORT(qv_GetMTKCoolant),
    // Regions, shapes, coordinate transforms and precision; feature, path and geometry evaluation.
    KV_QV_EXPORT(qv_AddRegionLoop),
    KV_QV_EXPORT(qv_AddRegionLoopEx),
    KV_QV_EXPORT(qv_AddRegionToContainer),
    KV_QV_EXPORT(qv_AddRegionContainerToOp),
    KV_QV_EXPORT(qv_CreateEmptyRegion),
    KV_QV_EXPORT(qv_CreateEmptyRegionEx),
    KV_QV_EXPORT(qv_CopyRegion),
    KV_QV_EXPORT(qv_DeleteRegion),
    KV_QV_EXPORT(qv_DeleteRegionContainer),
    KV_QV_EXPORT(qv_DiffRegions),
    KV_QV_EXPORT_AS(qv_DeletePolyList, int32_t (*)(void*)),
    KV_QV_EXPORT(qv_BuildSelectedShapesList),
    KV_QV_EXPORT(qv_BuildSelShapePath),
    KV_QV_EXPORT(qv_DeleteSelectedShapesList),
    KV_QV_EXPORT_AS(qv_CSTransformPos, int32_t (*)(int32_t, int32_t, double*)),
    KV_QV_EXPORT(qv_CSTransformPosEx),
    KV_QV_EXPORT(qv_CSTransformVec),
    KV_QV_EXPORT(qv_ApplyPrecision),
    KV_QV_EXPORT(qv_ApplyPrecisionType),
    KV_QV_EXPORT(qv_AutoConnectWG),
    KV_QV_EXPORT(qv_AllowRedraw),
    KV_QV_EXPORT(qv_EvalFeat2),
    KV_QV_EXPORT(qv_EvalFeat),
    KV_QV_EXPORT(qv_EvalFeatPoint),
    KV_QV_EXPORT(qv_EvalFeatTlAxis),
    KV_QV_EXPORT(qv_EvalFeatTlHAxis),
    KV_QV_EXPORT(qv_EvalFeatTangent),
    KV_QV_EXPORT(qv_EvalProgItrFeat),
    KV_QV_EXPORT(qv_EvalProgItrPoint),
    KV_QV_EXPORT(qv_EvalProgItrTlAxis),
    KV_QV_EXPORT(qv_EvalPathPoint),
    KV_QV_EXPORT(qv_EvalPathTangent),
    KV_QV_EXPORT(qv_EvalSelShapePoint),
    KV_QV_EXPORT(qv_EvalSelShapeTangent),
    KV_QV_EXPORT(qv_EvalGeoPoint),
    KV_QV_EXPORT(qv_EvalGeoTangent),
    KV_QV_EXPORT_AS(qv_GeoShapeToPath, int32_t (*)(const void*, int32_t, void**)),
    KV_QV_EXPORT_AS(qv_ExpandMDrillPath, int32_t (*)(void*, void*, int32_t, int32_t)),
    KV_QV_EXPORT_AS(qv_ExpandMDrillPos, int32_t (*)(int32_t, void*)),
    KV_QV_EXPORT(qv_CreatePoint),
    KV_QV_EXPORT(qv_CreateLineEx),
    KV_QV_EXPORT(qv_CreateLine),
    KV_QV_EXPORT(qv_CreateCircle),
    KV_QV_EXPORT(qv_CreateCurve),
    KV_QV_EXPORT(qv_CreatePolyLine),
    KV_QV_EXPORT(qv_CreateShape),
    KV_QV_EXPORT(qv_CreateShape3d),
    KV_QV_EXPORT(qv_EditPoint),
    KV_QV_EXPORT(qv_EditLine),
    KV_QV_EXPORT(qv_EditCircle),
    KV_QV_EXPORT(qv_EditCurve),
    KV_QV_EXPORT(qv_CurveElevateDegree),
    KV_QV_EXPORT(qv_CurveInsertKnot),
    KV_QV_EXPORT(qv_CurveReInterpolate),
    KV_QV_EXPORT(qv_CurveParam),
    KV_QV_EXPORT(qv_ConnectFeats),
    KV_QV_EXPORT(qv_DeleteGeo),
    KV_QV_EXPORT(qv_DupSelFeats),
    KV_QV_EXPORT(qv_DeleteWG),
    KV_QV_EXPORT(qv_DeleteCS),
    KV_QV_EXPORT(qv_DeleteWithUndo),
    KV_QV_EXPORT(qv_ClearGeoSel),
    KV_QV_EXPORT(qv_ClearGeoSelEx),
    KV_QV_EXPORT(qv_EngraveText),
    KV_QV_EXPORT(qv_AddGeoSel),
    KV_QV_EXPORT(qv_AddGeoSelEx),
    KV_QV_EXPORT(qv_AddGeoConnectListSel),
    KV_QV_EXPORT(qv_AddSolSel),
    KV_QV_EXPORT(qv_AddSolFaceSel),
    KV_QV_EXPORT(qv_AddSolFaceSelLM),
    KV_QV_EXPORT(qv_AddSolFaceSelLM2),
    KV_QV_EXPORT(qv_AddSolEdgeSel),
    KV_QV_EXPORT(qv_AddSolEdgeSelLM),
    KV_QV_EXPORT(qv_AddSolEdgeSelLM2),
    KV_QV_EXPORT(qv_AddCSAttList),
    KV_QV_EXPORT(qv_AddGeoAttList),
    KV_QV_EXPORT(qv_AddOpAttList),
    KV_QV_EXPORT(qv_AddSolidAttList),
    KV_QV_EXPORT(qv_AddToolAttList),
    KV_QV_EXPORT(qv_AddWGAttList),
    KV_QV_EXPORT(qv_AddFaceAttList),
    KV_QV_EXPORT(qv_AddEdgeAttList),
    KV_QV_EXPORT(qv_AddAttribute),
    KV_QV_EXPORT(qv_GetAttListCount),
    KV_QV_EXPORT(qv_GetAttListAtts),
    KV_QV_EXPORT(qv_GetAttribute),
    KV_QV_EXPORT(qv_GetAttributeDef),
    KV_QV_EXPORT(qv_GetAttributeName),
    KV_QV_EXPORT(qv_GetAttributeType),
    KV_QV_EXPORT(qv_GetAttributeInt),
    KV_QV_EXPORT(qv_GetAttributeDouble),
    KV_QV_EXPORT(qv_GetAttributePoint),
    KV_QV_EXPORT(qv_GetAttributeText),
    KV_QV_EXPORT(qv_GetAttributeBinary),
    KV_QV_EXPORT(qv_GetAttributeTextSize),
    KV_QV_EXPORT(qv_GetAttributeBinarySize),
    KV_QV_EXPORT(qv_GetAttribTransformCallBack),
    KV_QV_EXPORT(qv_GetCurveType),
    KV_QV_EXPORT(qv_GetCurveLine),
    KV_QV_EXPORT(qv_GetCurveCircle),
    KV_QV_EXPORT(qv_GetCurveEllipse),
    KV_QV_EXPORT(qv_GetCurveBSpline),
    KV_QV_EXPORT(qv_GetCurveBSplineData),
    KV_QV_EXPORT(qv_GetCircleList),
    KV_QV_EXPORT(qv_GetCurveList),
    KV_QV_EXPORT(qv_GetCurveConnectors),
    KV_QV_EXPORT(qv_FitCurve),
    KV_QV_EXPORT(qv_FitCurve2),
    KV_QV_EXPORT(qv_GetBulgeToCR),
    KV_QV_EXPORT(qv_GeoSelAll),
};
#undef KV_QV_EXPORT
#undef KV_QV_EXPORT_AS
}  // namespace

const QvExport* QvPluginExports(size_t* count) {
  if (count) *count = sizeof kExports / sizeof kExports[0];
  return kExports;
}
