/*
 * Runs the dialogs that create a coordinate system at a point, along an axis, from three points or
 * on a plane, plus the dialog of CS preferences. Each creation dialog loads its last values, fills
 * its items from them and, on item 1, reads the fields back, checks or converts them and passes
 * them to a function in the shared call table. After a creation the geometry window is refreshed
 * and the values are stored; closing the dialog stores them too. The repeat, through and level
 * checks come from the opener's arguments and are not stored. The Open functions select a dialog
 * that is already open instead of making a second one.
 */
#include "ui/dialogs/cs_create_dialogs.h"

#include "document/cs_prefs.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_create.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "pathdata/curvetools/curve_tool_hooks.h"
#include "platform/dialogs.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Shared by the creation dialogs. Its members may be null: a click then skips that call but still
// goes on to store the values.
CSCreateCalls gCalls = DefaultCSCreateCalls();

constexpr int16_t kHelp = 0;
constexpr int16_t kLabelList = 0;      // texts 16 to 18: the work piece's axis labels
constexpr int16_t kCSTexts = 14;       // 20 coinciding points, 21 points on one line
constexpr int16_t kAlertList = 911;    // 51 the axis points too close

// The XY CS of the current CS's work piece: where "work piece" coordinates are measured.
int16_t WorkPieceCS() { return WPStdCS(GetCSWorkpiece(GetCurCS()), kStdXY); }

TPt3d FromWorkPiece(TPt3d p) {
  TransformPosCS(p, WorkPieceCS(), GetCurCS(), true);
  return p;
}
// For directions such as a plane's normal, which go through the vector transform instead of the
// position transform used for points.
TPt3d VecFromWorkPiece(TPt3d v) {
  TransformVecCS(v, WorkPieceCS(), GetCurCS());
  return v;
}

void AxisLabel(int16_t window, int16_t item, bool workPiece, int32_t axis) {
  char text[256] = {};
  if (workPiece) {
    getlocalresstr(text, kLabelList, int16_t(16 + axis));
  } else {
    Str255 p{};
    GetAxisLabelStr(p, GetCurCS(), axis, false, nullptr, nullptr);
    // The counted string holds at most 255 characters, so the text and its closing zero fit the
    // 256-byte buffer.
    std::memcpy(text, p + 1, p[0]);
    text[p[0]] = 0;
  }
  TKSetItemText(window, item, text);
}

void InitReal(int16_t window, int16_t item, int16_t frame, double value, int32_t check = kTKCheckAny) {
  TKInitNumericEditText(true, window, item, frame, check, kHelp, 0, 0, 0, nullptr, nullptr, nullptr);
  // The value is written after the item has been set up as a numeric field, as the setup call
  // takes no starting value.
  SetItemReal(window, item, value);
}

// Gives a whole count from 1 to 32767, so callers can narrow it to int16_t without overflow. A
// field of 0 gives 1, 2.7 gives 2 and 40000 gives 32767; the negated comparison also sends a NaN
// to 1.
int32_t ReadCount(int16_t window, int16_t item) {
  const double v = GetItemReal(window, item);
  if (!(v >= 1)) return 1;
  return v > 32767 ? 32767 : int32_t(v);
}

void SelectField(CDlog& d, int16_t item) {
  if (WindowPtr w = d.GetWindow()) SelectDialogItemText(w, item, 0, 32767);
}

bool On(int16_t window, int16_t item) { return TKGetItemValue(window, item) != 0; }

// The click counts only while the current CS may be changed (item 1 follows that too).
bool MayCreate(int16_t window) { return TKIsItemEnabled(window, 1) && CanModifyCS(GetCurCS()); }

void RefreshGeo() {
  if (gCalls.refreshGeoWindow) gCalls.refreshGeoWindow();
}

void Enable(int16_t window, std::initializer_list<int16_t> items, bool on) {
  for (int16_t item : items) TKEnableItem(window, item, on);
}

// Compares axis by axis, so the tolerance is a cube around the point and not a sphere: two points
// that differ by exactly tol on all three axes still count as the same.
bool SamePoint(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// Null when the window has no dialog object or when its object is of another class, so callers
// need just one test.
template <typename T>
T* OpenOf(int16_t window) {
  return dynamic_cast<T*>(DialogObjectOf(window));
}

// Does nothing while the dialog is closed. A dialog opened later sets item 1 itself from
// CanModifyCS.
void EnableItem1(int16_t window, bool on) {
  if (DialogObjectOf(window)) TKEnableItem(window, 1, on);
}

}  // namespace

