#pragma once
// The option bytes of contour shape ordering.
#include <cstdint>

struct trOpInfo;

// Option bytes of contour records by their plug-in parameter code (163 straight links between
// levels, 184 shapes by column); 0 for any other code.
int32_t GetOpInfoOptionByte(const trOpInfo& info, int32_t code);
