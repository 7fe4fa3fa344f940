#pragma once
// Lathe threading and drilling passes of one operation, written into its open toolpath.
#include <cstdint>

class CPath;
struct trOpInfo;

// geometry: the shape selected for the process (read only in geometry mode).
void CreateLatheThreadToolpath(int16_t tool, const trOpInfo& info, CPath& geometry, CPath& path);
void CreateLatheDrillToolpath(const trOpInfo& info, CPath& path);
// The custom drill cycle of operation op (cycle type 14); the cycle kind is not read.
void CreateCustomDrillToolpath(int16_t op, int32_t cycle, CPath& path);
