#include "ui/dialogs/gear_dialog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "document/defaults/dlog_records.h"
#include "pathdata/constructions/corner_constructions.h"
#include "document/undo_registry.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/geom_spline.h"
#include "exchange/clipboard/geo_clipboard.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_step.h"
#include "platform/toolbox_util.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/palette_tools.h"
#include "ui/framework/display_toolbar.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;
constexpr int16_t kCreate = 1, kCustom = 6, kAngle = 7, kAddendum = 12, kDedendum = 15, kTip = 18,
                  kFillet = 21, kStandard = 23, kPitch = 26, kCircular = 29, kDiameter = 32, kTeeth = 35,
                  kTheory = 38, kThickness = 41, kSegments = 46, kTolerance = 49;
constexpr int32_t kDupAndMode = 5;

// ---- Geometry helpers -----------------------------------------------------------------------

TPt3d Rotate(const TPt3d& p, double degrees) {
  const double c = std::cos(degrees / kDeg), s = std::sin(degrees / kDeg);
  return TPt3d{p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}
TPt3d Mirror(const TPt3d& p) { return TPt3d{-p.x, p.y, p.z}; }

GeoRef NewPoint(const TPt3d& at) {
  trPoint p{};
  InitPointRec(p, 0, 0, kNoGeoRef, kNoGeoRef);
  p.x = at.x, p.y = at.y, p.z = at.z;
  const int32_t slot = CreatePoint(GetCurWG(), p, false, false);
  return slot ? MakeGeoRef(slot, kGeoPoint) : kNoGeoRef;
}
GeoRef NewLine(const TPt3d& a, const TPt3d& b) {
  trLine l{};
  InitLineRec(l, 0, 0, kNoGeoRef, kNoGeoRef, kNoGeoRef, kNoGeoRef);
  l.start[0] = a.x, l.start[1] = a.y, l.start[2] = a.z;
  l.end[0] = b.x, l.end[1] = b.y, l.end[2] = b.z;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  const int32_t slot = CreateLine(GetCurWG(), l, false, false);
  return slot ? MakeGeoRef(slot, kGeoLine) : kNoGeoRef;
}
// An arc is a circle joined at its two end points; it runs the short way between them.
GeoRef NewArc(const TPt3d& centre, double radius, const TPt3d& a, const TPt3d& b) {
  trCircle c{};
  c.centre[0] = centre.x, c.centre[1] = centre.y, c.centre[2] = centre.z;
  c.radius = radius;
  c.start[0] = a.x, c.start[1] = a.y, c.start[2] = a.z;
  c.end[0] = b.x, c.end[1] = b.y, c.end[2] = b.z;
  c.dir = 1;
  for (GeoRef& g : c.cref) g = kNoGeoRef;
  const int32_t slot = CreateCircle(GetCurWG(), c, false);
  return slot ? MakeGeoRef(slot, kGeoCircle) : kNoGeoRef;
}
GeoRef NewCurve(const std::vector<TPt3d>& pts, double tol) {
  Geom::Spline s;
  if (!MakeInterpSpline(int32_t(pts.size()), pts.data(), 0, nullptr, 0, false, tol, s)) return kNoGeoRef;
  const int32_t slot = CreateCurve(GetCurWG(), s);
  return slot ? MakeGeoRef(slot, kGeoCurve) : kNoGeoRef;
}

// The involute of the base circle: roll parameter of a radius, its point, its polar angle.
double Roll(double rho, double rb) { return rho >= rb ? std::sqrt((rho / rb) * (rho / rb) - 1) : 0.0; }
TPt3d Involute(double t, double rb) {
  return TPt3d{rb * (std::cos(t) + t * std::sin(t)), rb * (std::sin(t) - t * std::cos(t)), 0};
}
double InvoluteAngle(double rho, double rb) {
  const TPt3d p = Involute(Roll(rho, rb), rb);
  return std::atan(p.y / p.x);
}

// The entities given, alone selected, duplicated in place and the duplicates moved by the
// program's transform step (mirror or rotate of the selection): the moved duplicates, which are
// the selection afterwards. Empty when the copy or the step did not complete.
template <class Step>
std::vector<GeoRef> TransformedCopies(const std::vector<GeoRef>& refs, Step step) {
  CSelectList& sel = GetGeoSelectList();
  sel.Clear(false);
  for (const GeoRef& r : refs) sel.Add(r, false);
  const int16_t wg = GetCurWG();
  CopySelectedGeometry(wg, wg, false, false, false, true);
  std::vector<GeoRef> made;
  sel.CollectAll(made);
  if (made.size() != refs.size()) return {};
  for (const GeoRef& m : made)
    for (const GeoRef& r : refs)
      if (m == r) return {};  // nothing was copied: the sources must stay where they are
  StartStopPolls();
  if (step()) return {};
  return made;
}
TPt3d PointOf(const GeoRef& ref) {
  trPoint p{};
  if (!GetPointRecord(ref.slot, false, p)) return TPt3d{0, 0, 0};
  return TPt3d{p.x, p.y, p.z};
}
// Of the moved copies, the one of the kind; the point copy nearest to where it should be.
GeoRef CopyOfKind(const std::vector<GeoRef>& made, int32_t type) {
  for (const GeoRef& m : made)
    if (m.type == type) return m;
  return kNoGeoRef;
}
GeoRef PointCopyAt(const std::vector<GeoRef>& made, const TPt3d& at) {
  GeoRef best = kNoGeoRef;
  double bestD = 0;
  for (const GeoRef& m : made) {
    trPoint p{};
    if (m.type != kGeoPoint || !GetPointRecord(m.slot, false, p)) continue;
    const double d = std::hypot(p.x - at.x, p.y - at.y, p.z - at.z);
    if (best.type == kGeoNone || d < bestD) {
      best = m;
      bestD = d;
    }
  }
  return best;
}

std::string ListText(int16_t index) {
  char t[256] = {};
  getlocalresstr(t, kGearTextList, index);
  return t;
}

}  // namespace

