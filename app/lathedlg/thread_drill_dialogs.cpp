/*
 * Keeps the threading and drilling windows in step with the lathe dialog's operation record. An
 * edit reads the record, changes the field the item stands for, recomputes what depends on it,
 * then stores the record and saves the defaults; a refresh goes the other way. Threads keep radii
 * and one pitch, shown as diameters and in two pitch units. Drilling keeps one final depth, from
 * which the other depth and the top diameter are worked out with the tool's geometry. Dispatch
 * functions choose the threading, drilling or roughing handler by process type.
 */
#include "app/lathedlg/thread_drill_dialogs.h"

#include "app/lathedlg/lathe_dialog_hooks.h"
#include "app/lathedlg/lathe_dialog_services.h"
#include "app/lathedlg/rough_dialog.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "services/alerts.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/threads/thread_forms.h"
#include "toolpaths/holes/drill_tip_geometry.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/taborder/tab_order.h"
#include "ui/dialogs/machining_calculator.h"

#include <cmath>
#include <vector>

namespace {

// Below this, a sine, cosine, pitch or speed counts as zero, so that nothing is divided by it.
constexpr double kSmall = 0.00005;
constexpr double kInchMM = 25.4;

// Threading fields.
constexpr OpInfoField<double> kThClear{49};
constexpr OpInfoField<double> kThClear2{57};
constexpr OpInfoField<int32_t> kCutSide{113};
constexpr OpInfoField<int32_t> kCoolant{9};
constexpr OpInfoField<uint8_t> kOwnMoves{402};
constexpr OpInfoField<int32_t> kXSide{422};
constexpr OpInfoField<uint8_t> kAutoClear{436};
// Offset 437 holds the thread type here and the cycle in the drilling fields below, and other
// offsets are shared in the same way. A record must be read with the constants of its own process
// type.
constexpr OpInfoField<int32_t> kThreadType{437};
constexpr OpInfoField<int32_t> kDirection{441};
constexpr OpInfoField<int32_t> kDepthMode{445};
constexpr OpInfoField<uint8_t> kUseRefAngle{450};
constexpr OpInfoField<uint8_t> kAlternate{451};
constexpr OpInfoField<uint8_t> kFinishPass{452};
constexpr OpInfoField<double> kThSpeed{461};
constexpr OpInfoField<double> kStart{469};
constexpr OpInfoField<double> kEnd{477};
// Nominal, major and minor are kept as radii and doubled for display. The depth is the radial
// difference of the last two and is shown as it is.
constexpr OpInfoField<double> kNominal{487};
// Kept in the part's unit, inches or millimetres per thread, whichever way it was typed.
constexpr OpInfoField<double> kPitch{495};
constexpr OpInfoField<double> kMajor{503};
constexpr OpInfoField<double> kMinor{511};
constexpr OpInfoField<double> kDepth{519};
constexpr OpInfoField<double> kTaper{529};
constexpr OpInfoField<double> kInfeed{537};
constexpr OpInfoField<double> kDepthOfCut{545};
constexpr OpInfoField<double> kFinishDepth{553};
constexpr OpInfoField<int16_t> kSpring{561};
constexpr OpInfoField<int16_t> kStarts{563};
constexpr OpInfoField<double> kLeadIn{565};
constexpr OpInfoField<double> kLeadOut{573};
constexpr OpInfoField<double> kLeadInClear{581};
constexpr OpInfoField<double> kLeadOutClear{589};
constexpr OpInfoField<int32_t> kProfileSource{597};
constexpr OpInfoField<double> kGeoOffset{601};

// Drilling fields.
constexpr OpInfoField<double> kDrStart{49};
constexpr OpInfoField<double> kDrRetract{57};
constexpr OpInfoField<double> kDrSpeed{65};
constexpr OpInfoField<int32_t> kDrCycle{437};
constexpr OpInfoField<double> kDwell{441};
constexpr OpInfoField<double> kPeck{449};
constexpr OpInfoField<double> kReapproach{457};
constexpr OpInfoField<double> kChipBreak{465};
constexpr OpInfoField<double> kDr473{473};
constexpr OpInfoField<double> kDr481{481};
constexpr OpInfoField<double> kFinal{489};
constexpr OpInfoField<double> kPeckStart{497};

// Stays on for later set-ups of the threading window until SetThreadLeadResetFlag turns it off.
bool gLeadResetFlag = false;
// The two pitch values last put on screen. An entry that still matches its own is not taken as a
// new pitch.
double gShownTPI = -1;
double gShownMM = -1;

bool InchPart() { return PartUnitsInches(); }
// Directions 1 and 3 exchange the roles of start and end, and of lead-in and lead-out, among the
// items.
bool SecondPair(int32_t direction) { return direction == 1 || direction == 3; }

// The lead fields of items 14, 16, 22, 24 by direction pair.
OpInfoField<double> LeadField(int16_t item, int32_t direction) {
  // An item keeps its place in the window while its field changes with the direction. Item 16 is
  // the lead-out for directions 0 and 2 and the lead-in for 1 and 3; item 22 is the opposite.
  const bool second = SecondPair(direction);
  switch (item) {
    case 14: return second ? kLeadInClear : kLeadOutClear;
    case 16: return second ? kLeadIn : kLeadOut;
    case 22: return second ? kLeadOut : kLeadIn;
    default: return second ? kLeadOutClear : kLeadInClear;  // 24
  }
}
OpInfoField<double> PositionField(int16_t item, int32_t direction) {
  const bool second = SecondPair(direction);
  // Item 18 is the end and item 20 the start for directions 0 and 2; the other two directions turn
  // this round.
  return (item == 18) != second ? kEnd : kStart;
}

void ShowThreadDiameters(const trOpInfo& info) {
  SetItemRealValue(kLatheThreadWindow, 48, 2 * info.get(kMajor));
  SetItemRealValue(kLatheThreadWindow, 51, 2 * info.get(kMinor));
  SetItemRealValue(kLatheThreadWindow, 54, info.get(kDepth));
}

// Both pitch items show the same stored pitch, so they are rewritten together. The values are
// remembered first for the tests of an unchanged entry.
void ShowPitch(const trOpInfo& info) {
  gShownTPI = PitchForDisplay(true, InchPart(), info);
  gShownMM = PitchForDisplay(false, InchPart(), info);
  SetItemRealValue(kLatheThreadWindow, 38, gShownTPI);
  SetItemRealValue(kLatheThreadWindow, 91, gShownMM);
}

// The common end of a threading edit. Cases that return early skip it, so they leave both the
// record and the defaults alone.
void FinishThreadItem(const trOpInfo& info) {
  StoreLatheDialogRecord(info);
  SaveProcessDefaults(info, kThreadDefaults);
  CopySharedLatheDefaults(info, true, true, false, true);
}

void FinishDrillItem(const trOpInfo& info) {
  StoreLatheDialogRecord(info);
  SaveProcessDefaults(info, kDrillDefaults);
  CopySharedLatheDefaults(info, true, true, true, false);
}

int32_t CoolantFromItems(int16_t window, int16_t check, int16_t popUp) {
  // Code 0 means no coolant. The pop-up is read only when the check is on.
  return TKGetItemValue(window, check) == 0 ? 0 : CoolMenuToCode(TKGetPopUpValue(window, popUp));
}

int16_t DrillProcessTool() { return GetProcessTool(LatheDialogProcess()); }

// The angle, outer and inner radius the drill formulas use.
struct Cone {
  // The angle is in degrees and measured from the axis; R is the wide end and r the narrow end.
  double a, R, r;
};
// The tool gives the full tip angle, so it is halved here, while the draft angle below is used as
// it stands.
Cone TipCone(const DrillToolGeom& g) { return {g.tipAngle / 2, g.cuttingRad, g.tipRad}; }
Cone ShankCone(const DrillToolGeom& g) { return {g.draftAngle, g.shankRad, g.cuttingRad}; }
// True when the cone has no usable slope: an angle near 0 or 90 degrees, or two radii equal within
// the tolerance. Callers test this before they divide by the sine or cosine.
bool Degenerate(const Cone& c) {
  const double s = std::sin(c.a * rad_con), co = std::cos(c.a * rad_con);
  return std::fabs(s) < kSmall || std::fabs(co) < kSmall || std::fabs(c.R - c.r) <= UnitTolerance();
}

double DisplayStep() {
  // Four decimals until the part's display setting is kept.
  return 1e-4;
}

// With a step of 0.0001, 12.34567 becomes 12.3457.
double RoundToStep(double v, double step) { return std::round(v / step) * step; }

}  // namespace

