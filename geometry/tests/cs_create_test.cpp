// The CS creation commands on a skew current CS: how many CSs each makes, that the CS current
// before is left alone, and where the new axes and origins lie, checked against plain vector
// arithmetic (Rodrigues' rotation, cross products) rather than the library's matrices.
#include "geometry/cs_create.h"
#include "geometry/cs_edit.h"
#include "geometry/geo_services.h"
#include "geometry/tests/cs_fixture.h"

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

using namespace cstest;

std::map<int32_t, int> gUndo;
trMatrix gView;
bool gHasView = false;

// Orthonormal right-handed axes whose stored inverse is the inverse; z of unit length and
// square to y as well.
void ExpectOrthonormal(int16_t n) {
  ExpectSoundCS(n);
  const CSRec* r = GetCSRec(n);
  ASSERT_NE(r, nullptr);
  const TPt3d y = Column(r->csToPart, 1), z = Column(r->csToPart, 2);
  EXPECT_NEAR(z.length(), 1, 1e-12);
  EXPECT_NEAR(Dot(y, z), 0, 1e-12);
}

// A point of CS n in part coordinates, by the record's own 3x4 numbers.
TPt3d InPart(int16_t n, const TPt3d& p) {
  const auto r = Apply(ToM4(*GetCSMatrix(n)), {p.x, p.y, p.z});
  return {r[0], r[1], r[2]};
}
// A direction of CS n in part coordinates.
TPt3d DirInPart(int16_t n, const TPt3d& v) { return InPart(n, v) - InPart(n, {}); }

// v turned by `degrees` about the unit axis k, right-handed (Rodrigues).
TPt3d Rodrigues(const TPt3d& v, TPt3d k, double degrees) {
  k.normalize();
  const double a = degrees * PI / 180, c = std::cos(a), s = std::sin(a);
  return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1 - c));
}

class CSCreate : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    gUndo.clear();
    gHasView = false;
    GeoServiceHooks geo = GetGeoServiceHooks();
    geo.pushUndoState = [](int32_t kind) { ++gUndo[kind]; };
    SetGeoServiceHooks(geo);
    CSEditHooks edit;
    edit.viewMatrix = [](trMatrix* out) {
      if (gHasView) *out = gView;
      return gHasView;
    };
    SetCSEditHooks(edit);
    LoadCSList();
    TPt3d axis{1, -2, 3};
    axis.normalize();
    start_ = NewCSFromMatrix(Rot(axis, 35, {4, -3, 2}), 1, "Part");
    EXPECT_TRUE(SetCurCS(start_, true));
    before_ = *GetCSMatrix(start_);
    listBefore_ = GetCSListCount();
  }
  void TearDown() override {
    SetCSEditHooks(CSEditHooks{});
    CSTest::TearDown();
  }
  // The CSs made since SetUp, in the order they were made (each new one is current in turn).
  std::vector<int16_t> Made() const {
    std::vector<int16_t> out;
    for (int16_t i = 0; i < GetCSListCount(); ++i) {
      const int16_t cs = GetCSListEntry(i);
      if (cs > start_) out.push_back(cs);
    }
    return out;
  }
  int16_t start_ = 0;
  trMatrix before_;
  int16_t listBefore_ = 0;
};

TEST_F(CSCreate, CountFollowsTheRepeatFlag) {
  struct Case {
    bool repeat;
    int32_t count;
    int32_t made;
  } cases[] = {{false, 5, 1}, {false, 1, 1}, {true, 3, 3}, {true, 1, 1}, {true, 0, 1}, {true, -4, 1}};
  for (const Case& c : cases) EXPECT_EQ(CreationCount(c.repeat, c.count), c.made) << c.repeat << " " << c.count;
}

