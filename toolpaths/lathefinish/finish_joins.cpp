#include "toolpaths/lathefinish/finish_joins.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/lathefinish/finish_buffer.h"

namespace {
constexpr OpInfoField<uint8_t> kRapidLink{520};
constexpr OpInfoField<uint8_t> kAvoidStock{521};
constexpr OpInfoField<uint8_t> kOwnAllowanceFlag{522};
constexpr OpInfoField<double> kOwnAllowance{524};

CFeature Move(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

bool FlatInPlan(const CFeature& f) {
  const TPt3d s = f.start(), e = f.end();
  return std::fabs(s.x - e.x) <= xAccuracy && std::fabs(s.y - e.y) <= xAccuracy;
}
}  // namespace

TPt3d FacetCorner(const TPt3d& a, const TPt3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::fabs(dx) > std::fabs(dy) ? TPt3d{b.x, a.y, a.z} : TPt3d{a.x, b.y, a.z};
}

void ClipFacet(CFeature& p, CFeature& q) {
  TPt3d m;
  if (LineLineIntersectPt(trLineGeo{p.start(), p.end()}, trLineGeo{q.start(), q.end()}, 5e-5, m)) {
    m.z = p.end().z;
    q.set_start(TPt3d{m.x, m.y, q.start().z});
    p.set_end(m);
  } else if (FlatInPlan(p)) {
    q.set_start(p.end());
  } else {
    p.set_end(q.start());
  }
}

bool TryRapidFacets(CPath&, const TPt3d&, const TPt3d&, int32_t, int32_t, bool, int32_t, int32_t,
                    bool, double, bool* hit) {
  // The facet chain round the remaining stock is not built yet: callers take their own link.
  if (hit) *hit = false;
  return false;
}

double FinishLinkAllowance(const trOpInfo& record) {
  if (record.get(kOwnAllowanceFlag)) return record.get(kOwnAllowance);
  // The part's default lathe allowance is not reachable from here yet (see docs/pending.md).
  return 0;
}

void JoinPathTo(CPath& path, const TPt3d& target, int32_t tool, const trOpInfo& record,
                bool facetRedraw, bool fastApproach) {
  TPt3d last;
  if (!path.last_point(&last, nullptr)) return;
  const double tol = UnitTolerance() * 2e-4;
  if (std::fabs(last.x - target.x) <= tol && std::fabs(last.y - target.y) <= tol) return;
  const int32_t q = record.get(OpInfoCommon::kInsideOutside);
  const double a = FinishLinkAllowance(record);
  const bool inProcess = InfoUsesAutoClearance(record);
  const bool ownAllowance = record.get(kOwnAllowanceFlag) != 0;
  if (ownAllowance || inProcess || record.get(kAvoidStock)) {
    if (TryRapidFacets(path, last, target, q, q, facetRedraw, 0, tool,
                       IsOpCutXPlusAgreed(record, tool), a, nullptr)) {
      return;
    }
  }
  const int32_t axis = IdOdAxis(q), cross = 1 - axis;
  const double side = IdOdSide(q);
  TPt3d r = last;
  double level = side * GetLTlTipRad(tool) + record.get(OpInfoCommon::kClearance0);
  if (inProcess) {
    const double t = AxisCoord(target, axis);
    if (side > 0 && t > level) level = t + a;
    if (side < 0 && level > t) level = t - a;
  }
  SetAxisCoord(r, axis, level);
  TPt3d over = r;
  SetAxisCoord(over, cross, AxisCoord(target, cross));
  PathBuffer buffer(&path, PathBufParams());
  AddControl(buffer, StartEntryCT);
  buffer.add(Move(kFeatRapid, last, r));
  buffer.add(Move(kFeatRapid, r, over));
  const bool rapidIn = fastApproach && !ownAllowance && record.get(kRapidLink);
  buffer.add(Move(rapidIn ? kFeatRapid : kFeatLine, over, target));
  AddControl(buffer, EndEntryCT);
}