bool StandardGearValues(int32_t standard, int32_t mode, double pitch, GearStandardValues* out) {
  if (!(pitch > 0) || !out) return false;
  GearStandardValues v;
  if (mode == 1) {
    v.addendum = v.dedendum = 1 / pitch;
  } else {
    double k = 1, c = 0, f = 1.5;
    switch (standard) {
      case 0: k = 1.157, f = 4.0 / 3.0; break;
      case 1: case 3: k = 1.25; break;
      case 2: k = 1.2, c = 0.002; break;
      default: break;
    }
    v.addendum = 1 / pitch;
    v.dedendum = k / pitch + c;
    v.rootFillet = (v.dedendum - v.addendum) * f;
  }
  *out = v;
  return true;
}

int32_t GearCopies(double h) {
  const double teeth = 360.0 / h;
  const double whole = std::trunc(teeth);
  return std::fabs(1 - std::fabs(whole - teeth)) <= 0.00005 ? int32_t(whole) : int32_t(whole) - 1;
}

bool CreateGearTooth(const GearRecord& rec, GearTooth* out) {
  const double r = rec.pitchRadius, P = rec.pitch;
  const double alpha = rec.pressureAngle / kDeg;
  double a = rec.addendum, b = rec.dedendum;
  if (rec.mode == 1) {
    a = (rec.addendum - 2 * r) / 2;
    b = (2 * r - rec.dedendum) / 2;
  }
  const double rb = r * std::cos(alpha), ro = r + a, rr = r - b;
  // A pitch or pitch radius not above 0 (a stored record, a field left at 0) would build the
  // tooth from infinities: refused before anything is made or stored.
  if (!(P > 0) || !(r > 0) || !(rb > 0) || !std::isfinite(a) || !std::isfinite(b)) {
    SysBeep(3);
    return false;
  }
  if (rr < 0) {
    OK_Alert(kGearTextList, 14);
    return false;
  }
  if (ro < r) {
    OK_Alert(kGearTextList, rec.mode == 1 ? 16 : 15);
    return false;
  }
  if (!IsDisplayBarItem5On()) ToggleDisplayBarItem5();
  const double tol = rec.tolerance > 0 ? rec.tolerance : 0.001;
  const double theta = 90.0 - (InvoluteAngle(r, rb) + rec.thickness / (2 * r)) * kDeg;
  const double h = 180.0 / (P * r);
  const int32_t copies = GearCopies(h);
  StoreTwoDRotateDefaults(0, 0, 0, h, 0);
  StoreDupAndDefaults(copies, kDupAndMode);
  PushUndoState(10);

  // The flank from the base circle (joined to the root by a radial segment) or from the root
  // circle when that lies outside the base circle, to the outside circle.
  const bool radial = rb > rr + tol;
  const double t0 = radial ? 0.0 : Roll(rr, rb);
  double t1 = Roll(ro, rb);
  // The tip corner's radius: a circle inside the outside circle and tangent to it and to the
  // flank. Its centre lies on the flank's normal, which is the base circle's tangent from the
  // flank point: whether one fits is searched along the flank for the point whose centre lies
  // ro - radius from the origin. The corner itself is rounded by the corner fillet command.
  const double tipR = rec.tipRadius;
  bool tipFillet = tipR > tol;
  auto centreAt = [&](double t) {
    const TPt3d p = Involute(t, rb), b{rb * std::cos(t), rb * std::sin(t), 0};
    const double len = std::hypot(b.x - p.x, b.y - p.y);
    return len > 0 ? TPt3d{p.x + tipR * (b.x - p.x) / len, p.y + tipR * (b.y - p.y) / len, 0} : p;
  };
  if (tipFillet) {
    auto f = [&](double t) {
      const TPt3d c = centreAt(t);
      return std::hypot(c.x, c.y) - (ro - tipR);
    };
    // Too large for the flank: the corner stays sharp.
    if (f(t0) >= 0 || f(t1) <= 0) tipFillet = false;
  }
  const int32_t n = std::max<int32_t>(2, rec.segments);
  std::vector<TPt3d> right(size_t(n) + 1);
  for (int32_t i = 0; i <= n; ++i) {
    const double t = i == n ? t1 : t0 + (t1 - t0) * i / n;
    right[size_t(i)] = Rotate(Involute(t, rb), theta);
  }
  GearTooth tooth;
  tooth.angularPitch = h;
  tooth.copies = copies;
  const GeoRef sR = NewPoint(right.front()), eR = NewPoint(right.back());
  tooth.rightFlank = NewCurve(right, tol);
  // The left flank is the right one with its end points mirrored about the Y axis by the
  // program's mirror of the selection, so that the two sides are one another's images exactly.
  MirrorParams mirror;
  mirror.x = true;
  const MirrorRecord mirrorRec = WriteMirror(mirror);
  const std::vector<GeoRef> mirrored = TransformedCopies(
      {tooth.rightFlank, sR, eR}, [&] { return MirrorSelection(mirrorRec, false); });
  tooth.leftFlank = CopyOfKind(mirrored, kGeoCurve);
  const GeoRef sL = PointCopyAt(mirrored, Mirror(right.front()));
  const GeoRef eL = PointCopyAt(mirrored, Mirror(right.back()));
  if (tooth.rightFlank.type == kGeoNone || tooth.leftFlank.type == kGeoNone || sL == eL) {
    GetGeoSelectList().Clear(false);
    RefreshGeoWindow(false, nullptr);
    return false;
  }
  // The left flank's ends where the mirror put them.
  const TPt3d leftFront = PointOf(sL), leftBack = PointOf(eL);
  const TPt3d origin{0, 0, 0};

  GeoRef leftEnd = tooth.leftFlank, rightEnd = tooth.rightFlank;  // the root side's last entities
  GeoRef rightRoot = sR;                                            // the chain's free right end
  TPt3d rightRootAt = right.front(), leftRootAt = leftFront;
  GeoRef leftRoot = sL;
  if (radial) {
    // The radial segments from the root circle to the flanks' starts; the root fillet, tangent
    // to the segment and to the root circle on the side of the root arc, when it fits on it.
    const double len = std::hypot(leftFront.x, leftFront.y);
    const TPt3d uL{leftFront.x / len, leftFront.y / len, 0};
    const TPt3d wL{-uL.y, uL.x, 0};  // counter-clockwise: the side the left root arc runs to
    const double rho = rec.rootFillet;
    const double d = std::sqrt(rr * rr + 2 * rr * rho);
    const bool fillet = rho > tol && d <= len + tol;
    const TPt3d aL = fillet ? TPt3d{d * uL.x, d * uL.y, 0} : TPt3d{rr * uL.x, rr * uL.y, 0};
    const TPt3d aR = Mirror(aL);
    const GeoRef aLRef = NewPoint(aL), aRRef = NewPoint(aR);
    tooth.leftRadial = NewLine(leftFront, aL);
    tooth.rightRadial = NewLine(aR, right.front());
    JoinEntitiesAtPoint(tooth.leftFlank, tooth.leftRadial, sL, false);
    JoinEntitiesAtPoint(tooth.rightFlank, tooth.rightRadial, sR, false);
    leftEnd = tooth.leftRadial, rightEnd = tooth.rightRadial;
    leftRoot = aLRef, rightRoot = aRRef, leftRootAt = aL, rightRootAt = aR;
    if (fillet) {
      const TPt3d c{d * uL.x + rho * wL.x, d * uL.y + rho * wL.y, 0};
      const double k = rr / (rr + rho);
      const TPt3d bL{c.x * k, c.y * k, 0};
      const TPt3d bR = Mirror(bL);
      const GeoRef bLRef = NewPoint(bL), bRRef = NewPoint(bR);
      const GeoRef fL = NewArc(c, rho, aL, bL);
      const GeoRef fR = NewArc(Mirror(c), rho, aR, bR);
      JoinEntitiesAtPoint(tooth.leftRadial, fL, aLRef, false);
      JoinEntitiesAtPoint(tooth.rightRadial, fR, aRRef, false);
      leftEnd = fL, rightEnd = fR;
      leftRoot = bLRef, rightRoot = bRRef, leftRootAt = bL, rightRootAt = bR;
    }
  }
  // The root arc runs from the left root point to the next tooth's right root point: a copy of
  // this tooth's right one turned by the angular pitch, where the next copy's chain begins.
  // The copy is the program's rotate of the selection, counter-clockwise about the origin.
  RotateParams turn;
  turn.direction = 1;
  turn.angle = h;
  const RotateRecord turnRec = WriteRotate(turn);
  const std::vector<GeoRef> turned =
      TransformedCopies({rightRoot}, [&] { return RotateSelection(turnRec, false, nullptr); });
  const GeoRef next = turned.size() == 1 ? turned.front() : kNoGeoRef;
  if (next.type != kGeoPoint) {
    GetGeoSelectList().Clear(false);
    RefreshGeoWindow(false, nullptr);
    return false;
  }
  const TPt3d nextAt = PointOf(next);
  tooth.rootArc = NewArc(origin, rr, leftRootAt, nextAt);
  JoinEntitiesAtPoint(leftEnd, tooth.rootArc, leftRoot, false);
  // The chain's two free ends: points that name their one entity.
  SetPointRefs(rightRoot, rightEnd);
  JoinEntityToPoint(rightRoot, rightEnd, false);
  SetPointRefs(next, tooth.rootArc);
  JoinEntityToPoint(next, tooth.rootArc, false);
  tooth.chainStart = rightRoot;
  tooth.chainEnd = next;
  // The tip last: every flank is joined at its root end first, so that it runs from the root to
  // the tip.
  tooth.tip = NewArc(origin, ro, right.back(), leftBack);
  JoinEntitiesAtPoint(tooth.rightFlank, tooth.tip, eR, false);
  JoinEntitiesAtPoint(tooth.leftFlank, tooth.tip, eL, false);
  if (tipFillet) {
    // The program's own corner fillet at both tip corners; a corner it cannot round stays sharp.
    FilletCorner(eR, tipR, false);
    FilletCorner(eL, tipR, false);
  }
  // The whole chain selected, from the right root point along the joins to the next tooth's:
  // what the rotate command copies round the gear.
  CSelectList& sel = GetGeoSelectList();
  sel.Clear(false);
  GeoRef point = tooth.chainStart, entity = kNoGeoRef;
  for (int32_t guard = 0; point.type == kGeoPoint && guard < 64; ++guard) {
    sel.Add(point, false);
    if (point == tooth.chainEnd) break;
    trPoint p{};
    if (!GetPointRecord(point.slot, false, p)) break;
    const GeoRef onward = p.ref1 != entity && p.ref1.type != kGeoNone ? p.ref1 : p.ref2;
    if (onward == entity || onward.type == kGeoNone || onward.type == kGeoPoint) break;
    sel.Add(onward, false);
    const GeoRef e1 = GetGeoConnect(onward, 1), e2 = GetGeoConnect(onward, 2);
    entity = onward;
    point = e1 == point ? e2 : e1;
  }
  RefreshGeoWindow(false, nullptr);
  if (out) *out = tooth;
  return true;
}