// ---- Pitch and diameters ---------------------------------------------------------------------

void SetPitchFromEntry(bool tpi, bool inchPart, double value, trOpInfo& info) {
  double pitch;
  if (tpi) {
    // An entry of zero or less gives pitch 0 instead of a division by zero.
    pitch = value > kSmall ? 1.0 / value : 0.0;
    if (!inchPart) pitch *= kInchMM;
  } else {
    pitch = inchPart ? value / kInchMM : value;
  }
  info.set(kPitch, pitch);
}

// Reverses SetPitchFromEntry: a stored 1.27 in a metric part shows as 20 threads per inch. A pitch
// too small to divide by shows as 0.
double PitchForDisplay(bool tpi, bool inchPart, const trOpInfo& info) {
  const double pitch = info.get(kPitch);
  if (!tpi) return inchPart ? pitch * kInchMM : pitch;
  const double inches = inchPart ? pitch : pitch / kInchMM;
  return inches > kSmall ? 1.0 / inches : 0.0;
}

bool IsTPIEntryUnchanged() {
  // Compares with the number last shown, not with the record. Leaving the item untouched therefore
  // does not convert its value back and shift the pitch slightly.
  return std::fabs(GetItemReal(kLatheThreadWindow, 38) - gShownTPI) <= kSmall;
}

bool IsMMEntryUnchanged() { return std::fabs(GetItemReal(kLatheThreadWindow, 91) - gShownMM) <= kSmall; }

// Works out major, minor and depth again from type, nominal, side and pitch, replacing diameters
// typed by hand. It changes only the record passed in: callers show and store the result
// themselves, and must set those four inputs first.
void RecomputeThreadDiameters(trOpInfo& info) {
  const int type = info.get(kThreadType);
  const double nominal = info.get(kNominal);
  const bool inside = info.get(kCutSide) == 1;
  const double pitch = info.get(kPitch);
  const double major = QVTools::ThreadMajorRadius(type, nominal, inside, pitch);
  const double minor = QVTools::ThreadMinorRadius(type, nominal, inside, pitch);
  info.set(kMajor, major);
  info.set(kMinor, minor);
  info.set(kDepth, major - minor);
}

// ---- Drill geometry --------------------------------------------------------------------------

