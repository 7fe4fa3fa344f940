/*
 * Grades how well a tool of the part can stand in for one coming from a file: 0 not at all, 1
 * usable in its place, 2 the same geometry, 3 the same in its positions and offsets too.
 * FindMatchingTool walks the tool table and gives each candidate to the lathe or mill matcher,
 * which compares the shared fields, then those of the kind, and lets RaiseToExactMatch decide
 * between 2 and 3. MatchHolder may then lower the level. Profiles, holder shapes and holder solids
 * are compared with the records in the source file, so they depend on what that file carries.
 */
#include "tools/part/tool_matching.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_shank.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/holder_solids.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_marks.h"
#include "tools/part/tool_path_copies.h"
#include "tools/part/tool_table.h"

#include <cstring>

using namespace QVTools;

namespace {

// A difference of exactly xAccuracy still agrees. Lengths and angles share this one tolerance.
bool Agree(double a, double b) { return std::fabs(a - b) <= xAccuracy; }

int32_t Kind(const QV_MarskTool* t) { return int32_t(t->GetType()); }

// Gives null when the object is not of class T. The callers test for that, so a type number that
// does not fit the object's class leads to a refusal instead of a bad cast.
template <typename T>
const T* Of(const QV_MarskTool* t) {
  return dynamic_cast<const T*>(t);
}

constexpr int32_t kImportMark = 4;

}  // namespace

// Returns 2 for equal shanks, 1 for a usable one and 0 otherwise, also when either tool has no
// shank or the shank types differ. Only the plain type 0 can give 1: a part radius of 5 against an
// incoming 6 gives 1, while 6 against 5 gives 0.
int32_t MatchShank(const QV_MillTool* partTool, const QV_MillTool* incoming) {
  const QV_MillShank* p = partTool ? partTool->GetShank() : nullptr;
  const QV_MillShank* i = incoming ? incoming->GetShank() : nullptr;
  if (!p || !i || p->GetType() != i->GetType()) return 0;
  switch (p->GetType()) {
    case 0:
      if (Agree(p->GetRad(false), i->GetRad(false))) return 2;
      return p->GetRad(false) < i->GetRad(false) ? 1 : 0;
    case 1: {
      const auto* a = dynamic_cast<const QV_TaperedShank*>(p);
      const auto* b = dynamic_cast<const QV_TaperedShank*>(i);
      if (!a || !b) return 0;
      return Agree(a->GetTaperAngle(), b->GetTaperAngle()) &&
                     Agree(a->GetTaperLen(false), b->GetTaperLen(false))
                 ? 2
                 : 0;
    }
    case 2: {
      const auto* a = dynamic_cast<const QV_SteppedShank*>(p);
      const auto* b = dynamic_cast<const QV_SteppedShank*>(i);
      if (!a || !b) return 0;
      return Agree(a->GetShankRad(false), b->GetShankRad(false)) &&
                     Agree(a->GetNeckRad(false), b->GetNeckRad(false)) &&
                     Agree(a->GetNeckLen(false), b->GetNeckLen(false))
                 ? 2
                 : 0;
    }
    default:
      return 0;
  }
}

// Only a level of 2 can rise, and it rises to 3; other levels pass through untouched. A difference
// found here never refuses the tool, it just leaves the level at 2.
int32_t RaiseToExactMatch(const QV_MarskTool* partTool, const QV_MarskTool* incoming,
                          int32_t level) {
  if (level != 2 || !partTool || !incoming) return level;
  const QV_MarskTool& p = *partTool;
  const QV_MarskTool& i = *incoming;
  if (p.GetTGPos() != i.GetTGPos() || p.GetTG() != i.GetTG() || p.UseID() != i.UseID())
    return level;
  // The ID counts only when the tools use it, so unused IDs that differ do not prevent an exact
  // match. The sub-position and deflection values below follow the same rule.
  if (i.UseID() && p.GetID() != i.GetID()) return level;
  if (p.GetRawLenOffset() != i.GetRawLenOffset()) return level;
  if (p.GetUseSubPos() != i.GetUseSubPos()) return level;
  if (i.GetUseSubPos() && p.GetSubPos() != i.GetSubPos()) return level;
  const QV_MillTool* pm = GetMillTool(partTool);
  const QV_MillTool* im = GetMillTool(incoming);
  if (pm || im) {
    // A mill tool paired with one that is not a mill tool stays at 2.
    if (!pm || !im || pm->GetRawCRCOffset() != im->GetRawCRCOffset()) return level;
    return 3;
  }
  const auto* pg = dynamic_cast<const QV_GrooveLT*>(partTool);
  const auto* ig = dynamic_cast<const QV_GrooveLT*>(incoming);
  if (pg && ig) {
    if (pg->GetUseDeflectionComp() != ig->GetUseDeflectionComp()) return level;
    if (ig->GetUseDeflectionComp() && pg->GetDeflectionComp() != ig->GetDeflectionComp())
      return level;
  }
  return 3;
}