TEST_F(CSCreate, EveryCommandMakesNewCSsAndLeavesTheOldOneAlone) {
  const TPt3d axisPts[2] = {{0, 0, 0}, {std::cos(0.5), std::sin(0.5), 0}};
  const TPt3d plane[3] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}};
  const std::vector<std::pair<const char*, std::function<void(bool, int32_t)>>> commands = {
      {"origin", [](bool r, int32_t n) { CreateCSAtOrigin({1.5, -2, 0.25}, r, n); }},
      {"x axis", [&](bool r, int32_t n) { CreateCSFromAxis(axisPts, 0, false, r, n); }},
      {"y axis", [&](bool r, int32_t n) { CreateCSFromAxis(axisPts, 1, false, r, n); }},
      {"three points", [&](bool r, int32_t n) { CreateCSFrom3Points(3, plane, false, r, n); }},
      {"plane", [](bool r, int32_t n) { CreateCSFromPlane({1, 2, 0}, {0, 0, 1}, 20, r, n); }},
  };
  for (const auto& [name, run] : commands) {
    for (bool repeat : {false, true}) {
      SCOPED_TRACE(testing::Message() << name << " repeat " << repeat);
      ASSERT_TRUE(SetCurCS(start_, true));
      const int16_t countBefore = GetCSListCount();
      gUndo.clear();
      run(repeat, 3);
      const int16_t made = int16_t(GetCSListCount() - countBefore);
      EXPECT_EQ(made, repeat ? 3 : 1);
      EXPECT_TRUE(EqualMatrix(*GetCSMatrix(start_), before_));
      EXPECT_NE(GetCurCS(), start_);
      EXPECT_EQ(gUndo[kUndoCSCopy], 1);
      EXPECT_EQ(gUndo.count(kUndoCSChange), 0u);
      ExpectOrthonormal(GetCurCS());
    }
  }
}

TEST_F(CSCreate, OriginChainMovesByThePointEachTime) {
  const TPt3d p{1.5, -2, 0.25};
  CreateCSAtOrigin(p, true, 3);
  const std::vector<int16_t> made = Made();
  ASSERT_EQ(made.size(), 3u);
  // Axes unchanged, so the k-th origin is the old origin plus k times p along the old axes.
  const TPt3d step = DirInPart(start_, p);
  for (size_t k = 0; k < made.size(); ++k) {
    ExpectNear(InPart(made[k], {}), InPart(start_, {}) + step * double(k + 1));
    for (int c = 0; c < 3; ++c) ExpectNear(Column(*GetCSMatrix(made[k]), c), Column(before_, c));
  }
  EXPECT_EQ(GetCurCS(), made.back());
}

TEST_F(CSCreate, AxisByAngleTurnsTheChosenAxisOntoTheDirection) {
  struct Case {
    int32_t variant;
    double degrees;
  } cases[] = {{0, 30}, {1, 30}, {0, -20}, {1, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << " angle " << c.degrees);
    ASSERT_TRUE(SetCurCS(start_, true));
    const double a = c.degrees * PI / 180;
    const TPt3d dir = c.variant == 0 ? TPt3d{std::cos(a), std::sin(a), 0} : TPt3d{-std::sin(a), std::cos(a), 0};
    const TPt3d pts[2] = {{0, 0, 0}, dir};
    CreateCSFromAxis(pts, c.variant, false, true, 2);
    const std::vector<int16_t> made = Made();
    ASSERT_GE(made.size(), 2u);
    const int16_t first = made[made.size() - 2], second = made.back();
    // Both axes turn by the angle about the old Z, once for the first CS, twice for the second.
    const TPt3d z = Column(before_, 2);
    ExpectNear(Column(*GetCSMatrix(first), 0), Rodrigues(Column(before_, 0), z, c.degrees));
    ExpectNear(Column(*GetCSMatrix(first), 1), Rodrigues(Column(before_, 1), z, c.degrees));
    ExpectNear(Column(*GetCSMatrix(second), 0), Rodrigues(Column(before_, 0), z, 2 * c.degrees));
    ExpectNear(Column(*GetCSMatrix(first), 2), z);
    ExpectNear(InPart(second, {}), InPart(start_, {}));
    ExpectOrthonormal(second);
  }
}

