#pragma once
// Checks the exported functions share before they reach the services behind them.
#include <cstdint>

// -1 for the custom menu numbers plug-ins may not change (14, 15, 19, 20, 22 and 24 to 41),
// 0 for every other number: the exported custom-menu functions give -1 for a refused number
// before the custom menu manager sees it.
int32_t IsRefusedCustomMenuNumber(int32_t number);

// A lathe operation (machine type 1) above 0 with a tool and a generated toolpath.
bool IsLatheOpWithPath(int16_t op);
