/*
 * Tests the axis of each listed hole feature as a segment against the aperture and adds the hits
 * to the pick list until it is full for holes.
 */
#include "display/picking/hole_picks.h"

#include <cstdint>

#include "display/picking/hit_tests.h"
#include "display/picking/pick_scans.h"
#include "geometry/georef.h"
#include "toolpaths/holes/hole_tables.h"

bool PickHoleFeatures(Point local, PickList& list) {
  const int32_t before = list.Count();
  SetPickAperture(local, -1);
  for (int32_t hole : ListHoleFeatures()) {
    if (list.IsFull(kPickKindHole)) break;
    double top[3], bottom[3];
    int32_t cs = 0;
    // The number is checked before the cast to 16 bits, which could otherwise name another system.
    if (!GetHoleAxisInWPXY(hole, top, bottom, &cs) || cs < INT16_MIN || cs > INT16_MAX) continue;
    if (!PickSegmentHit(TPt3d{bottom[0], bottom[1], bottom[2]}, TPt3d{top[0], top[1], top[2]}, int16_t(cs)))
      continue;
    list.Add(MakeEntityPick(GeoRef{hole, kGeoHole}, kPickKindHole));
  }
  return list.Count() > before;
}

void InstallHoleFeaturePicks() { SetPickSearch(0x1000, &PickHoleFeatures); }