TEST_F(CSCreate, AxisThroughTwoPointsPutsTheOriginOnTheirLine) {
  const TPt3d pts[2] = {{1, 3, 0}, {4, 5, 0}};
  CreateCSFromAxis(pts, 0, true, false, 7);
  ASSERT_EQ(Made().size(), 1u);
  const int16_t n = GetCurCS();
  // X along p2 - p1 in space, and both points on the new X axis (their Y and Z 0).
  TPt3d want = DirInPart(start_, pts[1] - pts[0]);
  want.normalize();
  ExpectNear(Column(*GetCSMatrix(n), 0), want);
  for (const TPt3d& p : pts) {
    TPt3d q = InPart(start_, p);
    TransformPosCS(q, 0, n, true);
    EXPECT_NEAR(q.y, 0, 1e-9);
    EXPECT_NEAR(q.z, 0, 1e-9);
  }
}

TEST_F(CSCreate, ThreePointsGiveThePlaneAndTheOptionItsLevel) {
  const TPt3d pts[3] = {{0, 0, 1}, {2, 0, 3}, {0, 1, 4}};
  for (bool level : {false, true}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(SetCurCS(start_, true));
    CreateCSFrom3Points(3, pts, level, false, 1);
    const int16_t n = GetCurCS();
    ASSERT_NE(n, start_);
    TPt3d normal = DirInPart(start_, Cross(pts[1] - pts[0], pts[2] - pts[1]));
    normal.normalize();
    // The nearer sign: Z does not turn over.
    if (Dot(normal, Column(before_, 2)) < 0) normal = normal * -1.0;
    ExpectNear(Column(*GetCSMatrix(n), 2), normal);
    double z[3];
    for (int i = 0; i < 3; ++i) {
      TPt3d q = InPart(start_, pts[i]);
      TransformPosCS(q, 0, n, true);
      z[i] = q.z;
    }
    EXPECT_NEAR(z[1], z[0], 1e-9);
    EXPECT_NEAR(z[2], z[0], 1e-9);
    if (level) EXPECT_NEAR(z[0], 0, 1e-9);
    ExpectOrthonormal(n);
  }
}

TEST_F(CSCreate, PlaneTurnsAboutTheLineThroughThePoint) {
  const TPt3d q{1, 2, 0}, normal{0, 1, 0};
  CreateCSFromPlane(q, normal, 25, true, 3);
  const std::vector<int16_t> made = Made();
  ASSERT_EQ(made.size(), 3u);
  const TPt3d qPart = InPart(start_, q), nPart = DirInPart(start_, normal);
  for (size_t k = 0; k < made.size(); ++k) {
    const double angle = 25.0 * double(k + 1);
    SCOPED_TRACE(angle);
    // The line is fixed; the origin and the axes turn about it by k times the angle.
    ExpectNear(InPart(made[k], q), qPart);
    ExpectNear(InPart(made[k], {}), qPart + Rodrigues(InPart(start_, {}) - qPart, nPart, angle));
    for (int c = 0; c < 3; ++c)
      ExpectNear(Column(*GetCSMatrix(made[k]), c), Rodrigues(Column(before_, c), nPart, angle));
    ExpectOrthonormal(made[k]);
  }
}

TEST_F(CSCreate, OrientToViewNeedsAView) {
  const int16_t n = NewCS(nullptr);
  const trMatrix m = *GetCSMatrix(n);
  EXPECT_FALSE(OrientCSToView(n));
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(n), m));
  // A view whose X, Y and Z are the machine base CS's Y, Z and X: the viewer looks along -X.
  trMatrix viewToBase;
  const TPt3d cols[3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  for (int c = 0; c < 3; ++c) {
    viewToBase.m[0][c] = cols[c].x;
    viewToBase.m[1][c] = cols[c].y;
    viewToBase.m[2][c] = cols[c].z;
  }
  ClassifyMatrix(viewToBase);
  gView = viewToBase;
  InvertMatrix(gView);
  gHasView = true;
  EXPECT_TRUE(OrientCSToView(n));
  TPt3d z{0, 0, 1};
  TransformVecCS(z, n, -1);
  ExpectNear(z, cols[2]);
  ExpectOrthonormal(n);
}

}  // namespace