// The tool is read as the mill drilling tab reads it; this dialog keeps its own cone rules (the
// drilling direction's sign, its fall-back for a cone without sine).
DrillToolGeom DrillToolGeomOf(int32_t tool) {
  const DrillTipTool t = DrillTipToolOf(tool);
  DrillToolGeom g;
  // A tool that is not a mill gives the structure's default values.
  if (!t.mill) return g;
  g.millType = t.millType;
  g.cuttingRad = t.cuttingRad;
  g.tipRad = t.tipRad;
  g.tipAngle = t.tipAngle;
  g.shankRad = t.shankRad;
  g.fluteLen = t.fluteLen;
  g.draftAngle = t.draftAngle;
  return g;
}

// Passes half the point angle and the full cutting diameter, so the length covers the point from
// its tip to the cutting radius.
double GetPilotPointLength(const DrillToolGeom& g) { return ConeLength(g.tipAngle / 2, 2 * g.cuttingRad); }

// Gives the axial distance from the tip to the full diameter, signed for the drilling direction.
// For a 118 degree point, cutting radius 5 and tip radius 0, it is 5 / tan 59, about 3.004, and
// -3.004 for side 4.
double GetDrillTipLength(const DrillToolGeom& g, const trOpInfo& info) {
  const bool center = g.millType == 7;
  const Cone c = center ? ShankCone(g) : TipCone(g);
  double L = 0;
  if (!Degenerate(c)) {
    const double s = std::sin(c.a * rad_con);
    // A sine that is not positive, as from a negative angle, falls back to the plain difference of
    // the radii.
    L = s > kSmall ? (c.R - c.r) * std::cos(c.a * rad_con) / s : c.R - c.r;
  }
  // For tool type 7 the cone measured above is the one up to the shank, so the pilot point and the
  // flute length below it are added.
  if (center) L += GetPilotPointLength(g) + g.fluteLen;
  return info.get(kCutSide) == 4 ? -L : L;
}

double GetFullDiameterDepth(const DrillToolGeom& g, const trOpInfo& info) {
  // The tip length already carries the direction's sign. With a final depth of -20 and a tip of
  // 3.004 the result is -16.996; for side 4, a depth of 20 gives 16.996.
  return info.get(kFinal) + GetDrillTipLength(g, info);
}

// The inverse of GetFullDiameterDepth. Only the record passed in changes, so the caller has to
// store it.
void SetDepthFromFullDiameter(const DrillToolGeom& g, double entry, trOpInfo& info) {
  info.set(kFinal, entry - GetDrillTipLength(g, info));
}

bool IsCenterDrillPastPilot(const DrillToolGeom& g, const trOpInfo& info) {
  // The sign makes P - D the drilled distance in both directions: from 0 to -5 on side 3 and from
  // 0 to 5 on side 4 both give 5.
  const double sign = info.get(kCutSide) == 4 ? -1 : 1;
  const double P = sign * info.get(kPeckStart), D = sign * info.get(kFinal);
  return g.millType == 7 && P - D > GetPilotPointLength(g);
}

bool IsCenterDrillTopWide(const DrillToolGeom& g) {
  // Compares diameters, so the cutting radius is doubled. With a radius of 5 and tool type 7, a
  // shown 12 is wide and a shown 10 is not.
  return g.millType == 7 && GetItemReal(kLatheDrillWindow, 20) > 2 * g.cuttingRad;
}

// Finds the hole's diameter at the drilling start from the stored final depth. It follows the tip
// cone, or the shank cone once a tool of type 7 is past its pilot point.
double GetTopDiameter(const DrillToolGeom& g, const trOpInfo& info) {
  const double sign = info.get(kCutSide) == 4 ? -1 : 1;
  const double P = sign * info.get(kPeckStart);
  double D = sign * info.get(kFinal);
  Cone c = TipCone(g);
  if (IsCenterDrillPastPilot(g, info)) {
    c = ShankCone(g);
    // Moves the depth from the tip to the foot of the shank cone. If that foot has not yet reached
    // the start, P - D is negative and the result stays at the cutting diameter.
    D += g.fluteLen + GetPilotPointLength(g);
  }
  if (Degenerate(c)) return 2 * c.R;
  const double co = std::cos(c.a * rad_con);
  // The radius grows from r by the tangent of the angle. With angle 59, r 0 and a depth of 2 it is
  // about 3.329, so the diameter is about 6.657.
  const double l = (P - D) * co > kSmall ? c.r + (P - D) * std::sin(c.a * rad_con) / co : c.r;
  // Past the cone the hole grows no wider. At a depth of 4 the same formula gives 6.657, which a
  // tool of radius 5 limits to a diameter of 10.
  if (c.R < l) return 2 * c.R;
  if (c.r > l) return 0;
  return 2 * l;
}

// Works back from a wanted top diameter to the final depth, puts it in the record and shows it.
// The caller stores the record.
void SetDepthFromTopDiameter(const DrillToolGeom& g, double diameter, trOpInfo& info) {
  const bool center = IsCenterDrillTopWide(g);
  const Cone c = center ? ShankCone(g) : TipCone(g);
  const double P = info.get(kPeckStart);
  const double s = info.get(kCutSide) == 4 ? -1 : 1;
  double m = diameter / 2;
  // Limits the radius to the cone's own range, since a wider or narrower hole matches no depth on
  // it.
  m = std::fmax(c.r, std::fmin(c.R, m));
  double depth;
  if (Degenerate(c)) {
    depth = std::fmin(info.get(kFinal), P);
  } else {
    const double sn = std::sin(c.a * rad_con);
    // With angle 59, r 0, start 0 and diameter 6.657, the depth is -2 on side 3 and 2 on side 4. A
    // sine that is not positive leaves the depth at the start.
    depth = sn > kSmall ? P - (std::cos(c.a * rad_con) / sn) * (m - c.r) * s : P;
  }
  if (center) depth -= GetPilotPointLength(g) + g.fluteLen;
  info.set(kFinal, depth);
  // Writes the item that shows the final depth itself: 16 for side 4 and 14 otherwise, as
  // RefreshDrillItem has it.
  SetItemRealValue(kLatheDrillWindow, s < 0 ? 16 : 14, depth);
}

