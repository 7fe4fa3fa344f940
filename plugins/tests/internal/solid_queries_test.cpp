// The solid queries of the internal interface over bodies of the OpenCASCADE module. Oracles: the
// modeller's own spline description of the face (through the body interface) scaled by the
// test's 0.0254 or 0.001; for the edge, the circle the body was made from, sampled from the
// handed-out knots and control points by the test's own rational de Boor evaluation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "geometry/plane_geom.h"
#include "plugins/internal/qvi.h"
#include "plugins/internal/solid_queries.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "services/folders.h"
#include "solids/table/solid_info.h"

namespace {

using namespace solidpart;

// Runs the qvi_ solid queries on solids that the fixture's Add enters in the part's solid table.
// Bodies are built in metres while curve and surface answers come back in part units, so the
// geometry tests run once in millimetres and once in inches and divide by the unit. Faces and
// edges are found by tag through the body interface, then turned into 64-bit references by Ref for
// the query. DeBoor evaluates the knots and controls a query hands out, independently of the
// modeller. Refusal checks preload an out variable with a sentinel and expect it back unchanged
// beside the negative status.
class SolidQueries : public OcctSolidPart {};

// The queries name a face or edge by the modeller's 64-bit id, whereas Faces and Edges return
// entity tags, so a tag must pass through here before it reaches a qvi_ call.
int64_t Ref(int32_t tag) { return int64_t(uint64_t(CBiEntity(UBiEntity(tag)).id())); }

// The point at t of the B-spline of the given degree over the full knot vector (every knot
// repeated by its multiplicity) with controls (x, y, z, w), w not multiplied in.
CBiPoint DeBoor(int degree, const std::vector<double>& knots, const std::vector<double>& ctrl, double t) {
  const int n = int(ctrl.size() / 4);
  // Finds the knot span that holds t. The bound n - 1 keeps a t at or past the last knot in the
  // last span. With degree 1, three controls, knots 0 0 1 2 2 and t = 1, k moves from 1 to 2 and
  // stops.
  int k = degree;
  while (k < n - 1 && t >= knots[size_t(k + 1)]) ++k;
  std::vector<std::array<double, 4>> d(size_t(degree + 1));
  for (int j = 0; j <= degree; ++j) {
    // Just the controls k - degree to k influence the span, so d holds degree + 1 entries starting
    // there.
    const double* c = &ctrl[size_t(4 * (j + k - degree))];
    // The weight is multiplied in so that the blending below is linear in all four components; the
    // return divides it out again.
    d[size_t(j)] = {c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]};
  }
  // The triangle is worked in place. The inner loop runs j downwards because d[j] needs d[j - 1]
  // as the previous round left it.
  for (int r = 1; r <= degree; ++r)
    for (int j = degree; j >= r; --j) {
      const int i = j + k - degree;
      const double den = knots[size_t(i + degree - r + 1)] - knots[size_t(i)];
      // A span of zero length gives a = 0 and takes d[j - 1] rather than dividing by zero. In the
      // example above, i = 2 and den = 2 - 1, so a = 0 and the result is the middle control.
      const double a = den == 0 ? 0 : (t - knots[size_t(i)]) / den;
      for (int q = 0; q < 4; ++q) d[size_t(j)][size_t(q)] = (1 - a) * d[size_t(j - 1)][size_t(q)] + a * d[size_t(j)][size_t(q)];
    }
  const auto& p = d[size_t(degree)];
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
}

