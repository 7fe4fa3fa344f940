#pragma once
// The scans that turn a window point into pick records: points, lines, circles and curves of the
// current workgroup (or the construction's candidate tables), dimensions and texts, and the
// searches other areas own (hole features, solid edges, wire bodies, solids and faces, the
// profiler's paths, tool paths), with the dispatcher that runs them in their fixed order and
// the single pick that remembers what it found.
//
// Every scan visits its entities in slot order without sorting and stops as soon as the list is
// full for the kind it adds; a scan whose display state is off (points not shown, geometry
// picking off) adds nothing. Deleted entities never hit; hidden ones never hit outside the
// candidate tables; an entity whose coordinate system no longer exists is skipped.
#include "display/picking/hit_tests.h"
#include "display/picking/pick_records.h"
#include "platform/quickdraw.h"

#include <cstdint>

// ---- Geometry -------------------------------------------------------------------------------

// The per-type scans; `candidates` scans the construction's candidate tables instead of the
// workgroup (and there a candidate point that coincides in plan with another one beeps and is
// not picked, so that the user picks another way). `joinedOnly`: only points that join
// entities. True when the list is not empty.
bool ScanPoints(Point local, PickList& list, bool candidates, bool joinedOnly = false);
bool ScanLines(Point local, PickList& list, bool candidates);
bool ScanCircles(Point local, PickList& list, bool candidates);
bool ScanCurves(Point local, PickList& list, bool candidates);
// While geometry picking is on (display toolbar item 5): the aperture set to the default, then
// points (1), lines (2), circles (4) and curves (8) of the wanted low byte in that order; in the
// candidate state (construction palette state 34) the candidate tables.
bool ScanGeometry(Point local, PickList& list, uint32_t kinds);
// The framework's name for the geometry part of a pick.
bool CollectGeometryPicks(Point local, PickList& list, uint32_t kinds);

// ---- Annotations ----------------------------------------------------------------------------

// The dimensions (kind 256, type 14) and texts (kind 512, type 15) of the current workgroup's
// annotation list while annotations are shown (display toolbar item 14).
bool ScanDimensions(Point local, PickList& list);
bool ScanTexts(Point local, PickList& list);
bool CollectDimensionPicks(Point local, PickList& list);
bool CollectTextPicks(Point local, PickList& list);

// ---- Searches other areas own ---------------------------------------------------------------

// By the kind bit that runs them: 0x800 profiler paths, 0x1000 hole features, 0x40 solid edges,
// 0x80 wire bodies, 0x10 solids and faces (bits 0x10 and 0x20 both run it), 0x400 tool paths.
// Each appends while its kind has room and answers whether the list grew. Solid edges, wire
// bodies and solids and faces are found by the display's own solid picks while no search is
// registered for them; any other empty slot finds nothing.
using PickSearch = bool (*)(Point local, PickList& list);
void SetPickSearch(uint32_t kindBit, PickSearch search);
PickSearch GetPickSearch(uint32_t kindBit);
// Hole feature axes (kind 4096) while hole features are shown (display toolbar item 23).
bool ScanHoleFeatures(Point local, PickList& list);

// ---- Dispatcher -----------------------------------------------------------------------------

// Four flags of the window layer; the second, keep-previous, makes a single pick prefer the
// entity picked before while it is still under the cursor.
void SetPickModeFlags(bool first, bool keepPrevious, bool third, bool fourth);
bool GetPickModeFlag(int32_t index);  // 0 to 3

// Runs the scans for the wanted kinds in their fixed order, each only while the list is not full
// by its total limit: profiler paths (0x800), texts (0x200), dimensions (0x100), hole features
// (0x1000), the geometry of the low byte, solid edges (0x40, only while display toolbar item 11
// is on), wire bodies (0x80), solids and faces (0x10 or 0x20), tool paths (0x400, kind 1024).
// With a total limit of 1 the first entity found wins: earlier scans before later ones, lower
// slots before higher ones. The limits (0 = none) are set on the list. True when it holds picks.
bool PickDispatch(PickList& list, Point local, int64_t totalLimit, int64_t perKindLimit, uint32_t kinds);
// The same on a list whose limits the caller set.
bool CollectPickHits(PickList& list, Point local, uint32_t kinds);

// The pick at the cursor: the aperture set about the point with a half size of at least 5
// pixels (the pick distance when that is larger), then the remembering pick below with the
// total limit (0 none) and the wanted kinds. Each scan then tests with its own aperture of the
// pick distance. True when it found any.
bool PickAtPoint(PickList& list, Point local, int64_t totalLimit, uint32_t kinds);

// A pick that remembers: with a total limit of 1 and keep-previous set, the entity picked before
// stays the answer while it is still under the cursor and its kind is wanted; the first hit of
// every pick that finds something becomes the remembered one.
bool PickWithMemory(PickList& list, Point local, int64_t totalLimit, uint32_t kinds);
PickRec GetRememberedPick();
void SetRememberedPick(const PickRec& pick);
int32_t GetRememberedToolpathIndex();
// The entity a context menu was opened on.
void SetContextPickRef(const GeoRef* ref);
const GeoRef* GetContextPickRef();

// Single-hit forms: a list with a total limit of 1, the first hit's reference (kNoGeoRef-like
// {-1, 0} when nothing was hit).
bool PickPointAt(Point local, GeoRef* out, bool candidates);
bool PickLineAt(Point local, GeoRef* out, bool candidates);
bool PickCircleAt(Point local, GeoRef* out, bool candidates);
bool PickCurveAt(Point local, GeoRef* out, bool candidates);
bool PickGeoAt(Point local, GeoRef* out, bool candidates);
// The first point under the aperture that joins an entity to itself (in the candidate state the
// candidate table's, where coinciding candidates beep and give nothing); hidden points count.
bool PickSelfJoinPointAt(GeoRef* out, Point local);
