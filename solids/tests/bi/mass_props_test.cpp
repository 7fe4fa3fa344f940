// Areas and volumes of the real modeller's bodies on elliptic and rational sweeps, whole and
// trimmed. Outside oracles: closed forms (Pappus for the spun faces), the ellipse's perimeter
// by the trapezoid rule over its angle (exact to rounding for a periodic integrand), and the
// hole of a drilled body by one-dimensional quadratures of its chord lengths.
#include <functional>

#include "solids/tests/bi/bi_fixture.h"

namespace {

const double kPi = std::acos(-1.0);

class OcctMassProps : public BiTest<OcctImpl> {};

// The perimeter of the ellipse of semi-axes a and b.
double Perimeter(double a, double b) {
  const int n = 4096;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * kPi * i / n;
    sum += std::hypot(a * std::sin(t), b * std::cos(t));
  }
  return sum * 2 * kPi / n;
}

// The midpoint rule over [-pi/2, pi/2] in the angle of a substitution that takes away the
// square roots at the ends of a chord: smooth integrands, so it converges fast.
double OverHalfTurn(const std::function<double(double)>& f) {
  const int n = 20000;
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += f(-kPi / 2 + kPi * (i + 0.5) / n);
  return sum * kPi / n;
}

// An ellipse of semi-axes a (along `major`'s direction) and b about `centre` in the plane of
// `normal`, from `start` once round, extruded by h along the normal.
CBiId EllipticCylinder(const CBiPoint& centre, const CBiVector& major, double ratio, double start, double h) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse(centre, CBiUnitVector(0, 0, 1), major, ratio, start, start + 2 * kPi) || BiShapeEnd() ||
      BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
}

struct Expect {
  double area, volume;
};
// `modelled`: how far, relative, the body itself may be from the closed form (the curves a
// boolean makes are the modeller's approximations, within a few parts in ten thousand million).
void ExpectMeasures(CBiId body, const Expect& want, double modelled = 1e-12) {
  ASSERT_NE(body, 0u) << BiError();
  double area = 0, volume = 0, areaBound = -1, volumeBound = -1;
  ASSERT_EQ(CBiBody(body).mass_props(1e-7, &area, &volume, &areaBound, &volumeBound), 0) << BiError();
  EXPECT_NEAR(area, want.area, 1e-6 * want.area);
  EXPECT_NEAR(volume, want.volume, 1e-6 * want.volume);
  // The bounds it reports cover what it is off by (beyond rounding and the body's own error).
  EXPECT_LE(std::fabs(area - want.area), areaBound + modelled * want.area);
  EXPECT_LE(std::fabs(volume - want.volume), volumeBound + modelled * want.volume);
  EXPECT_LE(areaBound, 1e-6 * want.area);
  EXPECT_LE(volumeBound, 1e-6 * want.volume);
}

TEST_F(OcctMassProps, WholeEllipticCylindersWhereverTheirEllipsesStart) {
  const double a = 0.012, h = 0.03;
  struct Case {
    double ratio, start, tilt;  // the ellipse starts `start` on from its major axis, turned by tilt
  };
  for (const Case& c : {Case{0.9, 0, 0}, Case{0.9, 1, 0.3}, Case{0.42, 0, 0.3}, Case{0.42, 1, 0}, Case{0.2, 0, 0},
                        Case{0.2, 1, 0.3}, Case{0.2, 2.5, 0}}) {
    SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " start " << c.start);
    const double b = a * c.ratio;
    const CBiVector major(a * std::cos(c.tilt), a * std::sin(c.tilt), 0);
    const CBiId body = EllipticCylinder({0.003, -0.002, 0.001}, major, c.ratio, c.start, h);
    ExpectMeasures(body, {Perimeter(a, b) * h + 2 * kPi * a * b, kPi * a * b * h});
  }
}

