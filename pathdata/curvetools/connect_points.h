#pragma once
// The connect-points command: the selected point entities of the current workgroup, in selection
// order, become a chain of lines, a curve fitted through them or a curve using them as control
// points. New point entities are made at the chain's ends and junctions; the selected points stay.
#include <cstdint>
#include <vector>

#include "geometry/georef.h"
#include "platform/vecmat.h"

enum : int32_t { kConnectPolyline = 0, kConnectFitted = 1, kConnectControl = 2 };

// Opens a geometry-edit undo state and runs the mode; other modes do nothing more.
void ConnectSelectedPoints(int32_t mode, bool closed, double tolerance, int32_t parameterisation);

// The OK action of the connect-points window with the values its items hold: the three mode
// radio buttons (items 3, 4, 5), the closed box (item 9), the tolerance (item 7) and the
// parameterisation pop-up (item 10, from 1).
void ConnectPointsDialogOK(bool item3, bool item4, bool item5, bool closed, double tolerance,
                           int32_t popupValue);

// Positions of the selected point entities in the current CS, in selection order.
void CollectSelectedPoints(std::vector<TPt3d>& list);

// A joined point entity at pos (current CS) whose first reference names ref and whose second
// names it too when bothLinks (else none). kNoGeoRef when no slot could be had.
GeoRef NewPointEntity(const GeoRef& ref, const TPt3d& pos, bool bothLinks);
// A line from a's position to b's, joined to a at its start and b at its end. lineRef is the
// reference the caller reserved for it; the created line's reference is returned.
GeoRef NewLineBetweenPoints(const GeoRef& a, const GeoRef& b, const GeoRef& lineRef);

void PointsToPolyline(bool closed, double tolerance);
void PointsToFittedCurve(bool closed, double tolerance, int32_t parameterisation);
void PointsToControlCurve();

// The index after i up to which every position between lies within tolerance (plan distance)
// of the line through positions i and the result; the last index when the run reaches it.
int32_t FarthestWithinTolerance(const std::vector<TPt3d>& pts, int32_t i, double tolerance);
