#pragma once
// Reading tool outlines back for the outline tests: the elements, the checks every closed
// outline must pass (lines and arcs only, Z 0, each element starting where the last ended,
// arcs on their circles, closed) and its direction by the loop test.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/profiles/profile_pen.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {

inline std::vector<CFeature> Elements(CPath& path) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (path.get(i, f)) out.push_back(f);
  }
  return out;
}

inline double ArcRadius(const CFeature& f) { return f.u.std_feat.feat_type.acircle.radius; }
inline int32_t ArcDir(const CFeature& f) { return f.u.std_feat.feat_type.acircle.direction; }

// Lines and arcs only, Z 0, a connected chain, arcs whose ends lie on their circle; closed when
// asked.
inline void ExpectChain(CPath& path, bool closed, double tol = 1e-9) {
  const std::vector<CFeature> els = Elements(path);
  ASSERT_FALSE(els.empty());
  for (size_t i = 0; i < els.size(); ++i) {
    const CFeature& f = els[i];
    ASSERT_TRUE(f.type == kFeatLine || f.type == kFeatCircle) << i;
    EXPECT_EQ(f.start().z, 0) << i;
    EXPECT_EQ(f.end().z, 0) << i;
    if (i > 0) {
      EXPECT_NEAR(f.start().x, els[i - 1].end().x, tol) << i;
      EXPECT_NEAR(f.start().y, els[i - 1].end().y, tol) << i;
    }
    if (f.type == kFeatCircle) {
      const TPt3d c = FeatureCentre(f);
      EXPECT_EQ(c.z, 0) << i;
      EXPECT_NEAR(std::hypot(f.start().x - c.x, f.start().y - c.y), ArcRadius(f), 1e-7) << i;
      EXPECT_NEAR(std::hypot(f.end().x - c.x, f.end().y - c.y), ArcRadius(f), 1e-7) << i;
    }
  }
  if (closed) {
    EXPECT_NEAR(els.front().start().x, els.back().end().x, tol);
    EXPECT_NEAR(els.front().start().y, els.back().end().y, tol);
  }
}

// 0 clockwise, 1 counter-clockwise, -1 when the loop test finds none.
inline int LoopDirection(CPath& path) {
  CPathReader reader(&path);
  int d = -1;
  if (!reader.find_direction(d)) return -1;
  return d;
}

inline double MinCoord(CPath& path, int axis) {
  double v = 0;
  path.min_coord(axis, v);
  return v;
}
inline double MaxCoord(CPath& path, int axis) {
  double v = 0;
  path.max_coord(axis, v);
  return v;
}

// An inch part open on a part document and one temporary path for the outline.
class OutlineTest : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    ASSERT_TRUE(path.open(2, -1));
  }
  void TearDown() override {
    path.close();
    ToolPartTest::TearDown();
  }
  CPath path;
};

inline int CountMark(CPath& path, int32_t mark) {
  int n = 0;
  for (const CFeature& f : Elements(path)) n += QVTools::ProfileMark(f) == mark;
  return n;
}

}  // namespace tooltest
