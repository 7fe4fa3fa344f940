/*
 * Works out a point on a circle from its radius and either an angle, an X or a Y, and creates that
 * point in the current workgroup. ItemHit decides which value leads and recalculates the others,
 * with x_ and y_ holding the position relative to the centre. An X or Y alone fits two points, so
 * a pair of sign buttons for the other coordinate picks one. Angle, radius and centre are saved
 * when the dialog goes away and bring it back as it was; X and Y are worked out again from them.
 */
#include "ui/dialogs/point_on_arc.h"

#include <cmath>
#include <cstring>

#include "display/geowindow/geo_repaint.h"
#include "document/undo_registry.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/georef.h"
#include "geometry/workgroups.h"
#include "platform/events.h"
#include "platform/toolbox_util.h"
#include "platform/window_slots.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

constexpr int16_t kCreate = 1, kX = 3, kY = 5, kAngle = 7, kRadius = 9, kCX = 11, kCY = 13, kCZ = 15;
constexpr int16_t kXPos = 25, kXNeg = 26, kYPos = 27, kYNeg = 28;
// Degrees in one radian: dividing by it gives radians for cos and sin, multiplying turns the
// result of atan into degrees.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

void ShowGroup(int16_t w, int16_t a, int16_t b, bool shown) {
  TKSetItemVisible(w, a, shown);
  TKSetItemVisible(w, b, shown);
}

bool IsTab(const EventRecord& e) {
  return (e.what == keyDown || e.what == autoKey) && (e.message & charCodeMask) == 9;
}
bool IsKey(const EventRecord& e) { return e.what == keyDown || e.what == autoKey; }

void SetLabel(int16_t w, int16_t item, const unsigned char* counted) {
  char text[256];
  std::memcpy(text, counted + 1, counted[0]);
  text[counted[0]] = 0;
  TKSetItemText(w, item, text);
}

}  // namespace

// Finds the angle in the first quadrant from the absolute values, then moves it to the quadrant
// the signs give: (-3, -4) gives 53.13 and so 233.13. An X of 0 would divide by zero and is taken
// as 90, which a negative Y turns into 270.
double PointOnArcAngle(double x, double y) {
  const double a = x == 0 ? 90.0 : std::atan(std::fabs(y) / std::fabs(x)) * kDegrees;
  if (x < 0 && y < 0) return 180 + a;
  if (x < 0) return 180 - a;
  if (y < 0) return 360 - a;
  return a;
}

