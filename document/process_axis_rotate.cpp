/*
 * Reads and writes the rotary block of a process through a copy of its whole information record,
 * and takes the machine's permission from a replaceable hook. A write also saves the record as the
 * defaults of the process's kind.
 */
#include "document/process_axis_rotate.h"

#include "document/defaults/process_sections.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"

namespace {
AxisRotateHooks gHooks;
}  // namespace

void SetAxisRotateHooks(const AxisRotateHooks& hooks) { gHooks = hooks; }

bool MachineAllowsAxisRotation() {
  return gHooks.machineAllowsRotation ? gHooks.machineAllowsRotation() : MachineHasRotaryAxis();
}

int16_t MillDefaultsSection(int32_t kind) {
  if (kind >= 0 && kind <= 3) return int16_t(kind);
  return kind == 4 ? int16_t(17) : int16_t(-1);
}

AxisRotateBlock ReadAxisRotateBlock(AxisRotateBlock* out, int16_t process) {
  AxisRotateBlock b{0, 0, 0, 0, 0};
  if (GetProcessStatus(process) != 0) {
    b = OpInfoMill::GetRotary(ProcessOpInfo(process));
    // Only the flag of the returned copy is cleared: the other fields read as stored, and the
    // process's record stays untouched.
    if (!MachineAllowsAxisRotation()) b.flag = 0;
  }
  if (out) *out = b;
  return b;
}

void WriteAxisRotateBlock(int16_t process, const AxisRotateBlock& block) {
  if (GetProcessStatus(process) == 0 || GetProcessMachineType(process) != 0) return;
  trOpInfo info = ProcessOpInfo(process);
  OpInfoMill::SetRotary(info, block);
  SetProcessOpInfo(process, info);
  const int16_t section = MillDefaultsSection(GetMProcessType(process));
  if (section >= 0) SaveProcessDefaults(info, section);
}
