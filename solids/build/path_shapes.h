#pragma once
// Path features handed to the solid modeller as the edges of one shape of the shape list being
// built (between BiShapeListBegin and BiShapeListEnd): lines as lines, arcs as circular edges,
// every other motion feature as the chords of its steps within the geometric tolerance. The
// features are in the current coordinate system; the edges go to the modeller in coordinate
// system cs, in metres.
#include <cstdint>

class CLoopReader;

// BiShapeBegin, one edge per line or arc (or per chord), BiShapeEnd. option: the shape's
// modeller option, 16 bits (kept for the modeller; the edges do not depend on it). The number of
// edges passed, or -1 when the modeller refused one (the shape is ended all the same).
int32_t PathToModellerShapes(CLoopReader& reader, int32_t option, int16_t cs);
