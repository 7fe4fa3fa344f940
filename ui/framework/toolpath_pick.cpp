/*
 * Finds the toolpath elements under a point and acts on the operation picked. CollectToolpathPicks
 * redraws the toolpaths with a CachePick installed, whose calls reach RecordPathHit and gather
 * hits in shared state; PickPathElement instead walks a stored path. A found element can be turned
 * into geometry of the current workgroup, and the toolpath menu's choices run on the operation
 * last given to SetPickedOp. InstallToolpathPicking registers the search.
 */
#include "ui/framework/toolpath_pick.h"

#include "display/geowindow/geo_repaint.h"
#include "display/pathcache/cache_elements.h"
#include "display/pathcache/path_pick.h"
#include "display/pathcache/toolpath_refresh.h"
#include "document/op_kinds.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/operations.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/framework/pick_searches.h"
#include "ui/framework/select_other.h"
#include "ui/framework/tile_moves.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kToolpathMenuText = 41;
constexpr int32_t kOpsListWindow = 3;

// State shared by the search and the cache's callbacks. list is borrowed and set only while
// CollectToolpathPicks runs; buffer holds hits not yet in the list; found latches once the search
// has enough. An element of type kFeatNothing means the cache has named none, and RecordPathHit
// then builds one from the points.
struct ToolpathPickState {
  bool pickMode = false;
  PickList* list = nullptr;
  std::vector<PickRec> buffer;
  bool found = false;
  int16_t drawnOp = 0;
  CFeature element;
  int16_t pickedOp = -1;
  ToolpathPickState() { element.set_type(kFeatNothing); }
};

ToolpathPickState& T() {
  static ToolpathPickState s;
  return s;
}

ToolpathMenuHooks gMenuHooks;

// The display cache's side: its elements come here while the search runs.
class CachePick final : public ToolpathPick {
 public:
  // The cache hands its points over in the CS it stores them in.
  void TestPoint(const TPt3d& a, const TPt3d& b, bool segment) override { RecordPathHit(a, StorageCS(), b, segment); }
  void SetFeature(const CFeature& f) override { SetPickElement(f); }
  void SetOp(int16_t op) override { SetPickOpNumber(op); }
  bool Satisfied() const override { return IsToolpathPickDone(); }
};

// The element types a stored-path search tests.
bool IsPickableType(int32_t t) {
  return t == kFeatPoint || t == kFeatLine || t == kFeatCircle || t == kFeatRapid || t == kFeatCurveSpan ||
         t == kFeatThread || t == kFeatSpline || t == kFeatCubic || t == kFeatLineABC || t == kFeatRapidABC ||
         (t >= 32 && t <= 38) || t == kFeatArcThread;
}

void Put3(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

// Swaps the arguments into the order CollectToolpathPicks takes.
bool ToolpathSearch(Point local, PickList& list) { return CollectToolpathPicks(list, local); }

bool CamPalOpen() { return IsCAMPalOpen(); }

void RefreshAfterSelection() {
  if (gMenuHooks.refreshOpList) gMenuHooks.refreshOpList();
  UpdateCurOpFromSel();
  RedrawGeoWindow(9, true, false);
}

// Entries 6 and 7: the command on the picked operation alone, the earlier selection put back.
void RunOnPickedOnly(int16_t op, int32_t command) {
  // With 2 and 5 selected and 7 picked, the command sees only 7 selected; afterwards 7 is
  // deselected and 2 and 5 are selected again.
  std::vector<int16_t> selected;
  for (int16_t n = 1; n <= kMaxOps; ++n)
    if (n != op && IsOpTileSelected(n)) {
      selected.push_back(n);
      SetOpTileSelected(n, false);
    }
  // Read before the forced selection below, which would hide whether op was selected to begin
  // with.
  const bool wasSelected = IsOpTileSelected(op);
  SetOpTileSelected(op, true);
  if (gMenuHooks.opListCommand) gMenuHooks.opListCommand(command);
  if (!wasSelected) SetOpTileSelected(op, false);
  for (int16_t n : selected) SetOpTileSelected(n, true);
}

}  // namespace

