/*
 * Builds each mill kind with its record, shank and options, answers its dimension queries and
 * carries values over when one tool takes on the data of another. Getters pass a stored number and
 * the caller's unit flag to ScaleValue, while most setters go through Store. In PreserveData a
 * kind that keeps its own record copies it first when the other tool is of that kind, then calls
 * the base, and some kinds afterwards fill in or limit what the base left. The face mill stands
 * apart: its radius follows from nose, corner, lead angle and flute length, so changing one of
 * those ends in DeriveRadius.
 */
#include "tools/kinds/milling_cutters.h"

#include <cmath>

#include "tools/kinds/kind_cast.h"
#include "tools/profiles/mill_profiles.h"
#include "tools/profiles/profile_pen.h"

namespace QVTools {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// Tolerance under which a value counts as zero. It is compared with a draft angle in
// QV_BallEndMill::SetRad but with a tangent, not an angle, in QV_ThrdMillHalf::GetRadAtVal.
constexpr double kAngleTol = 0.00005;

}  // namespace

// ---- End mill ------------------------------------------------------------------------------

QV_EndMill::QV_EndMill(qv_teOptionsType optionsType) : p_em(std::make_unique<EndMill>()) {
  SetShankObject(CreateMillShank(0));
  auto options = CreateMillOptions(optionsType);
  // Units go in through the local pointer, which is empty once it has been moved into
  // SetOptionsObject.
  if (options) options->SetUnits(GetUnits());
  SetOptionsObject(std::move(options));
}

QV_EndMill::QV_EndMill(double cornerRad, double rad, double fluteLen, double, double len)
    : QV_MillTool(rad, fluteLen, len), p_em(std::make_unique<EndMill>()) {
  p_em->btm_corner_rad = cornerRad;
  auto shank = CreateMillShank(0);
  shank->SetUnits(GetUnits());
  SetShankObject(std::move(shank));
}

QV_EndMill::~QV_EndMill() = default;

double QV_EndMill::GetCornerRad(bool inPartUnits) const {
  return ScaleValue(p_em->btm_corner_rad, inPartUnits);
}
void QV_EndMill::SetCornerRad(double r) { Store(p_em->btm_corner_rad, r); }

void QV_EndMill::PreserveData(const QV_MarskTool* other) {
  // Copies the record directly instead of calling SetCornerRad, whose overrides do more: in a face
  // mill it also recomputes the radius, and in a ball mill without options it sets the radius.
  if (auto* o = As<QV_EndMill>(other)) *p_em = *o->p_em;
  QV_MillTool::PreserveData(other);
  // Takes effect only where this kind has a top corner in force (or one of its own).
  if (auto* o = As<QV_MillTool>(other)) SetTopCornerRad(o->GetTopCornerRad(false));
}

// Without options the corner is the ball itself, so a mill of radius 0.5 reports a corner radius
// of 0.5 whatever the end-mill record holds. With options the stored corner radius counts.
double QV_BallEndMill::GetCornerRad(bool inPartUnits) const {
  return GetOptions() ? QV_EndMill::GetCornerRad(inPartUnits) : GetRad(inPartUnits);
}

// Calls between this method and SetRad cannot loop: without options SetRad does not call back, and
// with options this method goes to the base.
void QV_BallEndMill::SetCornerRad(double r) {
  if (GetOptions()) {
    QV_EndMill::SetCornerRad(r);
  } else {
    SetRad(r);
  }
}

void QV_BallEndMill::SetRad(double r) {
  QV_EndMill::SetRad(r);
  // An untapered ball with options keeps corner and radius equal, so SetRad(0.5) also stores a
  // corner of 0.5. With a draft angle of 3 the corner is left alone.
  if (GetOptions() && std::fabs(GetDraftAngle()) <= kAngleTol) SetCornerRad(r);
}

