/*
 * Describes, for a hole step that lacks a tool, what tool would fit, and offers to make it. Each
 * report works out limits from the current hole and the preferences, prints them as checker lines
 * and records them as bounds in a ToolRequest. Offer attaches the encoded request to an action
 * line and, under the automatic options, also makes the tool at once. A clicked line comes back
 * through CreateToolFromAction or CreateToolsFromAction, which decode the bytes.
 * InstallToolRequestReports connects ReportMissingTool, which picks the report by step, to the
 * wizard.
 */
#include "ui/wizards/hole/tool_requests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "document/op_services.h"
#include "platform/memory.h"
#include "services/log.h"
#include "tools/classes/tool_types.h"
#include "toolkit/text/wizard_strings.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/hole_wizard_hooks.h"
#include "ui/wizards/hole/step_processes.h"
#include "ui/wizards/hole/step_tools.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int16_t kChecker = kWizardCheckerWindow;
constexpr double kTol = kHoleTol;

// ---- Checker lines ------------------------------------------------------------------------------

// The wizard texts share one result buffer: each is copied before the next is read.
std::string T(int16_t index) { return GetWizardString0(index, nullptr); }
std::string Join(const std::string& a, const std::string& b) { return JoinWithSpaces(nullptr, a.c_str(), b.c_str()); }
std::string Join(const std::string& a, const std::string& b, const std::string& c) {
  return JoinWithSpaces(a.c_str(), b.c_str(), c.c_str());
}

// An unknown relation gives an empty text, so the line still prints with its label and value.
const char* RelationText(int32_t relation) {
  switch (relation) {
    case Equal: return "=";
    case Less: return "<";
    case LessOrEqual: return "<=";
    case Greater: return ">";
    case GreaterOrEqual: return ">=";
    default: return "";
  }
}

void Line(const std::string& text, bool bold = false) { AddCheckerLine(kChecker, text.c_str(), bold ? 1 : 0); }
void Blank() { Line(" "); }

// Text beyond 511 characters is cut off, not written past the buffer.
std::string Format(const char* format, const std::string& s, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, s.c_str(), v);
  return buf;
}

// "label relation value".
void ValueLine(int16_t label, int32_t relation, double value) {
  Line(Format("%s %g", Join(T(label), RelationText(relation)), value));
}

// "lower relation label relation upper".
void RangeLine(double lo, int32_t first, int16_t label, int32_t second, double hi) {
  char buf[512];
  const std::string middle = Join(RelationText(first), T(label), RelationText(second));
  std::snprintf(buf, sizeof buf, "%g %s %g", lo, middle.c_str(), hi);
  Line(buf);
}

// "type = name, name ...".
void TypeLine(std::initializer_list<int16_t> names) {
  // The first name follows the label and an equals sign, and later ones are joined with commas, so
  // the order of the list is the order shown.
  std::string line;
  for (int16_t n : names) line = line.empty() ? Join(T(53), "=", T(n)) : Join(line, ",", T(n));
  Line(line);
}

void Heading(int16_t text) {
  Line(T(text), true);
  Line(T(75));
  Blank();
}

void Separator() {
  Blank();
  Line(T(57));
  Blank();
}

// ---- Requests --------------------------------------------------------------------------------------

ToolRequest Fresh() {
  // Bounds that a report doesn't set keep what InitToolRequest gave them, so each report starts
  // here and not from a bare struct.
  ToolRequest r;
  InitToolRequest(&r);
  return r;
}

void Set(ToolBound* b, int32_t relation, double value) {
  b->relation = relation;
  b->value = value;
}

// The action line with the request's copy, and the tool at once when the offer is automatic.
void Offer(int16_t text, const ToolRequest& r, bool automatic) {
  // The request is encoded at this moment. A report can therefore change the type afterwards and
  // offer the same request again without affecting the earlier line.
  uint8_t bytes[kToolRequestBytes];
  EncodeToolRequest(r, bytes);
  AddCheckerLink(kChecker, T(text).c_str(), CreateToolFromAction, int32_t(sizeof bytes), bytes, 0);
  if (automatic) CreateRequestedTool(r);
}

// A bore's or mill's flutes reach the hole's depth past the diameter, bounded as it is.
void FluteFromDiameter(ToolRequest* r) {
  // Needs the diameter bound to be set first, as it takes over both its relation and its value. A
  // diameter of at least 20 in a hole 30 deep asks for flutes of at least 50 and a length of at
  // least 100.
  Set(&r->fluteLength, r->diameter.relation, r->diameter.value + GetDepth());
  Set(&r->length, GreaterOrEqual, 2 * r->fluteLength.value);
}