TEST_F(SolidQueries, TheFaceSplineCopyHoldsTheModellersSplineInPartUnits) {
  for (const bool inches : {false, true}) {
    SCOPED_TRACE(inches ? "inch" : "mm");
    Units(inches);
    const int32_t solid = Add(SplineSheet(), "sheet");
    const int32_t face = Faces(GetSolidBiId(solid))[0];
    // The expected spline is read straight from the modeller, in metres, so the handed-out copy is
    // checked against something the query did not produce.
    const std::unique_ptr<SBiSplineFace> want = CBiFace(UBiEntity(face)).spline_face();
    ASSERT_NE(want, nullptr);
    QviSplineFace* s = nullptr;
    ASSERT_EQ(qvi_GetFaceSpline(solid, Ref(face), &s), 0);
    ASSERT_NE(s, nullptr);
    int32_t d1, d2, d3, k1, k2, c1, c2, trims;
    double *knots1, *knots2, *controls;
    ASSERT_EQ(qvi_GetFaceSplineSurfInfo(s, &d1, &d2, &d3, &k1, &k2, &c1, &c2, &knots1, &knots2, &controls, &trims), 0);
    EXPECT_EQ(std::vector<int32_t>({d1, d2, d3, k1, k2, c1, c2}),
              std::vector<int32_t>(want->header, want->header + 7));
    // Knots are surface parameters and not lengths, so they must match exactly in both units; the
    // controls are the part that scales.
    EXPECT_EQ(std::vector<double>(knots1, knots1 + k1), want->uKnots);
    EXPECT_EQ(std::vector<double>(knots2, knots2 + k2), want->vKnots);
    const double unit = inches ? 0.0254 : 0.001;
    // Stops the test before the loop below could read past the handed-out controls, which are x,
    // y, z and weight per point.
    ASSERT_EQ(want->controls.size(), size_t(4 * c1 * c2));
    // Every fourth number is a weight and stays unscaled. A coordinate of 0.01 m is expected as 10
    // in a millimetre part and about 0.3937 in an inch part.
    for (size_t i = 0; i < want->controls.size(); ++i)
      EXPECT_NEAR(controls[i], i % 4 == 3 ? want->controls[i] : want->controls[i] / unit, 1e-9) << i;
    // The trim loops of the one trim set, each curve as points and as a polyline spline.
    ASSERT_EQ(trims, 1);
    int32_t loops = -1;
    ASSERT_EQ(qvi_GetFaceSplineTrimSurfInfo(s, 0, &loops), 0);
    ASSERT_EQ(loops, int32_t(want->loops.size()));
    ASSERT_GT(loops, 0);
    for (int32_t l = 0; l < loops; ++l) {
      int32_t curves = -1;
      ASSERT_EQ(qvi_GetFaceSplineTrimSurfLoopInfo(s, 0, l, &curves), 0);
      ASSERT_EQ(curves, int32_t(want->loops[size_t(l)].size()));
      for (int32_t c = 0; c < curves; ++c) {
        const std::vector<double>& uv = want->loops[size_t(l)][size_t(c)];
        int32_t count = -1;
        void* points = nullptr;
        ASSERT_EQ(qvi_GetFaceSplineTrimSurfLoopCurvePoints(s, 0, l, c, &count, &points), 0);
        // The modeller stores a trim curve as u, v pairs in one flat array, so its length is twice
        // the point count.
        ASSERT_EQ(size_t(count) * 2, uv.size());
        EXPECT_EQ(std::vector<double>(static_cast<double*>(points), static_cast<double*>(points) + 2 * count), uv);
        int32_t degree, f1, f2, f3, nc, nk;
        void *cp, *kn;
        ASSERT_EQ(qvi_GetFaceSplineTrimSurfLoopCurveInfo(s, 0, l, c, &degree, &f1, &f2, &f3, &nc, &cp, &nk, &kn), 0);
        EXPECT_EQ(degree, 1);
        ASSERT_EQ(nc, count);
        // A full knot vector has controls + degree + 1 entries, which for degree 1 is two more
        // than the controls.
        EXPECT_EQ(nk, nc + 2);
        // The polyline spline passes through the points at its knots.
        const std::vector<double> knots(static_cast<double*>(kn), static_cast<double*>(kn) + nk);
        const std::vector<double> ctrl(static_cast<double*>(cp), static_cast<double*>(cp) + 4 * nc);
        // For degree 1 the spline meets control i at knot i + 1. Four points give six knots, and
        // the loop tests knots 1 to 3 against points 0 to 2; the last point is not evaluated.
        for (int32_t i = 0; i + 1 < count; ++i) {
          const CBiPoint p = DeBoor(1, knots, ctrl, knots[size_t(i + 1)]);
          EXPECT_NEAR(p.x, uv[size_t(2 * i)], 1e-12);
          EXPECT_NEAR(p.y, uv[size_t(2 * i + 1)], 1e-12);
        }
      }
      // One past the last curve: -1 and nothing written.
      int32_t degree = -7;
      // A marker address that is compared but not dereferenced.
      void* cp = reinterpret_cast<void*>(0x1);
      int32_t count = -7;
      EXPECT_EQ(qvi_GetFaceSplineTrimSurfLoopCurveInfo(s, 0, l, curves, &degree, nullptr, nullptr, nullptr, nullptr,
                                                       &cp, nullptr, nullptr),
                -1);
      EXPECT_EQ(qvi_GetFaceSplineTrimSurfLoopCurvePoints(s, 0, l, curves, &count, &cp), -1);
      EXPECT_EQ(degree, -7);
      EXPECT_EQ(count, -7);
      EXPECT_EQ(cp, reinterpret_cast<void*>(0x1));
    }
    int32_t n = -7;
    // With one trim set, both 1 and -1 are out of range. The calls after these do the same for the
    // loop index and for the set index of the loop query.
    EXPECT_EQ(qvi_GetFaceSplineTrimSurfInfo(s, 1, &n), -1);
    EXPECT_EQ(qvi_GetFaceSplineTrimSurfInfo(s, -1, &n), -1);
    EXPECT_EQ(qvi_GetFaceSplineTrimSurfLoopInfo(s, 0, loops, &n), -1);
    EXPECT_EQ(qvi_GetFaceSplineTrimSurfLoopInfo(s, 1, 0, &n), -1);
    EXPECT_EQ(n, -7);
    // Every array of the copy goes with it (the sanitizer's leak check sees the rest).
    EXPECT_EQ(qvi_FreeFaceSpline(s), 0);
  }
  EXPECT_EQ(qvi_FreeFaceSpline(nullptr), -1);
  EXPECT_EQ(qvi_GetFaceSplineSurfInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr),
            -1);
  EXPECT_EQ(qvi_GetFaceSplineTrimSurfInfo(nullptr, 0, nullptr), -1);
}

