#pragma once
// The sweep: section curves (the geometry selection) carried along one rail, or between two
// rails, into a sheet, or in solid mode a solid capped at both ends. The rails come from the
// sweep dialog's markers. One undo step recorded in the solid history; a selection that does not
// fit is refused with its alert and changes nothing.
#include <cstdint>
#include <vector>

#include "geometry/georef.h"
#include "pathdata/curves/curve_sweep.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/memory.h"
#include "platform/vecmat.h"

struct SplineSurfDef;

// One rail marker as the dialog and the history keep it: the picked entity, then where the
// marker sits on it (0 on a point; a parameter or angle on a line, circle or curve).
#pragma pack(push, 1)
struct SweepRail {
  GeoRef entity;
  double position;
};
#pragma pack(pop)
static_assert(sizeof(SweepRail) == 16);

// rails: a handle of SweepRail records (one rail, or two), or null. options->railsMode is 0
// while a one-rail sweep is built and 3 in its history step.
void SweepSections(Handle rails, SweepOptions* options, bool solid);

// ---- The steps, on curves in the current CS ---------------------------------------------------
// The rail parameter of the section: nearest its start (or, when open, its end if that is nearer);
// a section that does not touch the rail is taken where the rail crosses the section's plane, or,
// lying in no plane, where the two come closest. point and tangent (unit), when given, are the
// rail's at that parameter.
double SweepSectionParam(const Geom::Spline& rail, const Geom::Spline& section, TPt3d* point,
                         TPt3d* tangent);
// curves: the rail (and second rail), then the sections. An open rail runs from the first section
// towards the last (one section past the middle turns it round); a closed rail starts at the first
// section; the second rail starts next to the first and runs its way.
void SweepOrientRail(std::vector<Geom::Spline>& curves, bool twoRails);
// The surface through the (compatible) sections along the rail(s). False when the sections do not
// follow each other strictly along the rail or the net cannot be made.
bool SweepBuildSurface(std::vector<Geom::Spline>& curves, bool twoRails, const SweepOptions& options,
                       const TPt3d& pull, SplineSurfDef& def);
