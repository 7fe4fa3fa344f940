/*
 * Chooses a tool from the tool list for each wanted step of a hole and writes its number into the
 * hole's stepTool array. MatchStepTools runs one matcher per group of steps; each matcher scans
 * with FindTool, giving it a predicate that accepts tools and usually a comparator that keeps the
 * better of two. These callbacks receive only tool numbers, so the hole and the step reach them
 * through module variables that must be set before a scan. A step without a match is reported
 * through a hook and keeps -1, which later means that no process is made for it.
 */
#include "ui/wizards/hole/step_tools.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/op_services.h"
#include "document/operations.h"
#include "tools/keys/tool_info.h"
#include "tools/part/find_tool.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/hole_wizard_hooks.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr double kTol = kHoleTol;

// The hole and the step the predicates and comparators of one scan look at.
CWizHole* gHole = nullptr;
int32_t gStep = 0;

// Sizes and angles are compared within the tolerance, since computed values seldom agree to the
// last bit.
bool Eq(double a, double b) { return std::fabs(a - b) <= kTol; }
bool Mill(int32_t t) { return GetToolType(t) == 0; }
int32_t Type(int32_t t) { return GetMTlType(t); }
double Dia(int32_t t) { return 2 * GetMTlRad(t); }

CWizHole& H() { return *gHole; }
double Dd() { return DrillDiameter(H()); }
double Dp() { return DrillDepth(H()); }
bool FD() { return UsesFullDiameterDepth(H()); }
double HoleTip() { return H().GetTipAngle(); }
// The width a tool must have to cut the whole chamfer with clearance on both sides: a 0.5 hole
// with a 0.05 chamfer and 0.02 clearance needs 0.64.
double Reach() { return 2 * H().chamferSize + H().diameter + 2 * HolePrefs::ChamferClearance(); }

void Report(int16_t step) {
  if (GetHoleWizardHooks().reportMissingTool) GetHoleWizardHooks().reportMissingTool(step);
}

// ---- Comparators ----------------------------------------------------------------------------------

int32_t LargerDiameter(int32_t c, int32_t b) {
  // In the comparators `c` is the new candidate and `b` the best so far, 0 at the start of a scan.
  // That case must be handled before any data of `b` is read.
  if (b == 0) return c;
  if (Eq(GetMTlRad(c), GetMTlRad(b))) return ToolTieBreak(c, b);
  return GetMTlRad(c) > GetMTlRad(b) ? c : b;
}

int32_t StrictlyLargerDiameter(int32_t c, int32_t b) {
  if (b == 0) return c;
  // Here equal sizes keep the earlier tool, with neither tolerance nor tie break.
  return GetMTlRad(c) > GetMTlRad(b) ? c : b;
}

int32_t LongerFlute(int32_t c, int32_t b) {
  if (b == 0) return c;
  if (Eq(GetMTlFluteLen(c), GetMTlFluteLen(b))) return ToolTieBreak(c, b);
  return GetMTlFluteLen(c) > GetMTlFluteLen(b) ? c : b;
}

int32_t PreferSpotDiameter(int32_t c, int32_t b, bool chamfer) {
  const double spot = HolePrefs::SpotDrillDiameter();
  // The preferred spot diameter counts only when the hole is larger than it and, if `chamfer` is
  // set, when there is no chamfer to cut. If just one of the two tools has that diameter it wins;
  // otherwise the shorter tool does.
  if ((!chamfer || std::fabs(H().chamferSize) <= kTol) && Dd() > spot) {
    const bool cs = Eq(Dia(c), spot), bs = Eq(Dia(b), spot);
    if (cs != bs) return cs ? c : b;
  }
  if (Eq(GetMTlLen(c), GetMTlLen(b))) return ToolTieBreak(c, b);
  return GetMTlLen(c) < GetMTlLen(b) ? c : b;
}