TEST_F(SolidQueries, FaceSplineRefusals) {
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  const int32_t sheet = Add(SplineSheet(), "sheet");
  const int64_t face = Ref(Faces(GetSolidBiId(sheet))[0]);
  // One marker serves all the refusals and is compared at the end, so a write by one of them would
  // show there.
  QviSplineFace* s = reinterpret_cast<QviSplineFace*>(0x1);
  EXPECT_EQ(qvi_GetFaceSpline(0, face, &s), -1);
  EXPECT_EQ(qvi_GetFaceSpline(99, face, &s), -1);
  // A zero reference has its own status, -2, apart from the -1 for a solid number that names
  // nothing.
  EXPECT_EQ(qvi_GetFaceSpline(sheet, 0, &s), -2);
  // A plane has no spline description.
  EXPECT_EQ(qvi_GetFaceSpline(block, Ref(Faces(GetSolidBiId(block))[0]), &s), -1);
  // A reference of another body's face names nothing in this one.
  EXPECT_EQ(qvi_GetFaceSpline(block, face + 12345, &s), -1);
  EXPECT_EQ(s, reinterpret_cast<QviSplineFace*>(0x1));
}

TEST_F(SolidQueries, ACircularEdgeReadsBackAsItsCircleInBezierForm) {
  for (const bool inches : {false, true}) {
    SCOPED_TRACE(inches ? "inch" : "mm");
    Units(inches);
    const double r = 0.01, h = 0.03, unit = inches ? 0.0254 : 0.001;
    // A rectangle with one side on the Z axis, turned fully about it, gives a solid cylinder. It
    // is sized in metres, so the body is the same for both units.
    const int32_t solid = Add(Revolved({{0, 0, 0}, {r, 0, 0}, {r, 0, h}, {0, 0, h}, {0, 0, 0}}), "cylinder");
    // The circle at the top: the edge whose box lies at z = h and spans the diameter.
    int32_t circle = 0;
    for (int32_t e : Edges(GetSolidBiId(solid))) {
      const CBiBBox b = CBiEdge(UBiEntity(e)).precise_bbox();
      // The lower z test drops the bottom circle and any edge that starts below the top. The width
      // test asks for more than 0.019 m, where the full circle spans 0.02 m.
      if (std::fabs(b.minpnt.z - h) < 1e-7 && b.maxpnt.x - b.minpnt.x > 1.9 * r) circle = e;
    }
    ASSERT_NE(circle, 0);
    int32_t degree = 0, nk = 0, nc = 0;
    ASSERT_EQ(qvi_GetEdgeCurve(solid, Ref(circle), &degree, &nk, &nc), 0);
    // Straight pieces of degree 1 cannot follow a circle, so anything lower means the curve was
    // approximated.
    ASSERT_GE(degree, 2);
    ASSERT_GE(nk, 2);
    // Bezier form: degree x (distinct knots - 1) + 1 control points.
    EXPECT_EQ(nc, degree * (nk - 1) + 1);
    // The first call gives the sizes and the second fills buffers the caller owns, so these must
    // be sized from nk and nc beforehand.
    std::vector<int32_t> mult(static_cast<size_t>(nk));
    std::vector<double> knots(static_cast<size_t>(nk)), ctrl(static_cast<size_t>(4 * nc));
    ASSERT_EQ(qvi_GetEdgeCurveData(solid, Ref(circle), -1, mult.data(), knots.data(), ctrl.data()), 0);
    // The clamped form: ends one above the degree, inner knots at the degree.
    for (int32_t i = 0; i < nk; ++i) EXPECT_EQ(mult[size_t(i)], i == 0 || i == nk - 1 ? degree + 1 : degree) << i;
    // DeBoor wants repeated knots, while the query returns distinct knots with multiplicities.
    // Degree 2 with five distinct knots has multiplicities 3 2 2 2 3, which sum to 12: nine
    // controls + 2 + 1.
    std::vector<double> full;
    for (int32_t i = 0; i < nk; ++i) full.insert(full.end(), size_t(mult[size_t(i)]), knots[size_t(i)]);
    ASSERT_EQ(full.size(), size_t(nc + degree + 1));
    for (int i = 0; i <= 64; ++i) {
      const double t = knots.front() + (knots.back() - knots.front()) * i / 64.0;
      const CBiPoint p = DeBoor(degree, full, ctrl, std::min(t, knots.back() - 1e-12));
      // Both the radius and the tolerance are converted: 10 with a tolerance of 0.001 in
      // millimetres, which is one micrometre in either unit.
      EXPECT_NEAR(std::hypot(p.x, p.y), r / unit, 1e-6 / unit) << t;
      EXPECT_NEAR(p.z, h / unit, 1e-6 / unit) << t;
    }
    int32_t untouched = -9;
    EXPECT_EQ(qvi_GetEdgeCurve(0, Ref(circle), &untouched, &nk, &nc), -1);
    EXPECT_EQ(qvi_GetEdgeCurve(solid, 0, &untouched, &nk, &nc), -2);
    // A reference to a face of the same solid is refused like a zero one, since it names no edge.
    EXPECT_EQ(qvi_GetEdgeCurve(solid, Ref(Faces(GetSolidBiId(solid))[0]), &untouched, &nk, &nc), -2);
    EXPECT_EQ(qvi_GetEdgeCurveData(0, Ref(circle), -1, &untouched, nullptr, nullptr), -1);
    EXPECT_EQ(untouched, -9);
  }
}