void SetToolpathMenuHooks(const ToolpathMenuHooks& hooks) { gMenuHooks = hooks; }

// Runs one search through a redraw and answers whether the list grew. With the CAM palette closed
// nothing is searched.
bool CollectToolpathPicks(PickList& list, Point local) {
  if (!IsCAMPalOpen()) return false;
  ToolpathPickState& s = T();
  s.found = false;
  // The aperture must be in place before the redraw, because the hit tests run during it.
  SetPickAperture(local, -1);
  const size_t before = list.picks.size();
  // RecordPathHit drops everything outside pick mode, so the mode and the list are set before the
  // redraw starts.
  s.pickMode = true;
  s.list = &list;
  CachePick pick;
  SetToolpathPick(&pick);
  DrawToolpaths();
  // pick lives in this call only, so the cache must let go of it before the return.
  SetToolpathPick(nullptr);
  s.pickMode = false;
  s.list = nullptr;
  // Toolpath hits go ahead of what other searches have put in the list.
  list.picks.insert(list.picks.begin(), s.buffer.begin(), s.buffer.end());
  // Cutting from the end keeps the first hits. With a limit of 1 and three line hits but no point,
  // only the first line stays.
  if (list.totalLimit > 0 && int64_t(list.picks.size()) > list.totalLimit) list.picks.resize(size_t(list.totalLimit));
  s.buffer.clear();
  // A leftover element would be copied into the hits of the next search.
  s.element.set_type(kFeatNothing);
  return list.picks.size() > before;
}

// Takes one point or segment from the cache and buffers it when it lies in the aperture. The
// operation and element come from the latest SetPickOpNumber and SetPickElement, so the cache must
// call those before it tests the points belonging to them.
void RecordPathHit(const TPt3d& point, int16_t cs, const TPt3d& other, bool segment) {
  ToolpathPickState& s = T();
  if (!s.pickMode) return;
  const bool hit = segment ? PickSegmentHit(point, other, cs) : PickPointHit(point, cs);
  // Hits that arrive after the search is done are dropped, so the redraw may safely run on past
  // that moment.
  if (!hit || IsToolpathPickDone()) return;
  PickRec p;
  p.kind = kPickKindToolPath;
  p.ownerA = s.drawnOp;
  // For these hits ownerB tells a segment (1) from a point (0); PickPathElement stores an element
  // index there instead.
  p.ownerB = segment ? 1 : 0;
  if (s.element.type != kFeatNothing) {
    p.element = s.element;
  } else if (segment) {
    p.element.set_type(kFeatLine);
    p.element.set_start(point);
    p.element.set_end(other);
  } else {
    p.element.set_type(kFeatPoint);
    p.element.set_start(point);
    p.element.set_end(point);
  }
  s.buffer.push_back(std::move(p));
}

// More than a query: with a limit of 1 it also moves the chosen hit into the list and ends the
// search.
bool IsToolpathPickDone() {
  ToolpathPickState& s = T();
  if (!s.pickMode || !s.list) return false;
  if (s.found) return true;
  // When only one pick is wanted a point beats a line, so line hits do not end the search. Once a
  // point turns up, the buffered lines are thrown away.
  if (s.list->totalLimit == 1) {
    const auto it = std::find_if(s.buffer.begin(), s.buffer.end(),
                                 [](const PickRec& p) { return p.element.type == kFeatPoint; });
    if (it == s.buffer.end()) return false;
    s.list->picks.push_back(*it);
    s.buffer.clear();
    s.found = true;
    return true;
  }
  // The buffer's hits join the list at the end: they count against its room now.
  const int64_t ofKind = s.list->CountOfKind(kPickKindToolPath) + int64_t(s.buffer.size());
  // With a limit of 5, three picks in the list and two in the buffer end the search.
  const int64_t all = int64_t(s.list->picks.size() + s.buffer.size());
  if ((s.list->perKindLimit > 0 && ofKind >= s.list->perKindLimit) ||
      (s.list->totalLimit > 0 && all >= s.list->totalLimit)) {
    s.found = true;
    return true;
  }
  return false;
}

