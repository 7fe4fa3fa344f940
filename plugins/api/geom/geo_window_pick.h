#pragma once
// The geometry window as plug-ins reach it at a point: a screen point taken into the window's own
// coordinates, and the window's pick and interrogation click, which belong to the shell (app/)
// and are handed over at start-up.
#include <cstdint>

#include "geometry/georef.h"
#include "platform/quickdraw.h"

struct ApiGeoWindowHooks {
  // The window's single pick at a local point that changes nothing: query and context widen the
  // kinds as the window's own click flags do, solids lets faces and edges be hit. The entity and,
  // for a solid, the low word of the face or edge id hit (0: the solid as a whole). Unset:
  // nothing is hit.
  bool (*pickAt)(Point local, bool query, bool context, bool solids, GeoRef* out, int32_t* sub) = nullptr;
  // The interrogation click at a local point: the entity picked there, when there is one, handed
  // to the focused field of the front window, the group with it when shift is held. Whether
  // something was picked. Unset: nothing is.
  bool (*interrogateAt)(Point local, bool shift) = nullptr;
};
void SetApiGeoWindowHooks(const ApiGeoWindowHooks& hooks);
const ApiGeoWindowHooks& GetApiGeoWindowHooks();

// A screen (global) point over the visible geometry window's content with no other window over
// it there: the point in the window's local coordinates. False anywhere else (the menu bar, the
// desk, another window in front, or no geometry window).
bool GeoWindowPointOf(Point global, Point* local);
// A plug-in's screen coordinates as a point; false when either lies outside 16 bits, where no
// window can be.
bool ScreenPointOf(int32_t x, int32_t y, Point* global);
