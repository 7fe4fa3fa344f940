// The chain stage of a blend-face run: how each chain sizes its passes (one count for the whole
// chain, or each face's own by step), what one face hands the next, a round's smaller tolerance,
// and the spiral that replaces the passes of a closed chain. The faces are cylinder patches of
// the test implementation; a face that records what it is asked stands in where the question is
// what the chain asks. Oracles: the closed form of the cylinders (arc lengths r pi / 2, points at
// radius r) and counts worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "pathdata/curves/modeller_units.h"
#include "solids/bi/testkit/patch_body.h"
#include "solids/bi/testkit/testkit.h"
#include "toolpaths/surfacepasses/blend_job.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
enum : int32_t { kPassStyleAt = 3336, kTopDownAt = 3340, kSpiralAt = 3353 };

template <class T>
void Put(trOpInfo& i, int32_t at, T v) {
  std::memcpy(i.bytes + at, &v, sizeof v);
}

// Records every question; answers with two passes whose last points carry the call's number.
class RecordingFace : public CBlendFace {
 public:
  using CBlendFace::CBlendFace;
  struct Call {
    bool byCount;
    double tolerance, step;
    int32_t count;
    BlendPass given;  // the seeds or the last pass
  };
  void MakePassesByCount(double t, double s, int32_t n, const BlendPass& seeds) override {
    calls.push_back({true, t, s, n, seeds});
    Answer();
  }
  void MakePassesByStep(double t, double s, const BlendPass& lastPass) override {
    calls.push_back({false, t, s, 0, lastPass});
    Answer();
  }
  void Answer() {
    if (silent) return;
    for (int k = 0; k < 2; ++k) {
      BlendPass p(3);
      int i = 0;
      for (stBlendPassPoint& q : p) q.u = 100 * double(calls.size()) + 10 * k + i++;
      passes.push_back(p);
    }
  }
  std::vector<Call> calls;
  bool silent = false;
};

class BlendChainPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
  }
  void TearDown() override {
    job_.chains.clear();
    job_.blendFaces.clear();
    BiDatabaseClose();
  }
  // A cylinder patch of radius r over u in [u0, u1], v in [0, h], prepared as a blend face of
  // the given class with the direction code.
  template <class T = CBlendFace>
  boost::shared_ptr<T> Patch(double r, double u0, double u1, double h, int32_t code) {
    bi::PatchSpec s;
    s.surface = bi::kPatchCylinder;
    s.r1 = r;
    s.u0 = u0, s.u1 = u1, s.v0 = 0, s.v1 = h;
    const CBiId body = bi::MakePatchBody(s);
    EXPECT_NE(body, 0u);
    const CBiFace f = CBiBody(body).first_topology().first_face();
    boost::shared_ptr<T> face(new T(f.id(), body, code, stBlendInfo{r, kBiBlendFillet}));
    face->PrepareOutline(1e-5, 0);
    job_.faceBodies[f.id()] = body;
    job_.blendFaces[f.id()] = face;
    return face;
  }
  CBlendFaceJob job_;
};

TEST_F(BlendChainPasses, TheChainCountIsTheLargestCountOfItsFaces) {
  // Stepover 1 mm; code 0 measures the arcs v = const across the face: 9.5, 9.9 and 10.2 mm need
  // 10, 10 and 11 intervals.
  job_.stepover = 0.001;
  BlendFaceChain chain;
  std::vector<int32_t> own;
  for (double L : {0.0095, 0.0099, 0.0102}) {
    chain.push_back(Patch(L / (kPi / 2), 0, kPi / 2, 0.004, 0));
    int32_t largest = INT32_MIN;
    own.push_back(chain.back()->PassCount(job_.stepover, 3, true, largest));
  }
  EXPECT_EQ(own, (std::vector<int32_t>{10, 10, 11}));
  EXPECT_EQ(job_.ChainPassCount(chain), 11);
  for (auto& f : chain) f->direction = 4;
  EXPECT_EQ(job_.ChainPassCount(chain), INT32_MIN);
  EXPECT_EQ(job_.ChainPassCount(BlendFaceChain()), INT32_MIN);
}

