#pragma once
// The time a turret group takes to index from one tool to another.
#include <cstdint>

struct TurretIndexData;

// Index steps between two positions of the group: an indexing turret of n positions takes the
// shorter way round when it turns both ways and counts forward otherwise; any other group the
// plain distance.
int32_t TGIndexSteps(const TurretIndexData& rec, int32_t fromPos, int32_t toPos);
// Index positions from tool a to tool b: 0 when they are equal, either is 0 or less, they sit
// on different groups or at one position.
int32_t ToolIndexSteps(const TurretIndexData& rec, int32_t fromTool, int32_t toTool);
// Minutes from tool a to tool b: 0 when they are equal, either is 0 or less, they sit on
// different groups or at one position; else the steps times the per-index time plus the unlock
// and lock times.
double GetTGIndexTime(const TurretIndexData& rec, int32_t fromTool, int32_t toTool);
