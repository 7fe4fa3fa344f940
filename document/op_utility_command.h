#pragma once
// The command a lathe utility operation carries (its utility data): the command type, its
// second number and, for type 14, the machine mode it switches to.
#include <cstdint>

struct OpUtilityCommand {
  int32_t type = 0;
  int32_t number = 0;
  int32_t machineMode = 0;
};

// The command of a lathe utility operation; false when the operation carries none. Lathe
// utility operations keep no command record yet, so every operation answers false.
bool GetOpUtilityCommand(int16_t op, OpUtilityCommand& out);
// The same for a process of the process list.
bool GetProcessUtilityCommand(int16_t process, OpUtilityCommand& out);
