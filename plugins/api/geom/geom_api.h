#pragma once
// What plug-ins do with the 2-D geometry of the current workgroup and with the workgroups: count
// and list entities, test and change their joins, air, hidden, colour and layer attributes, feed
// status and CS, walk joined chains, walk the selection, create, name, show and hide workgroups
// and read and set their settings, and set the engraving defaults. Entities are named by
// index x 20 + type of the current workgroup. Declared for plug-ins in plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"

// The shell's part, filled by app/ at start-up. Unset: the engraving window is not primed.
struct ApiGeomHooks {
  void (*primeEngravingWindow)() = nullptr;
  // The interrogation groups of the outside modules' windows 234 to 333. Unset: no window is
  // open (-3).
  int32_t (*addInterrogGroupWindow)(int32_t window, int32_t group, intptr_t handle) = nullptr;
  // The selection of every shown entity: a modal interaction running (unset: none), the solids
  // of the current solid group selected (unset: none are), the palette buttons brought up to
  // date after the redraw (unset: nothing).
  bool (*modalInteraction)() = nullptr;
  void (*selectShownSolids)() = nullptr;
  void (*selectionChanged)() = nullptr;
};
void SetApiGeomHooks(const ApiGeomHooks& hooks);
const ApiGeomHooks& GetApiGeomHooks();

// The type a selection kind code stands for (0 all kinds: -2); -1 for a code outside the table.
int32_t GeoTypeOfSelKind(int32_t kind);

extern "C" {
int32_t qv_GetNumPoints(int32_t* count);
int32_t qv_GetNumLines(int32_t* count);
int32_t qv_GetNumCircles(int32_t* count);
int32_t qv_GetNumCurves(int32_t* count);
int32_t qv_GetPointList(int32_t* ids);
int32_t qv_GetWALCount(int32_t* count);
int32_t qv_GetNumGeoConnect(int32_t id, int32_t* count);

int32_t qv_IsGeoConnected(int32_t id);
int32_t qv_IsGeoFree(int32_t id);
int32_t qv_IsGeoTerminator(int32_t id);
int32_t qv_GetOldGeoConnectList(int32_t id, int32_t* count, int32_t* ids);
int32_t qv_SetGeoAir(int32_t id, int32_t air);
int32_t qv_SetGeoHidden(int32_t id, int32_t hidden);
int32_t qv_SetGeoColor(int32_t id, int32_t colour);
int32_t qv_SetGeoAttrColor(int32_t id, const double* colour3);
int32_t qv_SetGeoAttrLayer(int32_t id, const char* layer);
int32_t qv_SetGeoLineFeedStatus(int32_t id, int32_t status);
int32_t qv_SetGeoConnect(int32_t id, int32_t startId, int32_t endId);
int32_t qv_SetGeoCS(int32_t id, int32_t cs, int32_t keepPosition);

int32_t qv_GetNumGeoSel(int32_t kind, int32_t* count);
int32_t qv_ResetGeoSel(int32_t kind);
int32_t qv_RemoveGeoSel(int32_t id, int32_t redraw);
int32_t qv_SetGeoSelectionMode(int32_t mode);
int32_t qv_SetGeomCallBack(int32_t row, void (*proc)(void* arg));

int32_t qv_GetWGCount(int32_t* count);
int32_t qv_GetWGNumber(int32_t index, int32_t* wg);
int32_t qv_GetWGName(int32_t wg, char* name256);
int32_t qv_SetWGName(int32_t wg, const char* name);
int32_t qv_GetWGVis(int32_t index, int32_t* visible);
int32_t qv_GetWGVisible(int32_t wg, uint8_t* visible);
int32_t qv_SetWGVisible(int32_t wg, uint8_t visible);
int32_t qv_NewWG(int32_t* wg);
int32_t qv_SetCurWG(int32_t wg);
int32_t qv_GetWGStockNum(int32_t* wg);
int32_t qv_WGStockNum(int32_t* wg);
int32_t qv_GetWGInfoI(int32_t wg, int32_t field, int32_t* value);
int32_t qv_SetWGInfoI(int32_t wg, int32_t field, int32_t value);
int32_t qv_UpdateWGWindow(void);
int32_t qv_SetWGCallBack(int32_t row, int32_t (*proc)(int32_t wg, intptr_t arg));

int32_t qv_SetEngraveData(const qv_EngraveData* data);
int32_t qv_SetInterrogGroup(int32_t window, int32_t group, intptr_t handle);
int32_t qv_SelectAllGeometry(void);
}
