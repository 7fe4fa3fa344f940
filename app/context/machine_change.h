#pragma once
// Choosing another machine from the shell: the machine of a machine-list index is loaded
// (SelectMachine: MakeMachineCurrent, then AfterMachineChange's program-wide refresh) and what
// depends on the machine around it is closed, told, rebuilt and checked, in a fixed order.
#include <cstdint>

// The steps that reach subsystems the shell does not hold. Unset: the transfer device is never in
// part-convert mode and the machine-model module is not run; the CAM palette is re-created as the
// actions palette's item 4 says; the other steps do nothing. `step` hears each step's name as it
// runs (tests follow the order through it).
struct MachineSwitchHooks {
  bool (*partConvertMode)() = nullptr;                // the transfer device's part-convert mode
  bool (*modelPartSetUp)(int32_t index) = nullptr;    // "QSXPartSetUp" for the new machine; true when it ran
  void (*modelPartConvert)() = nullptr;               // "QSXPartConvert"
  // The cut-part render caches and the machine flow names (the work-piece data is rebuilt with
  // the definition the load puts in).
  void (*resetMachineCaches)() = nullptr;
  void (*rebuildIteratorData)() = nullptr;            // the program iterator's data
  void (*recreateCAMPalette)() = nullptr;
  void (*updateDisplayToolbar)() = nullptr;
  void (*viewNormalAndFit)() = nullptr;               // view normal to the CS, zoom to fit
  void (*rebuildMachineAxisDisplay)() = nullptr;
  // The operations and tools checked against the new machine; the first problem is alerted.
  void (*checkPartAgainstMachine)() = nullptr;
  void (*step)(const char* name) = nullptr;
};
void SetMachineSwitchHooks(const MachineSwitchHooks& hooks);
const MachineSwitchHooks& GetMachineSwitchHooks();

// 0 when the machine could not be loaded, else 1. The part is checked against the machine and
// the lists redrawn only while a part is open.
int16_t SetCurrentMachine(int32_t index);

// Plug-in API: 0 when the machine of that list index became current, else -1.
int32_t qv_SetCurrentMTK(int32_t index);
