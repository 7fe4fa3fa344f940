#pragma once
// Commands that write axis words of the link between operations, the arc-centre words forced or
// modal, rotary axis labels and values, and that set the rotary axes' output offsets.
#include <cstdint>

void RegisterAxisWordCommandBuiltins();
