// Evaluation for plug-ins: feature objects, program-iterator flows, stored-path and selected-shape
// elements, part geometry in several CSs, geometry chains as paths and mill drill expansion.
// Expected points are worked out here: lines by interpolation, arcs from centre and angle, the
// quadratic curve by its Bernstein form, the turned CS by its quarter turn and shift.
#include "plugins/api/api_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "document/tests/ops_fixture.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "machine/progitr/drill_expand.h"
#include "machine/progitr/prog_itr.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/shape_test_support.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/api_regions.h"
#include "plugins/api/api_shapes.h"

namespace {

using shapetest::ExpectPt;
using shapetest::Pt3;

constexpr double kSentinel = 99;

struct Out3 {
  double v[3] = {kSentinel, kSentinel, kSentinel};
  TPt3d pt() const { return {v[0], v[1], v[2]}; }
  bool untouched() const { return v[0] == kSentinel && v[1] == kSentinel && v[2] == kSentinel; }
};

API_Feature Element(CFeature f) {
  API_Feature a;
  a.feat = std::move(f);
  return a;
}

class ApiEval : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    if (HasFatalFailure()) return;
    savedTol_ = xAccuracy;
    xAccuracy = 0.0001;
    // CS "Turned": the part turned a quarter about Z and moved by (10, 0, 0), so its (x, y, z)
    // is the part's (10 - y, x, z).
    turned_ = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 90, {10, 0, 0}), 1, "Turned");
    ASSERT_GT(turned_, 0);
  }
  void TearDown() override {
    qv_DeleteSelectedShapesList();
    GetGeoSelectList().Clear(false);
    xAccuracy = savedTol_;
    ShapeGeoTest::TearDown();
  }
  static TPt3d TurnedToPart(const TPt3d& p) { return {10 - p.y, p.x, p.z}; }
  // A line drawn in CS cs with those coordinates (a new line takes the current CS).
  GeoRef LineIn(int16_t cs, const TPt3d& a, const TPt3d& b) {
    EXPECT_TRUE(SetCurCS(cs, false));
    trLine r{};
    shapetest::Put3(r.start, a);
    shapetest::Put3(r.end, b);
    const GeoRef l = MakeGeoRef(CreateLine(wg_, r, false, false), kGeoLine);
    EXPECT_TRUE(SetCurCS(cs_, false));
    return l;
  }

  int16_t turned_ = 0;
  double savedTol_ = 0;
};

// ---- Feature objects --------------------------------------------------------------------------

TEST_F(ApiEval, FeatureObjects) {
  API_Feature line = Element(MakeLineFeature({1, 2, 3}, {5, 6, 11}));
  Out3 p, axis, ref;
  ASSERT_EQ(qv_EvalFeat2(&line, 0.25, p.v, axis.v, ref.v), 0);
  ExpectPt(p.pt(), {2, 3, 5});
  ExpectPt(axis.pt(), {0, 0, 1});
  ExpectPt(ref.pt(), {1, 0, 0});
  Out3 only;
  ASSERT_EQ(qv_EvalFeatPoint(&line, 1, only.v), 0);
  ExpectPt(only.pt(), {5, 6, 11});
  ASSERT_EQ(qv_EvalFeatTlAxis(&line, 0.5, only.v), 0);
  ExpectPt(only.pt(), {0, 0, 1});
  ASSERT_EQ(qv_EvalFeatTlHAxis(&line, 0.5, only.v), 0);
  ExpectPt(only.pt(), {1, 0, 0});
  ASSERT_EQ(qv_EvalFeat(&line, 0.5, only.v, nullptr), 0);
  ExpectPt(only.pt(), {3, 4, 7});
  Out3 tangent;
  ASSERT_EQ(qv_EvalFeatTangent(&line, 0.5, tangent.v), 0);
  const double len = std::sqrt(4.0 * 4 + 4 * 4 + 8 * 8);
  ExpectPt(tangent.pt(), {4 / len, 4 / len, 8 / len});

  // A DWELL is no motion element: -2 and nothing written.
  CFeature dwell;
  dwell.set_type(kFeatDwell);
  API_Feature d = Element(dwell);
  Out3 a, b, c;
  EXPECT_EQ(qv_EvalFeat2(&d, 0.5, a.v, b.v, c.v), -2);
  EXPECT_EQ(qv_EvalFeatPoint(&d, 0.5, a.v), -2);
  EXPECT_TRUE(a.untouched() && b.untouched() && c.untouched());
  EXPECT_EQ(qv_EvalFeat2(nullptr, 0.5, a.v, b.v, c.v), -1);
  EXPECT_EQ(qv_EvalFeatTangent(nullptr, 0.5, a.v), -1);
  EXPECT_EQ(qv_EvalFeatTangent(&line, 0.5, nullptr), -2);
  EXPECT_EQ(qv_EvalFeatTangent(&d, 0.5, a.v), -3);
  EXPECT_TRUE(a.untouched());
}

