#pragma once
// After the offset level loop: the rings of a level that was cut into pieces still name the whole
// ring as their parent. The parent transitions of the deeper levels are moved to the pieces the
// child rings really touch, so that the walks step from a ring into the right piece.
#include "toolpaths/pocket/offset_levels.h"

class trPockShapes;

void RelinkToSplitPieces(trPockShapes& set, LinkSplitMap& splits);