// The overall length is at least twice the flute value, even where the flute bound itself is an
// upper limit.
void FluteAndLength(ToolRequest* r, int32_t relation, double flute) {
  Set(&r->fluteLength, relation, flute);
  Set(&r->length, GreaterOrEqual, 2 * flute);
}

bool InchPart() { return QVTools::GetPartUnits() == QVTools::kToolInch; }

// Holds the hole's measures for one report. FD tells whether the drill depth runs to the full
// diameter; Rd and Rh are the diameters a chamfering tool must reach, from the drilled and the
// finished hole.
struct HoleSizes {
  double d, p, cs, ca, Dd, Dp;
  bool FD;
  double Rd, Rh;
};

HoleSizes Sizes() {
  HoleSizes s{};
  s.d = GetDiameter();
  s.p = GetDepth();
  s.cs = GetChamferSize();
  s.ca = GetChamferAngle();
  s.Dd = DrillDiameter();
  s.Dp = DrillDepth();
  s.FD = UsesFullDiameterDepth();
  // The clearance and chamfer size are per side, so both count twice. A drilled diameter of 10
  // with a chamfer of 1 and a clearance of 0.1 gives Rd = 10 + 2 + 0.2 = 12.2.
  const double clearance = 2 * HolePrefs::ChamferClearance();
  s.Rd = s.Dd + 2 * s.cs + clearance;
  s.Rh = s.d + 2 * s.cs + clearance;
  return s;
}

// The depth a point-cutting tool reaches: to the full diameter, or the drill depth as given.
double PointReach(const HoleSizes& s) { return s.FD ? PointDepth(s.Dp, s.Dd, GetTipAngle()) : s.Dp; }

// For a spot face the drill must stay below the drilled diameter; the other kinds need that
// diameter exactly.
void AddDrillDiameterLine(ToolRequest* r, double Dd) {
  if (GetHoleKind() == kSpotFaceHole) {
    ValueLine(52, Less, Dd);
    Set(&r->diameter, Less, Dd);
  } else {
    ValueLine(52, Equal, Dd);
    Set(&r->diameter, Equal, Dd);
  }
}

// The diameter condition of a chamfer block on the bound pair (bound, limit).
void ChamferDiameterCondition(int16_t label, ToolBound* bound, ToolBound* limit, const HoleSizes& s) {
  const int32_t kind = GetHoleKind();
  if (kind == kBoltHole) {
    const int32_t hs = GetHeadStyle();
    const bool counterboreStyle = hs == 1 || hs == 3 || hs == 5 || hs == 6;
    // Inside a counterbore the tool has an upper limit too, because it must fit in the counterbore
    // while still covering the chamfer. Head style 4 gets this range without the HasCounterbore
    // test.
    if (hs == 4 || (counterboreStyle && HasCounterbore())) {
      const double cbd = CounterboreDiameter();
      RangeLine(s.Rh, LessOrEqual, label, LessOrEqual, cbd);
      Set(bound, GreaterOrEqual, s.Rh);
      Set(limit, LessOrEqual, cbd);
      return;
    }
    if (!counterboreStyle && hs != 2 && hs != 7) return;  // a head style the wizard does not know
  }
  ValueLine(label, GreaterOrEqual, s.Rh);
  Set(bound, GreaterOrEqual, s.Rh);
}

// The lower end goes into the diameter and the upper end into diameterLimit, so a later
// FluteFromDiameter works from the lower end.
void BoreRange(ToolRequest* r, double lo, double hi) {
  RangeLine(lo, LessOrEqual, 52, LessOrEqual, hi);
  Set(&r->diameter, GreaterOrEqual, lo);
  Set(&r->diameterLimit, LessOrEqual, hi);
}

void FinishBore(int16_t heading, int32_t type, int16_t name) {
  Heading(heading);
  TypeLine({name});
  ToolRequest r = Fresh();
  r.type = type;
  const double d = GetDiameter();
  ValueLine(52, Equal, d);
  Set(&r.diameter, Equal, d);
  FluteFromDiameter(&r);
  Offer(158, r, true);
  Blank();
}