CSCreateCalls DefaultCSCreateCalls() {
  CSCreateCalls c;
  c.atOrigin = CreateCSAtOrigin;
  c.fromAxis = CreateCSFromAxis;
  c.from3Points = CreateCSFrom3Points;
  c.fromPlane = CreateCSFromPlane;
  c.refreshGeoWindow = [] { RedrawGeoWindow(); };
  c.displayBarItem9On = [] { EnsureDisplayBarItemOn(9); };
  return c;
}
// Replaces the whole table, so a caller that wants to change one entry should start from
// GetCSCreateCalls or DefaultCSCreateCalls.
void SetCSCreateCalls(const CSCreateCalls& calls) { gCalls = calls; }
const CSCreateCalls& GetCSCreateCalls() { return gCalls; }

// ---- CCSOrigin --------------------------------------------------------------------------------
// Items: 1 Apply; 2 and 3 the reference radios; 4, 7, 10 X, Y, Z (frames 5, 8, 11, labels 6, 9,
// 12); 13 repeat; 14 the count (frame 15, label 16).

CCSOrigin::CCSOrigin(bool repeat) : CDlog(kCSOriginDlog, kCSOriginWindow, false) {
  if (!HasWindow()) return;
  Defaults()->Load(&values_, sizeof values_);
  const int16_t w = GetWindowNumber();
  TKInitButton(CanModifyCS(GetCurCS()), w, 1, kHelp);
  TKInitRadio(true, 1, values_.workPiece != 0, w, 2, kHelp);
  TKInitRadio(true, 1, values_.workPiece == 0, w, 3, kHelp);
  InitReal(w, 4, 5, values_.x);
  InitReal(w, 7, 8, values_.y);
  InitReal(w, 10, 11, values_.z);
  for (int16_t label : {6, 9, 12, 16}) TKInitStaticText(true, w, label, kHelp);
  TKInitCheck(true, repeat ? 1 : 0, w, 13, kHelp);
  InitReal(w, 14, 15, values_.count, kTKCheckPositiveWhole);
  // Both updates read radio 2 and check 13 back from the window, so they have to follow the setup
  // of those items.
  UpdateLabels();
  UpdateEnables();
  SelectField(*this, 4);
  SetDefaultItem(1);
}

// Runs before the base class destructor, while the fields can still be read; SaveValues skips the
// work if the window was never made.
CCSOrigin::~CCSOrigin() { SaveValues(); }

void CCSOrigin::UpdateEnables() {
  const int16_t w = GetWindowNumber();
  Enable(w, {14, 16}, On(w, 13));
}

void CCSOrigin::UpdateLabels() {
  const int16_t w = GetWindowNumber();
  const bool wp = On(w, 2);
  AxisLabel(w, 6, wp, 0);
  AxisLabel(w, 9, wp, 1);
  AxisLabel(w, 12, wp, 2);
}

// The axis names depend on the current CS, so they are fetched again on each refresh.
void CCSOrigin::Refresh() {
  CDlog::Refresh();
  if (HasWindow()) UpdateLabels();
}

// Stores the coordinates as typed, in whichever reference the radios show, together with that
// reference. Reopening thus restores the same numbers and not the point converted for the creation
// call.
void CCSOrigin::SaveValues() {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  values_.workPiece = On(w, 2) ? 1 : 0;
  values_.x = GetItemReal(w, 4);
  values_.y = GetItemReal(w, 7);
  values_.z = GetItemReal(w, 10);
  values_.count = int16_t(ReadCount(w, 14));
  Defaults()->Save(&values_, sizeof values_);
}

