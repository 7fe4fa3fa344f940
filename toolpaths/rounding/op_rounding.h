#pragma once
// Corner rounding of an operation's finished passes, as its information record asks: a switch
// and a radius, one pair in lathe contour and rough records, one in mill contour and pocket
// records. Paths and region sets are replaced only once their rounded copy is complete.
#include <cstdint>

class CPath;
struct CRgnContainer;
struct trOpInfo;

// Lathe kinds 0 and 1 and mill kinds 1 and 2 read their switch; every other record counts as
// switched on.
bool RoundingSwitch(const trOpInfo& info);
// The radius of the lathe pair in lathe records, of the mill pair in mill records; 0 in records
// of no machine.
double GetCornerRadius(const trOpInfo& info);
// The switch is on and the radius is above xAccuracy.
bool RoundingOn(const trOpInfo& info);
// With rounding on, side not 2 and a path holding motion, the path becomes its rounded chain.
// False when nothing was changed (or the scratch path could not be made).
bool RoundOpPathCorners(const trOpInfo& info, int32_t side, CPath& path);
// With rounding on, side not 2 and a set holding regions, *set becomes a new set of the rounded
// regions, in order (the old one is closed). False when nothing was changed.
bool RoundOpRegionCorners(const trOpInfo& info, int32_t side, CRgnContainer** set);
