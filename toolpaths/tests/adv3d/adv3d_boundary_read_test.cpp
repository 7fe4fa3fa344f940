// Boundary streams read back into part geometry in the operation's CS.
#include "geometry/current_cs_scope.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "toolpaths/tests/adv3d/adv3d_stream_fixture.h"

#include <algorithm>

using namespace adv3dtest;

namespace {

trMatrix Frame(const TPt3d& z, const TPt3d& x, const TPt3d& origin) {
  trMatrix m;
  MatrixFromAxes(m, z, &x, &origin);
  return m;
}

constexpr int16_t kOp = 2;

class BoundaryRead : public StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    // A: Z up, X along part Y, origin (10, 0, 0), so part = (10 - y, x, z). B: another plane.
    top_ = NewCSFromMatrix(trMatrix{}, 1, "Top");  // the part's own frame
    a_ = NewCSFromMatrix(Frame({0, 0, 1}, {0, 1, 0}, {10, 0, 0}), 1, "A");
    b_ = NewCSFromMatrix(Frame({1, 0, 0}, {0, 1, 0}, {0, 0, 0}), 1, "B");
    PendingOp(kOp, a_);
    ASSERT_TRUE(SetCurCS(b_, false));
    Mark();
  }
  void Mark() {
    before_.clear();
    for (int32_t t : {kGeoPoint, kGeoLine, kGeoCircle})
      for (const GeoRef& r : Live(t, false)) before_.push_back(r);
  }
  // Live entities of a kind; with fresh, only those made since the last Mark.
  std::vector<GeoRef> Live(int32_t type, bool fresh = true) {
    std::vector<GeoRef> out;
    for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s) {
      const GeoRef r = MakeGeoRef(s, type);
      if (!IsGeoNotDeleted(GetCurWG(), r)) continue;
      if (fresh && std::find(before_.begin(), before_.end(), r) != before_.end()) continue;
      out.push_back(r);
    }
    return out;
  }
  TPt3d StartIn(const GeoRef& r, int16_t cs) {
    double p[3] = {};
    EXPECT_TRUE(GetGeoStartInCS(r, cs, p));
    return {p[0], p[1], p[2]};
  }
  TPt3d EndIn(const GeoRef& r, int16_t cs) {
    double p[3] = {};
    EXPECT_TRUE(GetGeoEndInCS(r, cs, p));
    return {p[0], p[1], p[2]};
  }
  void Read(const std::vector<std::string>& streams) {
    CAdv3DOutputBoundaryMgr mgr(kOp);
    int i = 0;
    for (const std::string& s : streams) mgr.file_names_.push_back(Write(std::to_string(i++) + ".bnd", s));
    mgr.ReadBoundaries();
  }
  int16_t top_ = 0, a_ = 0, b_ = 0;
  std::vector<GeoRef> before_;
};

void Near(const TPt3d& p, const TPt3d& q, double tol, const char* what) {
  EXPECT_NEAR(p.x, q.x, tol) << what;
  EXPECT_NEAR(p.y, q.y, tol) << what;
  EXPECT_NEAR(p.z, q.z, tol) << what;
}

Stream Point(Stream s, double x, double y, double z) {
  return s.rec(10, Adv3DBoundaryPoint{x, y, z});
}

