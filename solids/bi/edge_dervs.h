#pragma once
// Derivatives of edges, alone and in their use on a face (the curve on that face's surface),
// in metres in the solid's own coordinate system and the modeller's own parameters. Kept
// apart from body_interface.h so that the few callers do not rebuild everything that reads it.
#include "solids/bi/body_interface.h"

// The highest derivative order BiEdgeEvalDervs gives.
constexpr int kBiMaxEdgeDerivOrder = 20;

// The point and the first to n-th derivatives with respect to t: n + 1 vectors into out. 0 on
// success, else the error number (also in BiError), the output untouched: kBiErrNoSuchEntity
// for no edge (or, for the face forms, no face or an edge the face does not use),
// kBiErrBadArgument for n outside 0..kBiMaxEdgeDerivOrder, a null output or a t that is not
// finite, kBiErrNotAvailable when the modeller cannot give them.
int BiEdgeEvalDervs(const CBiEdge& edge, double t, int n, CBiVector* out);
int BiFaceEdgeEvalDervs(const CBiFace& face, const CBiEdge& edge, double t, int n, CBiVector* out);
// The parameter range of the edge's use on the face; status as above (kBiErrNotDone when the
// modeller cannot tell).
int BiFaceEdgeBounds(const CBiFace& face, const CBiEdge& edge, double* t0, double* t1);
// The parameter of the point (metres) along the edge's use on the face; status as above,
// kBiErrNotDone when the inversion fails.
int BiFaceEdgeParam(const CBiFace& face, const CBiEdge& edge, const CBiPoint& p, double* t);
