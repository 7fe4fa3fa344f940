#include "toolpaths/solidsupport/op_path_output.h"

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_simplify.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/seg_feat_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/util.h"

namespace {

constexpr OpInfoField<double> kSegmentTolerance{3304};
constexpr OpInfoField<double> kFitTolerance{3312};

// Below this the tolerance would give no usable step; the part's geometric tolerance stands in.
double UsableTolerance(double t) { return t > 0 && std::isfinite(t) ? t : xAccuracy; }

void AppendSegments(const CFeature& f, double tolerance, CPath& stored) {
  FeatStepper::SegParams limits;
  limits.tol = limits.tol2 = UsableTolerance(tolerance);
  C3AxisSegFeatReader reader(f, limits);
  bool any = false;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    CFeature seg;
    stored.append(reader.current(seg));
    any = true;
  }
  // A spline that gives no segment still leaves its chord: the motion is not lost.
  if (!any) {
    CFeature l(f);
    l.set_type(kFeatLine);
    l.set_start(f.start());
    l.set_end(f.end());
    stored.append(l);
  }
}

bool IsHorizontalPlanar(const CFeature& f) {
  TPt3d n{};
  if (!f.plane_normal(xAccuracy, &n)) return false;
  return std::hypot(n.x, n.y) < 5e-5;
}

}  // namespace

void WriteOpPath(CPath& passes, CPath& stored, const trOpInfo& info, int16_t op) {
  const int32_t mode = GetOpOutputMode(info, int32_t(GetOpTool(op)));
  if (mode < 1 || mode > 3) return;
  const std::vector<int16_t> base = GetOpBaseCSList(op), uses = GetOpCSList(op);
  const int16_t from = base.empty() ? 0 : base.front(), to = uses.empty() ? 0 : uses.front();
  trMatrix m{};
  bool move = false;
  if (from != to) {
    if (const trMatrix* p = GetMatrixCSToCS(from, to, true)) {
      m = *p;
      move = true;
    }
  }
  CUtProgress progress(1);
  uint32_t spun = TickCount();
  const int32_t n = passes.count();
  for (int32_t i = 0; i < n; ++i) {
    progress.push(1.0 / double(n - i));
    if (TickCount() - spun >= 20) {
      SpinCursor(32);
      spun = TickCount();
    }
    CFeature f;
    passes.get(i, f);
    if (move) f.transform(m);
    if (f.type == kFeatLineIJK) {
      CFeature plain;
      CFeature::strip_ijk(f, plain);
      plain.set_type(kFeatLine);
      f = plain;
    }
    if (f.type != kFeatSpline || mode == 3) {
      stored.append(f);
    } else if (mode == 1) {
      AppendSegments(f, info.get(kSegmentTolerance), stored);
    } else if (IsHorizontalPlanar(f)) {
      CCurveSimpBuf fit(f, UsableTolerance(info.get(kFitTolerance)), &stored);
    } else {
      AppendSegments(f, info.get(kFitTolerance), stored);
    }
    progress.pop();
  }
}
