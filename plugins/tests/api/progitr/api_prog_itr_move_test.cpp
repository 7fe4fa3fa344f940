// The move of a flow as plug-ins read it: every query on every element kind of a hand-written
// toolpath on the shipped 3-axis mill, the step's range under a length limit, the element after
// it, a flow that waits, and the feed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/progitr/api_prog_itr.h"

using namespace replaytest;

namespace {

// A five-axis line for the path: a and b are the tool directions at s and e. The caller gives them
// as unit vectors, for example {0, 0.6, 0.8}, since 0.36 + 0.64 = 1.
CFeature LineIJK(TPt3d s, TPt3d e, TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLineIJK);
  f.set_start(s);
  f.set_end(e);
  f.set_start_ijk(a);
  f.set_end_ijk(b);
  return f;
}

// Mode 1 is stored with the amount because qv_GetProgItrFeatDwell hands both back: the first out
// value must read 1, the second the amount.
CFeature Dwell(double amount) {
  CFeature f;
  f.set_type(kFeatDwell);
  f.u.std_feat.feat_type.adwell.mode = 1;
  f.u.std_feat.feat_type.adwell.amount = amount;
  return f;
}

// Compares each coordinate on its own, to an absolute 1e-9. Exact equality would be too strict for
// values that pass through the replay.
bool Same(const double* got, const TPt3d& want) {
  return std::fabs(got[0] - want.x) < 1e-9 && std::fabs(got[1] - want.y) < 1e-9 && std::fabs(got[2] - want.z) < 1e-9;
}

// The hand-written toolpath: what the iterator must report of each element, by index.
struct Expect {
  // Serves twice: SetUp writes it into the operation's path, and the tests take the wanted ends,
  // direction and stored type from it.
  CFeature feat;
  // The type number plug-ins see, which is a separate numbering from feat.type; the tests check
  // both.
  int32_t apiType;
  const char* name;
  double a0 = 0, a1 = 0;  // arcs: the angles qv_GetProgItrFeatArcAngles reports
};

// Each test gets a fresh iterator over one contour operation, reset but not yet stepped, so a test
// must call StepTo before it asks about an element.
class ProgItrMoveApi : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    UseMachine("mill_3axis.mtk");
    MillTool(1, 1, 1);
    // The full circle's end lies a little past its start, well within the geometric tolerance:
    // its angle, just above the start's, still makes a whole turn.
    const double off = xAccuracy / 10;
    // The radius is 1 and the centre is the origin in X and Y, so an end at (-off, 1) stands
    // atan(off) past the 90 degrees of the start. The reported end angle is then that plus 360,
    // because a counterclockwise arc ends above its start angle.
    const double past = 90.0 + std::atan(off) * 180.0 / M_PI;
    // Every element starts where the one before it ends, the circle's end being out by off only.
    // The third element runs clockwise, so its angles fall from 180 to 90; the two
    // counterclockwise arcs rise.
    expect_ = {
        {Move(kFeatLine, {0, 0, -1}, {1, 0, -1}), 2, "LINE"},
        {ArcAbout({1, 0, -1}, {-1, 0, -1}, {0, 0, -1}, 1), 3, "CIRCLE", 0, 180},
        {ArcAbout({-1, 0, -1}, {0, 1, -1}, {0, 0, -1}, 0), 3, "CIRCLE", 180, 90},
        {ArcAbout({0, 1, -1}, {-off, 1, -1}, {0, 0, -1}, 1), 3, "CIRCLE", 90, past + 360},
        {Move(kFeatRapid, {0, 1, -1}, {0, 1, 1}), 8, "RAPID"},
        {LineIJK({0, 1, 1}, {2, 1, 1}, {0, 0, 1}, {0, 0.6, 0.8}), 7, "LINE XYZIJK"},
        {Dwell(2.5), 14, "DWELL"},
        {Move(kFeatThread, {2, 1, 1}, {2, 1, -1}), 13, "THREAD"},
    };
    std::vector<CFeature> path;
    for (const Expect& e : expect_) path.push_back(e.feat);
    OpWithPath(1, Contour(1, 0), 1, path);
    ASSERT_EQ(qv_GetProgIterator(&h_), 0);
    // The length limits stay zero from the initializer, which leaves the elements whole: one step
    // each, with the range 0 to 1.
    ProgItrResetOptions r{};
    r.Version = 22;
    r.AllOps = 1;
    r.TrackTime = r.LazyIJKSolutions = r.CopyToolpaths = 1;
    ASSERT_EQ(qv_ProgIteratorReset(h_, &r), 0);
  }
  void TearDown() override {
    qv_ProgIteratorDelete(h_);
    ReplayTest::TearDown();
  }
  // Steps until the flow stands on the toolpath's element i; false at the end.
  bool StepTo(int32_t i) {
    for (int n = 0; n < 10000 && qv_ProgIteratorNext(h_) == 0; ++n) {
      int32_t state = -1, index = -1;
      if (qv_GetProgItrFeatState(h_, 1, &state) != 0 || qv_GetProgItrFeatIndex(h_, 1, &index) != 0) return false;
      CFeature f;
      // The index alone is not enough: state 0 keeps to the operation's own toolpath, so that a
      // move between operations with the same index is not taken for it. GetFlowFeat confirms that
      // the flow holds an element.
      if (state == 0 && index == i && qvprogitr::ItrOf(h_)->GetFlowFeat(1, f)) return true;
    }
    return false;
  }
  void* h_ = nullptr;
  std::vector<Expect> expect_;
};

}  // namespace

