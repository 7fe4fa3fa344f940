/*
 * Moves values between the tool dialog and the current tool, addressing them by numeric field
 * codes. GetToolFieldForDlg and SetToolFieldFromDlg deal with the codes common to both tool
 * classes and hand the rest to a mill or a lathe switch. A set writes the tool, then tells the
 * dialog which related fields, tiles and tabs to show anew. On mills, diameter, tip diameter and
 * length are tied together by the taper, so RunDependentDims derives one from the others. Which
 * one is derived depends on state in the shared ToolDlgBridge: editOrder, computedField and
 * lastEditedField. The remaining functions translate dialog types and orientation choices to tool
 * codes, replace the tool when its type changes, and copy bounded texts.
 */
#include "tools/part/tool_dialog_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/op_services.h"
#include "tools/catalogue/insert_lists.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_data_tables.h"
#include "tools/part/tool_dialog_records.h"
#include "tools/part/tool_dlg_bridge.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"

using namespace QVTools;

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Declared ahead because SetMillField calls it, while its body stands in a later block of the same
// unnamed namespace.
void RunDependentDims(int32_t tool, int32_t code, bool newEdit);
// Half a unit in the fourth decimal: angles, radii and thread values that differ by no more than
// this count as equal, or as zero.
constexpr double kFieldTol = 0.00005;

// Indexed by dialog type, holding the mill type: dialog type 3 is mill type 23, dialog type 7 is
// mill type 3. The values 0 to 25 each occur once, which makes the search in MillTypeToDialogType
// an exact inverse; a new entry has to keep that and extend the bounds of 25 in both functions.
constexpr int32_t kMillOfDialog[26] = {0, 1, 2, 23, 22, 24, 25, 3, 4, 14, 5, 15, 21,
                                       6, 7, 8, 9, 16, 10, 17, 13, 12, 11, 18, 19, 20};

// tan(b) x c + a for 0 < b < 90 degrees, else a.
double TaperSum(double b, double c, double a) {
  // With b = 45, c = 3 and a = 2 the result is 1 x 3 + 2 = 5. An angle outside the open range adds
  // nothing, which keeps the tangent away from its pole at 90.
  return (b > 0 && b < 90) ? std::tan(b * kDegToRad) * c + a : a;
}

const ToolDlgBridgeHooks& Hooks() { return GetToolDlgBridgeHooks(); }

void Tile(int32_t tool) {
  if (Hooks().refreshToolTile) Hooks().refreshToolTile(tool);
}
void ProcessTabs(int32_t tool) {
  if (Hooks().refreshProcessTabs) Hooks().refreshProcessTabs(tool);
}
void RefreshField(int32_t code) { RefreshToolDlg(kRefreshField, code); }

bool IsFaceMill(const QV_MillTool* m) { return m->GetType() == 4; }
bool IsCounterSink(const QV_MillTool* m) { return m->GetType() == 11; }
// Mill types whose taper is half their tip angle.
bool TipAngleTaper(int32_t type) {
  return type == 6 || type == 7 || type == 8 || type == 10 || type == 15 || type == 17;
}

// A value the dialog shows: asked with 4099, the tool's own value while no dialog answers.
double FromDialog(int32_t code) {
  // Starts at 0 because a field the tool does not have leaves the value untouched; callers then
  // compute with 0 unless the dialog supplies a number.
  double v = 0;
  GetToolFieldForDlg(code, &v);
  SendToolDlg(kToolDlgGetField, code, &v);
  return v;
}
// The address handed over is that of this function's own parameter, so it is valid during the call
// and must not be kept by the receiver.
void PushToDialog(int32_t code, double v) { SendToolDlg(kToolDlgSetField, code, &v); }

bool DialogAllowsRecompute() {
  // Preset to 1, so recomputing is allowed unless the dialog answers the notice with 0.
  int32_t allowed = 1;
  SendToolDlg(kToolDlgNotice, kRefreshMayRecompute, &allowed);
  return allowed != 0;
}

// Keeps the three codes in editOrder with the latest edit first; the one in the last place becomes
// the field to compute. With {46, 85, 48}, an edit of 48 gives {48, 46, 85} and 85 is computed. A
// code not in the list replaces the front entry and leaves the other two in place.
void RecordEdit(ToolDlgBridge& b, const QV_MillTool* m, int32_t code) {
  const int32_t wasComputed = b.computedField;
  int32_t* order = b.editOrder;
  int32_t at = -1;
  for (int32_t i = 0; i < 3; ++i)
    if (order[i] == code) at = i;
  if (at < 0) {
    order[0] = code;
  } else {
    // Runs from the found place down to the front, so each entry is copied before it is
    // overwritten and entries behind that place stay put.
    for (int32_t i = at; i > 0; --i) order[i] = order[i - 1];
    order[0] = code;
  }
  // On type 2 with options on, the tip diameter 48 is held at the front, so the last place goes to
  // one of the other two codes and BallEndMillDims has a diameter or a length to derive.
  if (m->GetType() == 2 && m->GetOptions()) {
    for (int32_t i = 0; i < 3; ++i) {
      if (order[i] != 48) continue;
      for (int32_t j = i; j > 0; --j) order[j] = order[j - 1];
      order[0] = 48;
      break;
    }
  }
  b.computedField = order[2];
  // The user has just typed into the field that was being computed, so another must take over that
  // role, and these cases choose it explicitly. On a type other than 2 with {85, 48, 46}, an edit
  // of 46 hands the role to 48.
  if (code == 46 && wasComputed == 46) {
    b.computedField = m->GetType() == 2 ? 85 : 48;
  } else if (code == 48 && wasComputed == 48) {
    b.computedField = 46;
  } else if (code == 85 && wasComputed == 85) {
    // The taper is half the tip angle for the tip-angle types and type 11, else the draft angle.
    // The length takes over from the diameter only when there is a taper, since deriving a length
    // divides by its tangent; at zero taper the choice from editOrder stands.
    const double taper = TipAngleTaper(m->GetType()) || m->GetType() == 11 ? FromDialog(50) / 2 : FromDialog(47);
    if (std::fabs(taper) > kFieldTol) b.computedField = 46;
  }
}

// Type 2 has two regimes. Without a draft angle, diameter and corner radius are one quantity and
// follow whichever was edited; with one, a cone touches the ball and either the diameter or the
// flute length is solved from the rest.
void BallEndMillDims(QV_MillTool* m, int32_t code, int32_t lastEdited) {
  double r = FromDialog(41);
  double d = FromDialog(85);
  const double a = FromDialog(47);
  if (std::fabs(a) <= kFieldTol) {
    // A corner radius of zero gives no size to work from, so the diameter is taken from the tool
    // instead of collapsing to 0.
    if (std::fabs(r) <= kFieldTol) {
      d = 2 * m->GetRad(false);
    } else if (code == 85) {
      r = d / 2;
      m->SetCornerRad(r);
    } else {
      d = 2 * r;
      m->SetRad(r);
    }
    m->SetRad(d / 2);
    // The field the user last edited is not written back, so the dialog keeps the number as typed
    // there. The caller passes the saved code because it has already set lastEditedField to -1.
    if (lastEdited != 85) PushToDialog(85, d);
    if (lastEdited != 41) PushToDialog(41, r);
    return;
  }
  const double ar = a * kDegToRad;
  if (GetToolDlgBridge().computedField == 85) {
    const double len = FromDialog(46);
    // The ball meets the cone at radius cos(a) r and height r - sin(a) r above the tip; the cone
    // then widens over the remaining length. With a = 30, r = 1 and len = 10: (0.5 + 9) x 0.5774 +
    // 0.8660 = 6.351, so the diameter shown is about 12.70.
    const double half = (std::sin(ar) * r + (len - r)) * std::tan(ar) + std::cos(ar) * r;
    m->SetRad(half);
    PushToDialog(85, 2 * half);
  } else {
    // The same relation solved for the length: a half diameter of 6.351 with a = 30 and r = 1
    // gives 9.5 - 0.5 + 1 = 10. The divisor is not zero here because draft angles within the
    // tolerance returned earlier.
    const double len = (d / 2 - std::cos(ar) * r) / std::tan(ar) - std::sin(ar) * r + r;
    m->SetFluteLen(len);
    PushToDialog(46, len);
  }
}