// The corner radius comes last here but first in the QV_EndMill constructor. Both are plain
// doubles, so the compiler will not catch a swap. That base constructor sets no options, hence the
// call in the body.
QV_ShellMill::QV_ShellMill(double rad, double fluteLen, double unused, double len, double cornerRad)
    : QV_EndMill(cornerRad, rad, fluteLen, unused, len) {
  SetOptionsObject(CreateMillOptions(3));
  GetOptionsPtr()->SetUnits(GetUnits());
}

QV_FlyCutter::QV_FlyCutter(double rad, double fluteLen, double unused, double len, double cornerRad)
    : QV_EndMill(cornerRad, rad, fluteLen, unused, len) {
  SetOptionsObject(CreateMillOptions(3));
  GetOptionsPtr()->SetUnits(GetUnits());
}

// ---- Key cutter ----------------------------------------------------------------------------

QV_KeyCutter::QV_KeyCutter() : QV_EndMill(2), p_kc(std::make_unique<KeyCutter>()) {}

// The last argument is ignored, and the top corner radius starts at the record's default of 0.
QV_KeyCutter::QV_KeyCutter(double rad, double fluteLen, double unused, double len,
                           double cornerRad, double)
    : QV_EndMill(cornerRad, rad, fluteLen, unused, len), p_kc(std::make_unique<KeyCutter>()) {
  SetOptionsObject(CreateMillOptions(2));
  GetOptionsPtr()->SetUnits(GetUnits());
}

QV_KeyCutter::~QV_KeyCutter() = default;

double QV_KeyCutter::GetTopCornerRad(bool inPartUnits) const {
  return ScaleValue(p_kc->top_corner_rad, inPartUnits);
}
// QV_EndMill::PreserveData calls this virtual setter with the other mill's top corner radius,
// which is how the value reaches this record without a PreserveData override here.
void QV_KeyCutter::SetTopCornerRad(double r) { Store(p_kc->top_corner_rad, r); }

// ---- Face mill -----------------------------------------------------------------------------

QV_FaceMill::QV_FaceMill() : QV_EndMill(2), p_facemill(std::make_unique<FaceMill>()) {
  p_facemill->head_len = MillRecord().flute_len;
}

// The radius handed to the base lasts until DeriveRadius at the end of the body, which replaces it
// with one computed from the given corner and flute length and the record's default nose radius
// and lead angle.
QV_FaceMill::QV_FaceMill(double rad, double fluteLen, double unused, double len, double cornerRad)
    : QV_EndMill(cornerRad, rad, fluteLen, unused, len), p_facemill(std::make_unique<FaceMill>()) {
  p_facemill->head_len = 1.5;
  SetOptionsObject(CreateMillOptions(2));
  GetOptionsPtr()->SetUnits(GetUnits());
  // The flute length is stored through the setter, which derives the radius.
  DeriveRadius();
}

QV_FaceMill::~QV_FaceMill() = default;

// Asks BuildFaceMillEdge for the resulting radius alone, passing null for the outputs it does not
// need. All lengths are in tool units. The notice goes out even if the radius comes out the same,
// because SetLeadAngle and SetNoseRad write the record without Store and rely on it.
void QV_FaceMill::DeriveRadius() {
  const double r = BuildFaceMillEdge(p_facemill->nose_rad, QV_EndMill::GetCornerRad(false),
                                     p_facemill->lead_angle, MillRecord().flute_len, nullptr,
                                     nullptr, nullptr, nullptr);
  // The qualified call matters: this class overrides SetRad to mean SetHeadRad, which would shift
  // the nose radius that was just used as input.
  QV_EndMill::SetRad(r);
  ChangedData();
}

void QV_FaceMill::SetCornerRad(double r) {
  QV_EndMill::SetCornerRad(r);
  DeriveRadius();
}

void QV_FaceMill::SetFluteLen(double len) {
  QV_EndMill::SetFluteLen(len);
  DeriveRadius();
}

void QV_FaceMill::SetLeadAngle(double a) {
  p_facemill->lead_angle = a;
  DeriveRadius();
}

