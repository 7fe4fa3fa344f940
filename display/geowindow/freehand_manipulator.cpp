/*
 * Drags the selection by moving coordinate systems instead of geometry. A live manipulator puts
 * the selected entities, grouped by home system, into temporary systems with the same matrices;
 * each mouse step changes those matrices, and the commit turns the result into an updated or a new
 * permanent system. The idle step creates the manipulator when the keys go down and commits and
 * deletes it when one is released; a changed selection commits it and starts another. Temporary
 * systems can be lost between calls, so drawing, hit test, drag step and commit first renew them
 * from the matrices kept with the groups.
 */
#include "display/geowindow/freehand_manipulator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/geowindow/connected_geo.h"
#include "display/geowindow/freehand_drag.h"
#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/plugin_drawing.h"
#include "display/opengl/gl_state_scopes.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/solid_drawing.h"
#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "document/undo_registry.h"
#include "geometry/annotation_list.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "platform/events.h"

namespace {

// The one live manipulator. Its constructor sets this pointer and its destructor clears it, which
// is why the code below can write "delete gLive" and find it null afterwards.
GeoDragManipulator* gLive = nullptr;
FreehandDragHooks gHooks;

constexpr double kGizmoSize = 50;
constexpr int32_t kBlue = 16711680, kRed = 255, kGreen = 65280;  // packed, red in the low byte

bool ShiftDown() { return GetAsyncKeyState(VK_SHIFT) < 0; }

void Redraw() {
  if (gHooks.redrawGeoWindow)
    gHooks.redrawGeoWindow();
  else
    RefreshGeoWindow(false, nullptr);
}

// The geometry of the current workgroup that is selected, with all that is connected to it.
std::set<GeoRef, GeoRefByTypeThenIndex> SelectedWithConnected() {
  std::set<GeoRef, GeoRefByTypeThenIndex> out;
  const int16_t wg = GetCurWG();
  for (int32_t type : {int32_t(kGeoPoint), int32_t(kGeoLine), int32_t(kGeoCircle), int32_t(kGeoCurve)}) {
    const int32_t n = GetGeoSlotCount(type);
    for (int32_t slot = 1; slot <= n; ++slot) {
      const GeoRef r{slot, type};
      // Entities that came in through an earlier one's connections are skipped, so their
      // connections are not collected again.
      if (!out.count(r) && IsGeoNotDeleted(wg, r) && IsGeoSelected(r, false)) CollectConnectedGeo(r, out, wg);
    }
  }
  return out;
}

// The selected solids of the current solid group that are not stashed.
std::vector<GeoRef> SelectedSolids() {
  std::vector<GeoRef> out;
  const int16_t wg = GetCurWG();
  const int32_t n = GetGeoSlotCount(kGeoSolid);
  for (int32_t slot = 1; slot <= n; ++slot) {
    const GeoRef r{slot, kGeoSolid};
    DisplaySolid s;
    if (!IsGeoNotDeleted(wg, r) || !IsGeoSelected(r, false)) continue;
    if (GetDisplaySolid(slot, &s) && s.stashed) continue;
    out.push_back(r);
  }
  return out;
}

bool AnySelection() {
  const int16_t wg = GetCurWG();
  for (int32_t type : {int32_t(kGeoPoint), int32_t(kGeoLine), int32_t(kGeoCircle), int32_t(kGeoCurve)}) {
    const int32_t n = GetGeoSlotCount(type);
    for (int32_t slot = 1; slot <= n; ++slot) {
      const GeoRef r{slot, type};
      if (IsGeoNotDeleted(wg, r) && IsGeoSelected(r, false)) return true;
    }
  }
  return !SelectedSolids().empty();
}

TPt3d Translation(const trMatrix& m) { return TPt3d{m.m[0][3], m.m[1][3], m.m[2][3]}; }

bool IsIdentity(const trMatrix& m) {
  trMatrix id;
  return EqualMatrix(m, id);
}

// Moves the coordinate system's matrix by t, given in its own coordinates (t applied first).
void ApplyToCS(int16_t cs, const trMatrix& t, trMatrix* kept) {
  trMatrix m = *GetCSMatrix(cs);
  ConcatMatrices(m, t);
  ClassifyMatrix(m);
  SetCSMatrix(cs, m);
  *kept = m;
  // Temporary numbers are reused: the view must not keep a matrix of an earlier holder.
  InvalidateViewMatrixCS(cs);
}

TPt3d ScreenPoint(Point pt) {
  TPt3d w{0, 0, 0};
  ScreenToWorld(PackPoint(pt), 0, &w);
  return w;
}

// The parameter along the line p + s d (display coordinates) under a screen point: where the
// point projects onto the line's image on the screen.
double ScreenParam(const TPt3d& p, const TPt3d& d, Point pt) {
  TPt3d a = p, b = p + d;
  WorldToView(&a);
  WorldToView(&b);
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // A line seen end-on has no length on the screen. Both ends of a step then get parameter 0, and
  // the step moves nothing.
  if (len2 < 1e-24) return 0;
  // With a at (100, 100), b at (120, 100) and the mouse at h = 110 this is 10 * 20 / 400 = 0.5,
  // half of d.
  return ((pt.h - a.x) * dx + (pt.v - a.y) * dy) / len2;
}

TPt3d Axis(int32_t k) { return TPt3d{k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0}; }

// Direction and position of one system's coordinates in another's.
TPt3d MapDir(TPt3d v, int16_t from, int16_t to) {
  // Without a matrix between the two systems the direction is returned as it came.
  if (const trMatrix* m = GetMatrixCSToCS(from, to, true)) TransformNorm(v, *m);
  return v;
}
TPt3d MapPos(TPt3d p, int16_t from, int16_t to) { return TransformPosCS(p, from, to, true); }

bool SegmentCrossesRect(TPt3d a, TPt3d b, const Rect& r) {
  WorldToView(&a);
  WorldToView(&b);
  // Liang-Barsky against the rectangle's pixel area.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.left, r.right - a.x, a.y - r.top, r.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side: it is either wholly outside, a miss, or the side
    // does not limit it. A segment shrunk to one point takes this branch four times and so becomes
    // a point-in-rectangle test.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    // A segment from x = 90 to 110 against left 97 and right 104 enters at 7 / 20 = 0.35 and
    // leaves at 14 / 20 = 0.7; it crosses as long as the entry does not come after the exit.
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

void SetFreehandDragHooks(const FreehandDragHooks& hooks) { gHooks = hooks; }
const FreehandDragHooks& GetFreehandDragHooks() { return gHooks; }
GeoDragManipulator* LiveFreehandDrag() { return gLive; }

bool FreehandDragKeysDown() {
  // The selection is scanned last, so the slots are walked only while both keys are down.
  return GetAsyncKeyState(VK_CONTROL) < 0 && GetAsyncKeyState(VK_MENU) < 0 && AnySelection();
}

// The segments are in the coordinates of cs, so the display has to be switched to it before they
// are projected. The screen rectangle is computed once and kept until BuildHandles makes new
// segments.
bool DragHandle::Hit(const Rect& square, int16_t cs) {
  DisplayCSScope scope(cs);
  if (!rectKnown) {
    CBox3d screen;
    for (const DragSegment& s : segments) {
      TPt3d a = s.a, b = s.b;
      WorldToView(&a);
      WorldToView(&b);
      screen.AddPoint(a);
      screen.AddPoint(b);
    }
    if (screen.IsEmpty()) return false;
    // The added pixel gives a level or upright segment a rectangle with some area: one at y = 50
    // gets top 50 and bottom 51. Without it the intersection below would be empty and the handle
    // could not be hit.
    rect = Rect{int16_t(std::floor(screen.min.y)), int16_t(std::floor(screen.min.x)),
                int16_t(std::ceil(screen.max.y) + 1), int16_t(std::ceil(screen.max.x) + 1)};
    rectKnown = true;
  }
  Rect meet{};
  if (!SectRect(&rect, &square, &meet)) return false;
  for (const DragSegment& s : segments)
    if (SegmentCrossesRect(s.a, s.b, square)) return true;
  return false;
}

// Registers itself in gLive even when it turns out to be of no use, so the creator has to ask
// valid() and delete it if false. The steps that move entities into temporary systems come only
// after the key check.
GeoDragManipulator::GeoDragManipulator() {
  savedCS_ = GetCurCS();
  gLive = this;
  for (int32_t i = 0; i < 7; ++i) handles_[i].code = i;
  if (!FreehandDragKeysDown()) return;
  attrKey_ = EnsureFreehandAttrKey();
  // Both lists are complete before the first entity is moved, so the collecting still sees the
  // home systems.
  for (const GeoRef& r : SelectedWithConnected()) AddEntity(r);
  for (const GeoRef& r : SelectedSolids()) AddEntity(r);
  if (groups_.empty()) return;
  TPt3d pivot{0, 0, 0};
  if (ReadPivot(groups_.begin()->first, &pivot)) TranslationMatrix(gizmo_, pivot);
  ComputeSelectionBox();
  valid_ = true;
  // Only a valid manipulator registers the callback, and the flag makes the destructor remove it
  // only in that case.
  if (gHooks.addSelectionCallback) {
    gHooks.addSelectionCallback(OnFreehandSelectionChanged);
    callbackRegistered_ = true;
  }
}

// Entities still held by a group go back to their home system, which cancels a drag that was not
// committed. This has to come before the groups are cleared, because the temporary systems go with
// them. After Commit the entity sets are empty and nothing is put back.
GeoDragManipulator::~GeoDragManipulator() {
  for (auto& [home, g] : groups_)
    for (const GeoRef& e : g.entities) SetGeoCS(e, home);
  groups_.clear();  // the temporary systems go with their last holder
  SetCurCS(savedCS_, false);
  if (callbackRegistered_ && gHooks.removeSelectionCallback) gHooks.removeSelectionCallback(OnFreehandSelectionChanged);
  if (gLive == this) gLive = nullptr;
}

void GeoDragManipulator::AddEntity(const GeoRef& e) {
  const int16_t h = GetGeoCS(e);
  // The home system must be read before SetGeoCS below replaces it with the temporary one.
  const int32_t w = GetCSWorkpiece(h);
  // The first entity decides the work piece; entities of another one stay where they are.
  if (!groups_.empty() && w != GetCSWorkpiece(groups_.begin()->first)) return;
  auto it = groups_.find(h);
  if (it == groups_.end()) {
    Group g;
    // The temporary system starts with the home matrix, so taking an entity over does not move it.
    // The copy in the group lets RenewTempCSs rebuild the system later.
    g.matrix = *GetCSMatrix(h);
    MakeTempCSRef(g.temp, w, g.matrix);
    InvalidateViewMatrixCS(g.temp.cs);
    it = groups_.emplace(h, std::move(g)).first;
  }
  it->second.entities.insert(e);
  SetGeoCS(e, it->second.temp.cs);
}

void GeoDragManipulator::RenewTempCSs() {
  for (auto& [home, g] : groups_) {
    if (IsTempCSRefLive(g.temp)) continue;
    MakeTempCSRef(g.temp, GetCSWorkpiece(home), g.matrix);
    InvalidateViewMatrixCS(g.temp.cs);
    // The new system may have another number, so each entity has to be pointed at it.
    for (const GeoRef& e : g.entities) SetGeoCS(e, g.temp.cs);
    boxStale_ = true;
  }
}

void GeoDragManipulator::ComputeSelectionBox() {
  box_.SetEmpty();
  const int16_t world = ViewWorldCS();
  for (auto& [home, g] : groups_)
    for (const GeoRef& e : g.entities) box_.Extend(EntityBox(e, world));
  boxStale_ = false;
}

TPt3d GeoDragManipulator::GizmoCentre() {
  if (groups_.empty()) return TPt3d{0, 0, 0};
  if (boxStale_) ComputeSelectionBox();
  TPt3d c = box_.IsEmpty() ? TPt3d{0, 0, 0} : (box_.min + box_.max) * 0.5;
  // The box lies in the view's world system, while the handles are drawn in the first group's
  // temporary system, where the gizmo offset is applied as well.
  c = MapPos(c, ViewWorldCS(), groups_.begin()->second.temp.cs);
  TransformPos(c, gizmo_);
  return c;
}

TPt3d GeoDragManipulator::RotationCentre(int16_t cs) {
  if (boxStale_) ComputeSelectionBox();
  TPt3d c = box_.IsEmpty() ? TPt3d{0, 0, 0} : (box_.min + box_.max) * 0.5;
  c = MapPos(c, ViewWorldCS(), cs);
  TransformPos(c, gizmo_);
  return c;
}

void GeoDragManipulator::BuildHandles() {
  const TPt3d c = GizmoCentre();
  // Dividing by the view scale keeps the gizmo the same size at any zoom: u times the scale is
  // always 5 * 50 / 60, about 4.17, so an arrow tip at 13u lies about 54 from the centre.
  const double u = (5 / ViewScale()) * (kGizmoSize / 60);
  for (DragHandle& h : handles_) {
    h.segments.clear();
    // The kept rectangle belongs to the old segments and would make the hit test look in the wrong
    // place.
    h.rectKnown = false;
  }
  // The centre cube's twelve edges.
  std::vector<DragSegment>& cube = handles_[kDragCube].segments;
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < 4; ++i) {
      TPt3d a{0, 0, 0};
      const int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
      // y and z are reached by index from x, so the three have to lie next to each other in this
      // order. For axis 0 and i = 3 the edge runs from (-u, u, u) to (u, u, u).
      double* pa = &a.x;
      pa[axis] = -u;
      pa[o1] = (i & 1) ? u : -u;
      pa[o2] = (i & 2) ? u : -u;
      TPt3d b = a;
      (&b.x)[axis] = u;
      cube.push_back({c + a, c + b});
    }
  handles_[kDragCube].colour = kBlue;
  // Arrows: a shaft from u to 12u and a head from 13u back to 11u, its barbs in the next axis
  // (z in y).
  for (int k = 0; k < 3; ++k) {
    const TPt3d e = Axis(k), side = Axis(k == 2 ? 1 : (k == 0 ? 1 : 0));
    DragHandle& h = handles_[kDragArrowX + k];
    h.segments.push_back({c + e * u, c + e * (12 * u)});
    h.segments.push_back({c + e * (13 * u), c + e * (11 * u) + side * u});
    h.segments.push_back({c + e * (13 * u), c + e * (11 * u) - side * u});
    h.colour = k == 0 ? kRed : k == 1 ? kGreen : kBlue;
  }
  // Rings of radius 3u about each axis at 9u from the centre, 32 segments each.
  for (int k = 0; k < 3; ++k) {
    const TPt3d e = Axis(k), p = Axis((k + 1) % 3), q = Axis((k + 2) % 3);
    const TPt3d centre = c + e * (9 * u);
    DragHandle& h = handles_[kDragRingX + k];
    TPt3d last = centre + p * (3 * u);
    // 32 steps of 0.196349375 add up to 6.28318. The small allowance keeps rounding in the running
    // sum from dropping the last segment and leaving the ring open.
    for (double a = 0.196349375; a < 6.28318 + 1e-9; a += 0.196349375) {
      const TPt3d next = centre + p * (3 * u * std::cos(a)) + q * (3 * u * std::sin(a));
      h.segments.push_back({last, next});
      last = next;
    }
    h.colour = k == 0 ? kRed : k == 1 ? kGreen : kBlue;
  }
}

void GeoDragManipulator::Draw() {
  if (groups_.empty()) return;
  RenewTempCSs();
  BuildHandles();
  const int16_t cs = groups_.begin()->second.temp.cs;
  // Under OpenGL the renderer draws its own manipulator at the centre, in the first group's
  // system; the segments stay for the hit test.
  if (IsGLActive()) {
    const TPt3d c = GizmoCentre();
    const double at[3] = {c.x, c.y, c.z};
    PushCSMatrix(cs, false);
    GetOpenGLRender()->DrawTriadAt(at, int32_t(kGizmoSize), -1);
    PopCSMatrix();
    return;
  }
  for (const DragHandle& h : handles_)
    for (const DragSegment& s : h.segments) qv_DrawLine3d(cs, s.a, s.b, h.colour, 1);
}

int32_t GeoDragManipulator::HitTest(Point screen, bool drag) {
  if (groups_.empty()) return kDragHitNone;
  RenewTempCSs();
  // Segments of the last drawing are used when there are any, so the test matches what was drawn.
  if (handles_[kDragCube].segments.empty()) BuildHandles();
  // Seven pixels each way around the mouse: h = 100 gives left 97 and right 104, the right edge
  // not included.
  const Rect square{int16_t(screen.v - 3), int16_t(screen.h - 3), int16_t(screen.v + 4), int16_t(screen.h + 4)};
  const int16_t cs = groups_.begin()->second.temp.cs;
  // The first hit wins. The rings surround the arrow shafts at 9u, so they are asked before the
  // arrows, and the cube comes last.
  static constexpr int32_t kOrder[] = {kDragRingX, kDragRingY, kDragRingZ, kDragArrowX, kDragArrowY, kDragArrowZ, kDragCube};
  int32_t code = -1;
  for (int32_t c : kOrder)
    if (handles_[c].Hit(square, cs)) {
      code = c;
      break;
    }
  if (code < 0) return kDragHitNone;
  const int32_t cls = code <= kDragArrowZ ? kDragHitArrow : code == kDragCube ? kDragHitCube : kDragHitRing;
  if (!drag) return cls;
  activeHandle_ = code;
  Point start = screen;
  if (cls == kDragHitRing) {
    const Rect& r = handles_[code].rect;
    // A ring drag is measured from the middle of the ring's screen rectangle, not from the mouse,
    // so the turn follows the mouse around the ring's centre.
    start = Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
  }
  const int32_t axis = code <= kDragArrowZ ? code : code == kDragCube ? -1 : code - kDragRingX;
  const bool moved = TrackDrag(start, axis, cls == kDragHitRing);
  activeHandle_ = -1;
  // A press on a handle without any step counts as no hit, so FreehandDragMouseDown answers false
  // for it.
  return moved ? cls : kDragHitNone;
}

bool GeoDragManipulator::TrackDrag(Point start, int32_t axis, bool turn) {
  if (!valid_ || !StillDown()) return false;
  press_ = start;
  // The mouse must first leave this many pixels around the start; after that, left stays set even
  // if it comes back.
  const int16_t dead = turn ? 32 : 4;
  bool left = false, applied = false;
  Point previous = start;
  while (StillDown()) {
    Point now;
    GetMouse(&now);
    if (gHooks.setDragCursor) gHooks.setDragCursor();
    if (std::abs(now.h - start.h) > dead || std::abs(now.v - start.v) > dead) left = true;
    if (left && (std::fabs(double(now.h - previous.h)) > 2.6e-7 || std::fabs(double(now.v - previous.v)) > 2.6e-7)) {
      ApplyDragStep(previous, now, axis, turn);
      applied = true;
    }
    if (gHooks.updateMouseReadout) gHooks.updateMouseReadout();
    // Taken over inside the dead zone too, so that path is not made up later: from 100 to 103 and
    // then to 106, the first step is only the 3 pixels from 103.
    previous = now;
  }
  return applied;
}

// Works out the step in the first group's temporary coordinates, applies it there, and then gives
// each other group the same motion in its own coordinates. With shift the groups stay where they
// are.
void GeoDragManipulator::ApplyDragStep(Point previous, Point current, int32_t axis, bool turn) {
  if (groups_.empty()) return;
  RenewTempCSs();
  DisplayCSScope worldScope(ViewWorldCS());
  const bool shift = ShiftDown();
  const int16_t first = groups_.begin()->second.temp.cs;
  trMatrix t;  // the step in the first group's temporary coordinates
  TPt3d move{0, 0, 0};
  double angle = 0;
  TPt3d turnAxis{1, 0, 0};
  TPt3d centre{0, 0, 0};
  {
    // The mouse positions and view matrices below answer in the display system in force, so it has
    // to be the first group's while the step is measured.
    DisplayCSScope scope(first);
    if (!turn && axis < 0) {
      move = ScreenPoint(current) - ScreenPoint(previous);
    } else if (!turn) {
      const TPt3d m = ScreenPoint(previous), e = Axis(axis);
      double s0, s1;
      // In an unrotated view the mouse position can be projected on the axis directly. Otherwise
      // the axis is slanted on the screen, and the step is measured along its image.
      if (IsViewUnrotated()) {
        s0 = Dot(ScreenPoint(previous) - m, e);
        s1 = Dot(ScreenPoint(current) - m, e);
      } else {
        s0 = ScreenParam(m, e, previous);
        s1 = ScreenParam(m, e, current);
      }
      move = e * (s1 - s0);
    } else {
      TPt3d a;
      double sine = 0;
      if (!shift && TrackballTurn(press_, previous, current, &a, &sine)) {
        // The screen vector as a direction of the display system, snapped to the ring's axis.
        TPt3d d = a;
        if (const trMatrix* inv = CurrentInverseViewMatrix()) TransformNorm(d, *inv);
        turnAxis = SnapAxisToCSAxis(d, axis);
        centre = RotationCentre(first);
        const double s = std::clamp(sine, -1.0, 1.0);
        // The arc sine in degrees: a sine of 0.5 gives 30. The clamp keeps the root from going
        // negative through rounding.
        angle = std::atan2(s, std::sqrt(1 - s * s)) * 180 / 3.14159265358979323846;
        RotationAboutAxisThrough(turnAxis, angle, centre, t);
      }
    }
  }
  if (!turn) TranslationMatrix(t, move);
  if (shift) {
    if (!turn) {
      // Only the gizmo moves: its matrix takes the inverse of the step.
      trMatrix inv;
      TranslationMatrix(inv, -move);
      ConcatMatrices(gizmo_, inv);
    }
    Redraw();
    return;
  }
  if (IsIdentity(t)) return;
  ApplyToCS(first, t, &groups_.begin()->second.matrix);
  // The first system has already moved, yet mapping from it still holds: a shift leaves directions
  // alone, and a turn leaves its own axis and centre in place.
  for (auto it = std::next(groups_.begin()); it != groups_.end(); ++it) {
    const int16_t cs = it->second.temp.cs;
    trMatrix step;
    if (!turn) {
      TranslationMatrix(step, MapDir(move, first, cs));
    } else {
      double a = 0;
      TPt3d n;
      MatrixToAxisAngle(t, &a, &n);
      RotationAboutAxisThrough(MapDir(n, first, cs), a, MapPos(centre, first, cs), step);
    }
    ApplyToCS(cs, step, &it->second.matrix);
  }
  // A turn about the box's own middle keeps that centre, so the box is not measured again; a new
  // box around the turned shape could shift the centre during the drag. With a gizmo offset the
  // middle itself travels.
  if (!turn || !IsIdentity(gizmo_)) boxStale_ = true;
  Redraw();
}

// A home system may be changed itself only when it already carries a pivot and nothing but the
// dragged entities uses it in the current workgroup. With three dragged entities and a fourth left
// in home, users is 4 against 3 and a new system is made.
bool GeoDragManipulator::CanUpdateInPlace(int16_t home, const Group& g) const {
  if (!ReadPivot(home, nullptr)) return false;
  const int16_t wg = GetCurWG();
  size_t users = 0;
  auto count = [&](const GeoRef& r) {
    const int16_t cs = GetGeoCS(r);
    if (IsGeoNotDeleted(wg, r) && (cs == g.temp.cs || cs == home)) ++users;
  };
  for (int32_t type : {int32_t(kGeoPoint), int32_t(kGeoLine), int32_t(kGeoCircle), int32_t(kGeoCurve), int32_t(kGeoSolid)}) {
    const int32_t n = GetGeoSlotCount(type);
    for (int32_t slot = 1; slot <= n; ++slot) count(GeoRef{slot, type});
  }
  // The texts and dimensions use systems too: one in the home system keeps it as it is.
  if (const AnnotationList* list = GetWGAnnotations(wg)) {
    for (int32_t i = 0; i < list->Count(2); ++i) count(GeoRef{i + 1, kGeoDimension});
    for (int32_t i = 0; i < list->Count(3); ++i) count(GeoRef{i + 1, kGeoText});
  }
  return users == g.entities.size();
}

bool GeoDragManipulator::ReadPivot(int16_t cs, TPt3d* p) const { return ReadFreehandPivot(cs, attrKey_, p); }

void GeoDragManipulator::StorePivot(int16_t cs) const { StoreFreehandPivot(cs, attrKey_, Translation(gizmo_)); }

// Settles the groups one by one, then moves the entities in a second pass. Groups whose matrix did
// not change simply go home.
void GeoDragManipulator::Commit() {
  if (groups_.empty()) return;
  RenewTempCSs();
  std::map<int16_t, int16_t> finals;
  bool multiple = false, moved = false;
  for (auto& [home, g] : groups_) {
    const int16_t t = g.temp.cs;
    if (EqualMatrix(*GetCSMatrix(t), *GetCSMatrix(home))) {
      for (const GeoRef& e : g.entities) SetGeoCS(e, home);
      finals[home] = home;
      continue;
    }
    int16_t final = home;
    if (CanUpdateInPlace(home, g)) {
      SetCurCS(home, false);
      // The undo state is pushed before the matrix changes; pushed afterwards it would see the
      // moved system.
      PushUndoState(12);
      SetCSMatrix(home, *GetCSMatrix(t));
      InvalidateViewMatrixCS(home);
    } else {
      // The undo bracket opens at the first new system, at most once, and is closed after the
      // entities have moved.
      if (!multiple) {
        BeginMultipleUndo();
        multiple = true;
      }
      PushUndoState(11);
      final = NewCSFromMatrix(*GetCSMatrix(t), GetCSWorkpiece(t), kFreehandCSName);
      // When no new system could be made, the entities fall back to their home system.
      if (final <= 0) final = home;
    }
    // StoreFreehandPivot gives up on a system without an attribute list, so one is made first.
    if (final > 0 && GetCSAttrSetIndex(final) < 0 && attrKey_ >= 0) SetCSAttrSetIndex(final, NewAttList());
    StorePivot(final);
    finals[home] = final;
    for (const GeoRef& e : g.entities) {
      // A moved solid's ground shadow was made where it stood.
      if (e.type == kGeoSolid) GetOpenGLRender()->ClearShadowSolids();
      // Back home for now, so that the undo state pushed below finds no entity in a temporary
      // system. The second pass then moves each one to its final system.
      SetGeoCS(e, home);
    }
    moved = moved || final != home;
  }
  if (moved) {
    PushUndoState(10);
    for (auto& [home, g] : groups_)
      for (const GeoRef& e : g.entities) SetGeoCS(e, finals[home]);
  }
  SetCurCS(savedCS_, false);
  if (multiple) EndMultipleUndo();
  // Emptied so that the destructor does not carry the entities back to their home systems and lose
  // the move.
  for (auto& [home, g] : groups_) g.entities.clear();
}

// ---- The idle step and the shell's questions ----------------------------------------------------

void UpdateFreehandDrag() {
  if (!gLive) {
    if (!FreehandDragKeysDown()) return;
    new GeoDragManipulator();
    if (!gLive->valid()) {
      delete gLive;
      return;
    }
    Redraw();
    return;
  }
  // Only the keys are asked here, not the selection: releasing either one ends the drag and
  // commits it.
  if (GetAsyncKeyState(VK_CONTROL) < 0 && GetAsyncKeyState(VK_MENU) < 0) return;
  gLive->Commit();
  delete gLive;
  Redraw();
}

int32_t FreehandDragCursorKind() {
  if (!gLive || !FreehandDragKeysDown()) return kDragHitNone;
  Point pt;
  GetMouse(&pt);
  return gLive->HitTest(pt, false);
}

bool FreehandDragMouseDown(Point pt, bool pass) {
  if (!gLive) return false;
  // With pass set, a live manipulator answers true without a hit test or a drag.
  if (pass) return true;
  return gLive->HitTest(pt, true) != kDragHitNone;
}

void DrawFreehandDragGizmo() {
  if (gLive) gLive->Draw();
}

// Commits what was dragged with the old selection, then starts again with the new one. If the keys
// are up or nothing usable is selected, the new manipulator is not valid and goes at once.
void OnFreehandSelectionChanged() {
  if (!gLive) return;
  gLive->Commit();
  delete gLive;
  new GeoDragManipulator();
  if (!gLive->valid()) delete gLive;
  Redraw();
}
