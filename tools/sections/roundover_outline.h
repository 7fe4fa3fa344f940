#pragma once
// The outline of a round-over mill tool (kind 18) for the tool-holder preview: half of the
// tool's silhouette, X the distance from the tool axis and Y the height above the tip, from the
// shank's top down to the tip. Shank and shoulder elements carry attribute nibble 0 = 1, the
// cutting part 0.
#include <cstdint>

class CPath;

// Appends the outline elements of tool to path (nothing without a round-over tool's values:
// every dimension then reads 0 and only the zero-length arc is written).
void BuildRoundOverOutline(int32_t tool, CPath& path);