// ---- Whole tools -----------------------------------------------------------------------------

int32_t MatchLatheTool(int32_t partNo, const QV_MarskTool* partTool, int32_t srcNo,
                       const QV_MarskTool* incoming, int16_t srcFile) {
  const QV_LatheTool* p = partTool ? GetLatheTool(partTool) : nullptr;
  const QV_LatheTool* i = incoming ? GetLatheTool(incoming) : nullptr;
  if (!p || !i) return 0;
  // Needed for every kind. Once this passes, both tools have the same kind, so the switch can go
  // by the incoming tool alone.
  if (p->GetFaceUp() != i->GetFaceUp() || p->GetTG() != i->GetTG() || Kind(p) != Kind(i) ||
      p->GetOrientation() != i->GetOrientation() ||
      !Agree(p->GetInsertAngle(), i->GetInsertAngle()) ||
      !Agree(p->GetTipRad(false), i->GetTipRad(false)))
    return 0;
  switch (Kind(i)) {
    case 210:
    case 211: {
      const auto* pc = Of<QV_CutOffLT>(p);
      const auto* ic = Of<QV_CutOffLT>(i);
      if (!pc || !ic || !Agree(pc->GetTipWidth(false), ic->GetTipWidth(false)) ||
          !Agree(pc->GetFaceAngle(), ic->GetFaceAngle()))
        return 0;
      if (Kind(i) == 210) {
        const auto* pg = Of<QV_GrooveLT>(p);
        const auto* ig = Of<QV_GrooveLT>(i);
        if (!pg || !ig) return 0;
        // When offset, tip length or cutting direction differ, the tip length alone decides: a
        // part tool of 12 against an incoming 10 gives 1, one of 8 gives 0.
        if (!Agree(pg->GetTipOffset(false), ig->GetTipOffset(false)) ||
            !Agree(pg->GetTipLen(false), ig->GetTipLen(false)) ||
            pg->GetCutXPlus() != ig->GetCutXPlus())
          // A longer grooving tool reaches as deep.
          return pg->GetTipLen(false) >= ig->GetTipLen(false) ? 1 : 0;
      }
      break;
    }
    case 212:
    case 213: {
      const auto* pt = Of<QV_ThreadLT>(p);
      const auto* it = Of<QV_ThreadLT>(i);
      if (!pt || !it) return 0;
      if (Kind(i) == 212) {
        const auto* pn = Of<QV_ThreadNLT>(p);
        const auto* in = Of<QV_ThreadNLT>(i);
        if (!pn || !in || pn->GetThreadType() != in->GetThreadType()) return 0;
      }
      char ps[256] = {}, is[256] = {};
      pt->GetThreadStyleString(ps);
      it->GetThreadStyleString(is);
      // The style test must come before the pitch test: only when both tools share a style does
      // the value read next, threads per inch or pitch, mean the same on both sides.
      if (pt->IsTPIStyle() != it->IsTPIStyle() || std::strcmp(ps, is) != 0) return 0;
      if (it->IsTPIStyle() ? !Agree(pt->GetTPI(), it->GetTPI()) : !Agree(pt->GetPitch(), it->GetPitch()))
        return 0;
      if (!Agree(pt->GetSize(false), it->GetSize(false)) || pt->GetCutXPlus() != it->GetCutXPlus())
        return 0;
      break;
    }
    case 215:
    case 216:
      // The shape of these kinds is a stored profile, so the profiles are compared instead of
      // single dimensions.
      if (!SameProfileInFile(partNo, srcNo, srcFile)) return 0;
      break;
    case 217:
      if (!Agree(p->GetLen(false), i->GetLen(false)) || !Agree(p->GetTipRad(false), i->GetTipRad(false)))
        return 0;
      break;
    default:
      if (!Agree(p->GetSize(false), i->GetSize(false)) ||
          !Agree(p->GetThickness(false), i->GetThickness(false)))
        return 0;
      // Returning here skips the exact-match test, so a tool that cuts the other way is never
      // better than 1.
      if (p->GetCutXPlus() != i->GetCutXPlus()) return 1;
      break;
  }
  return RaiseToExactMatch(partTool, incoming, 2);
}