// Tells whether a depth or top diameter on screen still matches the record. These values can come
// out of trigonometry with more digits than the display step, so the record's value is rounded
// before the comparison. A computed 6.65713 thus matches a shown 6.6571. Items other than 14, 16
// and 20 count as changed.
bool IsDrillItemValueChanged(int16_t item) {
  trOpInfo info;
  ReadLatheDialogRecord(info);
  const DrillToolGeom g = DrillToolGeomOf(DrillProcessTool());
  const bool dir4 = info.get(kCutSide) == 4;
  double value;
  if (item == 20) {
    value = GetTopDiameter(g, info);
  } else if (item == 14 || item == 16) {
    value = (item == 14) != dir4 ? info.get(kFinal) : GetFullDiameterDepth(g, info);
  } else {
    return true;
  }
  const double shown = GetItemReal(kLatheDrillWindow, item);
  return std::fabs(shown - RoundToStep(value, DisplayStep())) > 0.001 * UnitTolerance();
}

// ---- Threading dialog ------------------------------------------------------------------------

void SetThreadLeadResetFlag(bool on) { gLeadResetFlag = on; }

// Sets both lead distances to twice the pitch, so a pitch of 1.5 gives 3. As the two are equal, it
// does not matter which field each item stands for in the current direction.
void ResetThreadLeadDistances() {
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  const double lead = 2 * info.get(kPitch);
  SetItemRealValue(kLatheThreadWindow, 16, lead);
  SetItemRealValue(kLatheThreadWindow, 22, lead);
  const int32_t direction = info.get(kDirection);
  if (direction >= 0 && direction <= 3) {
    info.set(kLeadIn, lead);
    info.set(kLeadOut, lead);
  }
  StoreLatheDialogRecord(info);
  SaveProcessDefaults(info, kThreadDefaults);
}

void SetThreadDirectionTitles() {
  char a[256] = {}, b[256] = {};
  getlocalresstr(a, 22, 3);
  getlocalresstr(b, 22, 4);
  // The two titles change places with the direction radio, so this must run after radios 1 and 2
  // have been set.
  const bool first = TKGetItemValue(kLatheThreadWindow, 1) != 0;
  TKSetItemTitle(kLatheThreadWindow, 29, first ? a : b);
  TKSetItemTitle(kLatheThreadWindow, 30, first ? b : a);
}

void RegisterThreadSyncItems() {
  for (int16_t item : {12, 14, 16, 18, 20, 22, 24, 26, 96, 35, 38, 91, 42, 45, 48, 51, 54, 8, 57, 65, 68, 77})
    AppendTabOrderItem(kLatheThreadWindow, item);
}

