/*
 * Takes plug-in registrations back out of the stores that hold them. The plain lists go through
 * ClearPlain and answer with the store's own result, while the draw, render and workgroup calls
 * answer 0 for a valid number whether or not the procedure was found. Some procedures arrive with
 * a general signature and are cast to the type their store keeps, so the pointer must be the one
 * that was registered.
 */
#include "plugins/api/api_clearers.h"

#include "display/geowindow/geo_pass.h"
#include "display/playback/render_callbacks.h"
#include "geometry/attr_lists.h"
#include "geometry/geo_events.h"
#include "geometry/workgroups.h"
#include "machine/machlist/machine_list.h"
#include "machine/progitr/flow_itr.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"

namespace {

// The registries compare the kind unsigned, as the plug-in passes it: a negative number is far
// outside every registry.
bool Below(int32_t kind, int32_t lists) { return uint32_t(kind) < uint32_t(lists); }

// A kind of -1 is compared as 4294967295 and so refused before the registry is touched.
int32_t ClearPlain(PluginRegistry registry, int32_t list, void (*proc)()) {
  if (!Below(list, PluginRegistryLists(registry))) return -1;
  return RemovePluginCallback(registry, list, proc);
}

}  // namespace

extern "C" {

int32_t qv_ClearAttribTransformCallBack(const char* name) {
  // Clearing means setting a null callback under the name.
  if (name) SetAttribTransformCallBack(name, nullptr);
  return 0;
}

int32_t qv_ClearCustomDataDesc(const char* name) {
  CustomDataDescriptors::Clear(name);
  return 0;
}

int32_t qv_ClearCustomOpEventCallBack(const char* name, int32_t event) {
  // Checked before the name, so a bad event gives -1 even with a null name.
  if (!Below(event, CustomOpEventCallbacks::kEvents)) return -1;
  if (name) CustomOpEventCallbacks::Clear(name, event);
  return 0;
}

int32_t qv_ClearZURDataCB(int32_t kind, void (*proc)(void)) {
  return ClearPlain(PluginRegistry::kZurData, kind, proc);
}

int32_t qv_ClearDrawCallBack(int32_t list, void (*proc)(void)) {
  // The geometry window's rows, where qv_SetDrawCallBack puts the procedure.
  if (!Below(list, kGeoDrawRows)) return -1;
  RemoveDrawCallback(list, reinterpret_cast<GeoDrawCallback>(proc));
  return 0;
}

int32_t qv_ClearGeomCallBack(int32_t kind, void (*proc)(void)) {
  return ClearPlain(PluginRegistry::kGeometry, kind, proc);
}

int32_t qv_ClearSolidCallBack(int32_t kind, void (*proc)(void)) {
  // qv_SetSolidCallBack puts the procedure in the rows the solid events run.
  if (Below(kind, kSolidEventRows)) ClearSolidCallback(kind, reinterpret_cast<GeomCallback>(proc));
  // The procedure is removed from both stores, but the answer comes from this one alone.
  return ClearPlain(PluginRegistry::kSolid, kind, proc);
}

int32_t qv_ClearMTKEventCallBack(int32_t kind, void (*proc)(const char*, const char*)) {
  return RemoveMTKEventCallback(kind, proc);
}

int32_t qv_ClearRenderCallBack(int32_t kind, void (*proc)(void*, int32_t)) {
  if (!Below(kind, kRenderCallbackKinds)) return -1;
  RemoveRenderCallback(kind, proc);
  return 0;
}

int32_t qv_ClearWGCallBack(int32_t kind, int32_t (*proc)(int16_t, int32_t)) {
  if (kind != 0) return -1;
  ClearWGCallback(kind, proc);
  return 0;
}

void qv_ClearOpInstanceScheme(void) { ClearOpInstanceScheme(); }

}  // extern "C"