// ---- The palette ---------------------------------------------------------------------------

CGear::CGear() : CDlog(kGearDialog, kGearWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitTextButton(true, w, kCreate, 0);
  TKInitTextButton(true, w, kStandard, 0);
  struct Num {
    int16_t item;
    int32_t check;
  };
  // The pitch, the pitch diameter and the tolerance must be above 0: the toolkit refuses 0 and
  // negative entries as it refuses any out-of-limit entry.
  const Num nums[] = {{kAngle, kTKCheckPositive},     {kAddendum, kTKCheckNonNegative}, {kDedendum, kTKCheckNonNegative},
                      {kTip, kTKCheckNonNegative},    {kFillet, kTKCheckNonNegative},   {kPitch, kTKCheckPositive},
                      {kCircular, kTKCheckPositive},  {kDiameter, kTKCheckPositive},    {kTeeth, kTKCheckPositive},
                      {kThickness, kTKCheckPositive}, {kSegments, kTKCheckPositiveWhole}, {kTolerance, kTKCheckPositive}};
  for (const Num& n : nums) TKInitNumericEditText(true, w, n.item, 0, n.check, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t item : {9, 24, 43, 52, 56, 60}) TKInitFrame(false, w, item, -1);
  TKInitStaticFrame(true, w, 39, 0);
  for (int16_t item : {10, 11, 14, 17, 20, 25, 28, 31, 34, 37, 38, 40, 44, 45, 48, 51, 53, 57, 61})
    TKInitStaticText(true, w, item, 0);
  LoadDefaults();
  for (int16_t i = 2; i <= 6; ++i) TKInitRadio(true, 1, rec_.standard == i - 2, w, i, 0);
  TKInitRadio(true, 2, rec_.labelChoice == 0, w, 54, 0);
  TKInitRadio(true, 2, rec_.labelChoice != 0, w, 55, 0);
  TKInitRadio(true, 3, rec_.mode == 0, w, 58, 0);
  TKInitRadio(true, 3, rec_.mode != 0, w, 59, 0);
  UpdateLabels();
  SetDefaultItem(kCreate);
  ShowWindowSlot(w, true);
}

