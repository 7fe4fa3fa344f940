#pragma once
// Reworking a finished mill toolpath: repeating it as depth passes joined by retract links,
// shifting it by the bottom stock allowance, and ramping a path down along its length.
#include <cstdint>
#include <vector>

class CPath;
struct trOpInfo;

// P rewritten to descend linearly along its length from z0 by drop in all. A path without
// length stays at z0.
void RampPathZ(CPath& path, double z0, double drop);

// P repeated as the record's number of depth passes, each step lower, the source's retract
// blocks replaced by new links and each pass joined to the last by a link. The retract settings
// are those of the record for the duration and come back as they were. Nothing for a path
// without motion.
void DepthPasses(CPath& path, const trOpInfo& info);
// DepthPasses on the stored toolpath of a generated operation that asks for depth passes.
void ApplyDepthPasses(int16_t op);
void ApplyDepthPasses(const std::vector<int16_t>& ops);

// P moved by (0, 0, z) of CS a seen in CS b, its retract blocks rebuilt over the moved path.
// The retract settings come back as they were.
void ShiftPathByZStock(CPath& path, double z, int16_t a, int16_t b, const trOpInfo& info);
// The stored toolpath and region path of a generated operation moved by its bottom stock.
void ApplyZStock(int16_t op);
void ApplyZStock(const std::vector<int16_t>& ops);
