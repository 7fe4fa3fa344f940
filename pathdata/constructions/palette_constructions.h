#pragma once
// The construction palette's dispatch and the constructions that read entities as toolpath
// elements or curves: points at typed coordinates (through the wrap of the current CS),
// intersection points of any two entities, mid points, and the circle through or tangent to three
// entities.
#include <cstdint>
#include <vector>

#include "geometry/georef.h"
#include "platform/vecmat.h"

// Runs the construction of the current palette state, then clears the geometry selection, selects
// the next input field and shows point entities after the point modes.
void DoConstruction();

GeoRef ConstructPointXYZ();                    // state 0
void ConstructLineLineIntersection();          // state 4
void ConstructLineCircleIntersection();        // state 5
void ConstructCircleCircleIntersection();      // state 6
void ConstructEntityIntersection();            // states 36 to 38
void ConstructMidPoint();                      // state 39
void ConstructCircleThreeEntities();           // states 22 and 23
// The intersection point makers with their two references given (the intersect command).
void MakeIntersectionPoints(int32_t state, const GeoRef& a, const GeoRef& b);

// Every intersection position of two entities in the current CS (emptied first). Nothing for an
// invalid reference or a point.
void IntersectEntities(const GeoRef& a, const GeoRef& b, std::vector<TPt3d>& out);
