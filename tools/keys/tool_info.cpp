/*
 * Answers questions about a tool given by its number and changes some of its values. ToolOf turns
 * the number into a tool object, and the functions built on it return a neutral value when there
 * is no tool or it has the wrong class. InstallToolInfoServices hands part of these answers to the
 * document's hooks, which have them only after it has run. Orientations and preset points are
 * stored in one frame and shown in another, so their getters and setters run the same frame change
 * in opposite directions.
 */
#include "tools/keys/tool_info.h"

#include <cmath>
#include <cstring>

#include "document/op_services.h"
#include "geometry/attr_lists.h"
#include "geometry/machine_def_seam.h"
#include "services/alerts.h"
#include "services/plugin_registries.h"
#include "tools/archive/tool_archive.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/tool_table.h"

using namespace QVTools;

namespace {

// A Z-Z element below this means the frame turns the tool over.
constexpr double kReversedZZ = -0.99999974;
constexpr double kMMToInch = 0.03937007874015748;

bool IsFormKind(int32_t kind) { return kind == 19 || kind == 20 || kind == 215 || kind == 216; }

bool InUse(int32_t tool) { return GetPartToolStatus(tool) != 0; }

// The tool of a number in use, else null. The store gives no tool for a number whose entry reads
// 0 (nor one outside the table), and the part status reads 0 only then: a form tool without its
// profile reads 1, still in use. So the store's answer is the tool; only a form tool asks the
// part status as well, which looks for the profile and leaves its resource error as before.
QV_MarskTool* ToolOf(int32_t tool) {
  QV_MarskTool* t = GetTool(tool);
  if (t && IsFormKind(t->GetType())) return InUse(tool) ? t : nullptr;
  return t;
}
QV_MillTool* MillOf(int32_t tool) { return GetMillTool(ToolOf(tool)); }
QV_LatheTool* LatheOf(int32_t tool) { return GetLatheTool(ToolOf(tool)); }

template <typename T>
T* KindOf(int32_t tool) {
  // The cast gives null for a missing tool as well as for another class, and a class derived from
  // T also matches.
  return dynamic_cast<T*>(ToolOf(tool));
}

// Both values are the same length: 0.00005 inch times 25.4 is 0.00127 mm.
double PartUnitTolerance() { return GetPartUnits() == kToolInch ? 0.00005 : 0.00127; }

// The half turn about X composed with m: applied first when `first`, else after m.
trMatrix& ComposeHalfTurnX(trMatrix& m, bool first) {
  trMatrix half;
  // 0 and -1 are the sine and cosine of 180 degrees.
  RotationMatrix(half, TPt3d{1, 0, 0}, 0, -1);
  if (first) return ConcatMatrices(m, half);
  // ConcatMatrices leaves its result in the first argument, so this order is built in half and
  // then copied back to m.
  ConcatMatrices(half, m);
  m = half;
  return m;
}

bool Oriented(const trMatrix& m) {
  return std::fabs(m.m[0][0]) > 0.99995 || std::fabs(m.m[1][1]) > 0.99995;
}

bool SingleOrientAt(const QV_MarskTool* t) { return TGToolPosSingleOrient(t->GetTG(), t->GetTGPos()); }

// The document's hooks read tool values through these.
int32_t ToolKindOf(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  return t ? t->GetType() : kNoToolType;
}
double MillRadOf(int32_t tool) {
  const QV_MillTool* m = MillOf(tool);
  return m ? m->GetRad(true) : 0.0;
}
double MillCornerRadOf(int32_t tool) {
  const QV_MillTool* m = MillOf(tool);
  return m ? m->GetCornerRad(true) : 0.0;
}
double MillThreadPitchOf(int32_t tool) {
  const QV_MillTool* m = MillOf(tool);
  if (!m) return 0.0;
  // The meaning changes with the part's units: threads per inch for an inch part, the distance
  // between threads for a metric one. A 1.27 mm pitch corresponds to 20 threads per inch.
  return GetPartUnits() == kToolInch ? m->GetTPI() : m->GetPitch();
}
// A length in part units in the tool's own units.
double InToolUnits(const QV_MarskTool& t, double x) {
  // f is the number of part units in one tool unit. For an inch tool in a metric part f is 25.4,
  // so 12.7 becomes 0.5. A factor of 0 would divide by zero, so x is then kept.
  const double f = ScaleToPartUnits(1.0, t.GetUnits(), true);
  return f != 0 ? x / f : x;
}
// Only the flat end mill (1) and the ball (2) are chosen this way; the tool is made again of the
// new kind at its number, keeping its data.
void SetMillKindOf(int32_t tool, int32_t kind) {
  QV_MillTool* m = MillOf(tool);
  if (!m || (kind != 1 && kind != 2) || m->GetType() == kind) return;
  CreateMarskTool(tool, static_cast<qv_teToolTypes>(kind), "", m);
}
void SetMillRadOf(int32_t tool, double r) {
  if (QV_MillTool* m = MillOf(tool)) m->SetRad(InToolUnits(*m, r));
}
void SetMillCornerRadOf(int32_t tool, double r) {
  if (QV_MillTool* m = MillOf(tool)) m->SetCornerRad(InToolUnits(*m, r));
}
void LatheTipSizeOf(int32_t tool, double* width, double* radius) {
  *width = GetLTlTipWidth(tool);
  *radius = GetLTlTipRad(tool);
}

}  // namespace