TEST_F(ProgItrMoveApi, EveryQueryOnEveryElementKindOfTheToolpath) {
  // One pass over the path in order, each turn continuing from where the last left the iterator.
  // Every query is put to every element, so a refusal with -3 on the wrong kind is tested as well
  // as the answer on the right one.
  for (int32_t i = 0; i < int32_t(expect_.size()); ++i) {
    const Expect& e = expect_[size_t(i)];
    SCOPED_TRACE(testing::Message() << "element " << i << " " << e.name);
    ASSERT_TRUE(StepTo(i));
    const int32_t t = e.feat.type;
    int32_t type = -9;
    ASSERT_EQ(qv_GetProgItrFeatType(h_, 1, &type), 0);
    EXPECT_EQ(type, e.apiType);
    char name[32];
    ASSERT_EQ(qv_GetProgItrFeatName(h_, 1, name), 0);
    EXPECT_STREQ(name, e.name);

    double s[3], en[3], a[3], b[3];
    // Four kinds answer the plain line query, the five-axis line among them; that one also answers
    // the IJK query below.
    const bool line = t == kFeatLine || t == kFeatRapid || t == kFeatThread || t == kFeatLineIJK;
    EXPECT_EQ(qv_GetProgItrFeatLine(h_, 1, s, en), line ? 0 : -3);
    if (line) {
      EXPECT_TRUE(Same(s, e.feat.start()));
      EXPECT_TRUE(Same(en, e.feat.end()));
    }
    EXPECT_EQ(qv_GetProgItrFeatLineIJK(h_, 1, s, a, en, b), t == kFeatLineIJK ? 0 : -3);
    if (t == kFeatLineIJK) {
      EXPECT_TRUE(Same(a, {0, 0, 1}));
      EXPECT_TRUE(Same(b, {0, 0.6, 0.8}));
    }
    EXPECT_EQ(qv_GetProgItrFeatLineABC(h_, 1, s, a, en, b), -3);
    EXPECT_EQ(qv_GetProgItrFeatPoint(h_, 1, s), -3);
    int32_t ccw = -1;
    const bool arc = t == kFeatCircle;
    EXPECT_EQ(qv_GetProgItrFeatArcEnds(h_, 1, s, en, &ccw), arc ? 0 : -3);
    double a0 = -1, a1 = -1, radius = -1;
    EXPECT_EQ(qv_GetProgItrFeatArcAngles(h_, 1, &a0, &a1), arc ? 0 : -3);
    // The buffer a, a tool direction above, takes the arc's centre here.
    EXPECT_EQ(qv_GetProgItrFeatCircle(h_, 1, a, &radius), arc ? 0 : -3);
    if (arc) {
      const int32_t dir = e.feat.u.std_feat.feat_type.acircle.direction;  // a packed field: by value
      EXPECT_EQ(ccw, dir);
      EXPECT_NEAR(a0, e.a0, 1e-6);
      EXPECT_NEAR(a1, e.a1, 1e-6);
      EXPECT_TRUE(Same(a, {0, 0, -1}));
      EXPECT_NEAR(radius, 1.0, 1e-9);
    } else {
      EXPECT_EQ(a0, -1) << "nothing written on a refusal";
    }
    int32_t rev = -1;
    double amount = -1;
    EXPECT_EQ(qv_GetProgItrFeatDwell(h_, 1, &rev, &amount), t == kFeatDwell ? 0 : -3);
    // On a dwell null out pointers are accepted: the call still returns 0 and simply writes
    // nothing.
    EXPECT_EQ(qv_GetProgTGFeatDwell(h_, 1, nullptr, nullptr), t == kFeatDwell ? 0 : -3);
    if (t == kFeatDwell) {
      EXPECT_EQ(rev, 1);
      EXPECT_EQ(amount, 2.5);
    }
    int32_t deg, nk, np;
    EXPECT_EQ(qv_GetProgItrFeatCurve(h_, 1, &deg, &nk, &np), -3);
    // With every out pointer null the answer is still -3, the refusal of the element's kind, not
    // the -2 that other queries give for a null pointer.
    EXPECT_EQ(qv_GetProgItrFeatCustom(h_, 1, nullptr, nullptr, nullptr, nullptr, nullptr), -3);
    int32_t wp = 0;
    EXPECT_EQ(qv_GetProgItrFeatPartMove(h_, 1, &wp, nullptr, nullptr, nullptr, nullptr), -3);

    // A whole element per step without limits; the flow-1 names answer the same.
    double p0 = -1, p1 = -1;
    ASSERT_EQ(qv_GetProgItrFeatParams(h_, 1, &p0, &p1), 0);
    EXPECT_EQ(p0, 0.0);
    EXPECT_EQ(p1, 1.0);
    int32_t index = -1, count = -1;
    ASSERT_EQ(qv_GetProgFeatIndex(h_, &index), 0);
    EXPECT_EQ(index, i);
    ASSERT_EQ(qv_GetProgItrFeatCount(h_, 1, &count), 0);
    EXPECT_GE(count, int32_t(expect_.size()));
    int32_t type1 = -9;
    ASSERT_EQ(qv_GetProgFeatType(h_, &type1), 0);
    EXPECT_EQ(type1, type);
    // Field 8 is refused before anything else is looked at.
    int32_t att = 0;
    EXPECT_EQ(qv_GetProgItrFeatAtt(h_, 1, 8, &att), -3);
    EXPECT_EQ(qv_GetProgItrFeatAtt(h_, 1, 0, &att), 0);

    API_Feature* obj = nullptr;
    // The caller owns the object handed out and must return it through qv_DeleteFeat, as must be
    // done with a peeked or untrimmed element.
    ASSERT_EQ(qv_GetProgItrFeat(h_, 1, &obj), 0);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(int32_t(obj->feat.type), t);
    EXPECT_EQ(obj->context, 1) << "the operation";
    qv_DeleteFeat(obj);
    // Each element is run to its end: the next one can be peeked at, except after the last.
    API_Feature* next = nullptr;
    const bool last = i + 1 == int32_t(expect_.size());
    const int32_t peek = qv_ProgItrPeekNextFeature(h_, 1, &next);
    if (!last) {
      ASSERT_EQ(peek, 0);
      EXPECT_EQ(int32_t(next->feat.type), int32_t(expect_[size_t(i + 1)].feat.type));
      qv_DeleteFeat(next);
    }
  }
}

