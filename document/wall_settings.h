#pragma once
// The wall settings of processes and operation records that the wall-profile code reads: the
// wall mode and value of mill contours and pocketing pockets, and which way a profile must run.
#include <cstdint>

class CPath;
struct trOpInfo;

// Some complete process is a mill contour, or a mill pocket whose pocket mode is not 2, with
// wall mode 1 or 2.
bool AnyProcessUsesWallMode();
// The wall mode (resp. wall value) of the current process when it is a mill contour or a mill
// pocket of pocket mode 1 or 3; else 0.
int16_t GetCurProcWallMode();
int16_t GetCurProcWallValue();
// Reverses profile when (the record's first wall flag is 0) xor (the profile runs towards +x)
// xor (its second wall flag is 0) xor (not rising).
void OrientWallProfile(const trOpInfo& info, bool rising, CPath& profile);
