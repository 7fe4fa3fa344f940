#pragma once
// Flat cells split for the painter's order of the cut-part render: a cell that is not convex is
// cut into convex pieces, ordered back to front for the view of a coordinate system.
#include <cstdint>

#include "tools/profiles/profile_cells.h"

// Appends to out the cell itself, marked single, when it is convex; otherwise its convex pieces
// (closed, single, with the cell's flags), farthest along the view direction of cs first, a
// piece hidden behind another before it. cs 0, or a view straight at the cell's plane, keeps
// the order of the split.
void SplitCellForDepth(const CellRef& cell, int16_t cs, CellList& out);
