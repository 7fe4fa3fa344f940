#pragma once
// Utility tools on their operation's toolpath: how a drop on the geometry window becomes a
// toolpath position (feature index, parameter), how a tool's picture is found near a point, and
// how the tools follow an edit of the toolpath.
//
// What the tools need of the geometry window (the projection of a point in a CS and the
// toolpath positions under a screen point) comes through one hook record that the program fills
// at start-up from the display; the tests fill it with a fixed view of their own. Without it a
// drop that the window check takes leaves the tool where its maker put it.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"

class CFeature;
class CPath;
class UtilToolSet;

// A position on an operation's toolpath.
struct UToolPathPos {
  int32_t feature = -1;
  double parameter = -1.0;
};

struct UToolScreenHooks {
  // p (coordinates of cs) on the geometry window: *h horizontal, *v vertical pixels. False when
  // the point falls off the drawable range.
  bool (*toScreen)(const TPt3d& p, int16_t cs, double* h, double* v) = nullptr;
  // The positions of op's stored toolpath under the point, nearest-drawn first; false with none.
  bool (*pathPositionsAt)(Point pt, int16_t op, std::vector<UToolPathPos>* out) = nullptr;
};
void SetUToolScreenHooks(const UToolScreenHooks& hooks);
const UToolScreenHooks& GetUToolScreenHooks();

// The modifier that walks through overlapping candidates of a drop: shift when the first byte of
// the dialog preferences is set, else command (the secondary selection modifier).
bool CycleModifierDown();

// Types that move the tool: 0, 1, 2, 3, 5, 12, 16 to 19, 32 to 38 and 44.
bool IsUToolMotionType(int32_t type);
// From *index onward (backward for Prev), the first motion element whose length differs from 0 by
// more than 5e-5; *index becomes it. False (index unchanged) when there is none.
bool FindNextMotion(int32_t* index, CPath& path);
bool FindPrevMotion(int32_t* index, CPath& path);

// The parameter (0 to 1) of the point of f nearest to the screen point, f's points taken in cs
// and projected by project (false: the point is off the drawable range and is passed over).
// Straight moves are projected as their screen segment; every other element is walked at fine
// steps and the nearest step refined. 0 when no point of f projects.
using UToolProjector = bool (*)(const TPt3d& p, int16_t cs, double* h, double* v);
double NearestScreenParam(const CFeature& f, int16_t cs, Point pt, UToolProjector project);

// Only when *parameter is -1 (within 5e-5): the parameter of element `feature` of path nearest
// to the screen point through the hooks' projection.
void NearestParamOnFeature(CPath& path, int16_t cs, Point pt, int32_t feature, double* parameter);
// The CS an operation's toolpath is taken in for its tools: the first CS of the operation's
// program list, the one the machine's replay runs it in (a wrapped operation's CS turned by its
// first wrap angle). The machine fills the source at start-up; without it, the operation's own
// CS.
void SetUToolOpCSSource(int16_t (*source)(int16_t op));
int16_t UToolOpCS(int16_t op);

// False when op has no stored toolpath. Otherwise the position's parameter is found on the path
// (mirrored about Y = 0 when the operation's cut direction matches its tool's, as the tools'
// positions are) in UToolOpCS. True.
bool PickUToolParam(int16_t op, Point pt, int32_t* feature, double* parameter);

// Slot 0 of a utility tool: the point of its operation's toolpath at its position, mirrored about
// Y = 0 when the operation's cut direction matches its tool's, taken from UToolOpCS into the
// world CS. False (the zero point) when the tool is not placed (feature index below 0), the
// operation has no toolpath, or the feature index lies beyond it.
class UTool;
bool UToolPointOnToolpath(const UTool& tool, TPt3d* out);

// Whether the picture of tool `index` of set lies within 3 pixels of pt on both axes.
bool IsNearTool(const UtilToolSet& set, Point pt, int32_t index);
// Whether a tool of set stands on the element.
bool IsFeatureUsedByUTool(const UtilToolSet& set, int32_t feature);

// After an edit of the set's toolpath: each tool goes to map[its index] (0 when missing) of
// newPath. On a motion element of non-zero length it keeps its parameter (1 - parameter when
// reversed); otherwise it moves to the end of the motion at or before that element, else to the
// start of the motion after it, else stays. Tools whose new index lies outside newPath are left.
void RemapUTools(UtilToolSet& set, const std::map<int32_t, int32_t>& map, CPath& newPath, bool reversed);
