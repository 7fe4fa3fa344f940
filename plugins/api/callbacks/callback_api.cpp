// Registrations of plug-in procedures that the registries of the services and the simulation
// bridge keep: the machine-simulation slot (handed out to the simulation module, never called
// by the program).
#include "plugins/api/qv_plugin.h"

extern "C" {

int32_t qv_SetMachineSimCallBack(int32_t type, void* proc) {
  // One slot, under type 0: any other type leaves what is stored.
  if (type != 0) return -1;
  return SetMachineSimCallback(0, proc);
}

}  // extern "C"