int32_t MatchMillTool(int32_t partNo, const QV_MarskTool* partTool, int32_t srcNo,
                      const QV_MarskTool* incoming, int16_t srcFile) {
  const QV_MillTool* p = partTool ? GetMillTool(partTool) : nullptr;
  const QV_MillTool* i = incoming ? GetMillTool(incoming) : nullptr;
  if (!p || !i) return 0;
  if (p->GetSpindleDir() != i->GetSpindleDir() || p->GetTG() != i->GetTG() ||
      p->GetNumFlutes() != i->GetNumFlutes() || p->GetOrientation() != i->GetOrientation() ||
      !Agree(p->GetRad(false), i->GetRad(false)))
    return 0;
  const int32_t kind = Kind(i);
  // Shared by the drilling kinds. Equal lengths give -1, which sends the tool on to the
  // exact-match test; otherwise a part drill of 100 against an incoming 80 gives 1, and against
  // 120 gives 0.
  auto drills = [&]() -> int32_t {
    const auto* pd = Of<QV_Drill>(p);
    const auto* id = Of<QV_Drill>(i);
    if (!pd || !id || !Agree(pd->GetTipAngle(), id->GetTipAngle())) return 0;
    if (Agree(p->GetLen(false), i->GetLen(false))) return -1;
    // A longer drill of the part drills the incoming one's holes.
    return i->GetLen(false) < p->GetLen(false) ? 1 : 0;
  };
  int32_t level = -1;  // -1: on to the exact-match test
  switch (kind) {
    case 7: {
      const auto* pc = Of<QV_CenterDrill>(p);
      const auto* ic = Of<QV_CenterDrill>(i);
      if (!pc || !ic || !Agree(pc->GetShoulderRad(false), ic->GetShoulderRad(false)) ||
          !Agree(pc->GetTipAngle(), ic->GetTipAngle()) ||
          !Agree(pc->GetPilotRad(false), ic->GetPilotRad(false)) ||
          !Agree(p->GetFluteLen(false), i->GetFluteLen(false)) ||
          !Agree(p->GetDraftAngle(), i->GetDraftAngle()))
        return 0;
      break;
    }
    case 10:
    case 17:
      if (!Agree(p->GetPitch(), i->GetPitch())) return 0;
      level = drills();
      break;
    case 6:
    case 8:
    case 11:
      level = drills();
      break;
    case 15: {
      const auto* pt = Of<QV_ThrdMillHalf>(p);
      const auto* it = Of<QV_ThrdMillHalf>(i);
      // Any shank level above 0 will do here, so a plain shank that is merely usable still lets
      // the thread mill reach 2 or 3.
      if (!pt || !it || MatchShank(p, i) == 0 || !Agree(pt->GetTipAngle(), it->GetTipAngle()) ||
          !Agree(p->GetLen(false), i->GetLen(false)) ||
          !Agree(p->GetFluteLen(false), i->GetFluteLen(false)))
        return 0;
      break;
    }
    case 19:
    case 20:
      if (!SameProfileInFile(partNo, srcNo, srcFile)) return 0;
      break;
    default:
      if (!Agree(p->GetShankRad(false), i->GetShankRad(false)) ||
          !Agree(p->GetCornerRad(false), i->GetCornerRad(false)) ||
          !Agree(p->GetTopCornerRad(false), i->GetTopCornerRad(false)) ||
          !Agree(p->GetDraftAngle(), i->GetDraftAngle()))
        return 0;
      if (kind == 5) {
        if (!Agree(p->GetFluteLen(false), i->GetFluteLen(false))) return 0;
        // Flute lengths already agree at this point, so a longer part tool is accepted as usable
        // and a shorter one is refused.
        if (!Agree(p->GetLen(false), i->GetLen(false))) return i->GetLen(false) < p->GetLen(false) ? 1 : 0;
      } else if (!Agree(p->GetLen(false), i->GetLen(false)) ||
                 !Agree(p->GetFluteLen(false), i->GetFluteLen(false))) {
        // Being longer overall is not enough, the flutes must be longer too: 100 with 40 of flute
        // against 80 with 30 gives 1, but 100 with 25 gives 0.
        if (p->GetLen(false) > i->GetLen(false))
          return i->GetFluteLen(false) < p->GetFluteLen(false) ? 1 : 0;
        return 0;
      }
      break;
  }
  // Levels 0 and 1 are final; only the -1 of equal tools goes on, entering the exact-match test as
  // a 2.
  if (level >= 0) return level;
  return RaiseToExactMatch(partTool, incoming, 2);
}

bool SameProfileInFile(int32_t partNo, int32_t srcNo, int16_t srcFile) {
  // The part's path is found by the tool's cell index, the file's copy by its tool number, so the
  // two numbers are not interchangeable.
  return StoredPathMatchesCopy(kToolShapePathKind, GetToolCellIndex(partNo), srcFile, srcNo);
}

