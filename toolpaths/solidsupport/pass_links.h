#pragma once
// The record the surfacing runs hand the engine bridge, the run-wide settings the pass and link
// writers read, and the link moves between passes: a short feed line across a tiny gap, a
// retract rapid otherwise, framed by ConnectStartCT / ConnectEndCT where a link region is asked.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CPath;
class SurfaceModel;
class TessellationSet;
struct trOpInfo;

// Plain data, copied as a whole by its readers.
struct SurfaceParams {
  int32_t toolShape = 0;  // 0 ball, 1 bull nose, 2 flat
  double toolRadius = 0;
  double cornerRadius = 0;
  uint8_t spacingByRule = 0;
  double passSpacing = 0;
  int16_t bandSteps = 0;
  double cutAngle = 0;  // degrees, [0, 360)
  double driveTolerance = 0;
  double stockTolerance = 0;
  double fixtureTolerance = 0;
  double checkTolerance = 0;
  double driveAllowance = 0;
  double fixtureAllowance = 0;
  double checkAllowance = 0;
  double floorLevel = 0;
  double boxMaxX = 0;
  double boxMaxY = 0;
  double boxMinX = 0;
  double boxMinY = 0;
  int32_t mode = 3;
  uint8_t limitToBox = 0;
  uint8_t extendByBox = 0;
  double patternAngle = 0;  // radians
  uint8_t patternFlag = 0;
};

// The run's record (one run at a time).
SurfaceParams& CurrentSurfaceParams();

// Run-wide settings from the cut tolerance: path tolerance t x 0.1, gap tolerance t / 100. Each
// setter returns the value it set.
double SetPathTolerance(double cutTolerance);
double PathTolerance();
double SetGapTolerance(double cutTolerance);
double GapTolerance(double k = 1);  // k x the gap tolerance
// When set, every element the pass writers append is drawn at once.
void SetShowPasses(int32_t on);
int32_t ShowPasses();
// When set, the cut writer builds each link as it goes; otherwise it leaves an empty link region.
void SetImmediateLinks(int32_t on);
int32_t ImmediateLinks();

// Motion kinds, and the markers 35 and 48 where the next pass or link starts.
bool IsMotionKind(const CFeature& f);
bool IsLinkStart(const CFeature& f);  // markers 35, 48
bool IsLinkEnd(const CFeature& f);    // markers 36, 49
// A motion element not parallel to Z within the geometric tolerance.
bool IsNonVerticalMotion(const CFeature& f);

// Appends f; draws it too when show passes is on. Returns 0.
int32_t AppendAndShow(const CFeature& f, CPath& path);
void StraightConnect(CPath& path, const TPt3d& from, const TPt3d& to);
// Nothing for coinciding points; a feed LINE when from and to agree within the gap tolerance in
// X and Y (whatever their Z); otherwise the retract rapid. True when anything was written.
bool LinkMove(CPath& path, const TPt3d& from, const TPt3d& to, bool draw, const trOpInfo* info);
// The XY distance from `from` to `to` over the smaller of the detour a (to's distance from the
// line through ref and from) and the pass spacing; 0 when a is not above 1e-10.
double LinkGapRatio(const TPt3d& ref, const TPt3d& from, const TPt3d& to);
// 0, or the computed link's status (nothing written for that gap).
int32_t LinkAcross(CPath& path, const TPt3d* dirFrom, const TPt3d* dirTo, const TPt3d& ref, const TPt3d& from,
                   const TPt3d& to, const trOpInfo& info, int32_t tool);
// A link over the faces (the run's tessellation set, params and model) from `from` to `to`,
// framed by ConnectStartCT / ConnectEndCT. 0, or the link computation's code with nothing written.
// dirFrom is the side direction of the link, dirTo the pass direction; either may be absent.
int32_t ComputedLink(CPath& path, const TPt3d* dirFrom, const TPt3d* dirTo, const TPt3d& from, const TPt3d& to,
                     const trOpInfo& info, int32_t tool, TessellationSet* tessel, SurfaceParams& params,
                     const SurfaceModel* model);
