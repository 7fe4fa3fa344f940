#pragma once
// Record queries of the moves between cuts: the rapid-in distance, the depth step of repeated
// passes, whether an operation's toolpath is repeated as depth passes, and the bottom stock
// allowance. Each reads a copy of a record (GetOpInfo or a process) and changes nothing.
#include "document/op_info.h"

// The record's rapid-in distance: contour and pocket records and surface records have one
// (true, out = the distance, 0 included); lathe records and the other mill kinds do not (false,
// out = 0).
bool GetInfoRapidDist(const trOpInfo& info, double* out);
// The step between depth passes: contour and pocket records their requested step (the depth
// block's while its mode is not 0), mill drill records with a special cycle their Z step, 0 for
// every other record.
double GetInfoDepthStep(const trOpInfo& info);
// A contour record whose depth block is off, or a pocket record whose depth block is off or
// whose pocket type is 2, and whose no-passes byte is clear.
bool OpWantsDepthPasses(const trOpInfo& info);
// The bottom stock allowance of contour, pocket (kinds 1, 2) and surface (kind 4) records; 0
// for every other record.
double GetProcZStock(const trOpInfo& info);

// The number of even cuts that reach a depth with steps of at most step: 1 for a step that is
// not positive; otherwise whole steps of the depth (a negative depth counts as 0), one more
// when the rest exceeds the geometric tolerance, and at least 1.
int32_t NumDepthCuts(double depth, double step);