TEST_F(SolidQueries, OrientationTopologyAndIdentifiers) {
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  const int32_t sheet = Add(SplineSheet(), "sheet");
  const int32_t pair = Add(TwoBlocks(), "pair");
  struct Closed {
    int32_t solid;
    int32_t closed;
  };
  // The sheet bounds no volume and is open. The pair shows that a body of two separate blocks
  // still counts as closed.
  for (const Closed& c : {Closed{block, 1}, Closed{sheet, 0}, Closed{pair, 1}}) {
    int32_t out = -1;
    ASSERT_EQ(qvi_IsSolTopologyClosed(c.solid, &out), 0);
    EXPECT_EQ(out, c.closed) << c.solid;
  }
  int32_t out = -5;
  EXPECT_EQ(qvi_IsSolTopologyClosed(0, &out), -1);
  EXPECT_EQ(qvi_IsSolTopologyClosed(9, &out), -1);
  EXPECT_EQ(out, -5);
  // The blocks lie 0.01 m apart in x, so their union stays one body with two topologies; without
  // this the closed answer for the pair would prove less.
  ASSERT_EQ(CBiBody(GetSolidBiId(pair)).n_topologies(), 2);

  for (int32_t f : Faces(GetSolidBiId(block))) {
    ASSERT_EQ(qvi_GetFaceOrientation(block, Ref(f), &out), 0);
    EXPECT_EQ(out, CBiFace(UBiEntity(f)).orientation());
  }
  out = -5;
  EXPECT_EQ(qvi_GetFaceOrientation(block, 0, &out), -2);
  EXPECT_EQ(qvi_GetFaceOrientation(0, Ref(Faces(GetSolidBiId(block))[0]), &out), -1);
  EXPECT_EQ(out, -5);

  ASSERT_EQ(qvi_GetSolidID(pair, &out), 0);
  // The id is 64 bits wide and the out value 32, so the low half is expected. Comparing unsigned
  // keeps a set top bit from mattering.
  EXPECT_EQ(uint32_t(out), uint32_t(uint64_t(GetSolidBiId(pair)) & 0xffffffffu));
  out = -5;
  EXPECT_EQ(qvi_GetSolidID(-1, &out), -1);
  EXPECT_EQ(qvi_GetSolidID(SolidCount() + 1, &out), -1);
  EXPECT_EQ(out, -5);

  // A part solid reports the work piece of its CS.
  ASSERT_EQ(qvi_GetSolidWP(block, &out), 0);
  EXPECT_EQ(out, GetCSWorkpiece(GetSolidCS(block)));
}