double QV_FaceMill::GetNoseRad(bool inPartUnits) const {
  return ScaleValue(p_facemill->nose_rad, inPartUnits);
}

void QV_FaceMill::SetNoseRad(double n) {
  // An exact comparison, so that setting the same value again causes neither a recomputation nor a
  // notice.
  if (n == p_facemill->nose_rad) return;
  p_facemill->nose_rad = n;
  DeriveRadius();
}

// Moves the whole edge sideways: the nose shifts by as much as the head, while corner, lead angle
// and flute length stay. With head 2.0 and nose 1.5, SetHeadRad(2.5) gives a nose of 2.0. The
// difference has to be taken before the new radius is stored.
void QV_FaceMill::SetHeadRad(double r) {
  const double moved = r - GetRad(false);
  QV_EndMill::SetRad(r);
  if (moved != 0) Store(p_facemill->nose_rad, p_facemill->nose_rad + moved);
}

void QV_FaceMill::SetHeadLen(double len) { Store(p_facemill->head_len, len); }
double QV_FaceMill::GetHeadLen(bool inPartUnits) const {
  return ScaleValue(p_facemill->head_len, inPartUnits);
}

// Gives the cutter radius at height x, with x and the result in part units. The edge is rebuilt on
// each call and cut by the horizontal line Y = x.
double QV_FaceMill::GetRadAtVal(double x) const {
  CFeature corner, lead, nose;
  const double r = BuildFaceMillEdge(GetNoseRad(true), GetCornerRad(true), GetLeadAngle(),
                                     GetFluteLen(true), nullptr, &corner, &lead, &nose);
  const double nr = GetNoseRad(true);
  // The edge from the tip upward; the first piece whose upper end reaches x holds the answer.
  auto across = [x](const CFeature& f, double& out) {
    const TPt3d a{-1, x, 0}, b{1, x, 0};
    if (f.type == kFeatLine) {
      TPt3d p;
      if (!LineLineIntersectPt({f.start(), f.end()}, {a, b}, kProfileParallelSine, p)) return false;
      out = std::fabs(p.x);
      return true;
    }
    TPt3d hits[2];
    const int n = LineCircleMeet(a, b, FeatureCentre(f), f.u.std_feat.feat_type.acircle.radius,
                                  hits);
    if (n == 0) return false;
    // The hit on the outer side: the edge lies on X <= 0.
    out = std::fabs(hits[0].x);
    return true;
  };
  double out = 0;
  // The type test skips a piece that was not built, and the order from tip upward makes the first
  // match the right one. If the corner ends at 0.1 and the lead line at 1.0, x = 0.5 is resolved
  // on the lead line. Where no crossing is found, the corner falls back to the nose radius and the
  // others to the full radius, which also holds above the edge.
  if (corner.type == kFeatCircle && corner.end().y >= x) return across(corner, out) ? out : nr;
  if (lead.type == kFeatLine && lead.end().y >= x) return across(lead, out) ? out : r;
  if (nose.type == kFeatCircle && nose.end().y >= x) return across(nose, out) ? out : r;
  return r;
}

void QV_FaceMill::PreserveData(const QV_MarskTool* other) {
  const auto* face = As<QV_FaceMill>(other);
  if (face) *p_facemill = *face->p_facemill;
  QV_EndMill::PreserveData(other);
  if (!face) {
    // Taken after the base call, so the head length matches the flute length that call left in the
    // mill record.
    p_facemill->head_len = MillRecord().flute_len;
    if (auto* o = As<QV_MillTool>(other)) {
      const double d = o->GetDraftAngle();
      // A draft angle of 10 becomes a lead angle of 10, while -5 becomes 0.
      p_facemill->lead_angle = d < 0 ? 0 : d;
    }
  }
}

// ---- Convex-tip mill -----------------------------------------------------------------------

QV_ConvexTipMill::QV_ConvexTipMill() : QV_EndMill(5), p_ct(std::make_unique<ConvexTip>()) {}
QV_ConvexTipMill::~QV_ConvexTipMill() = default;