TEST_F(ProgItrMoveApi, AStepCutShortHasItsRangeAndNoNextElementYet) {
  // Set after the reset and before the first step, so the line of length 1 is already cut on its
  // first step. The range is a fraction of the element: 0.25 / 1 gives 0 to 0.25.
  ASSERT_EQ(qv_SetProgItrMaxFeedLength(h_, 0.25), 0);
  ASSERT_TRUE(StepTo(0));
  double p0 = -1, p1 = -1;
  ASSERT_EQ(qv_GetProgItrFeatParams(h_, 1, &p0, &p1), 0);
  EXPECT_NEAR(p0, 0.0, 1e-9);
  EXPECT_NEAR(p1, 0.25, 1e-9);
  API_Feature* next = reinterpret_cast<API_Feature*>(1);
  // Three quarters of the line are still to run, so the flow's next motion is not yet the next
  // element and the peek is refused.
  EXPECT_EQ(qv_ProgItrPeekNextFeature(h_, 1, &next), -3);
  // The untrimmed element is the whole line as the toolpath holds it.
  API_Feature* whole = nullptr;
  ASSERT_EQ(qv_GetProgItrUntrimmedFeat(h_, 1, &whole), 0);
  EXPECT_NEAR(whole->feat.end().x, 1.0, 1e-9);
  qv_DeleteFeat(whole);
  // Three more steps reach the line's end.
  for (int k = 2; k <= 4; ++k) {
    ASSERT_EQ(qv_ProgIteratorNext(h_), 0);
    ASSERT_EQ(qv_GetProgItrFeatParams(h_, 1, &p0, &p1), 0);
    EXPECT_NEAR(p1, 0.25 * k, 1e-9);
  }
  ASSERT_EQ(qv_ProgItrPeekNextFeature(h_, 1, &next), 0);
  EXPECT_EQ(int32_t(next->feat.type), int32_t(kFeatCircle));
  qv_DeleteFeat(next);
}

