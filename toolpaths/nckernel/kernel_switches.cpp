#include "toolpaths/nckernel/kernel_switches.h"

uint8_t IsDebugSwitchOn(const DebugSwitches& record, int32_t n) {
  return record.found ? GetDebugSwitch(record, n) : uint8_t{0};
}

bool GetDebugSwitchValue(const DebugSwitches& record, int32_t n, int32_t* value) {
  return record.found != 0 && GetDebugValue(record, n, value);
}