void SemiBore(int16_t heading, int32_t type, int16_t name, int32_t finishStep) {
  Heading(heading);
  TypeLine({name});
  ToolRequest r = Fresh();
  r.type = type;
  const double d = GetDiameter();
  // If a finish bore follows, this bar leaves stock for it. The range is in order only if
  // allowance A is at least B: with a hole of 20, A at 0.5 and B at 0.2, the bar is 19.5 to 19.8.
  // Without a finish bore it cuts to size.
  if (GetStepWanted(finishStep)) {
    BoreRange(&r, d - BoreAllowance('A'), d - BoreAllowance('B'));
  } else {
    ValueLine(52, Equal, d);
    Set(&r.diameter, Equal, d);
  }
  FluteFromDiameter(&r);
  Offer(158, r, true);
  Blank();
}

// Chooses the bar size by which cuts come after the rough one, since each of them needs stock left
// in the hole.
void RoughBore(int16_t heading, int32_t type, int16_t name, int32_t semiStep, int32_t finishStep, bool millFinish) {
  Heading(heading);
  TypeLine({name});
  ToolRequest r = Fresh();
  r.type = type;
  const double d = GetDiameter();
  const bool finish = GetStepWanted(finishStep) != 0;
  // Only the rough bore leaves stock for a finish mill.
  const bool finishMill = millFinish && GetStepWanted(FinishMillStep) != 0;
  bool offer = true;
  if (GetStepWanted(semiStep)) {
    if (finish) {
      // The semi-finish bar's real diameter, twice its radius, is the base here, so that step
      // needs its tool before this one can be sized.
      const int32_t semiTool = GetStepTool(semiStep);
      if (semiTool > 0) {
        const double e = 2 * GetMTlRad(semiTool);
        BoreRange(&r, e - BoreAllowance('C'), e - BoreAllowance('D'));
      } else {
        // The rough bar is sized from the semi-finish bar, which is not found yet.
        Line(T(81));
        Line(T(138));
        Line(T(82));
        offer = false;
      }
    }
    if (finishMill) {
      // Ahead of a finish mill the base is the largest semi-finish size. With a hole of 20 and
      // allowances B 0.2, C 0.5 and D 0.3, f is 19.8 and the bar is 19.3 to 19.5.
      const double f = d - BoreAllowance('B');
      BoreRange(&r, f - BoreAllowance('C'), f - BoreAllowance('D'));
    }
    if (!finish && !finishMill) BoreRange(&r, d - BoreAllowance('C'), d - BoreAllowance('D'));
  } else if (finish || finishMill) {
    // No semi-finish step lies between, so the rough bar leaves the stock that a semi-finish bar
    // would leave.
    BoreRange(&r, d - BoreAllowance('A'), d - BoreAllowance('B'));
  } else {
    ValueLine(52, Equal, d);
    Set(&r.diameter, Equal, d);
  }
  if (offer) {
    FluteFromDiameter(&r);
    Offer(158, r, true);
  }
  Blank();
}

}  // namespace

// ---- Making the tools ------------------------------------------------------------------------------

void CreateRequestedTool(const ToolRequest& request) {
  const AutoWizOptions o = GetAutoWizOptions();
  if (o.automatic && o.createTools) CreateToolFromRequest(request, true);
}

// Same conditions as CreateRequestedTool, but passes false, for a tool that another one follows
// directly.
void CreateRequestedToolQuiet(const ToolRequest& request) {
  const AutoWizOptions o = GetAutoWizOptions();
  if (o.automatic && o.createTools) CreateToolFromRequest(request, false);
}

namespace {
// The requests an action line carries; 0 (logged) for data shorter than one.
size_t RequestsIn(Handle data, const char* what) {
  // A missing or emptied handle counts as zero bytes, so callers may dereference the data once the
  // result is above zero. The division drops a leftover shorter than a whole request.
  const size_t size = data && *data ? size_t(GetHandleSize(data)) : 0;
  if (size < kToolRequestBytes) {
    KvLogInfo("%s: %zu bytes of action data hold no tool request (%zu bytes each); no tool made", what, size,
              kToolRequestBytes);
    return 0;
  }
  return size / kToolRequestBytes;
}
}  // namespace

void CreateToolFromAction(Handle data) {
  if (RequestsIn(data, "tool request action") == 0) return;
  ToolRequest r;
  // A request that can't be decoded ends the action without making a tool.
  if (!DecodeToolRequest(reinterpret_cast<const uint8_t*>(*data), kToolRequestBytes, &r)) return;
  CreateToolFromRequest(r, r.refreshAfter != 0);
}

void CreateToolsFromAction(Handle data) {
  const size_t n = RequestsIn(data, "tool requests action");
  for (size_t i = 0; i < n; ++i) {
    ToolRequest r;
    // Read again each time: making a tool may move the line's block.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*data) + i * kToolRequestBytes;
    if (!DecodeToolRequest(bytes, kToolRequestBytes, &r)) return;
    // Only the last tool checks the hole page again.
    r.refreshAfter = i + 1 == n ? 1 : 0;
    CreateToolFromRequest(r, r.refreshAfter != 0);
  }
}