// The edits of the tip angle and of the taper length keep the diameter and give the tip
// diameter: d = 2 (R - tan(t) L), D = 2 (tan(t) L + d / 2).
double CounterSinkStepS(QV_CounterSink* cs) {
  const double len = FromDialog(100);
  cs->SetTaperLen(len);
  const double R = cs->GetRad(false);
  const double t = cs->GetTipAngle();
  const double d = 2 * (R - ((t > 0 && t < 90) ? std::tan(t * kDegToRad) * len : 0));
  PushToDialog(48, d);
  return 2 * TaperSum(t, len, d / 2);
}

// Takes the code as the dialog sent it, so 100 arrives as 100, while computedField names the same
// taper length 46, the code RunDependentDims books it under. Testing computed against 100 would
// therefore not match that entry.
void CounterSinkDims(QV_CounterSink* cs, int32_t code) {
  const int32_t computed = GetToolDlgBridge().computedField;
  const double d = FromDialog(48);
  const double D = FromDialog(85);
  const double half = cs->GetTipAngle() / 2;
  // Taper length from both diameters: a tip angle of 90 halves to 45, and with D = 10 and d = 2
  // the length is (5 - 1) / 1 = 4. A tip angle of zero or less gives 0 instead of a division by
  // zero.
  const double taper = half > 0 ? (D / 2 - d / 2) / std::tan(half * kDegToRad) : 0;
  if (code == 48) {
    if (computed == 46) {
      cs->SetTaperLen(taper);
      cs->SetRad(D / 2);
    } else {
      cs->SetTipRad(d / 2);
    }
    RefreshField(100);
    RefreshField(85);
  } else if (code == 85) {
    if (computed == 46) {
      cs->SetTaperLen(taper);
      cs->SetRad(D / 2);
      PushToDialog(100, taper);
    }
    RefreshField(100);
    RefreshField(48);
  } else if (code == 50 || code == 100) {
    if (code == 50) {
      double nd = D;
      if (computed == 85) {
        nd = TaperSum(FromDialog(50), FromDialog(100), FromDialog(48));
      } else if (computed == 48) {
        nd = CounterSinkStepS(cs);
      }
      PushToDialog(85, nd);
      RefreshField(100);
      RefreshField(85);
      RefreshField(48);
    }
    if (computed == 85) PushToDialog(85, CounterSinkStepS(cs));
    RefreshField(85);
    RefreshField(48);
  }
}

// Works for the types without a formula set of their own and acts on the computed field alone;
// which field was edited matters only through RecordEdit, which chose computedField beforehand.
void OtherTypeDims(QV_MillTool* m) {
  const int32_t computed = GetToolDlgBridge().computedField;
  if (computed == 48) {
    PushToDialog(48, 2 * m->GetTipRad(false));
  } else if (computed == 46) {
    m->SetTipRad(FromDialog(48) / 2);
    RefreshField(100);
  } else if (computed == 85) {
    // Types listed in TipAngleTaper take half of field 50, the others the draft angle. With 45
    // degrees, length 3 and tip diameter 4 the half diameter is 3 + 2 = 5, and field 85 shows 10.
    const double angle = TipAngleTaper(m->GetType()) ? FromDialog(50) / 2 : FromDialog(47);
    const double half = TaperSum(angle, FromDialog(46), FromDialog(48) / 2);
    m->SetRad(half);
    PushToDialog(85, 2 * half);
    RefreshField(45);
  }
}

// ---- Field table -------------------------------------------------------------------------

// Every set marks the tool data of an open hole wizard as changed first.
void WizardToolChanged() {
  if (Hooks().markWizardToolChanged) Hooks().markWizardToolChanged();
}

// The record carries no type of its own: the field code decides whether it points to an int32_t or
// a double. Caller and switch must agree on that for a code, because these casts check nothing.
int32_t AsInt(const void* record) { return *static_cast<const int32_t*>(record); }
double AsDouble(const void* record) { return *static_cast<const double*>(record); }
void PutInt(void* record, int32_t v) { *static_cast<int32_t*>(record) = v; }
void PutDouble(void* record, double v) { *static_cast<double*>(record) = v; }

// A reamer holds this radius itself, other mills in their options object; where neither applies
// the result is 0, and the dialog shows 0.
double NonCuttingRad(const QV_MillTool* m) {
  if (auto* reamer = dynamic_cast<const QV_Reamer*>(m)) return reamer->GetNonCuttingRad(false);
  auto* nc = dynamic_cast<const QV_NonCuttionOptions*>(m->GetOptionsPtr());
  return nc ? nc->GetNonCuttingRad(false) : 0;
}

// Prefers the shank radius of an advanced shank over the plain radius, and gives 0 for a tool that
// has no shank object.
double AdvancedShankRad(const QV_MillTool* m) {
  const QV_MillShank* s = m->GetShank();
  if (!s) return 0;
  if (auto* adv = dynamic_cast<const QV_MillAdvShank*>(s)) return adv->GetShankRad(false);
  return s->GetRad(false);
}

// The thread value in the part's form: threads per inch in inch parts, a pitch in metric ones.
double PartFormThread(const QV_MillTool* m) {
  return GetPartUnits() == kToolInch ? m->GetTPI() : m->GetPitch();
}

// Fields 53 (pitch) and 54 (threads per inch) of a mill tool.
double ThreadField(const QV_MillTool* m, int32_t code) {
  const double v = PartFormThread(m);
  const bool inchPart = GetPartUnits() == kToolInch;
  // True when the field asked for is not the form the part stores: 53 in an inch part, 54 in a
  // metric one. 20 threads per inch then show as a pitch of 25.4 / 20 = 1.27, and a pitch of 1.27
  // shows as 20.
  const bool convert = (code == 53) == inchPart;
  // A thread value of zero or nearly zero is returned as it is, which avoids dividing by it.
  if (!convert || v <= 1e-10) return v;
  return 25.4 / v;
}

