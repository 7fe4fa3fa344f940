#pragma once
#include <cstdint>
// The hole wizard's model joined to the shell: its start-up step, the lists and palettes it
// drives, and the group hand-over of its hole record.
void WireHoleWizard();
// The axis of the first selected hole feature in its work piece's XY CS, and that work piece,
// for the tools made from tool requests; false with no hole feature selected or one without a
// work piece.
bool FirstSelectedHoleAxis(double axis[3], int32_t* workPiece);