// Takes one edited threading item into the record. Cases that change an input of the thread form
// recompute and show the diameters before the common store at the end. An unknown item returns
// without storing.
void OnLatheThreadItem(int16_t item) {
  constexpr int16_t W = kLatheThreadWindow;
  if (item == 84) {  // the speed's lookup button
    HandleMaterialLookupItem(item);
    return;
  }
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  const double v = GetItemReal(W, item);
  const bool on = TKGetItemValue(W, item) != 0;
  const int32_t direction = info.get(kDirection);
  switch (item) {
    case 1:
    case 2: {
      const int32_t next = item - 1;
      // When the pair changes, the fields are swapped so that each item goes on showing the same
      // number. Going from direction 0 to 1, item 18 changes from the end to the start field,
      // which now holds the old end. Going from 2 to 0 stays within a pair and swaps nothing.
      if (SecondPair(next) != SecondPair(direction)) {
        auto swap = [&](OpInfoField<double> a, OpInfoField<double> b) {
          const double t = info.get(a);
          info.set(a, info.get(b));
          info.set(b, t);
        };
        swap(kStart, kEnd);
        swap(kLeadIn, kLeadOut);
        swap(kLeadInClear, kLeadOutClear);
      }
      info.set(kDirection, next);
      break;
    }
    case 4:
    case 5:
      info.set(kCutSide, int32_t(item - 4));
      RecomputeThreadDiameters(info);
      ShowThreadDiameters(info);
      break;
    case 6:
    case 7: info.set(kUseRefAngle, uint8_t(TKGetItemValue(W, 6) != 0)); break;
    case 8: info.set(kInfeed, v); break;
    case 10: info.set(kAlternate, uint8_t(on)); break;
    case 12: info.set(kThClear, v); break;
    case 14:
    case 16:
    case 22:
    case 24: info.set(LeadField(item, direction), v); break;
    case 18:
    case 20: info.set(PositionField(item, direction), v); break;
    case 26: info.set(kThClear2, v); break;
    case 33:
      // The menu counts from 1 and the stored type from 0.
      info.set(kThreadType, TKGetPopUpValue(W, 33) - 1);
      ShowPitch(info);
      RecomputeThreadDiameters(info);
      ShowThreadDiameters(info);
      break;
    case 35:
      // The entry is a diameter and the field a radius: 20 is stored as 10.
      info.set(kNominal, v / 2);
      RecomputeThreadDiameters(info);
      ShowThreadDiameters(info);
      break;
    case 38:
    case 91: {
      // Returns before the store, so an untouched pitch does not recompute the diameters and
      // overwrite typed ones.
      if (item == 38 ? IsTPIEntryUnchanged() : IsMMEntryUnchanged()) return;
      SetPitchFromEntry(item == 38, InchPart(), v, info);
      // Rewrites both pitch items, so the one not edited follows and the remembered values match
      // the new pitch.
      ShowPitch(info);
      RecomputeThreadDiameters(info);
      ShowThreadDiameters(info);
      break;
    }
    case 42: info.set(kTaper, v); break;
    // The conversion to a whole number drops a fraction: 2.7 starts become 2.
    case 45: info.set(kStarts, int16_t(v)); break;
    case 48:
    case 51:
      info.set(item == 48 ? kMajor : kMinor, v / 2);
      // A typed diameter changes its own radius and the depth, while the other diameter stays.
      info.set(kDepth, info.get(kMajor) - info.get(kMinor));
      SetItemRealValue(W, 54, info.get(kDepth));
      break;
    case 54:
      info.set(kDepth, v);
      // The depth moves the diameter on the far side of the cut and keeps the other. Outside, a
      // major radius of 10 and a depth of 1.5 give a minor radius of 8.5, shown as 17. Inside, the
      // minor radius stays and the major becomes minor plus depth.
      if (info.get(kCutSide) == 1) {
        info.set(kMajor, info.get(kMinor) + v);
        SetItemRealValue(W, 48, 2 * info.get(kMajor));
      } else {
        info.set(kMinor, info.get(kMajor) - v);
        SetItemRealValue(W, 51, 2 * info.get(kMinor));
      }
      break;
    case 57: info.set(kDepthOfCut, v); break;
    case 61:
    case 62:
    case 63: info.set(kDepthMode, int32_t(item - 60)); break;
    case 64: info.set(kFinishPass, uint8_t(on)); break;
    case 65: info.set(kFinishDepth, v); break;
    case 68: info.set(kSpring, int16_t(v)); break;
    case 73:
    case 74: info.set(kCoolant, CoolantFromItems(W, 73, 74)); break;
    case 75: info.set(kOwnMoves, uint8_t(on)); break;
    case 77: info.set(kThSpeed, v); break;
    case 87: info.set(kXSide, int32_t(on)); break;
    case 90: info.set(kAutoClear, uint8_t(on)); break;
    case 94:
    case 95: info.set(kProfileSource, int32_t(item == 94)); break;
    case 96: info.set(kGeoOffset, v); break;
    default: return;
  }
  FinishThreadItem(info);
}

// ---- Drilling dialog -------------------------------------------------------------------------

void OnLatheDrillItem(int16_t item) {
  constexpr int16_t W = kLatheDrillWindow;
  if (item == 39 || item == 42) {  // the lookup buttons of the speed and the feed
    HandleMaterialLookupItem(item);
    return;
  }
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  const double v = GetItemReal(W, item);
  const bool on = TKGetItemValue(W, item) != 0;
  const bool dir4 = info.get(kCutSide) == 4;
  // Kept as a function so that the tool is read only by the cases that need its geometry.
  auto geom = [] { return DrillToolGeomOf(DrillProcessTool()); };
  switch (item) {
    case 1: case 2: case 3: case 4: case 5: case 6:
      info.set(kDrCycle, int32_t(item - 1));
      break;
    case 7:
    case 8:
      // Items 7 and 8 are handled together. With check 7 on, the menu gives the cycle; with it
      // off, the cycle comes from radios 1 to 6, and is 0 when none is on.
      if (TKGetItemValue(W, 7) != 0) {
        info.set(kDrCycle, DrillCycleMenuToType(TKGetPopUpValue(W, 8)));
      } else {
        const int16_t radio = TKGetRadioGroupChoice(W, 1);
        info.set(kDrCycle, int32_t(radio > 0 ? radio - 1 : 0));
      }
      break;
    case 10:
    case 64: info.set(kDrStart, v); break;
    case 12:
    case 66: info.set(kDrRetract, v); break;
    case 14:
    case 16:
      // Direction 3: 14 is the depth at the tip, 16 at the full diameter; direction 4 the other way.
      if ((item == 14) != dir4)
        info.set(kFinal, v);
      else
        SetDepthFromFullDiameter(geom(), v, info);
      break;
    case 18:
    case 70: info.set(kPeckStart, v); break;
    case 20:
    case 68: SetDepthFromTopDiameter(geom(), v, info); break;
    case 25: info.set(kReapproach, v); break;
    case 28: info.set(kPeck, v); break;
    case 31: info.set(kChipBreak, v); break;
    case 34:
      info.set(kDwell, v);
      // Item 48 shows the dwell in turns and has no field of its own. At a speed of 1200, 0.5
      // seconds is 10 turns.
      SetItemRealValue(W, 48, v * info.get(kDrSpeed) / 60.0);
      break;
    case 37: {
      info.set(kDrSpeed, v);
      // A new speed keeps the turns and changes the seconds. Ten turns at 600 take 1 second; at a
      // speed of zero the dwell becomes 0.
      const double revs = GetItemReal(W, 48);
      const double seconds = v > kSmall ? revs * 60.0 / v : 0.0;
      info.set(kDwell, seconds);
      SetItemRealValue(W, 34, seconds);
      break;
    }
    case 40: info.set(kDr481, v); break;
    case 43: info.set(kDr473, v); break;
    case 48: {
      const double speed = info.get(kDrSpeed);
      // The entry in turns is stored as seconds at the current speed, and item 34 is rewritten to
      // match.
      const double seconds = speed > kSmall ? v * 60.0 / speed : 0.0;
      info.set(kDwell, seconds);
      SetItemRealValue(W, 34, seconds);
      break;
    }
    case 51:
    case 52: info.set(kCoolant, CoolantFromItems(W, 51, 52)); break;
    case 53: info.set(kOwnMoves, uint8_t(on)); break;
    case 60:
    case 61: info.set(kCutSide, int32_t(item == 60 ? 3 : 4)); break;
    case 74: info.set(kAutoClear, uint8_t(on)); break;
    default: return;
  }
  FinishDrillItem(info);
}