// False means the tool has no such field and the record was left untouched. The tool stores radii
// where the dialog shows diameters, as in 44, 45, 48, 77, 85, 88 and 103: the factor 2 here and
// the halving in SetMillField belong together and must change together.
bool GetMillField(int32_t tool, const QV_MillTool* m, int32_t code, void* record) {
  const int32_t type = m->GetType();
  switch (code) {
    case 1: PutInt(record, m->GetNumFlutes()); return true;
    case 3: PutInt(record, m->GetCRCOffset()); return true;
    case 11: {
      if (type != 7) return false;
      const int32_t index = FindCenterDrillEntry(tool);
      // A drill that matches no entry of the list shows entry 0, so the dialog does not receive a
      // negative index.
      PutInt(record, index < 0 ? 0 : index);
      return true;
    }
    case 12: {
      const int32_t s = m->GetShankType();
      if (s < 0) return false;
      // The dialog lists shank types 1 and 2 in swapped order. Swapping twice restores the value,
      // which is why the setter applies the same mapping.
      PutInt(record, s == 1 ? 2 : (s == 2 ? 1 : 0));
      return true;
    }
    case 13: PutInt(record, m->GetOptions() ? 1 : 0); return true;
    case 38:
    case 39: {
      auto* taper = dynamic_cast<const QV_TaperedShank*>(m->GetShank());
      if (!taper) return false;
      PutDouble(record, code == 38 ? taper->GetTaperAngle() : taper->GetTaperLen(false));
      return true;
    }
    case 40: {
      auto* adv = dynamic_cast<const QV_MillAdvShank*>(m->GetShank());
      if (!adv) return false;
      PutDouble(record, adv->GetNeckLen(false));
      return true;
    }
    case 41: {
      double r = m->GetCornerRad(false);
      // A type 2 tool with neither draft angle nor corner radius shows its full radius: with a
      // radius of 5 the field reads 5, not 0.
      if (type == 2 && std::fabs(m->GetDraftAngle()) <= kFieldTol && std::fabs(r) <= kFieldTol)
        r = m->GetRad(false);
      PutDouble(record, r);
      return true;
    }
    case 42: PutDouble(record, m->GetTopCornerRad(false)); return true;
    case 43: PutDouble(record, m->GetLen(false)); return true;
    case 44: PutDouble(record, 2 * m->GetShankRad(false)); return true;
    case 45: PutDouble(record, 2 * AdvancedShankRad(m)); return true;
    case 46:
    case 52: PutDouble(record, m->GetFluteLen(false)); return true;
    case 47:
    case 79:
    case 86: PutDouble(record, m->GetDraftAngle()); return true;
    case 48: PutDouble(record, 2 * m->GetTipRad(false)); return true;
    case 49: PutDouble(record, 2 * NonCuttingRad(m)); return true;
    case 50:
      if (auto* d = dynamic_cast<const QV_Drill*>(m)) PutDouble(record, d->GetTipAngle());
      else if (auto* h = dynamic_cast<const QV_ThrdMillHalf*>(m)) PutDouble(record, h->GetTipAngle());
      else PutDouble(record, 180);
      return true;
    case 51:
      if (auto* bore = dynamic_cast<const QV_Bore*>(m)) PutDouble(record, bore->GetNonCuttingLen(false));
      else PutDouble(record, m->GetLeadTip(false));
      return true;
    case 53:
    case 54: PutDouble(record, ThreadField(m, code)); return true;
    case 72: PutDouble(record, m->GetStickOutLen(false)); return true;
    case 76:
      if (auto* c = dynamic_cast<const QV_ConvexTipMill*>(m)) PutDouble(record, c->GetConvexRad(false));
      else return false;
      return true;
    case 77:
      if (auto* c = dynamic_cast<const QV_ConvexTipMill*>(m)) PutDouble(record, 2 * c->GetFlatRad(false));
      else return false;
      return true;
    case 78:
      if (auto* b = dynamic_cast<const QV_BarrelMill*>(m)) PutDouble(record, b->GetProfileRad(false));
      else return false;
      return true;
    case 85: PutDouble(record, 2 * m->GetRad(false)); return true;
    case 87:
    case 88:
    case 89:
    case 90: {
      auto* ro = dynamic_cast<const QV_RoundOver*>(m);
      if (!ro) return false;
      const double v = code == 87 ? ro->GetInnerCornerRad(false)
                       : code == 88 ? 2 * ro->GetPilotRad(false)
                       : code == 89 ? ro->GetTipToCornerRadLen(false)
                                    : ro->GetBodyLen(false);
      PutDouble(record, v);
      return true;
    }
    case 91:
      if (auto* r = dynamic_cast<const QV_Reamer*>(m)) PutDouble(record, 2 * r->GetNonCuttingRad(false));
      else return false;
      return true;
    case 99:
      if (auto* c = dynamic_cast<const QV_CenterDrill*>(m)) PutDouble(record, c->GetPilotLen(false));
      else return false;
      return true;
    case 100:
      if (auto* c = dynamic_cast<const QV_CounterSink*>(m)) PutDouble(record, c->GetTaperLen(false));
      else return false;
      return true;
    case 102:
    case 103:
    case 104: {
      auto* f = dynamic_cast<const QV_FaceMill*>(m);
      if (!f) return false;
      PutDouble(record, code == 102 ? f->GetHeadLen(false)
                        : code == 103 ? 2 * f->GetNoseRad(false) : f->GetLeadAngle());
      return true;
    }
    case 105:
      if (type != 19 && type != 20) return false;
      PutDouble(record, 2 * m->GetRad(false));
      return true;
    default:
      return false;
  }
}

