/*
 * Draws points, lines, circles, curves, annotations and holes into the geometry window, one at a
 * time or as whole workgroups, and computes their boxes. The entity and loop functions fetch a
 * record by its slot and hand it to a record drawer, which sets the colour, resolves joined ends,
 * selects the display coordinate system and then calls a primitive, or the wrap stepper when that
 * system wraps. Colour and coordinate system are state the primitives pick up, so they are set
 * before each drawing call. The workgroup loops share one stop poll and one pre-selected entity,
 * both held in file-level variables.
 */
#include "display/geowindow/geo_entities.h"

#include "display/geowindow/attr_color_scope.h"
#include "display/opengl/solid_drawing.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"

#include "display/annotations/annot_list.h"
#include "display/geowindow/geo_curves.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_arcs.h"
#include "display/geowindow/hole_drawing.h"
#include "display/geowindow/geo_markers.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/machine_cs.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/recursive_stepper.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "services/ticks.h"
#include "services/user_abort.h"

namespace {

bool gInterruptible = false;
// Tick before which StopRequested does not ask the user again; shared by every caller of the poll.
uint32_t gPollDeadline = 0;
// A negative type means that nothing is pre-selected, which IsPreSelected tests first.
GeoRef gPreSelected = kNoGeoRef;
int16_t gPreSelectedWG = -1;

// For these modes DrawGeoEntity leaves port, colour cache and offscreen switch as they are and
// skips the hidden test; holes are then not repeated into the image.
bool IsOverlayMode(int32_t mode) { return mode == 4 || mode == 5 || mode == 8 || mode == 9 || mode == 25; }
// The record drawers clear the label flag for these modes, whatever the caller passed.
bool NoLabelMode(int32_t mode) { return mode == 4 || mode == 5 || mode == 6 || mode == 8 || mode == 14; }
bool IsEraseMode(int32_t mode) { return mode == 1 || mode == 20 || mode == 24; }

// A negative workgroup on either side matches any workgroup; otherwise both must be equal, so slot
// 3 of one workgroup is not mistaken for slot 3 of another.
bool IsPreSelected(const GeoRef& ref, int16_t wg) {
  return gPreSelected.type >= 0 && gPreSelected.type == ref.type && gPreSelected.slot == ref.slot &&
         (wg < 0 || gPreSelectedWG < 0 || wg == gPreSelectedWG);
}

// Negative numbers pass as well as valid and temporary machine systems; DrawPointRec changes the
// display system only when this holds.
bool DrawableCS(int16_t cs) { return IsValidCS(cs) || IsTempMachineCS(cs) || cs < 0; }

TPt3d Pt(const double* p) { return TPt3d{p[0], p[1], p[2]}; }

// Copies start and end as they stand, so DrawCircleRec has to fill them in first, from the joined
// entities or from the top of the circle.
trCircleGeo ArcGeo(const trCircle& c) {
  trCircleGeo g;
  g.start = Pt(c.start);
  g.end = Pt(c.end);
  g.radius = c.radius;
  g.centre = Pt(c.centre);
  g.direction = int32_t(c.dir);
  return g;
}

// The user's stop between entities of a long, interruptible redraw.
bool StopRequested() {
  if (!gInterruptible) return false;
  const uint32_t now = CurrentTicks();
  // The signed difference keeps the test right when the tick counter wraps. A poll at 0xFFFFFFF8
  // sets the deadline to 12; at 0xFFFFFFFE the difference is -14, so it still waits, where a plain
  // comparison would poll at once.
  if (int32_t(now - gPollDeadline) < 0) return false;
  gPollDeadline = now + 20;
  return CheckUserAbort(1);
}

}  // namespace

void SetGeoDrawInterruptible(bool on) {
  gInterruptible = on;
  // Setting the deadline to the current tick makes the first poll after this call due immediately;
  // the 20-tick spacing starts from there.
  gPollDeadline = CurrentTicks();
}
bool IsGeoDrawInterruptible() { return gInterruptible; }
bool PollGeoDrawStop() { return StopRequested(); }
void SetPreSelectedEntity(const GeoRef& ref, int16_t wg) {
  gPreSelected = ref;
  gPreSelectedWG = wg;
}
void ClearPreSelectedEntity() { gPreSelected = kNoGeoRef; }
// The creation function is the construction palette's state, which the shell binds to its tool
// state: the candidates a construction leaves in the scratch tables are drawn while it is 34.
void SetGeoCreationFunction(int32_t function) { SetPaletteState(function); }
int32_t GetGeoCreationFunction() { return GetPaletteState(); }