TEST_F(OcctMassProps, SpunEllipsesWholeAndHalfATurn) {
  // The ellipse of semi-axes ta across the axis and tb along it, its centre `big` from the
  // axis, spun about z: Pappus's theorems on its perimeter and its area.
  const double big = 0.025, ta = 0.004, tb = 0.008;
  struct Case {
    double start, angle;
  };
  for (const Case& c : {Case{0, 2 * kPi}, Case{1, 2 * kPi}, Case{0, kPi}, Case{2, kPi}}) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " angle " << c.angle);
    ASSERT_EQ(BiShapeListBegin(), 0);
    ASSERT_EQ(BiShapeBegin(), 0);
    ASSERT_EQ(BiShapeEdgeEllipse({big, 0, 0}, CBiUnitVector(0, 1, 0), CBiVector(0, 0, tb), ta / tb, c.start,
                                 c.start + 2 * kPi),
              0);
    ASSERT_EQ(BiShapeEnd(), 0);
    ASSERT_EQ(BiShapeListEnd(), 0);
    const CBiId body = BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), c.angle);
    const double ends = c.angle < 2 * kPi ? 2 * kPi * ta * tb : 0;
    ExpectMeasures(body, {c.angle * big * Perimeter(ta, tb) + ends, c.angle * big * kPi * ta * tb});
  }
}

// The ellipse of semi-axes a along x and b along y about (cx, cy) as one rational quadratic
// spline: the control square of a circle squeezed along y, weights 1 and 1/sqrt 2.
void SplineEllipse(double cx, double cy, double a, double b) {
  const double q = std::sqrt(0.5);
  const double ux[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, uy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  double x[9], y[9], z[9], w[9];
  for (int i = 0; i < 9; ++i) {
    x[i] = cx + a * ux[i], y[i] = cy + b * uy[i], z[i] = 0;
    w[i] = i % 2 ? q : 1;
  }
  const double k[12] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
  ASSERT_EQ(BiShapeBegin(), 0);
  ASSERT_EQ(BiShapeEdgeSpline(2, 1, 0, 0, 9, x, y, z, w, 12, k), 0);
  ASSERT_EQ(BiShapeEnd(), 0);
}

TEST_F(OcctMassProps, SweepsOfRationalSplines) {
  const double a = 0.012, h = 0.03;
  for (double ratio : {0.9, 0.42, 0.2}) {
    SCOPED_TRACE(testing::Message() << "extruded, ratio " << ratio);
    const double b = a * ratio;
    ASSERT_EQ(BiShapeListBegin(), 0);
    SplineEllipse(0.002, -0.001, a, b);
    ASSERT_EQ(BiShapeListEnd(), 0);
    ExpectMeasures(BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1),
                   {Perimeter(a, b) * h + 2 * kPi * a * b, kPi * a * b * h});
  }
  // The same spline ellipse spun about the y axis, which it does not reach.
  const double big = 0.03, ta = 0.006, tb = 0.0025;
  ASSERT_EQ(BiShapeListBegin(), 0);
  SplineEllipse(big, 0, ta, tb);
  ASSERT_EQ(BiShapeListEnd(), 0);
  SCOPED_TRACE("spun");
  ExpectMeasures(BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 1, 0), 2 * kPi),
                 {2 * kPi * big * Perimeter(ta, tb), 2 * kPi * big * kPi * ta * tb});
}