CGear::~CGear() {
  if (HasWindow()) SaveValues();
  ReleasePaletteTool(kGearPaletteTool);
}

void CGear::LoadDefaults() {
  rec_ = GearRecord{};
  if (defaults) defaults->Load(&rec_, sizeof rec_);
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  SetItemReal(w, kSegments, rec_.segments);
  SetItemReal(w, kAngle, rec_.pressureAngle);
  SetItemReal(w, kDiameter, 2 * rec_.pitchRadius);
  SetItemReal(w, kPitch, rec_.pitch);
  SetItemReal(w, kTip, rec_.tipRadius);
  SetItemReal(w, kFillet, rec_.rootFillet);
  SetItemReal(w, kThickness, rec_.thickness);
  SetItemReal(w, kTolerance, rec_.tolerance);
  SetItemReal(w, kAddendum, rec_.addendum);
  SetItemReal(w, kDedendum, rec_.dedendum);
  PitchChanged();
}

void CGear::SaveValues() {
  if (defaults) defaults->Save(&rec_, sizeof rec_);
}

int16_t CGear::GetItemPictID(int16_t item, int16_t variant) { return variant == 1 ? int16_t(item + 100) : item; }

void CGear::UpdateLabels() {
  const int16_t w = GetWindowNumber();
  const bool m1 = rec_.mode == 1;
  for (int16_t i = 2; i <= 5; ++i) {
    if (m1 && i == 5) continue;
    TKSetItemText(w, i, ListText(int16_t(m1 ? i + 5 : i - 1)).c_str());
  }
  TKSetItemText(w, 11, ListText(m1 ? 10 : 5).c_str());
  TKSetItemText(w, 14, ListText(m1 ? 11 : 6).c_str());
  TKSetItemText(w, 44, ListText(rec_.labelChoice ? 13 : 12).c_str());
  for (int16_t item : {10, 44, 53, 57, 61}) FitItemToText(w, item);
  TKSetItemVisible(w, 5, !m1);
  TKSetItemVisible(w, kAngle, rec_.standard == 4);
}

