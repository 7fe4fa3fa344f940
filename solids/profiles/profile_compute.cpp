#include "solids/profiles/profile_compute.h"

#include <cmath>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"
#include "document/undo_registry.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/bi_errors.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"
#include "solids/profiles/solid_outline.h"
#include "solids/selection/edge_chains.h"
#include "solids/selection/spun_outline.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"

namespace {

constexpr uint8_t kHiddenBit = 0x08;
// The one modeller error of a section the user is shown; any other is passed over.
constexpr int kShownSectionError = 236;

// Every face of the body marked with its own tag, so that the section's edges name the faces
// they were cut from; the marks go again when the cut is done.
struct FaceMarks {
  explicit FaceMarks(CBiId body) : body_(body) {
    for (CBiTopology t = CBiBody(body_).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) f.mark_attach(int32_t(f.entity()));
  }
  ~FaceMarks() {
    for (CBiTopology t = CBiBody(body_).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) f.mark_remove();
  }
  CBiId body_;
};

// The origin and the Z axis of cs in the solid's CS, the point in modeller units.
void PlaneInSolid(int16_t cs, int16_t solidCS, CBiPoint& point, CBiUnitVector& axis) {
  TPt3d o{0, 0, 0}, z{0, 0, 1};
  TransformPosCS(o, cs, solidCS, true);
  TransformVecCS(z, cs, solidCS);
  point = CBiPoint{o.x, o.y, o.z};
  BiPointToModeller(point);
  axis = CBiUnitVector(z.x, z.y, z.z);
}

// The open piece of a cut (result 0) holds the section edges, selected, each on the one face
// of the solid it was cut from: they become the region's loops, their elements referring to
// those faces. A plane's loops lie at one height; a cylinder's climb and fall with the faces
// they cross, and each element keeps its own height.
void SectionToRegion(const CBiIds& pieces, int16_t solidCS, int16_t cs, int flag, CPathRgn& region, bool cylinder) {
  const int32_t piece = AddTemporarySolid(pieces[0], solidCS);
  if (piece != 0) {
    if (cylinder) UpFaceEdgeLoops(piece, region, cs, true, flag);
    else UpFaceEdgeRegion(piece, region, cs, true, flag);
    RemoveTemporarySolid(piece, pieces[0]);
  }
}

void Slice(int32_t a, int16_t cs, int flag, CPathRgn& region, bool cylinder) {
  const CBiId body = GetSolidBiId(a);
  if (uint64_t(body) == 0) return;
  const int16_t solidCS = GetSolidCS(a);
  const int errorsWere = BiErrorSilent(1), progressWas = BiProgressSilent(1);
  {
    FaceMarks marks(body);
    CBiPoint point;
    CBiUnitVector axis;
    PlaneInSolid(cs, solidCS, point, axis);
    CBiIds pieces;
    int n = 0;
    if (cylinder) {
      CBiVector r(GetProfilerRadius(), 0, 0);
      BiVectorToModeller(r);
      n = BiSliceCyl(body, point, axis, std::fabs(r.x), false, &pieces);
    } else {
      n = BiSlice(body, point, axis, false, &pieces);
    }
    const int error = BiError();
    if (n > 1 && error == 0) {
      SectionToRegion(pieces, solidCS, cs, flag, region, cylinder);
      if (!cylinder) region.set_z(0);
    } else if (n == 0 && error == kShownSectionError) {
      BiErrorSilent(errorsWere);
      ReportSolidError(error);
      BiErrorSilent(1);
    }
    for (CBiId p : pieces) BiBodyDestroy(p);
  }
  BiProgressSilent(progressWas);
  BiErrorSilent(errorsWere);
}

}  // namespace

void CollectProfileSolids(std::vector<int32_t>& out) {
  out.clear();
  const int32_t wp = GetCSWorkpiece(ProfilerPlaneCS());
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (!r || !IsSolidLive(s) || r->stashed || IsFacetSolid(s) || (r->attributes & kHiddenBit)) continue;
    if (GetCSWorkpiece(r->cs) != wp) continue;
    out.push_back(s);
  }
}

void SliceSolidPlane(int32_t a, int16_t cs, int flag, CPathRgn& region) { Slice(a, cs, flag, region, false); }

bool IsLatheSpinView() {
  if (!LathePart()) return false;
  // The current CS looks along the spindle: its X axis lies along the part's Z and its origin
  // is the part's.
  const trMatrix* m = GetCSMatrix(GetCurCS());
  if (!m) return false;
  const double t0 = m->m[0][0], t4 = m->m[1][0], tol = UnitTolerance();
  return t0 * t0 + t4 * t4 < 6.76e-14 && std::fabs(m->m[0][3]) <= tol && std::fabs(m->m[1][3]) <= tol &&
         std::fabs(m->m[2][3]) <= tol;
}