// Each hook table is fetched, changed in some fields and stored again, so the fields not named
// here keep what was installed before. Building a fresh table instead would drop them.
void InstallToolInfoServices() {
  // A tool of the part holds its attribute list number in the tool object.
  AttrOwnerHooks owners = GetAttrOwnerHooks();
  owners.toolAttList = [](int32_t tool) { return InUse(tool) ? GetToolAttIndex(tool) : -1; };
  owners.setToolAttList = [](int32_t tool, int32_t n) {
    if (!InUse(tool) || !ToolOf(tool)) return false;
    SetToolAttIndex(tool, n);
    // Reading the number back makes the answer true only when the tool really holds it.
    return GetToolAttIndex(tool) == n;
  };
  SetAttrOwnerHooks(owners);
  OpServiceHooks ops = GetOpServiceHooks();
  ops.getToolKind = &ToolKindOf;
  ops.getLTlType = &LatheKindIndex;
  ops.getMTlRad = &MillRadOf;
  ops.getMTlRadAtZero = [](int32_t tool) { return GetMTlRadAtVal(tool, 0.0); };
  ops.getMTlCornerRad = &MillCornerRadOf;
  ops.getMTlThreadPitch = &MillThreadPitchOf;
  ops.setMTlType = &SetMillKindOf;
  ops.setMTlRad = &SetMillRadOf;
  ops.setMTlCornerRad = &SetMillCornerRadOf;
  ops.getLTlTipSize = &LatheTipSizeOf;
  ops.getToolCRCOffset = &GetToolCRCNum;
  ops.getToolLenOffset = &GetToolLenOffsetNum;
  ops.getLTlCutXPlus = &LatheCutsXPlus;
  SetOpServiceHooks(ops);
}

// ---- Kinds --------------------------------------------------------------------------------------

int32_t GetMTlType(int32_t tool) {
  // Kinds 0 to 18 and 22 stand for themselves, and every other mill kind is folded into 19. A mill
  // of kind 25 therefore reads 19 here, while GetMTlTypeChecked still gives 25.
  const QV_MillTool* m = MillOf(tool);
  if (!m) return -1;
  const int32_t kind = m->GetType();
  if ((kind >= 0 && kind <= 18) || kind == 22) return kind;
  return 19;
}

int32_t MillKindOfIndex(int32_t index) {
  // Index 19 returns kind 19, so a kind that GetMTlType folded into 19 does not come back from its
  // index.
  if ((index >= 0 && index <= 19) || index == 22) return index;
  return -1;
}

int32_t LatheKindIndex(int32_t tool) {
  const QV_LatheTool* l = LatheOf(tool);
  if (!l) return -1;
  const int32_t kind = l->GetType();
  // Kind 210 gives 10 and kind 217 gives 16. Index 15 collects the remaining kinds, 215 and 216
  // among them.
  if (kind >= 200 && kind <= 214) return kind - 200;
  if (kind == 217) return 16;
  return 15;
}

int32_t LatheKindOfIndex(int32_t index) {
  // Index 10 gives 210 again, but index 15 gives 215, so a tool of kind 216 does not survive the
  // round trip.
  if (index >= 0 && index <= 15) return 200 + index;
  if (index == 16) return 217;
  return kNoToolType;
}

int32_t GetMTlTypeChecked(int32_t tool) {
  const QV_MillTool* m = MillOf(tool);
  return m ? int32_t(m->GetType()) : kNoToolType;
}

