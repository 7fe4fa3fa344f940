#pragma once
// Whether a shape record still describes one connected run of part geometry: the test the drive
// curves of the surfacing runs pass before they are turned into paths.
#include "pathdata/regions/selected_shapes.h"

// With reResolve, the start and end entities are first found again at the shape's start and end
// points (those recorded are kept while the points still lie on them); false when either is gone.
// Then true when the shape starts and ends on one entity and says so (endsOnFirst), when the
// joins walked from the start entity, through the join the shape leaves it by (nextGeo), reach
// the end entity, or, for a lone entity without a join to leave by, when it is a circle or a
// closed curve.
bool IsShapeConnected(trShapeRec& rec, bool reResolve);