void CCSOrigin::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = GetWindowNumber();
  switch (item) {
    case 1: {
      if (!MayCreate(w)) return;
      TPt3d p{GetItemReal(w, 4), GetItemReal(w, 7), GetItemReal(w, 10)};
      // The creation call receives its point relative to the current CS. Conversion therefore
      // comes before the call, and fields that are already in that CS pass through unchanged.
      if (On(w, 2)) p = FromWorkPiece(p);
      const bool repeat = On(w, 13);
      // With repeat off, the count field is disabled but keeps its number, so a plain 1 is passed
      // in its place.
      if (gCalls.atOrigin) gCalls.atOrigin(p, repeat, repeat ? ReadCount(w, 14) : 1);
      RefreshGeo();
      SaveValues();
      return;
    }
    case 2:
    case 3:
      TKSetRadio(w, item);
      UpdateEnables();
      UpdateLabels();
      return;
    case 13:
      TKToggleCheck(w, 13);
      UpdateEnables();
      return;
    default:
      return;
  }
}

// ---- CCSAxis ----------------------------------------------------------------------------------
// Items: 1 Apply; 2 angle mode and 3 two-point mode; 4 the angle (frame 5); 6, 9 the first point
// (frames 7, 10, labels 8, 11, heading 19); 13, 16 the second (frames 14, 17, labels 15, 18,
// heading 12); 20 through the points; 21 repeat; 22 the count (frame 23, label 24).

CCSAxis::CCSAxis(int16_t variant, bool through, bool repeat)
    : CDlog(variant == 1 ? kCSVAxisDlog : kCSHAxisDlog, variant == 1 ? kCSVAxisWindow : kCSHAxisWindow, false),
      variant_(variant == 1 ? 1 : 0) {
  if (!HasWindow()) return;
  Defaults()->Load(&values_, sizeof values_);
  const int16_t w = GetWindowNumber();
  TKInitButton(CanModifyCS(GetCurCS()), w, 1, kHelp);
  TKInitRadio(true, 1, values_.angleMode != 0, w, 2, kHelp);
  TKInitRadio(true, 1, values_.angleMode == 0, w, 3, kHelp);
  InitReal(w, 4, 5, values_.angle);
  InitReal(w, 6, 7, values_.x1);
  InitReal(w, 9, 10, values_.y1);
  InitReal(w, 13, 14, values_.x2);
  InitReal(w, 16, 17, values_.y2);
  for (int16_t label : {8, 11, 12, 15, 18, 19, 24}) TKInitStaticText(true, w, label, kHelp);
  TKInitCheck(true, through ? 1 : 0, w, 20, kHelp);
  TKInitCheck(true, repeat ? 1 : 0, w, 21, kHelp);
  InitReal(w, 22, 23, values_.count, kTKCheckPositiveWhole);
  UpdateEnables();
  SetDefaultItem(1);
}

CCSAxis::~CCSAxis() { SaveValues(); }

// Angle mode enables the angle and the repeat check; two-point mode enables the points and the
// through check. The count needs both angle mode and a ticked repeat, so it stays disabled in
// two-point mode even if item 21 is still ticked. Each call also moves the text selection to the
// first field of the active mode, including after a click on repeat.
void CCSAxis::UpdateEnables() {
  const int16_t w = GetWindowNumber();
  const bool angle = On(w, 2);
  Enable(w, {4, 21}, angle);
  Enable(w, {6, 8, 9, 11, 12, 13, 15, 16, 18, 19, 20}, !angle);
  Enable(w, {22, 24}, angle && On(w, 21));
  SelectField(*this, angle ? 4 : 6);
}

void CCSAxis::SaveValues() {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  values_.angleMode = On(w, 2) ? 1 : 0;
  values_.angle = GetItemReal(w, 4);
  values_.x1 = GetItemReal(w, 6);
  values_.y1 = GetItemReal(w, 9);
  values_.x2 = GetItemReal(w, 13);
  values_.y2 = GetItemReal(w, 16);
  values_.count = int16_t(ReadCount(w, 22));
  Defaults()->Save(&values_, sizeof values_);
}

