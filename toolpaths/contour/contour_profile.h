#pragma once
// The wall profiles of the profile contour modes: a path in the XY plane whose x is the sideways
// offset of the tool from the chain and whose y is the height over the profile Z shift.
#include <cstdint>

class CPath;
struct trOpInfo;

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

// How a profile level is joined to the one before: 0 without depth links; with levels from the
// profile 2 when exactly one of "the offset grew" (change > -tolerance) and "the depth of each
// cut is positive" holds, else 1; otherwise 1 when the offset grew and 2 when it shrank.
int ProfileLinkMode(bool depthLink, bool levelsFromProfile, double offsetChange, double cutDepth);
