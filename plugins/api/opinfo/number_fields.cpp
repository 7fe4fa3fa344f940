// The number fields of an operation: one row each, as the dialogs of each kind see them.
#include <cmath>

#include "document/op_info_setters.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_value_queries.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "machine/workpieces/wp_table.h"
#include "plugins/api/opinfo/field_engine.h"
#include "toolpaths/lathe/run_time.h"

namespace opinfo {

namespace {

using G = RowD::GetFn;
using St = RowD::SetFn;

constexpr uint8_t kContourPocket = K(kMContour, kMPocket);
constexpr uint8_t kLContourRough = K(kLContour, kLRough);

// A mill tool's cutting radius; 0 for any other tool.
double ToolRadius(const Ctx& c) { return GetToolType(c.tool) == 0 ? GetMTlRad(c.tool) : 0.0; }

int32_t Choose(Place& out, Place p) {
  out = p;
  return 0;
}

// ---- Clearances with their off-part and tool-axis rule ----
bool OffPartOrIJK(const Ctx& c, bool start) {
  if (start ? OpStartsOffPart(c.op) : OpEndsOffPart(c.op)) return true;
  return c.mill() && OpPathHasIJK(c.op);
}
int32_t GetClearance12(Ctx& c, double* out) {
  out[0] = c.f64(49);
  return OffPartOrIJK(c, true) ? -2 : 0;
}
int32_t GetClearance13(Ctx& c, double* out) {
  out[0] = c.f64(57);
  return OffPartOrIJK(c, false) ? -2 : 0;
}

// ---- Feeds ----
// Mill feeds per revolution (taps) reach plug-ins per minute.
double PerMinute(const Ctx& c, double v) {
  return c.mill() && IsOpFeedPerRev(c.op) ? v * c.f64(65) : v;
}
int32_t GetEntryFeed(Ctx& c, double* out) {
  out[0] = PerMinute(c, GetOpEntryFeedRate(c.op));
  return 0;
}
int32_t GetFeed(Ctx& c, double* out) {
  out[0] = PerMinute(c, GetOpFeedRate(c.op));
  return 0;
}
int32_t SetEntryFeed(Ctx& c, const double* in) {
  int32_t at = 0;
  if (c.mill()) {
    switch (c.kind()) {
      case kMDrill: at = 3129; break;
      case kMThread: at = 3162; break;
      case kMSurface: at = 429; break;
      default: at = 3161; break;
    }
  } else if (c.is(1, kLContourRough)) {
    at = 504;
  } else {
    return -1;
  }
  c.setF64(at, in[0]);
  return 0;
}
int32_t SetFeed(Ctx& c, const double* in) {
  int32_t at = 0;
  if (c.mill()) {
    switch (c.kind()) {
      case kMDrill: at = 3167; break;
      case kMThread: at = 3162; break;
      case kMSurface: at = 437; break;
      default: at = 3169; break;
    }
  } else if (c.is(1, kLContourRough)) {
    at = 512;
  } else if (c.is(1, K(kLThread))) {
    const int16_t starts = c.i16(563);
    c.setF64(495, starts != 0 ? in[0] / starts : in[0]);
    return 0;
  } else if (c.is(1, K(kLDrill))) {
    const int32_t cycle = c.i32(437);
    if (cycle == 2 || cycle == 3) return -1;
    at = 481;
  } else {
    return -1;
  }
  c.setF64(at, in[0]);
  return 0;
}

// ---- Threads ----
double Pitch(const Ctx& c) { return c.f64(495); }
int32_t GetThreadsPerInch(Ctx& c, double* out) {
  const double pitch = Pitch(c);
  if (pitch == 0.0) return -2;
  out[0] = c.inch ? 1.0 / pitch : 25.4 / pitch;
  return 0;
}
int32_t SetThreadsPerInch(Ctx& c, const double* in) {
  if (in[0] == 0.0 || !std::isfinite(in[0])) return -1;
  c.setF64(495, c.inch ? 1.0 / in[0] : 25.4 / in[0]);
  return 0;
}
int32_t GetPitchMm(Ctx& c, double* out) {
  out[0] = c.inch ? Pitch(c) * 25.4 : Pitch(c);
  return 0;
}

// ---- Z levels and the depth step ----
int32_t SetZTop(Ctx& c, const double* in) {
  SetInfoTopDepth(c.tool, c.info, in[0]);
  return 0;
}
int32_t SetZBottom(Ctx& c, const double* in) {
  c.setF64(410, in[0]);
  SetInfoTopDepth(c.tool, c.info, c.f64(402));
  return 0;
}
int32_t GetDepthStep(Ctx& c, double* out) {
  if (!c.mill()) return -2;
  if (c.is(0, kContourPocket) && c.i32(3238) != 0)
    out[0] = c.f64(3302);
  else if (c.is(0, K(kMDrill)) && IsOpInfoDrillSpecial(c.info))
    out[0] = c.f64(3213);
  else
    out[0] = c.f64(3185);
  return 0;
}
int32_t SetDepthStep(Ctx& c, const double* in) {
  c.setF64(3185, in[0]);
  if (c.is(0, kContourPocket) && c.i32(3238) != 0) c.setF64(3302, in[0]);
  CalcNumCuts(c.info, ToolRadius(c));
  return 0;
}

// ---- Run time ----
int32_t GetCycleTime(Ctx& c, double* out) {
  double seconds = 0;
  if (!OpRunTimeSeconds(c.op, seconds)) return -1;
  out[0] = seconds;
  return 0;
}
int32_t GetCycleLength(Ctx& c, double* out) {
  double length = 0;
  if (!OpRunPathLength(c.op, length)) return -1;
  out[0] = length;
  return 0;
}

// ---- Work-piece clearance Z of drills ----
int32_t GetDrillClearZ(Ctx& c, double* out) {
  if (c.lathe()) return -2;
  if (!c.is(0, K(kMDrill))) return -3;
  out[0] = c.i32(3163) == 0 ? c.f64(49) : GetWPClearance(GetOpWorkpiece(c.op), 2);
  return 0;
}
int32_t GetPartZeroZ(Ctx& c, double* out) {
  if (c.lathe()) return -2;
  if (!c.is(0, K(kMDrill))) return -3;
  out[0] = GetOpPartZeroZ(c.op);
  return 0;
}

// ---- Allowances ----
int32_t GetStockA(Ctx& c, double* out) { out[0] = c.info.GetStockA(); return 0; }
int32_t GetStockB(Ctx& c, double* out) { out[0] = c.info.GetStockB(); return 0; }
int32_t GetAltStockA(Ctx& c, double* out) { out[0] = c.info.GetAltStockA(); return 0; }
int32_t GetAltStockB(Ctx& c, double* out) { out[0] = c.info.GetAltStockB(); return 0; }
int32_t SetStockA(Ctx& c, const double* in) { c.info.SetStockA(in[0]); return 0; }
int32_t SetStockB(Ctx& c, const double* in) { c.info.SetStockB(in[0]); return 0; }
int32_t SetAltStockA(Ctx& c, const double* in) { c.info.SetAltStockA(in[0]); return 0; }
int32_t SetAltStockB(Ctx& c, const double* in) { c.info.SetAltStockB(in[0]); return 0; }

// ---- Tool-relative values ----
int32_t GetRadiusTimes3728(Ctx& c, double* out) {
  out[0] = ToolRadius(c) * c.f64(3728);
  return 0;
}
// A factor over a radius of 0 would be stored as no number at all: refused.
int32_t SetOverRadius3728(Ctx& c, const double* in) {
  const double r = ToolRadius(c);
  if (!(r > 0.0) || !std::isfinite(in[0] / r)) return -1;
  c.setF64(3728, in[0] / r);
  return 0;
}
int32_t GetStepover(Ctx& c, double* out) {
  out[0] = GetDiameterStep(c.tool, c.info);
  return 0;
}
int32_t SetStepover(Ctx& c, const double* in) {
  if (GetDiameterStep(c.tool, c.info) == in[0]) return kWritten;
  SetInfoDiameterStep(c.tool, c.info, in[0]);
  return 0;
}
int32_t GetRadiusLess(Ctx& c, double* out) {
  out[0] = 2.0 * ToolRadius(c) - GetRadiusLessStep(c.tool, c.info);
  return 0;
}
int32_t SetRadiusLess(Ctx& c, const double* in) {
  const double x = 2.0 * ToolRadius(c) - in[0];
  const double s = GetRadiusLessStep(c.tool, c.info);
  // Below 0: the record has no such step for its tool; nothing to store.
  if (s == x || s < 0.0) return kWritten;
  SetInfoRadiusLessStep(c.tool, c.info, x);
  return 0;
}
int32_t GetCylRadius(Ctx& c, double* out) {
  out[0] = GetOpCylInterpRadius(c.op);
  return 0;
}

// ---- Place choosers ----
int32_t PlaceStepWidth(const Ctx& c, bool, Place& out) {  // 21
  return Choose(out, At(c.i32(3213) == 2 ? 3230 : 3326));
}
int32_t PlaceFinish22(const Ctx& c, bool setter, Place& out) {
  if (c.lathe()) return c.is(1, kLContourRough) ? Choose(out, At(451)) : (setter ? -1 : -3);
  return c.is(c.mt(), kContourPocket) ? Choose(out, At(3119)) : (setter ? -1 : -3);
}
int32_t PlaceSpindle24(const Ctx& c, bool setter, Place& out) {
  if (!c.lathe()) return Choose(out, At(65));
  switch (c.kind()) {
    case kLContour:
    case kLRough: return c.u8(487) == 0 ? Choose(out, At(496)) : (setter ? -1 : -3);
    case kLThread: return Choose(out, At(461));
    case kLDrill: return Choose(out, At(65));
    default: return setter ? -1 : -2;
  }
}
int32_t PlaceLatheSpeed31(const Ctx& c, bool setter, Place& out) {
  if (!c.lathe()) return setter ? -1 : -2;
  if (c.is(1, kLContourRough)) return Choose(out, At(496));
  if (c.is(1, K(kLThread))) return Choose(out, At(461));
  return setter ? -1 : -3;
}
int32_t PlaceSolidStock32(const Ctx& c, bool setter, Place& out);
int32_t PlaceRough34(const Ctx& c, bool setter, Place& out) {
  if (!c.lathe()) return setter ? -1 : -2;
  if (!c.is(1, K(kLRough))) return setter ? -1 : -3;
  switch (c.i32(483)) {
    case 0: return Choose(out, At(767));
    case 1: return Choose(out, At(782));
    case 2: return Choose(out, At(785));
    default: return kAnswerZero;
  }
}
int32_t PlaceCutTol35(const Ctx& c, bool setter, Place& out) {
  if (!c.mill()) return setter ? -1 : -2;
  if (c.is(0, kContourPocket)) return Choose(out, At(3472));
  if (c.is(0, K(kMSurface))) return Choose(out, At(3268));
  return setter ? -1 : -3;
}
int32_t PlaceCutDepth36(const Ctx& c, bool, Place& out) {
  if (c.is(0, K(kMDrill)) && IsOpInfoDrillSpecial(c.info)) return Choose(out, At(3205));
  if (c.is(0, kContourPocket)) return Choose(out, At(3177));
  return kAnswerZero;
}
int32_t PlaceLatheDrill39(const Ctx& c, bool setter, Place& out) {
  if (!c.lathe()) return setter ? -1 : -2;
  if (c.is(1, K(kLDrill))) return Choose(out, At(489));
  return setter ? kAnswerZero : -3;
}
// 45 to 52: the drill values of both machine types.
template <int16_t MillAt, int16_t LatheAt, bool OtherZero>
int32_t PlaceDrill(const Ctx& c, bool setter, Place& out) {
  if (c.mill()) return c.is(0, K(kMDrill)) ? Choose(out, At(MillAt)) : (setter ? -1 : -3);
  if (c.lathe()) return c.is(1, K(kLDrill)) ? Choose(out, At(LatheAt)) : (setter ? -1 : -3);
  return setter || OtherZero ? kAnswerZero : -2;
}
// 84 to 86: the rough sub-mode's places.
int32_t RoughMode1(const Ctx& c, bool setter) {
  if (!c.lathe()) return setter ? -1 : -2;
  if (!c.is(1, K(kLRough)) || c.i32(483) != 1) return setter ? -1 : -3;
  return 0;
}
int32_t PlaceSub84(const Ctx& c, bool setter, Place& out) {
  if (const int32_t rc = RoughMode1(c, setter); rc) return rc;
  const int32_t sub = c.i32(814);
  if (sub < 0 || sub > 2) return kAnswerZero;
  if (sub == 2 && c.i32(770) == 0) return setter ? -1 : -4;
  return Choose(out, At(798));
}
int32_t PlaceSub85(const Ctx& c, bool setter, Place& out) {
  if (const int32_t rc = RoughMode1(c, setter); rc) return rc;
  const int32_t sub = c.i32(814);
  if (sub < 0 || sub > 2) return kAnswerZero;
  if (sub == 1 || (sub == 2 && c.i32(770) != 1)) return setter ? -1 : -4;
  return Choose(out, At(806));
}
int32_t PlaceSub86(const Ctx& c, bool setter, Place& out) {
  if (const int32_t rc = RoughMode1(c, setter); rc) return rc;
  const int32_t sub = c.i32(814);
  if (sub < 0 || sub > 2) return kAnswerZero;
  if (sub == 0 || (sub == 2 && c.i32(770) != 2)) return setter ? -1 : -4;
  return Choose(out, At(806));
}
int32_t PlaceSub87(const Ctx& c, bool setter, Place& out) {
  if (!setter) {
    if (const int32_t rc = RoughMode1(c, false); rc) return rc;
    if (c.i32(814) != 2 || c.i32(770) != 0) return -3;
    return Choose(out, At(790));
  }
  if (!c.lathe()) return -1;
  if (!c.is(1, K(kLRough)) || c.i32(483) != 1 || c.i32(814) != 2 || c.i32(770) != 0) return kAnswerZero;
  return Choose(out, At(790));
}
int32_t PlaceMinStock229(const Ctx& c, bool setter, Place& out) {
  if (c.is(0, kContourPocket)) return Choose(out, At(3547));
  if (c.is(0, K(kMSurface))) return Choose(out, At(3328));
  if (!setter) return -2;
  return c.mill() ? kAnswerZero : -1;
}
int32_t SetMinStock229(Ctx& c, const double* in);
int32_t Place379(const Ctx& c, bool setter, Place& out) {
  if (!c.mill()) return setter ? -1 : -2;
  if (c.is(0, K(kMSurface))) return Choose(out, At(3176));
  if (setter) return Choose(out, At(3504));
  if (c.is(0, kContourPocket)) return Choose(out, At(3504));
  if (c.is(0, K(kMDrill)) && IsOpInfoDrillSpecial(c.info)) return Choose(out, At(3189));
  return -2;
}
int32_t PlaceLatheFeed432(const Ctx& c, bool, Place& out) {
  if (!c.lathe()) return -2;
  if (c.is(1, kLContourRough)) return Choose(out, At(512));
  if (c.is(1, K(kLDrill))) return Choose(out, At(481));
  return -3;
}

int32_t PlaceSolidStock32(const Ctx& c, bool setter, Place& out) {
  if (c.lathe()) return setter ? -1 : -2;
  if (c.is(c.mt(), K(kMSurface))) return Choose(out, At(445));
  if (c.is(c.mt(), kContourPocket)) {
    if (!GroupHasGeoList(c.op, 4)) return -1;
    return Choose(out, At(3444));
  }
  return setter ? -1 : -3;
}

int32_t SetMinStock229(Ctx& c, const double* in) {
  if (!c.mill() || in[0] < 0.0) return -1;
  if (c.is(0, kContourPocket)) c.setF64(3547, in[0]);
  else if (c.is(0, K(kMSurface))) c.setF64(3328, in[0]);
  return 0;
}

constexpr RowD D(int16_t field) { return F<double>(field); }
constexpr RowD MillAt(int16_t field, int16_t at) { return D(field).g(Mill(-2)).at(At(at)).noTest(); }
constexpr RowD LatheAt(int16_t field, int16_t at) { return D(field).g(Lathe(-2)).at(At(at)).noTest(); }
constexpr RowD ThreadAt(int16_t field, Place p) { return D(field).g(Lathe(-2), Kinds(K(kLThread), -3)).at(p); }
constexpr RowD Rough1At(int16_t field, int16_t at) {
  return D(field).g(Lathe(-2), Kinds(K(kLRough), -3), I32Is(483, 1, -3)).at(At(at));
}
constexpr RowD PocketAt(int16_t field, Place p) { return D(field).g(Mill(-2), Kinds(K(kMPocket), -2)).at(p); }
constexpr RowD ContourAt(int16_t field, Place p) { return D(field).g(Mill(-2), Kinds(K(kMContour), -2)).at(p); }
constexpr RowD DrillAt(int16_t field, int16_t at) { return D(field).g(Mill(-2), Kinds(K(kMDrill), -2)).at(At(at)); }
constexpr RowD DrillCodes(int16_t field, int16_t at) {
  return D(field).g(Mill(-1), Kinds(K(kMDrill), -2)).at(At(at)).codes();
}
constexpr RowD DepthAt(int16_t field, uint8_t kinds, Test mode, int16_t at) {
  return D(field).g(Mill(-2), Kinds(kinds, -2), mode).at(At(at));
}
constexpr RowD LContourAt(int16_t field, int16_t at) {
  return D(field).g(Lathe(-2), Kinds(K(kLContour), -2)).at(At(at));
}
constexpr RowD SubRecordAt(int16_t field, int16_t at) {
  return D(field).at(InSub(at)).s(Mill(-3), NotKinds(K(kMThread), -3));
}
constexpr RowD ReadOnlyAt(int16_t field, Test a, Test b, int16_t at) {
  return D(field).g(a, b).at(At(at)).readOnly();
}

constexpr RowD kNumberRows[] = {
    D(12).get(GetClearance12).setAt(At(49)).noTest().skipRule(),
    D(13).get(GetClearance13).setAt(At(57)).noTest().skipRule(),
    D(19).get(GetEntryFeed).set(SetEntryFeed).noTest(),
    D(20).get(GetFeed).set(SetFeed).noTest(),
    D(21).g(Mill(-2), Kinds(K(kMPocket), -3)).place(PlaceStepWidth).codes(),
    D(22).place(PlaceFinish22),
    D(23).g(Mill(-2), Kinds(K(kMPocket), -3)).at(At(3334)).s(Kinds(K(kMPocket), -1)),
    D(24).place(PlaceSpindle24),
    D(25).get(GetCycleTime).readOnly(),
    D(26).get(GetCycleLength).readOnly(),
    D(31).place(PlaceLatheSpeed31),
    D(32).place(PlaceSolidStock32),
    D(33).g(Lathe(-2), Kinds(kLContourRough, -3)).at(At3(459, 467, 451)),
    D(34).place(PlaceRough34),
    D(35).place(PlaceCutTol35),
    D(36).place(PlaceCutDepth36),
    D(37).g(Mill(-1)).at(At(402)).set(SetZTop),
    D(38).at(At(113, W::I32)).readOnly(),
    D(39).place(PlaceLatheDrill39),
    D(43).get(GetDrillClearZ).readOnly(),
    D(45).place(PlaceDrill<3113, 441, false>),
    D(46).place(PlaceDrill<3153, 473, false>),
    D(47).place(PlaceDrill<3137, 457, false>),
    D(48).place(PlaceDrill<3121, 449, false>),
    D(49).place(PlaceDrill<3145, 465, true>),
    D(50).place(PlaceDrill<3145, 465, true>),
    D(51).place(PlaceDrill<3137, 457, false>),
    D(52).place(PlaceDrill<3121, 449, false>),
    D(53).g(Mill(-1)).at(At(410)).set(SetZBottom),
    D(55).g(Lathe(-2), Kinds(kLContourRough, -3)).at(At(524)).s(Lathe(-1)),
    ThreadAt(57, At(537)),
    ThreadAt(60, At(487)),
    D(61).g(Lathe(-2), Kinds(K(kLThread), -3)).get(GetThreadsPerInch).set(SetThreadsPerInch),
    ThreadAt(62, At(495)),
    // The getter's place serves both ways: a value written is the value read.
    ThreadAt(63, At(529)),
    ThreadAt(65, At(511)),
    ThreadAt(66, At(519)),
    ThreadAt(67, At2(581, 565)),
    ThreadAt(68, At2(589, 573)),
    D(69).g(Lathe(-2), Kinds(K(kLThread), -3), I32Not(445, 1, -3)).at(At(545)),
    ThreadAt(70, At(553)),
    Rough1At(82, 782),
    Rough1At(83, 774),
    D(84).place(PlaceSub84),
    D(85).place(PlaceSub85),
    D(86).place(PlaceSub86),
    D(87).place(PlaceSub87),
    D(89).g(Lathe(-2), Kinds(K(kLRough), -3), I32Is(483, 2, -3)).at(At2(769, 777)),
    D(90).g(Lathe(-2), Kinds(K(kLRough), -3), I32Is(483, 2, -3)).at(At2(793, 801)),
    D(98).at(InMode(2)).noTest(),
    D(99).at(InMode(14)).noTest(),
    D(103).g(Lathe(-2), Kinds(kLContourRough, -3), ByteSet(487, -4)).at(At(488)),
    PocketAt(210, At2(3708, 3716)),
    PocketAt(211, At(3720)),
    PocketAt(212, At(3712)),
    PocketAt(213, {}).get(GetRadiusTimes3728).set(SetOverRadius3728),
    PocketAt(214, At(3736)),
    PocketAt(215, At(3744)),
    PocketAt(216, At(3720)),
    PocketAt(217, At(3752)),
    PocketAt(218, At(3712)),
    PocketAt(219, At(3728)),
    PocketAt(220, At(3736)),
    PocketAt(221, At(3744)),
    PocketAt(222, At2(3752, 3760)),
    PocketAt(223, At(3708)),
    PocketAt(224, At(3716)),
    D(227).g(Mill(-2), Kinds(K(kMSurface), -2)).at(At2(3184, 3192)),
    D(229).place(PlaceMinStock229).set(SetMinStock229).noTest(),
    D(230).get(GetStockA).set(SetStockA).noTest(),
    D(231).get(GetAltStockA).set(SetAltStockA).noTest(),
    D(232).get(GetStockB).set(SetStockB).noTest(),
    D(233).get(GetAltStockB).set(SetAltStockB).noTest(),
    D(234).get(GetDepthStep).set(SetDepthStep).noTest(),
    MillAt(235, 3350),
    MillAt(236, 3358),
    D(237).g(Mill(-2)).get(GetStepover).set(SetStepover).noTest(),
    MillAt(238, 3122),
    MillAt(239, 3130),
    MillAt(240, 3138),
    MillAt(241, 3146),
    D(242).g(Mill(-2), Kinds(K(kMThread), -3)).at(At(3154)).noTest(),
    MillAt(243, 3162),
    MillAt(244, 465),
    MillAt(245, 473),
    MillAt(246, 481),
    MillAt(247, 3244),
    MillAt(248, 3260),
    MillAt(249, 3276),
    MillAt(250, 3284),
    MillAt(251, 3292),
    MillAt(252, 3304),
    MillAt(253, 3312),
    MillAt(254, 3320),
    MillAt(255, 3352),
    MillAt(256, 3364),
    MillAt(257, 3352),
    MillAt(258, 3362),
    D(288).at(At(41)).noTest(),
    D(289).at(At(73)).noTest(),
    D(290).at(At(81)).noTest().skipRule(),
    D(291).at(At(89)).noTest().skipRule(),
    D(292).at(At(97)).noTest().skipRule(),
    D(293).at(At(105)).noTest().skipRule(),
    D(294).g(Mill(-2)).get(GetCylRadius).setAt(At(448)).noTest(),
    MillAt(295, 3111),
    MillAt(296, 3177),
    MillAt(297, 3222),
    MillAt(298, 3230),
    MillAt(299, 3376),
    MillAt(300, 3400),
    MillAt(301, 3408),
    MillAt(302, 3416),
    MillAt(303, 3424),
    D(304).g(Mill(-2)).get(GetRadiusLess).set(SetRadiusLess).noTest(),
    LatheAt(345, 469),
    LatheAt(346, 477),
    LatheAt(347, 503),
    LatheAt(348, 497),
    LatheAt(349, 443),
    D(350).g(Lathe(-2)).get(GetStockA).set(SetStockA).noTest(),
    D(351).g(Lathe(-2)).get(GetStockB).set(SetStockB).noTest(),
    D(352).g(Lathe(-2)).get(GetAltStockB).set(SetAltStockB).noTest(),
    D(353).g(Lathe(-2)).get(GetAltStockA).set(SetAltStockA).noTest(),
    LatheAt(354, 475),
    LatheAt(355, 767),
    LatheAt(356, 775),
    DepthAt(364, kContourPocket, I32Is(3238, 2, -4), 3242),
    DepthAt(365, kContourPocket, I32Is(3238, 2, -4), 3250),
    DepthAt(366, kContourPocket, I32Is(3238, 2, -4), 3258),
    DepthAt(367, K(kMPocket), I32Is(3238, 2, -4), 3266),
    DepthAt(368, K(kMPocket), I32Is(3238, 2, -4), 3274),
    DepthAt(369, K(kMPocket), I32Is(3238, 2, -4), 3282),
    DepthAt(370, kContourPocket, I32Not(3238, 0, -4), 3294),
    DepthAt(371, kContourPocket, I32Not(3238, 0, -4), 3302),
    DepthAt(372, kContourPocket, I32Not(3238, 0, -4), 3310),
    D(373).get(GetPartZeroZ).readOnly(),
    MillAt(376, 3452),
    MillAt(377, 3480),
    MillAt(378, 3488),
    D(379).place(Place379),
    ContourAt(389, At(3720)),
    ContourAt(390, At(3712)),
    ContourAt(391, {}).get(GetRadiusTimes3728).set(SetOverRadius3728),
    ContourAt(392, At(3744)),
    ContourAt(393, At(3720)),
    ContourAt(394, At(3712)),
    ContourAt(395, At(3728)),
    ContourAt(396, At(3744)),
    ContourAt(403, At(3602)),
    ContourAt(404, At(3610)),
    ContourAt(405, At(3618)),
    ContourAt(407, At(3627)),
    ContourAt(411, At(3674)),
    ContourAt(412, At(3682)),
    ContourAt(413, At(3690)),
    ContourAt(415, At(3699)),
    ContourAt(419, At(3602)).readOnly(),
    ContourAt(420, At(3618)).readOnly(),
    ContourAt(422, At(3627)).readOnly(),
    ContourAt(426, At(3674)).readOnly(),
    ContourAt(427, At(3690)).readOnly(),
    ContourAt(429, At(3699)).readOnly(),
    MillAt(431, 453),
    D(432).place(PlaceLatheFeed432).readOnly(),
    ReadOnlyAt(433, Lathe(-2), Kinds(kLContourRough, -3), 504),
    D(434).place(PlaceLatheFeed432).readOnly(),
    DrillAt(436, 3253),
    DrillAt(437, 3261),
    DrillAt(438, 3237),
    DrillAt(439, 3221),
    DrillAt(440, 3245),
    DrillAt(441, 3197),
    DrillAt(442, 3189),
    DrillAt(443, 3175),
    DrillAt(444, 3229),
    DrillAt(445, 3213),
    LContourAt(451, 727),
    LContourAt(453, 736),
    LContourAt(455, 746),
    LContourAt(458, 759),
    D(461).at(At(601)).noTest(),
    SubRecordAt(462, 0),
    SubRecordAt(463, 8),
    SubRecordAt(464, 17),
    SubRecordAt(465, 25),
    DrillCodes(480, 3366),
    DrillCodes(482, 3378),
    DrillCodes(483, 3386),
    DrillCodes(484, 3394),
    DrillCodes(487, 3407),
    DrillCodes(488, 3415),
    DrillCodes(489, 3423),
    D(494).g(Mill(-3), Kinds(K(kMContour), -3)).at(At(3819)).codes(),
    D(499).g(Lathe(-2), Kinds(K(kLThread), -3)).get(GetPitchMm).readOnly(),
    DrillCodes(505, 3462),
};

}  // namespace

std::span<const RowD> NumberRows() { return kNumberRows; }

}  // namespace opinfo