// ---- Record drawers --------------------------------------------------------------------------

void DrawPointRec(const trPoint& rec, int32_t mode, bool label, int32_t number, bool target) {
  if (IsDeletedStatus(rec.status)) return;
  if (NoLabelMode(mode)) label = false;
  // Coloured as linked only when joined is exactly 1 and the two references differ. A point whose
  // references are the same counts as unlinked here, although the marker below still receives
  // joined != 0.
  const bool linked = rec.joined == 1 && !(rec.ref1.slot == rec.ref2.slot && rec.ref1.type == rec.ref2.type);
  SetEntityColor(mode, rec.cs, linked, rec.attr, rec.colour);
  if (DrawableCS(rec.cs)) SetDisplayCS(rec.cs, false);
  TPt3d p{rec.x, rec.y, rec.z};
  // Wrapping changes the local point in place, so the marker is placed at the wrapped position and
  // the record keeps its flat one.
  if (IsWrapActive(rec.cs)) WrapPoint(p, rec.cs, nullptr, nullptr);
  DrawPointMarker(p, rec.joined != 0, target, mode, label, number);
}

void DrawLineRec(const trLine& recIn, int32_t mode, bool label, int32_t number) {
  if (IsDeletedStatus(recIn.status)) return;
  if (NoLabelMode(mode)) label = false;
  // Worked on as a copy because the ends of a joined line are overwritten below; the caller's
  // record stays unchanged.
  trLine rec = recIn;
  SetEntityColor(mode, rec.cs, rec.joined != 0, rec.attr, rec.colour);
  if (rec.joined) {
    if (!IsValidGeo(rec.join1) || !IsValidGeo(rec.join2)) return;
    // The ends of a joined line are read from the entities it refers to, expressed in the line's
    // own system, so it follows them when they move. If either cannot be resolved, nothing is
    // drawn.
    if (!GetGeoStartInCS(rec.join1, rec.cs, rec.start) || !GetGeoStartInCS(rec.join2, rec.cs, rec.end)) return;
  }
  SetDisplayCS(rec.cs, false);
  if (IsWrapActive(rec.cs)) {
    // In a wrapping system the straight line becomes a path feature, so that the stepper can bend
    // it into a polyline. The zero-feed flag is used only by the flat branch below.
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(Pt(rec.start));
    f.set_end(Pt(rec.end));
    DrawWrappedFeature(f, label, number, rec.cs, rec.cs, nullptr);
    return;
  }
  DrawScreenSegment(Pt(rec.start), Pt(rec.end), rec.feed == 0, label, number);
}

void DrawCircleRec(const trCircle& recIn, int32_t mode, bool label, int32_t number) {
  if (IsDeletedStatus(recIn.status)) return;
  if (NoLabelMode(mode)) label = false;
  trCircle rec = recIn;
  SetEntityColor(mode, rec.cs, rec.joined != 0, rec.attr, rec.colour);
  const bool isArc = rec.joined != 0;
  if (isArc) {
    if (!IsValidGeo(rec.join1) || !IsValidGeo(rec.join2)) return;
    if (!GetGeoStartInCS(rec.join1, rec.cs, rec.start) || !GetGeoStartInCS(rec.join2, rec.cs, rec.end)) return;
  } else {
    // An unjoined record is a full circle: start and end both become its top point. Centre (10, 5,
    // 0) with radius 3 gives (10, 8, 0) for both.
    const double top[3] = {rec.centre[0], rec.centre[1] + rec.radius, rec.centre[2]};
    std::memcpy(rec.start, top, sizeof top);
    std::memcpy(rec.end, top, sizeof top);
  }
  SetDisplayCS(rec.cs, false);
  if (IsWrapActive(rec.cs)) {
    CFeature f;
    f.set_type(kFeatCircle);
    f.set_start(Pt(rec.start));
    f.set_end(Pt(rec.end));
    f.u.std_feat.feat_type.acircle.radius = rec.radius;
    std::memcpy(f.u.std_feat.feat_type.acircle.centre, rec.centre, sizeof rec.centre);
    // The wrapped feature needs radius, centre and direction besides its ends, since equal ends
    // alone do not describe a full circle.
    f.u.std_feat.feat_type.acircle.direction = int32_t(rec.dir);
    DrawWrappedFeature(f, label, number, rec.cs, rec.cs, nullptr);
    return;
  }
  DrawArcRec(ArcGeo(rec), isArc, false, label, number);
}