// Answers from this kind's own record, not from btm_corner_rad, so the corner that
// QV_EndMill::PreserveData copies does not show up here.
double QV_ConvexTipMill::GetCornerRad(bool inPartUnits) const {
  return ScaleValue(p_ct->corner_rad, inPartUnits);
}
void QV_ConvexTipMill::SetCornerRad(double r) { Store(p_ct->corner_rad, r); }
double QV_ConvexTipMill::GetFlatRad(bool inPartUnits) const {
  return ScaleValue(p_ct->flat_rad, inPartUnits);
}
void QV_ConvexTipMill::SetFlatRad(double r) { Store(p_ct->flat_rad, r); }
double QV_ConvexTipMill::GetConvexRad(bool inPartUnits) const {
  return ScaleValue(p_ct->convex_rad, inPartUnits);
}
void QV_ConvexTipMill::SetConvexRad(double r) { Store(p_ct->convex_rad, r); }

void QV_ConvexTipMill::PreserveData(const QV_MarskTool* other) {
  const auto* same = As<QV_ConvexTipMill>(other);
  if (same) *p_ct = *same->p_ct;
  QV_EndMill::PreserveData(other);
  if (!same) {
    // Read after the base call so that the proportions follow the radius it left: 0.5 gives a
    // convex radius of 0.55 and a flat radius of 0.05.
    const double r = GetRad(false);
    p_ct->convex_rad = 1.1 * r;
    p_ct->flat_rad = 0.1 * r;
  }
}

// ---- Half thread mill ----------------------------------------------------------------------

QV_ThrdMillHalf::QV_ThrdMillHalf() : p_thrdmill(std::make_unique<HalfThrdMill>()) {
  SetShankObject(CreateMillShank(0));
}

QV_ThrdMillHalf::QV_ThrdMillHalf(double angle, double rad, double len, double, double)
    : QV_MillTool(rad, len, len), p_thrdmill(std::make_unique<HalfThrdMill>()) {
  p_thrdmill->thrd_angle = angle;
  SetShankObject(CreateMillShank(0));
}

QV_ThrdMillHalf::~QV_ThrdMillHalf() = default;

double QV_ThrdMillHalf::GetRadAtVal(double x) const {
  const double r = GetRad(true);
  const double f = GetFluteLen(true);
  if (x >= f / 2) return r;
  const double t = std::tan(p_thrdmill->thrd_angle / 2 * kDegToRad);
  // Guards the division below: an angle close to 0 has no usable slope.
  if (std::fabs(t) <= kAngleTol) return r;
  return std::fabs(r - (f / 2 - x) / t);
}

void QV_ThrdMillHalf::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_ThrdMillHalf>(other)) *p_thrdmill = *o->p_thrdmill;
  QV_MillTool::PreserveData(other);
}

// ---- Round-over ----------------------------------------------------------------------------

QV_RoundOver::QV_RoundOver() : p_ro(std::make_unique<RoundOver>()) {
  SetShankObject(CreateMillShank(0));
}
QV_RoundOver::~QV_RoundOver() = default;

// Derived, not stored: with the default pilot of 0.25 and corner of 0.125 the flute radius is
// 0.375.
double QV_RoundOver::GetFluteRad(bool inPartUnits) const {
  return ScaleValue(p_ro->pilot_rad + p_ro->top_corner_rad, inPartUnits);
}
double QV_RoundOver::GetInnerCornerRad(bool inPartUnits) const {
  return ScaleValue(p_ro->top_corner_rad, inPartUnits);
}
double QV_RoundOver::GetTipToCornerRadLen(bool inPartUnits) const {
  return ScaleValue(p_ro->tip_to_topcr_len, inPartUnits);
}
double QV_RoundOver::GetPilotRad(bool inPartUnits) const {
  return ScaleValue(p_ro->pilot_rad, inPartUnits);
}
double QV_RoundOver::GetBodyLen(bool inPartUnits) const {
  return ScaleValue(p_ro->body_length, inPartUnits);
}