// `first` beats the other of the two spot types.
int32_t SpotTypeFirst(int32_t c, int32_t b, int32_t first, bool chamfer) {
  if (b == 0) return c;
  // Type decides before size, so a tool of the favoured type beats any tool of the other type.
  if (Type(c) != Type(b)) return Type(c) == first ? c : b;
  return PreferSpotDiameter(c, b, chamfer);
}
int32_t SpotDrillFirst(int32_t c, int32_t b) { return SpotTypeFirst(c, b, 8, false); }
int32_t CentreDrillFirst(int32_t c, int32_t b) { return SpotTypeFirst(c, b, 7, true); }

// The better of two types by rank (a larger rank wins), the same type by the tie break.
int32_t ByRank(int32_t c, int32_t b, int32_t (*rank)(int32_t type)) {
  if (b == 0) return c;
  const int32_t rc = rank(Type(c)), rb = rank(Type(b));
  if (rc != rb) return rc > rb ? c : b;
  return ToolTieBreak(c, b);
}
int32_t ChamferRank(int32_t type) { return type == 11 ? 4 : type == 8 ? 3 : type == 7 ? 2 : type == 6 ? 1 : 0; }
int32_t CounterboreRank(int32_t type) { return type == 13 ? 3 : type == 0 ? 2 : type == 1 ? 1 : 0; }
int32_t ChamferOrder(int32_t c, int32_t b) { return ByRank(c, b, ChamferRank); }
int32_t CounterboreOrder(int32_t c, int32_t b) { return ByRank(c, b, CounterboreRank); }

// ---- Spot -----------------------------------------------------------------------------------------

bool TipMatches(int32_t t) { return !FD() || Eq(GetMTlTipAngle(t), HoleTip()); }

bool SpotMode0(int32_t t) {
  // With no drill step this tool makes the entire hole, so it needs the hole's diameter and flutes
  // as long as the hole is deep.
  return Mill(t) && Type(t) == 7 && Eq(Dia(t), Dd()) && GetMTlFluteLen(t) > Dp() - kTol && TipMatches(t);
}
bool SpotMode1(int32_t t) {
  if (!Mill(t) || Type(t) != 7 || !Eq(Dia(t), Dd())) return false;
  const double draft = GetMTlDraftAngle(t);
  // The chamfer is cut by the sloped part above the flutes, so the hole must be deep enough to
  // take the flutes and the chamfer before the tool reaches the bottom.
  return Eq(draft, H().chamferAngle) && Dp() + kTol > ChamferDepth(H(), draft, Dia(t)) + GetMTlFluteLen(t) &&
         TipMatches(t);
}
bool SpotMode2(int32_t t) {
  if (!Mill(t)) return false;
  const double spot = HolePrefs::SpotDrillDiameter(), d = Dia(t);
  // For a hole no larger than the preferred spot diameter, a type 7 tool must be smaller than the
  // hole. A type 8 tool may still have the preferred diameter, even when that is wider than the
  // hole.
  if (Type(t) == 7 && Dd() <= spot + kTol) return d < Dd();
  if (Type(t) == 7 || Type(t) == 8) return Eq(d, spot) || d < Dd();
  return false;
}
bool SpotMode3(int32_t t) {
  if (!Mill(t)) return false;
  const double d = Dia(t);
  if (Type(t) == 7) {
    // A type 7 tool enters the hole with its front and chamfers with the slope up to the shank, so
    // the front must be smaller than the hole and the shank wide enough for the chamfer.
    const double draft = GetMTlDraftAngle(t);
    return Eq(draft, H().chamferAngle) && d < Dd() && 2 * GetMTlShankRad(t) >= Reach() &&
           Dp() > ChamferDepth(H(), draft, d) + GetMTlFluteLen(t);
  }
  if (Type(t) == 8) {
    const double g = GetMTlTipAngle(t) / 2;
    double h = Dp();
    if (FD()) {
      if (!Eq(g, H().chamferAngle)) return false;
      h = Dp() + ConeLength(g / 2, Dd());
    }
    return d >= Reach() && h > ChamferDepth(H(), g, 0);
  }
  return false;
}

