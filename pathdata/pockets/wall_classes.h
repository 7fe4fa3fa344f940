#pragma once
// Wall classes of pocket shapes: the share of a shape's boundary length that runs along part
// walls (plain features) or along material (marked features), the class taken from it, and the
// operations that split mixed shapes into open pieces and extend the open sides of shapes.
#include <cstdint>
#include <vector>

#include "pathdata/pockets/pocket_shapes.h"

class CLoopReader;
class CPathRgn;

struct WallFractions {
  double plain = 1.0;
  double marked = 0.0;
};

struct WallSums {
  double total = 0;
  double plain = 0;
  double marked = 0;
};

// Marked: bit 0 of nibble 0 (with the selection fallback). Plain: not marked and bit 3 of nibble
// 0 clear. Only motion features (not DWELL) count.
bool IsMarkedWallFeature(const CFeature& f);
bool IsPlainWallFeature(const CFeature& f);
void AddFeatureToWallSums(WallSums& sums, const CFeature& f);
// {plain/total, marked/total} over the reader from its first element; {1, 0} for no length.
WallFractions MeasureWallFractions(CLoopReader& r);
// 2 above 0.999999999999, 1 below 1e-12, else 3.
int32_t WallClassOfPlainFraction(double plain);
void ClassifyShape(trShape& shape, CPath& path);
void ClassifyShapes(trShapeList& shapes, CPath& path);
// Shapes of class 3 on levels 1 and later without a feature sourced from a mixed shape take the
// class of their plain fraction again.
void ReclassifyMixedShapes(trPockShapes& set);

// The runs of a loop between its marked features: plain runs (each feature getting nibble 4 = 1
// when stamp is set) and marked runs, each as a new temporary path appended to pieces, as asked.
// A loop without marked features gives no piece.
void SplitLoopAtMarks(std::vector<CPath>& pieces, CPath& loop, bool stamp, bool keep_plain, bool keep_marked);
// Shapes of class 3 become class 1 (every feature marked) and their plain runs become closed
// there-and-back pieces of class 2 at the back of the list. False when no shape is of class 3.
bool SplitMixedShapes(trPockShapes& set, CPathRgn* region, int32_t tool, double distance, bool with_region);
// The open sides (Trim, class 2 sources) of the level-1 shapes as run shapes, each extended by
// distance at both ends along the neighbouring walls.
void ExtendOpenSides(trPockShapes& set, double distance);

// Refreshes a shape's cached data from its features (box, wall fractions, centroid); the wall
// class is kept.
void UpdatePocketShape(trShape& shape, CPath& path);
// Nesting of the shapes not nested yet (parity 3), origins of shapes without one, level 0 when
// the set has no level, and every shape's in-use int set to 1.
void FinishPocketShapes(trPockShapes& set);
// The approach link between a crossing on an inner-set element and the matching outer-set
// element: from the matched element's point nearest the crossing to the crossing itself, so that
// the link runs from outside the material to where the cut enters it (reversed, out again).
void PocketLinkEnds(const CFeature& matched, const TPt3d& crossing, TPt3d& start, TPt3d& end);