void QV_RoundOver::PreserveData(const QV_MarskTool* other) {
  const auto* same = As<QV_RoundOver>(other);
  if (same) *p_ro = *same->p_ro;
  QV_MillTool::PreserveData(other);
  // Coming from another kind, the pilot starts at half the radius the base call left, e.g. 0.25
  // for 0.5.
  if (!same) p_ro->pilot_rad = GetRad(false) / 2;
}

// ---- Lollipop ------------------------------------------------------------------------------

QV_Lollipop::QV_Lollipop() {
  SetShankObject(CreateMillShank(2));
  // GetFluteLen and SetFluteLen cast the options to QV_LollipopOpts without a check, so the object
  // installed here must be of that class.
  auto options = CreateMillOptions(4);
  options->SetUnits(GetUnits());
  SetOptionsObject(std::move(options));
}

QV_Lollipop::QV_Lollipop(double, double neckLen, double neckRad, double shankRad, double) {
  // The stepped shank takes its arguments in the reverse order of this constructor: shank radius,
  // neck radius, neck length.
  SetShankObject(std::make_unique<QV_SteppedShank>(shankRad, neckRad, neckLen));
  auto options = CreateMillOptions(4);
  options->SetUnits(GetUnits());
  SetOptionsObject(std::move(options));
}

double QV_Lollipop::GetFluteRad(bool inPartUnits) const {
  return ScaleValue(MillRecord().flute_rad, inPartUnits);
}

// With no shank the result is 0, which makes GetFluteLen return the full ball diameter.
double QV_Lollipop::NeckRad() const {
  const QV_MillShank* shank = GetShank();
  if (auto* adv = dynamic_cast<const QV_MillAdvShank*>(shank)) return adv->GetNeckRad(false);
  return shank ? shank->GetRad(false) : 0;
}

// With options the length is a stored value; without them it comes from the geometry. A ball of
// 0.5 on a neck of 0.3 gives 0.5 + 0.4 = 0.9. The test on n also keeps the square root from going
// negative. The sums are done in tool units, as NeckRad returns them, and scaled at the end.
double QV_Lollipop::GetFluteLen(bool inPartUnits) const {
  if (GetOptions()) {
    return static_cast<const QV_LollipopOpts*>(GetOptionsPtr())->GetLen(inPartUnits);
  }
  const double n = NeckRad();
  const double b = GetFluteRad(false);
  // Where the ball meets the neck; half the ball when the neck is as wide.
  if (n >= b) return GetFluteRad(inPartUnits);
  return ScaleValue(b + std::sqrt(b * b - n * n), inPartUnits);
}

void QV_Lollipop::SetFluteLen(double len) {
  // Without options the length follows from ball and neck, so there is nothing to store.
  if (!GetOptions()) return;
  auto* opts = static_cast<QV_LollipopOpts*>(GetOptionsPtr());
  if (opts->GetLen(false) == len) return;
  opts->SetLen(len);
  ChangedData();
}

void QV_Lollipop::SetOptions(bool on) {
  if (on == GetOptions()) return;
  QV_MillTool::SetOptions(on);
}

void QV_Lollipop::PreserveData(const QV_MarskTool* other) {
  QV_MillTool::PreserveData(other);
  const double b = GetFluteRad(false);
  if (auto* adv = dynamic_cast<QV_MillAdvShank*>(GetShank())) {
    // The neck must stay thinner than the ball: with a ball of 0.5, a neck of 0.6 becomes 0.25 and
    // one of 0.3 is kept.
    if (adv->GetNeckRad(false) >= b) adv->SetNeckRad(b / 2);
  } else if (GetShank()) {
    auto* o = As<QV_MillTool>(other);
    // A plain shank is narrowed when the other mill ties its shank to its flute radius; otherwise
    // it keeps its width.
    if (o && o->SyncShankNFluteRad()) GetShank()->SetRad(b / 2);
  }
}

