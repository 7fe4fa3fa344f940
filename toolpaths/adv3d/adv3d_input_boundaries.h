#pragma once
// The checks on drive and trim curves shared by the boundary files of a process and by the
// process check that decides whether the engine may run.
#include <vector>

class CPath;

// Drive curves without trim curves: exactly two, both closed or both open; otherwise the list is
// emptied and the answer is false.
bool CheckDriveCurvePair(std::vector<CPath>& paths);
// Drive curves between two trim curves: at least two drive curves and exactly two trim curves,
// and every drive curve has an end on a trim curve. The trim curves are flattened and cut into
// lines and arcs first; with `modify` each trim element that holds a drive end is split there.
bool PrepareDriveTrimCurves(std::vector<CPath>& drive, std::vector<CPath>& trim, bool modify);
