// Contour operations of a closed chain of lines and arcs checked against Boost.Geometry: every
// cutting move lies at the pass's distance from the chain on the chosen side, the tool's disc
// never reaches into the finished side, every level lies at its Z, and the region table by Z
// holds one region per level cut into the path.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/regions/shape_traverse.h"
#include "platform/memory.h"
#include "toolpaths/tests/contour/contour_test_support.h"

using namespace contourtest;

namespace {

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPt>;
using BPoly = bg::model::polygon<BPt, false>;  // counter-clockwise outer ring

constexpr double kTolerance = 1e-3;

// The chain's features flattened into a closed linestring, arcs to a tenth of the tolerance.
void Flatten(CPath& chain, BLine& line) {
  CFeature f;
  for (int32_t i = 0; i < chain.count(); ++i) {
    if (!chain.get(i, f) || !IsMove(f)) continue;
    int n = 1;
    if (f.type == kFeatCircle) {
      const double r = f.u.std_feat.feat_type.acircle.radius;
      const double sweep = f.length() / r;
      const double step = 2 * std::acos(1 - kTolerance / 10 / r);
      n = std::max(2, int(std::ceil(sweep / step)));
    }
    for (int k = (line.empty() ? 0 : 1); k <= n; ++k) {
      TPt3d p;
      f.eval(double(k) / n, &p, nullptr);
      line.push_back(BPt(p.x, p.y));
    }
  }
}

class ContourOffsetProperty : public ContourPartTest {
 protected:
  // A rounded rectangle 60 x 40 (corner radius 5) with a notch 10 wide and 10 deep in its top,
  // counter-clockwise; the first line is selected.
  GeoRef BuildNotchedChain() {
    auto P = [&](double x, double y) { return Point({x, y, 0}); };
    const GeoRef p0 = P(5, 0), p1 = P(55, 0), p2 = P(60, 5), p3 = P(60, 35), p4 = P(55, 40),
                 p5 = P(35, 40), p6 = P(35, 30), p7 = P(25, 30), p8 = P(25, 40), p9 = P(5, 40),
                 p10 = P(0, 35), p11 = P(0, 5);
    const GeoRef first = Line(p0, p1);
    Arc(p1, p2, {55, 5, 0}, 1);
    Line(p2, p3);
    Arc(p3, p4, {55, 35, 0}, 1);
    Line(p4, p5);
    Line(p5, p6);
    Line(p6, p7);
    Line(p7, p8);
    Line(p8, p9);
    Arc(p9, p10, {5, 35, 0}, 1);
    Line(p10, p11);
    Arc(p11, p0, {5, 5, 0}, 1);
    return first;
  }
};

TEST_F(ContourOffsetProperty, CuttingMovesLieAtTheirPassDistanceOnTheChosenSide) {
  const double r = 3.0, a = 0.5, s = 1.0;
  for (int32_t side : {0, 1}) {
    for (bool oneDirection : {false, true}) {
      SCOPED_TRACE(std::string(side == 0 ? "inside" : "outside") + (oneDirection ? ", one direction" : ", zig-zag"));
      TearDown();
      SetUp();
      ToolRadius() = r;
      const GeoRef first = BuildNotchedChain();
      Select(first);
      // The shape list the user edited: the selected loop with the chosen side.
      Handle list = nullptr;
      ASSERT_EQ(BuildSelectedShapes(&list, true, false, false, false, true, false, false, false), 1);
      std::vector<trShapeRec> recs = ShapeListRecords(list);
      DisposeHandle(list);
      ASSERT_TRUE(recs[0].firstGeo == recs[0].lastGeo);
      recs[0].sideCode = side;
      Handle edited = NewShapeList(recs);
      SetCurrentShapeList(edited);
      Select(first);

      trOpInfo info = ContourInfo();
      info.set(OC::kXYOffset, a);
      info.set(OC::kCorner, uint8_t(1));  // outside corners as arcs about the chain's corners
      info.set(OC::kXYPasses, int16_t(1));
      info.set(OC::kXYPassStep, s);
      info.set(OC::kOneDirection, uint8_t(oneDirection ? 1 : 0));
      MakeProcess(1, info);

      // The chain as the holder hands it, as Boost's polygon and boundary.
      BLine boundary;
      {
        std::shared_ptr<CProcGeo> g, g2;
        MakeProcessProcGeo(1, g, g2);
        ASSERT_EQ(g->GetCount(), 1);
        CPath chain;
        chain.open(2, -1);
        g->GetPath(0, chain);
        Flatten(chain, boundary);
        chain.close();
      }
      BPoly poly;
      for (const BPt& p : boundary) poly.outer().push_back(p);
      bg::correct(poly);

      std::vector<int16_t> ops;
      CreateContourOps(ops);
      SetCurrentShapeList(nullptr);
      DisposeHandle(edited);
      ASSERT_EQ(ops.size(), 2u);
      for (size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(GetOpStoredStatus(ops[i]), 2);
        const double distance = r + a + (1.0 - double(i)) * s;
        bool cutting = false;
        std::set<long> levels;
        int samples = 0;
        for (const CFeature& f : OpPath(ops[i])) {
          if (f.type == kFeatCTool) {
            const int32_t c = f.u.ctool.code;
            if (c == CRCOnCT || c == CRCRevCT) cutting = true;
            if (c == CRCOffCT) cutting = false;
            continue;
          }
          if (!cutting || !IsMove(f)) continue;
          EXPECT_NEAR(f.start().z, f.end().z, 1e-9);
          levels.insert(std::lround(f.start().z * 1000));
          for (int k = 0; k <= 4; ++k) {
            TPt3d p;
            f.eval(k / 4.0, &p, nullptr);
            const BPt q(p.x, p.y);
            const double d = bg::distance(q, boundary);
            // Corner features the offset adds lie no nearer; every other move at the distance.
            if (f.u.std_feat.generated) EXPECT_GE(d, distance - kTolerance) << p.x << ", " << p.y;
            else EXPECT_NEAR(d, distance, kTolerance) << p.x << ", " << p.y;
            // The disc of the tool stays off the finished side of the chain.
            EXPECT_GE(d, r - kTolerance);
            EXPECT_EQ(bg::within(q, poly), side == 0) << p.x << ", " << p.y;
            ++samples;
          }
        }
        EXPECT_GT(samples, 40);
        // Zig-zag levels are in the path at -1 and -2; one-direction cuts its first level and the
        // depth step repeats it.
        const std::set<long> wantLevels{-1000, -2000};
        EXPECT_EQ(levels, wantLevels);

        CRgnContainer* table = nullptr;
        OpenRgnPath(&table, 4, GetOpDataIndex(ops[i]), 0, false);
        ASSERT_NE(table, nullptr);
        std::vector<double> zs;
        for (auto& region : table->regions) zs.push_back(region->z());
        CloseRgnPath(&table);
        if (oneDirection) {
          ASSERT_EQ(zs.size(), 1u);
          EXPECT_NEAR(zs[0], -2.0, 1e-9);
        } else {
          ASSERT_EQ(zs.size(), 2u);
          EXPECT_NEAR(std::max(zs[0], zs[1]), -1.0, 1e-9);
          EXPECT_NEAR(std::min(zs[0], zs[1]), -2.0, 1e-9);
        }
      }
    }
  }
}

}  // namespace
