// The read side of attributes, neutral curves and the workgroup's geometry lists for plug-ins:
// typed attributes and their sizes, the kinds of neutral curves in metres read back in inches
// in a shifted CS, the circle and curve lists, a curve's joins, fitted curves, bulge arcs by
// the chord formula and select-all by kind.
#include "plugins/api/api_attr_curve_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/attr_lists.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/curves/neutral_bcurve.h"
#include "pathdata/tests/shape_test_support.h"
#include "solids/bi/neutral.h"

namespace {

using shapetest::ExpectPt;

class ApiAttrCurveLists : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    SetPartUnits(true);
    SetModellerScale(true);
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  }
  void TearDown() override {
    FreeAttStore();
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    ResetModellerScale();
    ShapeGeoTest::TearDown();
  }
  static int32_t Id(const GeoRef& g) { return PackGeoId(g); }
  // A CS shifted 10 inches along x, made current.
  void ShiftedCurrentCS() {
    trMatrix m;
    m.cls = 0;
    m.m[0][3] = 10;
    const int16_t cs = NewCSFromMatrix(m, 1, "Shifted");
    ASSERT_GT(cs, 0);
    ASSERT_TRUE(SetCurCS(cs, false));
  }
  Attribute* Att(const char* name, int32_t type) {
    EXPECT_TRUE(DefineAttr(name, type));
    const int32_t def = FindAttrDefKey(name);
    AttList* list = AddGeoAttList(Point({0, 0, 0}));
    EXPECT_NE(list, nullptr);
    return list ? AddAttribute(list, def) : nullptr;
  }
};

TEST_F(ApiAttrCurveLists, TypedAttributesAndTheirSizes) {
  Attribute* text = Att("Label", kAttrText);
  ASSERT_TRUE(SetAttrText(text, "abc"));
  Attribute* real = Att("Depth", kAttrReal);
  ASSERT_TRUE(SetAttrReal(real, 2.5));
  Attribute* whole = Att("Count", kAttrInt);
  ASSERT_TRUE(SetAttrInt(whole, 42));
  Attribute* point = Att("Where", kAttrPoint);
  const double where[3] = {1, 2, 3};
  ASSERT_TRUE(SetAttrPoint(point, where));
  Attribute* blob = Att("Blob", kAttrBinary);
  const uint8_t bytes[5] = {9, 8, 7, 6, 5};
  ASSERT_TRUE(SetAttrBinary(blob, bytes, sizeof bytes));

  struct Case {
    Attribute* att;
    int32_t type, size;
  } cases[] = {{text, 3, 3}, {real, 2, 8}, {whole, 1, 4}, {point, 6, 24}, {blob, 4, 5}};
  for (const Case& c : cases) {
    int32_t type = -1, size = -1, binSize = -1;
    ASSERT_EQ(qv_GetAttributeType(c.att, &type), 0);
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(qv_GetAttributeTextSize(c.att, &size), 0);
    EXPECT_EQ(size, c.size) << c.type;
    ASSERT_EQ(qv_GetAttributeBinarySize(c.att, &binSize), 0);
    EXPECT_EQ(binSize, c.size) << c.type;
  }
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  ASSERT_EQ(qv_GetAttributeText(text, buf), 0);
  EXPECT_STREQ(buf, "abc");
  int32_t n = 7;
  EXPECT_EQ(qv_GetAttributeInt(real, &n), -2);
  EXPECT_EQ(n, 7) << "untouched on a type mismatch";
  ASSERT_EQ(qv_GetAttributeInt(whole, &n), 0);
  EXPECT_EQ(n, 42);
  double d = 0;
  EXPECT_EQ(qv_GetAttributeDouble(text, &d), -2);
  ASSERT_EQ(qv_GetAttributeDouble(real, &d), 0);
  EXPECT_EQ(d, 2.5);
  double p[3] = {0, 0, 0};
  EXPECT_EQ(qv_GetAttributePoint(real, p), -2);
  ASSERT_EQ(qv_GetAttributePoint(point, p), 0);
  EXPECT_EQ(p[2], 3);
  uint8_t out[5] = {};
  EXPECT_EQ(qv_GetAttributeBinary(text, out), -2);
  ASSERT_EQ(qv_GetAttributeBinary(blob, out), 0);
  EXPECT_EQ(std::memcmp(out, bytes, 5), 0);
  char name[32];
  ASSERT_EQ(qv_GetAttributeName(real, name), 0);
  EXPECT_STREQ(name, "Depth");
  int32_t def = -5;
  ASSERT_EQ(qv_GetAttributeDef(real, &def), 0);
  EXPECT_EQ(def, FindAttrDefKey("Depth"));

  for (auto* get : {+[](void* a) { int32_t v; return qv_GetAttributeInt(a, &v); },
                    +[](void* a) { int32_t v; return qv_GetAttributeTextSize(a, &v); },
                    +[](void* a) { char v[8]; return qv_GetAttributeName(a, v); },
                    +[](void* a) { int32_t v; return qv_GetAttributeType(a, &v); }})
    EXPECT_EQ(get(nullptr), -1);
}