// ---- The reports ---------------------------------------------------------------------------------

void ReportSpotTool() {
  CWizHole* hole = CurrentWizHole();
  Heading(98);
  const HoleSizes s = Sizes();
  // Without a current hole the report falls back to the form where the centre drill's body cuts
  // the chamfer.
  const int32_t mode = hole ? SpotMode(*hole) : 1;
  const double tip = s.FD ? GetTipAngle() : 0;
  ToolRequest r = Fresh();
  switch (mode) {
    case 0:  // a centre drill makes the spot alone
      TypeLine({54});
      ValueLine(52, Equal, s.Dd);
      ValueLine(61, GreaterOrEqual, s.Dp);
      if (s.FD) ValueLine(65, Equal, tip);
      r.type = 7;
      Set(&r.diameter, Equal, s.Dd);
      // Flutes cover the drill depth plus one diameter: a diameter of 5 and a depth of 12 ask for
      // at least 17, and a length of at least 34.
      FluteAndLength(&r, GreaterOrEqual, s.Dp + s.Dd);
      if (s.FD) Set(&r.tipAngle, Equal, tip);
      Set(&r.shankDiameter, GreaterOrEqual, s.Dd);
      Offer(158, r, true);
      break;
    case 1: {  // a centre drill whose body makes the chamfer
      // The pilot part must end where the chamfer begins, so the chamfer's depth is taken off the
      // drill depth. The flute bound is therefore an upper limit here.
      const double f = s.Dp - ChamferDepth(s.ca, s.Dd);
      TypeLine({54});
      ValueLine(52, Equal, s.Dd);
      ValueLine(63, GreaterOrEqual, s.Rd);
      ValueLine(61, LessOrEqual, f);
      ValueLine(59, Equal, s.ca);
      if (s.FD) ValueLine(65, Equal, tip);
      r.type = 7;
      Set(&r.diameter, Equal, s.Dd);
      Set(&r.shankDiameter, GreaterOrEqual, s.Rd);
      FluteAndLength(&r, LessOrEqual, f);
      Set(&r.draftAngle, Equal, s.ca);
      if (s.FD) Set(&r.tipAngle, Equal, tip);
      Offer(158, r, true);
      break;
    }
    case 2: {  // a spot drill before the drill
      const double spot = HolePrefs::SpotDrillDiameter();
      TypeLine({56, 54});
      const std::string label = Join(T(52), "=");
      const std::string middle = T(125);
      char buf[512];
      std::snprintf(buf, sizeof buf, "%s %g %s %g", label.c_str(), spot, middle.c_str(), s.Dd);
      Line(buf);
      r.type = 8;
      // With a preferred spot drill of 10, a drill of 12 gets exactly 10, while a drill of 8 needs
      // something below 8.
      if (s.Dd > spot) Set(&r.diameter, Equal, spot);
      else Set(&r.diameter, Less, s.Dd);
      FluteAndLength(&r, GreaterOrEqual, HolePrefs::SpotDepth() + s.Dd);
      Offer(161, r, true);
      Line(T(165));
      // The alternative reuses the spot drill's diameter and flute bounds and adds a shank at
      // least as wide as the drill. It isn't made automatically, so one step does not yield two
      // tools.
      r.type = 7;
      Set(&r.shankDiameter, GreaterOrEqual, s.Dd);
      Offer(162, r, false);
      break;
    }
    default: {  // a spot that also chamfers, before the drill
      const double P = PointReach(s);
      TypeLine({54});
      ValueLine(52, Less, s.Dd);
      ValueLine(63, GreaterOrEqual, s.Rd);
      ValueLine(67, Equal, s.ca);
      Line(Format("(%s) < %g", Join(T(62), " + ", T(61)), s.Dp));
      r.type = 7;
      Set(&r.diameter, Less, s.Dd);
      Set(&r.shankDiameter, GreaterOrEqual, s.Rd);
      Set(&r.draftAngle, Equal, s.ca);
      // Here the flute bound is an upper limit, so the length is set by hand from the drill depth.
      Set(&r.fluteLength, Less, s.Dp);
      Set(&r.length, GreaterOrEqual, 2 * s.Dp);
      Offer(158, r, true);
      Separator();
      TypeLine({56});
      ValueLine(52, GreaterOrEqual, s.Rd);
      ValueLine(65, Equal, 2 * s.ca);
      ValueLine(62, Less, P);
      // The same request: the centre drill's other bounds stay.
      r.type = 8;
      Set(&r.diameter, GreaterOrEqual, s.Rd);
      Set(&r.tipAngle, Equal, 2 * s.ca);
      FluteAndLength(&r, GreaterOrEqual, P + s.Rd);
      Offer(158, r, false);
      break;
    }
  }
  Blank();
}