int32_t GetLTlTypeChecked(int32_t tool) {
  const QV_LatheTool* l = LatheOf(tool);
  return l ? int32_t(l->GetType()) : kNoToolType;
}

bool IsDimensionedTool(const QV_MarskTool* tool) {
  return tool && !IsFormKind(tool->GetType());
}
bool IsDimensionedToolNum(int32_t tool) { return IsDimensionedTool(ToolOf(tool)); }

bool UsesProfileShape(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  // A number without a tool counts as profile-shaped, while IsDimensionedToolNum gives false for
  // it.
  if (!t) return true;
  if (const QV_LatheTool* l = GetLatheTool(t)) {
    return IsFormKind(l->GetType());
  }
  // This is wider than the form kinds: a mill of kind 25 reads 19 and uses its profile, although
  // IsDimensionedTool also accepts it. The two tests are not opposites.
  return GetMTlType(tool) == 19;
}

// ---- Identity and placement ---------------------------------------------------------------------

int32_t GetToolMaterial(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  return t ? t->GetMaterial() : 0;
}

namespace {
// A tool that uses its id and has none takes its number.
void SettleUnsetID(QV_MarskTool* t, int32_t tool) {
  if (t->UseID() && t->Record().tool_id == -1) t->SetID(tool);
}
}  // namespace

int32_t GetToolLenOffsetNum(int32_t tool) {
  QV_MarskTool* t = ToolOf(tool);
  if (!t || tool < 1) return 0;
  // A read can change the tool here, because a missing id is filled in before the offset is asked
  // for.
  SettleUnsetID(t, tool);
  return t->GetLenOffset();
}

int32_t GetToolID(int32_t tool) {
  QV_MarskTool* t = ToolOf(tool);
  if (!t) return 0;
  // Unlike the length offset query, this fills in a missing id even for a tool that does not use
  // one.
  if (t->Record().tool_id == -1) t->SetID(tool);
  return t->GetID();
}

bool IsToolATC(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  return t && t->UseID();
}

int32_t ToolPlaneFit(int32_t tool) { return GetToolTurningPlaneFlag(tool); }

int32_t GetToolTGPos(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  return t ? t->GetTGPos() : 0;
}

int32_t GetToolCRCNum(int32_t tool) {
  if (tool < 1) return 0;
  // Mills have an offset number of their own. Other tools share their length offset number, with a
  // negative one reported as 0.
  if (const QV_MillTool* m = MillOf(tool)) return m->GetCRCOffset();
  const int32_t len = GetToolLenOffsetNum(tool);
  return len < 0 ? 0 : len;
}

double GetToolHolderID(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  return t ? t->GetHolderID() : -1.0;
}

double GetMTlHolderID(int32_t tool) {
  const QV_MillTool* m = MillOf(tool);
  return m ? m->GetHolderID() : -1.0;
}

int32_t GetToolAttIndex(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  return t ? t->GetAttIndex() : -1;
}

void SetToolAttIndex(int32_t tool, int32_t index) {
  if (QV_MarskTool* t = ToolOf(tool)) t->SetAttIndex(index);
}

// The offset counts for lathe holder types other than 2 and 4 and for mill holder types other than
// 2; otherwise it is 0. It is read with false, like the stick-out length ToolRefOffset adds it to,
// so the two can be summed.
double GetToolHolderOffset(const QV_MarskTool* tool) {
  if (!tool) return 0;
  bool counts = false;
  if (const QV_LatheTool* l = GetLatheTool(tool)) {
    counts = l->GetHolderType() != 2 && l->GetHolderType() != 4;
  } else if (const QV_MillTool* m = GetMillTool(tool)) {
    counts = m->GetHolderType() != 2;
  }
  return counts ? tool->GetCustomHolderOffset(false) : 0;
}

void SetToolHolderOffset(int32_t tool, double x) {
  if (QV_MarskTool* t = ToolOf(tool)) t->SetCustomHolderOffset(x);
}

bool ToolUsesSubPos(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  if (!t || !t->GetUseSubPos()) return false;
  // A tool that is not a mill is asked the lathe question.
  const bool mill = GetMillTool(t) != nullptr;
  return mill ? TGPosAllowsMillSubPos(t->GetTG(), t->GetTGPos())
              : TGPosAllowsLatheSubPos(t->GetTG(), t->GetTGPos());
}

double GetToolSubPos(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  return t ? t->GetSubPos() : 0;
}

