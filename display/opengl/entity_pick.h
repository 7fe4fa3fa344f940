#pragma once
// The entities under a point of the geometry window, for the pre-selection highlight: geometry
// entities of the current workgroup and the solids (with the face that shows) under the cursor,
// each picker chosen by a bit of the class mask.
//
// Geometry entities are found by drawing each one, as the window draws it, into a scratch port
// clipped to the aperture square around the point: an entity that changes a pixel of the square
// lies under the point. Solids are asked of OpenGL (the selection buffer, then the visible face).
#include "geometry/georef.h"
#include "platform/quickdraw.h"

#include <cstdint>
#include <vector>

// Class mask bits of the pickers.
enum : uint32_t {
  kPickPoints = 0x1,
  kPickLines = 0x2,
  kPickCircles = 0x4,
  kPickCurves = 0x8,
  kPickGeometry = 0xFF,  // the low byte: the geometry kinds
  kPickSolidBodies = 0x10,
  kPickSolidFaces = 0x20,
  kPickSolidEdges = 0x40,
  kPickSolids = 0x80,
  kPickDimensions = 0x100,
  kPickTexts = 0x200,
};

struct EntityPick {
  GeoRef ref = kNoGeoRef;
  int64_t subTag = -1;  // the face's tag of a picked solid; -1 none
};

// The records of the entities under `local` (the geometry window's local coordinates), geometry
// entities first, in slot order, then the dimensions and texts shown (slots from 1), then with edges asked the edge nearest the point of a face that
// shows there, then the solids nearest first (each with the face that shows). The two flags are the caller's
// (1, 1) and change nothing here. The count of records.
int32_t PickEntitiesAtPoint(std::vector<EntityPick>* out, Point local, bool flag1, bool flag2, uint32_t mask);
// The half size of the aperture square (pixels).
int32_t PickApertureHalfSize();