void DrawCurveEntity(int16_t wg, int32_t index, int32_t mode, bool label) {
  trCurve rec;
  if (!GetCurveRecord(index, rec) || IsDeletedStatus(rec.status)) return;
  if (NoLabelMode(mode)) label = false;
  // The colour has to be set here, because DrawCurveByIndex receives no mode.
  SetEntityColor(mode, rec.cs, rec.joined != 0, rec.attr, rec.colour);
  // In a wrapping CS the curve is drawn as a path element that refers to it, which the path
  // data cannot resolve into a spline yet: nothing is drawn there.
  if (IsWrapActive(rec.cs)) return;
  DrawCurveByIndex(wg, index, true, label, nullptr);
}

void DrawWrappedFeature(const CFeature& f, bool label, int32_t number, int16_t cs, int16_t wrapCS,
                        const double* param) {
  if (!IsWrappableFeature(f)) return;
  if (f.type == kFeatPoint) {
    // A point needs no stepping: it is wrapped through cs, not wrapCS, and drawn as a plain marker
    // without label or number.
    TPt3d p = f.start();
    WrapPoint(p, cs, param, nullptr);
    DrawPointMarker(p, false, false, 0, false, 0);
    return;
  }
  FeatStepper::Params params;
  params.cs = cs;
  // A null param counts as 0.0 here, while the point branch passes the pointer on unchanged. The
  // stepper wraps through wrapCS and takes cs in its parameters.
  auto stepper = MakeWrapStepper(f, wrapCS, param ? *param : 0.0, params);
  if (!stepper) return;
  bool patterned = false;
  switch (f.type) {
    // Rapid and thread moves ask for the patterned line; every other wrappable type is drawn
    // without it.
    case kFeatRapid: case kFeatThread: case kFeatRapidABC: case kFeatRapidIJK: case kFeatArcThread:
      patterned = true;
      break;
    default:
      break;
  }
  DrawStepperPolyline(*stepper, patterned, nullptr, label, f.type, number);
}

// ---- One entity ------------------------------------------------------------------------------

namespace {

// A dimension (14) or text (15) of the current workgroup through its annotation list; the
// reference's slot counts from 1.
void DrawAnnotationRef(const GeoRef& ref, int32_t mode) {
  if (!IsDisplayBarItem14On()) return;
  // The list index counts from 0, so slot 1 becomes index 0.
  if (AnnotationList* store = GetWGAnnotations(GetCurWG()))
    CAnnotationList(store).Draw(ref.type == kGeoDimension ? 2 : 3, ref.slot - 1, mode);
}

}  // namespace