bool MatchSpot() {
  int32_t t = 0;
  // The mode picks both predicate and comparator. Modes 0 and 1 want the longest flute because the
  // tool makes the hole; mode 2 favours type 8 and mode 3 type 7.
  switch (SpotMode(H())) {
    case 0: t = FindTool(SpotMode0, LongerFlute); break;
    case 1: t = FindTool(SpotMode1, LongerFlute); break;
    case 2: t = FindTool(SpotMode2, SpotDrillFirst); break;
    default: t = FindTool(SpotMode3, CentreDrillFirst); break;
  }
  if (t <= 0) {
    Report(SpotStep);
    return false;
  }
  H().stepTool[SpotStep] = int16_t(t);
  return true;
}

// ---- Drill ----------------------------------------------------------------------------------------

bool DrillReaches(int32_t t) { return GetMTlLen(t) - ConeLength(GetMTlTipAngle(t) / 2, Dia(t)) > Dp(); }
bool PlainDrill(int32_t t) { return Mill(t) && Type(t) == 6 && Eq(Dia(t), Dd()) && DrillReaches(t); }
bool AngledDrill(int32_t t) { return PlainDrill(t) && Eq(GetMTlTipAngle(t), HoleTip()); }
bool SmallerDrill(int32_t t) { return Mill(t) && Type(t) == 6 && Dia(t) < Dd(); }
bool PilotDrill(int32_t t) {
  // The smaller of two limits: with 0.5 as the largest drill without a pilot, a 1.0 hole and 40
  // percent, the pilot may be at most 0.4.
  const double most = std::min(HolePrefs::MaxDrillWithoutPilot(), Dd() * HolePrefs::PilotPercent() / 100);
  return Mill(t) && Type(t) == 6 && Dia(t) < most + kTol && DrillReaches(t);
}

int32_t DrillTool() {
  switch (H().Kind()) {
    // A spot-faced hole needs no exact drill: the largest one below the drill diameter is taken.
    case kSpotFaceHole: return FindTool(SmallerDrill, LargerDiameter);
    case kBoreThruHole:
    case kBackBoreHole: return FindTool(PlainDrill, ToolTieBreak);
    case kDrillHole:
    case kTapHole:
    case kReamHole:
    case kBoltHole:
    // With a depth to the full diameter the drill's point angle must also match the hole's, or the
    // point would end at another depth.
    case kBoreHole: return FindTool(FD() ? AngledDrill : PlainDrill, ToolTieBreak);
    default: return 0;
  }
}

bool MatchDrill() {
  // Up to the limit one drill does the work. Above it the pilot takes DrillStep and the real drill
  // goes to FinalDrillStep, which is switched on here. Nothing is written unless both are found,
  // so a pilot never stands alone.
  if (Dd() < HolePrefs::MaxDrillWithoutPilot() + kTol) {
    if (const int32_t drill = DrillTool(); drill > 0) {
      H().stepTool[DrillStep] = int16_t(drill);
      return true;
    }
  } else {
    const int32_t pilot = FindTool(PilotDrill, LargerDiameter);
    const int32_t drill = pilot > 0 ? DrillTool() : 0;
    if (pilot > 0 && drill > 0) {
      H().stepTool[DrillStep] = int16_t(pilot);
      H().stepWanted[FinalDrillStep] = 1;
      H().stepTool[FinalDrillStep] = int16_t(drill);
      return true;
    }
  }
  Report(DrillStep);
  return false;
}

// ---- Chamfer --------------------------------------------------------------------------------------

bool ChamferFits(double w) {
  const double wide = 2 * H().chamferSize + H().diameter + 2 * HolePrefs::ChamferClearance() - kTol;
  switch (H().Kind()) {
    case kBoltHole:
      // Inside a counterbore the tool has an upper limit too: it must cover the chamfer and still
      // fit into the counterbore.
      if (HasCounterbore(H())) return w > wide && CounterboreDiameter(H()) > w - kTol;
      return w > wide;
    case kDrillHole:
    case kTapHole:
    case kReamHole:
    case kSpotFaceHole: return w > wide;
    default: return false;
  }
}

