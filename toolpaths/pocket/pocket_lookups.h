#pragma once
// Pocket engine lookups and feature predicates shared by the stages of the engine, and the offset
// level generators that the shape-set code of the path layer reaches through PocketEngineHooks.
#include <cstdint>

#include "platform/vecmat.h"

class CAttStamper;
class CFeature;
class CIndexIncStamper;
class CLoopReader;
class CPath;
class trPockShapes;
struct trShape;
struct trOpInfo;

// Connects the offset generators to the path layer's shape-set code. Idempotent.
void InstallPocketEngineHooks();

// ---- Pocket record accessors ----
// The entry clearance (+3736) for ramp entries (kind 2 at +3346) and helix entries (kind 3) of a
// style (+3708) below 2; 0 otherwise.
double GetEntryClearance(const trOpInfo& info);
bool HasPocketEntry(const trOpInfo& info);  // entry kind not 0
// A mill (machine type 0) pocket (kind 2) of boundary type 1 (+3213).
bool IsMillPocketOpenMode1(const trOpInfo& info);

// The offset level generators: fill a set's levels with the offset loops of its shapes.
void PocketOffsetA(trPockShapes& set, double first, double step, int32_t flags, const trOpInfo* info,
                   const CAttStamper& stamper);
void PocketOffsetB(trPockShapes& set, double first, double step, int32_t flags, const trOpInfo* info,
                   const CAttStamper& stamper);

// The parameter of point on a LINE or RAPID (its projection in XY) or a CIRCLE (after moving the
// point radially onto it); 0 for other types and for lines too short to measure.
double ParamOfPoint(const TPt3d& point, const CFeature& f);
// The stamper restarts at value; the reader's elements are copied into path with their source
// index stamped (a zero-distance offset with sharp corners).
void StampRange(CLoopReader& r, CPath& path, int32_t value, CIndexIncStamper& stamper);

// The shape's boundary holds a motion feature in air (stock state 2).
bool ShapeHasClassTwoFeature(trPockShapes& set, int32_t shape);
// The record's overlap length (+3358) exceeds the tolerance and the shape has no feature in air.
bool OverlapApplies(const trOpInfo& info, trPockShapes& set, int32_t shape);
// The overlap of a closed pass past its own start (+3358).
double PocketOverlapDistance(const trOpInfo& info);
// The record asks for spring passes (+3374 at least 1) and the shape has no feature in air.
bool SpringPassesApply(const trOpInfo& info, trPockShapes& set, int32_t shape);
// One operation per shape for process: false when the levels are not chained (+3208) and the
// record needs more than one depth cut, and false for a mill pocket whose walls are not vertical
// while the current process's solid flag is clear and the process machines its selection as it
// lies; true otherwise.
bool UseOneOpPerShape(int16_t process);
// A mill pocket's walls are not vertical: wall mode 2, or 1 with the profile shape there and one
// of its walls taken from it.
bool PocketWallsFromProfile(const trOpInfo& info, int16_t process);
// A pocket record cut with plain (vertical) walls: wall mode 0, or mode 1 without the part's
// profile shape or with neither wall taken from it. Other modes are not plain.
bool IsPlainPocketRecord(const trOpInfo& info);
// The same test on a valid process's record; false for a process that is not valid (status 2).
bool IsPlainPocketProcess(int16_t process);
// An entry (exit) lead can be built at feature f and point; with strict, it must also be clear.
bool CanBuildEntryAt(int32_t f, const TPt3d& point, trPockShapes& set, const trOpInfo& info, int32_t direction,
                     bool strict);
bool CanBuildExitAt(int32_t f, const TPt3d& point, trPockShapes& set, const trOpInfo& info, int32_t direction,
                    bool strict);
// Draw the loops of the shapes of the last level, or of one shape, in the geometry window.
void DrawLastLevel(trPockShapes& set);
void DrawShape(trShape& shape, CPath& path);

// ---- Feature predicates (motion: the kinds of IsMoveElemKind) ----
bool IsNotMotion(const CFeature& f);
bool IsUnsourcedMotion(const CFeature& f);
bool IsCuttingMotion(const CFeature& f);
// Motion (or kind 39/41) whose pocket mark (nibble 1) is 3.
bool IsNotToCutMotion(const CFeature& f);
bool IsCutAllowedMotion(const CFeature& f);
bool IsSourcedFrom(const CFeature& f, int32_t value);
// As IsSourcedFrom, unless flag is clear and the element is generated (byte 112).
bool IsSourcedFromWithFlag(const CFeature& f, int32_t value, bool flag);
bool IsSourceAtMost(const CFeature& f, int32_t value);
bool IsUnsourcedOrMixed(const CFeature& f, trPockShapes& set);
bool IsPlainOpenSource(const CFeature& f, trPockShapes& set);
// Non-motion elements pass.
bool NibbleEquals(const CFeature& f, int n, int v);
bool PointOnFeature(const CFeature& f, const TPt3d& p);
bool PointProjectsOnFeature(const CFeature& f, int32_t value, const TPt3d& p);
bool IsTinyFeature(const CFeature& f);
