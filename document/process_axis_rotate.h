#pragma once
// The rotation of a mill process about the machine's rotary axis: the 22-byte block of its
// information record (at 426, at 496 in surface records): rotation on (16-bit), angle in degrees,
// a reserved 16-bit word, count and step. The process option dialogs read and write it here.
#include <cstdint>

#include "document/op_info.h"

using AxisRotateBlock = RotaryPositioning;

struct AxisRotateHooks {
  // The machine allows the rotation (its axis test); unset: it does when it has a rotary axis.
  bool (*machineAllowsRotation)() = nullptr;
};
void SetAxisRotateHooks(const AxisRotateHooks& hooks);
bool MachineAllowsAxisRotation();

// The process defaults section of a mill process kind: 0 to 3 their own, 17 for surfaces (4);
// -1 for other kinds.
int16_t MillDefaultsSection(int32_t kind);

// The block of the process (at its kind's place), copied into `out` when given; the rotation
// reads off when the machine does not allow it. A process of status 0 gives a zeroed block.
AxisRotateBlock ReadAxisRotateBlock(AxisRotateBlock* out, int16_t process);
// The block into the process's record and the record saved as the defaults of its kind.
// Nothing for a process of status 0 or one that is not a mill process.
void WriteAxisRotateBlock(int16_t process, const AxisRotateBlock& block);
