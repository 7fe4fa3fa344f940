#pragma once
// Developer switches looked up by their keyword, for the loop passes that read many of them.
// Outside debug mode every answer is false.
#include <cstdint>

// The table index of the keyword, -1 when the table has none of that name.
int32_t NC_SwitchIndex(const char* keyword);
// The keyword's switch is on.
bool NC_SwitchOn(const char* keyword);
