#pragma once
// The mill contour cut along the stretch between the profile markers: the contour loops of the
// process are computed as for a whole contour, cut down to the marked stretch of each level,
// trimmed or extended by the marker offsets, given their entry and exit moves and written as the
// operation's toolpath. The contour generator reaches it through its engine hooks.
#include <cstdint>

struct ContourRegionSets;
struct CRgnContainer;
struct MarkerStretch;
struct trOpInfo;

// Solid selection on, markers placed, and the process is not a mill contour or pocket that
// checks its solids instead.
bool UsesProfileMarkers(int16_t process);
// The process uses the Duz3 engine and solid selection is on.
bool UsesSolidContour(int16_t process);
// Fresh sets filled by the process's engine; the boundary set's features marked as checks (4).
// The engine's status; 0 too when nothing was computed.
int16_t ComputeMarkerContourRegions(int16_t process, ContourRegionSets& sets, int32_t engineMode, bool passFlag);
// The record's side code (3342) from marker set 0's side and the tool's spindle direction.
void SetProcessMarkerDirection(int16_t process);
// Marker set 0 in the current path CS; false without one.
bool ReadMarkerStretch(MarkerStretch& m, int32_t* side);

// The steps after the engine, each on a set of temporary regions.
// Each region's shapes cut down to the stretch (shapes without a cut dropped) into a new set;
// the emitted features numbered from 0 at the start of each stretch.
CRgnContainer* CutRegionsBetweenMarkers(CRgnContainer* q, const MarkerStretch& m);
// Each region one shape: every shape read once around from its cutting feature with the
// smallest number.
CRgnContainer* RotateShapesToFirstSequence(CRgnContainer* s);
// Every shape split into its runs of cutting features; with f > 0 or g > 0 the first run of a
// region continued backwards by f and its last run forwards by g.
CRgnContainer* SplitRegionRuns(CRgnContainer* s, double f, double g);
// Every shape framed by the entry moves at its first feature and the exit moves at its last.
CRgnContainer* AddEntryExitMoves(CRgnContainer* s, const trOpInfo& info, int32_t side);
// The operation's toolpath rewritten from the set's shapes, joined one onto the other.
void WriteOpPathFromRegions(int16_t op, const trOpInfo& info, CRgnContainer* s);

// The whole pipeline for a new operation; the engine's status.
int16_t CreateProfileContour(int16_t op, int16_t process, int32_t engineMode, bool passFlag, const trOpInfo& info);

// Fills the contour generator's profile-marker hooks.
void InstallProfileMarkerContour();