TEST_F(ApiAttrCurveLists, ListWalksAndLookups) {
  ASSERT_TRUE(DefineAttr("A", kAttrInt));
  ASSERT_TRUE(DefineAttr("B", kAttrReal));
  const int32_t a = FindAttrDefKey("A"), b = FindAttrDefKey("B");
  AttList* list = AddGeoAttList(Point({0, 0, 0}));
  ASSERT_NE(list, nullptr);
  Attribute* aa = AddAttribute(list, a);
  Attribute* bb = AddAttribute(list, b);
  int32_t count = -1;
  ASSERT_EQ(qv_GetAttListCount(list, &count), 0);
  EXPECT_EQ(count, 2);
  void* atts[2] = {};
  int32_t defs[2] = {-9, -9};
  ASSERT_EQ(qv_GetAttListAtts(list, atts, defs), 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(atts[i], defs[i] == a ? static_cast<void*>(aa) : static_cast<void*>(bb));
  EXPECT_NE(defs[0], defs[1]);
  ASSERT_EQ(qv_GetAttListAtts(list, nullptr, defs), 0);
  void* found = nullptr;
  ASSERT_EQ(qv_GetAttribute(list, b, &found), 0);
  EXPECT_EQ(found, bb);
  for (const int32_t bad : {-1, GetPartAttDefCount()}) {
    found = reinterpret_cast<void*>(1);
    ASSERT_EQ(qv_GetAttribute(list, bad, &found), 0);
    EXPECT_EQ(found, nullptr) << bad;
  }
  EXPECT_EQ(qv_GetAttListCount(nullptr, &count), -1);
  EXPECT_EQ(qv_GetAttribute(nullptr, a, &found), -1);
  void* cb = reinterpret_cast<void*>(1);
  ASSERT_EQ(qv_GetAttribTransformCallBack("A", &cb), 0);
  EXPECT_EQ(cb, nullptr);
}

TEST_F(ApiAttrCurveLists, NeutralCurvesInPartUnitsAndTheCurrentCS) {
  ShiftedCurrentCS();
  CUiEllipse circle;
  circle.centre = {0.0254, 0, 0};  // one inch along x
  circle.major_radius = 0.0508;
  circle.ratio = 1.0;
  CUiEllipse ellipse = circle;
  ellipse.ratio = 0.5;
  CUiLine line({0, 0.0254, 0}, {0, 0, 1});
  CUiBCurve spline;
  spline.degree = 1;
  spline.vertex_count = 2;
  spline.dimension = 3;
  spline.knot_count = 2;
  spline.knot_mults = {2, 2};
  spline.knot_values = {0, 1};
  spline.vertices = {0, 0, 0, 0.0254, 0.0254, 0};

  struct Case {
    const CUiCurve* c;
    int32_t type;
  } cases[] = {{&line, 0}, {&circle, 1}, {&ellipse, 2}, {&spline, 3}};
  for (const Case& k : cases) {
    int32_t type = -1;
    ASSERT_EQ(qv_GetCurveType(const_cast<CUiCurve*>(k.c), &type), 0);
    EXPECT_EQ(type, k.type);
  }
  double r = 0, c[3], n[3], x[3], minor = 0;
  EXPECT_EQ(qv_GetCurveCircle(&ellipse, &r, c, n, x), -2);
  EXPECT_EQ(qv_GetCurveEllipse(&circle, &r, &minor, c, n, x), -2);
  EXPECT_EQ(qv_GetCurveLine(&circle, c, n), -2);
  ASSERT_EQ(qv_GetCurveCircle(&circle, &r, c, n, x), 0);
  EXPECT_NEAR(r, 2, 1e-12);
  ExpectPt(shapetest::Pt3(c), {1 - 10, 0, 0}, 1e-12);
  ExpectPt(shapetest::Pt3(n), {0, 0, 1}, 1e-12);
  ASSERT_EQ(qv_GetCurveEllipse(&ellipse, &r, &minor, c, n, x), 0);
  EXPECT_NEAR(minor, 1, 1e-12);
  ASSERT_EQ(qv_GetCurveLine(&line, c, n), 0);
  ExpectPt(shapetest::Pt3(c), {-10, 1, 0}, 1e-12);
  ExpectPt(shapetest::Pt3(n), {0, 0, 1}, 1e-12);

  int32_t degree = 0, knots = 0, points = 0;
  EXPECT_EQ(qv_GetCurveBSpline(&line, &degree, &knots, &points), -2);
  ASSERT_EQ(qv_GetCurveBSpline(&spline, &degree, &knots, &points), 0);
  EXPECT_EQ(degree, 1);
  EXPECT_EQ(knots, 2);
  EXPECT_EQ(points, 2);
  std::vector<int32_t> mult(2);
  std::vector<double> kv(2), pts(8, -1);
  ASSERT_EQ(qv_GetCurveBSplineData(&spline, mult.data(), kv.data(), pts.data()), 0);
  EXPECT_EQ(mult[0], 2);
  EXPECT_EQ(kv[1], 1);
  ExpectPt({pts[4], pts[5], pts[6]}, {1 - 10, 1, 0}, 1e-12);
  EXPECT_EQ(pts[3], 1);
  EXPECT_EQ(pts[7], 1) << "w = 1 for a non-rational spline";
  int32_t type = 0;
  EXPECT_EQ(qv_GetCurveType(nullptr, &type), -1);
}

TEST_F(ApiAttrCurveLists, CircleAndCurveListsAndCurveJoins) {
  const GeoRef c1 = Circle({0, 0, 0}, 1, 1), c2 = Circle({3, 0, 0}, 1, 1), c3 = Circle({6, 0, 0}, 1, 1);
  DeleteGeo(c2, false, false, true);
  const GeoRef a = Point({0, 0, 0}), b = Point({2, 0, 0});
  const GeoRef k = Curve(Quadratic({0, 0, 0}, {1, 1, 0}, {2, 0, 0}), &a, &b, 0.25, 0.75);
  std::vector<int32_t> ids(4, -1);
  ASSERT_EQ(qv_GetCircleList(ids.data()), 0);
  EXPECT_EQ(ids[0], Id(c1));
  EXPECT_EQ(ids[1], Id(c3));
  EXPECT_EQ(ids[2], -1);
  ASSERT_EQ(qv_GetCurveList(ids.data()), 0);
  EXPECT_EQ(ids[0], Id(k));

  int32_t s = 0, e = 0;
  double t0 = 0, t1 = 0;
  ASSERT_EQ(qv_GetCurveConnectors(Id(k), &s, &e, &t0, &t1), 0);
  EXPECT_EQ(s, Id(a));
  EXPECT_EQ(e, Id(b));
  EXPECT_EQ(t0, 0.25);
  EXPECT_EQ(t1, 0.75);
  EXPECT_EQ(qv_GetCurveConnectors(Id(c1), &s, &e, &t0, &t1), -2);
  EXPECT_EQ(s, -1);
  EXPECT_EQ(qv_GetCurveConnectors(Id(c2), &s, &e, &t0, &t1), -1);
  EXPECT_EQ(qv_GetCurveConnectors(Id(MakeGeoRef(9, kGeoCurve)), &s, &e, &t0, &t1), -1);
}

TEST_F(ApiAttrCurveLists, FittedCurvesPassThroughTheirPoints) {
  const double pts[12] = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0};
  const int32_t id = qv_FitCurve(4, pts, 1e-4, 0, 1);
  ASSERT_EQ(id % 20, kGeoCurve);
  ASSERT_GT(id / 20, 0);
  StoredSpline stored;
  ASSERT_TRUE(LoadCurveData(wg_, id / 20, stored));
  for (int i = 0; i < 4; ++i) {
    const TPt3d p{pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]};
    double t = -1, dist = 1;
    ASSERT_TRUE(NearestCurveParam(stored, p, &t, &dist));
    EXPECT_LT(dist, 1e-3) << i;
  }
  const double params[4] = {0, 0.3, 0.6, 1};
  const int32_t id2 = qv_FitCurve2(4, pts, params, 1e-4, 0);
  ASSERT_GT(id2 / 20, id / 20);
  // A fit that cannot be made adds nothing: the type alone.
  const int32_t curves = CountLiveCurves(wg_);
  const double same[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_EQ(qv_FitCurve(2, same, 1e-4, 0, 1), kGeoCurve);
  EXPECT_EQ(qv_FitCurve(1, pts, 1e-4, 0, 1), kGeoCurve);
  EXPECT_EQ(CountLiveCurves(wg_), curves);
}

