#pragma once
// The free ends of the selected chain, the joining of coincident chain ends and the cutting of an
// entity's joins, as the transforms use them: a row of moved copies of an open chain is joined
// end to end, and a moved selection lets go of the geometry that stays behind.
#include "geometry/georef.h"

// The first two selected points (in slot order) that end exactly one entity: both of their
// connections name the same entity. kNoGeoRef for each one not found.
void FindSelectedChainEnds(GeoRef* first, GeoRef* second);

// Each of the pairs (a1, b1), (a1, b2), (a2, b1), (a2, b2) whose points both exist and lie within
// the geometry tolerance of each other in X, Y and Z is merged: the second point's entity is
// joined to the first point instead and the second point is deleted (its reference becomes
// kNoGeoRef). With select, the deleted point leaves the selection and the kept one joins it.
void JoinCoincidentChainEnds(GeoRef& a1, GeoRef& a2, GeoRef& b1, GeoRef& b2, bool select);

// Cuts every join of ref: an edge lets go of the points at its ends (and they of it); a point
// lets go of the entities it joins (and they of it). Annotations and unjoined entities are left.
void DisconnectGeo(const GeoRef& ref);