// Writes one field, then refreshes what depends on it. A code that does not suit the tool's class
// or type is ignored without a report to the caller.
void SetMillField(int32_t tool, QV_MillTool* m, int32_t code, const void* record) {
  ToolDlgBridge& b = GetToolDlgBridge();
  const int32_t type = m->GetType();
  // Dependent dimensions are worked out only for the field the user edited last. RunDependentDims
  // sets lastEditedField to -1 while it pushes values, so a set coming back from one of those
  // pushes stores its value without starting another round.
  const bool last = b.lastEditedField == code;
  switch (code) {
    case 1: m->SetNumFlutes(AsInt(record)); break;
    case 3:
      // An unchanged offset must not ask for the clearances again, so the comparison comes before
      // the write.
      if (AsInt(record) != m->GetCRCOffset()) {
        m->SetCRCOffset(AsInt(record));
        CallTriggerClearanceRecalc(1);
      }
      break;
    case 11:
      if (type != 7 || !ApplyCenterDrillEntry(AsInt(record), tool)) break;
      // The chosen entry fills several dimensions of the tool at once, hence the list of fields to
      // show anew. A failed ApplyCenterDrillEntry leaves before this and refreshes nothing.
      for (int32_t f : {43, 86, 99, 50, 44, 85}) RefreshField(f);
      Tile(tool);
      break;
    case 12: {
      const int32_t v = AsInt(record);
      const int32_t s = v == 1 ? 2 : (v == 2 ? 1 : 0);
      // Setting the shank type it already has is skipped, which also saves the refresh of the
      // whole dialog.
      if (s == m->GetShankType()) break;
      m->SetShankType(s);
      for (int32_t f : {39, 38, 44, 45, 40}) RefreshField(f);
      RefreshToolDlg(kRefreshAll);
      break;
    }
    case 13: m->SetOptions(AsInt(record) == 1); break;
    case 41:
      m->SetCornerRad(AsDouble(record));
      if (last) RunDependentDims(tool, 41, false);
      // RunDependentDims leaves at once for type 4, so a face mill needs its own refreshes here.
      if (IsFaceMill(m)) {
        RefreshField(85);
        Tile(tool);
        ProcessTabs(tool);
      }
      break;
    case 38:
    case 39:
      // The taper's angle and its length follow each other.
      if (auto* taper = dynamic_cast<QV_TaperedShank*>(m->GetShank())) {
        if (code == 38) taper->SetTaperAngle(AsDouble(record));
        else taper->SetTaperLen(AsDouble(record));
        RefreshField(code == 38 ? 39 : 38);
      }
      break;
    case 40:
      if (auto* adv = dynamic_cast<QV_MillAdvShank*>(m->GetShank())) adv->SetNeckLen(AsDouble(record));
      break;
    case 42: m->SetTopCornerRad(AsDouble(record)); break;
    case 43: m->SetLen(AsDouble(record)); break;
    case 44:
      m->SetShankRad(AsDouble(record) / 2);
      RefreshToolDlg(kRefreshAll);
      break;
    case 45: {
      const double r = AsDouble(record) / 2;
      m->SetShankRad(r);
      // Decides whether the cutting radius follows the shank. Types 0, 1, 2, 13 and 23 follow
      // while their options are off; the others follow when the tool says that shank and flute
      // radius are in step.
      const bool plainType = type == 0 || type == 1 || type == 2 || type == 13 || type == 23;
      if ((plainType && !m->GetOptions()) || (!plainType && m->SyncShankNFluteRad())) {
        m->SetRad(r);
        RefreshToolDlg(kRefreshAll);
      }
      // Booked as an edit of 85, because with both radii in step a new shank diameter is also a
      // new cutting diameter.
      if (m->SyncShankNFluteRad() && last) UpdateDependentDims(tool, 85);
      Tile(tool);
      ProcessTabs(tool);
      break;
    }
    case 46:
      m->SetFluteLen(AsDouble(record));
      if (last) UpdateDependentDims(tool, 46);
      if (IsFaceMill(m)) {
        Tile(tool);
        ProcessTabs(tool);
      }
      break;
    case 47:
    case 79:
    case 86:
      m->SetDraftAngle(AsDouble(record));
      if (code == 47 && last) RunDependentDims(tool, 47, false);
      break;
    case 48:
      // The setter stores no tip diameter itself. The tool receives one from the dependent update,
      // which reads field 48 back from the dialog, and that runs only while 48 is the last edited
      // field.
      if (last) UpdateDependentDims(tool, 48);
      if (IsCounterSink(m)) {
        Tile(tool);
        ProcessTabs(tool);
      }
      break;
    case 49:
      if (auto* reamer = dynamic_cast<QV_Reamer*>(m)) {
        reamer->SetNonCuttingRad(AsDouble(record) / 2);
      } else if (auto* nc = dynamic_cast<QV_NonCuttionOptions*>(m->GetOptionsPtr())) {
        nc->SetNonCuttingRad(AsDouble(record) / 2);
        m->ChangedData();
      }
      break;
    case 50:
      // The half thread mill is tested before the drill and takes the angle unconditionally; a
      // drill takes it only when the tool table reports a status other than 0.
      if (auto* h = dynamic_cast<QV_ThrdMillHalf*>(m)) {
        h->SetTipAngle(AsDouble(record));
      } else if (auto* d = dynamic_cast<QV_Drill*>(m); d && GetToolTableStatus(tool) != 0) {
        d->SetTipAngle(AsDouble(record));
        Tile(tool);
        if (IsCounterSink(m)) UpdateDependentDims(tool, 50);
      }
      break;
    case 51:
      if (auto* bore = dynamic_cast<QV_Bore*>(m)) bore->SetNonCuttingLen(AsDouble(record));
      else m->SetLeadTip(AsDouble(record));
      break;
    case 52: m->SetFluteLen(AsDouble(record)); break;
    case 53:
    case 54: {
      const double v = AsDouble(record);
      // Compared in the form the field shows. A display value rounded to four decimals is thus
      // treated as unchanged and does not overwrite the more exact stored thread.
      if (std::fabs(v - ThreadField(m, code)) <= kFieldTol) break;
      const bool inchPart = GetPartUnits() == kToolInch;
      const bool convert = (code == 53) == inchPart;
      // The getter's conversion run backwards, which is the same division: 1.27 typed as pitch in
      // an inch part is stored as 25.4 / 1.27 = 20 threads per inch. The partner field is then
      // refreshed, since it is computed from the same stored value.
      const double partForm = convert && v > 1e-10 ? 25.4 / v : v;
      if (inchPart) m->SetTPI(partForm);
      else m->SetPitch(partForm);
      RefreshField(code == 53 ? 54 : 53);
      break;
    }
    case 72: m->SetStickOutLen(AsDouble(record)); break;
    case 76:
      if (auto* c = dynamic_cast<QV_ConvexTipMill*>(m)) c->SetConvexRad(AsDouble(record));
      break;
    case 77:
      if (auto* c = dynamic_cast<QV_ConvexTipMill*>(m)) c->SetFlatRad(AsDouble(record) / 2);
      break;
    case 78:
      if (auto* bm = dynamic_cast<QV_BarrelMill*>(m)) bm->SetProfileRad(AsDouble(record));
      break;
    case 85:
      m->SetRad(AsDouble(record) / 2);
      if (last) UpdateDependentDims(tool, 85);
      if (IsFaceMill(m)) RefreshField(103);
      if (m->SyncShankNFluteRad()) {
        RefreshField(85);
        Tile(tool);
      } else {
        Tile(tool);
        ProcessTabs(tool);
      }
      break;
    case 87:
    case 88:
    case 89:
    case 90:
      if (auto* ro = dynamic_cast<QV_RoundOver*>(m)) {
        const double v = AsDouble(record);
        if (code == 87) ro->SetInnerCornerRad(v);
        else if (code == 88) ro->SetPilotRad(v / 2);
        else if (code == 89) ro->SetTipToCornerRadLen(v);
        else ro->SetBodyLen(v);
      }
      break;
    case 91:
      if (auto* r = dynamic_cast<QV_Reamer*>(m)) r->SetNonCuttingRad(AsDouble(record) / 2);
      break;
    case 99:
      if (auto* c = dynamic_cast<QV_CenterDrill*>(m)) c->SetPilotLen(AsDouble(record));
      break;
    case 100:
      if (auto* c = dynamic_cast<QV_CounterSink*>(m)) {
        c->SetTaperLen(AsDouble(record));
        if (last) UpdateDependentDims(tool, 100);
      }
      break;
    case 102:
    case 103:
    case 104:
      if (auto* f = dynamic_cast<QV_FaceMill*>(m)) {
        const double v = AsDouble(record);
        if (code == 102) f->SetHeadLen(v);
        else if (code == 103) f->SetNoseRad(v / 2);
        else f->SetLeadAngle(v);
        // Nose diameter and lead angle cause field 85 and the tile to be shown anew; the head
        // length 102 does not.
        if (code != 102) {
          RefreshField(85);
          Tile(tool);
        }
      }
      break;
    case 105:
      if (type == 19 || type == 20) {
        m->SetRad(AsDouble(record) / 2);
        Tile(tool);
        ProcessTabs(tool);
      }
      break;
    default:
      break;
  }
}

