// IGES conic arcs, parametric splines, rational B-splines, offset curves, composite curves,
// subfigures and instances read into the part. Curve points are checked against the conic
// equations and against B-spline and polynomial evaluation written out here (Cox-de Boor),
// not the curve library's own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "exchange/exchange_readers.h"
#include "exchange/iges/iges_reader.h"
#include "exchange/tests/iges/iges_build.h"
#include "exchange/tests/iges/iges_read_back.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "solids/exchange/import_command.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_sink.h"

namespace {

using namespace igestest;

class IgesSplines : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("splines.ekvx"));
    rPart.info.units = 0;
    ClearImportPlacementLists();
    ResetImportScale();
    ImportFilter f = ImportPlacementFilter();
    LoadImportFilter(f);
    f.EndPointMode = 0;
    SaveImportFilter(f);
  }
  Made ReadInto(const std::string& text) {
    return ReadIgesIntoPart(text, "s.igs", dir_ + "s.err");
  }
};

std::string Num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  std::string s = b;
  if (s.find_first_of(".e") == std::string::npos) s += ".";
  return s;
}

std::string Params(int type, const std::vector<double>& values) {
  std::string s = std::to_string(type);
  for (double v : values) s += "," + Num(v);
  return s + ";";
}

// Every conic arc lands on its own conic, from its start to its end, at its height.
TEST_F(IgesSplines, ConicArcsLieOnTheirConics) {
  struct Case {
    const char* what;
    std::vector<double> abcdef;
    TPt3d start, end;
    std::function<double(const TPt3d&)> residual;  // zero on the conic
    std::function<bool(const TPt3d&)> side;        // the part of the conic the arc runs on
  };
  const double c1 = std::cosh(1.0), s1 = std::sinh(1.0);
  const std::vector<Case> cases = {
      {"half ellipse", {1, 0, 4, 0, 0, -4}, {2, 0, 0}, {-2, 0, 0},
       [](const TPt3d& p) { return p.x * p.x / 4 + p.y * p.y - 1; },
       [](const TPt3d& p) { return p.y >= -1e-9; }},
      {"hyperbola about X", {1, 0, -4, 0, 0, -1}, {c1, -s1 / 2, 0}, {c1, s1 / 2, 0},
       [](const TPt3d& p) { return p.x * p.x - 4 * p.y * p.y - 1; },
       [](const TPt3d& p) { return p.x > 0; }},
      {"hyperbola about Y", {-4, 0, 1, 0, 0, -1}, {-s1 / 2, c1, 0}, {s1 / 2, c1, 0},
       [](const TPt3d& p) { return p.y * p.y - 4 * p.x * p.x - 1; },
       [](const TPt3d& p) { return p.y > 0; }},
      {"parabola y = x^2", {1, 0, 0, 0, -1, 0}, {-1, 1, 0}, {2, 4, 0},
       [](const TPt3d& p) { return p.y - p.x * p.x; },
       [](const TPt3d& p) { return p.x >= -1 - 1e-9 && p.x <= 2 + 1e-9; }},
      {"parabola x = y^2 / 2", {0, 0, 1, -2, 0, 0}, {2, -2, 0}, {0.5, 1, 0},
       [](const TPt3d& p) { return p.x - p.y * p.y / 2; },
       [](const TPt3d& p) { return p.y >= -2 - 1e-9 && p.y <= 1 + 1e-9; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IgesBuild b;
    std::vector<double> v = c.abcdef;
    v.insert(v.end(), {3.0, c.start.x, c.start.y, c.end.x, c.end.y});
    b.Entry(104, Params(104, v));
    const Made m = ReadInto(b.Text());
    EXPECT_EQ(GetIgesReader().errorCount, 0);
    ASSERT_EQ(m.curves.size(), 1u);
    const Geom::Spline& s = m.curves[0];
    const TPt3d ends[2] = {s.eval(0), s.eval(1)};
    const TPt3d want[2] = {c.start, c.end};
    for (int e = 0; e < 2; ++e) {
      const bool same = std::hypot(ends[e].x - want[e].x, ends[e].y - want[e].y) < 1e-9;
      const bool swapped = std::hypot(ends[e].x - want[1 - e].x, ends[e].y - want[1 - e].y) < 1e-9;
      EXPECT_TRUE(same || swapped) << e << ": " << ends[e].x << " " << ends[e].y;
    }
    for (int k = 0; k <= 40; ++k) {
      const TPt3d p = s.eval(k / 40.0);
      EXPECT_NEAR(c.residual(p), 0, 1e-9) << k;
      EXPECT_TRUE(c.side(p)) << k << ": " << p.x << " " << p.y;
      EXPECT_NEAR(p.z, 3, 1e-12);
    }
  }
}

// A rotated hyperbola and a degenerate conic have no reading; neither is a failure and the
// entries after them are read.
TEST_F(IgesSplines, ConicsWithoutAReadingAddNothing) {
  IgesBuild b;
  b.Entry(104, Params(104, {1, 3, 1, 0, 0, -1, 0, 1, 0, 0, 1}));  // B 3: rotated hyperbola
  b.Entry(104, Params(104, {1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 2}));  // a pair of lines
  b.Entry(104, Params(104, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  b.Entry(110, "110,0.,0.,0.,1.,0.,0.;");
  const Made m = ReadInto(b.Text());
  EXPECT_EQ(GetIgesReader().errorCount, 0);
  EXPECT_TRUE(m.curves.empty());
  EXPECT_EQ(m.lines.size(), 1u);
}

// Cox-de Boor over the full knot vector, in homogeneous coordinates.
TPt3d DeBoor(const std::vector<double>& knots, const std::vector<TPt3d>& pts,
             const std::vector<double>& w, int degree, double u) {
  const int n = int(pts.size());
  auto basis = [&](int i, double x) {
    std::vector<double> N(knots.size() - 1, 0.0);
    for (size_t j = 0; j + 1 < knots.size(); ++j) {
      const bool last = x >= knots[n] && j == size_t(n - 1);
      N[j] = (x >= knots[j] && x < knots[j + 1]) || (last && knots[j] < knots[j + 1]) ? 1 : 0;
    }
    for (int p = 1; p <= degree; ++p) {
      for (size_t j = 0; j + p + 1 < knots.size(); ++j) {
        double a = 0, c = 0;
        if (knots[j + p] > knots[j]) a = (x - knots[j]) / (knots[j + p] - knots[j]) * N[j];
        if (knots[j + p + 1] > knots[j + 1])
          c = (knots[j + p + 1] - x) / (knots[j + p + 1] - knots[j + 1]) * N[j + 1];
        N[j] = a + c;
      }
    }
    return N[i];
  };
  TPt3d sum{0, 0, 0};
  double ws = 0;
  for (int i = 0; i < n; ++i) {
    const double b = basis(i, u) * w[i];
    sum = sum + pts[i] * b;
    ws += b;
  }
  return sum * (1 / ws);
}

TEST_F(IgesSplines, RationalBSplinesFollowTheirDefinition) {
  struct Case {
    const char* what;
    int degree;
    std::vector<double> knots, weights;
    std::vector<TPt3d> pts;
    double v0, v1;
    size_t knotsKept;  // after the conversion to Bezier form; 0: nothing added
  };
  const std::vector<TPt3d> six = {{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {5, 1, 2}, {6, -1, 0}, {8, 0, 1}};
  const std::vector<Case> cases = {
      {"quadratic, double inner knot", 2, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {1, 0.5, 1, 2, 1},
       {six.begin(), six.begin() + 5}, 0, 1, 3},
      {"cubic, uneven knots, polynomial", 3, {0, 0, 0, 0, 1, 3, 4, 4, 4, 4},
       {1, 1, 1, 1, 1, 1}, six, 0, 4, 4},
      {"cubic trimmed", 3, {0, 0, 0, 0, 1, 3, 4, 4, 4, 4}, {1, 2, 1, 3, 1, 1}, six, 0.5, 3.5, 0},
      {"equal ends of the range", 2, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, {1, 1, 1, 1, 1, 1},
       six, 0.5, 0.5, 0},
      {"falling knots", 2, {0, 0, 0, 0.7, 0.5, 0.5, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, six, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int k = int(c.pts.size()) - 1;
    const bool polynomial = c.weights == std::vector<double>(c.weights.size(), 1.0);
    std::vector<double> v = {double(k), double(c.degree), 0, 0, polynomial ? 1.0 : 0.0, 0};
    v.insert(v.end(), c.knots.begin(), c.knots.end());
    v.insert(v.end(), c.weights.begin(), c.weights.end());
    for (const TPt3d& p : c.pts) v.insert(v.end(), {p.x, p.y, p.z});
    v.insert(v.end(), {c.v0, c.v1, 0, 0, 1});
    IgesBuild b;
    b.Entry(126, Params(126, v));
    const Made m = ReadInto(b.Text());
    EXPECT_EQ(GetIgesReader().errorCount, 0);
    const bool falling = std::string(c.what) == "falling knots";
    if (c.v0 == c.v1 || falling) {
      EXPECT_TRUE(m.curves.empty());
      continue;
    }
    ASSERT_EQ(m.curves.size(), 1u);
    const Geom::Spline& s = m.curves[0];
    if (c.knotsKept) EXPECT_EQ(size_t(s.k_count()), c.knotsKept);
    EXPECT_EQ(s.rational(), !polynomial);
    for (int i = 0; i <= 50; ++i) {
      const double t = i / 50.0;
      const TPt3d want = DeBoor(c.knots, c.pts, c.weights, c.degree, c.v0 + t * (c.v1 - c.v0));
      const TPt3d got = s.eval(t);
      EXPECT_NEAR(got.x, want.x, 1e-9) << t;
      EXPECT_NEAR(got.y, want.y, 1e-9) << t;
      EXPECT_NEAR(got.z, want.z, 1e-9) << t;
    }
  }
}

// A knot repeated beyond the degree is cut back to the degree: the curve keeps its two ends.
TEST_F(IgesSplines, BSplineKnotBeyondItsDegreeIsClamped) {
  IgesBuild b;
  b.Entry(126, "126,5,2,0,0,1,0,0.,0.,0.,.5,.5,.5,1.,1.,1.,1.,1.,1.,1.,1.,1.,0.,0.,0.,1.,2.,0.,"
               "3.,3.,1.,5.,1.,2.,6.,-1.,0.,8.,0.,1.,0.,1.,0.,0.,1.;");
  const Made m = ReadInto(b.Text());
  ASSERT_EQ(m.curves.size(), 1u);
  const Geom::Spline& s = m.curves[0];
  ASSERT_EQ(s.k_count(), 3);
  EXPECT_EQ(Val(s.knot(1).value), 0.5);
  EXPECT_EQ(s.degree(), 2);
  const TPt3d a = s.eval(0), e = s.eval(1);
  EXPECT_NEAR(a.x, 0, 1e-12);
  EXPECT_NEAR(e.x, 8, 1e-12);
  EXPECT_NEAR(e.z, 1, 1e-12);
}

// A 126 whose counts run beyond its data adds nothing and the next entry is read.
TEST_F(IgesSplines, BSplineCountsBeyondTheDataAddNothing) {
  IgesBuild b;
  b.Entry(126, "126,99999999,3,0,0,1,0,0.,0.,0.,0.,1.,1.,1.,1.;");
  b.Entry(126, "126,3,0,0,0,1,0,0.,0.,1.,1.,1.,1.,1.,1.;");  // degree 0
  b.Entry(110, "110,0.,0.,0.,1.,0.,0.;");
  const Made m = ReadInto(b.Text());
  EXPECT_TRUE(m.curves.empty());
  EXPECT_EQ(m.lines.size(), 1u);
}

// A parametric spline's curve is its cubic polynomials, segment by segment.
TEST_F(IgesSplines, ParametricSplineFollowsItsPolynomials) {
  // Two segments on T = 0, 1, 3; the second starts where the first ends: (1+2+1-1, 0+1+0+0.5,
  // 2+0+0+0) = (3, 1.5, 2).
  const double seg[2][12] = {{1, 2, 1, -1, 0, 1, 0, 0.5, 2, 0, 0, 0},
                             {3, 1, 0, 0.25, 1.5, 2.5, -1, 0, 2, 0, 1, -0.5}};
  std::vector<double> v = {3, 3, 3, 2, 0, 1, 3};
  for (const auto& s : seg) v.insert(v.end(), s, s + 12);
  v.insert(v.end(), 12, 0.0);  // the terminal derivatives, not read
  IgesBuild b;
  b.Entry(112, Params(112, v));
  // A single segment with B, C and D zero is a point.
  b.Entry(112, Params(112, {3, 3, 3, 1, 0, 1, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}));
  const Made m = ReadInto(b.Text());
  ASSERT_EQ(m.curves.size(), 1u);
  const Geom::Spline& s = m.curves[0];
  EXPECT_EQ(s.degree(), 3);
  for (int i = 0; i <= 60; ++i) {
    const double u = 3.0 * i / 60;
    const int g = u < 1 ? 0 : 1;
    const double x = u - (g == 0 ? 0 : 1);
    const double* c = seg[g];
    auto poly = [&](int o) { return c[o] + c[o + 1] * x + c[o + 2] * x * x + c[o + 3] * x * x * x; };
    const TPt3d got = s.eval(u / 3);
    EXPECT_NEAR(got.x, poly(0), 1e-9) << u;
    EXPECT_NEAR(got.y, poly(4), 1e-9) << u;
    EXPECT_NEAR(got.z, poly(8), 1e-9) << u;
  }
}

// Uniform offsets move their base along N x tangent: a line and an arc stay a line and an arc,
// a conic or a spline becomes a curve within the part's tolerance; other offsets add nothing.
TEST_F(IgesSplines, OffsetCurvesOfLinesArcsConicsAndSplines) {
  IgesBuild b;
  const char* dep = "00010000";
  b.Entry(110, "110,0.,0.,0.,10.,0.,0.;", dep);            // 1
  b.Entry(100, "100,0.,0.,0.,5.,0.,0.,5.;", dep, 1, 3);    // 3, coloured
  // The line from (0, 0, 0) to (1, 1, 0) as a degree-1 126.
  b.Entry(126, "126,1,1,0,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,1.,1.,0.,0.,1.,0.,0.,1.;", dep);  // 5
  // A quarter of x^2 + y^2 = 100 from (10, 0) to (0, 10), counter-clockwise.
  b.Entry(104, "104,1.,0.,1.,0.,0.,-100.,0.,10.,0.,0.,10.;", dep, 1, 0, 1);  // 7
  b.Entry(130, "130,1,1,0,0,0,2.,0.,0.,0.,0.,0.,1.,0.,1.;");
  b.Entry(130, "130,3,1,0,0,0,1.,0.,0.,0.,0.,0.,1.,0.,1.;");
  b.Entry(130, "130,1,2,0,0,0,2.,0.,0.,0.,0.,0.,1.,0.,1.;");  // a varying distance
  b.Entry(130, "130,5,1,0,0,0,2.,0.,0.,0.,0.,0.,1.,0.,1.;");
  b.Entry(130, "130,7,1,0,0,0,3.,0.,0.,0.,0.,0.,1.,0.,1.;");
  b.Entry(130, "130,7,1,0,0,0,3.,0.,0.,0.,0.,0.,0.,0.,1.;");  // no normal: nothing
  const Made m = ReadInto(b.Text());
  EXPECT_EQ(GetIgesReader().errorCount, 0);
  // z x the tangent: the diagonal line moves to its left by 2, the quarter circle towards its
  // centre by 3, to radius 7.
  ASSERT_EQ(m.curves.size(), 2u);
  const double tol = 0.001;  // the millimetre part's tolerance, with room
  const double h = 2 / std::sqrt(2.0);
  const Geom::Spline* line = nullptr;
  const Geom::Spline* circle = nullptr;
  for (const Geom::Spline& c : m.curves) (std::fabs(c.sp().x + h) < tol ? line : circle) = &c;
  ASSERT_NE(line, nullptr);
  ASSERT_NE(circle, nullptr);
  EXPECT_NEAR(line->sp().x, -h, tol);
  EXPECT_NEAR(line->sp().y, h, tol);
  EXPECT_NEAR(line->ep().x, 1 - h, tol);
  EXPECT_NEAR(line->ep().y, 1 + h, tol);
  EXPECT_NEAR(circle->sp().x, 7, tol);
  EXPECT_NEAR(circle->sp().y, 0, tol);
  EXPECT_NEAR(circle->ep().x, 0, tol);
  EXPECT_NEAR(circle->ep().y, 7, tol);
  const double t0 = circle->knot(0).value, t1 = circle->knot(circle->k_count() - 1).value;
  for (int i = 0; i <= 16; ++i) {
    const TPt3d p = circle->eval(t0 + (t1 - t0) * i / 16);
    EXPECT_NEAR(std::hypot(p.x, p.y), 7, tol) << i;
    EXPECT_NEAR(p.z, 0, tol);
  }
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_NEAR(Val(m.lines[0].start[1]), 2, 1e-12);
  EXPECT_NEAR(Val(m.lines[0].end[0]), 10, 1e-12);
  EXPECT_NEAR(Val(m.lines[0].end[1]), 2, 1e-12);
  ASSERT_EQ(m.arcs.size(), 1u);
  // z x the counter-clockwise tangent points at the centre: radius 5 - 1.
  EXPECT_NEAR(Val(m.arcs[0].radius), 4, 1e-12);
  EXPECT_NEAR(Val(m.arcs[0].end[1]), 4, 1e-12);
}

std::vector<std::vector<double>> Lines(const Made& m) {
  std::vector<std::vector<double>> out;
  for (const trLine& l : m.lines) {
    out.push_back({Val(l.start[0]), Val(l.start[1]), Val(l.start[2]), Val(l.end[0]),
                   Val(l.end[1]), Val(l.end[2])});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Composite curves bring their members; a definition comes in only through its instances, each
// placing it scaled and moved; a member listed twice in a row comes once; 412 adds nothing.
TEST_F(IgesSplines, CompositesSubfiguresAndInstances) {
  IgesBuild b;
  const char* dep = "00010000";
  b.Entry(110, "110,0.,0.,0.,1.,0.,0.;", dep);   // 1
  b.Entry(110, "110,0.,0.,0.,0.,1.,0.;", dep);   // 3
  b.Entry(102, "102,2,1,3;");                     // both lines
  b.Entry(308, "308,0,3HDEF,3,1,1,3;", "00000200");   // 7: the first line once
  b.Entry(408, "408,7,10.,0.,0.,;");                   // moved, scale empty
  b.Entry(420, "420,7,0.,5.,0.,2.,3.,1.;");           // scaled per axis, then moved
  b.Entry(320, "320,0,3HNET,2,1,1,0;", "00000200");   // 13: listed apart below
  b.Entry(308, "308,0,3HTWO,3,1,3,1;", "00000200");   // 15: line 1 twice, apart
  b.Entry(408, "408,15,0.,0.,7.,2.;");
  b.Entry(412, "412,7,2,2,1.,1.,0.,0.;");
  const Made m = ReadInto(b.Text());
  EXPECT_EQ(GetIgesReader().errorCount, 0);
  const std::vector<std::vector<double>> want = {
      {0, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0},          // the composite
      {0, 0, 7, 0, 2, 7},                               // 408 of 15: scale 2, up 7
      {0, 0, 7, 2, 0, 7}, {0, 0, 7, 2, 0, 7},
      {0, 5, 0, 0, 8, 0}, {0, 5, 0, 2, 5, 0},          // 420 of 7
      {10, 0, 0, 10, 1, 0}, {10, 0, 0, 11, 0, 0},      // 408 of 7
  };
  EXPECT_EQ(Lines(m), want);
}

// An instance of itself, and a definition whose member instances it again, fail those entries
// alone; the reading goes on.
TEST_F(IgesSplines, RecursiveInstancesFailAndTheReadingGoesOn) {
  IgesBuild b;
  b.Entry(408, "408,1,1.,0.,0.,1.;");                 // 1: itself
  b.Entry(308, "308,0,1HR,1,5;", "00000200");         // 3: its member instances it
  b.Entry(408, "408,3,0.,1.,0.,1.;");                 // 5
  b.Entry(110, "110,0.,0.,0.,1.,0.,0.;");
  const Made m = ReadInto(b.Text());
  // The 408 at 1, and the 408 at 5 met again inside its own definition.
  EXPECT_EQ(GetIgesReader().errorCount, 2);
  EXPECT_EQ(Lines(m), (std::vector<std::vector<double>>{{0, 0, 0, 1, 0, 0}}));
}

}  // namespace

namespace {

// The Import command's kind 0 reaches the IGES reader once the area's readers are installed.
TEST_F(IgesSplines, ImportKindZeroReadsTheFile) {
  InstallExchangeReaders();
  const ImportReaderProc reader = GetImportReader(kImportIges);
  ASSERT_NE(reader, nullptr);
  IgesBuild b;
  b.Entry(110, "110,1.,2.,3.,4.,5.,6.;");
  const std::string path = dir_ + "kind0.igs";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string text = b.Text();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  const int16_t before = GetWGListCount();
  reader(path.c_str());
  ASSERT_GT(GetWGListCount(), before);
  const int16_t wg = GetCurWG();
  SetCurWG(GetWGListEntry(GetWGListCount()));
  std::vector<trLine> lines;
  for (int32_t s = 1; s <= GetLineCount(false); ++s) {
    trLine l;
    if (GetLineRecord(s, false, l) && !IsDeletedStatus(l.status)) lines.push_back(l);
  }
  SetCurWG(wg);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Val(lines[0].start[0]), 1);
  EXPECT_EQ(Val(lines[0].end[2]), 6);
}

}  // namespace

namespace {

// Each field of each entity in turn made hostile (negative, huge, far beyond a double's range
// of sensible values): the reading always ends normally and later entries still come in.
TEST_F(IgesSplines, HostileFieldsAreSurvived) {
  const std::vector<std::pair<int, std::string>> entities = {
      {104, "104,1.,0.,4.,0.,0.,-4.,3.,2.,0.,-2.,0.;"},
      {112, "112,3,3,3,1,0.,1.,1.,2.,1.,-1.,0.,1.,0.,.5,2.,0.,0.,0.;"},
      {126, "126,3,2,0,0,0,0,0.,0.,0.,.5,1.,1.,1.,1.,2.,1.,1.,0.,0.,0.,1.,2.,0.,3.,3.,1.,5.,1.,2.,"
            "0.,1.,0.,0.,1.;"},
      {130, "130,1,1,0,0,0,2.,0.,0.,0.,0.,0.,1.,0.,1.;"},
      {308, "308,0,1HD,2,1,3;"},
      {408, "408,9,1.,2.,3.,2.;"},
      {102, "102,2,1,3;"},
  };
  const char* hostile[] = {"-7", "2147483647", "1.D300"};
  int reads = 0;
  for (size_t e = 0; e < entities.size(); ++e) {
    const std::string& text = entities[e].second;
    std::vector<size_t> commas;
    for (size_t k = 0; k < text.size(); ++k)
      if (text[k] == ',') commas.push_back(k);
    for (size_t f = 0; f < commas.size(); ++f) {
      // A string whose count runs past the Parameter section ends the whole reading (a fatal
      // read error, tested with the reader).
      if (entities[e].first == 308 && f == 1) continue;
      const size_t from = commas[f] + 1;
      const size_t to = f + 1 < commas.size() ? commas[f + 1] : text.size() - 1;
      for (const char* h : hostile) {
        SCOPED_TRACE(text + " field " + std::to_string(f + 1) + " = " + h);
        IgesBuild b;
        b.Entry(110, "110,0.,0.,0.,1.,0.,0.;", "00010000");  // 1
        b.Entry(110, "110,0.,0.,0.,0.,1.,0.;", "00010000");  // 3
        b.Entry(entities[e].first, text.substr(0, from) + h + text.substr(to));
        b.Entry(110, "110,7.,7.,7.,8.,7.,7.;");
        const Made m = ReadInto(b.Text());
        ++reads;
        bool last = false;
        for (const trLine& l : m.lines) last = last || Val(l.start[0]) == 7;
        EXPECT_TRUE(last);
      }
    }
  }
  EXPECT_GT(reads, 150);
}

}  // namespace
