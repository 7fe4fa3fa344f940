#pragma once
// The pass settings of a process (the rotary positioning block of its record) as the current
// machine allows them.
#include <cstdint>

struct trOpInfo;

constexpr int32_t kPassSettingsBlockSize = 22;

// The current machine can position the part about a rotary axis for a pass: a lathe with a C
// axis, or a mill whose first rotary axis of work piece 1 lies along X, Y or Z. Computed once
// per machine: the answer is cached with the machine queries and dropped whenever another
// machine definition becomes current.
bool CurMachineCapability();

// Copies the record's 22-byte pass-settings block (+496 for records of kind 4, +426 for the
// others) into out; its first byte, the switch, is cleared when the machine lacks the
// capability. A null out copies nothing.
void GetPassSettingsBlock(uint8_t* out22, const trOpInfo& info);