bool ToolPosInTGRange(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  if (!t || !TGExists(t->GetTG())) return false;
  // The position is taken straight from the record and both ends of the group's range are allowed.
  // A tool whose group does not exist is out of range.
  const int32_t pos = t->Record().toolgroup_pos;
  return pos >= GetTGMinToolPos(t->GetTG()) && pos <= GetTGMaxToolPos(t->GetTG());
}

bool ToolPosOnPositiveSide(int32_t tool, int32_t wp) {
  const TPt3d origin = GetToolPosOriginInWP(tool, wp);
  trMatrix plane;
  GetCuttingPlaneToWPMatrix(tool, wp, plane);
  const TPt3d xAxis{plane.m[0][0], plane.m[1][0], plane.m[2][0]};
  // The first column of the matrix is the plane's X axis, so the product is the signed distance
  // along it. The tolerance puts a position on the centre line on the positive side: -0.00003 in
  // an inch part is above -0.00005 and passes.
  return Dot(origin, xAxis) > -PartUnitTolerance();
}

bool TGHasXYAxis(int32_t tg) { return TGSupportsSetupAngle(tg); }
bool TGReachesXYAxis(int32_t tg) { return TGSupportsBAngle(tg); }

bool ToolReachesXYAxis(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  return t && TGReachesXYAxis(t->GetTG());
}

bool ToolHasDeflectOffset(int32_t tool) {
  const QV_GrooveLT* g = KindOf<QV_GrooveLT>(tool);
  return g && g->GetUseDeflectionComp();
}

int32_t GetToolDeflectOffset(int32_t tool) {
  const QV_GrooveLT* g = KindOf<QV_GrooveLT>(tool);
  return g ? g->GetDeflectionComp() : 0;
}

bool GetDeflectionOffset(int32_t tool, int32_t* number) {
  const bool on = ToolHasDeflectOffset(tool);
  // A number stored in the tool is reported as 0 while its compensation is switched off.
  if (number) *number = on ? GetToolDeflectOffset(tool) : 0;
  return on;
}

// Without combine the first matching number is the answer. With it the matches are folded in
// ascending order from 0: tools 3 and 7 with a combine that returns the larger give 3, then 7.
// Without a match the answer is 0, a number the loop never tests.
int32_t FindToolBy(bool (*test)(int32_t), int32_t (*combine)(int32_t, int32_t)) {
  int32_t acc = 0;
  for (int32_t n = 1; n < kToolTableEntries; ++n) {
    // Status 2 is required, so a form tool without its profile, which reads 1, is passed over
    // although ToolOf still returns it.
    if (GetPartToolStatus(n) != 2 || (test && !test(n))) continue;
    if (!combine) return n;
    acc = combine(n, acc);
  }
  return acc;
}

// ---- Mill values --------------------------------------------------------------------------------

int32_t GetMTlSpindleDir(int32_t tool) {
  const QV_MillTool* m = MillOf(tool);
  return m ? m->GetSpindleDir() : 0;
}

double GetMTlLeadTip(int32_t tool) {
  // The boring tool has to be asked first: it is a mill as well, and the general answer below
  // would hide its own length.
  if (const QV_Bore* b = KindOf<QV_Bore>(tool)) return b->GetNonCuttingLen(true);
  const QV_MillTool* m = MillOf(tool);
  return m ? m->GetLeadTip(true) : 0;
}

double GetMTlNonCuttingWidth(int32_t tool) {
  const QV_MillTool* m = MillOf(tool);
  if (!m) return 0;
  const auto* options = dynamic_cast<const QV_NonCuttionOptions*>(m->GetOptionsPtr());
  // The options hold a radius and the caller gets a width, hence the doubling. Tools with another
  // kind of options answer 0.
  return options ? 2 * options->GetNonCuttingRad(true) : 0;
}

int32_t GetMTlMaterial(int32_t tool) { return MillOf(tool) ? GetToolMaterial(tool) : 0; }

double GetMTlLen(int32_t tool) {
  const QV_MillTool* m = MillOf(tool);
  return m ? m->GetLen(true) : 0;
}

double GetMTlFluteLen(int32_t tool) {
  if (const QV_CenterDrill* c = KindOf<QV_CenterDrill>(tool)) return c->GetPilotLen(true);
  const QV_MillTool* m = MillOf(tool);
  return m ? m->GetFluteLen(true) : 0;
}