double ChamferReach() { return FD() ? PointDepth(H().depth, H().diameter, HoleTip()) : H().depth; }

bool ConeTest(int32_t t) {
  // The tool's angle is the full point angle, while the chamfer angle is measured from the axis,
  // so half of it is compared: a 90 degree point suits a chamfer angle of 45.
  const double angle = GetMTlTipAngle(t) / 2;
  if (!Eq(angle, H().chamferAngle) || !ChamferFits(Dia(t))) return false;
  const double h = Type(t) == 11 ? 2 * GetMTlTipRad(t) : 0;
  // The tip must stay above the bottom of the hole when the chamfer has reached its full width.
  return ChamferReach() > ChamferDepth(H(), angle, h);
}

bool CentreDrillTest(int32_t t) {
  const double angle = GetMTlDraftAngle(t), d = Dia(t);
  // Here the slope between front and shank does the cutting, so the draft angle and the shank
  // diameter are tested and not the point.
  if (!Eq(angle, H().chamferAngle) || !ChamferFits(2 * GetMTlShankRad(t))) return false;
  return H().diameter > d && ChamferReach() > ChamferDepth(H(), angle, d) + GetMTlFluteLen(t);
}

bool ChamferTool(int32_t t) {
  if (!Mill(t)) return false;
  switch (Type(t)) {
    case 6:
    case 8:
    case 11: return ConeTest(t);
    // A type 7 tool may cut with its point or with its slope; either is enough.
    case 7: return ConeTest(t) || CentreDrillTest(t);
    default: return false;
  }
}

bool MatchChamfer() {
  const int32_t t = FindTool(ChamferTool, ChamferOrder);
  if (t <= 0) {
    Report(ChamferStep);
    return false;
  }
  H().stepTool[ChamferStep] = int16_t(t);
  return true;
}

// ---- Tap, ream, counterbore -----------------------------------------------------------------------

bool TapTool(int32_t t) {
  // Rigid and other taps are separate tool types, 17 and 10, so one never stands in for the other
  // even at the same size and pitch.
  const int32_t type = H().GetRigidTap() == 1 ? 17 : 10;
  return Mill(t) && Type(t) == type && Eq(Dia(t), H().GetMajorDiameter()) && Eq(GetMTlThreadPitch(t), H().GetPitch());
}

bool MatchTap() {
  const int32_t t = FindTool(TapTool, ToolTieBreak);
  if (t <= 0) {
    Report(TapStep);
    return false;
  }
  H().stepTool[TapStep] = int16_t(t);
  return true;
}

bool FinishReamer(int32_t t) { return Mill(t) && Type(t) == 12 && Eq(Dia(t), H().diameter); }
bool RoughReamer(int32_t t) {
  if (!Mill(t) || Type(t) != 12) return false;
  // Stock per side: a 0.48 reamer in a 0.5 hole leaves 0.01. That must lie between the two
  // preferences, and the reamer must be larger than the hole's second diameter.
  const double d = Dia(t), s = (H().diameter - d) / 2;
  return HolePrefs::ReamStockLeast() < s + kTol && s < HolePrefs::ReamStockMost() + kTol && H().GetSecondDiameter() < d;
}