// An angle relative to the turret group's B zero, and back.
double BZero(const QV_MarskTool* t) {
  // Without the hook the zero is 0 and the direction is not reversed, so shown and stored angles
  // are then equal.
  return Hooks().turretGroupBZero ? Hooks().turretGroupBZero(t->GetTG()) : 0;
}
bool ReversedB(const QV_MarskTool* t) {
  return Hooks().turretGroupReversedB && Hooks().turretGroupReversedB(t->GetTG());
}
// With a zero of 90 and a reversed axis, a stored 30 shows as 90 - 30 = 60. ToBZero undoes it in
// the opposite order, 60 - 90 = -30 and then the sign, giving 30 again; both must handle the sign
// alike.
double FromBZero(const QV_MarskTool* t, double angle) { return BZero(t) + (ReversedB(t) ? -angle : angle); }
double ToBZero(const QV_MarskTool* t, double value) {
  const double angle = value - BZero(t);
  return ReversedB(t) ? -angle : angle;
}

// The insert dimension (column 0 to 2 of the insert lists) a lathe field shows, -1 for none.
int32_t InsertColumnOf(const QV_LatheTool* l, int32_t code) {
  switch (code) {
    case 58:
    case 66: return 0;
    case 59:
    case 74: return 1;
    // On type 209 this field is the tool's length and not an insert dimension, so it falls through
    // to the switches of the lathe getter and setter.
    case 64: return l->GetType() == 209 ? -1 : 1;
    case 57:
    case 60:
    case 75: return 2;
    default: return -1;
  }
}
// For types 210 to 212 field 57 is the thickness. Both lathe functions test this before
// InsertColumnOf, which would otherwise claim 57 as column 2.
bool ThicknessKind(const QV_LatheTool* l) { return l->GetType() >= 210 && l->GetType() <= 212; }
// The tip half-angle term of fields 68 and 69.
double TipTerm68(const QV_LatheTool* l) {
  const bool grooving = l->GetType() == 210 || l->GetType() == 211;
  return grooving ? 2 * l->GetTipHalfAngle() : l->GetTipHalfAngle();
}

// The fields whose meaning depends on the tool type are sorted out before the switch, so their
// order matters. As with mills, false means the record was not written.
bool GetLatheField(int32_t tool, const QV_LatheTool* l, int32_t code, void* record) {
  if (code == 57 && ThicknessKind(l)) {
    PutDouble(record, l->GetThickness(false));
    return true;
  }
  if (const int32_t column = InsertColumnOf(l, code); column >= 0) {
    // The column functions take no tool number, so the insert lists have to be pointed at this
    // tool before a value is read or written.
    SetInsertListTool(tool);
    GetLatheToolColumnValue(column, static_cast<double*>(record));
    return true;
  }
  if (code == 68) {
    // Fields 68 and 69 are two views of the insert angle. With an insert angle of 5 and a tip
    // half-angle of 10, types 210 and 211 show 90 - 5 - 20 = 65 and 5, other types 90 - 5 - 10 =
    // 75 and 5 - 10 = -5.
    PutDouble(record, 90 - l->GetInsertAngle() - TipTerm68(l));
    return true;
  }
  if (code == 55 || code == 56) {
    const bool utility = dynamic_cast<const QV_UtilLT*>(l) != nullptr;
    PutDouble(record, !utility ? 0 : code == 55 ? l->GetSize(false) : l->GetLen(false));
    return true;
  }
  if (code == 69) {
    const bool grooving = l->GetType() == 210 || l->GetType() == 211;
    PutDouble(record, grooving ? l->GetInsertAngle() : l->GetInsertAngle() - l->GetTipHalfAngle());
    return true;
  }
  const ToolDlgBridge& b = GetToolDlgBridge();
  const auto* groove = dynamic_cast<const QV_GrooveLT*>(l);
  switch (code) {
    case 3:
    case 31: PutInt(record, l->GetLenOffset()); return true;
    case 13: PutInt(record, (b.latheDBFlag || l->GetIndex() < 0) ? 1 : 0); return true;
    case 28:
      if (!groove) return false;
      PutInt(record, groove->GetUseFullRad() ? 1 : 0);
      return true;
    case 29:
      if (!groove) return false;
      PutInt(record, groove->GetDeflectionComp());
      return true;
    case 30:
      if (!groove) return false;
      PutInt(record, groove->GetUseDeflectionComp() ? 1 : 0);
      return true;
    case 32: PutInt(record, IsLatheToolFlipped(tool) ? 1 : 0); return true;
    case 33: PutInt(record, l->GetCutXPlus() ? 1 : 0); return true;
    case 61:
      if (auto* round = dynamic_cast<const QV_RoundRLT*>(l)) PutDouble(record, round->GetIncludeAngle());
      else PutDouble(record, 90);
      return true;
    case 62:
      if (IsDimensionedTool(l)) return false;
      PutDouble(record, l->GetInsertAngle());
      return true;
    case 63: PutDouble(record, l->GetLen(false)); return true;
    case 64:
      if (l->GetType() != 209) return false;
      PutDouble(record, l->GetLen(false));
      return true;
    case 65: {
      auto* cut = dynamic_cast<const QV_CutOffLT*>(l);
      if (!cut) return false;
      PutDouble(record, (l->GetType() == 212 || l->GetType() == 213) ? 0 : cut->GetFaceAngle());
      return true;
    }
    case 67:
      PutDouble(record, groove ? groove->GetTipLen(false) : 0);
      return true;
    case 70: PutDouble(record, l->GetNotchRamp(false)); return true;
    case 73: PutDouble(record, l->GetSize(false)); return true;
    case 92:
    case 93: {
      auto* thread = dynamic_cast<const QV_ThreadLT*>(l);
      if (!thread) return false;
      PutDouble(record, code == 93 ? thread->GetSize(false)
                        : thread->IsTPIStyle() ? thread->GetTPI() : thread->GetPitch());
      return true;
    }
    case 94:
    case 95:
    case 96: {
      auto* laydown = dynamic_cast<const QV_ThreadLLT*>(l);
      if (!laydown) return false;
      double edge[2] = {};
      laydown->GetThreadEdge(edge, false);
      PutDouble(record, code == 94 ? laydown->GetBaseAngle() : code == 95 ? edge[1] : edge[0]);
      return true;
    }
    case 97: PutDouble(record, FromBZero(l, l->GetBAngle())); return true;
    case 98: PutDouble(record, l->GetBAngle()); return true;
    case 109: PutDouble(record, FromBZero(l, l->GetSetupAngle())); return true;
    case 101: PutInt(record, l->GetITNonStdAttachment() ? 1 : 0); return true;
    case 106: PutDouble(record, l->GetMaxPlungeAngle()); return true;
    case 107: PutDouble(record, l->GetRenderedHolderLen(false)); return true;
    case 108: PutDouble(record, l->GetSetupAngle()); return true;
    default:
      return false;
  }
}