TEST_F(ProgItrMoveApi, AFlowThatWaitsHasNoElement) {
  ASSERT_TRUE(StepTo(0));
  FlowInfo* f = qvprogitr::ItrOf(h_)->flow_info(1);
  // Written straight into the iterator's own flow record, as this program has no sync point to
  // wait at. The wrapped flag is raised on purpose: the query below must still report 0 while the
  // flow is blocked.
  f->FeatWrapped = 1;
  f->Blocked = 5;  // waiting at a sync point
  double s[3], e[3];
  int32_t type = 0, wrapped = 9, state = 9;
  EXPECT_EQ(qv_GetProgItrFeatType(h_, 1, &type), -2);
  EXPECT_EQ(qv_GetProgItrFeatLine(h_, 1, s, e), -2);
  double p0 = -1, p1 = -1;
  // Unlike the element queries, the range, wrapped and state queries succeed on a waiting flow and
  // give neutral answers: 0 to 1, 0 and 0.
  ASSERT_EQ(qv_GetProgItrFeatParams(h_, 1, &p0, &p1), 0);
  EXPECT_EQ(p0, 0.0);
  EXPECT_EQ(p1, 1.0);
  ASSERT_EQ(qv_GetProgItrFeatWrapped(h_, 1, &wrapped), 0);
  EXPECT_EQ(wrapped, 0);
  ASSERT_EQ(qv_GetProgItrFeatState(h_, 1, &state), 0);
  EXPECT_EQ(state, 0);
  API_Feature* obj = nullptr;
  EXPECT_EQ(qv_GetProgItrFeat(h_, 1, &obj), -3);
  // Field 8 gives -3 even here, which shows that the field is checked before the wait; a valid
  // field gets the wait's -2.
  EXPECT_EQ(qv_GetProgItrFeatAtt(h_, 1, 8, &type), -3);
  int32_t att = 0;
  EXPECT_EQ(qv_GetProgItrFeatAtt(h_, 1, 0, &att), -2);
  f->Blocked = 0;
  f->FeatWrapped = 0;
}