bool MatchReam() {
  const bool rough = H().stepWanted[RoughReamStep] != 0, finish = H().stepWanted[ReamStep] != 0;
  if (rough && finish) {
    // Both scans run before anything is returned, so that two missing reamers are both reported
    // and one that was found is kept.
    const int32_t r = FindTool(RoughReamer, ToolTieBreak), f = FindTool(FinishReamer, ToolTieBreak);
    if (r > 0) H().stepTool[RoughReamStep] = int16_t(r);
    else Report(RoughReamStep);
    if (f > 0) H().stepTool[ReamStep] = int16_t(f);
    else Report(ReamStep);
    return r > 0 && f > 0;
  }
  // A single reaming step goes to the final diameter whichever of the two it is, so it takes a
  // finish reamer.
  const int32_t step = rough ? RoughReamStep : ReamStep;
  const int32_t f = FindTool(FinishReamer, ToolTieBreak);
  if (f <= 0) {
    Report(int16_t(step));
    return false;
  }
  H().stepTool[step] = int16_t(f);
  return true;
}

bool CounterboreTool(int32_t t) {
  if (!Mill(t)) return false;
  const int32_t type = Type(t);
  if (type != 0 && type != 1 && type != 13) return false;
  const double d = Dia(t);
  if (std::fabs(GetMTlDraftAngle(t)) > kTol || std::fabs(GetMTlNonCuttingWidth(t)) > kTol) return false;
  // The corner radius must stay below 0.01 or 5 percent of the diameter, whichever is larger:
  // 0.025 for a 0.5 tool, 0.01 for a 0.1 tool.
  if (!(GetMTlCornerRad(t) - kTol < std::max(0.01, 0.05 * d))) return false;
  if (!Eq(d, CounterboreDiameter(H()))) return false;
  const double h = CounterboreDepth(H()) - kTol;
  // For type 13 the whole length must exceed the counterbore's depth, for the mills the flute
  // length.
  return type == 13 ? GetMTlLen(t) > h : GetMTlFluteLen(t) > h;
}

bool MatchCounterbore() {
  const int32_t t = FindTool(CounterboreTool, CounterboreOrder);
  if (t <= 0) {
    Report(CounterboreStep);
    return false;
  }
  H().stepTool[CounterboreStep] = int16_t(t);
  return true;
}

// ---- Bores and milling ----------------------------------------------------------------------------

int32_t gSecondPassType = 9;
double gBoreB = 0, gAllowA = 0, gAllowB = 0;
bool SecondPassBar(int32_t t) {
  const double d = Dia(t);
  // The bar must lie in a window below the finished diameter: for a bore of 1 with A = 0.02 and B
  // = 0.01 that is 0.98 to 0.99.
  return Mill(t) && Type(t) == gSecondPassType && d + kTol > gBoreB - gAllowA && d < gBoreB - gAllowB + kTol;
}

bool BoreFit(int32_t t) {
  CWizHole& hole = H();
  const double d = Dia(t), h = d + kTol, b = hole.diameter;
  const double A = BoreAllowance(hole, 'A'), B = BoreAllowance(hole, 'B'), C = BoreAllowance(hole, 'C'),
               D = BoreAllowance(hole, 'D');
  int32_t R = 0, M = 0, F = 0;
  // R, M and F are the rough, middle and finish step numbers for this kind of hole, so the same
  // rules serve boring and back boring.
  BoreStepSet(hole, &R, &M, &F);
  const bool mOn = hole.stepWanted[13] || hole.stepWanted[16];
  const bool fOn = hole.stepWanted[14] || hole.stepWanted[17];
  const int32_t s = gStep;
  if (s == CountersinkStep) {
    const double inner = 2 * hole.chamferSize + b;
    return inner + 2 * HolePrefs::ChamferMillClearance() < h && d < inner + 2 * HolePrefs::CountersinkOversize() + kTol;
  }
  // The finish step makes the final size, so only a bar of exactly the bore's diameter fits.
  if (s == F) return std::fabs(d - b) <= kTol;
  // With both later passes wanted, the rough bar is measured against the middle bar that the list
  // really offers. If there is none, RoughBoreStep assumes a middle size of bore less B, while the
  // back-bore step finds no fit.
  if (s == R && mOn && fOn) {
    gSecondPassType = R == RoughBoreStep ? 9 : 16;
    gBoreB = b;
    gAllowA = A;
    gAllowB = B;
    const int32_t second = FindTool(SecondPassBar, StrictlyLargerDiameter);
    if (second > 0) {
      const double o = Dia(second);
      return h > o - C && d < o - D + kTol;
    }
    if (R == RoughBoreStep) return h > b - B - C && d < b - B - D + kTol;
    return false;
  }
  if (s == R && mOn) return h > b - C && d < b - D + kTol;
  // Reached by a pass with only the finish after it, or with nothing after it. The first leaves
  // between B and A for the finish; the second must have the bore's own diameter.
  if (s == R || s == M) {
    if (fOn) return h > b - A && d < b - B + kTol;
    return std::fabs(d - b) <= kTol;
  }
  return false;
}

