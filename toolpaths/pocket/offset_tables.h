#pragma once
// The distance tables of the offset levels, the clamped tool shares they use, the offset-copy
// record of a level and the list of cut depths of a pocket.
#include <array>
#include <cstdint>
#include <vector>

struct OffsetSettings;
struct trOpInfo;

// Ten distances, two per region category (the second for the exchanged side): 0 plain wall on
// the first offset, 1 material wall on the first offset, 2 the same with the first flag, 3 mixed
// wall or trimmed region, 4 later offsets.
using OffsetDistanceTable = std::array<double, 10>;

// {a + first allowance, a + second allowance, b, b, b, b, 0, 0, s, s}, s the step-over length.
void BasicDistanceTable(double a, double b, const trOpInfo& info, OffsetDistanceTable& out);
// As BasicDistanceTable; with a negative b, entries 2 and 3 keep b less the negative part of
// the first and second allowance.
void LeftoverDistanceTable(double a, double b, const trOpInfo& info, OffsetDistanceTable& out);
// Entries 0, 1 as BasicDistanceTable; 2, 3 = b - r(h) + s with r(h) the tool radius at the
// height of all depth cuts; 4, 5 = R + b - ClampedToolShare; 6, 7 = 0; 8, 9 = s.
void ToolDistanceTable(double a, double b, const trOpInfo& info, int32_t tool, OffsetDistanceTable& out);

// The tool radius at the height of all depth cuts together (depth cuts x depth per cut).
double RadiusAtFullDepth(const trOpInfo& info, int32_t tool);
// The wall offset of a mill contour or pocket record for a tool: its first wall allowance; 0 for
// other records.
double GetInfoWallOffset(int32_t tool, const trOpInfo& info);

// The record's tool share (+3350) as a length of the tool, within [0, 2R].
double ClampedToolShare(const trOpInfo& info, int32_t tool);
// R + x - ClampedToolShare.
double RadiusLessShare(const trOpInfo& info, int32_t tool, double x);
// x - r(h) + s, as entries 2 and 3 of ToolDistanceTable.
double DepthAdjustedDistance(const trOpInfo& info, int32_t tool, double x);

// The offset-copy record of a level: distance 0, the record's direction flag, sharp corners when
// the record does not offset its regions, closed, corner class a, tolerance factor 0.0002,
// non-motion features dropped.
void OffsetCopyParams(const trOpInfo& info, int32_t a, OffsetSettings& out);

// One depth of a pocket's depth list.
struct CutDepth {
  double z = 0;
  uint8_t used = 0;
};
// The Z of every used entry in order, then final_z unless the last one lies within the
// tolerance of it.
void CollectCutDepths(const std::vector<CutDepth>& depths, double final_z, std::vector<double>& out);