// Sizes the drill from the drill depth plus the length of its point, and adds a pilot drill when
// the hole is too large to drill in one go.
void ReportDrillTool() {
  Heading(102);
  TypeLine({6});
  const HoleSizes s = Sizes();
  ToolRequest r = Fresh();
  r.type = 6;
  double x;
  if (s.FD) {
    const double tip = GetTipAngle();
    x = ConeLength(tip / 2, s.Dd);
    Set(&r.tipAngle, Equal, tip);
    ValueLine(65, Equal, tip);
  } else {
    x = ConeLength(60, s.Dd);  // a 120-degree point
  }
  // For a depth of 25, a point of 3 and a diameter of 10, c is 28: the line asks for more than 28,
  // while the request wants flutes of at least 38 and a length of at least 76.
  const double c = s.Dp + x;
  FluteAndLength(&r, GreaterOrEqual, s.Dd + c);
  ValueLine(133, Greater, c);
  const double largest = HolePrefs::MaxDrillWithoutPilot();
  // The tolerance lets a drill of exactly the largest size go without a pilot.
  if (largest + kTol > s.Dd) {
    AddDrillDiameterLine(&r, s.Dd);
    Offer(158, r, true);
  } else {
    // A drill of 30 at 40 percent gives a pilot of 12; if the largest drill allowed without a
    // pilot is 10, the pilot is 10.
    const double pilot = std::min(s.Dd * HolePrefs::PilotPercent() / 100, largest);
    Blank();
    Line(T(131), true);
    ValueLine(52, LessOrEqual, pilot);
    Set(&r.diameter, LessOrEqual, pilot);
    // The pilot is made without a refresh because the full-size drill follows below and brings it.
    CreateRequestedToolQuiet(r);
    uint8_t pair[2 * kToolRequestBytes];
    // One action line carries both requests, pilot first, and CreateToolsFromAction makes them in
    // that order. The second differs from the first in its diameter bound alone.
    EncodeToolRequest(r, pair);
    Line(T(132), true);
    AddDrillDiameterLine(&r, s.Dd);
    EncodeToolRequest(r, pair + kToolRequestBytes);
    AddCheckerLink(kChecker, T(185).c_str(), CreateToolsFromAction, int32_t(sizeof pair), pair, 0);
    CreateRequestedTool(r);
  }
  Blank();
}

void ReportChamferTool() {
  Line(T(103), true);
  const HoleSizes s = Sizes();
  if (GetHoleKind() == kBoltHole) {
    const int32_t hs = GetHeadStyle();
    if ((hs == 1 || (hs >= 3 && hs <= 6)) && HasCounterbore() && s.Rd + kTol > CounterboreDiameter()) {
      // The chamfer would be wider than the counterbore it sits in.
      Line(T(150));
      Line(T(151));
      Blank();
      return;
    }
  }
  Line(T(75));
  Blank();
  // The preference names one of the five offers below by number. At most one matches, so automatic
  // mode makes no more than one chamfer tool while all five stay available as lines.
  const int32_t chamferTool = GetAutoWizOptions().chamferTool;
  const double P = PointReach(s);

  ToolRequest r = Fresh();
  TypeLine({58, 56, 6});
  // The first three offers share one request and change just its type, so bounds set here hold for
  // all of them.
  ChamferDiameterCondition(52, &r.diameter, &r.diameterLimit, s);
  ValueLine(62, Less, P);
  ValueLine(65, Equal, 2 * s.ca);
  FluteAndLength(&r, GreaterOrEqual, P + s.Rh);
  Set(&r.tipAngle, Equal, 2 * s.ca);
  r.type = 11;
  Offer(163, r, chamferTool == 1);
  Line(T(165));
  r.type = 8;
  Offer(161, r, chamferTool == 2);
  Line(T(165));
  r.type = 6;
  Offer(164, r, chamferTool == 3);
  Separator();

  // Starts again from an empty request, since the point angle and diameter range above don't apply
  // to a tool that chamfers with its body.
  r = Fresh();
  const double f = P - ChamferDepth(s.ca, s.Dd);
  TypeLine({54});
  // The chamfer condition goes on the shank here, because the body does the cutting; the diameter
  // gets its own limit below the drilled size.
  ChamferDiameterCondition(63, &r.shankDiameter, &r.shankLimit, s);
  ValueLine(60, Less, s.Dd);
  ValueLine(61, Less, f);
  ValueLine(67, Equal, s.ca);
  r.type = 7;
  Set(&r.diameter, Less, s.Dd);
  Set(&r.fluteLength, Less, f);
  Set(&r.length, GreaterOrEqual, 2 * f);
  Set(&r.draftAngle, Equal, s.ca);
  Offer(158, r, chamferTool == 4);
  Separator();

  // In this last form the tool's point cuts the chamfer, so the condition is back on the diameter
  // and the shank just has to be as wide as the drilled hole.
  r = Fresh();
  TypeLine({54});
  ChamferDiameterCondition(60, &r.diameter, &r.diameterLimit, s);
  ValueLine(62, Less, P);
  ValueLine(65, Equal, 2 * s.ca);
  r.type = 7;
  Set(&r.tipAngle, Equal, 2 * s.ca);
  Set(&r.shankDiameter, GreaterOrEqual, s.Dd);
  FluteAndLength(&r, GreaterOrEqual, P + s.Rh);
  Offer(158, r, chamferTool == 5);
  Blank();
}

