#pragma once
// One-direction finish strokes: the pieces of a finish contour, ordered so that every stroke
// moves the same way in the tool's frame, written with their own leads; pieces cut against the
// contour get reversed compensation and leads built on the reversed contour.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class CPathRgn;
struct trOpInfo;

// The index of a contour feature in the contour (b 0) or in the reversed contour (b 1).
int32_t ContourIndexForStroke(int32_t b, const CFeature& f, int32_t count);

// Lead slots become NOTHING when the tool side is 2 or the leads cannot be used.
void BuildStrokeEntryLeads(int32_t index, const TPt3d& start, int32_t side, const trOpInfo& record,
                           CPath& contour, CFeature& arc, CFeature& extension, CFeature& line);
// Exit leads away from the contour's last feature are kept only when they end inside the region.
void BuildStrokeExitLeads(int32_t index, const TPt3d& end, int32_t side, const trOpInfo& record,
                          CPath& contour, CFeature& arc, CFeature& extension, CFeature& line,
                          CPathRgn& region);

// Writes the ordered pass (its features carry their contour index in their id) as strokes.
void WriteFinishStrokes(int32_t tool, int32_t b, bool xPlus, const trOpInfo& record,
                        const TPt3d& contourFirst, const TPt3d& contourLast, CPath& pass,
                        CPath& contour, CPath& output, CPathRgn& region);

// A grooving lathe tool with the record's groove finish option.
bool UseGrooveFinish(int32_t tool, const trOpInfo& record);