// ---- Dispatch, refresh and set-up ------------------------------------------------------------

void OnLatheProcessItem(int16_t item) {
  switch (GetLProcessType(LatheDialogProcess())) {
    case 1: OnLatheRoughItem(item); break;
    case 2: OnLatheThreadItem(item); break;
    case 3: OnLatheDrillItem(item); break;
    default: break;
  }
}

namespace {

// The reverse of OnLatheThreadItem for the number items, using the same field choice by direction
// and doubling the radii. Other items are left alone.
void RefreshThreadItem(const trOpInfo& info, int16_t item) {
  constexpr int16_t W = kLatheThreadWindow;
  const int32_t direction = info.get(kDirection);
  switch (item) {
    case 8: SetItemRealValue(W, 8, info.get(kInfeed)); break;
    case 12: SetItemRealValue(W, 12, info.get(kThClear)); break;
    case 14: case 16: case 22: case 24: SetItemRealValue(W, item, info.get(LeadField(item, direction))); break;
    case 18: case 20: SetItemRealValue(W, item, info.get(PositionField(item, direction))); break;
    case 26: SetItemRealValue(W, 26, info.get(kThClear2)); break;
    case 35: SetItemRealValue(W, 35, 2 * info.get(kNominal)); break;
    case 38: case 91: ShowPitch(info); break;
    case 42: SetItemRealValue(W, 42, info.get(kTaper)); break;
    case 45: SetItemRealValue(W, 45, info.get(kStarts)); break;
    case 48: SetItemRealValue(W, 48, 2 * info.get(kMajor)); break;
    case 51: SetItemRealValue(W, 51, 2 * info.get(kMinor)); break;
    case 54: SetItemRealValue(W, 54, info.get(kDepth)); break;
    case 57: SetItemRealValue(W, 57, info.get(kDepthOfCut)); break;
    case 65: SetItemRealValue(W, 65, info.get(kFinishDepth)); break;
    case 68: SetItemRealValue(W, 68, info.get(kSpring)); break;
    case 77: SetItemRealValue(W, 77, info.get(kThSpeed)); break;
    case 96: SetItemRealValue(W, 96, info.get(kGeoOffset)); break;
    default: break;
  }
}

// Shows a drilling number from the record. The second depth, the top diameter and the turns of
// item 48 are worked out on each refresh, so they follow the tool and speed of the moment.
void RefreshDrillItem(const trOpInfo& info, int16_t item) {
  constexpr int16_t W = kLatheDrillWindow;
  const bool dir4 = info.get(kCutSide) == 4;
  const DrillToolGeom g = DrillToolGeomOf(DrillProcessTool());
  switch (item) {
    case 10: case 64: SetItemRealValue(W, item, info.get(kDrStart)); break;
    case 12: case 66: SetItemRealValue(W, item, info.get(kDrRetract)); break;
    case 14: case 16:
      SetItemRealValue(W, item, (item == 14) != dir4 ? info.get(kFinal) : GetFullDiameterDepth(g, info));
      break;
    case 18: case 70: SetItemRealValue(W, item, info.get(kPeckStart)); break;
    case 20: case 68: SetItemRealValue(W, item, GetTopDiameter(g, info)); break;
    case 25: SetItemRealValue(W, 25, info.get(kReapproach)); break;
    case 28: SetItemRealValue(W, 28, info.get(kPeck)); break;
    case 31: SetItemRealValue(W, 31, info.get(kChipBreak)); break;
    case 34: SetItemRealValue(W, 34, info.get(kDwell)); break;
    case 37: SetItemRealValue(W, 37, info.get(kDrSpeed)); break;
    case 40: SetItemRealValue(W, 40, info.get(kDr481)); break;
    case 43: SetItemRealValue(W, 43, info.get(kDr473)); break;
    case 48: SetItemRealValue(W, 48, info.get(kDwell) * info.get(kDrSpeed) / 60.0); break;
    default: break;
  }
}

}  // namespace

namespace {

// Windows 70 and 71 reach the record through the item handlers registered for them; a field
// whose shown value stands unchanged is no change.
void StoreThreadItem(int16_t window, int16_t item) {
  // ItemValueChanged is asked first because storing also saves defaults and may recompute
  // diameters.
  if (ItemValueChanged(window, item)) OnLatheThreadItem(item);
}
void LoadThreadItem(int16_t, int16_t item) {
  trOpInfo info;
  if (ReadLatheDialogRecord(info)) RefreshThreadItem(info, item);
}
void StoreDrillItem(int16_t window, int16_t item) {
  if (ItemValueChanged(window, item)) OnLatheDrillItem(item);
}
void LoadDrillItem(int16_t, int16_t item) {
  trOpInfo info;
  if (ReadLatheDialogRecord(info)) RefreshDrillItem(info, item);
}
bool DrillItemChanged(int16_t, int16_t item) { return IsDrillItemValueChanged(item); }

}  // namespace