double GetMTlShankRad(int32_t tool) {
  const QV_MillTool* m = MillOf(tool);
  return m ? m->GetShankRad(true) : 0;
}

double GetMTlDraftAngle(int32_t tool) {
  const QV_MillTool* m = MillOf(tool);
  return m ? m->GetDraftAngle() : 0;
}

double GetMTlTipAngle(int32_t tool) {
  if (const QV_Drill* d = KindOf<QV_Drill>(tool)) return d->GetTipAngle();
  if (const QV_ThrdMillHalf* h = KindOf<QV_ThrdMillHalf>(tool)) return h->GetTipAngle();
  // A mill without a tip angle of its own counts as flat, 180 degrees; 0 means there is no mill at
  // this number.
  return MillOf(tool) ? 180.0 : 0.0;
}

double GetMTlTipRad(int32_t tool) {
  const QV_MillTool* m = MillOf(tool);
  return m ? m->GetTipRad(true) : 0;
}

double GetMTlRadAtVal(int32_t tool, double z) {
  const QV_MillTool* m = MillOf(tool);
  if (!m) return 0;
  const int32_t kind = m->GetType();
  if (kind == 18 || kind == 19 || kind == 20 || kind == 25) {
    // These kinds answer from their profile cell, which the tool shape paths build; without a
    // readable profile the answer is the cutting radius.
    return m->GetRad(true);
  }
  return m->GetRadAtVal(z);
}

bool GetLollipopDims(int32_t tool, double dims[8], std::string* text) {
  const QV_Lollipop* l = KindOf<QV_Lollipop>(tool);
  if (!l || l->GetShankType() != 1) return false;
  // The text is filled before dims is checked, so a caller can ask for the comment alone.
  if (text) *text = ToolTextToUtf8(l->GetComment());
  if (!dims) return true;
  const double r = l->GetRad(false);
  const auto* shank = dynamic_cast<const QV_MillAdvShank*>(l->GetShank());
  const double s = shank ? shank->GetNeckRad(false) : 0;
  const double len = l->GetLen(false);
  const double shankLen = l->GetShankLen(false);
  const double fluteLen = l->GetFluteLen(false);
  // The height of the ball from its lowest point to where the neck enters it. A ball radius of 5
  // and a neck radius of 3 give 5 + 4 = 9. When the neck is at least as wide as the ball the root
  // would fail or vanish, and the full diameter is used.
  const double neckLen = r > s ? r + std::sqrt(r * r - s * s) : 2 * r;
  dims[0] = dims[1] = dims[2] = 2 * r;
  dims[3] = len;
  dims[4] = shankLen;
  dims[5] = fluteLen;
  dims[6] = neckLen;
  // What is left of the whole length. With a length of 100, a shank of 40, flutes of 20 and a neck
  // length of 9 it is 31.
  dims[7] = len - shankLen - fluteLen - neckLen;
  return true;
}

std::string GetToolDescription(int32_t tool) {
  // The system code page is UTF-8 here, so both forms of the comment are the same bytes.
  const QV_MarskTool* t = ToolOf(tool);
  return t ? ToolTextToUtf8(t->GetComment()) : std::string();
}

// ---- Lathe values -------------------------------------------------------------------------------

double GetLTlSize(int32_t tool) {
  const QV_LatheTool* l = LatheOf(tool);
  return l ? l->GetSize(true) : 0;
}

double GetLTlTipRad(int32_t tool) {
  const QV_LatheTool* l = LatheOf(tool);
  return l ? l->GetTipRad(true) : 0;
}

double GetLTlThickness(int32_t tool) {
  const QV_LatheTool* l = LatheOf(tool);
  return l ? l->GetThickness(true) : 0;
}

double GetLTlTipWidth(int32_t tool) {
  const QV_CutOffLT* c = KindOf<QV_CutOffLT>(tool);
  return c ? c->GetTipWidth(true) : 0;
}

int32_t GetLTlHolderType(int32_t tool) {
  const QV_LatheTool* l = LatheOf(tool);
  // A number without a lathe tool reads as holder type 2, which the callers treat as having no
  // database holder.
  return l ? l->GetHolderType() : 2;
}

bool LatheCutsXPlus(int32_t tool) {
  const QV_LatheTool* l = LatheOf(tool);
  // While turning on the negative side is not allowed, the tool's own setting is ignored and the
  // answer is true.
  if (!qv_AllowNegSideTurn() || !l) return true;
  return l->GetCutXPlus();
}

