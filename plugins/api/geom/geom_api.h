#pragma once
// What plug-ins do with the 2-D geometry of the current workgroup and with the workgroups: count
// and list entities, test and change their joins, air, hidden, colour and layer attributes, feed
// status and CS, walk joined chains, walk the selection, create, name, show and hide workgroups
// and read and set their settings, and set the engraving defaults. Entities are named by
// index x 20 + type of the current workgroup. The functions are declared in plugins/api/qv_plugin.h.
#include <cstdint>

#include "plugins/api/qv_plugin.h"

// The shell's part, filled by app/ at start-up. Unset: the engraving window is not primed.
struct ApiGeomHooks {
  void (*primeEngravingWindow)() = nullptr;
  // The interrogation groups of the outside modules' windows 234 to 333. Unset: no window is
  // open (-3).
  int32_t (*addInterrogGroupWindow)(int32_t window, int32_t group, intptr_t handle) = nullptr;
  // The selection of every shown entity: a modal interaction running (unset: none), the palette
  // buttons brought up to date after the redraw (unset: nothing).
  bool (*modalInteraction)() = nullptr;
  void (*selectionChanged)() = nullptr;
};
void SetApiGeomHooks(const ApiGeomHooks& hooks);
const ApiGeomHooks& GetApiGeomHooks();

// The type a selection kind code stands for (0 all kinds: -2); -1 for a code outside the table.
int32_t GeoTypeOfSelKind(int32_t kind);