void ReportTapTool() {
  Heading(105);
  ToolRequest r = Fresh();
  if (GetRigidTap()) {
    TypeLine({104});
    r.type = 17;
  } else {
    TypeLine({7});
    r.type = 10;
  }
  const double major = GetMajorDiameter();
  Line(Format("%s = %g", T(52), major));
  Set(&r.diameter, Equal, major);
  const double pitch = GetPitch();
  Set(&r.pitch, Equal, pitch);
  // Two threads of lead; inch parts give threads per inch.
  const bool inch = InchPart();
  // With 20 threads per inch one turn is 0.05 and the lead 0.1; with a pitch of 1 the lead is 2.
  // An inch pitch of zero gives a turn of 0 instead of a division by zero.
  const double turn = inch ? (pitch > 0 ? 1 / pitch : 0) : pitch;
  Set(&r.leadTip, Equal, 2 * turn > 0 ? 2 * turn : 0);
  // The flutes must cover the thread depth, taken from the second depth, plus one major diameter.
  FluteAndLength(&r, GreaterOrEqual, major + GetSecondDepth());
  Line(Format("%s = %g", T(inch ? 70 : 30), pitch));
  Offer(158, r, true);
  Blank();
}

void ReportRoughReamer() {
  Line(T(101), true);
  Blank();
  Line(T(75));
  Blank();
  TypeLine({55});
  ToolRequest r = Fresh();
  r.type = 12;
  const double d = GetDiameter();
  if (GetStepWanted(ReamStep)) {
    // Stock is per side and counts twice: a hole of 10 with 0.2 at most and 0.1 at least gives 9.6
    // to 9.8.
    const double lo = d - 2 * HolePrefs::ReamStockMost();
    const double hi = d - 2 * HolePrefs::ReamStockLeast();
    const double Dd = DrillDiameter();
    // If the drill already makes a hole wider than the lower end, the reamer must be larger than
    // the drill or it would cut nothing. A drill of 9.7 narrows the range to above 9.7 and up to
    // 9.8.
    if (Dd + kTol > lo) {
      RangeLine(Dd, Less, 52, LessOrEqual, hi);
      Set(&r.diameter, Greater, Dd);
    } else {
      RangeLine(lo, LessOrEqual, 52, LessOrEqual, hi);
      Set(&r.diameter, GreaterOrEqual, lo);
    }
    Set(&r.diameterLimit, LessOrEqual, hi);
  } else {
    ValueLine(52, Equal, d);
    Set(&r.diameter, Equal, d);
  }
  // Uses the value of the diameter bound, which is the lower end if a range was set: 9.6 gives a
  // lead of 1.152.
  Set(&r.leadTip, Equal, 0.12 * r.diameter.value);
  FluteAndLength(&r, GreaterOrEqual, d + GetSecondDepth());
  Offer(158, r, true);
  Blank();
}

void ReportReamer() {
  Heading(100);
  TypeLine({55});
  ToolRequest r = Fresh();
  r.type = 12;
  const double d = GetDiameter();
  ValueLine(52, Equal, d);
  Set(&r.diameter, Equal, d);
  // The flute length follows the second depth here, as in the rough reamer, not the depth that the
  // boring tools use.
  FluteAndLength(&r, GreaterOrEqual, d + GetSecondDepth());
  Offer(158, r, true);
  Blank();
}

