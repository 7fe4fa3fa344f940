#pragma once
// Chains of solid edges as toolpath shapes: each chain follows the edges of a set from vertex
// to vertex, in the direction a chosen neighbouring face gives them, and becomes one shape of a
// path region. Three small interfaces let callers choose the orienting face, change each
// element and change each finished chain.
#include <cstdint>
#include <set>

#include "solids/bi/body_interface.h"

class CFeature;
class CPath;
class CPathRgn;

// The face that orients the chain starting at an edge.
class COrientingFace {
 public:
  virtual CBiFace face_for(const CBiEdge& edge) const = 0;
  virtual ~COrientingFace() = default;
};

// Changes the element made from an edge before it is appended.
class CFeatMod {
 public:
  virtual void modify(const CBiEdge& edge, CFeature& f) const = 0;
  virtual ~CFeatMod() = default;
};

// Changes a finished chain before it becomes a shape.
class CPathMod {
 public:
  virtual void modify(CPath& path) const = 0;
  virtual ~CPathMod() = default;
};

// The face of an edge that does not look along the up direction: face 0, or face 1 when the
// edge has two faces and face 0 is a plane facing up. An edge without a face gives no face.
class CUpFace : public COrientingFace {
 public:
  explicit CUpFace(const CBiVector& up) : up_(up) {}
  CBiFace face_for(const CBiEdge& edge) const override;
  const CBiVector& up() const { return up_; }

 private:
  CBiVector up_;
};

// Gives every element the reference (mark of the edge's CUpFace face, 13), 0 for a face
// without a mark.
class CUpFaceRefSetter : public CFeatMod {
 public:
  explicit CUpFaceRefSetter(const CBiVector& up) : up_(up) {}
  void modify(const CBiEdge& edge, CFeature& f) const override;

 private:
  CBiVector up_;
};

// The shadow-body builder's face: face 0 for an edge with one face or whose face 0 is
// selected, face 1 otherwise; no face for an edge without faces.
class CSelectedFace : public COrientingFace {
 public:
  CBiFace face_for(const CBiEdge& edge) const override;
};

// The outline's and the shadow-body builder's chain change: every element at the height; with a
// tolerance above 0, the path's splines simplified within 0.45 x the tolerance.
class CSimplifyPath : public CPathMod {
 public:
  CSimplifyPath(double height, double tolerance) : height_(height), tolerance_(tolerance) {}
  void modify(CPath& path) const override;

 private:
  double height_;
  double tolerance_;
};

// Every SPLINE element of the path replaced by simpler elements within t: its knots thinned by
// the modeller within 0.1 x t, then split into lines and arcs, and the pieces that stay curves
// segmented into straight elements within t. Other elements are kept as they are.
void SimplifyPathSplines(CPath& path, double t);

using EdgeIdSet = std::set<uint64_t>;

// The ids of the body's valid edges that the modeller marks as selected (the set emptied first).
void CollectSelectedEdges(const CBiBody& body, EdgeIdSet& edges);
// Chains until the set is empty, one shape each (oriented by the face, elements changed by
// featMod, chains by pathMod, either may be null).
void EdgeSetToRegion(EdgeIdSet& edges, const CBiBody& body, int16_t solidCS, int16_t targetCS,
                     int extractFlag, const COrientingFace& orienting, const CFeatMod* featMod,
                     const CPathMod* pathMod, CPathRgn& region);
// One chain from the edge with id start into path, the ids it uses taken out of the set.
void BuildEdgeChain(uint64_t start, EdgeIdSet& edges, const CBiBody& body, int16_t solidCS,
                    int16_t targetCS, int extractFlag, const COrientingFace& orienting,
                    const CFeatMod* featMod, CPath& path);
// The profile of the selected edges of a solid (a slice's section edges): chains oriented by
// the face that does not look along the target's -Z, the region's height that of its first
// point, its shapes oriented. setRefs: every element gets the up face's mark as reference.
void UpFaceEdgeRegion(int32_t solid, CPathRgn& region, int16_t targetCS, bool setRefs, int extractFlag);
// The same chains with every element at its own height, for edges that do not lie in one plane
// square to the target's Z (the section of a solid by a cylinder).
void UpFaceEdgeLoops(int32_t solid, CPathRgn& region, int16_t targetCS, bool setRefs, int extractFlag);
// A plane face whose normal (against its surface for a reversed face) lies within 0.99995 of
// the direction in dot product.
bool IsUpFace(const CBiFace& face, const CBiVector& direction);
// True when the face uses the edge against its own direction; false when the edge is not its.
bool EdgeReversedInFace(const CBiEdge& edge, const CBiFace& face);