double GetToolBAngle(int32_t tool) {
  const QV_LatheTool* l = LatheOf(tool);
  return l ? l->GetBAngle() : 0.0;
}

bool LatheZReversed(const QV_LatheTool* tool) {
  trMatrix m;
  GetToolFrameTransform(tool, kFrameToolDef, kFrameToolPos, 1, m);
  // The element is the cosine between the two Z axes, so only frames within about 0.04 degrees of
  // a full reversal count.
  return m.m[2][2] < kReversedZZ;
}

bool IsLatheToolFlipped(int32_t tool) {
  const QV_LatheTool* l = LatheOf(tool);
  // Flipped means that the frame's reversal and the face-up flag differ, so the same flag reads
  // differently once the tool sits in a reversing position.
  return l && LatheZReversed(l) != l->GetFaceUp();
}

void SetLatheToolFlipped(int32_t tool, bool flipped) {
  // Solves the getter's comparison for the flag. With flipped true and a reversed frame the flag
  // becomes false, and IsLatheToolFlipped then compares true with false and reads true.
  if (QV_LatheTool* l = LatheOf(tool)) l->SetFaceUp(flipped != LatheZReversed(l));
}

int32_t GetToolDirection(int32_t tool, int32_t wp, bool flag) {
  if (const QV_MillTool* m = MillOf(tool)) return m->GetSpindleDir();
  const QV_LatheTool* l = LatheOf(tool);
  if (!l) return 0;
  trMatrix m;
  GetToolDefToCuttingPlane(l, wp, m);
  const bool zz = m.m[2][2] < kReversedZZ;
  // Each of the three conditions turns the direction round. For an unflipped tool, no reversed
  // plane and flag equal to the cutting side this is 1 ^ 0 ^ 1 = 0, so the answer is 1; changing a
  // single condition makes it 0.
  const bool x = (!IsLatheToolFlipped(tool)) ^ zz ^ (flag == LatheCutsXPlus(tool));
  return x ? 0 : 1;
}

// ---- Orientation codes --------------------------------------------------------------------------

int32_t FlipLatheOrient(int32_t code) {
  // The codes swap in pairs, 0 with 1, 2 with 3, 4 with 7 and 5 with 6, so flipping twice restores
  // a valid code. A code outside 0 to 7 becomes 6, the same fallback the other lathe orientation
  // functions use.
  switch (code) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    case 4: return 7;
    case 7: return 4;
    case 5: return 6;
    case 6: return 5;
    default: return 6;
  }
}

int32_t GetMTlOrientCode(int32_t tool) {
  QV_MillTool* m = MillOf(tool);
  // With intermediate tooling, or at a position with a single orientation, there is nothing to
  // choose. The code is 0 here, and the setter stores 0 in the same cases.
  if (!m || m->HasIT() || SingleOrientAt(m)) return 0;
  trMatrix f;
  GetToolFrameTransform(m, kFrameToolPos, kFrameToolDef, 1, f);
  return TransformMillOrientation(m->GetOrientation(), f);
}

void SetMTlOrientCode(int32_t tool, int32_t code) {
  QV_MillTool* m = MillOf(tool);
  if (!m) return;
  if (m->HasIT() || SingleOrientAt(m)) {
    m->SetOrientation(0);
    return;
  }
  trMatrix f;
  // The frames are named in the opposite order to GetMTlOrientCode, so a code that was set reads
  // back as the same code.
  GetToolFrameTransform(m, kFrameToolDef, kFrameToolPos, 1, f);
  m->SetOrientation(TransformMillOrientation(code, f));
}

int32_t GetLTlOrientCode(int32_t tool) {
  QV_LatheTool* l = LatheOf(tool);
  if (!l || !ToolPosInTGRange(tool)) return 6;
  if (!l->HasIT() && !SingleOrientAt(l)) {
    trMatrix f;
    GetToolFrameTransform(l, kFrameToolPos, kFrameToolDef, 1, f);
    return TransformLatheOrientation(l->GetOrientation(), f);
  }
  int32_t code = l->GetOrientation();
  if (LatheZReversed(l)) code = FlipLatheOrient(code);
  trMatrix m;
  GetToolFrameTransform(l, kFrameStdOrient, kFrameToolDef, 1, m);
  // A frame that turns the tool over gets a half turn about X first, which brings Z back before
  // the code is mapped. The reversal itself was dealt with by the flip above.
  if (m.m[2][2] < kReversedZZ) ComposeHalfTurnX(m, true);
  return Oriented(m) ? TransformLatheOrientation(code, m) : code;
}