void CCSAxis::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = GetWindowNumber();
  switch (item) {
    case 1: {
      if (!MayCreate(w)) return;
      if (On(w, 2)) {
        // The axis is given as two points, the origin and a unit vector at the typed angle. Angle
        // 0 gives (1, 0, 0) for variant 0 and (0, 1, 0) for variant 1, whose direction is a
        // quarter turn counterclockwise from the other's. Two points made this way never coincide,
        // so this branch needs no distance test.
        const double a = GetItemReal(w, 4) * rad_con;
        const TPt3d dir = variant_ == 1 ? TPt3d{-std::sin(a), std::cos(a), 0} : TPt3d{std::cos(a), std::sin(a), 0};
        const TPt3d pts[2] = {{0, 0, 0}, dir};
        const bool repeat = On(w, 21);
        if (gCalls.fromAxis) gCalls.fromAxis(pts, variant_, false, repeat, repeat ? ReadCount(w, 22) : 1);
      } else {
        const TPt3d pts[2] = {{GetItemReal(w, 6), GetItemReal(w, 9), 0}, {GetItemReal(w, 13), GetItemReal(w, 16), 0}};
        const double tol = UnitTolerance();
        // Both differences must be within the tolerance to be refused: (0, 0) and (0, 5) pass,
        // since they differ in Y. The early return leaves the dialog open with its fields
        // unchanged and stores nothing yet.
        if (std::fabs(pts[1].x - pts[0].x) <= tol && std::fabs(pts[1].y - pts[0].y) <= tol) {
          OK_Alert(kAlertList, 51);
          return;
        }
        if (gCalls.fromAxis) gCalls.fromAxis(pts, variant_, On(w, 20), false, 1);
      }
      RefreshGeo();
      SaveValues();
      return;
    }
    case 2:
    case 3:
      TKSetRadio(w, item);
      UpdateEnables();
      return;
    case 21:
      TKToggleCheck(w, 21);
      UpdateEnables();
      return;
    case 20:
      TKToggleCheck(w, 20);
      return;
    default:
      return;
  }
}

// ---- CCSSet -----------------------------------------------------------------------------------
// Items: 1 Apply; 33 three-point mode and 34 plane mode; 58 and 59 the reference radios; the
// points' X, Y, Z fields 2, 5, 8 / 12, 15, 18 / 22, 25, 28 (frames one after, labels two after;
// headings 11, 21, 31); 32 level at the first point; 35 to 40 the planes; 41 and 44 the in-plane
// coordinates (frames 42, 45, labels 43, 46); 47 and 48 group frames; 49 negative and 50 positive;
// 51 the angle (frame 52, label 53); 54 repeat; 55 the count (frame 56, label 57).

namespace {
constexpr int16_t kPointFields[3][3] = {{2, 5, 8}, {12, 15, 18}, {22, 25, 28}};

// The in-plane axes of a plane choice: (Y, Z), (X, Z) or (X, Y), and its normal axis.
void PlaneAxes(int16_t plane, int32_t* first, int32_t* second, int32_t* normal) {
  const int32_t k = (plane - 35) % 3;  // 0 normal X, 1 normal Y, 2 normal Z
  *normal = k;
  *first = k == 0 ? 1 : 0;
  *second = k == 2 ? 1 : 2;
}
}  // namespace

CCSSet::CCSSet(bool level, bool repeat) : CDlog(kCSSetDlog, kCSSetWindow, false) {
  if (!HasWindow()) return;
  Defaults()->Load(&values_, sizeof values_);
  // A stored plane outside the radio range would leave all six plane radios off, so it falls back
  // to the first.
  if (values_.plane < 35 || values_.plane > 40) values_.plane = 35;
  const int16_t w = GetWindowNumber();
  TKInitButton(CanModifyCS(GetCurCS()), w, 1, kHelp);
  TKInitRadio(true, 1, values_.threePoints != 0, w, 33, kHelp);
  TKInitRadio(true, 1, values_.threePoints == 0, w, 34, kHelp);
  TKInitRadio(true, 2, values_.workPiece != 0, w, 58, kHelp);
  TKInitRadio(true, 2, values_.workPiece == 0, w, 59, kHelp);
  for (int i = 0; i < 3; ++i)
    for (int a = 0; a < 3; ++a) {
      const int16_t item = kPointFields[i][a];
      InitReal(w, item, int16_t(item + 1), values_.p[i][a]);
      TKInitStaticText(true, w, int16_t(item + 2), kHelp);
    }
  for (int16_t heading : {11, 21, 31, 43, 46, 53, 57}) TKInitStaticText(true, w, heading, kHelp);
  TKInitFrame(true, w, 47, -1);
  TKInitFrame(true, w, 48, -1);
  TKInitCheck(true, level ? 1 : 0, w, 32, kHelp);
  for (int16_t r = 35; r <= 40; ++r) TKInitRadio(true, 3, r == values_.plane, w, r, kHelp);
  InitReal(w, 41, 42, values_.a);
  InitReal(w, 44, 45, values_.b);
  TKInitRadio(true, 4, values_.negative != 0, w, 49, kHelp);
  TKInitRadio(true, 4, values_.negative == 0, w, 50, kHelp);
  InitReal(w, 51, 52, values_.angle);
  TKInitCheck(true, repeat ? 1 : 0, w, 54, kHelp);
  InitReal(w, 55, 56, values_.count, kTKCheckPositiveWhole);
  // Needs the plane radios and fields 41 and 44 in place, because it reads them back and rewrites
  // the two values.
  UpdatePlane();
  UpdatePointLabels();
  UpdateEnables();
  SetDefaultItem(1);
}