void SetLatheField(int32_t tool, QV_LatheTool* l, int32_t code, const void* record) {
  auto* groove = dynamic_cast<QV_GrooveLT*>(l);
  if (code == 57 && ThicknessKind(l)) {
    l->SetThickness(AsDouble(record));
    return;
  }
  if (const int32_t column = InsertColumnOf(l, code); column >= 0) {
    SetInsertListTool(tool);
    SetLatheToolColumnValue(column, AsDouble(record));
    if (code == 58 || code == 66) Tile(tool);
    return;
  }
  if (code == 55 || code == 56) {
    if (!dynamic_cast<QV_UtilLT*>(l)) return;
    if (code == 55) {
      l->SetSize(AsDouble(record));
      Tile(tool);
    } else {
      l->SetLen(AsDouble(record));
    }
    return;
  }
  if (code == 68 || code == 69) {
    const bool grooving = l->GetType() == 210 || l->GetType() == 211;
    const double v = AsDouble(record);
    // Solves the getter's formula for the insert angle: on type 210 with a half-angle of 10, 65
    // gives back 90 - 65 - 20 = 5. A change to either formula must be made in both functions, or
    // reading and writing a field would shift the angle.
    if (code == 68) l->SetInsertAngle(90 - v - TipTerm68(l));
    else l->SetInsertAngle(grooving ? v : v + l->GetTipHalfAngle());
    // The other view is refreshed because it derives from the same insert angle.
    RefreshField(code == 68 ? 69 : 68);
    RefreshToolDlg(kRefreshLatheGeometry);
    return;
  }
  switch (code) {
    case 3:
    case 31:
      if (AsInt(record) != l->GetLenOffset()) {
        l->SetLenOffset(AsInt(record));
        CallTriggerClearanceRecalc(1);
      }
      break;
    case 13: SetToolDlgOptions(tool, AsInt(record) == 1); break;
    case 28:
      if (groove) {
        groove->SetUseFullRad(AsInt(record) == 1);
        RefreshToolDlg(kRefreshToolChanged);
      }
      break;
    case 29:
      if (groove) groove->SetDeflectionComp(AsInt(record));
      break;
    case 30:
      if (groove) groove->SetUseDeflectionComp(AsInt(record) == 1);
      break;
    case 32: SetLatheToolFlipped(tool, AsInt(record) == 1); break;
    case 33: l->SetCutXPlus(AsInt(record) == 1); break;
    case 61:
      if (auto* round = dynamic_cast<QV_RoundRLT*>(l)) {
        round->SetIncludedAngle(AsDouble(record));
        if (GetToolDlgBridge().holderChoice == 1) RefreshField(68);
      }
      break;
    case 62:
      if (!IsDimensionedTool(l)) l->SetInsertAngle(AsDouble(record));
      break;
    case 63: l->SetLen(AsDouble(record)); break;
    case 64:
      if (l->GetType() == 209) l->SetLen(AsDouble(record));
      break;
    case 65:
      if (auto* cut = dynamic_cast<QV_CutOffLT*>(l)) cut->SetFaceAngle(AsDouble(record));
      break;
    case 67:
      if (groove) groove->SetTipLen(AsDouble(record));
      break;
    case 70: l->SetNotchRamp(AsDouble(record)); break;
    case 73:
      l->SetSize(AsDouble(record));
      if (l->GetType() == 211) Tile(tool);
      break;
    case 92:
    case 93:
      if (auto* thread = dynamic_cast<QV_ThreadLT*>(l)) {
        const double v = AsDouble(record);
        // The style decides where the value goes, as it does in the getter, so a number read from
        // field 92 returns to the member it came from.
        if (code == 93) thread->SetSize(v);
        else if (thread->IsTPIStyle()) thread->SetTPI(v);
        else thread->SetPitch(v);
      }
      break;
    case 94:
    case 95:
    case 96:
      if (auto* laydown = dynamic_cast<QV_ThreadLLT*>(l)) {
        if (code == 94) {
          laydown->SetBaseAngle(AsDouble(record));
          break;
        }
        double edge[2] = {};
        // Both edge values are read first because SetThreadEdge takes the pair; without this,
        // editing one would set the other to 0.
        laydown->GetThreadEdge(edge, false);
        edge[code == 95 ? 1 : 0] = AsDouble(record);
        laydown->SetThreadEdge(edge);
      }
      break;
    case 97:
      // Fields 97 and 98 write the same B angle, one measured from the turret group's zero and one
      // raw, so each set refreshes its counterpart. Fields 109 and 108 do the same for the setup
      // angle.
      l->SetBAngle(ToBZero(l, AsDouble(record)));
      RefreshField(98);
      RefreshToolDlg(kRefreshLatheGeometry);
      break;
    case 98:
      l->SetBAngle(AsDouble(record));
      RefreshField(97);
      RefreshToolDlg(kRefreshLatheGeometry);
      break;
    case 109:
      l->SetSetupAngle(ToBZero(l, AsDouble(record)));
      RefreshField(108);
      break;
    case 101: l->SetITNonStdAttachment(AsInt(record) == 1); break;
    case 106: l->SetMaxPlungeAngle(AsDouble(record)); break;
    case 107: l->SetRenderedHolderLen(AsDouble(record)); break;
    case 108:
      l->SetSetupAngle(AsDouble(record));
      RefreshField(109);
      break;
    default:
      break;
  }
}

}  // namespace

// ---- Class and type ----------------------------------------------------------------------

int32_t DialogTypeToMillType(int32_t dialogType) {
  // A type outside 0 to 25 gives -1, which SetToolDlgClassType takes as a refusal.
  return dialogType >= 0 && dialogType <= 25 ? kMillOfDialog[dialogType] : -1;
}

int32_t MillTypeToDialogType(int32_t millType) {
  for (int32_t d = 0; d <= 25; ++d)
    if (kMillOfDialog[d] == millType) return d;
  // An unknown mill type falls back to the first dialog type, so the dialog has a valid entry to
  // show.
  return 0;
}

int32_t DialogTypeToLatheType(int32_t dialogType) {
  if (dialogType == 1000) return 200;
  if (dialogType == 1001) return 218;
  // A run of 17 types shifted by a constant: 1010 becomes 209 and 1018 becomes 217. Types 200 and
  // 218 lie outside the run and are matched singly above.
  if (dialogType >= 1002 && dialogType <= 1018) return dialogType - 1002 + 201;
  return -1;
}

int32_t LatheTypeToDialogType(int32_t latheType) {
  if (latheType == 218) return 1001;
  if (latheType >= 201 && latheType <= 217) return latheType - 201 + 1002;
  // Takes in type 200 and also serves as the fallback for codes that are not lathe types.
  return 1000;
}

void GetToolDlgClassType(ToolDlgClassType* out) {
  const QV_MarskTool* t = GetTool(GetCurrentToolNumber());
  // Class 0 with type 0 stands when the current tool is missing or belongs to neither class.
  out->toolClass = 0;
  out->dialogType = 0;
  if (const QV_LatheTool* l = GetLatheTool(t)) {
    out->toolClass = 1;
    out->dialogType = LatheTypeToDialogType(l->GetType());
  } else if (const QV_MillTool* m = GetMillTool(t)) {
    out->dialogType = MillTypeToDialogType(m->GetType());
  }
}

