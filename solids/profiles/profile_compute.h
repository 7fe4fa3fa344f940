#pragma once
// The profiles of the part's solids for the profiler's mode: each visible solid of the profile
// plane's work piece cut by the plane (modes 1 and 2) or by the cylinder of the profile radius
// about the plane's Z axis (mode 4), each loop of a section one path of the profile list.
// Mode 2 in a lathe spin view is the outline the solid sweeps about the spindle, in a rotary
// wrap view the outline it sweeps about the rotary axis in the plane (the plane section when
// the outline fails); elsewhere mode 2 is the plane section at depth 0. Mode 3 is
// the silhouette of the part of each solid below the plane, each element naming its face.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"

class CPathRgn;

// The solids to profile: live, not stashed, not faceted, not hidden, of the plane's work piece.
void CollectProfileSolids(std::vector<int32_t>& out);
// The section of solid a by the XY plane of CS cs as loops of region (in cs, at z 0); flag is
// handed to the edge conversion. Modeller error 236 is shown; a plane that misses adds nothing.
void SliceSolidPlane(int32_t a, int16_t cs, int flag, CPathRgn& region);
// The section by the cylinder of the profile radius about the Z axis of cs.
void SliceSolidCylinder(int32_t a, int16_t cs, int flag, CPathRgn& region);
// A lathe part whose current CS looks along the spindle (its X axis on the part's Z, its
// origin the part's).
bool IsLatheSpinView();
// The outline of solid a spun about the Z axis of its work piece's base CS, in the profile
// plane's CS; false when the modeller gives none.
bool SpinProfileLathe(int32_t a, CPathRgn& region);
// A mill part on a machine with a rotary axis, one of the two of the current CS's work piece
// lying in the current CS's XY plane (the wrap view of mode 2).
bool IsRotaryWrapView();
// The outline of solid a spun about the first axis of its work piece that lies in the profile
// plane, in the plane's CS; false when none does or the modeller gives no outline.
bool SpinProfileRotary(int32_t a, CPathRgn& region);
// A click in the geometry window at pixel pt: picks the profile path there (context: its menu
// 9; markerOnly: the end markers at the point). True on a hit.
bool ProfilerClickAt(Point pt, bool extend, bool context, bool markerOnly);
// A drag in the geometry window while the profiler is on: the depth follows the mouse along
// the plane's Z axis, or in mode 4 the radius grows with the mouse's distance from the axis.
// True when the mouse moved; the profiles are then recomputed.
bool TrackProfilerDrag();
// The computation the profiler runs behind its guards (SetProfileComputation).
void ComputeSolidProfiles();
void InstallProfileComputation();
