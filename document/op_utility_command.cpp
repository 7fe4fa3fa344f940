#include "document/op_utility_command.h"

bool GetOpUtilityCommand(int16_t, OpUtilityCommand&) { return false; }
bool GetProcessUtilityCommand(int16_t, OpUtilityCommand&) { return false; }
