#pragma once
// The hole extraction run behind the hole extraction dialog: the listed wall faces of the
// active solids that are round about the current CS's Z axis become closed loops, and the loops
// that are holes (closed, material outside, one circle within the tolerance) become 2-D circles
// of the current workgroup, as one undoable action.
#include <cstdint>

class FaceLoopSet;

// The faces of the active solids that can bound a hole, into set with their solid's CS. A solid
// takes part when its status is 0 (no free, deleted or dormant slot) and its machining byte
// (`SolidRec::selected`, the byte at 8) is set; a face when it is listed for its solid in the
// part's face selection with mark 0, its surface is round (cone or cylinder, torus, B-spline or
// revolved) and it stands square to the current CS's Z axis. False when the user stopped the
// walk (the faces added so far stay in set).
bool CollectHoleFaces(FaceLoopSet& set);

// Results of ExtractHoles.
enum : int16_t {
  kHoleExtractMade = 0,       // circles made, undo state of kind 10 pushed
  kHoleExtractStopped = -1,   // the user stopped the face walk; nothing changed
  kHoleExtractNoFaces = -2,   // no face qualified; nothing changed
  kHoleExtractNoLoops = -3,   // no loop, or none left after the filters; nothing changed
};

// The whole run with the tolerance (part units) of the loops' closure and roundness test.
int16_t ExtractHoles(double tolerance);