CCSSet::~CCSSet() { SaveValues(); }

void CCSSet::UpdateEnables() {
  const int16_t w = GetWindowNumber();
  const bool three = On(w, 33);
  // The reference radios 58 and 59 belong to three-point mode only. In plane mode the chosen plane
  // item itself tells whether the work piece or the current CS is meant.
  std::vector<int16_t> pointItems = {58, 59, 31, 32, 11, 21};
  for (const auto& row : kPointFields)
    for (int16_t item : row) {
      pointItems.push_back(item);
      pointItems.push_back(int16_t(item + 2));
    }
  for (int16_t item : pointItems) TKEnableItem(w, item, three);
  Enable(w, {35, 36, 37, 38, 39, 40, 41, 43, 44, 46, 49, 50, 51, 53, 54}, !three);
  Enable(w, {55, 57}, !three && On(w, 54));
  SelectField(*this, three ? 2 : 41);
}

void CCSSet::UpdatePointLabels() {
  const int16_t w = GetWindowNumber();
  const bool wp = On(w, 58);
  for (const auto& row : kPointFields)
    for (int a = 0; a < 3; ++a) AxisLabel(w, int16_t(row[a] + 2), wp, a);
}

// The labels and field kinds of the chosen plane: the field that holds Y shows a radius or a
// diameter, the other stays a plain number.
void CCSSet::UpdatePlane() {
  const int16_t w = GetWindowNumber();
  const int16_t plane = TKFirstOnItem(w, 35, 40);
  const int16_t choice = plane >= 35 ? plane : int16_t(35);
  int32_t first = 0, second = 0, normal = 0;
  PlaneAxes(choice, &first, &second, &normal);
  const bool wp = choice <= 37;
  AxisLabel(w, 43, wp, first);
  AxisLabel(w, 46, wp, second);
  // Both numbers are read under the old item kinds and written back under the new ones. Changing a
  // kind first would have the old text read by the new kind's rule, which could alter a value when
  // Y moves to the other field or leaves both.
  const double a = GetItemReal(w, 41), b = GetItemReal(w, 44);
  TKSetItemKind(w, 41, first == 1 ? kTKRadDiaNumericEditText : kTKNumericEditText);
  TKSetItemKind(w, 44, second == 1 ? kTKRadDiaNumericEditText : kTKNumericEditText);
  SetItemReal(w, 41, a);
  SetItemReal(w, 44, b);
}

void CCSSet::Refresh() {
  CDlog::Refresh();
  if (!HasWindow()) return;
  UpdatePointLabels();
  UpdatePlane();
}

// Copies the two in-plane coordinates of a picked point into the plane fields and drops the one
// along the normal. With plane 36, the point (1, 2, 3) puts 1 into item 41 and 3 into item 44.
// Passing 41 or 44 as onlyItem fills just that field; any other value fills both.
void CCSSet::TakePickedPoint(const TPt3d& point, int16_t onlyItem) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  const int16_t plane = TKFirstOnItem(w, 35, 40);
  int32_t first = 0, second = 0, normal = 0;
  PlaneAxes(plane >= 35 ? plane : int16_t(35), &first, &second, &normal);
  const double c[3] = {point.x, point.y, point.z};
  if (onlyItem != 44) SetItemReal(w, 41, c[first]);
  if (onlyItem != 41) SetItemReal(w, 44, c[second]);
}