TEST_F(SolidQueries, SwappingTwoSolidsSelectsThemAndSwapsTheirRecords) {
  const CBiId a = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  // A sphere against a block gives two clearly different bodies to swap.
  const CBiId b = BiPrimitiveSphere({0, 0, 0}, 0.01);
  const int32_t sa = Add(a, "first"), sb = Add(b, "second");
  const int32_t before = UndoHistoryCount();
  ASSERT_EQ(qvi_SwapSolidIds(sa, sb), 0);
  // The solid numbers stay where they are and the bodies behind them change places.
  EXPECT_EQ(GetSolidBiId(sa), b);
  EXPECT_EQ(GetSolidBiId(sb), a);
  // The whole swap must be undoable as a single step.
  EXPECT_EQ(UndoHistoryCount(), before + 1);
  EXPECT_EQ(UndoManagerLastKind(), 28);
  EXPECT_TRUE(GetSolidSelectList().HasBody(sa));
  EXPECT_TRUE(GetSolidSelectList().HasBody(sb));
  EXPECT_EQ(qvi_SwapSolidIds(sa, 0), -1);
  EXPECT_EQ(qvi_SwapSolidIds(77, sb), -1);
  // The two refused swaps leave the result of the first one standing.
  EXPECT_EQ(GetSolidBiId(sa), b);
}

TEST_F(SolidQueries, UnitFactorsOfInchAndMillimetreParts) {
  Units(true);
  EXPECT_EQ(qvi_MetersToPartScale(), 39.37007874);
  EXPECT_EQ(qvi_PartToMetersScale(), 1 / 39.37007874);
  // The factor is the reciprocal of the rounded 39.37007874, which is close to 0.0254 but not
  // equal to it, so the comparisons here are exact on purpose.
  EXPECT_NE(qvi_PartToMetersScale(), 0.0254);
  EXPECT_EQ(MetersToPartScale(), qvi_MetersToPartScale());
  Units(false);
  EXPECT_EQ(qvi_MetersToPartScale(), 1000.0);
  EXPECT_EQ(qvi_PartToMetersScale(), 1 / 1000.0);
  // A mill part shows radii.
  EXPECT_EQ(qvi_RadToDiaScale(), 1.0);
  EXPECT_EQ(qvi_DiaToRadScale(), 1.0);
}