void SetLTlOrientCode(int32_t tool, int32_t code) {
  QV_LatheTool* l = LatheOf(tool);
  // Form tools keep the orientation they have; a call for one changes nothing.
  if (!l || IsFormKind(l->GetType())) return;
  if (l->HasIT() || SingleOrientAt(l)) {
    if (LatheZReversed(l)) code = FlipLatheOrient(code);
    trMatrix m;
    GetToolFrameTransform(l, kFrameToolDef, kFrameStdOrient, 1, m);
    // The half turn comes after the frame here and before it in GetLTlOrientCode, because this
    // frame runs the other way: undoing a half turn followed by a move means undoing the move
    // first and the half turn last.
    if (m.m[2][2] < kReversedZZ) ComposeHalfTurnX(m, false);
    if (Oriented(m)) code = TransformLatheOrientation(code, m);
  } else {
    trMatrix f;
    GetToolFrameTransform(l, kFrameToolDef, kFrameToolPos, 1, f);
    code = TransformLatheOrientation(code, f);
  }
  l->SetOrientation(code);
}

int32_t ValidateLatheOrient(int32_t tool) {
  QV_LatheTool* l = LatheOf(tool);
  if (!l) return 6;
  // Valid codes end at 7. The reset changes the tool, so the alert appears once and later calls
  // find 6.
  if (l->LatheRecord().orientation > 7) {
    OK_Alert("Tool Orientation Was Invalid And Has Been Reset!");
    l->SetOrientation(6);
  }
  return l->LatheRecord().orientation;
}

// ---- Preset point -------------------------------------------------------------------------------

TPt3d ToolRefOffset(const QV_MarskTool* tool) {
  if (!tool) return TPt3d{};
  const QV_LatheTool* l = GetLatheTool(tool);
  if (l && l->GetType() != 217) return GetLatheToolLengthOffset(l);
  // Mills and lathe kind 217 have their reference point straight up the Z axis: a stick-out of 3
  // and a holder offset of 0.5 give (0, 0, 3.5).
  return TPt3d{0, 0, tool->GetStickOutLen(false) + GetToolHolderOffset(tool)};
}

TPt3d PresetFromTip(const QV_MarskTool* tool, const TPt3d& p) {
  trMatrix m1;
  GetToolFrameMatrix(tool, kFrameToolPos, 0, 1, kFrameStdOrient, 0, 0, m1);
  // The sign changes before and after do not cancel when the matrix also shifts. For p = 3 and a
  // shift of 2 the result is -(-3 + 2) = 1, not 5.
  TPt3d q = -p;
  TransformPos(q, m1);
  return -q - ToolRefOffset(tool);
}

TPt3d TipFromPreset(const QV_MarskTool* tool, const TPt3d& p) {
  trMatrix m3;
  GetToolFrameMatrix(tool, kFrameStdOrient, 0, 0, kFrameToolPos, 0, 1, m3);
  // Solves PresetFromTip for its input: the reference offset is taken off first, then the frame
  // change is undone in the opposite direction. A change to one of the two functions needs the
  // matching change in the other.
  TPt3d q = -p - ToolRefOffset(tool);
  TransformPos(q, m3);
  return -q;
}

namespace {
TPt3d StoredPreset(const QV_MarskTool* tool) {
  double pt[3];
  tool->GetPresetPt(pt);
  return TPt3d{pt[0], pt[1], pt[2]};
}
void StorePreset(QV_MarskTool* tool, const TPt3d& p) {
  const double pt[3] = {p.x, p.y, p.z};
  tool->SetPresetPt(pt);
}
}  // namespace

TPt3d GetToolPresetFull(const QV_MarskTool* tool) {
  if (!tool) return TPt3d{};
  const TPt3d p = StoredPreset(tool);
  // The flag tells which form is stored. When it is set the stored point is the tip form and is
  // converted on reading, and SetToolPresetFull converts back with the opposite function.
  return tool->UsePresetAsFull() ? PresetFromTip(tool, p) : p;
}

void SetToolPresetFull(QV_MarskTool* tool, const TPt3d& p) {
  if (!tool) return;
  StorePreset(tool, tool->UsePresetAsFull() ? TipFromPreset(tool, p) : p);
}