// ---- Barrel --------------------------------------------------------------------------------

QV_BarrelMill::QV_BarrelMill() : p_barrel(std::make_unique<Barrel>()) {
  SetShankObject(CreateMillShank(0));
}
QV_BarrelMill::~QV_BarrelMill() = default;

double QV_BarrelMill::GetCornerRad(bool inPartUnits) const {
  return ScaleValue(p_barrel->corner_rad, inPartUnits);
}
double QV_BarrelMill::GetProfileRad(bool inPartUnits) const {
  return ScaleValue(p_barrel->profile_rad, inPartUnits);
}

void QV_BarrelMill::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_BarrelMill>(other)) *p_barrel = *o->p_barrel;
  QV_MillTool::PreserveData(other);
  const qv_teToolTypes t = other ? other->GetType() : kNoToolType;
  // QV_Lollipop and QV_BarrelMill pass 22 and 24 to ToolType. The shank that comes from them is
  // kept as it is, and other types go on to the adjustment below.
  if (t == 22 || t == 24) return;
  const double r = GetRad(false);
  if (auto* adv = dynamic_cast<QV_MillAdvShank*>(GetShank())) {
    if (adv->GetNeckRad(false) >= r) adv->SetNeckRad(r / 2);
  } else if (GetShank()) {
    // Unlike the neck above, a plain shank is set to half the radius without first comparing the
    // two.
    GetShank()->SetRad(r / 2);
  }
}

// ---- Dove-tail -----------------------------------------------------------------------------

QV_DoveTailMill::QV_DoveTailMill() : p_dt(std::make_unique<DoveTail>()) {
  SetShankObject(CreateMillShank(0));
}
QV_DoveTailMill::~QV_DoveTailMill() = default;

double QV_DoveTailMill::GetCornerRad(bool inPartUnits) const {
  return ScaleValue(p_dt->corner_rad, inPartUnits);
}

void QV_DoveTailMill::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_DoveTailMill>(other)) *p_dt = *o->p_dt;
  QV_MillTool::PreserveData(other);
}

// ---- Form tools ----------------------------------------------------------------------------

QV_Mill2DForm::QV_Mill2DForm() : p_form(std::make_unique<Mill2DForm>()) {}
QV_Mill2DForm::QV_Mill2DForm(double nominalRad) : QV_Mill2DForm() {
  p_form->nominal_rad = nominalRad;
}
QV_Mill2DForm::~QV_Mill2DForm() = default;

double QV_Mill2DForm::GetRad(bool inPartUnits) const {
  return ScaleValue(p_form->nominal_rad, inPartUnits);
}
// The largest radius lives in the shared mill record, apart from the nominal radius that GetRad
// returns.
double QV_Mill2DForm::GetMaxRad(bool inPartUnits) const {
  return ScaleValue(MillRecord().flute_rad, inPartUnits);
}

void QV_Mill2DForm::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_Mill2DForm>(other)) *p_form = *o->p_form;
  QV_MillTool::PreserveData(other);
}

QV_Mill3DForm::QV_Mill3DForm() : p_form(std::make_unique<Mill3DForm>()) {}
// Delegates first so that the record exists before the reference is written into it.
QV_Mill3DForm::QV_Mill3DForm(int32_t solidRef) : QV_Mill3DForm() { p_form->solid_ref = solidRef; }
QV_Mill3DForm::~QV_Mill3DForm() = default;

double QV_Mill3DForm::GetRad(bool inPartUnits) const {
  return ScaleValue(p_form->nominal_rad, inPartUnits);
}
double QV_Mill3DForm::GetMaxRad(bool inPartUnits) const {
  return ScaleValue(MillRecord().flute_rad, inPartUnits);
}

void QV_Mill3DForm::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_Mill3DForm>(other)) *p_form = *o->p_form;
  QV_MillTool::PreserveData(other);
}

}  // namespace QVTools
