#pragma once
// Excursions into the leftover loops of an offset pocket: from the walk's current point P, clear
// one leftover loop and arrive at T. A plunge (straight in and out) is used when the tool's width
// along it covers the whole loop and it stays inside the band round the walk; otherwise the tool
// walks round the loop. Results are temporary paths (kind 2); an empty one adds nothing.
#include <cstdint>

#include "platform/vecmat.h"

class CLoopReader;
class CPath;
class CPathRgn;

struct CleanupRay {
  TPt3d origin;
  TPt3d direction;  // unit in XY, z 0
};

// The margin kept inside the cleanup distance: the smaller of 0.025 inch and a tenth of it.
double CleanupMargin(double distance);

void BuildCleanupMove(CPath& out, CLoopReader& loop, double distance, const TPt3d& P, const TPt3d& T);
// Empty (no motion) when no plunge covers the loop.
void BuildPlungeMove(CPath& out, CLoopReader& loop, double distance, const TPt3d& P, const TPt3d& T);
void BuildLoopWalkMove(CPath& out, CLoopReader& loop, const TPt3d& P, const TPt3d& T);
// The plunge's moves leave the band of the walk's width round the walk path.
bool PlungeLeavesWalkBand(CPath& plunge, CPath& walk, double distance);

CleanupRay AimRay(CLoopReader& loop, const TPt3d& P);
// The hit of the ray's line with the loop furthest along the ray; false when there is none.
bool RayHitOnLoop(CLoopReader& loop, const CleanupRay& ray, TPt3d& hit);
// Where the ray first comes within R of H; false when it never does.
bool RayEntryPoint(const CleanupRay& ray, const TPt3d& H, double R, TPt3d& E);
bool TryPlunge(const TPt3d& P, const TPt3d& E, const TPt3d& T, double R, CLoopReader& loop, CPath& q);
bool BandCoversLoop(CPath& path, CLoopReader& loop, double R);
// The region round the path (closed by a line when open) grown by width.
void PathBandRegion(CPath& path, double width, CPathRgn& band);
bool RunsAgainstTravel(CPath& q, const TPt3d& P, const TPt3d& T);
void CornerArcToChord(class CFeature& f);