TEST_F(ApiAttrCurveLists, BulgeArcsByTheChordFormula) {
  struct Case {
    double p1[2], p2[2], bulge;
    int32_t code;
    double r, cx, cy;
  } cases[] = {
      {{0, 0}, {2, 0}, 1, 0, 1, 1, 0},
      // r = (c^2/4 + h^2) / 2h = (4 + 0.25) / 1 with c = 4, h = 0.5; the centre r - h along +y.
      {{0, 0}, {4, 0}, 0.5, 0, 4.25, 2, 3.75},
      {{0, 0}, {4, 0}, -0.5, 0, -4.25, 2, -3.75},
      {{0, 0}, {2, 0}, 0, -1, 0, 0, 0},
      {{1, 1}, {1, 1}, 1, -1, 0, 0, 0},
  };
  for (const Case& k : cases) {
    const double a[3] = {k.p1[0], k.p1[1], 5}, b[3] = {k.p2[0], k.p2[1], -5};
    double c[2] = {-99, -99}, r = -99;
    ASSERT_EQ(qv_GetBulgeToCR(a, b, k.bulge, c, &r), k.code) << k.bulge;
    if (k.code != 0) {
      EXPECT_EQ(r, -99);
      continue;
    }
    EXPECT_NEAR(r, k.r, 1e-12) << k.bulge;
    EXPECT_NEAR(c[0], k.cx, 1e-12) << k.bulge;
    EXPECT_NEAR(c[1], k.cy, 1e-12) << k.bulge;
  }
}

TEST_F(ApiAttrCurveLists, SelectAllByKind) {
  const GeoRef p = Point({0, 0, 0}), q = Point({1, 0, 0});
  const GeoRef l = Line(p, q);
  const GeoRef c = Circle({5, 5, 0}, 1, 1);
  CSelectList& sel = GetGeoSelectList();
  for (const int32_t bad : {7, -1, 13, 99}) {
    EXPECT_EQ(qv_GeoSelAll(bad, 0), -1) << bad;
    EXPECT_TRUE(sel.Empty()) << bad;
  }
  ASSERT_EQ(qv_GeoSelAll(2, 0), 0);
  EXPECT_TRUE(sel.Contains(l));
  EXPECT_FALSE(sel.Contains(p));
  EXPECT_EQ(sel.Count(), 1);
  ASSERT_EQ(qv_GeoSelAll(0, 0), 0);
  for (const GeoRef& g : {p, q, l, c}) EXPECT_TRUE(sel.Contains(g)) << Id(g);
}

}  // namespace