void ReportCounterboreTool() {
  Line(T(76), true);
  // A bolt hole without a counterbore gets an explanation and no offer.
  if (GetHoleKind() == kBoltHole && !HasCounterbore()) {
    Line(T(152));
    Line(T(153));
    Blank();
    return;
  }
  Line(T(75));
  Blank();
  TypeLine({111, 68, 74});
  ToolRequest r = Fresh();
  const double cbd = CounterboreDiameter(), cbp = CounterboreDepth();
  ValueLine(52, Equal, cbd);
  Set(&r.diameter, Equal, cbd);
  Line(T(134));
  Line(T(140));
  Set(&r.cornerRadius, Equal, 0.01);
  ValueLine(133, GreaterOrEqual, cbp);
  FluteAndLength(&r, GreaterOrEqual, cbp + cbd);
  // The three offers differ only in type. The preference decides which of them is made
  // automatically, and another value makes none.
  const int32_t choice = GetAutoWizOptions().counterboreTool;
  r.type = 13;
  Offer(186, r, choice == 11);
  Line(T(165));
  r.type = 0;
  Offer(159, r, choice == 12);
  Line(T(165));
  r.type = 1;
  Offer(160, r, choice == 13);
  Blank();
}

void ReportRoughMill() {
  Heading(89);
  TypeLine({74, 68});
  ToolRequest r = Fresh();
  const double Dd = DrillDiameter(), largest = HolePrefs::MaxMillDiameter();
  // The cutter has to go into the drilled hole, so it must be smaller than it. Above the preferred
  // maximum that limit applies instead: with a maximum of 20, a drilled hole of 30 asks for 20 or
  // less and one of 16 for less than 16.
  if (Dd > largest) {
    ValueLine(52, LessOrEqual, largest);
    Set(&r.diameter, LessOrEqual, largest);
  } else {
    ValueLine(52, Less, Dd);
    Set(&r.diameter, Less, Dd);
  }
  Set(&r.cornerRadius, Equal, 0);
  FluteFromDiameter(&r);
  const int32_t choice = GetAutoWizOptions().millTool;
  r.type = 0;
  Offer(159, r, choice == 12);
  Line(T(165));
  r.type = 1;
  Offer(160, r, choice == 13);
  Blank();
}

void ReportFinishMill() {
  Heading(88);
  TypeLine({68});
  ToolRequest r = Fresh();
  r.type = 1;
  // Measured against the hole with allowance A still in it, so the cutter fits before the finish
  // cut. With a hole of 20 and A at 0.5, the limit is below 19.5.
  const double x = GetDiameter() - BoreAllowance('A'), largest = HolePrefs::MaxMillDiameter();
  if (x > largest) {
    ValueLine(52, LessOrEqual, largest);
    Set(&r.diameter, LessOrEqual, largest);
  } else {
    ValueLine(52, Less, x);
    Set(&r.diameter, Less, x);
  }
  Set(&r.cornerRadius, Equal, 0);
  const int32_t rough = GetStepTool(RoughMillStep);
  // Applies when both mill steps share one tool although the preference asks for different ones.
  // The limits are still printed above, but nothing is offered.
  if (HolePrefs::FinishMillDiffers() && rough > 0 && rough == GetStepTool(FinishMillStep)) {
    // The preferences want another cutter than the rough mill's, which is all there is.
    Line(T(97));
    Line(T(96));
    Line(T(139));
    Blank();
    return;
  }
  FluteFromDiameter(&r);
  Offer(158, r, true);
  Blank();
}

void ReportCountersink() {
  Heading(79);
  TypeLine({69});
  ToolRequest r = Fresh();
  r.type = 11;
  const double d = GetDiameter(), cs = GetChamferSize(), ca = GetChamferAngle();
  // Both margins count per side. A hole of 10 with a chamfer of 1, a clearance of 0.1 and an
  // oversize of 2 gives 12.2 to 16, so the oversize must be no smaller than the clearance.
  const double lo = d + 2 * cs + 2 * HolePrefs::ChamferMillClearance();
  const double hi = d + 2 * cs + 2 * HolePrefs::CountersinkOversize();
  RangeLine(lo, LessOrEqual, 52, LessOrEqual, hi);
  Set(&r.diameter, GreaterOrEqual, lo);
  Set(&r.diameterLimit, LessOrEqual, hi);
  ValueLine(65, Equal, 2 * ca);
  Set(&r.tipAngle, Equal, 2 * ca);
  FluteAndLength(&r, GreaterOrEqual, lo + GetDepth());
  Offer(158, r, true);
  Blank();
}