void RefreshLatheProcessItem(int16_t item) {
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  switch (GetLProcessType(LatheDialogProcess())) {
    case 1: RefreshLatheRoughItem(item); break;
    case 2: RefreshThreadItem(info, item); break;
    case 3: RefreshDrillItem(info, item); break;
    default: break;
  }
}

namespace {

// Thread type 18 takes the thread from the process tool: a threading tool gives its style as the
// type and its pitch (the type's standard pitch when the tool has none) and the type's standard
// taper; any other tool gives type 0.
void TakeThreadFromTool(trOpInfo& info) {
  const auto* thread = dynamic_cast<const QVTools::QV_ThreadLT*>(
      QVTools::GetLatheTool(int32_t(GetProcessTool(LatheDialogProcess()))));
  // The cast also gives null when there is no tool. Only the type is set then; pitch, taper and
  // diameters stay as they were.
  if (!thread) {
    info.set(kThreadType, 0);
    return;
  }
  // Stays 0 for a threading tool that is neither of the two classes with a style.
  int32_t style = 0;
  if (auto* n = dynamic_cast<const QVTools::QV_ThreadNLT*>(thread)) style = n->GetThreadStyle();
  if (auto* l = dynamic_cast<const QVTools::QV_ThreadLLT*>(thread)) style = l->GetThreadStyle();
  info.set(kThreadType, style);
  // The tool counts its thread in threads per inch or in millimetres, as its style says.
  if (thread->GetTPI() == 0)
    info.set(kPitch, QVTools::ThreadFormDefaultPitch(style, 2 * info.get(kNominal)));
  else if (thread->IsTPIStyle())
    SetPitchFromEntry(true, InchPart(), thread->GetTPI(), info);
  else
    SetPitchFromEntry(false, InchPart(), thread->GetPitch(), info);
  info.set(kTaper, QVTools::ThreadFormPresetValue(style));
  // Must follow the type and the pitch, since the diameters are worked out from both.
  RecomputeThreadDiameters(info);
}

}  // namespace

// Builds the threading window from the record. Number items are initialised before their values
// are written, and the direction titles wait for the radios they read.
void SetUpLatheThreadDialog() {
  constexpr int16_t W = kLatheThreadWindow;
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  const bool fromTool = info.get(kThreadType) == 18;
  if (fromTool) {
    TakeThreadFromTool(info);
    // Stored at once because later steps, such as the lead reset and the final handling of item
    // 33, read the record anew.
    StoreLatheDialogRecord(info);
  }
  RegisterWindowItemHandler(W, WindowItemHandler{StoreThreadItem, LoadThreadItem});
  ResetLatheItems(W);
  for (int16_t item : {18, 20, 48, 51, 35, 8, 54, 57, 65}) InitLatheNumber(W, item);
  for (int16_t item : {12, 26}) InitLatheNumber(W, item, kTKRadDiaNumericEditText);
  for (int16_t item : {77, 68, 16, 22, 14, 24, 45, 38, 42, 91, 96}) InitLatheNumber(W, item);
  for (int16_t item : {8, 12, 14, 16, 18, 20, 22, 24, 26, 35, 38, 42, 45, 48, 51, 54, 57, 65, 68, 77, 91, 96})
    RefreshThreadItem(info, item);
  const int32_t direction = info.get(kDirection);
  // Only two radios stand for four directions: 0 and 2 show radio 1, while 1 and 3 show radio 2.
  InitLatheRadios(W, {1, 2}, SecondPair(direction) ? 2 : 1);
  InitLatheRadios(W, {4, 5}, info.get(kCutSide) == 1 ? 5 : 4);
  InitLatheRadios(W, {6, 7}, info.get(kUseRefAngle) != 0 ? 6 : 7);
  InitLatheRadios(W, {61, 62, 63}, int16_t(60 + info.get(kDepthMode)));
  InitLatheRadios(W, {94, 95}, info.get(kProfileSource) == 1 ? 94 : 95);
  InitLatheCheck(W, 87, info.get(kXSide) != 0);
  InitLatheCheck(W, 10, info.get(kAlternate) != 0);
  InitLatheCheck(W, 73, info.get(kCoolant) != 0);
  InitLatheCheck(W, 75, info.get(kOwnMoves) != 0);
  InitLatheCheck(W, 64, info.get(kFinishPass) != 0);
  InitLatheCheck(W, 72, info.get(kFinishPass) != 0);
  TKSetItemVisible(W, 72, false);
  InitLatheCheck(W, 89, false);
  TKSetItemVisible(W, 89, false);
  InitLatheCheck(W, 90, info.get(kAutoClear) != 0);
  TKEnableItem(W, 90, AutoLatheClearancesOn());
  InitLathePopUp(W, 33, 104, info.get(kThreadType) + 1);
  InitLatheCoolantPopUp(W, 74, info.get(kCoolant));
  TKEnableItem(W, 74, info.get(kCoolant) != 0);
  InitLatheWorkPiecePopUp(W, 85);
  InitLatheText(W, 86, "");
  TKSetItemVisible(W, 86, PartWorkpieceCount() > 1);
  // The material database switch, on while the database's window is open.
  char material[256] = {};
  getlocalresstr(material, 25, 3);
  const LatheDialogHooks& hooks = GetLatheDialogHooks();
  InitLatheTextPict(W, 76, material, 19, hooks.customMaterialState && hooks.customMaterialState());
  InitLatheText(W, 88, "");
  // The direction radios' titles.
  InitLatheText(W, 29, "");
  InitLatheText(W, 30, "");
  TKSetItemVisible(W, 87, XSideChoiceAllowed());
  TKSetItemVisible(W, 88, XSideChoiceAllowed());
  const bool autoClear = AutoLatheClearancesOn() && info.get(kAutoClear) != 0;
  // Check 75 is disabled while automatic clearances apply or the profile source is 1, the value
  // radio 94 stores.
  TKEnableItem(W, 75, !autoClear && info.get(kProfileSource) != 1);
  SetThreadDirectionTitles();
  SetXSideTitle(W, 87, 88);
  // Comes after the refresh loop, which works from the copy read earlier and would put the old
  // lead distances back in items 16 and 22.
  if (gLeadResetFlag) ResetThreadLeadDistances();
  RegisterThreadSyncItems();
  // The type taken from the tool is shown and handled as a pick of the pop-up.
  if (fromTool) OnLatheProcessItem(33);
}