TPt3d GetToolTipOffset(const QV_MarskTool* tool) {
  // When the stored point is the tip form, PresetFromTip has already subtracted the reference
  // offset, so adding it here cancels it and only the point carried through the frame remains.
  return -(ToolRefOffset(tool) + GetToolPresetFull(tool));
}

bool GetToolOffsetVector(int32_t tool, TPt3d& out) {
  const QV_MarskTool* t = ToolOf(tool);
  if (!t) return false;
  const TPt3d p = StoredPreset(t);
  // The stored point is in the tool's units and is scaled before it is turned into the turret
  // group's frame. On a false return out is left untouched.
  TPt3d v{t->ScaleValue(p.x, true), t->ScaleValue(p.y, true), t->ScaleValue(p.z, true)};
  trMatrix f;
  GetToolFrameTransform(t, kFrameToolPos, kFrameTurretGroup, 0, f);
  out = TransformNorm(v, f);
  return true;
}

TPt3d GetToolPresetShown(int32_t tool) {
  const QV_MarskTool* t = ToolOf(tool);
  if (!t || !ToolPosInTGRange(tool)) return TPt3d{};
  TPt3d p = StoredPreset(t);
  // The shown value is always the tip form, so the conversion happens when the flag is not set,
  // the opposite case to GetToolPresetFull.
  if (!t->UsePresetAsFull()) p = TipFromPreset(t, p);
  trMatrix f;
  GetToolFrameTransform(t, kFrameToolPos, kFrameToolDef, 0, f);
  return TransformNorm(p, f);
}

void SetToolPresetShown(int32_t tool, const TPt3d& given) {
  QV_MarskTool* t = ToolOf(tool);
  if (!t) return;
  trMatrix f;
  GetToolFrameTransform(t, kFrameToolDef, kFrameToolPos, 0, f);
  TPt3d p = given;
  // The steps of GetToolPresetShown in reverse: first back out of the shown frame, then from tip
  // to preset form. Swapping them would apply the reference offset in the wrong frame.
  TransformNorm(p, f);
  if (!t->UsePresetAsFull()) p = PresetFromTip(t, p);
  StorePreset(t, p);
}

// ---- Intermediate tooling -----------------------------------------------------------------------

std::string GetITCSNameText(int32_t tool) {
  QV_MarskTool* t = ToolOf(tool);
  if (!t) return std::string();
  std::string name = ToolTextToUtf8(t->GetITCSName());
  // A name is asked of the registered callback only while the tool has none. The answer is stored
  // in the tool, so later calls do not ask again; a failed callback or unreadable text stores
  // nothing and gives an empty string.
  if (name.empty()) {
    NamedCallbackProc proc = nullptr;
    if (qv_GetNamedCallback("cbGetITPosNameByIndex", &proc) != 0 || !proc) return std::string();
    char buffer[256] = {};
    const int32_t answer =
        reinterpret_cast<int32_t (*)(int32_t, int32_t, char*)>(proc)(tool, -1, buffer);
    if (answer != 0) return std::string();
    // Ends the text whatever the callback wrote, because strlen below relies on a NUL inside the
    // buffer.
    buffer[255] = 0;
    std::wstring wide;
    if (!ToolTextFromUtf8(buffer, std::strlen(buffer), wide)) return std::string();
    t->SetITCSName(wide);
    name = buffer;
  }
  if (name.size() > 255) name.resize(255);
  return name;
}

bool GetITTransform(const QV_MarskTool* tool, trMatrix& m) {
  // Set first, so that m is a usable matrix when there is no tool or no callback.
  GetIdentityMatrix(m);
  NamedCallbackProc proc = nullptr;
  if (!tool || qv_GetNamedCallback("cbGetITTransform", &proc) != 0 || !proc) return false;
  const int32_t answer = reinterpret_cast<int32_t (*)(const QV_MarskTool*, trMatrix*)>(proc)(
      tool, &m);
  if (answer != 0) return false;
  if (GetPartUnits() == kToolInch) {
    // Only the fourth column holds lengths; the rotation part has no units. A shift of 25.4 mm
    // becomes 1 inch.
    for (auto& row : m.m) row[3] *= kMMToInch;
  }
  // Runs last, so the classification is made from the final elements.
  ClassifyMatrix(m);
  return true;
}

// One cache for the whole program, built on the first call. Callers get a reference, so a change
// made by one is seen by the others.
CurToolShapeCache& CurToolShape() {
  static CurToolShapeCache cache;
  return cache;
}