void CCSSet::SaveValues() {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  for (int i = 0; i < 3; ++i)
    for (int a = 0; a < 3; ++a) values_.p[i][a] = GetItemReal(w, kPointFields[i][a]);
  values_.count = int16_t(ReadCount(w, 55));
  const int16_t plane = TKFirstOnItem(w, 35, 40);
  // Keeps the stored plane within what PlaneAxes accepts, even when no radio is on.
  values_.plane = plane >= 35 ? plane : int16_t(35);
  values_.a = GetItemReal(w, 41);
  values_.b = GetItemReal(w, 44);
  values_.negative = On(w, 49) ? 1 : 0;
  values_.angle = GetItemReal(w, 51);
  values_.threePoints = On(w, 33) ? 1 : 0;
  values_.workPiece = On(w, 58) ? 1 : 0;
  Defaults()->Save(&values_, sizeof values_);
}

void CCSSet::ItemHit(int16_t item, EventRecord&) {
  const int16_t w = GetWindowNumber();
  if (item == 1) {
    if (!MayCreate(w)) return;
    if (On(w, 33)) {
      TPt3d p[3];
      for (int i = 0; i < 3; ++i)
        p[i] = {GetItemReal(w, kPointFields[i][0]), GetItemReal(w, kPointFields[i][1]),
                GetItemReal(w, kPointFields[i][2])};
      const double tol = UnitTolerance();
      // All three pairs are tested, since the third point may fall on the first while both differ
      // from the second. This also keeps u and v from being zero in the line test below.
      if (SamePoint(p[0], p[1], tol) || SamePoint(p[1], p[2], tol) || SamePoint(p[0], p[2], tol)) {
        OK_Alert(kCSTexts, 20);
        return;
      }
      const TPt3d u = p[1] - p[0], v = p[2] - p[1];
      const TPt3d cross = Cross(u, v);
      // The squared cross product equals |u|² |v|² sin², so the limit applies to the angle between
      // the sides and not to their length: below a sine of 0.00005 the points count as lying on
      // one line. With u = (10, 0, 0) and v = (10, 0.0004, 0), 0.000016 is less than 0.000025 and
      // the points are refused; a Y of 0.001 gives 0.0001 and passes.
      if (Dot(cross, cross) < 2.5e-9 * Dot(u, u) * Dot(v, v)) {
        OK_Alert(kCSTexts, 21);
        return;
      }
      // The tests above use the points as typed; only points that pass are converted to the
      // current CS.
      if (On(w, 58))
        for (TPt3d& q : p) q = FromWorkPiece(q);
      if (gCalls.from3Points) gCalls.from3Points(3, p, On(w, 32), false, 1);
      RefreshGeo();
    } else {
      const int16_t plane = TKFirstOnItem(w, 35, 40);
      int32_t first = 0, second = 0, normalAxis = 0;
      PlaneAxes(plane >= 35 ? plane : int16_t(35), &first, &second, &normalAxis);
      // The coordinate along the normal stays 0, so the plane itself goes through the origin of
      // its reference system. For plane 36 with 4 and 7 typed, the point is (4, 0, 7) and the
      // normal (0, 1, 0).
      double c[3] = {0, 0, 0}, n[3] = {0, 0, 0};
      c[first] = GetItemReal(w, 41);
      c[second] = GetItemReal(w, 44);
      n[normalAxis] = 1;
      TPt3d point{c[0], c[1], c[2]}, normal{n[0], n[1], n[2]};
      // Also true when no plane radio is on, which agrees with the fallback to 35 above and with
      // the labels UpdatePlane shows.
      if (plane <= 37) {
        point = FromWorkPiece(point);
        normal = VecFromWorkPiece(normal);
      }
      double angle = GetItemReal(w, 51);
      // The sign comes from the radios, so with item 49 on, a typed 30 is passed as -30; a typed
      // minus sign is reversed in the same way.
      if (On(w, 49)) angle = -angle;
      const bool repeat = On(w, 54);
      if (gCalls.fromPlane) gCalls.fromPlane(point, normal, angle, repeat, repeat ? ReadCount(w, 55) : 1);
      if (gCalls.displayBarItem9On) gCalls.displayBarItem9On();
      RefreshGeo();
    }
    SaveValues();
    return;
  }
  if (item == 33 || item == 34) {
    TKSetRadio(w, item);
    UpdateEnables();
  } else if (item >= 35 && item <= 40) {
    TKSetRadio(w, item);
    UpdatePlane();
  } else if (item == 49 || item == 50) {
    TKSetRadio(w, item);
  } else if (item == 54) {
    TKToggleCheck(w, 54);
    UpdateEnables();
  } else if (item == 58 || item == 59) {
    TKSetRadio(w, item);
    UpdatePointLabels();
  } else if (item == 32) {
    TKToggleCheck(w, 32);
  }
}

