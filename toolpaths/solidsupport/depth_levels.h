#pragma once
// The pieces of the depth-level rules that the Z-level steppers and the part Z getter share with
// the solid processes' level lists: the number of even cuts over a depth, the thinning of a flat
// level list, the allowance added to the levels, and the adaptive level source.
#include <memory>
#include <vector>

#include "toolpaths/solidsupport/point_lists.h"

struct CTessInfo;
struct trOpInfo;

// 1 for a step that is not positive; otherwise floor(depth / step) (a negative depth taken as 0),
// one more when the rest exceeds the part tolerance, and at least 1.
int NumDepthCuts(double depth, double step);
// In the descending list, every value less than gap below the previous kept value is removed.
void DropCloseLevels(std::vector<double>& levels, double gap);
// The drive allowance when the current mode selects solids, else 0.
double SolidDriveAllowance(const trOpInfo& info);
// 0 when the process works on its own geometry over a solid selection, else SolidDriveAllowance.
double LevelAllowance(const trOpInfo& info);
// The record asks for levels spaced by the slopes of the faces (adaptive-levels mode 1).
bool UsesAdaptiveLevels(const trOpInfo& info);
// That, and a tessellation list with at least one entry.
bool CanUseAdaptiveLevels(const trOpInfo& info, const std::shared_ptr<CTessInfo>& tess);
// from - e, from - 2e, ..., and exactly to last, e = (from - to) / NumDepthCuts, each appended as
// {z, 0, 0}.
void AddEvenLevels(double from, double to, double step, ZLevelList& list);
// Levels from below from down to exactly to, spaced by the slopes of the tessellated faces for a
// cutter of the corner radius, appended descending. Always at least one level (to itself).
void AddAdaptiveLevels(double from, double to, double step, const std::shared_ptr<CTessInfo>& tess,
                       double cornerRadius, ZLevelList& list);