TEST_F(BoundaryRead, PointsBecomeAClosedChainOfLinesInTheOperationsCS) {
  const double d = 0.5 * xAccuracy;  // P1' lies within the coincidence tolerance of P1
  Stream s;
  s.code(9);
  s = Point(Point(Point(Point(s, 0, 0, 0), 4, 0, 0), 4, 3, 0), d, d, 0);
  s.code(12);
  Read({s.s});
  EXPECT_EQ(GetCurCS(), b_);  // put back
  const auto lines = Live(kGeoLine);
  ASSERT_EQ(lines.size(), 3u);
  for (const GeoRef& l : lines) EXPECT_EQ(GetGeoCS(l), a_);
  // Expected in A, and in the part through the hand map (10 - y, x, z).
  const TPt3d inA[4] = {{d, d, 0}, {4, 0, 0}, {4, 3, 0}, {d, d, 0}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Near(StartIn(lines[i], a_), inA[i], 1e-9, "start in A");
    Near(EndIn(lines[i], a_), inA[i + 1], 1e-9, "end in A");
    const TPt3d& p = inA[i];
    Near(StartIn(lines[i], top_), {10 - p.y, p.x, p.z}, 1e-9, "start in the part");
  }
  // The chain is closed exactly: the first start is the last end.
  const TPt3d first = StartIn(lines[0], a_), last = EndIn(lines[2], a_);
  EXPECT_EQ(first.x, last.x);
  EXPECT_EQ(first.y, last.y);
}

TEST_F(BoundaryRead, ArcsStartAtTheRecordAfterTheStartThenAtTheCurrentPoint) {
  Stream s;
  s.code(9)
      .rec(11, Adv3DBoundaryArc{0, 0, 0, 5, 0, 0, 1, 5, 0, 0, 0, 5, 0})
      // Its start is off the current point: the arc starts at the current point all the same.
      .rec(11, Adv3DBoundaryArc{0, 0, 0, 5, 0, 0, 1, 0.3, 5.2, 0, -5, 0, 0});
  s = Point(s, 5, 0, 0);
  s.code(12);
  Read({s.s});
  const auto circles = Live(kGeoCircle);
  const auto lines = Live(kGeoLine);
  ASSERT_EQ(circles.size(), 2u);
  ASSERT_EQ(lines.size(), 1u);
  Near(StartIn(circles[0], a_), {5, 0, 0}, 1e-9, "first arc");
  Near(EndIn(circles[0], a_), {0, 5, 0}, 1e-9, "first arc end");
  Near(StartIn(circles[1], a_), {0, 5, 0}, 1e-9, "second arc");
  Near(EndIn(circles[1], a_), {-5, 0, 0}, 1e-9, "second arc end");
  Near(StartIn(lines[0], a_), {-5, 0, 0}, 1e-9, "closing line");
}

TEST_F(BoundaryRead, EveryStreamIsReadAndBadOnesLoseNothingElse) {
  Stream square;
  square.code(9);
  square = Point(Point(Point(Point(Point(square, 0, 0, 0), 1, 0, 0), 1, 1, 0), 0, 1, 0), 0, 0, 0);
  square.code(12);
  Stream cut;  // a boundary whose last point is cut short: never ended, so nothing is made
  cut.code(9);
  cut = Point(Point(cut, 0, 0, 0), 2, 0, 0);
  cut.code(10);
  cut.s += std::string(20, '\0');
  Stream empty;  // a start and an end without moves
  empty.code(9).code(12);
  CAdv3DOutputBoundaryMgr mgr(kOp);
  mgr.file_names_ = {Write("0.bnd", square.s), "", dir_ + "missing.bnd", Write("1.bnd", cut.s),
                     Write("2.bnd", empty.s), Write("3.bnd", square.s)};
  mgr.ReadBoundaries();
  EXPECT_EQ(Live(kGeoLine).size(), 8u);  // the two squares
  EXPECT_EQ(GetCurCS(), b_);
}

TEST_F(BoundaryRead, RestoreCurrentCSPutsTheNumberBackOnEveryWayOut) {
  struct Thrown {};
  try {
    RestoreCurrentCS keep;
    SetCurCS(a_, false);
    throw Thrown{};
  } catch (const Thrown&) {
  }
  EXPECT_EQ(GetCurCS(), b_);
  DeselectCurCS();
  {
    RestoreCurrentCS keep;
    SetCurCS(a_, false);
  }
  EXPECT_EQ(GetCurCS(), 0);  // none before, none after
}

}  // namespace
