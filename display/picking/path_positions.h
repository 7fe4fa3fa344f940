#pragma once
// The toolpath positions of one operation under a point of the geometry window: each element of
// the operation's stored toolpath that moves the tool and passes within the pick aperture of the
// point, with the parameter of its point nearest to the pick point on the screen. The utility
// tools' drop takes its candidates from here.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"
#include "tools/utility/utool_place.h"

// local: the point in the geometry window's coordinates. The elements in path order; false when
// none passes there (or op has no stored toolpath). The path is taken as the tools stand on it:
// in the CS of UToolOpCS, mirrored about Y = 0 when the operation's cut direction matches its
// tool's.
bool GetPathPositionsAt(Point local, int16_t op, std::vector<UToolPathPos>* out);

// p in cs on the screen of the geometry window's current view (false: off the drawable range);
// the display CS is put back as it was.
bool ProjectToGeoScreen(const TPt3d& p, int16_t cs, double* h, double* v);

// The utility tools' screen side (tools/utility/utool_place.h) from the two above.
void InstallUToolScreenHooks();