bool SpinProfileLathe(int32_t a, CPathRgn& region) {
  const int16_t plane = ProfilerPlaneCS();
  const int16_t base = WPStdCS(GetCSWorkpiece(plane), 0);
  if (base == 0) return false;
  // The spindle is the Z axis of the work piece's base CS, seen in the profile plane's CS.
  SpinAxis axis;
  axis.P = {0, 0, 0};
  axis.V = {0, 0, 1};
  TransformPosCS(axis.P, base, plane, true);
  TransformVecCS(axis.V, base, plane);
  return SpunOutlineRegion(a, region, plane, axis, PathBufParams());
}
namespace {

// The origin and Z axis of CS cs in the base CS of its work piece; false without a base CS.
bool PlaneInBaseCS(int16_t cs, int32_t* wp, TPt3d* origin, TPt3d* z) {
  *wp = GetCSWorkpiece(cs);
  const int16_t base = WPStdCS(*wp, 0);
  if (base == 0) return false;
  *origin = {0, 0, 0};
  *z = {0, 0, 1};
  TransformPosCS(*origin, cs, base, true);
  TransformVecCS(*z, cs, base);
  return true;
}

// The first entry of the work piece's axis map whose axis lies in the plane through origin
// square to z (all in the work piece's base CS), -1 when neither does.
int32_t RotaryAxisInPlane(int32_t wp, const TPt3d& origin, const TPt3d& z) {
  int32_t entries[2] = {-1, -1};
  GetWPLinAxisMap(wp, &entries[0], &entries[1]);
  for (int32_t axis : entries) {
    TPt3d at, dir;
    if (axis < 0 || !GetWPAxisLocation(wp, axis, &at) || !GetWPAxisDirection(wp, axis, &dir)) continue;
    if (std::fabs(Dot(dir, z)) <= 2.6e-7 && std::fabs(Dot(at - origin, z)) < 5e-5) return axis;
  }
  return -1;
}

}  // namespace

bool IsRotaryWrapView() {
  if (LathePart() || !MachineHasRotaryAxis()) return false;
  int32_t wp = 0;
  TPt3d origin, z;
  return PlaneInBaseCS(GetCurCS(), &wp, &origin, &z) && RotaryAxisInPlane(wp, origin, z) >= 0;
}

bool SpinProfileRotary(int32_t a, CPathRgn& region) {
  const int16_t plane = ProfilerPlaneCS();
  int32_t wp = 0;
  TPt3d origin, z;
  if (!PlaneInBaseCS(plane, &wp, &origin, &z)) return false;
  const int32_t axis = RotaryAxisInPlane(wp, origin, z);
  if (axis < 0) return false;
  SpinAxis spin;
  GetWPAxisLocation(wp, axis, &spin.P);
  GetWPAxisDirection(wp, axis, &spin.V);
  const int16_t base = WPStdCS(wp, 0);
  TransformPosCS(spin.P, base, plane, true);
  TransformVecCS(spin.V, base, plane);
  return SpunOutlineRegion(a, region, plane, spin, PathBufParams());
}

void SliceSolidCylinder(int32_t a, int16_t cs, int flag, CPathRgn& region) { Slice(a, cs, flag, region, true); }

void ComputeSolidProfiles() {
  std::vector<int32_t> solids;
  CollectProfileSolids(solids);
  const int16_t cs = ProfilerPlaneCS();
  const int32_t mode = ProfilerMode();
  const bool spinView = mode == 2 && IsLatheSpinView();
  const bool wrapView = mode == 2 && !spinView && IsRotaryWrapView();
  for (int32_t s : solids) {
    CPathRgn region(1, 0);
    if (mode == 2 && (spinView || wrapView)) {
      // A spun outline that fails falls back to the plane section.
      if (!(spinView ? SpinProfileLathe(s, region) : SpinProfileRotary(s, region))) {
        region.reset(1, 0);
        SliceSolidPlane(s, cs, 0, region);
      }
    } else if (mode == 1 || mode == 2) SliceSolidPlane(s, cs, 0, region);
    else if (mode == 4) SliceSolidCylinder(s, cs, 0, region);
    else if (mode == 3) OutlineAtDepth(s, cs, 0.0, 0.0, region);
    if (region.shape_count() == 0) continue;
    // Stock features carry attribute 1, part features 0; other kinds keep theirs.
    const int32_t type = SolidTypeOf(s);
    CPath* path = region.path();
    if (type == 0 || type == 1) path->set_nibble(0, type, true);
    for (int32_t i = 0; i < region.shape_count(); ++i) {
      const CPathShape& shape = region.shapes()[size_t(i)];
      CPath p;
      if (!p.open(2, -1)) continue;
      path->copy_to(p, shape.first, shape.last);
      AddProfilerPath(s, p, shape.outer);
    }
  }
}

