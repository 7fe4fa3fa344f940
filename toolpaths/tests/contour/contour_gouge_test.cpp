// Contours of concave chains judged by Boost.Geometry: a star whose seam lies in a concave corner,
// a comb whose slots are narrower than the tool and an outline with a concave seam and a notch
// shorter than the tool is wide. The offset of each crosses itself; every point of the
// operation's toolpath below the chain's top, walked along each move and arc at steps no longer
// than the tolerance, keeps at least the offset distance minus the tolerance from the chain and
// stays on the chosen side, on both sides, at every depth and in both directions of travel.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/process_geometry.h"
#include "pathdata/regions/shape_traverse.h"
#include "platform/memory.h"
#include "toolpaths/tests/contour/contour_test_support.h"

using namespace contourtest;

namespace {

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPt>;
using BPoly = bg::model::polygon<BPt, false>;  // counter-clockwise outer ring

constexpr double kPi = 3.14159265358979323846;
constexpr double kTolerance = 0.01;
constexpr double kToolRadius = 3.0, kAllowance = 0.5;

struct Corner {
  double x, y;
};

// A five-pointed star about the origin (tips 14 out, notches 6.5 out), counter-clockwise from the
// notch just past the first tip: the seam lies in a concave corner. Inside, the offset of each
// arm (3.5 from its sides) runs past the tip's far side and crosses itself.
std::vector<Corner> Star() {
  std::vector<Corner> c;
  for (int k = 0; k < 10; ++k) {
    const double a = kPi / 5 * (k + 1), r = k % 2 == 0 ? 6.5 : 14.0;
    c.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return c;
}

// A comb: a back 41 long and 10 high with five teeth 5 wide and 10 long, the slots between them
// 4 wide, narrower than the tool. Outside, the offset dips into each slot and crosses itself
// there; inside, the offset of each tooth turns over.
std::vector<Corner> Comb() {
  std::vector<Corner> c{{0, 0}, {41, 0}};
  for (int k = 4; k >= 0; --k) {
    const double x0 = 9.0 * k, x1 = x0 + 5;
    c.push_back({x1, 20});
    c.push_back({x0, 20});
    if (k > 0) {
      c.push_back({x0, 10});
      c.push_back({x0 - 4, 10});
    }
  }
  return c;
}

// An L 40 x 30 with the seam in its concave corner, and a notch 1 wide and 0.5 deep in its right
// side: the notch's short edges are shorter than the distance and the offset loops over it.
std::vector<Corner> Outline() {
  return {{20, 15}, {20, 30}, {0, 30}, {0, 0}, {40, 0}, {40, 7}, {39.5, 7}, {39.5, 8}, {40, 8}, {40, 15}};
}

class ContourGouge : public ContourPartTest {
 public:
  static std::vector<CFeature> Toolpath(int16_t op) { return OpPath(op); }

 protected:
  // The chain's lines in the part, the first one selected; returns the first.
  GeoRef BuildChain(const std::vector<Corner>& corners) {
    std::vector<GeoRef> points;
    for (const Corner& c : corners) points.push_back(Point({c.x, c.y, 0}));
    GeoRef first;
    for (size_t i = 0; i < points.size(); ++i) {
      const GeoRef l = Line(points[i], points[(i + 1) % points.size()]);
      if (i == 0) first = l;
    }
    return first;
  }

  // Contours the chain on the side given; the operations made.
  std::vector<int16_t> Contour(const std::vector<Corner>& corners, int32_t side, bool oneDirection,
                               double taperAngle = 0, bool tapered = false) {
    ToolRadius() = kToolRadius;
    const GeoRef first = BuildChain(corners);
    Select(first);
    Handle list = nullptr;
    EXPECT_EQ(BuildSelectedShapes(&list, true, false, false, false, true, false, false, false), 1);
    std::vector<trShapeRec> recs = ShapeListRecords(list);
    DisposeHandle(list);
    if (recs.size() != 1) return {};
    recs[0].sideCode = side;
    Handle edited = NewShapeList(recs);
    SetCurrentShapeList(edited);
    Select(first);
    trOpInfo info = ContourInfo();
    info.set(OC::kXYOffset, kAllowance);
    info.set(OC::kCorner, uint8_t(1));
    info.set(OC::kOneDirection, uint8_t(oneDirection ? 1 : 0));
    info.set(OpInfoCommon::kTolerance, kTolerance);
    if (tapered) {
      // Levels 0.5 apart from the top down, each offset by the wall's lean at its height.
      info.set(OC::kMode, int32_t(2));
      info.set(OC::kTopTaperAngle, taperAngle);
      info.set(OC::kProfileStep, 0.5);
      info.set(OC::kTopDown, uint8_t(1));
    }
    MakeProcess(1, info);
    std::vector<int16_t> ops;
    CreateContourOps(ops);
    SetCurrentShapeList(nullptr);
    DisposeHandle(edited);
    return ops;
  }
};

// The nearest any point of f comes to the chain, walked at steps no longer than kTolerance, and
// whether the move lies on the side wanted (inside the polygon or out). A move none of whose
// samples comes within the step of the chain cannot cross it: its middle tells its side.
struct Walk {
  double nearest = 1e300;  // the distance less the one wanted at the sample's height
  TPt3d at{};
  int offSide = 0;
  int samples = 0;
};
template <class Wanted>
void WalkMove(const CFeature& f, const BLine& chain, const BPoly& poly, bool inside, const Wanted& wanted, Walk& w) {
  const int n = std::max(1, int(std::ceil(f.length() / kTolerance)));
  for (int k = 0; k <= n; ++k) {
    TPt3d p;
    f.eval(double(k) / n, &p, nullptr);
    if (p.z >= -1e-9) continue;  // above the chain's top nothing is cut
    const BPt q(p.x, p.y);
    const double d = bg::distance(q, chain);
    if (d - wanted(p.z) < w.nearest) w.nearest = d - wanted(p.z), w.at = p;
    if (k == n / 2 && d > kTolerance && bg::within(q, poly) != inside) ++w.offSide;
    ++w.samples;
  }
}

struct Chain {
  std::string name;
  std::vector<Corner> corners;
};
const std::vector<Chain>& Chains() {
  static const std::vector<Chain> chains{{"star, seam in a notch", Star()},
                                         {"comb, slots narrower than the tool", Comb()},
                                         {"outline, seam in a concave corner, short notch", Outline()}};
  return chains;
}

// Every chain on both sides, in the directions given: the toolpath below the top keeps the
// distance wanted at each height and its side, and cuts the levels given.
template <class Make, class Wanted>
void CheckChains(const std::vector<int32_t>& sides, const std::vector<bool>& directions,
                 const std::set<long>& wantLevels, const Make& make, const Wanted& wanted,
                 const std::function<void(const std::string&, const std::vector<CFeature>&)>& more = {}) {
  for (const Chain& c : Chains()) {
    BLine chain;
    for (const Corner& k : c.corners) chain.push_back(BPt(k.x, k.y));
    chain.push_back(chain.front());
    BPoly poly;
    for (const BPt& p : chain) poly.outer().push_back(p);
    bg::correct(poly);
    ASSERT_GT(bg::area(poly), 0);
    for (int32_t side : sides) {
      for (bool oneDirection : directions) {
        SCOPED_TRACE(c.name + (side == 0 ? ", inside" : ", outside") + (oneDirection ? ", one direction" : ", zig-zag"));
        const std::vector<int16_t> ops = make(c.corners, side, oneDirection);
        ASSERT_EQ(ops.size(), 1u);
        ASSERT_EQ(GetOpStoredStatus(ops[0]), 2);
        Walk w;
        std::set<long> levels;
        for (const CFeature& f : ContourGouge::Toolpath(ops[0])) {
          if (!IsMove(f) && f.type != kFeatRapid) continue;
          if (std::fabs(f.start().z - f.end().z) < 1e-9 && f.start().z < 0) levels.insert(std::lround(f.start().z * 1000));
          WalkMove(f, chain, poly, side == 0, wanted, w);
        }
        EXPECT_GE(w.nearest, -kTolerance) << "nearer than the offset by " << -w.nearest << " at " << w.at.x << ", " << w.at.y << ", " << w.at.z;
        EXPECT_EQ(w.offSide, 0);
        EXPECT_GT(w.samples, 1000);
        EXPECT_EQ(levels, wantLevels);
        if (more) more(c.name, ContourGouge::Toolpath(ops[0]));
      }
    }
  }
}

TEST_F(ContourGouge, NoPointOfTheToolpathComesNearerTheChainThanTheOffset) {
  CheckChains({0, 1}, {true, false}, {-2000, -1000},
              [&](const std::vector<Corner>& corners, int32_t side, bool oneDirection) {
                TearDown();
                SetUp();
                return Contour(corners, side, oneDirection);
              },
              [](double) { return kToolRadius + kAllowance; });
}

// A tapered wall leaning out by 15 degrees towards its foot: each level's offset grows with its
// depth, so the offsets cross themselves the more the deeper they lie.
TEST_F(ContourGouge, NoPointOfATaperedContourComesNearerTheChainThanTheWallsOffsetAtItsHeight) {
  constexpr double kAngle = -15.0;
  const double ta = std::tan(kAngle * kPi / 180), ca = std::cos(kAngle * kPi / 180);
  CheckChains({0, 1}, {true}, {-2000, -1500, -1000, -500},
              [&](const std::vector<Corner>& corners, int32_t side, bool oneDirection) {
                TearDown();
                SetUp();
                return Contour(corners, side, oneDirection, kAngle, true);
              },
              // The wall's lean at the height, the allowance square to the wall, the tool's radius.
              [&](double z) { return z * ta + kAllowance / ca + kToolRadius; });
}

}  // namespace

namespace {

LeadSettings gLeads;

// Entry and exit leads of an arc of radius 1.5, a 1 long line along the normal and a 1 long
// extension, on every chain on the side given.
class ContourLeadGouge : public ContourGouge {
 protected:
  void Check(int32_t side) {
    gLeads = LeadSettings{};
    for (LeadSideSettings* s : {&gLeads.entry, &gLeads.exit}) {
      s->radius = 1.5;
      s->line = 1;
      s->extension = 1;
    }
    CheckChains({side}, {true}, {-2000, -1000},
                [&](const std::vector<Corner>& corners, int32_t s, bool oneDirection) {
                  TearDown();
                  SetUp();
                  PocketEngineHooks::Get().leadSettings = [](const trOpInfo&, LeadSettings& out) {
                    out = gLeads;
                    return true;
                  };
                  return Contour(corners, s, oneDirection);
                },
                [](double) { return kToolRadius + kAllowance; },
                [&](const std::string& name, const std::vector<CFeature>& path) {
                  // Where the whole lead fits it is kept: every entry and exit arc at both depths,
                  // outside each chain and inside all but the star, whose arms are narrower than
                  // the arc.
                  if (side == 0 && name == Chains()[0].name) return;
                  int whole = 0;
                  for (const CFeature& f : path)
                    if (f.type == kFeatCircle && std::fabs(f.u.std_feat.feat_type.acircle.radius - 1.5) < 1e-6 &&
                        std::fabs(f.length() - 1.5 * kPi / 2) < 1e-6)
                      ++whole;
                  EXPECT_EQ(whole, 4);
                });
  }
};

// Outside the chains: where the chain starts inside a loop the cut takes out (a slot, a notch),
// the contour starts where the kept offset of the chain's first element does, never at a crossing
// the cut left, from where the lead would swing into the neighbouring wall.
TEST_F(ContourLeadGouge, LeadsOutsideConcaveChainsKeepTheOffset) { Check(1); }

// Inside the chains the room across the pass is smaller than the lead in the star's arms and the
// comb's back: a lead that would reach the pass's far side is cut back to it or left out.
TEST_F(ContourLeadGouge, LeadsInsideChainsWithLessRoomThanTheLeadKeepTheOffset) { Check(0); }

}  // namespace
