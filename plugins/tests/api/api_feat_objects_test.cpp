// Feature objects and the path combiner of the plug-in interface: making, copying, emptying and
// freeing feature objects, turning elements into splines, the combiner's settings from the
// options record, and what the combiner writes into its target path for small paths of lines,
// arcs and splines. Expected geometry is worked out here from the elements drawn.
#include "plugins/api/api_feat_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/tests/element_fixtures.h"
#include "pathdata/tests/shape_test_support.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/qv_plugin.h"

namespace {

API_Feature Feat(const CFeature& f) {
  API_Feature a;
  a.feat.assign(f);
  return a;
}

CFeature Seg(TPt3d a, TPt3d b) { return MakeLineFeature(a, b); }

// The tolerance applies to each coordinate, not to the distance between the points. A tol of 0
// demands equal values.
void ExpectNear(const TPt3d& got, const TPt3d& want, double tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// The arguments follow the order of the record's fields, because the return statement fills the
// record by position. The defaults ask for version 1, with no join and with zeros that leave both
// tolerances to the part.
qv_CombinerOptions Options(int32_t version = 1, int32_t join = 0, double tol = 0, double coincidence = 0) {
  return qv_CombinerOptions{version, join, tol, coincidence};
}

TEST(ApiFeatObjects, TheOptionsRecordIsLaidOutForPlugIns) {
  // Two 4-byte integers fill the first eight bytes, so the doubles land on 8 and 16 without
  // padding and the total is 24. A field added, moved or resized here would shift what an already
  // built plug-in reads.
  EXPECT_EQ(sizeof(qv_CombinerOptions), 24u);
  EXPECT_EQ(offsetof(qv_CombinerOptions, join), 4u);
  EXPECT_EQ(offsetof(qv_CombinerOptions, tolerance), 8u);
  EXPECT_EQ(offsetof(qv_CombinerOptions, coincidence), 16u);
}

TEST(ApiFeatObjects, MadeCopiedClearedAndDeleted) {
  API_Feature* made = nullptr;
  ASSERT_EQ(qv_CreateEmptyFeat(&made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(int32_t(made->feat.type), kFeatNothing);
  // An empty object is not all zeros: its context_flag starts at 1.
  EXPECT_EQ(made->context_flag, 1);

  // The copy owns a block of its own with the same bytes, and shares the CS references.
  API_Feature spline = Feat(elemfix::SplineFeature());
  // The spline is the sole owner of this value, so the use count can be followed: 1 here, 2 once
  // the copy shares it, and 1 again after the copy is cleared.
  spline.cs = std::make_shared<int16_t>(4);
  spline.context = 7;
  API_Feature* copy = reinterpret_cast<API_Feature*>(&spline);  // overwritten by the call
  EXPECT_EQ(qv_CopyFeat(nullptr, &copy), -1);
  // The pointer held a non-null filler before the call, so null here proves that a failed copy
  // still writes its output. A caller that ignores the result is then not left with an old
  // pointer.
  EXPECT_EQ(copy, nullptr);
  ASSERT_EQ(qv_CopyFeat(&spline, &copy), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(int32_t(copy->feat.type), kFeatSpline);
  ASSERT_EQ(copy->feat.custom_length(), spline.feat.custom_length());
  // Different addresses with equal bytes mean a deep copy. With one shared block, clearing the
  // copy would also reach the original, which is checked to still have its block below.
  EXPECT_NE(copy->feat.custom(), spline.feat.custom());
  EXPECT_EQ(std::memcmp(copy->feat.custom(), spline.feat.custom(), size_t(spline.feat.custom_length())), 0);
  EXPECT_EQ(copy->cs.get(), spline.cs.get());
  EXPECT_EQ(copy->context, 7);

  // Cleared: NOTHING, no block, no context; the original keeps its own.
  EXPECT_EQ(qv_ClearFeat(nullptr), -1);
  ASSERT_EQ(qv_ClearFeat(copy), 0);
  EXPECT_EQ(int32_t(copy->feat.type), kFeatNothing);
  EXPECT_FALSE(copy->feat.has_custom());
  EXPECT_EQ(copy->feat.custom_length(), 0);
  EXPECT_EQ(copy->cs, nullptr);
  EXPECT_EQ(copy->context, 0);
  // Clearing drops the copy's reference as well as its own pointer, so the original is the sole
  // owner once more.
  EXPECT_EQ(spline.cs.use_count(), 1);
  EXPECT_TRUE(spline.feat.has_custom());

  EXPECT_EQ(qv_DeleteFeat(nullptr), -1);
  // Clearing empties an object but does not free it, so the cleared copy still has to be deleted,
  // as does the one made empty at the start. The spline is a local variable and must not be passed
  // here.
  EXPECT_EQ(qv_DeleteFeat(copy), 0);
  EXPECT_EQ(qv_DeleteFeat(made), 0);
  EXPECT_EQ(qv_CreateEmptyFeat(nullptr), -1);
}

TEST(ApiFeatObjects, ElementsBecomeSplinesThatRunTheSameWay) {
  EXPECT_EQ(qv_ConvertFeatToCurve(nullptr), -1);
  CFeature point;
  point.set_type(kFeatPoint);
  CFeature nothing;
  CFeature ctool;
  ctool.set_type(kFeatCTool);
  CFeature dwell;
  dwell.set_type(kFeatDwell);
  for (const CFeature& f : {point, nothing, ctool, dwell}) {
    API_Feature a = Feat(f);
    // A null object gives -1, while an element with no curve to make gives -2 and keeps its type,
    // so a caller can tell the two apart and go on using the object.
    EXPECT_EQ(qv_ConvertFeatToCurve(&a), -2) << f.type;
    EXPECT_EQ(int32_t(a.feat.type), int32_t(f.type));
  }

  // A line: the spline's points are the line's, start to end.
  API_Feature line = Feat(Seg({1, 2, 3}, {4, 6, 3}));
  ASSERT_EQ(qv_ConvertFeatToCurve(&line), 0);
  ASSERT_EQ(int32_t(line.feat.type), kFeatSpline);
  Geom::Spline s;
  ASSERT_TRUE(line.feat.get_spline(s));
  // Checking at given parameters fixes the speed as well as the shape: t = 0.25 must give (1.75,
  // 3, 3), a quarter of the way from (1, 2, 3) to (4, 6, 3). A spline on the same segment with
  // uneven speed would fail.
  for (double t : {0.0, 0.25, 0.5, 1.0}) ExpectNear(s.eval(t), TPt3d{1 + 3 * t, 2 + 4 * t, 3}, 1e-9);

  // A half circle of radius 2 about (5, 0) counter-clockwise from (7, 0): every point of the
  // spline lies on the circle, and the middle is the top (5, 2).
  API_Feature arc = Feat(MakeArcFeature({7, 0, 0}, {3, 0, 0}, {5, 0, 0}, 2, 1));
  ASSERT_EQ(qv_ConvertFeatToCurve(&arc), 0);
  ASSERT_EQ(int32_t(arc.feat.type), kFeatSpline);
  ASSERT_TRUE(arc.feat.get_spline(s));
  // The two ends lie on one diameter, so they alone do not tell the upper half from the lower. The
  // direction argument does, and the test on p.y below rejects a curve through the lower half.
  ExpectNear(s.sp(), {7, 0, 0}, 1e-9);
  ExpectNear(s.ep(), {3, 0, 0}, 1e-9);
  // Forty even steps over this half circle are 2 * pi / 40, about 0.157 apart, while the window
  // around the top is almost 0.4 wide. A curve that runs at roughly even speed therefore cannot
  // step over it.
  bool passesTop = false;
  for (int i = 0; i <= 40; ++i) {
    const TPt3d p = s.eval(i / 40.0);
    // The 1e-3 leaves room for a spline that approximates the circle between its ends; the ends
    // themselves are held to 1e-9.
    EXPECT_NEAR(std::hypot(p.x - 5, p.y), 2, 1e-3) << i;
    EXPECT_GE(p.y, -1e-9) << i;
    if (std::fabs(p.x - 5) < 0.2 && p.y > 1.99) passesTop = true;
  }
  EXPECT_TRUE(passesTop);

  // A spline is left as it is, block and all.
  API_Feature spline = Feat(elemfix::SplineFeature());
  const CFeature before = spline.feat;
  ASSERT_EQ(qv_ConvertFeatToCurve(&spline), 0);
  // The casts limit this comparison to the bytes of the trFeature base record. The custom block is
  // compared separately, by length and then by content.
  EXPECT_EQ(std::memcmp(static_cast<const trFeature*>(&spline.feat), static_cast<const trFeature*>(&before),
                        sizeof(trFeature)),
            0);
  ASSERT_EQ(spline.feat.custom_length(), before.custom_length());
  EXPECT_EQ(std::memcmp(spline.feat.custom(), before.custom(), size_t(before.custom_length())), 0);
}

// One case: the part's units and the options go in, and the last three fields are the settings
// expected out.
struct SettingsRow {
  bool inches;
  qv_CombinerOptions options;
  int32_t attrMerge;
  double tolerance, angle;
};

TEST(ApiFeatObjects, CombinerSettingsTakeThePositiveValuesElseTheUnitDefaults) {
  // An angle of 2.6e-7 radians turned into degrees, about 0.0000149. Inch and metric rows expect
  // the same number, since an angle does not depend on the length unit.
  const double coincidence = 2.6e-7 * 180 / 3.14159265358979323846;
  ASSERT_NEAR(coincidence, 1.48969e-5, 1e-10);
  // Zero and negative values both count as not given. The metric default is the inch one
  // converted, 0.00005 * 25.4 = 0.00127. The last row shows that the two values fall back
  // separately, keeping 0.2 while the angle takes its default, and that a join of 7 becomes 1.
  const SettingsRow rows[] = {
      {true, Options(1, 0, 0, 0), 0, 0.00005, coincidence},
      {false, Options(1, 0, -1, -1), 0, 0.00127, coincidence},
      {true, Options(1, 1, 0.01, 0.5), 1, 0.01, 0.5},
      {false, Options(1, 7, 0.2, 0), 1, 0.2, coincidence},
  };
  for (const SettingsRow& r : rows) {
    // The units must be set before the settings are built, because the default tolerance is chosen
    // from them in that call.
    SetPartUnits(r.inches);
    const PathBufParams p = CombineSettingsFromApi(r.options);
    EXPECT_EQ(p.BufferType, 0);
    EXPECT_EQ(p.AttrMergeType, r.attrMerge);
    EXPECT_EQ(p.SegType, 1);
    EXPECT_NEAR(p.Tolerance, r.tolerance, 1e-15);
    EXPECT_NEAR(p.AngTolerance, r.angle, 1e-15);
  }
  // The unit setting outlives the test and the last row left it metric, so it is put back to
  // inches.
  SetPartUnits(true);
}

class ApiCombiner : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the target would be opened on a half-built fixture.
    if (HasFatalFailure()) return;
    SetPartUnits(true);
    // The combiners in these tests write here, and deleting one can still add elements. A test
    // therefore deletes its combiner before TearDown closes the path.
    ASSERT_TRUE(target_.open(2, -1));
  }
  void TearDown() override {
    target_.close();
    ShapeGeoTest::TearDown();
  }
  std::vector<CFeature> Elements(CPath& p) {
    std::vector<CFeature> out;
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i) {
      // The one f is refilled on every pass, and push_back stores a copy of it, so the returned
      // elements stay valid when the path is cleared or closed afterwards.
      p.get(i, f);
      out.push_back(f);
    }
    return out;
  }
  static int32_t Add(qv_FeatCombiner* c, const CFeature& f) {
    // The wrapper ends with this call, yet a line added this way can stay pending in the combiner
    // and be written much later, so the combiner must not rely on the caller's object.
    API_Feature a = Feat(f);
    return qv_CombinerAddFeat(c, &a);
  }

  CPath target_;
};

TEST_F(ApiCombiner, OnlyVersionOneMakesACombiner) {
  // The fixture's address serves as a non-null filler and is never used as a combiner. Each
  // refused call has to replace it with null, which is why it is set again before the second one.
  qv_FeatCombiner* c = reinterpret_cast<qv_FeatCombiner*>(this);
  qv_CombinerOptions o = Options(2);
  EXPECT_EQ(qv_CombinerCreate(&target_, &o, &c), -1);
  EXPECT_EQ(c, nullptr);
  c = reinterpret_cast<qv_FeatCombiner*>(this);
  // Missing options are refused with the same -1 as a wrong version. The whole-path call answers
  // -2 in both cases instead.
  EXPECT_EQ(qv_CombinerCreate(&target_, nullptr, &c), -1);
  EXPECT_EQ(c, nullptr);
  o = Options(1);
  ASSERT_EQ(qv_CombinerCreate(&target_, &o, &c), 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(qv_CombinerDelete(c), 0);
  EXPECT_EQ(qv_CombinerDelete(nullptr), -1);
  EXPECT_EQ(qv_CombinerFlush(nullptr), -1);
}

TEST_F(ApiCombiner, EmptyAndEndPointFollowWhatWasAdded) {
  const qv_CombinerOptions o = Options();
  qv_FeatCombiner* c = nullptr;
  ASSERT_EQ(qv_CombinerCreate(&target_, &o, &c), 0);
  double ep[3] = {9, 9, 9};
  int32_t empty = -1;
  // With nothing added there is no end point, which has its own code, -3, and leaves the caller's
  // array alone: the 9 must survive.
  EXPECT_EQ(qv_CombinerEP(c, ep), -3);
  EXPECT_EQ(ep[0], 9);
  EXPECT_EQ(qv_CombinerEP(nullptr, ep), -1);
  EXPECT_EQ(qv_CombinerEP(c, nullptr), -2);
  ASSERT_EQ(qv_CombinerEmpty(c, &empty), 0);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(qv_CombinerEmpty(nullptr, &empty), -1);
  EXPECT_EQ(qv_CombinerEmpty(c, nullptr), -2);

  // Both arguments are null and the answer is -1, so the combiner is checked before the element.
  EXPECT_EQ(qv_CombinerAddFeat(nullptr, nullptr), -1);
  EXPECT_EQ(qv_CombinerAddFeat(c, nullptr), -2);
  ASSERT_EQ(Add(c, Seg({0, 0, 0}, {1, 2, 3})), 0);
  ASSERT_EQ(qv_CombinerEmpty(c, &empty), 0);
  // This answer covers pending elements too: it is already 0 here, although the target holds
  // nothing yet.
  EXPECT_EQ(empty, 0);
  // The line is still pending: its end is the end point, the path is still empty.
  ASSERT_EQ(qv_CombinerEP(c, ep), 0);
  ExpectNear({ep[0], ep[1], ep[2]}, {1, 2, 3}, 0);
  EXPECT_EQ(target_.count(), 0);
  // A control element after it: the end point is the path's last point.
  CFeature ctool;
  ctool.set_type(kFeatCTool);
  ASSERT_EQ(Add(c, ctool), 0);
  ASSERT_EQ(qv_CombinerEP(c, ep), 0);
  // The answer stays (1, 2, 3) when the line moves from pending to written, so a caller does not
  // notice where the point is taken from.
  ExpectNear({ep[0], ep[1], ep[2]}, {1, 2, 3}, 0);
  // Deleting writes what is pending.
  EXPECT_EQ(qv_CombinerDelete(c), 0);
  // The target is read after the combiner is gone. The line comes first and the control element
  // second, in the order in which they were added.
  const std::vector<CFeature> got = Elements(target_);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(int32_t(got[0].type), kFeatLine);
  EXPECT_EQ(int32_t(got[1].type), kFeatCTool);
}

// What a small path becomes: each row adds its elements and flushes; the target then holds the
// listed kinds with the listed ends.
struct CombineRow {
  const char* name;
  qv_CombinerOptions options;
  std::vector<CFeature> in;
  // Entry i of kinds and entry i of ends describe the same output element. Both lists need the
  // same length, because the loop checks the result's size against kinds and then indexes ends
  // with it.
  std::vector<int32_t> kinds;
  std::vector<std::pair<TPt3d, TPt3d>> ends;
};

CFeature WithAttr(CFeature f, int32_t word) {
  f.u.std_feat.attr = word;
  // The kind is the same for each element made here, so two of them differ in attributes by the
  // word alone.
  f.u.std_feat.attr_kind = 11;
  return f;
}

TEST_F(ApiCombiner, CollinearLinesAndContinuingArcsAreJoinedWithinTheTolerance) {
  // The bend rows use the same two lines. Their offset of 0.0004 is under the given 0.001 but
  // eight times the inch default of 0.00005, so the first gives one line and the second two. The
  // second pair of arcs meets at (0, 2) like the first, yet stays apart because the centres and
  // radii differ.
  const CombineRow rows[] = {
      {"two collinear lines", Options(), {Seg({0, 0, 0}, {1, 1, 0}), Seg({1, 1, 0}, {3, 3, 0})}, {kFeatLine},
       {{{0, 0, 0}, {3, 3, 0}}}},
      {"a corner", Options(), {Seg({0, 0, 0}, {1, 0, 0}), Seg({1, 0, 0}, {1, 1, 0})}, {kFeatLine, kFeatLine},
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}}},
      // The middle point lies 0.0004 off the chord: joined within 0.001, not within the unit
      // tolerance the options leave to the part.
      {"a bend within the tolerance", Options(1, 0, 0.001, 0),
       {Seg({0, 0, 0}, {1, 0.0004, 0}), Seg({1, 0.0004, 0}, {2, 0, 0})}, {kFeatLine},
       {{{0, 0, 0}, {2, 0, 0}}}},
      {"a bend beyond the default tolerance", Options(1, 0, 0, 0),
       {Seg({0, 0, 0}, {1, 0.0004, 0}), Seg({1, 0.0004, 0}, {2, 0, 0})}, {kFeatLine, kFeatLine},
       {{{0, 0, 0}, {1, 0.0004, 0}}, {{1, 0.0004, 0}, {2, 0, 0}}}},
      {"two quarters of one circle", Options(),
       {MakeArcFeature({2, 0, 0}, {0, 2, 0}, {0, 0, 0}, 2, 1), MakeArcFeature({0, 2, 0}, {-2, 0, 0}, {0, 0, 0}, 2, 1)},
       {kFeatCircle}, {{{2, 0, 0}, {-2, 0, 0}}}},
      {"quarters of two circles", Options(),
       {MakeArcFeature({2, 0, 0}, {0, 2, 0}, {0, 0, 0}, 2, 1), MakeArcFeature({0, 2, 0}, {-1, 3, 0}, {-1, 2, 0}, 1, 1)},
       {kFeatCircle, kFeatCircle}, {{{2, 0, 0}, {0, 2, 0}}, {{0, 2, 0}, {-1, 3, 0}}}},
      // The join flag asks for equal attributes; without it lines of other attributes join too.
      {"other attributes with the join flag", Options(1, 1),
       {WithAttr(Seg({0, 0, 0}, {1, 0, 0}), 1), WithAttr(Seg({1, 0, 0}, {2, 0, 0}), 2)}, {kFeatLine, kFeatLine},
       {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}}},
      {"equal attributes with the join flag", Options(1, 1),
       {WithAttr(Seg({0, 0, 0}, {1, 0, 0}), 1), WithAttr(Seg({1, 0, 0}, {2, 0, 0}), 1)}, {kFeatLine},
       {{{0, 0, 0}, {2, 0, 0}}}},
      // Splines are taken whole: the combiner's settings do not segment them.
      {"a spline after a line", Options(), {Seg({-1, 0, 0}, {0, 0, 0}), elemfix::SplineFeature()},
       {kFeatLine, kFeatSpline}, {{{-1, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {4, 0, 0}}}},
  };
  for (const CombineRow& r : rows) {
    SCOPED_TRACE(r.name);
    // The rows share one target, so what the previous row wrote must go before the counts mean
    // anything.
    target_.clear();
    qv_FeatCombiner* c = nullptr;
    ASSERT_EQ(qv_CombinerCreate(&target_, &r.options, &c), 0);
    for (const CFeature& f : r.in) ASSERT_EQ(Add(c, f), 0);
    // Without the flush the last element would still be pending and missing from what is read
    // next.
    ASSERT_EQ(qv_CombinerFlush(c), 0);
    const std::vector<CFeature> got = Elements(target_);
    // Fatal on purpose: the loop indexes the row's lists by the result's size, and a longer result
    // would run past them.
    ASSERT_EQ(got.size(), r.kinds.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(int32_t(got[i].type), r.kinds[i]) << i;
      ExpectNear(got[i].start(), r.ends[i].first, 1e-12);
      ExpectNear(got[i].end(), r.ends[i].second, 1e-12);
    }
    ASSERT_EQ(qv_CombinerDelete(c), 0);
    // Deleting writes pending elements, so an unchanged count shows that the flush had already
    // written everything.
    EXPECT_EQ(target_.count(), int32_t(r.kinds.size())) << "nothing more was pending";
  }
}

TEST_F(ApiCombiner, APathIsCombinedIntoAnother) {
  CPath source;
  ASSERT_TRUE(source.open(2, -1));
  for (const CFeature& f : {Seg({0, 0, 0}, {1, 0, 0}), Seg({1, 0, 0}, {2, 0, 0}), Seg({2, 0, 0}, {5, 0, 0}),
                            MakeArcFeature({5, 0, 0}, {5, 2, 0}, {5, 1, 0}, 1, 1)})
    source.append(f);
  // An unsupported version is used with the null paths on purpose: the answer is -1 there and -2
  // once both paths are given, so the paths are checked before the options.
  qv_CombinerOptions o = Options(2);
  EXPECT_EQ(qv_CombinePath(nullptr, &target_, &o), -1);
  EXPECT_EQ(qv_CombinePath(&source, nullptr, &o), -1);
  EXPECT_EQ(qv_CombinePath(&source, &target_, &o), -2);
  EXPECT_EQ(qv_CombinePath(&source, &target_, nullptr), -2);
  EXPECT_EQ(target_.count(), 0);
  o = Options(1);
  ASSERT_EQ(qv_CombinePath(&source, &target_, &o), 0);
  std::vector<CFeature> got = Elements(target_);
  // The three lines along X run from 0 to 5 without a bend and become one. The half circle that
  // starts at (5, 0) cannot join them, which makes two elements.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(int32_t(got[0].type), kFeatLine);
  ExpectNear(got[0].end(), {5, 0, 0}, 1e-12);
  EXPECT_EQ(int32_t(got[1].type), kFeatCircle);
  EXPECT_EQ(source.count(), 4) << "the source is only read";

  // Combined into itself: the joined elements follow the source's own, none read twice.
  ASSERT_EQ(qv_CombinePath(&source, &source, &o), 0);
  // Appending raises the source's count while it is being combined. If the count were read again
  // on each pass, the loop would reach its own output. Six elements mean that it stopped at the
  // original four: index 4 is the joined line and index 5 the arc.
  EXPECT_EQ(source.count(), 4 + 2);
  got = Elements(source);
  EXPECT_EQ(int32_t(got[4].type), kFeatLine);
  ExpectNear(got[4].start(), {0, 0, 0}, 1e-12);
  ExpectNear(got[4].end(), {5, 0, 0}, 1e-12);
  source.close();
}

TEST_F(ApiCombiner, APathBecomesPartGeometry) {
  // Zero is the answer both for a null path and for one without motion, so a caller tests for a
  // positive id and cannot tell these two apart.
  EXPECT_EQ(qv_ConvPath2Geom(nullptr, 1), 0);
  EXPECT_EQ(qv_ConvPath2Geom(&target_, 1), 0) << "no motion, no geometry";
  target_.append(Seg({0, 0, 0}, {3, 0, 0}));
  target_.append(Seg({3, 0, 0}, {3, 4, 0}));
  const int32_t id = qv_ConvPath2Geom(&target_, 1);
  ASSERT_GT(id, 0);
  // The id carries the kind of geometry in its remainder by 20, where 1 stands for a line.
  EXPECT_EQ(id % 20, 1) << "the first element made a line";
}

}  // namespace