// Builds the drilling window from the record. With keepKind false, the stored cycle is first
// replaced by the one that suits the process tool.
void SetUpLatheDrillDialog(bool keepKind) {
  constexpr int16_t W = kLatheDrillWindow;
  trOpInfo info;
  if (!ReadLatheDialogRecord(info)) return;
  RegisterWindowItemHandler(W, WindowItemHandler{StoreDrillItem, LoadDrillItem});
  ResetLatheItems(W);
  const int32_t side = info.get(kCutSide);
  // Drilling accepts side 3, and side 4 only on a machine that has it. A stored side 0, for
  // example, becomes 3, so the sign rules above meet only these two.
  if (side != 3 && !(side == 4 && the_machine_def.cut_side_4 != 0)) {
    info.set(kCutSide, 3);
    StoreLatheDialogRecord(info);
  }
  if (!keepKind) {
    const int16_t tool = DrillProcessTool();
    int32_t kind = 0;
    if (GetToolType(tool) == 0) {
      const int32_t t = GetMTlType(tool);
      // Tool type 0 with mill type 10 starts with cycle 2 and with mill type 17 with cycle 3.
      // Other tools start with cycle 0.
      kind = t == 10 ? 2 : t == 17 ? 3 : 0;
    }
    info.set(kDrCycle, kind);
    StoreLatheDialogRecord(info);
  }
  for (int16_t item : {25, 28, 31, 34, 37, 40, 43, 48}) InitLatheNumber(W, item);
  for (int16_t item : {10, 12, 18, 64, 66, 70, 68}) InitLatheNumber(W, item);
  // These three items can show computed values, so they get their own test for a change, which
  // allows for the rounding of the display.
  for (int16_t item : {14, 16, 20}) InitLatheNumber(W, item, kTKNumericEditText, nullptr, DrillItemChanged);
  for (int16_t item : {10, 12, 14, 16, 18, 20, 25, 28, 31, 34, 37, 40, 43, 48, 64, 66, 68, 70})
    RefreshDrillItem(info, item);
  char material[256] = {};
  getlocalresstr(material, 25, 3);
  const LatheDialogHooks& hooks = GetLatheDialogHooks();
  InitLatheTextPict(W, 54, material, 19, hooks.customMaterialState && hooks.customMaterialState());
  const int32_t kind = info.get(kDrCycle);
  // Cycles 0 to 5 belong to radios 1 to 6. A higher cycle passes 0 here; cycles 6 to 11 and 14
  // turn on check 7 instead.
  InitLatheRadios(W, {1, 2, 3, 4, 5, 6}, int16_t(kind >= 0 && kind <= 5 ? kind + 1 : 0));
  InitLatheCheck(W, 7, (kind >= 6 && kind <= 11) || kind == 14);
  InitLatheRadios(W, {60, 61}, info.get(kCutSide) == 4 ? 61 : 60);
  TKSetItemVisible(W, 60, false);
  TKSetItemVisible(W, 61, false);
  InitLatheCheck(W, 53, info.get(kOwnMoves) != 0);
  InitLatheCheck(W, 51, info.get(kCoolant) != 0);
  InitLatheCheck(W, 74, info.get(kAutoClear) != 0);
  TKEnableItem(W, 74, AutoLatheClearancesOn());
  const bool further = HasDrillCycles();
  TKSetItemVisible(W, 7, further);
  if (further) InitLatheDrillCyclePopUp(W, 8, kind);
  TKSetItemVisible(W, 75, kind == 14);
  InitLatheCoolantPopUp(W, 52, info.get(kCoolant));
  InitLatheWorkPiecePopUp(W, 72);
  InitLatheText(W, 47, LengthUnitText());
  // As in the other lathe dialogs, the process's own moves cannot be switched while the automatic
  // clearances apply.
  TKEnableItem(W, 53, !(AutoLatheClearancesOn() && info.get(kAutoClear) != 0));
  // The items the cycle and the tool use, as the dialog's hits keep them.
  ApplyLatheDrillCycleRules(kind);
  RefreshLatheDrillItems();
}