bool BoringTool(int32_t t) {
  if (!Mill(t)) return false;
  // The countersink is cut with a type 11 tool whose full angle is twice the chamfer angle. Other
  // steps need a bar of type 16 for a back bore and 9 for the rest.
  if (gStep == CountersinkStep) {
    if (Type(t) != 11 || !Eq(GetMTlTipAngle(t), 2 * H().chamferAngle)) return false;
  } else if (Type(t) != (H().Kind() == kBackBoreHole ? 16 : 9)) {
    return false;
  }
  // The second-pass scan inside the fit uses the same module state: keep the step.
  const int32_t step = gStep;
  const bool fits = BoreFit(t);
  gStep = step;
  return fits;
}

bool MillingTool(int32_t t) {
  if (!Mill(t)) return false;
  CWizHole& hole = H();
  const int32_t type = Type(t);
  const double draft = GetMTlDraftAngle(t), d = Dia(t), b = hole.diameter;
  switch (gStep) {
    case RoughMillStep:
      if ((type != 0 && type != 1) || std::fabs(draft) > kTol) return false;
      break;
    case FinishMillStep:
      if (type != 1 || std::fabs(draft) > kTol) return false;
      // Reads the tool already chosen for rough milling, so MatchBores must match that step before
      // the finish.
      if (HolePrefs::FinishMillDiffers() && t == hole.stepTool[RoughMillStep]) return false;
      break;
    case ChamferMillStep:
      if (type != 1 || !Eq(draft, hole.chamferAngle)) return false;
      break;
    default: return false;
  }
  if (!(d < HolePrefs::MaxMillDiameter() + kTol)) return false;
  const double cmc = HolePrefs::ChamferMillClearance();
  switch (gStep) {
    // The roughing mill has to enter the drilled hole, so it must be smaller than the drill
    // diameter.
    case RoughMillStep: return d < Dd();
    // The finishing mill must also be smaller than the bore after the A allowance is taken off, so
    // that it has room to circle.
    case FinishMillStep: return d < b - BoreAllowance(hole, 'A');
    default:
      return GetMTlFluteLen(t) > 2 * cmc + ConeLength(draft, 2 * hole.chamferSize) && GetMTlTipRad(t) < b - 2 * cmc;
  }
}

bool MatchBores() {
  int32_t R = 0, M = 0, F = 0;
  BoreStepSet(H(), &R, &M, &F);
  bool ok = true;
  // Rough milling stands before finish milling because the finish may have to be a different tool.
  // A step that finds nothing does not stop the others, so each missing tool is reported.
  for (const int32_t s : {M, R, F, int32_t(CountersinkStep), int32_t(RoughMillStep), int32_t(FinishMillStep),
                          int32_t(ChamferMillStep)}) {
    if (!H().stepWanted[s]) continue;
    gStep = s;
    const bool milling = s == RoughMillStep || s == FinishMillStep || s == ChamferMillStep;
    const int32_t t = FindTool(milling ? MillingTool : BoringTool, ToolTieBreak);
    if (t > 0) {
      H().stepTool[s] = int16_t(t);
    } else {
      Report(int16_t(s));
      ok = false;
    }
  }
  return ok;
}

bool AnyWanted(int32_t from, int32_t to) {
  for (int32_t s = from; s <= to; ++s)
    if (H().stepWanted[s]) return true;
  return false;
}

}  // namespace