PTonArc::PTonArc() : CDlog(kPointOnArcDialog, kPointOnArcWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitTextButton(true, w, kCreate, 0);
  TKInitGenericItem(true, w, 2, 0);
  for (int16_t item : {kX, kY, kAngle, kCX, kCY, kCZ})
    TKInitNumericEditText(true, w, item, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, w, kRadius, 0, kTKCheckPositive, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  // Group 1 holds the signs of X, group 2 those of Y, so that each pair switches on its own.
  TKInitRadio(true, 1, true, w, kXPos, 0);
  TKInitRadio(true, 1, false, w, kXNeg, 0);
  TKInitRadio(true, 2, true, w, kYPos, 0);
  TKInitRadio(true, 2, false, w, kYNeg, 0);
  for (int16_t item : {17, 18, 19, 20, 21}) TKInitStaticText(true, w, item, 0);
  UpdateLabels();
  // Keeps its built-in values when there are no defaults to load.
  PointOnArcDefaults d;
  if (defaults) defaults->Load(&d, sizeof d);
  x_ = d.radius * std::cos(d.angle / kDegrees);
  y_ = d.radius * std::sin(d.angle / kDegrees);
  SetItemReal(w, kX, x_);
  SetItemReal(w, kY, y_);
  SetItemReal(w, kRadius, d.radius);
  SetItemReal(w, kAngle, d.angle);
  SetItemReal(w, kCX, d.centre[0]);
  SetItemReal(w, kCY, d.centre[1]);
  SetItemReal(w, kCZ, d.centre[2]);
  SelectDialogItemText(GetWindow(), kX, 0, 32767);
  // The dialog opens with X selected for typing, so the sign buttons of Y are the pair on show, as
  // FromX would leave them.
  ShowGroup(w, kYPos, kYNeg, true);
  TKSetRadio(w, kYPos);
  ShowGroup(w, kXPos, kXNeg, false);
  SetDefaultItem(kCreate);
  ShowWindowSlot(w, true);
}

PTonArc::~PTonArc() {
  if (HasWindow()) SaveValues();
}

void PTonArc::UpdateLabels() {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber(), cs = GetCurCS();
  Str255 label;
  for (int32_t k = 0; k < 3; ++k) {
    GetAxisLabelStr(label, cs, k, true, nullptr, nullptr);
    SetLabel(w, int16_t(17 + k), label);
    // The X and Y labels appear a second time, in items 20 and 21.
    if (k < 2) SetLabel(w, int16_t(20 + k), label);
  }
}

void PTonArc::Refresh() {
  UpdateLabels();
  CDlog::Refresh();
}

// Radius and angle give exactly one point, so X and Y simply follow, and no sign is needed.
void PTonArc::FromAngle() {
  const int16_t w = GetWindowNumber();
  const double r = GetItemReal(w, kRadius), angle = GetItemReal(w, kAngle);
  x_ = r * std::cos(angle / kDegrees);
  y_ = r * std::sin(angle / kDegrees);
  SetItemReal(w, kX, x_);
  SetItemReal(w, kY, y_);
}

void PTonArc::FromX(bool keyboard) {
  const int16_t w = GetWindowNumber();
  ShowGroup(w, kYPos, kYNeg, true);
  // Preset from the Y on show so that typing an X stays on the same half of the circle; a Y of 0
  // counts as positive. This must come before the button is read below.
  TKSetRadio(w, GetItemReal(w, kY) < 0 ? kYNeg : kYPos);
  ShowGroup(w, kXPos, kXNeg, false);
  // A click into the field changes which sign buttons show but leaves the numbers alone.
  if (!keyboard) return;
  const double r = GetItemReal(w, kRadius);
  double x = GetItemReal(w, kX);
  // No point of the circle lies further out than the radius, so X is cut back with its sign kept:
  // -7 on radius 5 becomes -5. The text is selected again so that the next key replaces it.
  if (r < std::fabs(x)) {
    SysBeep(1);
    x = std::copysign(r, x);
    SetItemReal(w, kX, x);
    SelectDialogItemText(GetWindow(), kX, 0, 32767);
  }
  x_ = x;
  // Radius 5 and X 3 give 4, or -4 with the negative button set, and then an angle of 306.87. The
  // lower limit of 0 keeps a rounding error from reaching sqrt as a negative number.
  y_ = std::sqrt(std::max(0.0, r * r - x * x));
  if (TKGetItemValue(w, kYNeg)) y_ = -y_;
  SetItemReal(w, kY, y_);
  SetItemReal(w, kAngle, PointOnArcAngle(x_, y_));
}

// The mirror of FromX, with Y leading: radius 5, Y 3 and the negative X button give X -4 and an
// angle of 143.13.
void PTonArc::FromY(bool keyboard) {
  const int16_t w = GetWindowNumber();
  ShowGroup(w, kXPos, kXNeg, true);
  TKSetRadio(w, GetItemReal(w, kX) < 0 ? kXNeg : kXPos);
  ShowGroup(w, kYPos, kYNeg, false);
  if (!keyboard) return;
  const double r = GetItemReal(w, kRadius);
  double y = GetItemReal(w, kY);
  if (r < std::fabs(y)) {
    SysBeep(1);
    y = std::copysign(r, y);
    SetItemReal(w, kY, y);
    SelectDialogItemText(GetWindow(), kY, 0, 32767);
  }
  y_ = y;
  x_ = std::sqrt(std::max(0.0, r * r - y * y));
  if (TKGetItemValue(w, kXNeg)) x_ = -x_;
  SetItemReal(w, kX, x_);
  SetItemReal(w, kAngle, PointOnArcAngle(x_, y_));
}

void PTonArc::ItemHit(int16_t item, EventRecord& event) {
  // A Tab moves between fields and is no edit, so it must not recalculate or change the sign
  // buttons.
  if (!HasWindow() || IsTab(event)) return;
  const int16_t w = GetWindowNumber();
  switch (item) {
    case kCreate:
      CreatePoint();
      return;
    case kAngle:
    case kRadius:
      FromAngle();
      ShowGroup(w, kXPos, kXNeg, false);
      ShowGroup(w, kYPos, kYNeg, false);
      return;
    case kX:
      FromX(IsKey(event));
      return;
    case kY:
      FromY(IsKey(event));
      return;
    case kXPos:
    case kXNeg: {
      TKSetRadio(w, item);
      const double r = GetItemReal(w, kRadius);
      // Flips X across the centre without changing its size: (3, 4) becomes (-3, 4), and the angle
      // goes from 53.13 to 126.87.
      x_ = item == kXNeg ? -std::fabs(x_) : std::fabs(x_);
      // Y keeps the sign shown in item 5.
      const double ySign = GetItemReal(w, kY) < 0 ? -1.0 : 1.0;
      y_ = ySign * std::sqrt(std::max(0.0, r * r - x_ * x_));
      SetItemReal(w, kX, x_);
      SetItemReal(w, kAngle, PointOnArcAngle(x_, y_));
      return;
    }
    case kYPos:
    case kYNeg: {
      TKSetRadio(w, item);
      const double r = GetItemReal(w, kRadius);
      y_ = item == kYNeg ? -std::fabs(y_) : std::fabs(y_);
      const double xSign = GetItemReal(w, kX) < 0 ? -1.0 : 1.0;
      x_ = xSign * std::sqrt(std::max(0.0, r * r - y_ * y_));
      SetItemReal(w, kY, y_);
      SetItemReal(w, kAngle, PointOnArcAngle(x_, y_));
      return;
    }
    default:
      return;
  }
}

void PTonArc::CreatePoint() {
  const int16_t w = GetWindowNumber();
  trPoint p{};
  InitPointRec(p, 0, 0, kNoGeoRef, kNoGeoRef);
  // X and Y are relative to the centre, and the circle lies flat at the centre's Z: X 3, Y 4 and
  // centre (10, 20, 5) create (13, 24, 5).
  p.x = GetItemReal(w, kX) + GetItemReal(w, kCX);
  p.y = GetItemReal(w, kY) + GetItemReal(w, kCY);
  p.z = GetItemReal(w, kCZ);
  // Taken before the point exists, so that undoing removes it.
  PushUndoState(10);
  ::CreatePoint(GetCurWG(), p, false, true);
  RefreshGeoWindow(false, nullptr);
}

void PTonArc::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t w = GetWindowNumber();
  PointOnArcDefaults d;
  d.angle = GetItemReal(w, kAngle);
  d.radius = GetItemReal(w, kRadius);
  d.centre[0] = GetItemReal(w, kCX);
  d.centre[1] = GetItemReal(w, kCY);
  d.centre[2] = GetItemReal(w, kCZ);
  // Written as the raw structure, which the constructor reads back with the same size.
  defaults->Save(&d, sizeof d);
}

void OpenPointOnArcDialog() {
  // One dialog at a time: an open one is selected and keeps its values.
  if (dynamic_cast<PTonArc*>(DialogObjectOf(kPointOnArcWindow))) {
    SelectSlot(kPointOnArcWindow, 1);
    return;
  }
  OpenNewDialog(new PTonArc());
}
