#pragma once
// The direction setting of an operation record and the option bytes of contour
// shape ordering.
#include <cstdint>

struct trOpInfo;

// The special drill cycles' milling direction, the cut direction of drill, contour and pocket
// records, 0 or 1 for surfaces, else 2; 0 and 1 exchanged when the mill tool turns the other way.
int32_t GetOpInfoSetting(const trOpInfo& info, int32_t tool);

// Option bytes of contour records by their plug-in parameter code (163 straight links between
// levels, 184 shapes by column); 0 for any other code.
int32_t GetOpInfoOptionByte(const trOpInfo& info, int32_t code);

// The spindle direction of a mill tool (0 the usual one), answered by the tool layer. Without
// it every tool turns the usual way.
void SetToolSpindleDirQuery(int32_t (*query)(int32_t tool));