TEST_F(ProgItrMoveApi, BadHandlesFlowsAndOutPointers) {
  ASSERT_TRUE(StepTo(0));
  double s[3], e[3];
  int32_t v = 0;
  EXPECT_EQ(qv_GetProgItrFeatLine(nullptr, 1, s, e), -1);
  // The program has a single flow, so 1 is the only valid number; these lie below it, just above
  // it and far above it.
  for (int32_t flow : {0, 2, -1, 33}) {
    EXPECT_EQ(qv_GetProgItrFeatLine(h_, flow, s, e), -2) << flow;
    EXPECT_EQ(qv_GetProgItrFeatIndex(h_, flow, &v), -2) << flow;
    EXPECT_EQ(qv_GetProgItrFeatCount(h_, flow, &v), -2) << flow;
    double feed = 0;
    EXPECT_EQ(qv_GetProgItrFeedRate(h_, flow, &feed), -2) << flow;
    API_Feature* obj = nullptr;
    EXPECT_EQ(qv_GetProgItrUntrimmedFeat(h_, flow, &obj), -2) << flow;
  }
  EXPECT_EQ(qv_GetProgItrFeatLine(h_, 1, nullptr, e), -2);
  EXPECT_EQ(qv_GetProgItrFeatType(h_, 1, nullptr), -2);
  EXPECT_EQ(qv_GetProgItrFeat(h_, 1, nullptr), -2);
  EXPECT_EQ(qv_ProgItrPeekNextFeature(h_, 1, nullptr), -2);
  EXPECT_EQ(qv_GetProgItrFeatIndex(h_, 1, nullptr), -2);
}

TEST_F(ProgItrMoveApi, AFeedPerRevolutionIsReportedPerMinuteWithTheSpindleSpeed) {
  ASSERT_TRUE(StepTo(0));
  ProgItr* itr = qvprogitr::ItrOf(h_);
  FlowInfo* f = itr->flow_info(1);
  // The spindle speed is kept with the tool group, not the flow, so the group the flow is
  // currently on has to be looked up.
  TGState* g = itr->tg_state(f->CurTG);
  ASSERT_NE(g, nullptr);
  struct Case {
    uint8_t perRev;
    int32_t posKind;
    double feed, rpm, want;
  };
  const Case cases[] = {
      {1, 0, 0.1, 1000, 100},  // per revolution on the toolpath: times the speed
      {0, 0, 20, 1000, 20},    // per minute already
      {1, 2, 0.1, 1000, 0.1},  // between operations the link's feed as it is
  };
  // Each case sets all four inputs, so nothing carries over from the one before. In the first, 0.1
  // per revolution at 1000 rpm gives 100 a minute, while the Ex query keeps the 0.1 as stored.
  for (const Case& c : cases) {
    f->FeedPerRev = c.perRev;
    f->FeatState = c.posKind;
    f->StepFeed = c.feed;
    g->RPM = c.rpm;
    double perMin = 0, kept = 0;
    uint8_t rev = 9;
    ASSERT_EQ(qv_GetProgItrFeedRate(h_, 1, &perMin), 0);
    ASSERT_EQ(qv_GetProgItrFeedRateEx(h_, 1, &kept), 0);
    ASSERT_EQ(qv_GetProgItrFeedPerRev(h_, 1, &rev), 0);
    EXPECT_NEAR(perMin, c.want, 1e-9);
    EXPECT_EQ(kept, c.feed);
    EXPECT_EQ(rev, c.perRev);
    double one = 0;
    ASSERT_EQ(qv_GetProgFeedRate(h_, &one), 0);
    EXPECT_EQ(one, perMin);
  }
  f->FeatState = 0;
}