// Items 29, 38, 41 and 35 from the pitch of item 26; nothing for a pitch of 0.
void CGear::PitchChanged() {
  const int16_t w = GetWindowNumber();
  const double P = GetItemReal(w, kPitch);
  if (P == 0) return;
  rec_.pitch = P;
  SetItemReal(w, kCircular, kPi / P);
  rec_.thickness = kPi / (2 * P);
  SetItemReal(w, kTheory, rec_.thickness);
  SetItemReal(w, kThickness, rec_.thickness);
  SetItemReal(w, kTeeth, GetItemReal(w, kDiameter) * P);
}

void CGear::ShowRadial() {
  const int16_t w = GetWindowNumber();
  if (rec_.mode == 1) {
    SetItemReal(w, kAddendum, 2 * rec_.pitchRadius + 2 * rec_.addendum);
    SetItemReal(w, kDedendum, 2 * rec_.pitchRadius - 2 * rec_.dedendum);
  } else {
    SetItemReal(w, kAddendum, rec_.addendum);
    SetItemReal(w, kDedendum, rec_.dedendum);
  }
}

// The chosen standard's pressure angle: the number its radio's title starts with.
void CGear::ApplyStandardAngle() {
  if (rec_.standard >= 4) return;
  const int16_t w = GetWindowNumber();
  char title[256] = {};
  TKGetItemTextN(w, int16_t(rec_.standard + 2), title, int32_t(sizeof title));
  char* end = nullptr;
  const double angle = std::strtod(title, &end);
  if (end == title) return;
  rec_.pressureAngle = angle;
  SetItemReal(w, kAngle, angle);
}

