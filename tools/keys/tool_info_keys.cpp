/*
 * Reads and writes single values of a tool, addressed by tool number and key, for callers that
 * never hold the tool object. An entry point resolves the number to a Ctx, then a switch on the
 * key fetches or stores the value, with 0 for success and a negative code for a refusal. Real
 * values being written are first scaled from part units to the tool's own, so the setters work in
 * tool units. The holder functions at the end bypass the keys and demand a stricter tool status.
 * Hooks and a holder length cache are the state shared between calls.
 */
#include "tools/keys/tool_info_keys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "document/op_services.h"
#include "geometry/machine_def_seam.h"
#include "tools/archive/tool_archive.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/tool_events.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/part/tool_table.h"

using namespace QVTools;

namespace {

// Callbacks into the surrounding program. Any of them may be empty, so test a hook before calling
// it; a missing one means no redraw, a refusal or a value of 0, depending on the key.
ToolKeyHooks gHooks;
// Filled by LatheHolderLengthInches and looked up by the exact double id. A length that changes
// later stays hidden until ClearLatheHolderLengthCache is called.
std::map<double, double> gLatheHolderLengths;  // holder id -> length in inches

constexpr int32_t kNotFound = -1;
constexpr double kInch = 25.4;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// ---- Context of one call --------------------------------------------------------------------

struct Ctx {
  // One tool seen three ways: the mill and lathe pointers are derived from the tool pointer and
  // are null when it is not of that class. The pointers belong to the moment of Resolve; after a
  // key has created a new tool at this number, fetch it again by number.
  int32_t n;
  QV_MarskTool* tool;
  QV_MillTool* mill;
  QV_LatheTool* lathe;
};

// The tool of n when n is in use; false (and no tool) otherwise.
bool Resolve(int32_t n, Ctx& c) {
  // Cleared before the status test, so a failed call cannot leave pointers from an earlier tool
  // behind.
  c = Ctx{n, nullptr, nullptr, nullptr};
  if (GetPartToolStatus(n) == 0) return false;
  // A nonzero status does not prove that there is an object, so Resolve can return true with a
  // null tool. Callers have to test the pointer themselves.
  c.tool = GetTool(n);
  c.mill = GetMillTool(c.tool);
  c.lathe = GetLatheTool(c.tool);
  return true;
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
// Without a lathe tool the answer is kNoToolType. Several keys dereference the lathe pointer right
// after IsUtilLathe, so that constant must stay different from 217.
int32_t LatheKind(const Ctx& c) { return c.lathe ? int32_t(c.lathe->GetType()) : kNoToolType; }
bool IsUtilLathe(const Ctx& c) { return LatheKind(c) == 217; }
bool IsThreadLathe(const Ctx& c) { return LatheKind(c) == 212 || LatheKind(c) == 213; }

void RedrawTile(int32_t n) {
  if (gHooks.redrawToolTile) gHooks.redrawToolTile(n);
}

void RecalcClearances() {
  CallTriggerClearanceRecalc(1);
}

// After the radius or corner radius of the program's current tool changed.
void RefreshCurrentToolShape(int32_t n) {
  // Number 0 never counts as the current tool, and a change to any other tool leaves the cached
  // shape alone.
  if (n == 0 || n != GetCurrentToolNumber()) return;
  CurToolShapeCache& cache = CurToolShape();
  if (LathePart()) {
    // A lathe part does not use these mill measures, so the cache is marked invalid and no radius
    // is computed.
    cache.valid = false;
    cache.bullNose = false;
    return;
  }
  const QV_MillTool* m = GetMillTool(n);
  if (!m) return;
  const double corner = m->GetCornerRad(true);
  cache.radius = m->GetRad(true);
  // The flat is what remains of the radius inside the corner. Radius 10 with corner 2 gives flat 8
  // and a bull nose; corner 10 gives flat 0 and corner 0 gives flat 10, and neither of those is a
  // bull nose.
  cache.flat = cache.radius - corner;
  const double tol = ToolGeoTolerance();
  cache.bullNose = std::fabs(corner) > tol && std::fabs(cache.flat) > tol;
}

// ---- Thread style codes -----------------------------------------------------------------------

// Interface code -> style of each thread class; 0 where the class has no style for the code.
struct StyleRow {
  // The second column holds the styles of QV_ThreadNLT, the third those of QV_ThreadLLT.
  int32_t code, nStyle, lStyle;
};
// Code 4, for instance, is style 2 on a QV_ThreadNLT and style 4 on a QV_ThreadLLT. Codes 0, 13
// and 18 pass the range test of key 216 but have no row here.
constexpr StyleRow kThreadStyles[] = {
    {1, 1, 1}, {2, 9, 2},  {3, 0, 3},  {4, 2, 4},  {5, 3, 5},  {6, 4, 0},
    {7, 0, 6}, {8, 0, 7},  {9, 0, 8},  {10, 0, 9}, {11, 0, 10}, {12, 0, 11},
    {14, 5, 0}, {15, 6, 0}, {16, 7, 0}, {17, 8, 0},
};

int32_t ThreadStyleCode(const Ctx& c) {
  if (auto* t = dynamic_cast<const QV_ThreadNLT*>(c.tool)) {
    const int32_t style = t->GetThreadStyle();
    // Without this test the table search below would answer 2, because its second row carries
    // style 9.
    if (style == 9) return 0;  // style 9 is written for code 2 but has no code of its own
    for (const StyleRow& r : kThreadStyles) {
      // The zero test keeps "no style" from matching: a tool of style 0 would otherwise find row
      // 3, whose entry for this class is 0, and answer 3.
      if (r.nStyle != 0 && r.nStyle == style) return r.code;
    }
    return 0;
  }
  if (auto* t = dynamic_cast<const QV_ThreadLLT*>(c.tool)) {
    const int32_t style = t->GetThreadStyle();
    for (const StyleRow& r : kThreadStyles) {
      if (r.lStyle != 0 && r.lStyle == style) return r.code;
    }
  }
  return 0;
}

int32_t SetThreadStyleCode(const Ctx& c, int32_t code) {
  auto* nt = dynamic_cast<QV_ThreadNLT*>(c.tool);
  auto* lt = dynamic_cast<QV_ThreadLLT*>(c.tool);
  // Tools of neither thread class are refused here, although reading their code gives 0.
  if (!nt && !lt) return -1;
  int32_t style = 0;
  for (const StyleRow& r : kThreadStyles) {
    // A code that has no row, or no style for this class, leaves style at 0, and that 0 is stored
    // rather than refused. Code 6 on a QV_ThreadLLT therefore stores 0 and reads back as code 0.
    if (r.code == code) style = nt ? r.nStyle : r.lStyle;
  }
  if (nt) nt->SetThreadStyle(style);
  else lt->SetThreadStyle(style);
  return 0;
}

// ---- Lathe edge angles --------------------------------------------------------------------------

// The tools whose edge angles follow from the insert angle and the tip half angle.
bool PassesEdgeAngleTest(const Ctx& c) {
  if (!c.lathe) return false;
  // Kinds below 210 pass unless they are form tools, 210 and 211 pass only with holder type 4, the
  // thread kinds 212 and 213 never pass, and everything above 213 does.
  const int32_t kind = c.lathe->GetType();
  if (kind < 210) return IsDimensionedTool(c.lathe);
  if (kind == 210 || kind == 211) return c.lathe->GetHolderType() == 4;
  return kind > 213;
}

// ---- Units of the real keys -------------------------------------------------------------------

// How many values of a real key are lengths converted from part units on the set side.
int32_t ConvertedValues(int32_t key) {
  // The count applies from the first value onward. A key listed here must have its setter expect
  // tool units, since SetToolInfoD has already scaled the value by then.
  switch (key) {
    case 102: case 103: case 104: case 105: case 106: case 107: case 109: case 116: case 117:
    case 120: case 121: case 122: case 124: case 125: case 203: case 204: case 205: case 207:
    case 214: case 215: case 221: case 222: case 233: case 234: case 239: case 244: case 248:
    case 249: case 250:
      return 1;
    case 112: case 113: case 208: case 209: case 223:
      return 2;
    case 240: case 241:
      return 3;
    default:
      // Angles, thread pitches and the remaining keys reach the tool exactly as the caller gave
      // them.
      return 0;
  }
}

// Part units -> the tool's units.
double PartToToolFactor(const QV_MarskTool* tool) {
  const qv_teToolUnits part = GetPartUnits();
  const qv_teToolUnits own = tool->GetUnits();
  // An inch part with a millimetre tool turns 0.5 into 12.7; a millimetre part with an inch tool
  // turns 12.7 back into 0.5. Equal units leave the value as it is.
  if (own == kToolMM && part == kToolInch) return kInch;
  if (own == kToolInch && part == kToolMM) return 0.03937007874015748;
  return 1.0;
}

double LatheHolderLengthInches(double id, bool* found) {
  auto it = gLatheHolderLengths.find(id);
  if (it != gLatheHolderLengths.end()) {
    *found = true;
    return it->second;
  }
  double inches = 0;
  *found = gHooks.latheHolderLength && gHooks.latheHolderLength(id, &inches);
  // Only a successful answer is remembered, so an id the hook does not know is asked for again on
  // the next call.
  if (*found) gLatheHolderLengths[id] = inches;
  return inches;
}

// ---- Integer keys -------------------------------------------------------------------------------

int32_t GetInt(const Ctx& c, int32_t key, int32_t& v) {
  const int32_t n = c.n;
  switch (key) {
    case 0: v = GetToolClass(n); return 0;
    // Keys answered through the functions of tool_info.h take the number instead of the context,
    // so those functions look the tool up again and apply their own fallback values.
    case 1: v = GetToolMaterial(n); return 0;
    case 3: case 118: case 228: v = GetToolLenOffsetNum(n); return 0;
    case 4:
      // For a lathe tool the direction is derived, not stored: it reads 1 when the flip state and
      // the cut side agree, including when both are false, and 0 when they differ.
      if (c.mill) v = c.mill->GetSpindleDir();
      else if (c.lathe && n > 0) v = IsLatheToolFlipped(n) == LatheCutsXPlus(n) ? 1 : 0;
      else v = 0;
      return 0;
    case 5: v = GetToolID(n); return 0;
    case 6: v = IsToolATC(n) ? 1 : 0; return 0;
    case 7: v = GetToolTGPos(n); return 0;
    case 8: v = c.tool->GetTG(); return 0;
    case 100: v = GetMTlType(n); return 0;
    case 101: v = c.mill ? c.mill->GetNumFlutes() : 0; return 0;
    case 114: v = GetToolCRCNum(n); return 0;
    case 115: v = GetMTlOrientCode(n); return 0;
    // The stored option flag counts only on a tool that supports options, so a flag left on
    // another kind reads 0.
    case 119: v = c.mill && c.mill->SupportOptions() && c.mill->GetOptions() ? 1 : 0; return 0;
    // A tool of the wrong class gets a fixed answer instead of a refusal: 9 here, 21 for key 201,
    // and 2 for keys 217 and 238.
    case 126: v = c.mill ? c.mill->GetFrontHolderType() : 9; return 0;
    case 127: v = GetMTlTypeChecked(n); return 0;
    case 200: v = LatheKindIndex(n); return 0;
    case 201: v = c.lathe ? c.lathe->GetSizeEnum() : 21; return 0;
    case 210: v = GetLTlOrientCode(n); return 0;
    case 211: v = GetLTlHolderType(n); return 0;
    case 216: v = ThreadStyleCode(c); return 0;
    case 217: {
      auto* t = dynamic_cast<const QV_ThreadNLT*>(c.tool);
      v = t ? t->GetThreadType() : 2;
      return 0;
    }
    // These two keys have no storage behind them: reading gives 2, and writing 0 to 2 is accepted
    // without effect.
    case 218: case 219: v = 2; return 0;
    case 230: v = LatheCutsXPlus(n) ? 1 : 0; return 0;
    case 231: v = IsLatheToolFlipped(n) ? 1 : 0; return 0;
    case 236:
      // Outside a lathe part the answer is 0. A lathe tool other than kind 217 answers the reverse
      // of its cut side; mill tools and kind 217 are judged by their position relative to work
      // piece 1.
      if (!LathePart()) v = 0;
      else if (c.lathe && !IsUtilLathe(c)) v = LatheCutsXPlus(n) ? 0 : 1;
      else v = ToolPosOnPositiveSide(n, 1) ? 0 : 1;
      return 0;
    case 237: v = c.lathe && c.lathe->GetIndex() < 0 ? 1 : 0; return 0;
    case 238: v = c.mill ? c.mill->GetHolderType() : 2; return 0;
    case 242: v = ToolUsesSubPos(n) ? 1 : 0; return 0;
    case 246:
      if (!c.lathe) return -1;
      v = c.lathe->GetHolderDataAllowToolBlock() ? 1 : 0;
      return 0;
    case 247:
      if (!c.lathe) return -1;
      // The attachment belongs to holder type 3. The separate code -2 tells the caller that the
      // tool class was right but the holder type was not.
      if (c.lathe->GetHolderType() != 3) return -2;
      v = c.lathe->GetCustomHolderAttachment();
      return 0;
    case 251:
      if (!c.lathe) return -1;
      v = c.lathe->GetITNonStdAttachment() ? 1 : 0;
      return 0;
    case 253: v = c.lathe && HasToolTouchOffPoints(c.lathe) ? 1 : 0; return 0;
    default: return -1;
  }
}

int32_t SetInt(const Ctx& c, int32_t key, int32_t v) {
  const int32_t n = c.n;
  QV_MarskTool* t = c.tool;
  // SetToolInfoI hands over a context whose tool may still be null, so this single test protects
  // all the cases below.
  if (!t) return -1;
  switch (key) {
    // Accepted without effect; the class of a tool changes through keys 100 and 200, which create
    // a new tool. Key 237 ignores its value in the same way.
    case 0: return 0;
    case 1:
      if (!InRange(v, 1, 8)) return -1;
      t->SetMaterial(v);
      return 0;
    case 3: case 118: case 228:
      // An unchanged number is not written again, but the clearance recalculation runs in either
      // case.
      if (t->GetLenOffset() != v) t->SetLenOffset(v);
      RecalcClearances();
      return 0;
    case 4:
      if (!InRange(v, 0, 2)) return -1;
      if (c.mill) {
        c.mill->SetSpindleDir(v);
      } else if (c.lathe) {
        // Key 4 reads 1 when the flip equals the cut side.
        const bool cutX = LatheCutsXPlus(n);
        // This inverts the read of key 4. With the cut side false, writing 1 sets the flip to
        // false, the two agree and the key reads 1; writing 0 sets the flip to true and it reads
        // 0. A value of 2 acts like 1.
        SetLatheToolFlipped(n, v != 0 ? cutX : !cutX);
      }
      return 0;
    case 5:
      // Compared with the raw record and not with GetToolID, because that call would replace an
      // unset id of -1 by the tool number just by asking.
      if (t->Record().tool_id != v) t->SetID(v);
      RecalcClearances();
      return 0;
    case 6: {
      const bool on = v != 0;
      // Where the turret group does not use stored ids the request is dropped, yet the answer is
      // still 0.
      if (TGUsesStoredToolID(t->GetTG()) && t->UseID() != on) {
        // The offset numbers are kept relative to the base offset, which the id flag moves:
        // keep the numbers the user sees.
        const int32_t len = t->GetLenOffset();
        const int32_t crc = c.mill ? c.mill->GetCRCOffset() : 0;
        t->SetUseID(on);
        t->SetLenOffset(len);
        if (c.mill) c.mill->SetCRCOffset(crc);
      }
      RecalcClearances();
      return 0;
    }
    case 7: t->SetTGPos(v); return 0;
    case 8: t->SetTG(v); return 0;
    case 100: {
      if (!InRange(v, 0, 22)) return -1;
      // Indexes 20 and 21 lie inside the accepted range but map to no kind, so they give -1 here
      // and the call succeeds without a change.
      const int32_t kind = MillKindOfIndex(v);
      // Asking for the kind the tool already has returns before the creation below, so its
      // existing data is kept.
      if (kind < 0 || (c.mill && c.mill->GetType() == kind)) return 0;
      if (CreateMarskTool(n, ToolType(kind), "", nullptr) != 0) return -1;
      RedrawTile(n);
      return 0;
    }
    case 101:
      if (!c.mill) return -1;
      c.mill->SetNumFlutes(int16_t(v));
      return 0;
    case 114:
      // A tool that is not a mill has no cutter compensation number to store, so the value goes to
      // its length offset number.
      if (c.mill) c.mill->SetCRCOffset(v);
      else t->SetLenOffset(v);
      return 0;
    case 115:
      if (!InRange(v, 0, 3) || !c.mill) return -1;
      SetMTlOrientCode(n, v);
      return 0;
    case 119:
      if (!c.mill) return -1;
      c.mill->SetOptions(v != 0);
      return 0;
    case 126:
      if (!InRange(v, 0, 9) || !c.mill) return -1;
      c.mill->SetFrontHolderType(v);
      return 0;
    case 200: {
      if (!InRange(v, 0, 16)) return -1;
      const int32_t kind = LatheKindOfIndex(v);
      if (c.lathe && c.lathe->GetType() == kind) return 0;
      if (CreateMarskTool(n, ToolType(kind), "", nullptr) != 0) return -1;
      if (kind == 215 || kind == 216) {
        // Looked up again by number, since the context was resolved before the creation. The form
        // kinds 215 and 216 start with orientation 6, the value that ValidateLatheOrient also
        // falls back to.
        if (QV_LatheTool* made = GetLatheTool(n)) made->SetOrientation(6);
      }
      RedrawTile(n);
      return 0;
    }
    case 210:
      if (!InRange(v, 0, 7) || !c.lathe) return -1;
      SetLTlOrientCode(n, v);
      return 0;
    case 211:
      // Holder type 4, which PassesEdgeAngleTest looks for, cannot be set through this key.
      if (!InRange(v, 0, 3) || !c.lathe) return -1;
      c.lathe->SetHolderType(v);
      return 0;
    case 216:
      if (!InRange(v, 0, 18)) return -1;
      return SetThreadStyleCode(c, v);
    case 217: {
      auto* nt = dynamic_cast<QV_ThreadNLT*>(t);
      if (!InRange(v, 0, 6) || !nt) return -1;
      nt->SetThreadType(v);
      return 0;
    }
    case 218: case 219:
      return InRange(v, 0, 2) ? 0 : -1;
    case 230:
      if (!c.lathe) return -1;
      c.lathe->SetCutXPlus(v != 0);
      return 0;
    case 231:
      if (!c.lathe) return -1;
      SetLatheToolFlipped(n, v != 0);
      return 0;
    case 236:
      if (!c.lathe) return -1;
      // Writes the same flag as key 230 with the opposite sense. For kind 217 the read of this key
      // comes from the tool position instead, so a written value need not read back.
      c.lathe->SetCutXPlus(v == 0);
      return 0;
    case 237: return 0;
    case 238:
      if (!InRange(v, 0, 2) || !c.mill) return -1;
      c.mill->SetHolderType(v);
      return 0;
    case 242: t->SetUseSubPos(v != 0); return 0;
    case 246:
      if (!c.lathe) return -1;
      // The dialog is told only about a real change, so writing the same flag repeatedly causes no
      // refresh.
      if (c.lathe->GetHolderDataAllowToolBlock() != (v != 0)) {
        c.lathe->SetHolderDataAllowToolBlock(v != 0);
        ToolDialogNotice(0);  // the holder page shows the flag
      }
      return 0;
    case 247:
      // The order decides the code. A value above 2 or a missing lathe tool gives -1 and a holder
      // type other than 3 gives -2; after that, 2 and negative values give -4.
      if (v > 2 || !c.lathe) return -1;
      if (c.lathe->GetHolderType() != 3) return -2;
      if (v != 0 && v != 1) return -4;
      c.lathe->SetCustomHolderAttachment(v);
      return 0;
    case 251:
      if (!c.lathe) return -1;
      c.lathe->SetITNonStdAttachment(v != 0);
      return 0;
    default: return -1;
  }
}

// ---- Real keys ----------------------------------------------------------------------------------

int32_t GetReal(const Ctx& c, int32_t key, double* out) {
  const int32_t n = c.n;
  QV_MillTool* m = c.mill;
  QV_LatheTool* l = c.lathe;
  // Stores a single value and yields the success code, so a case can return it directly. The
  // buffer passed by GetToolInfoD has three slots, which lets other cases fill more than one.
  auto one = [&](double v) { out[0] = v; return 0; };
  switch (key) {
    // Several mill fields read 0 for a tool of the other class rather than refusing it.
    case 102: return one(m ? m->GetLen(true) : 0);
    case 103: return one(m ? GetMTlFluteLen(n) : 0);
    case 104: case 122: return m ? one(m->GetRad(true)) : -1;
    case 105: return one(m ? m->GetShankRad(true) : 0);
    case 106: {
      if (!m) return -1;
      const auto* tc = dynamic_cast<const QV_TopCornerOptions*>(m->GetOptionsPtr());
      // The option's own value, in the tool's units: unlike every other length of this table.
      if (m->SupportOptions() && m->GetOptions() && tc) return one(tc->GetTopCornerRad(false));
      return one(m->GetTopCornerRad(true));
    }
    case 107: return m ? one(m->GetCornerRad(true)) : -1;
    case 108: return m ? one(m->GetDraftAngle()) : -1;
    case 109: {
      if (!m) return -1;
      const auto* nc = dynamic_cast<const QV_NonCuttionOptions*>(m->GetOptionsPtr());
      // The option keeps a radius while the key speaks of the full width: a stored 1.5 reads as 3,
      // and the setter halves it again.
      return one(nc ? 2 * nc->GetNonCuttingRad(true) : 0);
    }
    case 110: return one(m ? GetMTlTipAngle(n) : 0);
    case 111:
      if (!m) return -1;
      // One key carries two quantities: threads per inch in an inch part, pitch in a metric one. A
      // thread of 20 per inch has a pitch of 1.27 mm.
      return one(GetPartUnits() == kToolInch ? m->GetTPI() : m->GetPitch());
    case 112: case 208: {
      const TPt3d p = GetToolPresetShown(n);
      // The point arrives in tool units and is scaled to part units here. This key pair answers z
      // first and then x, without y; key 240 gives x, y and z in plain order.
      out[0] = c.tool->ScaleValue(p.z, true);
      out[1] = c.tool->ScaleValue(p.x, true);
      return 0;
    }
    case 240: {
      const TPt3d p = GetToolPresetShown(n);
      out[0] = c.tool->ScaleValue(p.x, true);
      out[1] = c.tool->ScaleValue(p.y, true);
      out[2] = c.tool->ScaleValue(p.z, true);
      return 0;
    }
    case 113: case 209: {
      double s[3];
      c.tool->GetTCShift(s, true);
      // Same order as the preset keys: z first, then x. The y shift can be seen only through key
      // 241.
      out[0] = s[2];
      out[1] = s[0];
      return 0;
    }
    case 241: c.tool->GetTCShift(out, true); return 0;
    case 116: {
      if (!m) return -1;
      if (auto* b = dynamic_cast<const QV_Bore*>(m)) return one(b->GetNonCuttingLen(true));
      return one(m->GetLeadTip(true));
    }
    case 117: return m ? one(m->GetTipRad(true)) : -1;
    case 120: {
      // A cast of a null pointer gives null, so a lathe tool and a mill tool of another kind both
      // end up reading 0.
      auto* r = dynamic_cast<const QV_RoundOver*>(m);
      return one(r ? r->GetInnerCornerRad(true) : 0);
    }
    case 121: {
      auto* r = dynamic_cast<const QV_RoundOver*>(m);
      return one(r ? r->GetPilotRad(true) : 0);
    }
    case 123: return m && GetMTlType(n) == 18 ? one(m->GetLen(true)) : -1;
    case 124: {
      if (!m) return one(0);
      auto* adv = dynamic_cast<const QV_MillAdvShank*>(m->GetShank());
      return one(adv ? adv->GetNeckLen(true) : 0);
    }
    case 125: {
      if (!m) return -1;
      auto* adv = dynamic_cast<const QV_MillAdvShank*>(m->GetShank());
      // The shank is what the flutes and the neck leave of the total: length 100, flutes 30 and
      // neck 20 give 50. Without the advanced shank the neck counts as 0.
      return one(m->GetLen(true) - m->GetFluteLen(true) - (adv ? adv->GetNeckLen(true) : 0));
    }
    case 202: return l ? one(l->GetSize(true)) : -1;
    case 203: return l ? one(l->GetThickness(true)) : -1;
    case 204: return l ? one(l->GetLen(true)) : -1;
    case 205: return l ? one(l->GetTipRad(true)) : -1;
    case 206: return l ? one(l->GetInsertAngle()) : -1;
    case 207: return l ? one(l->GetTipOffset(true)) : -1;
    case 212: case 213: case 214: {
      // A thread tool has none of the groove and cut-off values; any other tool reads 0.
      if (IsThreadLathe(c)) return -1;
      auto* co = dynamic_cast<const QV_CutOffLT*>(l);
      if (!co) return one(0);
      if (key == 212) return one(co->GetFaceAngle());
      if (key == 213) return one(co->GetSideAngle());
      return one(co->GetTipWidth(true));
    }
    case 215: {
      if (IsThreadLathe(c)) return -1;
      auto* g = dynamic_cast<const QV_GrooveLT*>(l);
      return one(g ? g->GetTipLen(true) : 0);
    }
    case 220: {
      auto* th = dynamic_cast<const QV_ThreadLT*>(l);
      if (!th) return one(0);
      return one(GetPartUnits() == kToolInch ? th->GetTPI() : th->GetPitch());
    }
    case 221: case 222: {
      auto* th = dynamic_cast<const QV_ThreadNLT*>(l);
      if (!th) return one(0);
      return one(key == 221 ? th->GetFlatLen(true) : th->GetWidth(true));
    }
    case 223: {
      auto* th = dynamic_cast<const QV_ThreadLLT*>(l);
      if (!th) {
        // The first slot arrives holding the caller's own value, so both slots have to be cleared
        // to answer zeros.
        out[0] = out[1] = 0;
        return 0;
      }
      th->GetThreadEdge(out, true);
      return 0;
    }
    case 224: {
      double v = 0;
      if (!l || !gHooks.latheToolPlacement || !gHooks.latheToolPlacement(n, &v)) return -1;
      return one(v);
    }
    case 225: {
      // Only x and y are passed on; the z of the vector is dropped.
      const TPt3d v = GetTipCenterToPresetInCS(c.tool, 4);
      out[0] = v.x;
      out[1] = v.y;
      return 0;
    }
    case 226: case 227: {
      // A lathe tool without such an edge reads 0 (and takes nothing); a mill tool is refused.
      if (!l) return -1;
      if (!PassesEdgeAngleTest(c)) return one(0);
      return one(key == 226 ? LTlInsertEdgeComplement(l) : LTlInsertEdgeAngle(l));
    }
    case 229: {
      if (!l) return -1;
      // Holder types 2 and 3 are not looked up at all and read 0, as does a holder whose length is
      // not found. Lengths are kept in inches, so a metric part gets 6 as 152.4.
      const int32_t ht = l->GetHolderType();
      bool found = false;
      const double inches =
          ht == 2 || ht == 3 ? 0 : LatheHolderLengthInches(l->GetHolderID(), &found);
      return one(found ? (GetPartUnits() == kToolMM ? inches * kInch : inches) : 0);
    }
    // The stored B angle shows only when the tool can reach an X-Y axis. Writing has no such
    // condition, so an angle can be stored and still read 0.
    case 232: return l ? one(ToolReachesXYAxis(n) ? l->GetBAngle() : 0) : -1;
    case 233: return IsUtilLathe(c) ? one(l->GetLen(true)) : -1;
    case 234: return IsUtilLathe(c) ? one(l->GetSize(true)) : -1;
    case 235: {
      if (!IsUtilLathe(c)) return -1;
      switch (GetLTlOrientCode(n)) {
        case 0: case 1: return one(-90);
        case 2: case 3: return one(90);
        case 4: case 7: return one(180);
        case 5: case 6: return one(0);
        default: return one(90);
      }
    }
    case 239: return m ? one(m->GetStickOutLen(true)) : -1;
    case 243: return one(ToolUsesSubPos(n) ? GetToolSubPos(n) : 0);
    case 244:
      if (!l) return -1;
      return one(l->UsesNotchRamp() ? l->GetNotchRamp(true) : 0);
    case 248: return one(l ? l->GetHolderDataShankSize(false) : 0);
    case 249: return one(l ? l->GetHolderDataFDim(false) : 0);
    case 250: return one(l ? l->GetStickOutLen(true) : 0);
    case 252: {
      const TPt3d v = l ? GetToolPresetVec(l, kFrameToolDef, 0, 1) : TPt3d{};
      out[0] = v.x;
      out[1] = v.y;
      out[2] = v.z;
      return 0;
    }
    case 254: {
      TPt3d v;
      if (!l || !GetToolTouchOffVec(l, kFrameToolDef, 0, 1, &v)) return -1;
      out[0] = v.x;
      out[1] = v.y;
      out[2] = v.z;
      return 0;
    }
    case 255:
      if (!l) return -1;
      if (l->GetHolderType() == 0 || l->GetHolderType() == 1) out[0] = l->GetRenderedHolderLen(true);
      return 0;
    case 256: return m ? one(GetToolHolderOffset(m)) : -1;
    case 257: case 258: {
      if (!m) return -1;
      // The length in key 258 exists for holder type 0 alone, while the diameter in key 257 is
      // offered for every type. A holder with unknown sizes reads 0 rather than being refused.
      if (key == 258 && m->GetHolderType() != 0) return -2;
      double diameter = 0, length = 0;
      if (!gHooks.millHolderSizes ||
          !gHooks.millHolderSizes(m->GetHolderID(), &diameter, &length)) {
        return one(0);
      }
      return one(key == 257 ? diameter : length);
    }
    default: return -1;
  }
}

int32_t SetReal(const Ctx& c, int32_t key, const double* in) {
  const int32_t n = c.n;
  QV_MillTool* m = c.mill;
  QV_LatheTool* l = c.lathe;
  // The value of the one-value keys. Keys with two or three values take them from the input array
  // directly.
  const double v = in[0];
  switch (key) {
    case 102: if (!m) return -1; m->SetLen(v); return 0;
    case 103:
      if (!m) return -1;
      // For a center drill the pilot takes the place of the flutes, matching what GetMTlFluteLen
      // reads.
      if (auto* cd = dynamic_cast<QV_CenterDrill*>(m)) cd->SetPilotLen(v);
      else m->SetFluteLen(v);
      return 0;
    case 104: case 122:
      if (!m) return -1;
      // The value has already been scaled, so it is compared with the radius in tool units. The
      // tile is redrawn only on a change, but the cached cursor shape is refreshed every time.
      if (m->GetRad(false) != v) {
        m->SetRad(v);
        RedrawTile(n);
      }
      RefreshCurrentToolShape(n);
      return 0;
    case 105:
      if (!m) return -1;
      // When the shank follows the flute radius the value is ignored, and so is a radius of zero
      // or less; the caller gets 0 in both cases.
      if (!m->SyncShankNFluteRad() && v > 0) m->SetShankRad(v);
      return 0;
    case 106: if (!m) return -1; m->SetTopCornerRad(v); return 0;
    case 107:
      if (!m) return -1;
      // A negative corner radius is ignored without an error code.
      if (v >= 0) m->SetCornerRad(v);
      RefreshCurrentToolShape(n);
      return 0;
    case 108: if (!m) return -1; m->SetDraftAngle(v); return 0;
    case 109: {
      if (!m) return -1;
      if (auto* nc = dynamic_cast<QV_NonCuttionOptions*>(m->GetOptionsPtr())) {
        nc->SetNonCuttingRad(v / 2);
      }
      // The tool is marked as changed even if it has no non-cutting options to take the value.
      m->ChangedData();
      return 0;
    }
    case 110: {
      auto* d = dynamic_cast<QV_Drill*>(m);
      // Writing demands a drill, although reading answers 180 for other mill tools.
      if (!d) return -1;
      d->SetTipAngle(v);
      if (gHooks.refreshDrillHolePage) gHooks.refreshDrillHolePage();
      return 0;
    }
    case 111:
      if (!m) return -1;
      // The value was not scaled on the way in; the part units decide whether it means threads per
      // inch or pitch, as they do when reading.
      if (GetPartUnits() == kToolInch) m->SetTPI(v);
      else m->SetPitch(v);
      return 0;
    // Takes z first and then x, as the read gives them, and sets y to 0. Key 240 is needed to keep
    // a y value.
    case 112: case 208: SetToolPresetShown(n, TPt3d{in[1], 0, in[0]}); return 0;
    case 240: SetToolPresetShown(n, TPt3d{in[0], in[1], in[2]}); return 0;
    case 113: case 209: {
      const double s[3] = {in[1], 0, in[0]};
      c.tool->SetTCShift(s);
      return 0;
    }
    case 241: c.tool->SetTCShift(in); return 0;
    case 116:
      if (!m) return -1;
      if (auto* b = dynamic_cast<QV_Bore*>(m)) b->SetNonCuttingLen(v);
      else m->SetLeadTip(v);
      return 0;
    case 117: if (!m) return -1; m->SetTipRad(v); return 0;
    case 120: case 121: {
      auto* r = dynamic_cast<QV_RoundOver*>(m);
      if (!r) return -1;
      if (key == 120) r->SetInnerCornerRad(v);
      else r->SetPilotRad(v);
      return 0;
    }
    case 124: case 125: {
      if (!m) return -1;
      auto* adv = dynamic_cast<QV_MillAdvShank*>(m->GetShank());
      if (key == 124) {
        if (!adv) return -1;
        adv->SetNeckLen(v);
        return 0;
      }
      // The shank length cannot be stored itself, so the total length is moved to suit: flutes 30,
      // neck 20 and a value of 50 give length 100. All terms must be in tool units, hence the
      // false arguments.
      m->SetLen(m->GetFluteLen(false) + (adv ? adv->GetNeckLen(false) : 0) + v);
      return 0;
    }
    case 202:
      if (!l) return -1;
      l->SetSize(v);
      if (l->GetType() == 211) RedrawTile(n);
      return 0;
    case 203: if (!l) return -1; l->SetThickness(v); return 0;
    case 204: if (!l) return -1; l->SetLen(v); return 0;
    case 205:
      if (!l) return -1;
      l->SetTipRad(v);
      // The tile is redrawn for the value that matters to the kind: the tip radius except for 210
      // to 213, the size for 211 (key 202) and the tip width for 210 (key 214).
      if (!InRange(l->GetType(), 210, 213)) RedrawTile(n);
      return 0;
    case 206: if (!l) return -1; l->SetInsertAngle(v); return 0;
    case 207: if (!l) return -1; l->SetTipOffset(v); return 0;
    case 212: case 213: case 214: {
      auto* co = dynamic_cast<QV_CutOffLT*>(l);
      if (!co) return -1;
      if (key == 212) co->SetFaceAngle(v);
      else if (key == 213) co->SetSideAngle(v);
      else {
        co->SetTipWidth(v);
        if (co->GetType() == 210) RedrawTile(n);
      }
      return 0;
    }
    case 215: {
      auto* g = dynamic_cast<QV_GrooveLT*>(l);
      if (!g) return -1;
      g->SetTipLen(v);
      return 0;
    }
    case 220: {
      auto* th = dynamic_cast<QV_ThreadLT*>(l);
      if (!th) return -1;
      // The thread's own style, not the part units, decides which of the two fields receives the
      // value.
      if (th->IsTPIStyle()) th->SetTPI(v);
      else th->SetPitch(v);
      return 0;
    }
    case 221: case 222: {
      auto* th = dynamic_cast<QV_ThreadNLT*>(l);
      if (!th) return -1;
      if (key == 221) th->SetFlatLen(v);
      else th->SetWidth(v);
      return 0;
    }
    case 223: {
      auto* th = dynamic_cast<QV_ThreadLLT*>(l);
      if (!th) return -1;
      th->SetThreadEdge(in);
      return 0;
    }
    case 226: case 227: {
      if (!l) return -1;
      if (!PassesEdgeAngleTest(c)) return 0;
      if (key == 226) SetLTlInsertEdgeComplement(l, v);
      else SetLTlInsertEdgeAngle(l, v);
      return 0;
    }
    case 232: if (!l) return -1; l->SetBAngle(v); return 0;
    case 233: case 234:
      // These keys write the same length and size fields as keys 204 and 202, but for kind 217
      // alone.
      if (!IsUtilLathe(c)) return -1;
      if (key == 233) l->SetLen(v);
      else l->SetSize(v);
      return 0;
    case 235: {
      if (!IsUtilLathe(c)) return -1;
      const double a = v * kDegToRad;
      const double s = std::sin(a), co = std::cos(a);
      int32_t code;
      if (std::fabs(s) > std::fabs(co)) code = s > 0 ? 5 : 7;
      else code = co > 0 ? 2 : 0;
      SetLTlOrientCode(n, code);
      return 0;
    }
    case 239: if (!m) return -1; m->SetStickOutLen(v); return 0;
    case 243: c.tool->SetSubPos(v); return 0;
    case 244: if (!l) return -1; l->SetNotchRamp(v); return 0;
    case 245: {
      if (!l) return -1;
      auto* r = dynamic_cast<QV_RoundRLT*>(l);
      // Key 245 can be written but not read. A lathe tool of another kind gets -2, a tool that is
      // no lathe tool -1.
      if (!r) return -2;
      r->SetIncludedAngle(v);
      return 0;
    }
    // The holder data may refuse a value, and that refusal is passed on as -1.
    case 248: if (!l) return -1; return l->SetHolderDataShankSize(v) ? 0 : -1;
    case 249: if (!l) return -1; return l->SetHolderDataFDim(v) ? 0 : -1;
    case 250: if (!l) return -1; l->SetStickOutLen(v); return 0;
    default: return -1;
  }
}

// Copies at most `limit` bytes of text and a terminating zero, cut at a character boundary.
void CopyText(char* out, const std::string& text, size_t limit = kToolInfoTextSize - 2) {
  // With limit 3, the four bytes of "abé" would be cut inside the last letter; the loop below
  // steps back over continuation bytes and leaves "ab". The buffer must hold limit + 1 bytes.
  size_t len = std::min<size_t>(text.size(), limit);
  while (len > 0 && len < text.size() && (uint8_t(text[len]) & 0xC0) == 0x80) --len;
  std::memcpy(out, text.data(), len);
  out[len] = 0;
}

bool HolderTool(int32_t n, Ctx& c) {
  // Stricter than Resolve, which accepts any nonzero status and may leave the tool null: here the
  // status must be 2 and the object must exist, so the holder functions can use it without another
  // test.
  return n >= 1 && n <= 999 && GetPartToolStatus(n) == 2 && Resolve(n, c) && c.tool;
}

}  // namespace

// Replaces the whole set, so a hook left empty in the new one is switched off. Cached holder
// lengths survive; clear them too when the length source changes.
void SetToolKeyHooks(const ToolKeyHooks& hooks) { gHooks = hooks; }
const ToolKeyHooks& GetToolKeyHooks() { return gHooks; }
void ClearLatheHolderLengthCache() { gLatheHolderLengths.clear(); }

int32_t GetToolInfoI(int32_t tool, int32_t key, int32_t* value) {
  Ctx c;
  if (!value || !Resolve(tool, c) || !c.tool) return -1;
  int32_t v = 0;
  const int32_t answer = GetInt(c, key, v);
  // The caller's variable is written on success alone and keeps its old content after a refusal.
  if (answer == 0) *value = v;
  return answer;
}

int32_t SetToolInfoI(int32_t tool, int32_t key, const int32_t* value) {
  Ctx c;
  if (!value || !Resolve(tool, c)) return -1;
  return SetInt(c, key, *value);
}

int32_t GetToolInfoD(int32_t tool, int32_t key, double* values) {
  Ctx c;
  if (!values || !Resolve(tool, c) || !c.tool) return -1;
  // GetReal works on this local copy, so a refused key leaves the caller's array untouched. The
  // first element is read on entry, so it must be initialized even for a plain read.
  double v[3] = {values[0], 0, 0};  // key 255 leaves the first value as it was for some tools
  const int32_t answer = GetReal(c, key, v);
  if (answer != 0) return answer;
  // Limits how much is copied back: a caller asking for a one-value key may pass a single double.
  // A new key with several values has to be added here as well.
  const int32_t count = key == 240 || key == 241 || key == 252 || key == 254 ? 3
                        : key == 112 || key == 208 || key == 113 || key == 209 || key == 223 ||
                                  key == 225
                            ? 2
                            : 1;
  for (int32_t i = 0; i < count; ++i) values[i] = v[i];
  return 0;
}

int32_t SetToolInfoD(int32_t tool, int32_t key, const double* values) {
  Ctx c;
  if (!values || !Resolve(tool, c) || !c.tool) return -1;
  const int32_t count = ConvertedValues(key);
  // How many values are read is separate from how many are scaled: the angle of key 108 is read
  // but not scaled, while key 240 has all three read and scaled.
  const int32_t used = key == 240 || key == 241 ? 3 : count == 2 ? 2 : 1;
  double v[3] = {0, 0, 0};
  for (int32_t i = 0; i < used; ++i) v[i] = values[i];
  const double f = PartToToolFactor(c.tool);
  // Key 112 with {2, 1} in an inch part and a millimetre tool becomes {50.8, 25.4}, which SetReal
  // stores as z 50.8 and x 25.4.
  for (int32_t i = 0; i < count; ++i) v[i] *= f;
  return SetReal(c, key, v);
}

int32_t GetToolInfoS(int32_t tool, int32_t key, char* text) {
  Ctx c;
  if (!text || !Resolve(tool, c) || !c.tool) return -1;
  switch (key) {
    case 2:
      // The system code page is UTF-8 on this platform.
      CopyText(text, ToolTextToUtf8(c.tool->GetComment()));
      return 0;
    case 10:
      if (!gHooks.millHolderInfoText || gHooks.millHolderInfoText(text, tool) != 0) {
        text[0] = 0;
        return -2;
      }
      // The hook writes straight into the caller's buffer, so the last byte is forced to zero to
      // end the text in any case.
      text[kToolInfoTextSize - 1] = 0;
      return 0;
    case 11:
      // This read can change the tool: a name it does not have yet is asked for and then kept on
      // it. One byte more is allowed than for the comment of key 2.
      CopyText(text, GetITCSNameText(tool), kToolInfoTextSize - 1);
      return 0;
    default: return -1;
  }
}

int32_t SetToolInfoS(int32_t tool, int32_t key, const char* text) {
  Ctx c;
  if (!text || !Resolve(tool, c) || !c.tool) return -1;
  switch (key) {
    case 2: {
      std::wstring wide;
      // The text is converted in full before the tool is touched, so a failed conversion leaves
      // the old comment in place.
      if (!ToolTextFromUtf8(text, std::strlen(text), wide)) return -1;
      c.tool->SetComment(wide);
      return 0;
    }
    // The holder text can be read but not written, which has its own code; key 11 falls under the
    // general refusal.
    case 10: return -2;
    default: return -1;
  }
}

// ---- Holder entry points ------------------------------------------------------------------------

int32_t GetToolHolderAutomatic(int32_t tool, int32_t* on) {
  Ctx c;
  // The holder functions share one order of tests: an unusable tool gives -1 first, and a null
  // pointer gives -2 only after that.
  if (!HolderTool(tool, c)) return -1;
  if (!on) return -2;
  *on = c.tool->GetCustomHolderAutomatic();
  return 0;
}

int32_t SetToolHolderAutomatic(int32_t tool, int32_t on) {
  Ctx c;
  if (!HolderTool(tool, c)) return -1;
  c.tool->SetCustomHolderAutomatic(on);
  return 0;
}

int32_t GetToolHolderComment(int32_t tool, char* text) {
  Ctx c;
  if (!HolderTool(tool, c)) return -1;
  if (!text) return -2;
  // The caller's buffer holds kToolInfoTextSize bytes: the longest comment that fits, whole.
  CopyText(text, ToolTextToUtf8(c.tool->GetCustomHolderComment()), kToolInfoTextSize - 1);
  return 0;
}

int32_t SetToolHolderComment(int32_t tool, const char* text) {
  Ctx c;
  if (!HolderTool(tool, c)) return -1;
  if (!text) return -2;
  std::wstring wide;
  if (!ToolTextFromUtf8(text, std::strlen(text), wide)) return -1;
  c.tool->SetCustomHolderComment(wide);
  return 0;
}

int32_t GetToolHolderDims(int32_t tool, double dims[2]) {
  Ctx c;
  if (!HolderTool(tool, c)) return -1;
  if (!dims) return -2;
  c.tool->GetCustomHolderDims(dims, true);
  return 0;
}

int32_t SetToolHolderDims(int32_t tool, const double dims[2]) {
  Ctx c;
  if (!HolderTool(tool, c)) return -1;
  if (!dims) return -2;
  c.tool->SetCustomHolderDim(dims);
  return 0;
}

int32_t GetToolHolderOffsetValue(int32_t tool, double* offset) {
  Ctx c;
  if (!HolderTool(tool, c)) return -1;
  if (!offset) return -2;
  *offset = GetToolHolderOffset(c.tool);
  return 0;
}

int32_t SetToolHolderOffsetValue(int32_t tool, double offset) {
  Ctx c;
  if (!HolderTool(tool, c)) return -1;
  // Stored whether or not the tool's holder counts at the moment; while it does not,
  // GetToolHolderOffset keeps answering 0.
  c.tool->SetCustomHolderOffset(offset);
  return 0;
}

int32_t GetToolHolderPosition(int32_t tool, double xyz[3]) {
  Ctx c;
  if (!HolderTool(tool, c)) return -1;
  if (!xyz) return -2;
  // The holder is displaced along z alone, by the offset in tool units.
  xyz[0] = xyz[1] = 0;
  xyz[2] = GetToolHolderOffset(c.tool);
  return 0;
}

int32_t GetToolHolderMatrix(int32_t tool, trMatrix* m) {
  Ctx c;
  if (!HolderTool(tool, c)) return -1;
  if (!m) return -2;
  // The same displacement as in GetToolHolderPosition, as a pure translation without any turn.
  TranslationMatrix(*m, TPt3d{0, 0, GetToolHolderOffset(c.tool)});
  return 0;
}

int32_t GetToolHolderSolid(int32_t tool, int32_t* solid) {
  Ctx c;
  if (!HolderTool(tool, c)) return -1;
  if (!solid) return -2;
  *solid = -1;
  // The output already holds -1 at this point, so both -3 answers leave it there. A solid is
  // reported only for holder type 4, and only while the referenced solid still exists.
  if (c.tool->GetCustomHolderType() != 4) return -3;
  const int32_t ref = c.tool->GetCustomHolderSolidRef();
  if (ref < 0 || !ToolHolderSolidExists(ref)) return -3;
  *solid = ref;
  return 0;
}

int32_t SetToolHolderType(int32_t tool, int32_t type) {
  Ctx c;
  if (!HolderTool(tool, c)) return -1;
  c.tool->SetCustomHolderType(type);
  return 0;
}
