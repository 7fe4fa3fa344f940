#pragma once
// Lathe roughing: the toolpath of one lathe roughing operation, cut from the material between the
// stock and the finished profile.
#include <cstdint>
#include <vector>

class CPath;
class CPathRgn;
struct trOpInfo;

// material: the area between the stock and the finished profile (outer shapes with their
// islands); cut: the boundary the passes are cut against; side: the geometry direction of the
// operation (0 or 1 the side of the geometry the tool runs on, 2 the tool centre on it); info: a
// copy of the operation's record; outputs: the operation's toolpaths, opened by the caller.
void CalcLatheRough(CPathRgn& material, CPathRgn& cut, int16_t tool, int32_t side, trOpInfo* info,
                    std::vector<CPath>& outputs);