void DrawGeoEntity(const GeoRef& ref, bool scratch, int32_t modeIn) {
  int32_t mode = modeIn;
  // Replaced before any test below, so they all see 25. As 25 is an overlay mode, the pre-selected
  // entity also skips the hidden test and the port setup.
  if (IsPreSelected(ref, GetCurWG())) mode = 25;
  if (ref.type == kGeoSolid) return;  // solids refresh their stash tile (solid table)
  if ((IsGLActive() || IsGeoGradientBackground()) && IsEraseMode(mode)) {
    // With OpenGL or a gradient background an erase becomes a refresh of the whole window.
    // Interruption is turned off first, so the stop poll cannot end that refresh halfway, and it
    // stays off afterwards until someone turns it on.
    SetGeoDrawInterruptible(false);
    RefreshGeoWindow(false, nullptr);
    return;
  }
  if (!IsDisplayBarItem5On() || IsGeoWindowRendering()) return;
  WindowPtr window = GetGeoWindow();
  if (window == nullptr) return;
  GeoPortSaver port;
  GeoMirrorSaver mirror;
  if (!IsOverlayMode(mode)) {
    if (IsGeoHiddenNow(GetCurWG(), ref)) return;
    SetPort(window);
    InvalidateGeoColorCache();
    // Modes 10, 12 and 14 turn the offscreen image off, so their drawing reaches the window only.
    UseGeoOffscreen(!(mode == 10 || mode == 12 || mode == 14));
  }
  GeoPenSaver pen(mode);
  const AttrColorScope colour(ref.slot, ref.type, GetCurWG());
  const bool labels = AreEntityLabelsShown();
  switch (ref.type) {
    case kGeoPoint: {
      trPoint rec;
      // Scratch points are drawn even while the display of points is switched off.
      if ((scratch || ArePointsShown()) && GetPointRecord(ref.slot, scratch, rec)) {
        DrawPointRec(rec, mode, labels, ref.slot, false);
      }
      break;
    }
    case kGeoLine: {
      trLine rec;
      if (GetLineRecord(ref.slot, scratch, rec)) DrawLineRec(rec, mode, labels, ref.slot);
      break;
    }
    case kGeoCircle: {
      trCircle rec;
      if (GetCircleRecord(ref.slot, scratch, rec)) DrawCircleRec(rec, mode, labels, ref.slot);
      break;
    }
    case kGeoCurve:
      // The scratch flag plays no part for curves: the slot is looked up as a curve of the current
      // workgroup.
      DrawCurveEntity(GetCurWG(), ref.slot, mode, labels);
      break;
    case kGeoDimension:
    case kGeoText:
      DrawAnnotationRef(ref, mode);
      break;
    case kGeoHole: {
      // A hole feature in the window's whole view (it draws nothing while hidden), and in the
      // window's image, which its drawing does not reach by itself.
      const Rect& r = window->portRect;
      const int32_t view[4] = {r.left, r.top, r.right, r.bottom};
      DrawHoleFeature(ref.slot, view);
      if (!IsOverlayMode(mode) && GeoOffscreenPortExists()) {
        SetPort(GetGeoOffscreenPort());
        DrawHoleFeature(ref.slot, view);
        // The window has to be the current port again before the case ends, as the second drawing
        // went to the offscreen port.
        SetPort(window);
      }
      break;
    }
    default:
      break;
  }
}

// ---- Workgroup loops -------------------------------------------------------------------------

namespace {

// Walks all slots of one type and calls draw with the slot and its mode. False means only that the
// user stopped; a switched-off display or a missing workgroup returns true, so DrawWGEntities goes
// on to the next type.
template <class Draw>
bool DrawKind(int16_t wg, int32_t type, int32_t mode, Draw draw) {
  if (!IsDisplayBarItem5On()) return true;
  const WGRec* w = GetWGRec(wg);
  if (w == nullptr) return true;
  const int32_t count = WGArrayCount(*w, type);
  // Slots count from 1 up to and including count. Deleted entities keep their slot, so they are
  // skipped rather than ending the loop.
  for (int32_t i = 1; i <= count; ++i) {
    if (StopRequested()) return false;
    const GeoRef ref{i, type};
    if (!IsGeoNotDeleted(wg, ref) || IsGeoHiddenNow(wg, ref)) continue;
    const int32_t m = IsPreSelected(ref, wg) ? 25 : mode;
    const AttrColorScope colour(i, type, wg);
    draw(i, m);
    FlushGeoUpdateIfDue();
  }
  return true;
}

}  // namespace

bool DrawWGPoints(int16_t wg, int32_t mode) {
  if (!ArePointsShown()) return true;
  const bool labels = AreEntityLabelsShown();
  return DrawKind(wg, kGeoPoint, mode, [&](int32_t i, int32_t m) {
    trPoint rec;
    if (GetPointRecord(i, false, rec)) DrawPointRec(rec, m, labels, i, false);
  });
}

bool DrawWGLines(int16_t wg, int32_t mode) {
  const bool labels = AreEntityLabelsShown();
  return DrawKind(wg, kGeoLine, mode, [&](int32_t i, int32_t m) {
    trLine rec;
    if (GetLineRecord(i, false, rec)) DrawLineRec(rec, m, labels, i);
  });
}

bool DrawWGCircles(int16_t wg, int32_t mode) {
  const bool labels = AreEntityLabelsShown();
  return DrawKind(wg, kGeoCircle, mode, [&](int32_t i, int32_t m) {
    trCircle rec;
    if (GetCircleRecord(i, false, rec)) DrawCircleRec(rec, m, labels, i);
  });
}

bool DrawWGCurves(int16_t wg, int32_t mode) {
  const bool labels = AreEntityLabelsShown();
  return DrawKind(wg, kGeoCurve, mode, [&](int32_t i, int32_t m) { DrawCurveEntity(wg, i, m, labels); });
}

