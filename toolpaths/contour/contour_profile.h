#pragma once
// The wall profiles of the profile contour modes: a path in the XY plane whose x is the sideways
// offset of the tool from the chain and whose y is the height over the profile Z shift.
#include <cstdint>

#include "geometry/georef.h"

class CPath;
struct trOpInfo;

// The wall profile the profile mode follows: the entity a profile chain runs through, kept for
// the part (kNoGeoRef: none). GetProfileMarkerGeo answers false when none is kept or the entity
// is gone.
void SetProfileMarkerGeo(const GeoRef& ref);
bool GetProfileMarkerGeo(GeoRef& out);

// The chain through the marker entity as a path in the entity's coordinate system, moved so
// that its start lies at the origin and resegmented with tolerance. The selection is left as it
// was. False, out unchanged, without a marker or a chain through it.
bool BuildProfileMarkerChain(double tolerance, CPath& out);

// The profile curve of the profile mode: the marker chain run downwards from height 0 (drawn
// either way), turned so that its offset shrinks with depth whatever way it leans (unless the
// record's side settings turn it back), and offset by the corner radius plus the XY offset into
// out. zShift is the height of the chain's start; the profile Z shift becomes zShift (less the
// corner radius with equal coordinate systems) and Z top and Z bottom of info the heights of the
// offset profile's ends. False when there is no profile.
bool BuildContourProfilePath(int32_t tool, trOpInfo& info, double zShift, CPath& out);

// The height the profile routines measure profile heights from; set by the profile builders.
double ProfileZShift();
void SetProfileZShift(double z);

// The profile's value at height z (less the profile Z shift): index 0 the sideways offset, any
// other index the height of the profile point found.
double ProfileValueAtZ(int32_t index, double z, CPath& profile);

// The profile offset by distance towards the tool (the left of its downward run) into out.
// False, with out left empty, when the profile has no motion.
bool OffsetProfilePath(CPath& profile, double distance, CPath& out);

// The tapered-wall profile of the record: the top group (top set) with the XY offset, measured
// from Z top, or the bottom group with the bottom offset; zValue is the reference level of the
// taper's sideways shift. The wall runs from Z top to Z bottom; the profile is offset by the
// tool's corner radius into out. False when no profile was built.
bool BuildTaperProfilePath(int32_t tool, const trOpInfo& info, double zValue, bool top, CPath& out);

// The wall profile of a pocket or level contour from the record's parameters: the boundary walls
// (second false: the first taper group with the first wall allowance) or the island walls
// (second: the second group with the second allowance), for the process's tool; baseZ is the
// reference level of the taper's sideways shift. Building the boundary profile also sets the
// profile Z shift. False, out left empty, when the wall has no height.
bool BuildWallProfile(int16_t process, const trOpInfo& info, double baseZ, bool second, CPath& out);

// The wall profile of wall mode 1 from the profile shape the part keeps for it. False, out left
// empty, when there is no such shape.
bool BuildShapeWallProfile(int32_t tool, const trOpInfo& info, double baseZ, CPath& out);

// The sideways offset of a wall profile at height z.
double ProfileOffsetAt(CPath& profile, double z);

// The next level of a profile that runs down from its top (the profile builders set the
// profile Z shift): a point about the record's profile level step further along the wall and
// its fillets (the level lines out to the far ends give none), walked downwards when topDown,
// upwards otherwise; first starts the walk again. The start of each new piece counts as a level
// too, except for the very first one with equal operation and path coordinate systems (in the
// profile mode also only with a corner radius below 5e-5). Stores the level's Z (profile Z
// shift + height) as the record's Z bottom and its sideways offset in offset. False, nothing
// changed, when no level is left.
bool NextProfileLevel(int32_t tool, CPath& profile, bool first, bool topDown, trOpInfo& info,
                      double& offset);

// How a profile level is joined to the one before: 0 without depth links; with levels from the
// profile 2 when exactly one of "the offset grew" (change > -tolerance) and "the depth of each
// cut is positive" holds, else 1; otherwise 1 when the offset grew and 2 when it shrank.
int ProfileLinkMode(bool depthLink, bool levelsFromProfile, double offsetChange, double cutDepth);