void CGear::ItemHit(int16_t item, EventRecord&) {
  if (!HasWindow() || !GetWindowOfNumber(kGearWindow)) return;
  const int16_t w = GetWindowNumber();
  switch (item) {
    case kCreate: {
      GearRecord rec = rec_;
      rec.addendum = GetItemReal(w, kAddendum);  // as shown; mode 1 converts them
      rec.dedendum = GetItemReal(w, kDedendum);
      CreateGearTooth(rec, nullptr);
      return;
    }
    case 2: case 3: case 4: case 5: case 6:
      TKSetRadio(w, item);
      rec_.standard = item - 2;
      if (item != kCustom) ApplyStandardAngle();
      UpdateLabels();
      return;
    case kAngle: rec_.pressureAngle = GetItemReal(w, item); return;
    case kAddendum: rec_.addendum = GetItemReal(w, item); return;
    case kDedendum: rec_.dedendum = GetItemReal(w, item); return;
    case kTip: rec_.tipRadius = GetItemReal(w, item); return;
    case kFillet: rec_.rootFillet = GetItemReal(w, item); return;
    case kThickness: rec_.thickness = GetItemReal(w, item); return;
    case kTolerance: rec_.tolerance = GetItemReal(w, item); return;
    case kPitch: PitchChanged(); return;
    case kCircular: {
      const double p = GetItemReal(w, kCircular);
      if (p == 0) return;
      SetItemReal(w, kPitch, kPi / p);
      PitchChanged();
      SetItemReal(w, kCircular, p);
      return;
    }
    case kDiameter: {
      const double D = GetItemReal(w, kDiameter);
      SetItemReal(w, kTeeth, D * GetItemReal(w, kPitch));
      rec_.pitchRadius = D / 2;
      return;
    }
    case kTeeth: {
      const double P = GetItemReal(w, kPitch);
      if (P == 0) return;
      const double D = GetItemReal(w, kTeeth) / P;
      SetItemReal(w, kDiameter, D);
      rec_.pitchRadius = D / 2;
      return;
    }
    case kSegments: rec_.segments = int16_t(GetItemReal(w, item)); return;
    case 54: case 55:
      TKSetRadio(w, item);
      rec_.labelChoice = item == 55 ? 1 : 0;
      UpdateLabels();
      return;
    case 58: case 59: {
      const int32_t mode = item == 59 ? 1 : 0;
      // The values read in the old mode, shown in the new one.
      const double shownA = GetItemReal(w, kAddendum), shownB = GetItemReal(w, kDedendum);
      const double D = GetItemReal(w, kDiameter);
      const double aOld = rec_.mode == 1 ? (shownA - D) / 2 : shownA;
      const double bOld = rec_.mode == 1 ? (D - shownB) / 2 : shownB;
      TKSetRadio(w, item);
      rec_.mode = mode;
      rec_.pitchRadius = D / 2;
      rec_.addendum = mode == 1 ? D + 2 * aOld : aOld;
      rec_.dedendum = mode == 1 ? D - 2 * bOld : bOld;
      SetItemReal(w, kAddendum, rec_.addendum);
      SetItemReal(w, kDedendum, rec_.dedendum);
      UpdateLabels();
      ApplyStandardAngle();
      return;
    }
    case kStandard: {
      GearStandardValues v;
      if (!StandardGearValues(rec_.standard, rec_.mode, GetItemReal(w, kPitch), &v)) {
        SysBeep(3);
        return;
      }
      rec_.tipRadius = 0;
      rec_.rootFillet = v.rootFillet;
      if (rec_.mode == 1) {
        const double D = GetItemReal(w, kDiameter);
        rec_.addendum = D + 2 * v.addendum;
        rec_.dedendum = D - 2 * v.dedendum;
      } else {
        rec_.addendum = v.addendum;
        rec_.dedendum = v.dedendum;
      }
      SetItemReal(w, kAddendum, rec_.addendum);
      SetItemReal(w, kDedendum, rec_.dedendum);
      SetItemReal(w, kTip, 0);
      SetItemReal(w, kFillet, rec_.rootFillet);
      return;
    }
    default:
      return;
  }
}

void ToggleGearDialog() {
  if (GetWindowOfNumber(kGearWindow)) {
    CloseSlot(kGearWindow);
    return;
  }
  OpenNewDialog(new CGear());
}