TEST_F(OcctMassProps, EllipticCylinderDrilledAcross) {
  // The ellipse of semi-axes a along x and b along y, height h; a hole of radius r along x
  // through it, its axis at (yc, zc).
  const double a = 0.012, b = 0.005, h = 0.03, r = 0.002, yc = 0.001, zc = 0.012;
  // Its hole: the chords 2a sqrt(1 - y^2/b^2) along x over the hole's disc, with y = yc + r sin p.
  const double chordVolume = OverHalfTurn([&](double p) {
    const double y = yc + r * std::sin(p), across = 2 * r * std::cos(p);
    return 2 * a * std::sqrt(1 - y * y / (b * b)) * across * r * std::cos(p);
  });
  // The hole's wall: the same chords round its circle.
  const double wall = 2 * OverHalfTurn([&](double p) {
    const double y = yc + r * std::sin(p);
    return 2 * a * std::sqrt(1 - y * y / (b * b)) * r;
  });
  // Each mouth cut from the side: over y = b sin t, the side's element |C'(t)| dt = |C'| dy /
  // (b cos t) times the hole's height 2 sqrt(r^2 - (y - yc)^2) at that y.
  const double mouth = OverHalfTurn([&](double p) {
    const double y = yc + r * std::sin(p), s = y / b, c = std::sqrt(1 - s * s);
    return std::hypot(a * s, b * c) / (b * c) * 2 * r * std::cos(p) * r * std::cos(p);
  });
  // The ellipse as a conic starting on, off and opposite its major axis, and as the rational
  // spline, whose knots of mere continuity the hole's mouth on the side crosses.
  for (double start : {0.0, 1.0, kPi, -1.0}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    CBiId body;
    if (start >= 0) {
      body = EllipticCylinder({0, 0, 0}, CBiVector(a, 0, 0), b / a, start, h);
    } else {
      ASSERT_EQ(BiShapeListBegin(), 0);
      SplineEllipse(0, 0, a, b);
      ASSERT_EQ(BiShapeListEnd(), 0);
      body = BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
    }
    ASSERT_NE(body, 0u) << BiError();
    ASSERT_EQ(BiShapeListBegin(), 0);
    ASSERT_EQ(BiShapeBegin(), 0);
    ASSERT_EQ(BiShapeEdgeEllipse({0.02, yc, zc}, CBiUnitVector(1, 0, 0), CBiVector(0, r, 0), 1, 0, 2 * kPi), 0);
    ASSERT_EQ(BiShapeEnd(), 0);
    ASSERT_EQ(BiShapeListEnd(), 0);
    const CBiId drill = BiShapeExtrude(1, CBiVector(-0.04, 0, 0), 0, 1);
    ASSERT_NE(drill, 0u) << BiError();
    const CBiId drilled = BiBoolean(body, drill, kBiSubtraction);
    ASSERT_NE(drilled, 0u) << BiError();
    EXPECT_EQ(CBiBody(drilled).check(), 0);
    ExpectMeasures(drilled, {Perimeter(a, b) * h + 2 * kPi * a * b - 2 * mouth + wall, kPi * a * b * h - chordVolume},
                   1e-9);
  }
}

// Bodies without volume measure their boundary: a 1 x 2 rectangle swept from a line (area 2,
// boundary 6), the square sheet of a plane (area 1, boundary 4), the side of a cylinder of
// radius r and height h turned from a line (area 2 pi r h, boundary two circles, the seam not
// counted). A solid has no boundary length.
TEST_F(OcctMassProps, SheetsMeasureTheirBoundaryLength) {
  auto line = [] {
    if (BiShapeListBegin() || BiShapeBegin() || BiShapeEdgeLine({0, 0, 0}, {1, 0, 0}) || BiShapeEnd() ||
        BiShapeListEnd())
      return CBiId();
    return BiShapeExtrude(1, CBiVector(0, 2, 0), 0, 1);
  };
  const double r = 0.5, h = 3;
  // The side of the cylinder: a line parallel to the axis turned a whole turn about it.
  auto tube = [&] {
    if (BiShapeListBegin() || BiShapeBegin() || BiShapeEdgeLine({r, 0, 0}, {r, 0, h}) || BiShapeEnd() ||
        BiShapeListEnd())
      return CBiId();
    return BiShapeRevolve2({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * kPi);
  };
  const struct {
    const char* what;
    CBiId body;
    double area, length;
  } cases[] = {
      {"rectangle", line(), 2, 6},
      {"plane", BiShapePlane({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(0.5, 0, 0), 1), 1, 4},
      {"tube", tube(), 2 * kPi * r * h, 4 * kPi * r},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.body, 0u) << BiError();
    const CBiBody b(c.body);
    ASSERT_LT(b.type(), 9) << "a body without volume";
    double area = 0, length = 0, bound = -1;
    ASSERT_EQ(b.mass_props(1e-7, &area, nullptr, nullptr, nullptr), 0) << BiError();
    EXPECT_NEAR(area, c.area, 1e-6 * c.area);
    ASSERT_EQ(b.boundary_length(1e-7, &length, &bound), 0) << BiError();
    EXPECT_NEAR(length, c.length, 1e-7 * c.length);
    EXPECT_GE(bound, 0);
    EXPECT_LE(bound, 1e-6 * c.length);
  }
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {1, 1, 1});
  double length = 7;
  EXPECT_EQ(CBiBody(block).boundary_length(1e-7, &length, nullptr), -1);
  EXPECT_EQ(length, 7) << "left as it was";
}

}  // namespace
