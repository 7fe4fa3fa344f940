#pragma once
// Bands of pencil passes: the rungs across a chain driven over the faces, either as passes of
// their own that cross the valley in alternate directions, or once, with points stepped along
// them at even distances from the chain that are joined into passes parallel to it.
#include <cstdint>
#include <vector>

#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

class CRandomReader;
class SurfaceModel;
class TessellationSet;
struct ChainPointList;
struct PassChainList;
struct StepPointList;
struct SurfaceParams;
struct trOpInfo;

// One rung driven over the faces and trimmed to its reach each side of the chain.
struct RungPath {
  double x = 0, y = 0, z = 0;  // the point of the path nearest the rung's centre
  int32_t feature = -1;        // the element of the path that holds it
  double reach = 0;            // the adjusted reach
  CPath path;                  // shared by copies of the record
};

// Step levels on each side for the largest reach M at stepover S: 0 when M < S - 1e-10, 1 when
// M is S within 1e-10, else ceil(M / S).
int16_t BandStepCount(double M, double S);

// The point at distance x from p (on element index) along the path, forward or backward; the
// path's last (first) point when the path runs out. Elements shorter than 1e-10 are skipped.
TPt3d PointAlongPath(CPath& path, int32_t index, const TPt3d& p, double x, bool forward);
// The reach w adjusted to the valley's angle at m (on element index): with B and F the points
// 20 x the cut tolerance back and on along the path and theta the turn from B -> m to m -> F
// (arcsine measure, in 3-D), w / tan((pi - |theta|) / 2): w across a right angle, less across
// a shallower valley, almost nothing on a flat run.
double AdjustReach(int32_t index, CPath& path, const TPt3d& m, double w);
// Cuts path down to reach (adjusted first when asked) each side of its point nearest m; that
// point and the index of its element in the trimmed path go out when asked (index -1 for a path
// without motion, which is left as it is).
void TrimRungPath(const TPt3d& m, CPath& path, bool adjust, double& reach, TPt3d* chainPoint, int32_t* feature);

// Step points at (k + 1) x reach / steps from each path's chain point, k = 0 .. steps - 1
// (params.bandSteps), towards the rung's right end for side +1, its left end for side -1; a
// point equal to the one before (1e-10) is not repeated.
void StepPointsOnRungs(std::vector<RungPath>& paths, const SurfaceParams& params, StepPointList& points, int32_t side);
// Consecutive elements never turn back in XY (dot product of their displacements at least
// -1e-10); an empty path is monotone.
bool IsMonotoneXY(CPath& path);
// The connection (one LINE from its first to its last point when it turns back) appended to the
// output and cleared.
void AppendConnection(CPath& connection, CPath& output);

// The passes parallel to the chain into output: the step levels of side -1 from the outermost
// in, the chain, then side +1 outwards, alternating in direction; a pass is broken by a link
// where its points lie farther apart than sqrt(a) and closed where its ends meet within it.
// 0, or -5256 when the user stops the run.
int16_t LinkParallelPasses(StepPointList& points, const SurfaceParams& params, CRandomReader& chain, CPath& output,
                           double a, const trOpInfo& info);

// Each rung driven over the faces and trimmed; the step count set from the largest reach.
int16_t ProjectRung(const TPt3d& left, const TPt3d& centre, const TPt3d& right, TessellationSet& tessel,
                    SurfaceParams& params, const SurfaceModel& model, const trOpInfo& info, int32_t tool,
                    std::vector<RungPath>& paths, double& reach);
int16_t ProjectRungs(PassChainList& rungs, const SurfaceModel& model, SurfaceParams& params, const trOpInfo& info,
                     int32_t tool, TessellationSet& tessel, std::vector<RungPath>& paths);
// Each LINE of path that moves in plan, driven over the faces along its own plan line as the
// drop-cutter would drop the tool, shrunk by half the drive tolerance, at its points: where that
// drop rises above the line (the tool would reach more than half the tolerance into the faces),
// the line is split at the drop's point farthest above it, at the drop's height, and each piece
// again, so that a straight move between points of a pass that curves away under it (a crease
// climbing a rim) follows the surface instead of cutting under it. Other elements are kept as
// they are; so is a line the engine fails on, whose code is given (the first); else 0.
int16_t FollowSurfaceAlongLines(CPath& path, TessellationSet& tessel, SurfaceParams& params, const SurfaceModel& model,
                                const trOpInfo& info, int32_t tool);
// Every main rung driven over the faces as a pass, alternating in direction, the fan rungs
// between only shaping the connection from one pass to the next. 0 or the engine's code.
int16_t CutCrossPasses(ChainPointList& points, PassChainList& rungs, const SurfaceModel& model, SurfaceParams& params,
                       const trOpInfo& info, int32_t tool, TessellationSet& tessel, CPath& output);
