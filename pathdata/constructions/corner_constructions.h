#pragma once
// Corner fillets and chamfers: a corner is a point joining two entities at their ends. A fillet
// replaces it by an arc tangent to both with two new points; a chamfer by a line between two
// points at a distance from it. The entities are re-joined to the new points and the corner point
// is deleted (kept in spreadsheet-link mode).
#include <cstdint>

#include "geometry/entity_records.h"
#include "geometry/georef.h"

// Fillet/chamfer kind of the dialog: 0 fillet, 1 to 3 chamfers.
int32_t GetFilletChamferKind();
void SetFilletChamferKind(int32_t kind);

bool FilletCorner(const GeoRef& corner, double radius, bool draw);
// kind 1: x along each entity; 2: x from the corner to the chamfer line; 3: x the chamfer length.
void ChamferCorner(int32_t kind, const GeoRef& corner, double size, bool draw);
// The fillet when either entity is a curve.
bool FilletCurves(const GeoRef& corner, const GeoRef& first, const GeoRef& second, double radius,
                  bool draw);
// Creates the fillet arc of circle candidate `candidate` of the solution list and its two points;
// orientation 1: the candidate's first contact lies on `first`. Returns the two new points.
bool MakeFilletArc(int candidate, const trPoint& corner, const GeoRef& first, const GeoRef& second,
                   int orientation, bool draw, GeoRef& p1, GeoRef& p2);
// The dialog's OK over every selected point.
void FilletSelectedPoints(double radius);
void ChamferSelectedPoints(double size);
