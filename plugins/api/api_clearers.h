#pragma once
// The plug-in functions that take back a registration from the registries that have no clearing
// function of their own: the draw, geometry and solid lists, the data-change lists, the render,
// machine-event and workgroup lists, the custom-operation slots and descriptors, the attribute
// transforms and the operation-instance scheme. Declared for plug-ins in plugins/api/qv_plugin.h.
// Each removes the first registration that matches and keeps the order of the rest; a list
// number outside the registry gives -1 and changes nothing.
#include <cstdint>

extern "C" {
// Clears the transform of the global definition of that name and, while a part is open, of the
// part's one. 0, also for a name without a definition.
int32_t qv_ClearAttribTransformCallBack(const char* name);
// An empty or null name does nothing. 0.
int32_t qv_ClearCustomDataDesc(const char* name);
// Empties one slot of the name's entry; the entry goes when no slot is left. -1 for an event
// outside 0 to 40, else 0.
int32_t qv_ClearCustomOpEventCallBack(const char* name, int32_t event);
// Kinds 0 to 7: -1 for another.
int32_t qv_ClearZURDataCB(int32_t kind, void (*proc)(void));
// Lists 0 to 9.
int32_t qv_ClearDrawCallBack(int32_t list, void (*proc)(void));
// Kinds 0 and 1.
int32_t qv_ClearGeomCallBack(int32_t kind, void (*proc)(void));
// Kinds 0 to 3.
int32_t qv_ClearSolidCallBack(int32_t kind, void (*proc)(void));
// Kinds 0 to 3; -1 also when the procedure is not in the list.
int32_t qv_ClearMTKEventCallBack(int32_t kind, void (*proc)(const char* first, const char* second));
// Kinds 0 to 5.
int32_t qv_ClearRenderCallBack(int32_t kind, void (*proc)(void* data, int32_t position));
// Kind 0 only.
int32_t qv_ClearWGCallBack(int32_t kind, int32_t (*proc)(int16_t wg, int32_t arg));
// Afterwards no scheme is installed.
void qv_ClearOpInstanceScheme(void);
}
