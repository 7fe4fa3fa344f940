/*
 * Follows the mouse over the geometry window, showing where it is in the current coordinate
 * system, and measures from picked entities to the mouse or to a second pick. The tracking and
 * picking functions near the end forward to the open palette and do nothing without one. A pick
 * moves state_ from 0 to 1 to 2 and then back to 1, and leaves its position in ref_, from which
 * Track takes its offsets and its depth. Picks are stored with their workgroup, so looking at one
 * later switches there and back. The choice of form outlives the palette in gTwoD and in the saved
 * defaults.
 */
#include "ui/dialogs/mouse_pos.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/view/view_matrices.h"
#include "document/partio/dlog_defaults.h"
#include "geometry/arc_measures.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/events.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wind/cwind.h"

namespace {

constexpr int16_t kW = kMousePosPaletteWindow;
constexpr int16_t kPos[3] = {1, 3, 5};
constexpr int16_t kOffset[3] = {17, 19, 21};
constexpr int16_t kAngleItem = 23, kDistanceItem = 25, kOnePickItem = 14, kTwoPicksItem = 16;
// Two sets of axis labels in the order X, Y, Z; the Y entries, 7 and 13, are the ones Refresh
// aligns to the right.
constexpr int16_t kLabels[2][3] = {{2, 7, 6}, {9, 13, 11}};
constexpr int32_t kNoPickState = 34;

MousePosHooks gHooks;
bool gTwoD = false;
// True while ToggleMousePosForm closes the old palette, so that its destructor leaves gTwoD alone.
bool gSwitching = false;

bool Diameter() { return IsDiameterCS(GetCurCS()); }

bool ToCS(Point local, double depth, TPt3d* out) {
  if (gHooks.screenToCS) return gHooks.screenToCS(local, depth, out);
  // The view must be on the current CS before the conversion, or the point would come out in
  // another system.
  SetDisplayCS(GetCurCS(), false);
  return ScreenToWorld(PackPoint(local), depth, out);
}

bool GeoMouse(Point* p) {
  if (gHooks.geoMouse) return gHooks.geoMouse(p);
  WindowPtr geo = GetWindowOfNumber(9);
  if (!geo) return false;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // GetMouse answers in the local coordinates of the current port, so the geometry window's port
  // is set for the call and the caller's put back.
  SetPort(geo);
  GetMouse(p);
  SetPort(saved);
  return true;
}

// A picked entity's position in the current CS, read in its own workgroup.
bool PickPosition(const MousePick& pick, TPt3d* out) {
  // The record remembers the current workgroup, which RestoreTempWG needs on the way out whether
  // or not the read succeeded.
  TempWGRec temp{GetCurWG(), 0};
  SwitchTempWG(temp, pick.wg);
  double v[3] = {};
  const bool ok = IsValidGeo(pick.ref) && GetGeoStartInCS(pick.ref, GetCurCS(), v);
  RestoreTempWG(temp);
  if (ok) *out = TPt3d{v[0], v[1], v[2]};
  return ok;
}

bool PickExists(const MousePick& pick) {
  // An empty pick has no workgroup to switch to (wg is -1), so it is answered first.
  if (pick.ref.type == kGeoNone) return false;
  TempWGRec temp{GetCurWG(), 0};
  SwitchTempWG(temp, pick.wg);
  const bool ok = IsValidGeo(pick.ref);
  RestoreTempWG(temp);
  return ok;
}

// Distance from p to the entity of the pick (a line or a circle), in the plan (2-D form) or in
// space.
double DistanceTo(const TPt3d& p, const MousePick& pick, bool twoD) {
  TempWGRec temp{GetCurWG(), 0};
  SwitchTempWG(temp, pick.wg);
  // Stays 0 when the entity cannot be read.
  double d = 0;
  const int16_t cs = GetCurCS();
  if (pick.ref.type == kGeoLine) {
    trLine l{};
    if (GetLineInCS(pick.ref.slot, cs, true, l)) {
      const trLineGeo seg{TPt3d{l.start[0], l.start[1], l.start[2]}, TPt3d{l.end[0], l.end[1], l.end[2]}};
      if (twoD) {
        d = LineEquationValue(p, seg);
      } else {
        const TPt3d u = seg.end - seg.start, w = p - seg.start;
        const double len = std::sqrt(Dot(u, u));
        // A line this short has no usable direction and would make the division below blow up, so
        // it counts as a point at its start.
        if (len < 5e-5) {
          d = std::sqrt(Dot(w, w));
        } else {
          // The cross product's length over the line's length is the distance to the endless line,
          // not to the segment: u = (4, 0, 0) and w = (1, 3, 0) give 12 / 4 = 3.
          const TPt3d c{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
          d = std::sqrt(Dot(c, c)) / len;
        }
      }
    }
  } else if (pick.ref.type == kGeoCircle) {
    trCircle c{};
    double centre[3] = {};
    if (GetCircleRecord(pick.ref.slot, false, c) && GetCircleCenterInCS(pick.ref, cs, centre)) {
      const double dx = p.x - centre[0], dy = p.y - centre[1], plan = std::hypot(dx, dy);
      if (twoD) {
        // Negative inside the circle: 3 from the centre of a radius 5 circle gives -2, which the
        // return turns into 2.
        d = plan - c.radius;
      } else {
        // The circle's point on the way from the point to the centre, at the circle's height (in
        // +X from the centre when the point lies over the centre).
        const TPt3d q = plan > 0 ? TPt3d{centre[0] + c.radius * dx / plan, centre[1] + c.radius * dy / plan, centre[2]}
                                 : TPt3d{centre[0] + c.radius, centre[1], centre[2]};
        const TPt3d w = p - q;
        d = std::sqrt(Dot(w, w));
      }
    }
  }
  RestoreTempWG(temp);
  return std::fabs(d);
}

void SetText(int16_t item, double v) {
  char text[64];
  // Sign, zero padding to ten characters and five decimals keep the readout from changing width as
  // the mouse moves: 1.5 shows as +001.50000.
  std::snprintf(text, sizeof text, "%+010.5f", v);
  TKSetItemText(kW, item, text);
}

}  // namespace

void SetMousePosHooks(const MousePosHooks& hooks) { gHooks = hooks; }

CMousePos::CMousePos(bool twoD) : CDlog(twoD ? kMousePos2DDialog : kMousePos3DDialog, kW, false), twoD_(twoD) {
  // The form is recorded here and in the defaults before the window is checked, so it is
  // remembered even when no window could be made.
  gTwoD = twoD;
  uint8_t form = twoD ? 1 : 0;
  if (defaults) {
    uint8_t stored = form;
    defaults->Load(&stored, 1);  // made from this form when missing
    defaults->Save(&form, 1);
  }
  if (!HasWindow()) return;
  FontRec f{0, 10};
  GetFontRes(&f, 8);
  SetDlogEditFont(kW, f.font, f.size, false);
  for (int16_t item : {1, 3, 5, 2, 7, 6, 9, 13, 11, 12, 14, 15, 16, 28, 8, 27}) TKInitStaticText(true, kW, item, 0);
  for (int16_t item : {17, 19, 21, 23, 25}) {
    TKInitNumericEditText(item != 21 || !twoD_, kW, item, int16_t(item + 1), kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr,
                          nullptr);
    // These items show results, so the user may not type in them.
    TKSetItemReadOnly(kW, item, true);
  }
  ClearResults();
  Refresh();
  ShowPickItems();
  ShowWindowSlot(kW, true);
}

CMousePos::~CMousePos() {
  if (!gSwitching) gTwoD = twoD_;
}

void CMousePos::ClearResults() {
  for (int16_t item : {17, 19, 21, 23, 25}) SetItemReal(kW, item, 0);
}

void CMousePos::ShowPickItems() {
  // Item 14 shows from the first pick on, item 16 with two picks.
  TKSetItemVisible(kW, kOnePickItem, state_ >= 1);
  TKSetItemVisible(kW, kTwoPicksItem, state_ == 2);
}

void CMousePos::Refresh() {
  if (HasWindow()) {
    const int16_t cs = GetCurCS();
    for (int32_t k = 0; k < 3; ++k) {
      Str255 label;
      GetAxisLabelStr(label, cs, k, false, nullptr, nullptr);
      char text[256];
      // The label is a counted string with its length in the first byte; the toolkit wants a
      // closing zero.
      std::memcpy(text, label + 1, label[0]);
      text[label[0]] = 0;
      for (int set = 0; set < 2; ++set) {
        const int16_t item = kLabels[set][k];
        if (item == 7 || item == 13) {
          // Right-aligned: the left edge moves to the label's width plus 3 pixels from the right.
          Rect r = TKGetItemRecRect(kW, item);
          GrafPtr saved = nullptr;
          GetPort(&saved);
          // The text width depends on the font of the current port, so the palette's own port is
          // set while measuring. A right edge of 100 and a text 12 wide give a left edge of 85.
          SetPort(GetWindow());
          r.left = int16_t(r.right - stringwidth(text) - 3);
          SetPort(saved);
          Handle h = nullptr;
          int16_t type = 0;
          Rect box{};
          GetDialogItem(GetWindow(), item, &type, &h, &box);
          box.left = r.left;
          SetDialogItem(GetWindow(), item, type, h, &box);
        }
        TKSetItemText(kW, item, text);
      }
    }
  }
  CDlog::Refresh();
}

void CMousePos::Drag(Point where) {
  CWind::Drag(where);
  if (gHooks.copyDlogTopLeft)
    gHooks.copyDlogTopLeft(twoD_ ? kMousePos2DDialog : kMousePos3DDialog, twoD_ ? kMousePos3DDialog : kMousePos2DDialog);
}

void CMousePos::ShowPosition(const TPt3d& p) {
  // In a diameter CS Y is a radius inside and a diameter on screen: 10 is shown as 20. The point
  // itself is not changed, so measuring still works with the radius.
  const double y = Diameter() ? 2 * p.y : p.y;
  SetText(kPos[0], p.x);
  SetText(kPos[1], y);
  SetText(kPos[2], p.z);
}

void CMousePos::ShowOffsets(const TPt3d& p) {
  if (state_ < 1) return;
  const double k = Diameter() ? 2 : 1;
  SetItemReal(kW, kOffset[0], p.x - ref_.x);
  SetItemReal(kW, kOffset[1], k * p.y - k * ref_.y);
  SetItemReal(kW, kOffset[2], p.z - ref_.z);
  // The angle is taken from the undoubled coordinates, so it is the true direction even in a
  // diameter CS.
  SetItemReal(kW, kAngleItem, VecAngleDeg(TPt3d{p.x - ref_.x, p.y - ref_.y, 0}));
  // With two picks the distance item belongs to Measure and must not be overwritten by the mouse.
  if (state_ == 1) {
    const TPt3d d = p - ref_;
    SetItemReal(kW, kDistanceItem, std::sqrt(Dot(d, d)));
  }
}

void CMousePos::Track() {
  if (!HasWindow()) return;
  Point m{};
  if (!GeoMouse(&m)) return;
  // After a pick freeze_ is 5, so the picked position stays on show until the mouse is more than 5
  // pixels from its last tracked place in one direction. It then drops to 0 and a single pixel is
  // enough.
  if (tracking_ && std::abs(m.v - last_.v) <= freeze_ && std::abs(m.h - last_.h) <= freeze_) return;
  freeze_ = 0;
  last_ = m;
  TPt3d p{};
  ToCS(m, ref_.z, &p);
  ShowPosition(p);
  // Between two points the offsets are final and stay. When a line or circle is involved they go
  // on following the mouse, while the distance stays as measured.
  const bool twoPoints = state_ == 2 && picks_[0].ref.type == kGeoPoint && picks_[1].ref.type == kGeoPoint;
  if (!twoPoints) ShowOffsets(p);
}

void CMousePos::Pick(Point where, const GeoRef& pick) {
  if (!HasWindow()) return;
  if (gHooks.interactionState && gHooks.interactionState() == kNoPickState) return;
  // Starts over when the first pick has been deleted or when neither pick is a point, since
  // Measure needs at least one: a circle picked after a line becomes a new first pick.
  if (state_ == 1 && (!PickExists(picks_[0]) || (picks_[0].ref.type != kGeoPoint && pick.type != kGeoPoint))) state_ = 0;
  TPt3d at{};
  if (pick.type == kGeoPoint) {
    double v[3] = {};
    if (!GetGeoStartInCS(pick, GetCurCS(), v)) return;
    at = TPt3d{v[0], v[1], v[2]};
  } else if (pick.type == kGeoLine || pick.type == kGeoCircle) {
    // A line or circle has no single position, so the clicked place at the reference depth stands
    // for it; a point gives its own coordinates.
    ToCS(where, ref_.z, &at);
  } else {
    return;
  }
  // A third pick starts a new measurement, with the second pick of the old one dropped.
  state_ = state_ == 0 ? 1 : (state_ == 1 ? 2 : 1);
  if (state_ == 1) picks_[1] = MousePick{};
  ShowPickItems();
  const MousePick now{pick, GetCurWG()};
  if (state_ == 1) {
    picks_[0] = now;
    ClearResults();
  } else {
    picks_[1] = now;
    // Must run before ref_ is replaced below, because the offsets are taken from the previous pick
    // to this one.
    ShowOffsets(at);
    Measure();
  }
  ShowPosition(at);
  freeze_ = kMousePosFreeze;
  ref_ = at;
}

void CMousePos::Measure() {
  const MousePick& a = picks_[0];
  const MousePick& b = picks_[1];
  const bool aPoint = a.ref.type == kGeoPoint, bPoint = b.ref.type == kGeoPoint;
  double d = 0;
  if (aPoint && bPoint) {
    TPt3d p{}, q{};
    if (!PickPosition(a, &p) || !PickPosition(b, &q)) return;
    const TPt3d w = q - p;
    // The 2-D form leaves out the height: a difference of (3, 4, 12) measures 5 there and 13 in
    // the 3-D form.
    d = twoD_ ? std::hypot(w.x, w.y) : std::sqrt(Dot(w, w));
  } else if (aPoint || bPoint) {
    const MousePick& point = aPoint ? a : b;
    const MousePick& other = aPoint ? b : a;
    if (other.ref.type != kGeoLine && other.ref.type != kGeoCircle) return;
    TPt3d p{};
    if (!PickPosition(point, &p)) return;
    d = DistanceTo(p, other, twoD_);
  } else {
    return;
  }
  SetItemReal(kW, kDistanceItem, std::fabs(d));
}

void CMousePos::SetRefPoint(Point where, double depth) { ToCS(where, depth, &ref_); }

// Called once entities may have gone. One lost pick of two drops both, since the measurement no
// longer stands. The numbers on show stay until the next pick clears them.
void CMousePos::Recheck() {
  if (state_ == 1 && !PickExists(picks_[0])) {
    picks_[0] = MousePick{};
    state_ = 0;
  } else if (state_ == 2 && (!PickExists(picks_[0]) || !PickExists(picks_[1]))) {
    picks_[0] = picks_[1] = MousePick{};
    state_ = 0;
  } else {
    return;
  }
  ShowPickItems();
}

CMousePos* MousePosPalette() { return dynamic_cast<CMousePos*>(DialogObjectOf(kW)); }

bool MakeMousePosPalette(bool twoD) { return OpenNewDialog(new CMousePos(twoD)); }

void TrackMousePos() {
  if (CMousePos* p = MousePosPalette()) p->Track();
}
void PickForMousePos(Point where, const GeoRef& pick) {
  if (CMousePos* p = MousePosPalette()) p->Pick(where, pick);
}
void SetMousePosRefPoint(Point where, double depth) {
  if (CMousePos* p = MousePosPalette()) p->SetRefPoint(where, depth);
}
void SetMousePosTracking(bool on) {
  if (CMousePos* p = MousePosPalette()) p->SetTracking(on);
}
void RecheckMousePosPicks() {
  if (CMousePos* p = MousePosPalette()) p->Recheck();
}

void ToggleMousePosForm(int32_t command) {
  if (command != 1) return;
  CMousePos* open = MousePosPalette();
  // Read before the palette is closed, as the object is gone afterwards. With none open, the
  // remembered form is the one switched from.
  const bool twoD = open ? open->TwoD() : gTwoD;
  if (open) {
    gSwitching = true;
    CloseSlot(kW);
    if (MousePosPalette() == open) delete open;  // no shell closer: the object goes itself
    gSwitching = false;
  }
  MakeMousePosPalette(!twoD);
}

int16_t MousePosMenuFirstText() { return gTwoD ? 36 : 37; }

bool GetMousePosForm() { return gTwoD; }

void LoadMousePosForm() {
  gTwoD = false;
  // Zero, the 3-D form, is the starting value handed to Load.
  uint8_t form = 0;
  DlogDefaults(kW).Load(&form, 1);
  gTwoD = form != 0;
}