TEST_F(BlendChainPasses, AFaceCountsAlongTheSameCurvesWithAndWithoutItsTrimData) {
  // A patch 30 mm high with 7.85 mm arcs, stepover 1 mm: the u family is the lines of constant u
  // (30 intervals), the v family the arcs (8); codes 2 and 3 swap the families.
  auto f = Patch(0.005, 0, kPi / 2, 0.03, 0);
  ASSERT_GT(f->trimId, 0);
  const int32_t trimmed = f->trimId;
  struct Row {
    int32_t code;
    bool other;
    int32_t count;
  } rows[] = {{0, false, 30}, {0, true, 8}, {1, false, 30}, {2, false, 8}, {3, true, 30}};
  for (const Row& r : rows)
    for (int32_t trim : {trimmed, -1}) {
      SCOPED_TRACE(testing::Message() << r.code << " " << r.other << " trim " << trim);
      f->direction = r.code;
      f->trimId = trim;
      int32_t largest = INT32_MIN;
      EXPECT_EQ(f->PassCount(0.001, 3, r.other, largest), r.count);
      EXPECT_EQ(largest, r.count);
    }
  f->trimId = trimmed;
}

TEST_F(BlendChainPasses, EachChainIsBuiltByCountOrByStepAndCarriesFromFaceToFace) {
  // Tolerance 0.01 mm and stepover 2 mm (in metres); the patches are 4 mm lines by 7.85 mm arcs.
  struct Row {
    const char* what;
    int32_t passStyle;
    uint8_t spiral;
    bool closed;
    bool byCount;
    double step;
    int32_t count;
  } rows[] = {
      {"flow passes: one count for the chain", 0, 0, false, true, 0.002, 4},
      {"flow passes on a closed chain without the spiral", 0, 0, true, true, 0.002, 4},
      {"spiral: each face by a step of at most 100 tolerances", 0, 1, true, false, 0.001, 0},
      {"spiral switch on an open chain: one count", 0, 1, false, true, 0.002, 4},
      {"cross passes: each face by the stepover", 1, 0, false, false, 0.002, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    job_ = CBlendFaceJob();
    job_.tolerance = 0.00001, job_.stepover = 0.002;
    Put(job_.info, kPassStyleAt, r.passStyle);
    Put(job_.info, kSpiralAt, r.spiral);
    auto a = Patch<RecordingFace>(0.005, 0, kPi / 2, 0.004, 0);
    auto b = Patch<RecordingFace>(0.005, 0, kPi / 2, 0.004, 0);
    if (r.closed) {
      a->startCoEdge.reset(new stFlowCoEdge);
      b->endCoEdge.reset(new stFlowCoEdge);
    }
    job_.chains = {BlendFaceChain{a, b}};
    job_.MakeChainPasses();
    ASSERT_EQ(a->calls.size(), 1u);
    ASSERT_EQ(b->calls.size(), 1u);
    for (const auto* c : {&a->calls[0], &b->calls[0]}) {
      EXPECT_EQ(c->byCount, r.byCount);
      EXPECT_DOUBLE_EQ(c->step, r.step);
      EXPECT_DOUBLE_EQ(c->tolerance, 0.00001);
      if (r.byCount) EXPECT_EQ(c->count, r.count);
    }
    // The first face gets nothing; the second the last point of each of the first's passes
    // (count mode) or the first's last pass (step mode).
    EXPECT_TRUE(a->calls[0].given.empty());
    std::vector<double> given;
    for (const stBlendPassPoint& q : b->calls[0].given) given.push_back(q.u);
    const std::vector<double> expected = r.byCount ? std::vector<double>{102, 112} : std::vector<double>{110, 111, 112};
    EXPECT_EQ(given, expected);
    TearDown();
  }
}

TEST_F(BlendChainPasses, FacesWithoutDirectionsGetNoPassesInTheCountMode) {
  job_.tolerance = 0.00001, job_.stepover = 0.002;
  auto a = Patch<RecordingFace>(0.005, 0, kPi / 2, 0.004, 4);
  job_.chains = {BlendFaceChain{a}};
  job_.MakeChainPasses();
  EXPECT_TRUE(a->calls.empty());
}

TEST_F(BlendChainPasses, BuildFacePassesShrinksARoundsToleranceAndKeepsTheCarryOfAFaceWithoutPasses) {
  auto f = Patch<RecordingFace>(0.005, 0, kPi / 2, 0.004, 0);
  BlendPass carry;
  f->blend = {3, kBiBlendRound};
  BuildFacePasses(*f, 1, 0.01, 1, 2, 1, carry);
  ASSERT_EQ(f->calls.size(), 1u);
  EXPECT_DOUBLE_EQ(f->calls[0].tolerance, 0.0075);  // 3 / (3 + 1)
  f->blend = {3, kBiBlendFillet};
  BuildFacePasses(*f, 0, 0.01, 1, 2, 4, carry);
  EXPECT_DOUBLE_EQ(f->calls[1].tolerance, 0.01);
  // In the count mode the carry holds one point per pass of the face.
  EXPECT_EQ(carry.size(), f->passes.size());
  const BlendPass before = carry;
  f->passes.clear();
  f->silent = true;
  BuildFacePasses(*f, 1, 0.01, 1, 2, 1, carry);
  ASSERT_EQ(carry.size(), before.size());
  EXPECT_EQ(carry.back().u, before.back().u);
}

// Flow passes over a quarter cylinder of radius 5 mm, 30 mm high, with a ball of radius 5 mm on
// its outside at a tolerance of 0.01 mm: along the arcs round the axis the ball's centre runs at
// radius 10, where a chord of the face's own spacing sags twice as far as on the face; along the
// straight lines it runs straight. Oracle: the cylinder's closed form, the ball's centre 5 out from
// the axis along the radius through each point, sampled along every step no farther apart than the
// tolerance.
TEST_F(BlendChainPasses, TheBallsCentreKeepsWithinTheToleranceAlongEveryStepOfTheFlowPasses) {
  constexpr double Rc = 0.005, Hc = 0.03, Ball = 0.005, Tol = 0.00001;
  struct Row {
    int32_t code;
    bool arcs;  // the passes run round the axis (code 2), or along it (code 0)
  } rows[] = {{2, true}, {0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    SetUp();
    job_ = CBlendFaceJob();
    job_.tolerance = Tol, job_.stepover = 0.002;
    job_.toolRadius = job_.cornerRadius = job_.effCornerRadius = Ball * PartUnitsPerModellerUnit();
    const auto prepared = Patch(Rc, 0, kPi / 2, Hc, r.code);
    boost::shared_ptr<CISOUVFLOWBlendFace> f(new CISOUVFLOWBlendFace(
        prepared->faceId, prepared->bodyId, r.code, prepared->blend, prepared->outline));
    f->trimId = prepared->trimId, f->evalFlag = prepared->evalFlag, f->ownsTrim = false;
    f->umin = prepared->umin, f->vmin = prepared->vmin, f->umax = prepared->umax, f->vmax = prepared->vmax;
    job_.blendFaces[f->faceId] = f;
    job_.chains = {BlendFaceChain{f}};

    // How deep the ball reaches into the cylinder along the steps of the passes, and the steps
    // per pass.
    struct Reach {
      double deepest = 0;
      size_t steps = 0;
      double perPass() const { return double(steps) / passes; }
      size_t passes = 0;
    };
    const auto reach = [&](const BlendPassList& passes) {
      Reach out;
      out.passes = passes.size();
      for (const BlendPass& p : passes) {
        EXPECT_GE(p.size(), 2u);
        for (auto a = p.begin(), b = std::next(a); b != p.end(); ++a, ++b, ++out.steps) {
          for (const stBlendPassPoint* q : {&*a, &*b}) EXPECT_NEAR(std::hypot(q->surfacePoint.x, q->surfacePoint.y), Rc, 1e-12);
          const auto centre = [&](const CBiPoint& q) {
            const double l = std::hypot(q.x, q.y);
            return CBiPoint(q.x * (1 + Ball / l), q.y * (1 + Ball / l), q.z);
          };
          const CBiPoint ca = centre(a->surfacePoint), cb = centre(b->surfacePoint);
          const int n = std::max(1, int(std::ceil((cb - ca).length() / Tol)));
          for (int k = 0; k <= n; ++k) {
            const CBiPoint c = ca + (cb - ca) * (double(k) / n);
            out.deepest = std::max(out.deepest, Rc + Ball - std::hypot(c.x, c.y));
          }
        }
      }
      return out;
    };

    // The face's own points: within the tolerance on the face, but the arcs' centres sag more.
    BlendPass carry;
    BuildFacePasses(*f, 0, Tol, Ball, job_.stepover, 4, carry);
    ASSERT_EQ(f->passes.size(), 5u);
    const Reach own = reach(f->passes);
    if (r.arcs) {
      EXPECT_GT(own.deepest, Tol);
    }
    f->passes.clear();

    job_.MakeChainPasses();
    ASSERT_FALSE(f->passes.empty());
    const Reach made = reach(f->passes);
    EXPECT_LE(made.deepest, Tol);
    // The straight lines keep the face's own points; the arcs get no more than twice as many.
    if (r.arcs) {
      EXPECT_LE(made.perPass(), 2 * own.perPass());
    } else {
      EXPECT_EQ(made.perPass(), own.perPass());
    }
    for (const BlendPass& p : f->passes)
      for (const stBlendPassPoint& q : p) {
        EXPECT_EQ(q.faceId, f->faceId);
        EXPECT_NEAR((q.surfacePoint - CBiPoint(Rc * std::cos(q.u), Rc * std::sin(q.u), q.v)).length(), 0, 1e-12);
        EXPECT_NEAR((q.normal - CBiVector(std::cos(q.u), std::sin(q.u), 0)).length(), 0, 1e-9);
      }
    TearDown();
  }
}

// The passes of a closed chain of two half cylinders (radius 5 mm, 30 mm high) as the spiral
// stage finds them: profiles from v = 0 to the top at every 15 degrees round the ring, the last
// one where the first started.
class BlendSpiral : public BlendChainPasses {
 protected:
  static constexpr double R = 0.005, H = 0.03;
  void MakeRing() {
    a_ = Patch(R, 0, kPi, H, 2);
    b_ = Patch(R, kPi, 2 * kPi, H, 2);
    a_->startCoEdge.reset(new stFlowCoEdge);
    b_->endCoEdge.reset(new stFlowCoEdge);
    job_.chains = {BlendFaceChain{a_, b_}};
    job_.stepover = 0.0075;  // the 30 mm lines of code 2: 4 intervals, 5 rings
    Put(job_.info, kSpiralAt, uint8_t(1));
    Put(job_.info, kPassStyleAt, int32_t(0));
    Put(job_.info, kTopDownAt, uint8_t(0));
    BlendPassList profiles;
    for (int k = 0; k <= 24; ++k) {
      const double u = 2 * kPi * k / 24;
      const CBlendFace& f = k < 12 ? *a_ : *b_;
      BlendPass p;
      for (double v : {0.0, H}) {
        stBlendPassPoint q;
        q.u = u, q.v = v;
        q.surfacePoint = {R * std::cos(u), R * std::sin(u), v};
        q.partPoint = q.surfacePoint;
        q.normal = CBiVector(std::cos(u), std::sin(u), 0);
        q.faceId = f.faceId, q.bodyId = f.bodyId, q.trimId = f.trimId, q.evalFlag = f.evalFlag;
        p.push_back(q);
      }
      profiles.push_back(p);
    }
    job_.chainPasses = {profiles};
  }
  boost::shared_ptr<CBlendFace> a_, b_;
};

TEST_F(BlendSpiral, TheRingsOfAClosedChainBecomeOneSpiralClimbingRingByRing) {
  MakeRing();
  job_.MakeSpiralPasses();
  ASSERT_EQ(job_.chainPasses.size(), 1u);
  ASSERT_EQ(job_.chainPasses.front().size(), 1u);
  const BlendPass& s = job_.chainPasses.front().front();
  ASSERT_GT(s.size(), 24u * 4);
  // On the cylinder, climbing without a step down, from the bottom ring to the top one; four
  // turns up (one per ring) and the top ring once round.
  double lastZ = -1, turned = 0, lastAngle = std::atan2(s.front().partPoint.y, s.front().partPoint.x);
  for (const stBlendPassPoint& q : s) {
    EXPECT_NEAR(std::hypot(q.partPoint.x, q.partPoint.y), R, 1e-9);
    EXPECT_GE(q.partPoint.z, lastZ - 1e-12);
    lastZ = q.partPoint.z;
    const double a = std::atan2(q.partPoint.y, q.partPoint.x);
    double d = a - lastAngle;
    while (d > kPi) d -= 2 * kPi;
    while (d < -kPi) d += 2 * kPi;
    turned += d;
    lastAngle = a;
  }
  EXPECT_NEAR(s.front().partPoint.z, 0, 1e-12);
  EXPECT_NEAR(s.back().partPoint.z, H, 1e-12);
  EXPECT_NEAR(std::fabs(turned), 5 * 2 * kPi, 0.3);
}

TEST_F(BlendSpiral, TheBallsCentreKeepsWithinTheToleranceAlongTheSpiral) {
  // A ball of radius 5 mm on the ring's outside: its centre runs at radius 10, where the spiral's
  // 24 steps a turn sag 0.086 mm. Oracle: the cylinder's closed form, the ball's centre 5 out from
  // the axis along the radius through each point, sampled along every step no farther apart than
  // the tolerance.
  constexpr double Ball = 0.005, Tol = 0.00001;
  const auto deepest = [&](double tolerance) {
    MakeRing();
    job_.tolerance = tolerance;
    job_.toolRadius = job_.cornerRadius = job_.effCornerRadius = Ball * PartUnitsPerModellerUnit();
    job_.MakeSpiralPasses();
    double out = 0;
    EXPECT_EQ(job_.chainPasses.size(), 1u);
    if (job_.chainPasses.size() != 1 || job_.chainPasses.front().size() != 1) return 1e300;
    const BlendPass& s = job_.chainPasses.front().front();
    const auto centre = [&](const CBiPoint& q) {
      const double l = std::hypot(q.x, q.y);
      return CBiPoint(q.x * (1 + Ball / l), q.y * (1 + Ball / l), q.z);
    };
    double lastZ = -1;
    for (auto a = s.begin(), b = std::next(a); b != s.end(); ++a, ++b) {
      EXPECT_NEAR(std::hypot(b->partPoint.x, b->partPoint.y), R, 1e-9);
      EXPECT_GE(b->partPoint.z, lastZ - 1e-12);
      lastZ = b->partPoint.z;
      const CBiPoint ca = centre(a->partPoint), cb = centre(b->partPoint);
      const int n = std::max(1, int(std::ceil((cb - ca).length() / Tol)));
      for (int k = 0; k <= n; ++k) {
        const CBiPoint c = ca + (cb - ca) * (double(k) / n);
        out = std::max(out, R + Ball - std::hypot(c.x, c.y));
      }
    }
    EXPECT_NEAR(s.back().partPoint.z, H, 1e-12);
    return out;
  };
  // Without a tolerance the spiral keeps the resampled rings' steps alone.
  EXPECT_GT(deepest(0), 0.00008);
  EXPECT_LE(deepest(Tol), Tol);
}

TEST_F(BlendSpiral, OnlyTheClosedChainsListsAreReplaced) {
  MakeRing();
  // An open chain after it, with its two flow passes, and a list of one pass.
  auto c = Patch(R, 0, kPi / 2, H, 0);
  BlendPass open1(2), open2(2);
  job_.chains.push_back(BlendFaceChain{c});
  job_.chainPasses.push_back({open1, open2});
  job_.MakeSpiralPasses();
  ASSERT_EQ(job_.chainPasses.size(), 2u);
  EXPECT_EQ(job_.chainPasses.front().size(), 1u);
  EXPECT_EQ(job_.chainPasses.back().size(), 2u);
  // Cross passes: the stage does nothing, whatever the spiral switch.
  MakeRing();
  Put(job_.info, kPassStyleAt, int32_t(1));
  job_.MakeSpiralPasses();
  EXPECT_EQ(job_.chainPasses.front().size(), 25u);
  // Only open chains: nothing changes.
  MakeRing();
  job_.chains.front().front()->startCoEdge.reset();
  job_.MakeSpiralPasses();
  EXPECT_EQ(job_.chainPasses.front().size(), 25u);
}

}  // namespace