TEST_F(ApiEval, ProgramIteratorWithoutAnElement) {
  Out3 p;
  EXPECT_EQ(qv_EvalProgItrFeat(nullptr, 1, 0.5, p.v, nullptr), -1);
  // A flow that has no element to stand at.
  ProgItr itr(1);
  EXPECT_EQ(qv_EvalProgItrFeat(&itr, 1, 0.5, p.v, nullptr), -2);
  EXPECT_EQ(qv_EvalProgItrPoint(&itr, 2, 0.5, p.v), -2);
  EXPECT_EQ(qv_EvalProgItrTlAxis(&itr, 0, 0.5, p.v), -2);
  EXPECT_TRUE(p.untouched());
}

// A milling operation replayed on the shipped 3-axis mill: when its flow stands at the cut from
// (2, 0, -1) to (6, 2, -1), a quarter along it is (3, 0.5, -1) with the tool along +Z.
class ApiEvalFlow : public replaytest::ReplayTest {};

TEST_F(ApiEvalFlow, TheFlowsCurrentElement) {
  UseMachine("mill_3axis.mtk");
  MillTool(1, 1, 1);
  OpWithPath(1, Contour(1, 0), 1,
             {Move(kFeatRapid, {0, 0, 1}, {2, 0, 1}), Move(kFeatLine, {2, 0, 1}, {2, 0, -1}),
              Move(kFeatLine, {2, 0, -1}, {6, 2, -1})});
  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  bool seen = false;
  for (int n = 0; n < 10000 && !seen && itr.Next(); ++n) {
    CFeature f;
    if (!itr.GetFlowFeat(1, f) || f.type != kFeatLine) continue;
    const TPt3d e = f.end();
    if (std::fabs(e.x - 6) > 1e-9 || std::fabs(e.y - 2) > 1e-9) continue;
    seen = true;
    Out3 p, axis;
    ASSERT_EQ(qv_EvalProgItrFeat(&itr, 1, 0.25, p.v, axis.v), 0);
    ExpectPt(p.pt(), {3, 0.5, -1});
    ExpectPt(axis.pt(), {0, 0, 1});
    Out3 only;
    ASSERT_EQ(qv_EvalProgItrPoint(&itr, 1, 1, only.v), 0);
    ExpectPt(only.pt(), {6, 2, -1});
    ASSERT_EQ(qv_EvalProgItrTlAxis(&itr, 1, 0, only.v), 0);
    ExpectPt(only.pt(), {0, 0, 1});
  }
  EXPECT_TRUE(seen);
}

// ---- Stored paths and selected shapes ---------------------------------------------------------

// A line (0,0)-(4,0) and a quarter arc about (4,2) from (4,0) to (6,2) counter-clockwise: its
// middle is the centre plus 2 at -45 degrees, its tangent there (1, 1)/sqrt 2.
TEST_F(ApiEval, PathElements) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(MakeLineFeature({0, 0, 0}, {4, 0, 0}));
  path.append(MakeArcFeature({4, 0, 0}, {6, 2, 0}, {4, 2, 0}, 2, 1));
  const double h = std::sqrt(0.5);
  Out3 p, t;
  ASSERT_EQ(qv_EvalPathPoint(&path, 0, 0.75, p.v), 0);
  ExpectPt(p.pt(), {3, 0, 0});
  ASSERT_EQ(qv_EvalPathPoint(&path, 1, 0.5, p.v), 0);
  ExpectPt(p.pt(), {4 + 2 * h, 2 - 2 * h, 0});
  ASSERT_EQ(qv_EvalPathTangent(&path, 1, 0.5, t.v), 0);
  ExpectPt(t.pt(), {h, h, 0});
  ASSERT_EQ(qv_EvalPathTangent(&path, 0, 0.1, t.v), 0);
  ExpectPt(t.pt(), {1, 0, 0});
  Out3 bad;
  for (int32_t i : {-1, 2, 100}) {
    EXPECT_EQ(qv_EvalPathPoint(&path, i, 0.5, bad.v), -1) << i;
    EXPECT_EQ(qv_EvalPathTangent(&path, i, 0.5, bad.v), -1) << i;
  }
  EXPECT_EQ(qv_EvalPathPoint(nullptr, 0, 0.5, bad.v), -1);
  EXPECT_EQ(qv_EvalPathPoint(&path, 0, 0.5, nullptr), -1);
  EXPECT_TRUE(bad.untouched());
  path.close();
}

