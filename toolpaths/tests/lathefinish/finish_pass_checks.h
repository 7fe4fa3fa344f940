#pragma once
// Checks of finish passes written with a real insert: the features of a region's shape or a path,
// how near moves come to a profile, and whether the stroke protocol's codes pair up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/op_setters.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathefinish/one_way_pass.h"
#include "toolpaths/lathefinish/region_finish.h"
#include "toolpaths/tests/lathestock/outline_oracles.h"

namespace finishtest {

inline std::vector<CFeature> ShapeOf(CPathRgn& r, int32_t s) {
  std::vector<CFeature> out;
  const CPathShape& sh = r.shapes()[size_t(s)];
  CFeature f;
  for (int32_t i = sh.first; i <= sh.last; ++i)
    if (r.path()->get(i, f)) out.push_back(f);
  return out;
}

inline std::vector<CFeature> All(CPath& p) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(f);
  return out;
}

inline double SegDist(const TPt3d& p, const TPt3d& a, const TPt3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The least distance from the moves to the profile, sampled along each move.
inline double ClosestApproach(const std::vector<CFeature>& moves, const std::vector<CFeature>& profile) {
  double best = 1e300;
  for (const CFeature& m : moves)
    for (int k = 0; k <= 64; ++k) {
      const TPt3d p = m.point_at(k / 64.0);
      for (const CFeature& e : profile) best = std::min(best, SegDist(p, e.start(), e.end()));
    }
  return best;
}

// The insert's outline about its reference point as the operation turns the tool over: mirrored
// across the axis when the record cuts on the tool's X+ side.
inline lathetest::OutlineRing OperationOutline(int32_t tool, const trOpInfo& rec, int perArc) {
  lathetest::OutlineRing outline = lathetest::PlacedInsertOutline(tool, perArc);
  if (IsOpCutXPlusAgreed(rec, tool))
    for (TPt3d& p : outline) p.y = -p.y;
  return outline;
}

// The region's finish passes as the operation writes them: with leads, or one direction at a time
// from the contour features the plain writer collects. False when a path cannot be opened.
inline bool WriteFinish(CPathRgn& finish, int32_t tool, const trOpInfo& rec, bool oneWay,
                        bool grooveLeads, CPath& out) {
  if (!oneWay) {
    WriteRegionFinishPasses(finish, tool, rec, true, out, false);
    return true;
  }
  CPath pass;
  if (!pass.open(2, -1)) return false;
  WriteRegionFinishPasses(finish, tool, rec, false, pass, false);
  BuildOneWayFinishPass(rec, tool, pass, out, finish, grooveLeads);
  pass.close();
  return true;
}

inline bool IsCut(const CFeature& f) { return f.type == kFeatLine || f.type == kFeatCircle; }

// Each opening code is closed by its partner before the next one opens.
inline void ExpectBalanced(CPath& p, std::vector<int32_t> open, std::vector<int32_t> close) {
  int depth = 0, opened = 0;
  for (const CFeature& f : All(p)) {
    if (f.type != kFeatCTool) continue;
    const int32_t c = f.u.ctool.code;
    if (std::find(open.begin(), open.end(), c) != open.end()) {
      EXPECT_EQ(depth, 0) << "code " << c << " opened twice";
      ++depth;
      ++opened;
    } else if (std::find(close.begin(), close.end(), c) != close.end()) {
      EXPECT_EQ(depth, 1) << "code " << c << " without its opening";
      --depth;
    }
  }
  EXPECT_EQ(depth, 0) << "code " << open.front() << " left open";
  EXPECT_GT(opened, 0) << "code " << open.front() << " never written";
}

}  // namespace finishtest