bool SameShapeInFile(int32_t partNo, int32_t srcNo, int16_t srcFile) {
  // Shape copies are looked up 1000 above the tool number, which keeps them apart from the profile
  // copies: source tool 7 is asked for as 1007.
  return StoredPathMatchesCopy(kLatheToolShapePathKind, GetToolCellIndex(partNo), srcFile, srcNo + 1000);
}

bool MatchHolder(int32_t srcNo, int16_t srcFile, const QV_MarskTool* incoming, int32_t partNo,
                 const QV_MarskTool* partTool, int32_t* level) {
  // Levels 0 and 1 make no claim about the holder, so they pass unchecked, as does a call with a
  // missing tool or level.
  if (!incoming || !partTool || !level || *level <= 1) return true;
  // Sets the level and reports the mismatch in one step. A 3 drops to 2 for a different holder, or
  // to 1 where a holder solid cannot be matched.
  auto other = [&](int32_t to) {
    *level = to;
    return false;
  };
  // The incoming tool's record: its holder solid is not a solid of this part.
  const int32_t customType = int32_t(incoming->QV_MarskTool::GetCustomHolderType());
  if (const QV_MillTool* im = GetMillTool(incoming)) {
    const QV_MillTool* pm = GetMillTool(partTool);
    if (!pm || pm->GetHolderType() != im->GetHolderType()) return other(2);
    if (im->GetHolderType() == 0) return pm->GetHolderID() == im->GetHolderID() ? true : other(2);
    // Type 0 was settled by its ID above, and type 1 goes on to the custom shapes below. For the
    // remaining types, having the same type is enough.
    if (im->GetHolderType() != 1) return true;
  } else if (const QV_LatheTool* il = GetLatheTool(incoming)) {
    const QV_LatheTool* pl = GetLatheTool(partTool);
    if (!pl || pl->GetHolderType() != il->GetHolderType()) return other(2);
    const int32_t type = il->GetHolderType();
    if (type == 0 || type == 1) return pl->GetHolderID() == il->GetHolderID() ? true : other(2);
    if (type != 3) return true;
    // The custom types must agree first, because the switch below goes by the incoming tool's type
    // alone.
    if (int32_t(partTool->QV_MarskTool::GetCustomHolderType()) != customType) return other(2);
  } else {
    return true;
  }
  switch (customType) {
    case 2:
    case 3:
      return SameShapeInFile(partNo, srcNo, srcFile) ? true : other(2);
    case 4: {
      std::vector<uint8_t> body;
      // A solid that cannot be read from the file counts as different, so a missing record can
      // never pass for an equal holder.
      if (!ReadHolderSolidBody(srcFile, srcNo, body)) return other(1);
      return SameHolderSolidBody(body, partTool) ? true : other(1);
    }
    default:
      return false;
  }
}

int32_t FindMatchingTool(int32_t srcNo, int16_t srcFile, const QV_MarskTool* incoming,
                         int32_t* level, bool skipHolderCheck) {
  // Set before any return, so the caller reads 0 whenever no tool is found. The return value 0 is
  // free to mean none, as the walk starts at 1.
  if (level) *level = 0;
  if (!incoming) return 0;
  const bool lathe = GetLatheTool(incoming) != nullptr;
  int32_t second = 0, first = 0;
  for (int32_t e = 1; e <= 999; ++e) {
    if (GetToolTableStatus(e) != 2) continue;
    const QV_MarskTool* p = GetTool(e);
    // Units must be equal because the matchers compare raw values without converting them.
    if (!p || p->GetType() != incoming->GetType() || p->GetUnits() != incoming->GetUnits() ||
        p->GetMaterial() != incoming->GetMaterial())
      continue;
    int32_t l = lathe ? MatchLatheTool(e, p, srcNo, incoming, srcFile)
                      : MatchMillTool(e, p, srcNo, incoming, srcFile);
    const bool taken = GetToolMark(e) == kImportMark;
    if (!skipHolderCheck) {
      // With the holder check on, only an exact match whose holder agrees too is returned.
      // MatchHolder works on l itself, so l is tested again after the call.
      if (l > 1 && MatchHolder(srcNo, srcFile, incoming, e, p, &l) && l == 3 && !taken) {
        if (level) *level = 3;
        return e;
      }
      continue;
    }
    if (l == 3 && !taken) {
      if (level) *level = 3;
      return e;
    }
    // Keeps the lowest number at this level while the walk goes on, since a later tool may still
    // match exactly.
    if (l == 2 && !taken && second == 0) second = e;
    if (l == 1 && first == 0) first = e;
  }
  // The better level wins over the lower number: with a level 1 at tool 3 and a level 2 at tool 8,
  // the result is 8.
  if (second) {
    if (level) *level = 2;
    return second;
  }
  if (first) {
    if (level) *level = 1;
    return first;
  }
  return 0;
}