TEST_F(ApiEval, SelectedShapeElements) {
  // A closed triangle of joined lines, drawn counter-clockwise from (0, 0), picked on its first
  // line.
  const GeoRef a = Point({0, 0, 0}), b = Point({6, 0, 0}), c = Point({0, 3, 0});
  const GeoRef first = Line(a, b);
  Line(b, c);
  Line(c, a);
  GetGeoSelectList().Add(first, false);
  int32_t count = 0;
  ASSERT_EQ(qv_BuildSelectedShapesList(1, 0, &count), 0);
  ASSERT_EQ(count, 1);
  // The loop starts where the line was picked, at its middle: (3, 0) to (6, 0), the slanted
  // side, the upright side, then (0, 0) to (3, 0).
  ASSERT_EQ(SelectedShapePath(0)->count(), 4);
  const TPt3d mids[] = {{4.5, 0, 0}, {3, 1.5, 0}, {0, 1.5, 0}, {1.5, 0, 0}};
  const double r5 = std::sqrt(45.0);
  const TPt3d dirs[] = {{1, 0, 0}, {-6 / r5, 3 / r5, 0}, {0, -1, 0}, {1, 0, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    Out3 p, t;
    ASSERT_EQ(qv_EvalSelShapePoint(0, i, 12345, 0.5, p.v), 0) << i;
    ExpectPt(p.pt(), mids[i]);
    ASSERT_EQ(qv_EvalSelShapeTangent(0, i, 0, 0.5, t.v), 0) << i;
    ExpectPt(t.pt(), dirs[i]);
  }
  struct Case {
    int32_t shape, i;
  } cases[] = {{1, 0}, {-1, 0}, {0, 4}, {0, -1}};
  for (const Case& k : cases) {
    Out3 p, t;
    EXPECT_EQ(qv_EvalSelShapePoint(k.shape, k.i, 0, 0.5, p.v), -1) << k.shape << " " << k.i;
    EXPECT_EQ(qv_EvalSelShapeTangent(k.shape, k.i, 0, 0.5, t.v), -1) << k.shape << " " << k.i;
    EXPECT_TRUE(p.untouched() && t.untouched());
  }
}

// ---- Part geometry ----------------------------------------------------------------------------

TEST_F(ApiEval, GeometryInSeveralCSs) {
  // A line stored in the turned CS: in its own CS the stored coordinates, in the part's the
  // turned ones, and with -1 the current CS (the part's here).
  const GeoRef l = LineIn(turned_, {1, 2, 3}, {5, 2, 3});
  const int32_t id = PackGeoId(l);
  Out3 p;
  ASSERT_EQ(qv_EvalGeoPoint(id, turned_, 0, p.v), 0);
  ExpectPt(p.pt(), {1, 2, 3});
  ASSERT_EQ(qv_EvalGeoPoint(id, turned_, 0.25, p.v), 0);
  ExpectPt(p.pt(), {2, 2, 3});
  ASSERT_EQ(qv_EvalGeoPoint(id, cs_, 0.25, p.v), 0);
  ExpectPt(p.pt(), TurnedToPart({2, 2, 3}), 1e-12);
  ASSERT_EQ(qv_EvalGeoPoint(id, -1, 1, p.v), 0);
  ExpectPt(p.pt(), TurnedToPart({5, 2, 3}), 1e-12);
  Out3 t;
  ASSERT_EQ(qv_EvalGeoTangent(id, turned_, 0.5, t.v), 0);
  ExpectPt(t.pt(), {1, 0, 0}, 1e-12);
  ASSERT_EQ(qv_EvalGeoTangent(id, cs_, 0.5, t.v), 0);
  ExpectPt(t.pt(), {0, 1, 0}, 1e-12);

  // A circle of radius 2 about (1, 1) in the part: a full circle starts at centre + (r, 0, 0).
  const GeoRef circle = Circle({1, 1, 0}, 2, 1);
  ASSERT_EQ(qv_EvalGeoPoint(PackGeoId(circle), cs_, 0, p.v), 0);
  ExpectPt(p.pt(), {3, 1, 0}, 1e-12);
  ASSERT_EQ(qv_EvalGeoTangent(PackGeoId(circle), cs_, 0, t.v), 0);
  ExpectPt(t.pt(), {0, 1, 0}, 1e-12);

  // A point is answered by the point query; it has no tangent.
  const GeoRef pt = Point({7, 8, 9});
  ASSERT_EQ(qv_EvalGeoPoint(PackGeoId(pt), turned_, 0.3, p.v), 0);
  ExpectPt(TurnedToPart(p.pt()), {7, 8, 9}, 1e-12);
  Out3 none;
  EXPECT_EQ(qv_EvalGeoTangent(PackGeoId(pt), cs_, 0, none.v), -1);
  EXPECT_TRUE(none.untouched());
}

// t = 0.5 is the middle of the curve's own range [0.2, 1]: the quadratic from (0, 0) over
// (2, 4) to (4, 0) at u = 0.6 is (2.4, 1.92), not the middle of its length (2, 2).
TEST_F(ApiEval, CurveParameterIsItsOwnRange) {
  const GeoRef k = Curve(Quadratic({0, 0, 0}, {2, 4, 0}, {4, 0, 0}));
  SetCurveParamRange(wg_, k.slot, 0.2, 1.0);
  Out3 p;
  ASSERT_EQ(qv_EvalGeoPoint(PackGeoId(k), cs_, 0.5, p.v), 0);
  ExpectPt(p.pt(), {2.4, 1.92, 0}, 1e-9);
  ASSERT_EQ(qv_EvalGeoPoint(PackGeoId(k), cs_, 0, p.v), 0);
  ExpectPt(p.pt(), {0.8, 1.28, 0}, 1e-9);
  // The tangent at u = 0.6: the derivative (4 - 4u... ) = 2(1-u)(2, 4) + 2u(2, -4) = (4, -1.6).
  Out3 t;
  ASSERT_EQ(qv_EvalGeoTangent(PackGeoId(k), cs_, 0.5, t.v), 0);
  const double n = std::hypot(4.0, -1.6);
  ExpectPt(t.pt(), {4 / n, -1.6 / n, 0}, 1e-9);
}

TEST_F(ApiEval, GeometryRefusals) {
  const GeoRef l = LineIn(cs_, {0, 0, 0}, {1, 0, 0});
  const GeoRef gone = LineIn(cs_, {0, 0, 0}, {2, 0, 0});
  DeleteGeo(gone, false, false, true);
  struct Case {
    const char* what;
    int32_t id;
  } cases[] = {
      {"negative", -20},
      {"deleted line", PackGeoId(gone)},
      {"line slot past the list", PackGeoId(GeoRef{l.slot + 50, kGeoLine})},
      {"slot 0", PackGeoId(GeoRef{0, kGeoLine})},
      {"type 3", PackGeoId(GeoRef{l.slot, 3})},
      {"type 19", l.slot * 20 + 19},
  };
  for (const Case& c : cases) {
    Out3 p, t;
    EXPECT_EQ(qv_EvalGeoPoint(c.id, -1, 0.5, p.v), -1) << c.what;
    EXPECT_EQ(qv_EvalGeoTangent(c.id, -1, 0.5, t.v), -1) << c.what;
    EXPECT_TRUE(p.untouched() && t.untouched()) << c.what;
  }
  EXPECT_EQ(qv_EvalGeoPoint(PackGeoId(l), -1, 0.5, nullptr), -1);
  EXPECT_EQ(qv_EvalGeoTangent(PackGeoId(l), -1, 0.5, nullptr), -1);
}

// ---- Geometry chains --------------------------------------------------------------------------

class ApiGeoShapeToPath : public ApiEval {
 protected:
  // (0, 0) - (10, 0), then the half circle about (10, 5) counter-clockwise to (10, 10).
  void Chain() {
    const GeoRef a = Point({0, 0, 0}), b = Point({10, 0, 0}), c = Point({10, 10, 0});
    line_ = Line(a, b);
    arc_ = Arc(b, c, {10, 5, 0}, 1);
  }
  ApiShapeToPathOptions Options(int32_t version) const {
    ApiShapeToPathOptions o{};
    o.version = version;
    o.startId = PackGeoId(line_);
    o.startParam = 0.5;
    o.endId = PackGeoId(arc_);
    o.endParam = 1;
    return o;
  }
  GeoRef line_, arc_;
};

TEST_F(ApiGeoShapeToPath, DescriptorChainAsAPath) {
  Chain();
  static_assert(offsetof(ApiShapeToPathOptions, startId) == 8 && offsetof(ApiShapeToPathOptions, endParam) == 32 &&
                offsetof(ApiShapeToPathOptions, reverse) == 40);
  const ApiShapeToPathOptions o = Options(1);
  void* path = nullptr;
  ASSERT_EQ(qv_GeoShapeToPath(&o, 0, &path), 0);
  ASSERT_NE(path, nullptr);
  CPath& p = *static_cast<CPath*>(path);
  ASSERT_EQ(p.count(), 2);
  CFeature f;
  p.get(0, f);
  ExpectPt(f.start(), {5, 0, 0}, 1e-9);
  ExpectPt(f.end(), {10, 0, 0}, 1e-9);
  p.get(1, f);
  ExpectPt(f.end(), {10, 10, 0}, 1e-9);
  ExpectPt(f.point_at(0.5), {15, 5, 0}, 1e-9);
  p.close();
  delete &p;

  // In the turned CS the same chain comes out in that CS's coordinates; the operation CS is as
  // it was afterwards.
  const uint16_t opCS = GetCurOpCS();
  ASSERT_EQ(qv_GeoShapeToPath(&o, turned_, &path), 0);
  CPath& q = *static_cast<CPath*>(path);
  ASSERT_EQ(q.count(), 2);
  q.get(0, f);
  ExpectPt(TurnedToPart(f.start()), {5, 0, 0}, 1e-9);
  q.get(1, f);
  ExpectPt(TurnedToPart(f.end()), {10, 10, 0}, 1e-9);
  q.close();
  delete &q;
  EXPECT_EQ(GetCurOpCS(), opCS);
}

TEST_F(ApiGeoShapeToPath, Refusals) {
  Chain();
  const ApiShapeToPathOptions good = Options(1);
  ApiShapeToPathOptions v0 = Options(0), v2 = Options(2), negative = Options(1), gone = Options(1);
  negative.startId = -1;
  gone.endId = PackGeoId(GeoRef{arc_.slot + 30, kGeoCircle});
  struct Case {
    const char* what;
    const ApiShapeToPathOptions* options;
    int32_t cs;
    int32_t want;
  } cases[] = {
      {"version 0", &v0, 0, -4},           {"version 2", &v2, 0, -3},
      {"cs not in use", &good, turned_ + 3, -2}, {"cs beyond 16 bits", &good, 70000, -2},
      {"negative start", &negative, 0, -4}, {"no such end", &gone, 0, -4},
      {"null descriptor", nullptr, 0, -4},
  };
  for (const Case& c : cases) {
    void* path = reinterpret_cast<void*>(1);
    EXPECT_EQ(qv_GeoShapeToPath(c.options, c.cs, &path), c.want) << c.what;
    EXPECT_EQ(path, nullptr) << c.what;
  }
  EXPECT_EQ(qv_GeoShapeToPath(&good, 0, nullptr), -1);
}

// ---- Drill expansion --------------------------------------------------------------------------

class ApiDrillExpand : public opstest::OpsTest {};

TEST_F(ApiDrillExpand, OnlyMillDrillOperations) {
  MakeOp(3, Info(0, 2), 1);  // a pocket
  MakeOp(4, Info(1, 0), 1);  // a lathe operation
  MakeOp(5, Info(0, 0), 1, -1, 0, 1);  // a drill operation not generated
  MakeOp(6, Info(0, 0), 1);
  CPath in, out;
  ASSERT_TRUE(in.open(2, -1));
  ASSERT_TRUE(out.open(2, -1));
  struct Case {
    int32_t op;
    void* source;
    void* dest;
    int32_t want;
  } cases[] = {{3, &in, &out, -2}, {4, &in, &out, -2}, {5, &in, &out, -1}, {7, &in, &out, -1},
               {70000, &in, &out, -1}, {6, nullptr, &out, -3}, {6, &in, nullptr, -3}};
  for (const Case& c : cases) EXPECT_EQ(qv_ExpandMDrillPath(c.source, c.dest, 0, c.op), c.want) << c.op;
  EXPECT_EQ(out.count(), 0);
  MDrillPos pos;
  EXPECT_EQ(qv_ExpandMDrillPos(3, static_cast<void*>(&pos)), -2);
  EXPECT_EQ(qv_ExpandMDrillPos(7, static_cast<void*>(&pos)), -1);
  EXPECT_EQ(qv_ExpandMDrillPos(6, nullptr), -3);
  EXPECT_EQ(qv_ExpandMDrillPos(6, static_cast<void*>(&pos)), -4);
  in.close();
  out.close();
}

}  // namespace