// Works out a tapered cutter whose tip fits in the hole and whose side makes the chamfer.
void ReportChamferMill() {
  Heading(87);
  TypeLine({68});
  ToolRequest r = Fresh();
  r.type = 1;
  const double d = GetDiameter(), cs = GetChamferSize(), ca = GetChamferAngle();
  const double clearance = 2 * HolePrefs::ChamferMillClearance();
  const double t = d - clearance;
  ValueLine(64, Less, t);
  Set(&r.tipDiameter, Less, t);
  ValueLine(67, Equal, ca);
  Set(&r.draftAngle, Equal, ca);
  // The flute covers the chamfer and the clearance, so the cut doesn't run at the very end of the
  // edge.
  const double fl = ConeLength(ca, 2 * cs) + clearance;
  ValueLine(61, Greater, fl);
  Set(&r.fluteLength, Greater, fl);
  // The diameter at the top of the taper: the tip radius plus what the angle adds over the flute,
  // doubled. At 45 degrees, with a flute of 1.2 and a tip of 9.8, D is 2 * (1.2 + 4.9) = 12.2.
  const double D = 2 * (std::tan(ca * M_PI / 180) * fl + t / 2);
  Set(&r.diameter, Equal, D);
  Set(&r.shankDiameter, Equal, D);
  Set(&r.cornerRadius, Equal, 0);
  r.options = 1;  // a tapered cutter
  // A cutter above the preferred maximum gets a text line and no offer; the tolerance still admits
  // one of exactly the maximum.
  if (HolePrefs::MaxMillDiameter() + kTol > D) {
    Offer(158, r, true);
  } else {
    Blank();
    Line(T(166));
  }
  Blank();
}

// Front and back bores share the same code. They differ in texts, tool type and the steps that
// follow, and only the front one takes a later finish mill into account.
void ReportRoughBore() { RoughBore(80, 9, 11, SemiBoreStep, FinishBoreStep, true); }
void ReportSemiBore() { SemiBore(78, 9, 11, FinishBoreStep); }
void ReportFinishBore() { FinishBore(77, 9, 11); }
void ReportRoughBackBore() { RoughBore(83, 16, 13, SemiBackBoreStep, FinishBackBoreStep, false); }
void ReportSemiBackBore() { SemiBore(84, 16, 13, FinishBackBoreStep); }
void ReportFinishBackBore() { FinishBore(85, 16, 13); }

// Entry point for the wizard's hook. The final drill uses the same report as the drill, and a step
// with no report here prints nothing.
void ReportMissingTool(int16_t step) {
  switch (step) {
    case SpotStep: ReportSpotTool(); break;
    case DrillStep:
    case FinalDrillStep: ReportDrillTool(); break;
    case ChamferStep: ReportChamferTool(); break;
    case TapStep: ReportTapTool(); break;
    case RoughReamStep: ReportRoughReamer(); break;
    case ReamStep: ReportReamer(); break;
    case CounterboreStep: ReportCounterboreTool(); break;
    case RoughMillStep: ReportRoughMill(); break;
    case FinishMillStep: ReportFinishMill(); break;
    case RoughBoreStep: ReportRoughBore(); break;
    case CountersinkStep: ReportCountersink(); break;
    case ChamferMillStep: ReportChamferMill(); break;
    case SemiBoreStep: ReportSemiBore(); break;
    case FinishBoreStep: ReportFinishBore(); break;
    case RoughBackBoreStep: ReportRoughBackBore(); break;
    case SemiBackBoreStep: ReportSemiBackBore(); break;
    case FinishBackBoreStep: ReportFinishBackBore(); break;
    default: break;
  }
}

// Both hook sets are read, changed and written back whole, so that hooks installed by others stay
// in place.
void InstallToolRequestReports() {
  HoleWizardHooks hooks = GetHoleWizardHooks();
  hooks.reportMissingTool = ReportMissingTool;
  SetHoleWizardHooks(hooks);
  ToolRequestHooks requests = GetToolRequestHooks();
  // Looks the page's hook up at each call, so one that is set or replaced later is still reached,
  // and an empty one is skipped.
  requests.requestHolePageRefresh = [](int32_t which) {
    if (GetHoleWizardHooks().requestHolePageRefresh) GetHoleWizardHooks().requestHolePageRefresh(which);
  };
  requests.toolListFull = [](const char* text) { AddCheckerLine(kWizardCheckerWindow, text, 0); };
  SetToolRequestHooks(requests);
}