bool ProfilerClickAt(Point pt, bool extend, bool context, bool markerOnly) {
  const ProfilerViewHooks& v = GetProfilerViewHooks();
  if (!ProfilerOn()) return false;
  if (v.geoSelectionMode && v.geoSelectionMode() >= 4) return false;
  if (!extend && !context) {
    if (v.clearGeoSelection) v.clearGeoSelection();
    if (!markerOnly) ClearMarkerSets(true);
  }
  int16_t path = -1;
  if (!v.hitProfilePath || !v.hitProfilePath(pt, &path) || path < 0) {
    if (v.selectionChanged) v.selectionChanged();
    return false;
  }
  if (context) {
    if (v.contextMenu) v.contextMenu(pt);
  } else if (markerOnly) {
    PlaceEndMarkers(pt);
  } else {
    PickProfilerPath(false, pt, path, extend, false, false);
  }
  return true;
}

namespace {

TPt3d PlaneToCurrent(const TPt3d& p) {
  TPt3d q = p;
  TransformPosCS(q, ProfilerPlaneCS(), GetCurCS(), true);
  return q;
}
TPt3d CurrentToPlane(const TPt3d& p) {
  TPt3d q = p;
  TransformPosCS(q, GetCurCS(), ProfilerPlaneCS(), true);
  return q;
}

}  // namespace

bool TrackProfilerDrag() {
  const ProfilerViewHooks& v = GetProfilerViewHooks();
  if (!ProfilerOn() || ProfilerPlaneCS() == 0) return false;
  const int32_t mode = ProfilerMode();
  if (mode == 2 && IsLatheSpinView()) return false;
  if (!v.nextMouse || !v.screenToWorld || !v.lineUnderMouse) return false;
  if (v.beginDraw) v.beginDraw();
  // Both drags work in the profile plane: the cylinder's axis is its Z axis.
  if (v.setDisplayCS) v.setDisplayCS(ProfilerPlaneCS());
  Point last{};
  if (!v.nextMouse(&last)) {
    if (v.endDraw) v.endDraw();
    return false;
  }
  double c = 0, r = GetProfilerRadius();
  // The depth follows the mouse along the line through the press point parallel to the plane's
  // Z axis: the new depth is the one at the press plus how far along that line the point under
  // the mouse lies. The press point is kept in the current CS, which the drag does not move.
  // Seen edge-on, the plane has no point under the mouse: any point of the line of sight serves.
  const double startDepth = GetProfilerDepth();
  TPt3d start{};
  if (mode == 4) {
    TPt3d hit;
    if (v.pickDepthPoint && v.pickDepthPoint(last, &hit)) c = hit.z;
  } else {
    TPt3d s{};
    v.screenToWorld(last, 0.0, &s);
    start = PlaneToCurrent(s);
  }
  if (v.mouseFollow) v.mouseFollow(false);
  bool moved = false;
  Point pt{};
  while (v.nextMouse(&pt)) {
    if (pt.h == last.h && pt.v == last.v) continue;
    if (!moved) {
      PushUndoState(26);
      ClearProfilerPathsIfActive();
      moved = true;
    }
    if (mode == 4) {
      TPt3d now, before;
      if (v.screenToWorld(pt, c, &now) && v.screenToWorld(last, c, &before)) {
        r += std::hypot(now.x, now.y) - std::hypot(before.x, before.y);
        SetProfilerRadius(r);
        const ProfilerDisplayHooks& d = GetProfilerDisplayHooks();
        if (d.refreshGeoWindow) d.refreshGeoWindow();
        if (d.redrawGeoWindow) d.redrawGeoWindow();
      }
    } else {
      const TPt3d from = CurrentToPlane(start);
      TPt3d on;
      if (v.lineUnderMouse(pt, from, TPt3d{0, 0, 1}, &on)) {
        MoveProfilerDepth(startDepth + (on.z - from.z), false);
        // The plane moved: the display follows it.
        if (v.setDisplayCS) v.setDisplayCS(ProfilerPlaneCS());
      }
    }
    if (v.showMouseDepth) v.showMouseDepth(mode == 4 ? GetProfilerRadius() : GetProfilerDepth());
    const ProfilerDisplayHooks& d = GetProfilerDisplayHooks();
    if (d.depthDialogOpen && d.depthDialogOpen() && d.updateDepthDialog)
      d.updateDepthDialog(mode == 4 ? GetProfilerRadius() : GetProfilerDepth());
    last = pt;
  }
  if (moved) UpdateProfiles();
  if (v.mouseFollow) v.mouseFollow(true);
  if (v.endDraw) v.endDraw();
  return moved;
}

void InstallProfileComputation() {
  SetProfileComputation(&ComputeSolidProfiles);
  // The lathe view test belongs to the computation; a display that answers it keeps its own.
  ProfilerDisplayHooks h = GetProfilerDisplayHooks();
  if (!h.latheSpinView) {
    h.latheSpinView = &IsLatheSpinView;
    SetProfilerDisplayHooks(h);
  }
}