// Replaces the current tool by one of another class or type, built with the old one as a source.
// Returns 0 when a new tool was made, and -1 when there is no tool, the type is unknown or already
// set, or the creation fails.
int32_t SetToolDlgClassType(const ToolDlgClassType& in) {
  ToolDlgBridge& b = GetToolDlgBridge();
  const int32_t tool = GetCurrentToolNumber();
  QV_MarskTool* old = GetTool(tool);
  if (!old) return -1;
  const bool toLathe = in.toolClass == 1;
  const int32_t type = toLathe ? DialogTypeToLatheType(in.dialogType) : DialogTypeToMillType(in.dialogType);
  if (type < 0) return -1;
  if (b.holderWindowOpen) {
    const bool classChange = GetToolClass(old) != (toLathe ? kLatheClass : kMillClass);
    // A holder window does not survive a change of class or a move to dialog type 1018, so it is
    // closed through two callbacks before the tool is replaced.
    if (classChange || (toLathe && in.dialogType == 1018)) {
      int32_t data = 0x10000;
      CallToolCallBacks(3, tool, &data);
      data = 0x10001;
      CallToolCallBacks(3, tool, &data);
      b.holderWindowOpen = false;
      b.holderChoice = -1;
    }
  }
  // Evaluated after the closing step, which clears holderWindowOpen, so it is true only for a
  // lathe tool that stays one with its window still open.
  const bool keepWindow = b.holderWindowOpen && toLathe && GetLatheTool(old);
  if (old->GetType() == type) return -1;
  if (!toLathe) b.ResetEditOrder();
  // The choice belongs to the old tool and is set to none during the replacement; it is read again
  // both after a failure and at the end.
  b.holderChoice = -1;
  if (CreateMarskTool(tool, ToolType(type), "", old) != 0) {
    b.holderChoice = GetHolderChoice();
    return -1;
  }
  // Looked up again by number, so the set-up below works on the tool now stored there and not on
  // old.
  if (QV_MillTool* m = GetMillTool(tool)) {
    if (auto* cs = dynamic_cast<QV_CounterSink*>(m)) {
      cs->SetTipRad(0);
      cs->SetRad(cs->GetRad(false));
    }
    if (m->GetOptions()) {
      // Shifts from the back so that nothing is overwritten before it is copied. The former last
      // entry drops out, 48 counts as the latest edit, and the former middle entry becomes the
      // computed field.
      b.editOrder[2] = b.editOrder[1];
      b.editOrder[1] = b.editOrder[0];
      b.editOrder[0] = 48;
    }
    b.computedField = b.editOrder[2];
  } else if (QV_LatheTool* l = GetLatheTool(tool)) {
    if (!IsDimensionedTool(l)) l->SetOrientation(6);
    l->SetCustomHolderOffset(0);
    l->SetCutXPlus(true);
    if (keepWindow) {
      // An open holder window is told about the new tool once orientation, offset and cut
      // direction are set.
      int32_t data = 0x20000;
      CallToolCallBacks(3, tool, &data);
    }
  }
  b.holderChoice = GetHolderChoice();
  return 0;
}

// ---- Orientation choice ------------------------------------------------------------------

namespace {
// Position is the choice in the dialog, value the orientation code: choice 2 is code 1, but code 7
// on a type 217 tool, which offers four orientations.
constexpr int32_t kLatheOrients[8] = {6, 5, 1, 0, 4, 7, 3, 2};
constexpr int32_t kLatheOrients217[4] = {5, 0, 7, 2};
}  // namespace

bool GetToolDlgOrientChoice(int32_t* choice) {
  const int32_t tool = GetCurrentToolNumber();
  if (const QV_MillTool* m = GetMillTool(tool)) {
    *choice = m->GetOrientation();
    return true;
  }
  const QV_LatheTool* l = GetLatheTool(tool);
  if (!l) return false;
  const bool t217 = l->GetType() == 217;
  const int32_t* list = t217 ? kLatheOrients217 : kLatheOrients;
  const int32_t n = t217 ? 4 : 8;
  // If the orientation is not in the list, the choice keeps the caller's value although the result
  // is true, so the caller should set it beforehand.
  for (int32_t i = 0; i < n; ++i)
    if (list[i] == l->GetOrientation()) *choice = i;
  if (GetToolDlgBridgeHooks().updateHolderDefs) GetToolDlgBridgeHooks().updateHolderDefs(tool);
  return true;
}

void SetToolDlgOrientChoice(int32_t choice) {
  const int32_t tool = GetCurrentToolNumber();
  const ToolDlgBridgeHooks& h = GetToolDlgBridgeHooks();
  if (QV_MillTool* m = GetMillTool(tool)) {
    m->SetOrientation(choice);
    if (h.updateHolderDefs) h.updateHolderDefs(tool);
    return;
  }
  QV_LatheTool* l = GetLatheTool(tool);
  if (!l) return;
  const bool t217 = l->GetType() == 217;
  const int32_t n = t217 ? 4 : 8;
  // A choice outside the list counts as the first one, which keeps the array access below in
  // range; type 217 has the shorter list.
  if (choice < 0 || choice >= n) choice = 0;
  const int32_t code = t217 ? kLatheOrients217[choice] : kLatheOrients[choice];
  // Holder type 4 stores two settings that follow from the orientation code: codes 4 to 7 give 1
  // and 2, codes 0 to 3 give 0 and 1. The holder definitions are updated last, when all of this is
  // in place.
  if (l->GetHolderType() == 4) {
    l->SetHolderDataDimType(code > 3 ? 1 : 0);
    l->SetHolderDataCutDir(code > 3 ? 2 : 1);
  }
  l->SetOrientation(code);
  if (h.updateHolderDefs) h.updateHolderDefs(tool);
}

// ---- Requests 4099 and 4100 --------------------------------------------------------------

int64_t GetToolFieldForDlg(int32_t code, void* record) {
  if (!record) return -1;
  const int32_t tool = GetCurrentToolNumber();
  QV_MarskTool* t = GetTool(tool);
  if (!t) return 0;
  switch (code) {
    case 2: PutInt(record, t->GetLenOffset()); return 0;
    case 5: PutInt(record, t->UseID() ? 1 : 0); return 0;
    case 6: PutInt(record, t->GetID()); return 0;
    case 7: {
      const int32_t m = t->GetMaterial();
      // The dialog's material list counts from 0 and puts material 8 at position 6; material 3
      // shows as 2. The setter maps back the same way.
      PutInt(record, m == 8 ? 6 : m - 1);
      return 0;
    }
    case 35: PutInt(record, t->GetUnits() == kToolInch ? 0 : 1); return 0;
    case 36: {
      // A copy the plug-in owns and releases with free().
      const std::wstring text = t->GetComment();
      // Allocated with malloc because the receiver releases it with free; the extra element holds
      // the terminator. If the allocation fails, the record is left untouched.
      auto* copy = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
      if (!copy) return 0;
      for (size_t i = 0; i < text.size(); ++i) copy[i] = char16_t(text[i]);
      copy[text.size()] = 0;
      *static_cast<char16_t**>(record) = copy;
      return 0;
    }
    case 71: PutDouble(record, t->GetSubPos()); return 0;
    default:
      break;
  }
  if (const QV_MillTool* m = GetMillTool(t)) GetMillField(tool, m, code, record);
  else if (const QV_LatheTool* l = GetLatheTool(t)) GetLatheField(tool, l, code, record);
  return 0;
}

