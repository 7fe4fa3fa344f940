// The creation defaults; the entity-creation layer takes this file over with the spreadsheet
// flag and the plane primitives' angle helper.
#include "geometry/entity_creation.h"

#include "geometry/coord_systems.h"

#include <cmath>

// Leaves x, y, z and reserved86 as they were, so the caller supplies the coordinates. An angle
// stored earlier with SetPointAngle is lost here, because ref2 is overwritten.
void InitPointRec(trPoint& rec, int32_t joined, int32_t kind, const GeoRef& ref1,
                  const GeoRef& ref2) {
  rec.joined = joined;
  rec.status = kGeoLive;
  rec.selected = 0;
  rec.reserved28 = -1;
  rec.reserved35 = -1;
  rec.reserved37 = 0;
  rec.cs = GetCurCS();
  rec.sheet = 0;
  rec.attr = kAttrCut;
  rec.colour = 0;
  rec.attrSet = -1;
  rec.kind = kind;
  rec.reserved52 = 0;
  rec.extra[0] = kNoGeoRef;
  rec.extra[1] = kNoGeoRef;
  rec.ref1 = ref1;
  rec.ref2 = ref2;
}

// start and end must be filled before the call, since the angle is derived from them.
void InitLineRec(trLine& rec, uint8_t joined, int32_t kind, const GeoRef& startJoin,
                 const GeoRef& endJoin, const GeoRef& ref3, const GeoRef& ref4) {
  double a = std::atan2(rec.end[1] - rec.start[1], rec.end[0] - rec.start[0]) * 180.0 / M_PI;
  // atan2 gives -180 to 180 degrees: a line from (0,0) to (0,-5) yields -90 and is stored as 270.
  if (a < 0) a += 360.0;
  // A tiny negative angle can round to exactly 360 after the addition; this keeps the result below
  // 360.
  if (a >= 360.0) a -= 360.0;
  rec.angle = a;
  rec.joined = joined;
  rec.feed = 1;
  rec.join1 = startJoin;
  rec.join2 = endJoin;
  rec.status = kGeoLive;
  rec.selected = 0;
  rec.cs = GetCurCS();
  rec.sheet = 0;
  rec.attr = kAttrCut;
  rec.colour = 0;
  rec.attrSet = -1;
  rec.kind = kind;
  rec.reserved95 = 0;
  rec.cref[0] = kNoGeoRef;
  rec.cref[1] = kNoGeoRef;
  rec.cref[2] = ref3;
  rec.cref[3] = ref4;
}