// Without a list the walk stops at the first hit, and index and param describe it. With a list
// every hit is added until the list is full for that kind, index ends at the last hit, and the
// answer is whether the list holds anything, including picks from before the call.
bool PickPathElement(Point local, int32_t* index, double* param, CPath& path, int16_t cs, int16_t op, bool outline,
                     PickList* list) {
  SetPickAperture(local, -1);
  if (index) *index = -1;
  const int32_t kind = outline ? kPickKindProfilePath : kPickKindToolPath;
  const int32_t count = path.count();
  CFeature f;
  for (int32_t i = 0; i < count; ++i) {
    if (list && list->IsFull(kind)) break;
    if (!path.get(i, f) || !IsPickableType(f.type) || !FeatureHit(f, cs)) continue;
    if (index) *index = i;
    // t starts from what param holds, or 0 without one, and changes only when an end is hit: 0 at
    // the start, 1 at the end. The start is tested first and wins when both ends lie in the
    // aperture.
    double t = param ? *param : 0;
    if (PickPointHit(f.start(), cs))
      t = 0;
    else if (PickPointHit(f.end(), cs))
      t = 1;
    if (param) *param = t;
    if (!list) return true;
    PickRec p;
    p.kind = kind;
    p.ownerA = op;
    p.ownerB = i;
    p.param = t;
    p.element = f;
    list->Add(p);
  }
  return list ? !list->Empty() : false;
}

bool PickOpToolpath(Point local, int16_t op, PickList* list) {
  // The range is checked first, so the status is never read for a number outside 1 to kMaxOps.
  if (op < 1 || op > kMaxOps || GetOpStatus(op) != 2) return false;
  CPath path = OpenOpToolpath(op, false);
  if (!path.is_open() || path.count() == 0) return false;
  int32_t index = -1;
  double param = 0;
  return PickPathElement(local, &index, &param, path, GetOpCS(op), op, false, list);
}

void SetPickOpNumber(int16_t op) { T().drawnOp = op; }
void SetPickElement(const CFeature& element) { T().element = element; }
const CFeature& GetPickElement() { return T().element; }
bool IsToolpathPickMode() { return T().pickMode; }
void SetPickedOp(int16_t op) { T().pickedOp = op; }
int16_t GetPickedOp() { return T().pickedOp; }

namespace {
GeoRef& TempEntity() {
  static GeoRef ref = kNoGeoRef;
  return ref;
}
}  // namespace

GeoRef GetTempPickEntity() { return TempEntity(); }
// Replaces the reference only; the entity held before is not deleted, so DeleteTempPickEntity has
// to come first if it should go.
void SetTempPickEntity(const GeoRef& ref) { TempEntity() = ref; }

void DeleteTempPickEntity() {
  if (TempEntity() == kNoGeoRef) return;
  MarkGeoDeleted(TempEntity());
  // Forgetting the reference makes a second call do nothing instead of marking the same entity
  // again.
  TempEntity() = kNoGeoRef;
}