// Returns -1 for a null record and 0 otherwise, also when the code does not suit the tool and
// nothing was stored.
int64_t SetToolFieldFromDlg(int32_t code, void* record) {
  if (!record) return -1;
  const int32_t tool = GetCurrentToolNumber();
  QV_MarskTool* t = GetTool(tool);
  if (!t) return 0;
  WizardToolChanged();
  switch (code) {
    case 2:
      // A new offset asks for the lathe clearances to be worked out again.
      if (AsInt(record) != t->GetLenOffset()) {
        t->SetLenOffset(AsInt(record));
        CallTriggerClearanceRecalc(1);
      }
      return 0;
    case 5: {
      const bool on = AsInt(record) == 1;
      if (on == IsToolATC(tool)) return 0;
      // Both offsets are read before SetUseID and written back after it, so switching the use of
      // the ID leaves them as they were whatever that call does to them.
      const int32_t len = t->GetLenOffset();
      QV_MillTool* m = GetMillTool(t);
      const int32_t crc = m ? m->GetCRCOffset() : 0;
      t->SetUseID(on);
      RefreshField(6);
      RefreshToolDlg(kRefreshToolID);
      t->SetLenOffset(len);
      if (m) m->SetCRCOffset(crc);
      Tile(tool);
      return 0;
    }
    case 6:
      if (AsInt(record) != t->GetID()) {
        t->SetID(AsInt(record));
        CallTriggerClearanceRecalc(1);
      }
      // The offset fields are shown anew after an ID entry, even when the number is the same as
      // before.
      RefreshField(3);
      RefreshField(2);
      RefreshField(31);
      Tile(tool);
      return 0;
    case 7: {
      const int32_t v = AsInt(record);
      t->SetMaterial(v == 6 ? 8 : v + 1);
      return 0;
    }
    case 35: {
      const qv_teToolUnits units = AsInt(record) == 0 ? kToolInch : kToolMM;
      // This return matters beyond saving work: the lathe branch toggles latheDBFlag, so passing
      // it with unchanged units would flip the flag wrongly.
      if (units == t->GetUnits()) return 0;
      t->SetUnits(units);
      if (GetLatheTool(t)) {
        RefreshField(72);
        GetToolDlgBridge().latheDBFlag = !GetToolDlgBridge().latheDBFlag;
        RefreshToolDlg(kRefreshToolChanged);
      }
      RefreshToolDlg(kRefreshUnits);
      if (GetToolDlgBridgeHooks().simPreview) {
        GetToolDlgBridgeHooks().simPreview(7, 10, 0);
        GetToolDlgBridgeHooks().simPreview(7, 9, 1);
      }
      return 0;
    }
    case 36: {
      // ToolDlgText limits the length and turns a null text into an empty comment.
      const std::u16string text = ToolDlgText(static_cast<const char16_t*>(record));
      t->SetComment(std::wstring(text.begin(), text.end()));
      return 0;
    }
    case 71:
      t->SetSubPos(AsDouble(record));
      return 0;
    default:
      break;
  }
  if (QV_MillTool* m = GetMillTool(t)) SetMillField(tool, m, code, record);
  else if (QV_LatheTool* l = GetLatheTool(t)) SetLatheField(tool, l, code, record);
  return 0;
}

// ---- Dependent dimensions ----------------------------------------------------------------

namespace {

// code: the field the update is for; newEdit: whether it counts as an edit in the edit order
// (the corner radius, the draft angle and the tip angle recompute without one).
void RunDependentDims(int32_t tool, int32_t code, bool newEdit) {
  QV_MillTool* m = GetMillTool(tool);
  if (!m) return;
  ToolDlgBridge& b = GetToolDlgBridge();
  // A refusal by the dialog ends the update before the edit is recorded, so editOrder and
  // computedField stay unchanged as well.
  if (!DialogAllowsRecompute()) return;
  const int32_t type = m->GetType();
  const int32_t asked = code;
  if (type == 11) {
    // On type 11 these fields do not drive the dimensions. The taper length 100 takes the place of
    // 46 in the edit order, while asked keeps the original code for CounterSinkDims.
    if (code == 41 || code == 45 || code == 46 || code == 47) return;
    if (code == 100) code = 46;
  }
  if (type == 4) return;
  const int32_t saved = b.lastEditedField;
  // Marks that no field is being edited while values are pushed, so that SetMillField does not
  // call back into this function for them.
  b.lastEditedField = -1;
  // Done before the options are checked, so the order of edits is kept up even while options are
  // off and nothing is computed.
  if (newEdit && code != -1) RecordEdit(b, m, code);
  const bool options = m->SupportOptions() && m->GetOptions();
  if ((!options && type != 11) || type == 18) return;
  int32_t permission = 1;
  SendToolDlg(kToolDlgNotice, kRefreshMayRecompute, &permission);
  // This notice and the one after the computation bracket the dialog's update. The first passes
  // null, the second the permission number itself cast to a pointer, so the receiver must not
  // dereference it.
  SendToolDlg(kToolDlgNotice, kRefreshAroundUpdate, nullptr);
  if (type == 2) {
    BallEndMillDims(m, code, saved);
  } else if (auto* cs = dynamic_cast<QV_CounterSink*>(m)) {
    CounterSinkDims(cs, asked);
  } else if (type == 22) {
    // For type 22 nothing is computed here; diameter and flute length are just read again from the
    // tool when the other one changes.
    if (code == 85) RefreshField(46);
    if (code == 46) RefreshField(85);
  } else {
    OtherTypeDims(m);
  }
  SendToolDlg(kToolDlgNotice, kRefreshAroundUpdate, reinterpret_cast<void*>(intptr_t(permission)));
  b.lastEditedField = saved;
}

}  // namespace

// A code of -1 asks for a fresh computation with the present choice of computed field and is not
// recorded as an edit.
void UpdateDependentDims(int32_t tool, int32_t code) { RunDependentDims(tool, code, code != -1); }

void OnToolFieldEdited(int32_t code) {
  ToolDlgBridge& b = GetToolDlgBridge();
  // Set before any update, because the update saves this code to know which field must not be
  // overwritten. Codes not listed below are remembered here without a recomputation.
  b.lastEditedField = code;
  const int32_t tool = GetCurrentToolNumber();
  if (code == 41 || code == 47 || code == 50) {
    RunDependentDims(tool, code, false);
  } else if (code == 45) {
    // The shank diameter is handled as an edit of the cutting diameter 85, as in SetMillField.
    UpdateDependentDims(tool, 85);
  } else if (code == 100 || code == 46 || code == 48 || code == 85) {
    UpdateDependentDims(tool, code);
  }
}

// ---- Texts of the records ----------------------------------------------------------------

std::u16string ToolDlgText(const char16_t* text) {
  std::u16string out;
  if (!text) return out;
  // Stops after kToolDlgTextChars characters, so a record text that fills its buffer without a
  // terminator is not read past its end. The length is tested before the character for that
  // reason.
  for (size_t i = 0; i < kToolDlgTextChars && text[i] != 0; ++i) out.push_back(text[i]);
  return out;
}

void PutToolDlgText(char16_t* out, const std::u16string& text) {
  // One place is kept for the terminator, so longer texts are cut. The output buffer needs room
  // for the copied characters plus one, at most kToolDlgTextChars in total.
  const size_t n = std::min(text.size(), kToolDlgTextChars - 1);
  std::copy(text.begin(), text.begin() + std::ptrdiff_t(n), out);
  out[n] = 0;
}