int32_t LastOperationTool() {
  // Searches from the highest operation number down, so the first hit is the last operation in
  // status 2. The -1 for an empty list matches no tool number.
  for (int16_t op = 16000; op >= 1; --op)
    if (GetOpStatus(op) == 2) return GetOpTool(op);
  return -1;
}

int32_t ToolTieBreak(int32_t candidate, int32_t best) {
  if (best == 0) return candidate;
  // The higher material number wins; on equal material the tool of the last operation does, which
  // favours a tool already in use. Otherwise the earlier tool stays.
  const int32_t mc = GetMTlMaterial(candidate), mb = GetMTlMaterial(best);
  if (mc != mb) return mc > mb ? candidate : best;
  return candidate == LastOperationTool() ? candidate : best;
}

int32_t SpotMode(CWizHole& hole) {
  const bool w1 = hole.stepWanted[DrillStep] != 0;
  // `alt` means that the spotting tool has no chamfer to cut: a separate step does it, the hole is
  // a bore, or there is no chamfer. A drill step with a chamfer but no chamfer step gives 3; the
  // same hole without a drill step gives 1.
  const bool alt = hole.stepWanted[ChamferStep] != 0 || (hole.Kind() >= kBoreHole && hole.Kind() <= kBackBoreHole) ||
                   std::fabs(hole.chamferSize) <= kTol;
  return w1 ? (alt ? 2 : 3) : (alt ? 0 : 1);
}

bool BoreStepHasTool(CWizHole& hole, int32_t step) {
  gHole = &hole;
  gStep = step;
  // Without a comparator, because only the existence of a tool is asked. The fit still looks at
  // the hole's other wanted steps, so these must be set first.
  return FindTool(BoringTool, nullptr) != 0;
}

bool MillStepHasTool(CWizHole& hole, int32_t step) {
  gHole = &hole;
  gStep = step;
  return FindTool(MillingTool, nullptr) != 0;
}

void SelectStepToolsInList(CWizHole& hole) {
  std::vector<int16_t> tools;
  // A tool used by several steps is passed on once, in step order, and the -1 of unmatched steps
  // is left out.
  for (int16_t t : hole.stepTool)
    if (t > 0 && std::find(tools.begin(), tools.end(), t) == tools.end()) tools.push_back(t);
  const HoleWizardHooks& hooks = GetHoleWizardHooks();
  if (hooks.selectToolsInList) hooks.selectToolsInList(tools.data(), int32_t(tools.size()));
}

int32_t MatchStepTools(CWizHole& hole) {
  CWizHole* const saved = gHole;
  gHole = &hole;
  // Cleared first, so that a step which finds nothing now does not keep a tool from an earlier
  // match.
  for (int16_t& t : hole.stepTool) t = -1;
  int32_t missing = 0;
  const auto wanted = [&](int32_t s) { return hole.stepWanted[s] != 0; };
  if (wanted(SpotStep) && !MatchSpot()) ++missing;
  if (wanted(DrillStep) && !MatchDrill()) ++missing;
  if (wanted(ChamferStep) && !MatchChamfer()) ++missing;
  if (wanted(TapStep) && !MatchTap()) ++missing;
  // The result counts failed groups, not steps: two missing reamers add 1, and so do several
  // missing bore or mill tools.
  if ((wanted(RoughReamStep) || wanted(ReamStep)) && !MatchReam()) ++missing;
  if (wanted(CounterboreStep) && !MatchCounterbore()) ++missing;
  if (AnyWanted(RoughMillStep, FinishBackBoreStep) && !MatchBores()) ++missing;
  SelectStepToolsInList(hole);
  gHole = saved;
  return missing;
}

int32_t MatchCurrentHoleTools() {
  CWizHole* hole = CurrentWizHole();
  // Without a current hole the answer is 0, the same as when no tool is missing.
  return hole ? MatchStepTools(*hole) : 0;
}