// Creates a point, line, circle or curve from the element in the current workgroup. The answer is
// kNoGeoRef when there is no workgroup, the element has no matching shape, or the create call
// gives no slot above 0.
GeoRef ToolpathElementToGeometry(const CFeature& e) {
  const int16_t wg = GetCurWG();
  if (wg < 0) return kNoGeoRef;
  switch (e.type) {
    case kFeatPoint: {
      trPoint rec{};
      const TPt3d p = e.start();
      rec.x = p.x;
      rec.y = p.y;
      rec.z = p.z;
      rec.ref1 = rec.ref2 = kNoGeoRef;
      const int32_t slot = CreatePoint(wg, rec, false, false);
      return slot > 0 ? GeoRef{slot, kGeoPoint} : kNoGeoRef;
    }
    case kFeatLine:
    case kFeatRapid:
    case kFeatThread:
    case kFeatLineIJK:
    case kFeatRapidIJK: {
      trLine rec{};
      Put3(rec.start, e.start());
      Put3(rec.end, e.end());
      rec.angle = VecAngleDeg(e.end() - e.start());
      // Only the two feed line types get 1; rapids and threads get 0.
      rec.feed = (e.type == kFeatLine || e.type == kFeatLineIJK) ? 1 : 0;
      for (GeoRef& r : rec.cref) r = kNoGeoRef;
      const int32_t slot = CreateLine(wg, rec, false, false);
      return slot > 0 ? GeoRef{slot, kGeoLine} : kNoGeoRef;
    }
    case kFeatCircle:
    case kFeatArcThread:
    case kFeatArc3D:
    case kFeatArcIJK: {
      trCircle rec{};
      if (e.type == kFeatCircle || e.type == kFeatArcThread) {
        const trCircleGeo g = FeatureCircleGeo(e);
        Put3(rec.start, g.start);
        Put3(rec.end, g.end);
        Put3(rec.centre, g.centre);
        rec.radius = g.radius;
        // Any direction other than 0 is stored as 1.
        rec.dir = g.direction != 0 ? 1 : 0;
      } else {
        // Only an arc that lies in a plane (no rise along its axis) becomes a circle entity.
        Geom::Arc3D arc;
        TPt3d normal;
        if (!e.get_arc(arc) || !arc.valid() || !e.plane_normal(UnitTolerance(), &normal)) return kNoGeoRef;
        Put3(rec.start, arc.sp());
        Put3(rec.end, arc.ep());
        Put3(rec.centre, arc.cp());
        rec.radius = arc.radius();
        // The axis decides the direction here: z of 0 or more gives 1, a downward axis gives 0.
        rec.dir = arc.axis().z >= 0 ? 1 : 0;
      }
      for (GeoRef& r : rec.cref) r = kNoGeoRef;
      const int32_t slot = CreateCircle(wg, rec, false);
      return slot > 0 ? GeoRef{slot, kGeoCircle} : kNoGeoRef;
    }
    default: {
      Geom::Spline s;
      // Every type not handled above is tried as a spline, and one that cannot be converted gives
      // no entity.
      if (!e.to_spline(s, false)) return kNoGeoRef;
      const int32_t slot = CreateCurve(wg, s);
      return slot > 0 ? GeoRef{slot, kGeoCurve} : kNoGeoRef;
    }
  }
}

void PrepareToolpathMenu(MenuHandle menu) {
  if (!menu || GetPickedOp() < 1) return;
  // Deleting an item renumbers those after it, so the loop runs from the last to the first.
  for (int16_t i = CountMItems(menu); i >= 1; --i) DeleteMenuItem(menu, i);
  for (const std::string& entry : LoadStringList(kToolpathMenuText, true)) AppendPlainMenuItem(menu, entry.c_str());
}

bool ToolpathMenuChoice(int16_t entry) {
  const int16_t op = GetPickedOp();
  // This check leaves 7 as the only entry that reaches the default case below.
  if (op < 1 || entry < 1 || entry > 7) return false;
  // The operations list's commands act on the picked operation for this choice.
  const int16_t savedTarget = GetOpMenuTarget();
  SetOpMenuTarget(op);
  switch (entry) {
    case 1:
      ScrollTileList(kOpsListWindow, op);
      break;
    case 2:
      DeselectAllTiles();
      SetOpTileSelected(op, true);
      RefreshAfterSelection();
      break;
    case 3:
      SetOpTileSelected(op, false);
      RefreshAfterSelection();
      break;
    case 4:
      // Entries 4 and 5 leave the selection as it is; the picked operation reaches the command
      // through the menu target alone.
      if (gMenuHooks.opListCommand) gMenuHooks.opListCommand(1);
      break;
    case 5:
      if (gMenuHooks.opListCommand) gMenuHooks.opListCommand(2);
      break;
    case 6:
      RunOnPickedOnly(op, 7);
      break;
    default:
      RunOnPickedOnly(op, 5);
      break;
  }
  // Every case breaks to this line, so the earlier target always comes back.
  SetOpMenuTarget(savedTarget);
  return true;
}

void InstallToolpathPicking() {
  SetPickSearch(0x400, ToolpathSearch);
  // The current hooks are read first and one field is changed, so hooks set elsewhere survive.
  SelectOtherHooks h = GetSelectOtherHooks();
  h.isCAMPalOpen = CamPalOpen;
  SetSelectOtherHooks(h);
}
