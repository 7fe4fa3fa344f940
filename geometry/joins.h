#pragma once
// Joins, deletion and trimming of the entity arrays of the current workgroup.
//
// Join invariants: a joined line, arc or curve has point references at both ends and its joined
// flag set (one or no joined end: flag 0, the reference it has kept); a point joining entities has
// joined flag 1, point kind 0 and the two entities in its first and second reference (one entity
// in both: a self-join). A circle is an arc exactly when it is joined.
//
// Drawing arguments are kept for the callers; headless there is nothing to erase or redraw.
#include "geometry/georef.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// ---- Global switches read here ----------------------------------------------------------------
// Spreadsheet-link mode: on while the shape spreadsheet window is open.
void SetSheetLinkMode(bool on);
bool GetSheetLinkMode();
// Whether the shape spreadsheet window is the active one, and the application state (34: deletion
// refused), asked of the layers that own them; both neutral until they register.
void SetSheetWindowActiveQuery(bool (*query)());
bool IsSheetWindowActive();  // false until the spreadsheet window registers its query
void SetAppStateQuery(int32_t (*query)());
int32_t GeoAppState();

// ---- Joining ---------------------------------------------------------------------------------
bool JoinEntitiesAtPoint(const GeoRef& a, const GeoRef& b, const GeoRef& point, bool draw);
void JoinEntityToPoint(const GeoRef& point, const GeoRef& entity, bool draw);
void SetPointRefs(const GeoRef& point, const GeoRef& entity);
int32_t FindJoinEnd(const GeoRef& entity, const GeoRef& ref);  // 1 start, 2 end, 0 none
void RemoveJoinRef(const GeoRef& entity, const GeoRef& ref, const GeoRef& value);
bool PointLiesOnEntity(const GeoRef& entity, const GeoRef& point);
bool PointLiesOnBoth(const GeoRef& a, const GeoRef& b, const GeoRef& point);
bool PointsCoincide(const GeoRef& p, const GeoRef& q);

// ---- Breaking joins --------------------------------------------------------------------------
void UnjoinEntity(const GeoRef& entity, const GeoRef& other, bool always);
void DetachEntityFromPoint(const GeoRef& entity, const GeoRef& point, bool draw);
void DetachPoint(const GeoRef& point, const GeoRef& entity, bool draw);
// The entities at a joined point's two ends let go of it. Unlike DetachEntityFromPoint a
// sheet-made entity stays the sheet's: the sheet itself asks for this while it lays out a shape.
void UnlinkPointEntity(const GeoRef& point, bool draw);
void BreakJoinsOf(const GeoRef& entity, bool draw);
void ReleaseSheetEntity(const GeoRef& ref);
void UpdateArcDirection(int32_t slot);

// ---- Chains ----------------------------------------------------------------------------------
GeoRef NextConnectedGeo(const GeoRef& previous, const GeoRef& node);
// Every entity and point joined, directly or through points, to ref; each once, in walk order.
void CollectChain(const GeoRef& ref, std::vector<GeoRef>& set);

// ---- Merging points --------------------------------------------------------------------------
void MergePoints(GeoRef& keep, GeoRef& drop, bool select);
void MergeCoincidentEnds(GeoRef& p1, GeoRef& p2, GeoRef& q1, GeoRef& q2, bool select);

// ---- Deletion --------------------------------------------------------------------------------
void DeleteGeo(const GeoRef& ref, bool draw, bool refresh, bool clearRefs);
void MarkGeoDeleted(const GeoRef& ref);
// Told after every entity MarkGeoDeleted marked (the mouse position palette rechecks its picks).
void SetGeoDeletedListener(void (*listener)());
void DeleteGeoWithEnds(const GeoRef& ref, bool draw);
void ClearRefsTo(const GeoRef& ref);
void ClearAllReferences();

// Sorted reference set: ascending by type, then slot.
class GeoRefSet {
 public:
  void Add(const GeoRef& r);
  bool Contains(const GeoRef& r);  // sorts first when needed
  size_t size() const { return refs_.size(); }
  bool empty() const { return refs_.empty(); }

 private:
  void Sort();
  std::vector<GeoRef> refs_;
  bool sorted_ = true;
};
void UnlinkGeoSet(GeoRefSet& set);

// Cuts free slots (status exactly 1) off the end of every changed array of workgroup wg.
void TrimGeoLists(int16_t wg);

// ---- Curves joined to points -----------------------------------------------------------------
// A closed curve re-seated at the parameter of its joined start (else end) point when that point
// is not its first control point.
bool ReseatClosedCurveAtPoint(const GeoRef& ref);
// A joined closed curve whose range is not the whole spline takes the other portion between the
// same two points.
bool FlipClosedCurvePortion(const GeoRef& ref);