// ---- CCSPrefs ---------------------------------------------------------------------------------
// Items 1 to 4 and 7 the checks of bytes 0 to 4; 5 the frame; 6 its heading, fitted to its text.

namespace {
// Items 1 to 4 give bytes 0 to 3 and item 7 gives byte 4. The frame, the heading and anything else
// give -1, which must be tested before the result is used as an index.
int PrefsByte(int16_t item) { return item >= 1 && item <= 4 ? item - 1 : item == 7 ? 4 : -1; }
}  // namespace

CCSPrefs::CCSPrefs() : CDlog(kCSPrefsDlog, kCSPrefsDlogWindow, false) {
  if (!HasWindow()) return;
  ReadCSPrefsDefaults(prefs_);
  const int16_t w = GetWindowNumber();
  for (int16_t item : {1, 2, 3, 4, 7}) TKInitCheck(true, prefs_[PrefsByte(item)] ? 1 : 0, w, item, kHelp);
  TKInitFrame(true, w, 5, -1);
  TKInitStaticText(true, w, 6, kHelp);
  FitItemToText(w, 6);
}

CCSPrefs::~CCSPrefs() { SaveValues(); }

void CCSPrefs::SaveValues() {
  if (HasWindow()) StoreCSPrefs(prefs_);
}

void CCSPrefs::ItemHit(int16_t item, EventRecord&) {
  const int b = PrefsByte(item);
  if (b < 0) return;
  // The toggle's result goes straight into the byte and is stored at once, so a change takes
  // effect with the click and does not wait for the dialog to close.
  prefs_[b] = TKToggleCheck(GetWindowNumber(), item) ? 1 : 0;
  StoreCSPrefs(prefs_);
}

// ---- Opening and enabling ---------------------------------------------------------------------

void CSOriginEnable(bool on) { EnableItem1(kCSOriginWindow, on); }
// The two axis variants have windows of their own and can be open together, so both are updated.
void CSAxisEnable(bool on) {
  EnableItem1(kCSHAxisWindow, on);
  EnableItem1(kCSVAxisWindow, on);
}
void CSSetEnable(bool on) { EnableItem1(kCSSetWindow, on); }

// When the dialog is already open, it is only selected: its repeat check stays as the user left it
// and the argument is ignored. The other Open functions treat their arguments the same way.
void OpenCSOriginDialog(bool repeat) {
  if (OpenOf<CCSOrigin>(kCSOriginWindow)) {
    SelectSlot(kCSOriginWindow, 1);
    return;
  }
  OpenNewDialog(new CCSOrigin(repeat));
}

void OpenCSAxisDialog(int16_t variant, bool through, bool repeat) {
  // Chooses the window by the same rule as the constructor, so the test for an open dialog looks
  // at the window a new one would use.
  const int16_t w = variant == 1 ? kCSVAxisWindow : kCSHAxisWindow;
  if (OpenOf<CCSAxis>(w)) {
    SelectSlot(w, 1);
    return;
  }
  OpenNewDialog(new CCSAxis(variant, through, repeat));
}

void OpenCSSetDialog(bool level, bool repeat) {
  if (OpenOf<CCSSet>(kCSSetWindow)) {
    SelectSlot(kCSSetWindow, 1);
    return;
  }
  OpenNewDialog(new CCSSet(level, repeat));
}

void OpenCSPrefsDialog() {
  if (OpenOf<CCSPrefs>(kCSPrefsDlogWindow)) {
    SelectSlot(kCSPrefsDlogWindow, 1);
    return;
  }
  OpenNewDialog(new CCSPrefs());
}
