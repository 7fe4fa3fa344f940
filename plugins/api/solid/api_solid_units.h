#pragma once
// A solid's modeller values (metres, the solid's own CS) and the plug-in's (part units, the
// current CS), both ways: shared by the exported and the internal interface's solid functions.
#include <cstdint>

#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"

// A modeller point of the solid in part units of the current CS.
TPt3d SolidPointOut(int32_t solid, const CBiVector& v);
// A direction of the solid's CS turned into the current CS, its length kept (unit normals).
TPt3d SolidDirectionOut(int32_t solid, const CBiVector& v);
// A derivative: scaled from metres to part units, then turned.
TPt3d SolidDerivativeOut(int32_t solid, const CBiVector& v);
// A point of the current CS in part units into the solid's CS in metres.
CBiPoint SolidPointIn(int32_t solid, const TPt3d& p);
// A direction of the current CS into the solid's CS, its length kept.
CBiVector SolidDirectionIn(int32_t solid, const TPt3d& v);

// Boxes over facets in the current operation CS: min x, y, z, max x, y, z; empty (min 3.4e38,
// max -3.4e38) for no facets. A face of a facet body gives the box of the whole body.
void FaceFacetBoxInOpCS(int32_t solid, const CBiBody& body, const CBiFace& face, double box[6]);
void EdgeFacetBoxInOpCS(int32_t solid, const CBiEdge& edge, double box[6]);
