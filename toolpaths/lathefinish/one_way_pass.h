#pragma once
// The one-direction finish pass: the finish contour is split into pieces that run up and pieces
// that run down in the tool's frame, reordered into one pass whose strokes all move the same way,
// and written by the stroke writer (or the groove writer for grooving tools).
#include <cstdint>

class CPath;
class CPathRgn;
struct trOpInfo;

// Writes the pass of contour into output; nothing for an empty contour.
void BuildOneWayFinishPass(const trOpInfo& record, int32_t tool, CPath& contour, CPath& output,
                           CPathRgn& region, bool grooveLeads);
