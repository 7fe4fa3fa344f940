#pragma once
// The drawing matrices that place the part's geometry as a machine tree holds it: what the
// geometry-alone redraw of the internal interface draws each CS through at a machine state.
#include <cstdint>
#include <vector>

#include "pathdata/steppers/mach_tree.h"
#include "platform/vecmat.h"

// One matrix per work piece 1..wpCount (index 0 unused, the identity), for the tree's axis values
// as they stand: M_w = inverse(F_w) x T x F_w for a work piece with a part node (kind 7, id w) of
// frame F_w, T the move by minus the reference point; the identity for the others. The reference
// point is the translation of work piece 1's part node with its stock's lowest Z added when
// work piece 1 spins the part in a guide bushing, else the translation of the work-piece node of
// work piece 1 (kind 3, id 1); the origin when that node is missing. A null tree gives identities.
std::vector<trMatrix> MachineStateFrames(const MachTree::NodePtr& tree, int32_t wpCount);