void RedrawFlaggedTexts(int32_t mode) {
  if (!IsDisplayBarItem14On()) return;
  for (int16_t i = 1; i <= GetWGListCount(); ++i) {
    const int16_t wg = GetWGListEntry(i);
    const WGRec* rec = GetWGRec(wg);
    // Only display states 0 and 2 are shown, the same two that DrawWorkgroupGeometry draws.
    if (rec == nullptr || (rec->displayState != 0 && rec->displayState != 2)) continue;
    if (AnnotationList* store = GetWGAnnotations(wg)) CAnnotationList(store).RedrawFlaggedTexts(mode);
  }
}

bool DrawWGAnnotations(int16_t wg, int32_t mode) {
  if (!IsDisplayBarItem14On()) return true;
  if (AnnotationList* store = GetWGAnnotations(wg)) CAnnotationList(store).DrawAll(mode);
  return true;
}

void DrawWGEntities(int16_t wg, int32_t mode) {
  // Another workgroup's storage is loaded for the drawing and purged again after it.
  TempWGRec temp{GetCurWG(), 1};
  SwitchTempWG(temp, wg);
  // The chain stops at the first type the user interrupts, and the annotations are then left out
  // too. The restore below runs in either case.
  if (DrawWGPoints(wg, mode) && DrawWGLines(wg, mode) && DrawWGCircles(wg, mode) && DrawWGCurves(wg, mode)) {
    DrawWGAnnotations(wg, mode);
  }
  RestoreTempWG(temp);
}

void DrawWorkgroupGeometry(int16_t wg) {
  const WGRec* w = GetWGRec(wg);
  if (w == nullptr) return;
  const int32_t state = w->displayState;
  GeoPenSaver pen(0);
  // State 0 gets normal pens, followed by scratch entities and selection, drawn later so that they
  // lie on top. State 2 gets its entities in mode 16 and nothing else.
  if (state == 0) {
    DrawWGEntities(wg, 0);
    DrawScratchEntities();
    DrawSelectedGeometry();
    DrawScratchSelection();
  } else if (state == 2) {
    DrawWGEntities(wg, 16);
  }
}

void DrawSelectedGeometry() {
  GeoPenSaver pen(4);
  if (!IsDisplayBarItem5On()) return;
  CSelectList& list = GetGeoSelectList();
  // The walk position is kept in the shared list, so it must be restarted before the first Next.
  list.StartWalkAll();
  GeoRef ref;
  while (list.Next(&ref)) {
    if (IsGeoHiddenNow(GetCurWG(), ref)) continue;
    switch (ref.type) {
      case kGeoPoint: {
        trPoint rec;
        if (ArePointsShown() && GetPointRecord(ref.slot, false, rec)) DrawPointRec(rec, 4, false, ref.slot, false);
        break;
      }
      case kGeoLine: {
        trLine rec;
        if (GetLineRecord(ref.slot, false, rec)) DrawLineRec(rec, 4, false, ref.slot);
        break;
      }
      case kGeoCircle: {
        trCircle rec;
        if (GetCircleRecord(ref.slot, false, rec)) DrawCircleRec(rec, 4, false, ref.slot);
        break;
      }
      case kGeoDimension:
      case kGeoText:
        DrawAnnotationRef(ref, 4);
        break;
      // Curves, holes and solids in the selection draw nothing here.
      default:
        break;
    }
  }
}

void RedrawSelectedGeometry() {
  BeginGeoUpdate(false);
  DrawSelectedGeometry();
  EndGeoUpdate();
}

bool ScratchPointIsDrawn(int32_t index, bool* coincident, const TPt3d* points, int32_t count) {
  if (coincident) *coincident = false;
  if (GetGeoCreationFunction() != kPalettePicking || points == nullptr || index < 0 || index >= count) return true;
  // The first partner in list order decides: a point whose lowest-numbered partner comes before
  // it is drawn as the target of that partner; one whose partners all come later is left to them.
  for (int32_t k = 0; k < count; ++k) {
    if (k == index || !SamePoint2d(points[index], points[k])) continue;
    if (coincident) *coincident = true;
    // With equal points at indexes 0 and 2, index 0 finds partner 2 and returns false, while index
    // 2 finds partner 0 and returns true. The spot is thus drawn once, as a target.
    return k < index;
  }
  return true;
}

