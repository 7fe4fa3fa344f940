#pragma once
// What the internal interface's part utilities reach in the shell: the part-information defaults
// the work-from-solids preference starts from. The shell fills it at start-up; unset, the
// preference starts on with zero values, as a new defaults record has it.
#include "document/part_file.h"

struct PartUtilityHooks {
  // The part-information defaults of the run into out; reload: read them again for the part's
  // units first.
  void (*defaultPartInfo)(trPartInfo* out, bool reload) = nullptr;
  // A preference set through the interface kept in the defaults for the next run.
  void (*storeWorkFromSolids)(uint8_t mode, const double values[4]) = nullptr;
};
void SetPartUtilityHooks(const PartUtilityHooks& hooks);
const PartUtilityHooks& GetPartUtilityHooks();

// The preference's mode is not 0 (the process dialogs take the program's tolerances).
bool WorkFromSolidsPrefOn();
// Tests: the preference taken from the defaults again at its next use.
void ResetPartUtilities();