TEST_F(SolidQueries, WithoutTheLockModuleTheLockEntriesAnswerNullAndAreLookedUpOnce) {
  ResetStationDynEntries();
  // Three rounds make twelve calls but the count below stays at four, so a failed lookup is
  // remembered too.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(qvi_AcquirePSLock(), nullptr);
    EXPECT_EQ(qvi_YieldPSLock(reinterpret_cast<void*>(0x10)), nullptr);
    EXPECT_EQ(qvi_IncPSThreadCount(), nullptr);
    EXPECT_EQ(qvi_DecPSThreadCount(), nullptr);
  }
  EXPECT_EQ(StationDynLookupCount(), 4);
  ResetStationDynEntries();
}

// With the module in the program folder every entry is forwarded to, each looked up once.
TEST_F(SolidQueries, TheLockEntriesForwardToTheModuleInTheProgramFolder) {
  const std::string folder = dir_ + "prog/";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(KV_TEST_STATION_DYN, folder + "StationDyn.so");
  // The folder is set and the entries reset before the first lock call, because a lookup already
  // remembered would not be repeated in the new folder.
  SetProgramFolder(folder.c_str());
  ResetStationDynEntries();
  // The first answer serves as a base address. The other entries are expected at offsets 1, 2 and
  // 3 from it, which shows that each name reached its own function.
  char* const lock = static_cast<char*>(qvi_AcquirePSLock());
  ASSERT_NE(lock, nullptr);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(qvi_AcquirePSLock(), lock);
    EXPECT_EQ(qvi_YieldPSLock(lock), lock + 1);
    EXPECT_EQ(qvi_IncPSThreadCount(), lock + 2);
    EXPECT_EQ(qvi_DecPSThreadCount(), lock + 3);
  }
  EXPECT_EQ(StationDynLookupCount(), 4);
  // Puts the lookups and the program folder back so that later tests do not find this module.
  ResetStationDynEntries();
  SetProgramFolder(nullptr);
}

TEST_F(SolidQueries, CutawayOrientationAndStock) {
  struct Case {
    double in[3];
  };
  for (const Case& c : {Case{{1, 2, 3}}, Case{{0, 0, 0}}, Case{{-5, 0.5, 1e9}}}) {
    // The query overwrites its argument, so it works on a copy. In mode 0 the answer is (0, 0, 1)
    // whatever went in, even for the zero vector.
    double v[3] = {c.in[0], c.in[1], c.in[2]};
    EXPECT_EQ(qvi_GetCutawayFaceOrientation(1, 0, v), 0);
    EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{0, 0, 1}));
  }
  // Mode 2 in work piece 1: d = t = (0, 1, 0), so n = 0 and the turn is the identity.
  double v[3] = {0.25, -0.5, 2};
  EXPECT_EQ(qvi_GetCutawayFaceOrientation(1, 2, v), 0);
  EXPECT_NEAR(v[0], 0.25, 1e-15);
  EXPECT_NEAR(v[1], -0.5, 1e-15);
  EXPECT_NEAR(v[2], 2, 1e-15);

  int32_t wp = -1;
  double m[12];
  EXPECT_EQ(qvi_GetStockBodyInfo(nullptr, 1, 1, nullptr, m), -1);
  EXPECT_EQ(qvi_GetStockBodyInfo(nullptr, 1, 1, &wp, nullptr), -1);
  // No part move: the work piece's own stock, the identity.
  ASSERT_EQ(qvi_GetStockBodyInfo(nullptr, 1, 0, &wp, m), 0);
  EXPECT_EQ(wp, 0);
  // Twelve numbers in three rows of four: the unit matrix with a zero in the last place of each
  // row.
  EXPECT_EQ(std::vector<double>(m, m + 12), (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));

  void* record = std::malloc(56);
  // The call takes the address of the caller's pointer and sets it to null, so the second call
  // finds nothing to free and answers -1.
  EXPECT_EQ(qvi_DestroyStockProfilePoints(&record), 0);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(qvi_DestroyStockProfilePoints(&record), -1);
  EXPECT_EQ(qvi_DestroyStockProfilePoints(nullptr), -1);
}

}  // namespace