void DrawScratchEntities() {
  if (GetGeoCreationFunction() != kPalettePicking || !IsDisplayBarItem5On()) return;
  const int32_t points = GetPointCount(true);
  // Unreadable records keep their place (far away), so list positions stay point numbers.
  std::vector<TPt3d> coords(size_t(std::max(points, 0)), TPt3d{1e300, 1e300, 0});
  // All coordinates are gathered before anything is drawn, because a point's partner may come
  // later in the list. Point i is stored at i - 1.
  for (int32_t i = 1; i <= points; ++i) {
    trPoint rec;
    if (GetPointRecord(i, true, rec)) coords[size_t(i - 1)] = TPt3d{rec.x, rec.y, rec.z};
  }
  for (int32_t i = 1; i <= points; ++i) {
    trPoint rec;
    if (!GetPointRecord(i, true, rec)) continue;
    bool partner = false;
    if (!ScratchPointIsDrawn(i - 1, &partner, coords.data(), int32_t(coords.size()))) continue;
    // The partner flag is passed as the target flag, so a coincident point gets the target marker
    // instead of a second plain one.
    DrawPointRec(rec, 6, false, i, partner);
  }
  for (int32_t i = 1; i <= GetLineCount(true); ++i) {
    trLine rec;
    if (GetLineRecord(i, true, rec)) DrawLineRec(rec, 6, false, i);
  }
  for (int32_t i = 1; i <= GetCircleCount(true); ++i) {
    trCircle rec;
    if (GetCircleRecord(i, true, rec)) DrawCircleRec(rec, 6, false, i);
  }
}

// Draws the selected scratch records again in mode 8. Points skip the coincidence test here, so
// each selected one gets its plain marker.
void DrawScratchSelection() {
  if (GetGeoCreationFunction() != kPalettePicking || !IsDisplayBarItem5On()) return;
  for (int32_t i = 1; i <= GetPointCount(true); ++i) {
    trPoint rec;
    if (GetPointRecord(i, true, rec) && rec.selected) DrawPointRec(rec, 8, false, i, false);
  }
  for (int32_t i = 1; i <= GetLineCount(true); ++i) {
    trLine rec;
    if (GetLineRecord(i, true, rec) && rec.selected) DrawLineRec(rec, 8, false, i);
  }
  for (int32_t i = 1; i <= GetCircleCount(true); ++i) {
    trCircle rec;
    if (GetCircleRecord(i, true, rec) && rec.selected) DrawCircleRec(rec, 8, false, i);
  }
}

// Sets up port, colour cache, mirror and pen itself, so a caller can draw a circle that is in no
// table; it gets number 0 and no label.
void DrawCircleRecInMode(const trCircle& rec, int32_t mode) {
  WindowPtr window = GetGeoWindow();
  if (window == nullptr) return;
  GeoPortSaver port(window);
  InvalidateGeoColorCache();
  GeoMirrorSaver mirror(false);
  GeoPenSaver pen(mode);
  DrawCircleRec(rec, mode, false, 0);
}

namespace {
// A solid's box: its body's corners in part units of the solid's own system, then in cs.
CBox3d SolidEntityBox(const GeoRef& r, int16_t cs) {
  // Returned still empty when the solid, its body or the body's box is missing.
  CBox3d box;
  DisplaySolid s;
  if (!GetDisplaySolid(r.slot, &s)) return box;
  const CBiBody body(s.body);
  if (!body.is()) return box;
  const CBiBBox bb = body.bbox();
  if (bb.empty()) return box;
  const double k = ModellerFromFactor();
  const int16_t own = GetGeoCS(r);
  // Each bit of i picks the maximum or minimum on one axis: i = 5 takes maximum x, minimum y and
  // maximum z. All eight corners are needed, since after a rotation into cs any of them can be the
  // outermost.
  for (int i = 0; i < 8; ++i) {
    TPt3d p{(i & 1) ? bb.maxpnt.x : bb.minpnt.x, (i & 2) ? bb.maxpnt.y : bb.minpnt.y,
            (i & 4) ? bb.maxpnt.z : bb.minpnt.z};
    // Scaled to part units before the transform; the other way round, the offset between the two
    // systems would be scaled as well.
    p = p * k;
    if (own != cs) TransformPosCS(p, own, cs, true);
    box.AddPoint(p);
  }
  return box;
}
}  // namespace

CBox3d EntityBox(const GeoRef& r, int16_t cs) {
  if (r.type == kGeoSolid) return SolidEntityBox(r, cs);
  return EntityBoxInCS(r, cs);
}
