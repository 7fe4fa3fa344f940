#pragma once
// The machine definition's lists as plug-ins read them. Declared for plug-ins in
// plugins/api/qv_plugin.h.
#include <cstdint>

extern "C" {
// The coolant at index (0 to the count - 1): its code and its name, at most 63 characters and a
// NUL; a coolant without a name reads as the program's name for its code. -1 without a part,
// -2 for an index outside the list.
int32_t qv_GetMTKCoolant(int32_t index, int32_t* code, char* name);
}
