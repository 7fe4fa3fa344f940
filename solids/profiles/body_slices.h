#pragma once
// Body slicing: a solid cut by XY planes of a coordinate system at a list of depths, the edges
// of each cut chained into closed loops of toolpath elements, one region per depth in a region
// set. The edge conversion here (EdgeToPath, SplineToPath) is the one the contour section loops
// use as well; the chaining works on section edges already converted, so that a table of them
// can be chained without a modeller.
#include <cstdint>
#include <vector>

#include "pathdata/elements/feature.h"
#include "platform/vecmat.h"

class CBiEdge;
class CPath;
class CPathRgn;
class CUiEdge;
struct CRgnContainer;
namespace Geom {
class Spline;
}

// The neutral edge as elements appended to path, from the solid's CS into toCS: attribute
// nibble 0 set to mark, reversed when asked; a SPLINE goes through SplineToPath. False (nothing
// appended) for a null edge or one whose curve does not convert.
bool EdgeToPath(const CUiEdge* edge, CPath& path, int16_t fromCS, int16_t toCS, bool reverse, double tolerance,
                int mark);
// The spline as LINE, arc and short segment elements within the tolerance, each with nibble 0
// set to mark; no SPLINE element is appended. Always true.
bool SplineToPath(const Geom::Spline& spline, double tolerance, CPath& path, int mark);

// One edge of a cut, converted into the target CS: its elements run from vertex 0 to vertex 1.
// Vertices are compared by identity (the modeller's ids); an edge without vertices (0 and 0)
// is a ring, a loop by itself.
struct SectionEdge {
  std::vector<CFeature> elems;
  uint64_t v0 = 0, v1 = 0;
  TPt3d p0{}, p1{};       // the vertices' points in the target CS
  bool converted = false;  // false: the edge did not convert (elems may hold a bridge line)
  bool bridged = false;    // elems is the LINE put between the vertices of an edge that failed
  uint8_t used = 0;
  // For the material side of the contour loops: the normal of the edge's first face at its
  // midpoint and that midpoint, in the target CS.
  TPt3d normal{}, mid{};
};

// The modeller edge as a section edge: extracted (CBiEdge::extract with 1) and converted by
// EdgeToPath into toCS. An edge that cannot be extracted shows the alert "GetBodySlices:
// couldn't extract edge"; one that cannot be extracted or converted but has two vertices gets a
// LINE between them in its place (logged), so that its loop still closes. extracted is false
// when the copy failed.
SectionEdge MakeSectionEdge(const CBiEdge& edge, int16_t fromCS, int16_t toCS, double tolerance, int mark,
                            bool* extracted = nullptr);
// The same from an already extracted neutral edge (null: the copy failed) and the edge's
// vertex ids and points (modeller units, the solid's CS); no alert.
SectionEdge SectionEdgeFrom(const CUiEdge* edge, uint64_t v0, uint64_t v1, const TPt3d& p0, const TPt3d& p1,
                            int16_t fromCS, int16_t toCS, double tolerance, int mark);

// A chain of section edges: its elements in order, closed when it came back to its start vertex
// (a ring, or edges that meet end to end by their vertices), and the entry it started from.
struct SectionChain {
  std::vector<CFeature> elems;
  bool closed = false;
  int32_t first = -1;
};
// Chains every edge not yet used, in list order: from the first unused edge forwards, each
// time the first unused edge whose start (taken forwards) or end (reversed) vertex is the
// chain's end; an edge without a vertex at its far end ends the chain. With turn set, a chain
// that finds no next edge is reversed once and grown from its other end.
std::vector<SectionChain> ChainSectionEdges(std::vector<SectionEdge>& edges, bool turn);

// The elements of a chain reversed in place (order and each element).
void ReverseElements(std::vector<CFeature>& elems);

// Cuts solid `solid` of the current solid group by the XY planes of cs at each depth (in the
// order given) and adds one region of direction `direction` per cut to set: its closed loops,
// oriented by nesting. A depth that cuts nothing repeats the lowest section found so far (none
// before the first). tolerance: the chord tolerance for splines.
void GetBodySlices(int32_t solid, int16_t cs, double tolerance, int32_t direction, const std::vector<double>& depths,
                   CRgnContainer& set);
