#include "tools/part/tool_matching.h"

#include <cmath>

#include "geometry/plane_geom.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_shank.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/lathe_kinds.h"

using namespace QVTools;

namespace {

bool Agree(double a, double b) { return std::fabs(a - b) <= xAccuracy; }

}  // namespace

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

int32_t RaiseToExactMatch(const QV_MarskTool* partTool, const QV_MarskTool* incoming,
                          int32_t level) {
  if (level != 2 || !partTool || !incoming) return level;
  const QV_MarskTool& p = *partTool;
  const QV_MarskTool& i = *incoming;
  if (p.GetTGPos() != i.GetTGPos() || p.GetTG() != i.GetTG() || p.UseID() != i.UseID())
    return level;
  if (i.UseID() && p.GetID() != i.GetID()) return level;
  if (p.GetRawLenOffset() != i.GetRawLenOffset()) return level;
  if (p.GetUseSubPos() != i.GetUseSubPos()) return level;
  if (i.GetUseSubPos() && p.GetSubPos() != i.GetSubPos()) return level;
  const QV_MillTool* pm = GetMillTool(partTool);
  const QV_MillTool* im = GetMillTool(incoming);
  if (pm || im) {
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
