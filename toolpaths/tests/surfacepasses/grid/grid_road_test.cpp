// The point-grid road on small nets made by hand: a bicubic patch of the plane z = 0 over the unit
// square (so a surface point's x and y are its u and v), two such patches in a row, a rational
// quarter cylinder (every surface point at radius 1 from its axis), a tilted plane, a vertical
// wall and a dome whose first row collapses to a pole. Positions are checked against the offsets
// worked out by hand along the known normals, lines against the stepover rule counted by hand,
// trimmed walks against the loops' own polygons.
#include "toolpaths/surfacepasses/grid_road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"

namespace {

constexpr OpInfoField<double> kStepover{465};
constexpr OpInfoField<uint8_t> kZigZag{489};
constexpr OpInfoField<int32_t> kGapMode{3344};
constexpr OpInfoField<int32_t> kWalkSide{3348};
constexpr OpInfoField<double> kClearance{57};
constexpr OpInfoField<double> kDriveAllowance{445};
constexpr double kTol = 0.001;

trOpInfo SurfaceInfo(double stepover, bool zigZag, int32_t gapMode = 0) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(4);
  info.set(OpInfoField<uint8_t>{3175}, uint8_t(1));
  info.set(OpInfoField<double>{3268}, kTol);
  info.set(kStepover, stepover);
  info.set(kZigZag, uint8_t(zigZag ? 1 : 0));
  info.set(kGapMode, gapMode);
  info.set(kClearance, 5.0);
  return info;
}

// A net of Bezier patches: patchesU x patchesV patches of degrees du, dv, points from fn(s, t)
// at s = i / (points - 1) along u and t along v (so a polynomial of those degrees is exact).
GridFace* MakeFace(int du, int dv, int patchesU, int patchesV, const std::function<Ctrl(double, double)>& fn,
                   bool rational = false) {
  auto* f = new GridFace;
  const int nu = du * patchesU + 1, nv = dv * patchesV + 1;
  GridDescriptor& d = f->descriptor;
  d.uDegree = int16_t(du), d.vDegree = int16_t(dv), d.flags = rational ? 1 : 0;
  d.uPointCount = nu, d.vPointCount = nv;
  d.uKnotCount = patchesU + 1, d.vKnotCount = patchesV + 1;
  for (int k = 0; k <= patchesU; ++k) f->uKnots.push_back({double(k) / patchesU, k == 0 || k == patchesU ? du + 1.0 : du});
  for (int k = 0; k <= patchesV; ++k) f->vKnots.push_back({double(k) / patchesV, k == 0 || k == patchesV ? dv + 1.0 : dv});
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) f->net.push_back(fn(double(i) / (nu - 1), double(j) / (nv - 1)));
  return f;
}

GridFace* PlaneFace(int patchesU = 1, int patchesV = 1) {
  return MakeFace(3, 3, patchesU, patchesV, [](double s, double t) { return Ctrl{s, t, 0, 1}; });
}

void AddLoop(GridFace& f, const std::vector<GridUV>& pts) {
  ASSERT_GT(AppendGridLoop(pts, 0, 1, 0, 1, f.loops), 0);
  ++f.loopCount;
}

std::vector<GridUV> Square(double a, double b) { return {{a, a}, {b, a}, {b, b}, {a, b}}; }
std::vector<GridUV> Circle(double cx, double cy, double r, int n) {
  std::vector<GridUV> out;
  for (int k = 0; k < n; ++k) out.push_back({cx + r * std::cos(2 * M_PI * k / n), cy + r * std::sin(2 * M_PI * k / n)});
  return out;
}

struct Move {
  int type;
  TPt3d a, b;
  int code;
};

std::vector<Move> Read(CPath& p) {
  std::vector<Move> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    p.get(i, f);
    out.push_back({f.type, f.start(), f.end(), f.type == kFeatCTool ? int(f.u.ctool.code) : 0});
  }
  return out;
}

std::string Codes(CPath& p) {
  std::string s;
  for (const Move& m : Read(p)) {
    if (!s.empty()) s += ' ';
    s += m.type == kFeatCTool ? "C" + std::to_string(m.code) : (m.type == kFeatRapid ? "R" : (m.type == kFeatLine ? "L" : "S"));
  }
  return s;
}

class GridRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    saved_ = xAccuracy;
  }
  void TearDown() override {
    run_.Release();
    ResetPathTables();
    xAccuracy = saved_;
  }
  // The run with one face record current, holding face.
  void Start(GridFace* face, int faces = 1) {
    face_.reset(face);
    ASSERT_TRUE(run_.Begin(faces));
    WriteGridMarker(run_, OneSurfsStartCT);
    ASSERT_TRUE(LoadGridFace(run_, *face_));
  }
  // The walk of the current face with a ball (or the cutter given) from the start corner.
  void Walk(const trOpInfo& info, int32_t direction, GridCutter cutter = {0.25, 0.25}, GridStart start = {0, 0, 1, 1}) {
    info_ = info;
    RunGridFace(run_, start, cutter, info_, direction, 1);
    GridFaceRec f;
    run_.Face(run_.current, f);
    if (f.passes) {
      HLock(f.passes);
      reinterpret_cast<GridPassRec*>(*f.passes)[f.passCount].last = run_.passPath.count() - 1;
      HUnlock(f.passes);
    }
  }
  GridPassRun run_;
  std::unique_ptr<GridFace> face_;
  trOpInfo info_{};
  double saved_ = 0;
};

// ---- Evaluation -------------------------------------------------------------------------------

TEST_F(GridRoad, SortedParametersGoAfterTheirEquals) {
  struct Case {
    std::vector<double> list;  // elements 1..n
    double x;
    bool descending;
    std::vector<double> want;
    int at;  // where x went
  } cases[] = {
      {{1, 2, 3}, 2, false, {1, 2, 2, 3}, 3},
      {{1, 2, 3}, 0.5, false, {0.5, 1, 2, 3}, 1},
      {{1, 2, 3}, 4, false, {1, 2, 3, 4}, 4},
      {{3, 2, 1}, 2, true, {3, 2, 2, 1}, 3},
      {{3, 2, 1}, 5, true, {5, 3, 2, 1}, 1},
      {{}, 7, false, {7}, 1},
  };
  for (const Case& c : cases) {
    std::vector<double> list{-99};
    list.insert(list.end(), c.list.begin(), c.list.end());
    int16_t count = int16_t(c.list.size());
    // Mark the equal values already there so the new one can be told apart.
    std::vector<double> marked = list;
    InsertSortedParam(c.x, count, list, c.descending);
    ASSERT_EQ(count, int16_t(c.want.size()));
    EXPECT_EQ(list[0], -99);
    EXPECT_EQ(std::vector<double>(list.begin() + 1, list.end()), c.want) << c.x;
    // The new value is the one whose position is at: the ones before it are the old ones.
    for (int k = 1; k < c.at; ++k) EXPECT_EQ(list[k], marked[k]);
    for (int k = c.at + 1; k <= count; ++k) EXPECT_EQ(list[k], marked[k - 1]);
  }
}

// A dome z = 1 - x^2 - y^2 over [-1, 1]^2 (biquadratic exactly): the normal varies everywhere.
GridFace* Dome() {
  return MakeFace(2, 2, 1, 1, [](double s, double t) {
    // Control points of x = 2s - 1, y = 2t - 1, z = 1 - x^2 - y^2 in Bernstein form.
    const double x = 2 * s - 1, y = 2 * t - 1;
    auto c = [](double a) { return a == 0.5 ? 2.0 : 0.0; };  // control values of 1 - x^2: 0, 2, 0
    return Ctrl{x, y, c(s) + c(t) - 1, 1};
  });
}

TPt3d DomeNormal(double u, double v) {
  const double x = 2 * u - 1, y = 2 * v - 1;
  TPt3d n{2 * x, 2 * y, 1};
  return n * (1 / n.length());
}

TEST_F(GridRoad, AMeanNormalUsesOnlyTheProbesInsideThePatch) {
  Start(Dome());
  SetGridSide(run_, 1);
  SetGridPatch(run_, 0, 0);
  bool valid = false, probed = false;
  TPt3d n = GridMeanNormal(run_, 0, 0, 0.1, false, valid, probed);
  EXPECT_TRUE(valid && probed);
  const TPt3d want = DomeNormal(0.1, 0.1);
  EXPECT_NEAR(n.x, want.x, 1e-9);
  EXPECT_NEAR(n.y, want.y, 1e-9);
  EXPECT_NEAR(n.z, want.z, 1e-9);
  // Inside: the mean of all four probes.
  n = GridMeanNormal(run_, 0.5, 0.5, 0.1, false, valid, probed);
  TPt3d sum;
  for (auto [a, b] : {std::pair{0.4, 0.4}, {0.4, 0.6}, {0.6, 0.4}, {0.6, 0.6}}) sum += DomeNormal(a, b) * 0.25;
  EXPECT_NEAR(n.x, sum.x, 1e-9);
  EXPECT_NEAR(n.z, sum.z, 1e-9);
  // No probe inside at all.
  n = GridMeanNormal(run_, 0.5, 0.5, 0.6, false, valid, probed);
  EXPECT_FALSE(probed);
  EXPECT_FALSE(valid);
  // The other side of the face turns every normal round.
  SetGridSide(run_, 0);
  n = GridMeanNormal(run_, 0, 0, 0.1, false, valid, probed);
  EXPECT_NEAR(n.z, -want.z, 1e-9);
}

TEST_F(GridRoad, TheNormalCacheFillsDownwardsEachOrientedLikeTheOneBefore) {
  Start(PlaneFace());
  SetGridSide(run_, 1);
  SetGridPatch(run_, 0, 0);
  // The iso polygon of v = 0.5 along u.
  const Ctrl q[4] = {{0, 0.5, 0, 1}, {1.0 / 3, 0.5, 0, 1}, {2.0 / 3, 0.5, 0, 1}, {1, 0.5, 0, 1}};
  const TPt3d sentinel{7, 7, 7};
  for (TPt3d& e : run_.cache.entries) e = sentinel;
  // A reference already set is not consulted for the first entry; the rest follow the first.
  run_.cache.reference = TPt3d{0, 0, -1};
  run_.cache.referenceSet = true;
  FillGridNormalCache(run_, 0.9, 0.1, 3, q, true, 0.5);
  for (int k = 0; k <= 4; ++k) EXPECT_NEAR(run_.cache.entries[k].z, 1, 1e-12) << k;
  EXPECT_EQ(run_.cache.entries[5], sentinel);
  EXPECT_EQ(run_.cache.reference, run_.cache.entries[0]);  // entry 0 was filled last
  // With no reference the first entry is compared with nothing and kept as it comes.
  run_.cache = GridNormalCache{};
  SetGridSide(run_, 0);
  FillGridNormalCache(run_, 0.0, 0.4, 3, q, true, 0.5);
  for (int k = 0; k <= 2; ++k) EXPECT_NEAR(run_.cache.entries[k].z, -1, 1e-12) << k;
}

// A dome with a pole: the first v row all at the apex (a surface of revolution, u the angle).
GridFace* PoleDome() {
  return MakeFace(3, 3, 1, 1, [](double s, double t) {
    const double a = s * M_PI / 2, r = t;
    return Ctrl{r * std::cos(a), r * std::sin(a), 1 - t, 1};
  });
}

TEST_F(GridRoad, AtAPoleAUsableNormalIsFoundNearby) {
  Start(PoleDome());
  SetGridSide(run_, 0);  // the side whose normals point up
  SetGridPatch(run_, 0, 0);
  TPt3d n;
  EXPECT_FALSE(GridNormalFromTangents(run_, GridTangentU(run_, 0.5, 0), GridTangentV(run_, 0.5, 0), n));
  ASSERT_TRUE(FindUsableNormal(run_, 0.5, 0, n, true));
  // The mean of the two probes inside lies in the plane of symmetry at 45 degrees and points up.
  EXPECT_GT(n.z, 0.5);
  EXPECT_NEAR(n.x, n.y, 1e-6);
  bool valid, probed;
  const TPt3d atFirst = GridMeanNormal(run_, 0.5, 0, 0.005, false, valid, probed);
  EXPECT_TRUE(valid);
  EXPECT_NEAR(Dot(atFirst * (1 / atFirst.length()), n * (1 / n.length())), 1, 1e-9);
  // A corner probes only inside: at (0, 0) with the probe distance 0.005 only (0.005, 0.005).
  ASSERT_TRUE(FindUsableNormal(run_, 0, 0, n, true));
  TPt3d one;
  ASSERT_TRUE(GridNormalFromTangents(run_, GridTangentU(run_, 0.005, 0.005), GridTangentV(run_, 0.005, 0.005), one));
  EXPECT_NEAR(n.x, one.x, 1e-12);
  EXPECT_NEAR(n.z, one.z, 1e-12);
}

// A sheet whose tangents run nearly parallel near the corner (0, 0): x = u + v, y = k v^2,
// z = c u v (the y controls 0, 0, k / 3, k are those of k t^2 in cubic Bernstein form; the rest is
// bilinear, so the net is that surface exactly). At the corner probe (d, d) the tangents are
// (1, 0, c d) and (1, 2 k d, c d): their unit cross product is (-2 c k d^2, 0, 2 k d) / (|Tu| |Tv|),
// pointing along (-c d, 0, 1), so the distance a normal was found at can be read off it.
GridFace* FoldedSheet(double k, double c) {
  return MakeFace(3, 3, 1, 1, [=](double s, double t) {
    const double y[4] = {0, 0, k / 3, k};
    return Ctrl{s + t, y[int(std::lround(3 * t))], c * s * t, 1};
  });
}

TEST_F(GridRoad, AUsableNormalIsSoughtByDoublingTheProbeAndThenNarrowedToWithinItsStep) {
  constexpr double c = 5, kUsableSine = 0.01745;
  // The largest component of the unit normal's raw cross product at the corner probe d.
  auto sine = [&](double k, double d) {
    const double tu = std::sqrt(1 + c * c * d * d), tv = std::sqrt(1 + 4 * k * k * d * d + c * c * d * d);
    return std::max(2 * c * k * d * d, 2 * k * d) / (tu * tv);
  };
  struct Case {
    double k;
    double bracketLow, bracketHigh;  // the last unusable and first usable distance of 0.005 * 2^n
  } cases[] = {
      {2.0, 0, 0.005},       // usable at once: no narrowing
      {0.7, 0.01, 0.02},     // 0.005 and 0.01 fail, 0.02 holds
      {0.1, 0.08, 0.16},     // five doublings
  };
  for (const Case& cs : cases) {
    run_.Release();
    Start(FoldedSheet(cs.k, c));
    SetGridSide(run_, 1);
    SetGridPatch(run_, 0, 0);
    // The distance where the sheet's normal becomes usable, by bisection on the closed form.
    double lo = 1e-6, hi = 1;
    for (int it = 0; it < 100; ++it) (sine(cs.k, (lo + hi) / 2) > kUsableSine ? hi : lo) = (lo + hi) / 2;
    const double threshold = hi;
    ASSERT_GT(threshold, cs.bracketLow) << cs.k;
    ASSERT_LE(threshold, cs.bracketHigh) << cs.k;
    // At the corner itself the tangents are parallel.
    TPt3d n;
    EXPECT_FALSE(GridNormalFromTangents(run_, GridTangentU(run_, 0, 0), GridTangentV(run_, 0, 0), n)) << cs.k;
    ASSERT_TRUE(FindUsableNormal(run_, 0, 0, n, true)) << cs.k;
    EXPECT_NEAR(n.length(), 1, 1e-9);
    EXPECT_NEAR(n.y, 0, 1e-9);
    ASSERT_GT(n.z, 0);
    const double found = -n.x / n.z / c;
    // Found beyond the threshold, within the doubling's bracket, and no more than 0.005 past it.
    EXPECT_GE(found, threshold - 1e-9) << cs.k;
    EXPECT_GT(found, cs.bracketLow) << cs.k;
    EXPECT_LE(found, cs.bracketHigh + 1e-12) << cs.k;
    EXPECT_LE(found, std::max(threshold + 0.005, 0.005) + 1e-12) << cs.k;
    if (cs.bracketLow == 0) {
      EXPECT_NEAR(found, 0.005, 1e-12);
    }
  }
}

TEST_F(GridRoad, ASplineNetIsWalkedAsBezierPatchesOfTheSameSurface) {
  // A 6 x 6 bicubic net over the knots 0, 1/3, 2/3, 1 (single inner knots) with poles from the
  // blossoms of x = u, y = v, z = u^2 + u v: the surface is exactly that function (the
  // polynomial precision of B-splines), whatever the patches it is cut into.
  const std::vector<double> t{0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
  auto lin = [&](int i) { return (t[i + 1] + t[i + 2] + t[i + 3]) / 3; };
  auto sq = [&](int i) { return (t[i + 1] * t[i + 2] + t[i + 1] * t[i + 3] + t[i + 2] * t[i + 3]) / 3; };
  auto* f = new GridFace;
  GridDescriptor& d = f->descriptor;
  d.uDegree = d.vDegree = 3, d.uPointCount = d.vPointCount = 6, d.uKnotCount = d.vKnotCount = 4;
  f->uKnots = f->vKnots = {{0, 4}, {1.0 / 3, 1}, {2.0 / 3, 1}, {1, 4}};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) f->net.push_back({lin(i), lin(j), sq(i) + lin(i) * lin(j), 1});
  ASSERT_TRUE(GridFaceToBezier(*f));
  EXPECT_EQ(f->descriptor.uPointCount, 10);
  EXPECT_EQ(f->descriptor.vKnotCount, 4);
  EXPECT_EQ(f->uKnots[1].multiplicity, 3);
  EXPECT_EQ(f->uKnots[0].multiplicity, 4);
  Start(f);
  for (auto [u, v] : {std::pair{0.1, 0.2}, {0.5, 0.5}, {0.34, 0.9}, {0.95, 0.05}, {0.0, 1.0}}) {
    TPt3d n, p;
    GridToolPosAt(run_, u, v, n, &p);
    EXPECT_NEAR(p.x, u, 1e-12);
    EXPECT_NEAR(p.y, v, 1e-12);
    EXPECT_NEAR(p.z, u * u + u * v, 1e-12);
  }
  // A net already of Bezier patches is kept as it is.
  GridFace* plane = PlaneFace(2, 1);
  const std::vector<Ctrl> net = plane->net;
  ASSERT_TRUE(GridFaceToBezier(*plane));
  EXPECT_EQ(plane->net.size(), net.size());
  delete plane;
}

// ---- Tool positions ---------------------------------------------------------------------------

TEST_F(GridRoad, ToolPositionsCarryTheCutterOffsetsAlongTheNormal) {
  // A wall x = 0 facing -x (u along y, v down z), a plane tilted 45 degrees about y, and the
  // flat plane.
  auto wall = [] { return MakeFace(3, 3, 1, 1, [](double s, double t) { return Ctrl{0, s, -t, 1}; }); };
  auto tilted = [] { return MakeFace(3, 3, 1, 1, [](double s, double t) { return Ctrl{s, t, s, 1}; }); };
  const double r2 = std::sqrt(0.5);
  struct Case {
    const char* name;
    std::function<GridFace*()> face;
    GridCutter cutter;
    double allowance;
    bool vertical;
    TPt3d normal;  // unit surface normal (the face's positive side)
    TPt3d horizontal;  // the expected horizontal offset
  } cases[] = {
      // A flat cutter on a wall: R - rc outwards horizontally, rc' along the normal.
      {"flat wall", wall, {0.5, 0}, 0.1, false, {-1, 0, 0}, {-0.5, 0, 0}},
      {"bull wall", wall, {0.5, 0.2}, 0.05, false, {-1, 0, 0}, {-0.3, 0, 0}},
      // A ball never gets a horizontal offset.
      {"ball wall", wall, {0.25, 0.25}, 0, false, {-1, 0, 0}, {0, 0, 0}},
      {"ball tilted", tilted, {0.25, 0.25}, 0.02, false, {-r2, 0, r2}, {0, 0, 0}},
      {"bull tilted", tilted, {0.5, 0.1}, 0, false, {-r2, 0, r2}, {-0.4, 0, 0}},
      // Normals taken as vertical: no horizontal offset at all.
      {"bull tilted vertical", tilted, {0.5, 0.1}, 0, true, {0, 0, 1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    run_.Release();
    Start(c.face());
    trOpInfo info = SurfaceInfo(0.1, true);
    info.set(kDriveAllowance, c.allowance);
    info_ = info;
    run_.verticalNormals = c.vertical;
    SetupGridCutter(run_, c.cutter, info_, 0, 0, 1, 1);
    SetGridSide(run_, 1);
    TPt3d n, p;
    const TPt3d pos = GridToolPosAt(run_, 0.3, 0.6, n, &p);
    const double rc1 = c.cutter.corner + c.allowance;
    const TPt3d want = p + c.normal * rc1 + c.horizontal;
    EXPECT_NEAR(pos.x, want.x, 1e-9) << c.name;
    EXPECT_NEAR(pos.y, want.y, 1e-9) << c.name;
    EXPECT_NEAR(pos.z, want.z, 1e-9) << c.name;
    EXPECT_NEAR(Dot(n, c.normal), 1, 1e-9) << c.name;
  }
}

TEST_F(GridRoad, AFlatPlaneTakesItsHorizontalOffsetAStepAlongTheWalk) {
  // On the plane z = 0 a bull nose finds no horizontal part in the normal; the one a step on
  // has none either, so the offset is the 1e-15 rule's (R - rc, 0, 0).
  Start(PlaneFace());
  info_ = SurfaceInfo(0.1, true);
  SetupGridCutter(run_, {0.5, 0.2}, info_, 0, 0, 1, 1);
  SetGridSide(run_, 1);
  TPt3d n;
  const TPt3d pos = GridToolPosAt(run_, 0.5, 0.5, n);
  EXPECT_NEAR(pos.x, 0.5 + 0.3, 1e-12);
  EXPECT_NEAR(pos.z, 0.2, 1e-12);
  // On the dome the offset is kept from a sloped place once found: at the top the normal is
  // vertical and the offset stays the one found before.
  run_.Release();
  Start(Dome());
  SetupGridCutter(run_, {0.5, 0.2}, info_, 0, 0, 1, 1);
  SetGridSide(run_, 1);
  GridToolPosAt(run_, 0.75, 0.5, n);
  const TPt3d before = run_.w.horizontalOffset;
  EXPECT_NEAR(before.x, 0.3, 1e-9);
  const TPt3d top = GridToolPosAt(run_, 0.5, 0.5, n);
  EXPECT_NEAR(top.x, 0 + 0.3, 1e-9);
  EXPECT_NEAR(top.z, 1 + 0.2, 1e-9);
}

// ---- Subdivision and segments -----------------------------------------------------------------

// The rational quarter cylinder of radius 1 about the y axis: u around (x = cos, z = sin), v along y.
GridFace* QuarterCylinder() {
  auto* f = MakeFace(2, 1, 1, 1, [](double, double) { return Ctrl{}; }, true);
  const double w = std::sqrt(0.5);
  const Ctrl arc[3] = {{1, 0, 0, 1}, {1, 0, 1, w}, {0, 0, 1, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) f->net[size_t(i) * 2 + j] = Ctrl{arc[i].x, double(j), arc[i].z, arc[i].w};
  return f;
}

TEST_F(GridRoad, IsoPiecesAreWrittenWithinTheTolerance) {
  // The cylinder's iso line v = 0.5 along u with a ball of 0.25: the centres run on a circle of
  // radius 1.25; every chord stays within the tolerance of it and none is much shorter than needed.
  Start(QuarterCylinder());
  info_ = SurfaceInfo(0.1, true);
  const double tol = kTol;
  RunGridFace(run_, {0, 0, 1, 1}, {0.25, 0.25}, info_, 0, 0);  // the outer side
  run_.passPath.clear();
  run_.w.chainStart = true, run_.w.writtenAnything = false;
  WriteIsoPieceU(run_, 0.5, 0, 1);
  int segments = 0;
  for (const Move& m : Read(run_.passPath)) {
    if (m.type != kFeatLineIJK) continue;
    ++segments;
    // Written tool tips: the centre lowered by the corner radius.
    TPt3d a = m.a, b = m.b;
    a.z += 0.25, b.z += 0.25;
    for (const TPt3d& p : {a, b}) {
      EXPECT_NEAR(std::hypot(p.x, p.z), 1.25, 1e-9);
      EXPECT_NEAR(p.y, 0.5, 1e-9);
    }
    const double chord = (b - a).length();
    const double sagitta = 1.25 - std::sqrt(1.25 * 1.25 - chord * chord / 4);
    EXPECT_LE(sagitta, tol * 1.0001);
  }
  // The quarter circle of 1.25 needs at least this many chords of sagitta tol, and halving
  // never gives more than twice that.
  const double need = (M_PI / 2) / (2 * std::acos(1 - tol / 1.25));
  EXPECT_GE(segments, int(std::ceil(need)));
  EXPECT_LE(segments, 4 * int(std::ceil(need)));
  // The first and last tool positions are the ends of the arc.
  const std::vector<Move> mv = Read(run_.passPath);
  EXPECT_NEAR(mv.front().a.x, 1.25, 1e-9);
  EXPECT_NEAR(mv.back().b.z + 0.25, 1.25, 1e-9);
}

TEST_F(GridRoad, AStraightPieceIsOneSegmentAndTheDepthIsCapped) {
  Start(PlaneFace());
  info_ = SurfaceInfo(0.1, true);
  RunGridFace(run_, {0, 0, 1, 1}, {0.25, 0.25}, info_, 0, 1);
  run_.passPath.clear();
  run_.w.chainStart = true, run_.w.writtenAnything = false;
  WriteIsoPieceU(run_, 0.25, 0.1, 0.9);
  EXPECT_EQ(Codes(run_.passPath), "S");
  // A tolerance of nothing: every chord fails, so only the depth ends the halving. Starting at
  // depth 18, levels 18, 19 and 20 halve: 8 segments.
  run_.passPath.clear();
  run_.tol2 = 0;
  run_.w.depth = 18;
  run_.w.writtenAnything = false;
  TPt3d n;
  run_.w.s0 = GridToolPosAt(run_, 0.1, 0.1, n);
  run_.w.n0 = n;
  run_.w.s1 = GridToolPosAt(run_, 0.9, 0.9, n);
  run_.w.n1 = n;
  SubdivideGridDiagonal(run_, 0.1, 0.1, 0.9, 0.9);
  EXPECT_EQ(Codes(run_.passPath), "S S S S S S S S");
  // Each ends where the next starts: no connectors between them.
  const std::vector<Move> mv = Read(run_.passPath);
  for (size_t k = 1; k < mv.size(); ++k) EXPECT_NEAR((mv[k].a - mv[k - 1].b).length(), 0, 1e-12);
}

TEST_F(GridRoad, GapsBecomeConnectorsOrLiftLinks) {
  Start(PlaneFace());
  info_ = SurfaceInfo(0.1, true);
  RunGridFace(run_, {0, 0, 1, 1}, {0.25, 0.25}, info_, 0, 1);
  struct Case {
    bool gapMode, connect;
    std::string codes;
  } cases[] = {
      {false, false, "S L S"},
      {true, false, "S C48 R R C15 L C16 C49 S"},
      {true, true, "S C35 C48 R R C15 L C16 C49 C36 S"},
  };
  for (const Case& c : cases) {
    run_.passPath.clear();
    run_.w.writtenAnything = false;
    auto seg = [&](TPt3d a, TPt3d b) {
      run_.w.s0 = a, run_.w.s1 = b, run_.w.n0 = run_.w.n1 = TPt3d{0, 0, 1};
      EmitGridSegment(run_);
    };
    seg({0, 0, 0.25}, {1, 0, 0.25});
    seg({1, 0, 0.25 + 1e-11}, {1, 0, 0.25 + 1e-11});  // of no length: nothing
    run_.w.gapMode = c.gapMode, run_.w.connectPending = c.connect;
    seg({1, 1, 0.25}, {0, 1, 0.25});
    EXPECT_EQ(Codes(run_.passPath), c.codes);
    // Lowered by the corner radius: the cuts run at z 0, the rapids at the clearance height.
    for (const Move& m : Read(run_.passPath)) {
      if (m.type == kFeatLineIJK) {
        EXPECT_NEAR(m.a.z, 0, 1e-9);
      }
      if (m.type == kFeatRapid) {
        EXPECT_NEAR(m.b.z, 5.0, 1e-9);
      }
    }
    EXPECT_FALSE(run_.w.connectPending);
  }
}

// ---- Markers, pass records and readers --------------------------------------------------------

TEST_F(GridRoad, PassRecordsFollowTheMarkersAndReadersSkipLiftLinks) {
  Start(PlaneFace());
  info_ = SurfaceInfo(0.1, true);
  CPath& p = run_.passPath;
  auto line = [&](TPt3d a, TPt3d b) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(a), f.set_end(b);
    p.append(f);
  };
  auto ctool = [&](int code) {
    CFeature f;
    MakeCToolFeature(code, TPt3d{}, f);
    p.append(f);
  };
  // Pass 0: a lift link first, then two lines; connect; pass 1: a line.
  ctool(RetractStartCT);
  line({9, 9, 9}, {8, 8, 8});
  ctool(RetractEndCT);
  line({0, 0, 0}, {1, 0, 0});
  line({1, 0, 0}, {2, 0, 0});
  WriteGridMarker(run_, ConnectStartCT, 0.1, 0.2, 0.3, 0.4);
  line({2, 0, 0}, {2, 1, 0});
  WriteGridMarker(run_, ConnectEndCT);
  line({2, 1, 0}, {0, 1, 0});
  GridFaceRec f;
  ASSERT_TRUE(run_.Face(0, f));
  EXPECT_EQ(f.passCount, 1);
  GridPassRec r0, r1;
  ASSERT_TRUE(run_.Pass(0, 0, r0));
  ASSERT_TRUE(run_.Pass(0, 1, r1));
  EXPECT_EQ(r0.first, 0);  // the face-start marker
  EXPECT_EQ(r0.last, 5);
  EXPECT_EQ(r0.p[0], 0.1);
  EXPECT_EQ(r0.p[3], 0.4);
  EXPECT_EQ(r1.first, 9);
  // Close the open pass as the generation does.
  HLock(f.passes);
  reinterpret_cast<GridPassRec*>(*f.passes)[1].last = p.count() - 1;
  HUnlock(f.passes);
  const CFeature first = FirstGridPassFeature(run_, 0, 0), last = LastGridPassFeature(run_, 0, 0);
  EXPECT_EQ(first.start(), (TPt3d{0, 0, 0}));
  EXPECT_EQ(last.end(), (TPt3d{2, 0, 0}));
  EXPECT_EQ(FirstGridPassFeature(run_, 0, 1).start(), (TPt3d{2, 1, 0}));
  EXPECT_EQ(int32_t(FirstGridPassFeature(run_, 0, 5).type), int32_t(kFeatNothing));
  CPath moves;
  ASSERT_TRUE(moves.open(2, -1));
  CopyGridPassMoves(run_, 0, 0, moves);
  EXPECT_EQ(Codes(moves), "L L");
  moves.close();
  EXPECT_EQ(MaxGridPassCount(run_, 1), 1);
}

TEST_F(GridRoad, AStripClosesWhenItsEndFacesMeet) {
  // Pass 0 of face 0 and of face n - 1 given by their ends.
  struct Case {
    int faces;
    TPt3d a0, a1, b0, b1;
    bool closed;
  } cases[] = {
      {2, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, true},
      {2, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, true},   // opposite directions match
      {2, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, false},  // only one end meets
      {3, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, true},   // one end is enough for three
      {3, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, false},
  };
  for (const Case& c : cases) {
    run_.Release();
    ASSERT_TRUE(run_.Begin(c.faces));
    for (int k = 0; k < c.faces; ++k) {
      WriteGridMarker(run_, OneSurfsStartCT);
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start(k == 0 ? c.a0 : (k == c.faces - 1 ? c.b0 : TPt3d{5, 5, 5}));
      f.set_end(k == 0 ? c.a1 : (k == c.faces - 1 ? c.b1 : TPt3d{6, 5, 5}));
      run_.passPath.append(f);
      GridFaceRec r;
      run_.Face(k, r);
      HLock(r.passes);
      reinterpret_cast<GridPassRec*>(*r.passes)[0].last = run_.passPath.count() - 1;
      HUnlock(r.passes);
    }
    EXPECT_EQ(IsGridStripClosed(run_, c.faces, 1e-10), c.closed) << c.faces << " " << c.b0.x;
  }
  // Faces without passes: nothing compared.
  run_.Release();
  ASSERT_TRUE(run_.Begin(2));
  EXPECT_TRUE(IsGridStripClosed(run_, 2, 1e-10));
}

// ---- Walks ------------------------------------------------------------------------------------

// The constant parameter of each cutting line of a path, in order (lines along u: their y).
// A line starts where the level changes or the cut turns back on the same level.
std::vector<double> LineLevels(CPath& p, bool alongU) {
  std::vector<double> out;
  double lastDir = 0;
  for (const Move& m : Read(p)) {
    if (m.type != kFeatLineIJK) continue;
    const double a = alongU ? m.a.y : m.a.x, b = alongU ? m.b.y : m.b.x;
    if (std::fabs(a - b) > 1e-9) continue;  // a step between lines
    const double dir = alongU ? m.b.x - m.a.x : m.b.y - m.a.y;
    if (out.empty() || std::fabs(out.back() - a) > 1e-9 || dir * lastDir < 0) out.push_back(a);
    lastDir = dir;
  }
  return out;
}

TEST_F(GridRoad, LinesAreSteppedByTheLongestBorderCurveOfEachRow) {
  struct Case {
    int patchesV;
    double stepover;
    int direction;
    GridStart start;
    std::vector<double> levels;
  } cases[] = {
      // One row of length 1, stepover 0.3: floor(1 / 0.3) + 1 = 4 intervals, 5 lines.
      {1, 0.3, 0, {0, 0, 1, 1}, {0, 0.25, 0.5, 0.75, 1}},
      // From the far corner: the rows are walked downwards.
      {1, 0.3, 0, {1, 1, 0, 0}, {1, 0.75, 0.5, 0.25, 0}},
      // Passes along v: the lines are levels of u.
      {1, 0.3, 1, {0, 0, 1, 1}, {0, 0.25, 0.5, 0.75, 1}},
      // Two rows of length 0.5 each: 2 intervals a row; the second row's first line is skipped.
      {2, 0.3, 0, {0, 0, 1, 1}, {0, 0.25, 0.5, 0.75, 1}},
      {2, 0.2, 0, {0, 0, 1, 1}, {0, 1.0 / 6, 2.0 / 6, 0.5, 4.0 / 6, 5.0 / 6, 1}},
  };
  for (const Case& c : cases) {
    run_.Release();
    Start(PlaneFace(1, c.patchesV));
    Walk(SurfaceInfo(c.stepover, true), c.direction, {0.25, 0.25}, c.start);
    const std::vector<double> got = LineLevels(run_.passPath, c.direction == 0);
    ASSERT_EQ(got.size(), c.levels.size()) << c.patchesV << " " << c.stepover;
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.levels[k], 1e-9) << k;
  }
}

TEST_F(GridRoad, AnUntrimmedFaceIsOnePassZigZagOrOnePassALine) {
  for (bool zig : {true, false}) {
    run_.Release();
    Start(PlaneFace(2, 1));  // two patches along the lines
    Walk(SurfaceInfo(0.5, zig), 0);
    // L / stepover = 2 exactly: floor(2) + 1 = 3 intervals, four lines (v 0, 1/3, 2/3, 1); each
    // runs whole from u 0 to 1 (over both patches).
    std::vector<Move> mv = Read(run_.passPath);
    std::vector<std::pair<double, double>> spans;  // x of each line's first and last point
    double lastY = -1;
    for (const Move& m : mv) {
      if (m.type != kFeatLineIJK || std::fabs(m.a.y - m.b.y) > 1e-9) continue;
      if (std::fabs(m.a.y - lastY) > 1e-9) spans.push_back({m.a.x, m.b.x}), lastY = m.a.y;
      else spans.back().second = m.b.x;
    }
    ASSERT_EQ(spans.size(), 4u) << zig;
    for (size_t k = 0; k < 4; ++k) {
      // Zig-zag alternates the direction of the lines; without it every line runs from u 0.
      const bool back = zig && k % 2 == 1;
      EXPECT_NEAR(spans[k].first, back ? 1 : 0, 1e-9) << zig << k;
      EXPECT_NEAR(spans[k].second, back ? 0 : 1, 1e-9) << zig << k;
    }
    GridFaceRec f;
    run_.Face(0, f);
    const std::string codes = Codes(run_.passPath);
    if (zig) {
      EXPECT_EQ(f.passCount, 0);  // one pass, stepping along the border
      EXPECT_EQ(codes.find("C35"), std::string::npos);
      EXPECT_EQ(codes.find('R'), std::string::npos);
    } else {
      // Never joined: each new line is a pass, reached by a lift inside a connect bracket.
      EXPECT_EQ(f.passCount, 3);
      // Record 0 keeps the way from pass 0 to pass 1.
      GridPassRec r;
      ASSERT_TRUE(run_.Pass(0, 0, r));
      EXPECT_NEAR(r.p[0], 1, 1e-9);    // the end of the line before (u)
      EXPECT_NEAR(r.p[1], 0, 1e-9);    // on its level (v)
      EXPECT_NEAR(r.p[2], 0, 1e-9);    // the next start
      EXPECT_NEAR(r.p[3], 1.0 / 3, 1e-9);  // on the next level
    }
  }
}

bool InsideLoop(const std::vector<GridUV>& poly, double u, double v, double slack) {
  // Inside by the crossing rule, or within slack of an edge.
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const GridUV a = poly[j], b = poly[i];
    if ((a.v > v) != (b.v > v) && u < a.u + (v - a.v) * (b.u - a.u) / (b.v - a.v)) in = !in;
    const double du = b.u - a.u, dv = b.v - a.v, l2 = du * du + dv * dv;
    const double t = std::clamp(((u - a.u) * du + (v - a.v) * dv) / l2, 0.0, 1.0);
    if (std::hypot(a.u + t * du - u, a.v + t * dv - v) <= slack) return true;
  }
  return in;
}

TEST_F(GridRoad, TrimmedLinesStayInsideTheLoop) {
  const std::vector<GridUV> circle = Circle(0.5, 0.5, 0.4, 48);
  for (bool zig : {true, false}) {
    for (int direction : {0, 1}) {
      run_.Release();
      GridFace* f = PlaneFace();
      AddLoop(*f, circle);
      Start(f);
      Walk(SurfaceInfo(0.1, zig, 1), direction);
      for (const Move& m : Read(run_.passPath)) {
        if (m.type != kFeatLineIJK) continue;
        for (const TPt3d& p : {m.a, m.b}) EXPECT_TRUE(InsideLoop(circle, p.x, p.y, kTol)) << p.x << " " << p.y;
      }
      // Lines k / 11 (floor(1 / 0.1) + 1 intervals); k = 2 to 9 cross the circle of radius 0.4.
      const std::vector<double> levels = LineLevels(run_.passPath, direction == 0);
      ASSERT_EQ(levels.size(), 8u) << zig << direction;
      for (size_t k = 0; k < levels.size(); ++k) EXPECT_NEAR(levels[k], (k + 2) / 11.0, 1e-9);
      // With zig-zag the lines are joined along the loop: no lift anywhere, and each join is a
      // connect bracket; without, each line is a pass of its own reached by a lift.
      GridFaceRec rec;
      run_.Face(0, rec);
      EXPECT_EQ(Codes(run_.passPath).find('R') == std::string::npos, zig) << direction;
      EXPECT_EQ(rec.passCount, 7) << zig << direction;
    }
  }
}

TEST_F(GridRoad, ALineThroughALoopVertexIsMovedAHundredthOfTheStep) {
  // A pentagon whose left vertex lies 2e-5 below the line v = 0.5 (stepover 0.3
  // over the unit square: lines at 0, 0.25, 0.5, 0.75 and 1), within the crossing tolerance: the
  // line meets the vertex as the end of one side and misses the other side. Given transposed for
  // the passes along v.
  constexpr double kVertex = 0.5 - 2e-5;
  const std::vector<GridUV> pentagon = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.3, 0.9}, {0.1, kVertex}};
  for (int direction : {0, 1}) {
    std::vector<GridUV> loop = pentagon;
    if (direction == 1)
      for (GridUV& p : loop) std::swap(p.u, p.v);
    run_.Release();
    GridFace* f = PlaneFace();
    AddLoop(*f, loop);
    Start(f);
    SetGridPatch(run_, 0, 0);
    // The line through the vertex crosses the loop an odd number of times.
    const std::vector<double> grazed = IsoLineCrossings(run_, 0.5, direction == 0 ? 1 : 2, false, 1);
    ASSERT_EQ(int(grazed[0]) % 2, 1) << direction;
    Walk(SurfaceInfo(0.3, true, 1), direction);
    const std::vector<double> levels = LineLevels(run_.passPath, direction == 0);
    ASSERT_EQ(levels.size(), 3u) << direction;
    EXPECT_NEAR(levels[0], 0.25, 1e-9);
    EXPECT_NEAR(levels[1], 0.5 + 0.01 * 0.25, 1e-9);
    // The lines after it keep the step from the moved line (the last one is held at the border).
    EXPECT_NEAR(levels[2], 0.75 + 0.01 * 0.25, 1e-9);
    for (const Move& m : Read(run_.passPath)) {
      if (m.type != kFeatLineIJK) continue;
      for (const TPt3d& p : {m.a, m.b}) EXPECT_TRUE(InsideLoop(loop, p.x, p.y, kTol)) << p.x << " " << p.y;
    }
    // The moved line runs across the whole loop: from its left side to the right one.
    double lowest = 1, highest = 0;
    for (const Move& m : Read(run_.passPath)) {
      if (m.type != kFeatLineIJK) continue;
      const double level = direction == 0 ? m.a.y : m.a.x, other = direction == 0 ? m.b.y : m.b.x;
      if (std::fabs(level - levels[1]) > 1e-9 || std::fabs(other - levels[1]) > 1e-9) continue;
      for (const TPt3d& p : {m.a, m.b}) {
        const double along = direction == 0 ? p.x : p.y;
        lowest = std::min(lowest, along), highest = std::max(highest, along);
      }
    }
    EXPECT_NEAR(lowest, 0.1 + 0.2 * (levels[1] - kVertex) / (0.9 - kVertex), 1e-6) << direction;
    EXPECT_NEAR(highest, 0.9, 1e-6) << direction;
  }
}

TEST_F(GridRoad, GapsAcrossAnIslandAreWalkedOrLifted) {
  // An outer square and an island; lines across the island leave a gap in the middle.
  struct Case {
    int32_t gapMode;
    int lifts;  // retract brackets outside connect brackets
    uint32_t islandUses;
  } cases[] = {
      {0, 4, 0},  // every gap a lift
      {1, 2, 2},  // two walks on the island, then lifts
      {2, 0, 0},  // walked every time
  };
  for (const Case& c : cases) {
    run_.Release();
    GridFace* f = PlaneFace();
    AddLoop(*f, Square(0.05, 0.95));
    AddLoop(*f, Square(0.4, 0.6));
    Start(f);
    // 21 intervals: lines k / 21; k = 9 to 12 cross the island.
    Walk(SurfaceInfo(0.05, false, c.gapMode), 0);
    int lifts = 0;
    bool inConnect = false;
    for (const Move& m : Read(run_.passPath)) {
      if (m.type != kFeatCTool) continue;
      if (m.code == ConnectStartCT) inConnect = true;
      if (m.code == ConnectEndCT) inConnect = false;
      if (m.code == RetractStartCT && !inConnect) ++lifts;
    }
    EXPECT_EQ(lifts, c.lifts) << c.gapMode;
    GridFaceRec rec;
    run_.Face(0, rec);
    HLock(rec.loops);
    const GridLoopRecord* loops = reinterpret_cast<GridLoopRecord*>(*rec.loops);
    const uint32_t uses = LoopUseCount(loops[LoopPointCount(loops[0]) + 1]);
    HUnlock(rec.loops);
    EXPECT_EQ(uses, c.islandUses) << c.gapMode;
    // The walks keep to the island's border: no point inside it.
    for (const Move& m : Read(run_.passPath)) {
      if (m.type != kFeatLineIJK) continue;
      for (const TPt3d& p : {m.a, m.b}) {
        EXPECT_FALSE(p.x > 0.4 + kTol && p.x < 0.6 - kTol && p.y > 0.4 + kTol && p.y < 0.6 - kTol);
      }
    }
  }
}

// ---- Boundary walks ---------------------------------------------------------------------------

TEST_F(GridRoad, LoopSegmentsAreFoundByTheirEndPoint) {
  GridFace* f = PlaneFace();
  AddLoop(*f, Square(0.1, 0.9));
  AddLoop(*f, Square(0.4, 0.6));
  const int32_t secondHeader = LoopPointCount(f->loops[0]) + 1;
  struct Case {
    double u, v;
    int16_t segment;
    int32_t header;
  } cases[] = {
      {0.5, 0.1, 2, 0},  // the first edge (points 1 to 2)
      {0.9, 0.5, 3, 0},
      {0.1, 0.1, 2, 0},  // a corner belongs to the segment it starts
      {0.5, 0.4, 2, secondHeader},
      {0.5, 0.5, -1, 0},
  };
  for (const Case& c : cases) {
    int32_t cursor = 0;
    EXPECT_EQ(FindLoopSegment(f->loops.data(), f->loopCount, cursor, c.u, c.v), c.segment) << c.u << " " << c.v;
    if (c.segment > 0) {
      EXPECT_EQ(cursor, c.header);
    }
  }
  delete f;
}

TEST_F(GridRoad, GapWalksGoTheWayTheRecordAsksOrGiveUp) {
  struct Case {
    GridUV s, e;
    int32_t side;
    bool walked;
    double farX;  // the largest x the walk reaches
  } cases[] = {
      // Both ways equally long: side 2 takes the forward (counter-clockwise) way.
      {{0.5, 0.1}, {0.5, 0.9}, 2, true, 0.9},
      {{0.5, 0.1}, {0.5, 0.9}, 1, true, 0.5},
      // The shorter way: backward.
      {{0.3, 0.1}, {0.3, 0.9}, 2, true, 0.3},
      {{0.3, 0.1}, {0.3, 0.9}, 0, true, 0.9},
      // A start on no segment, and ends on different loops: lift links.
      {{0.5, 0.5}, {0.5, 0.9}, 2, false, 0},
      {{0.5, 0.4}, {0.5, 0.9}, 2, false, 0},
  };
  for (const Case& c : cases) {
    run_.Release();
    GridFace* f = PlaneFace();
    AddLoop(*f, Square(0.1, 0.9));
    AddLoop(*f, Square(0.4, 0.6));
    Start(f);
    trOpInfo info = SurfaceInfo(0.1, false, 2);
    info.set(kWalkSide, c.side);
    info_ = info;
    RunGridFace(run_, {0, 0, 1, 1}, {0.25, 0.25}, info_, 0, 1);
    run_.passPath.clear();
    run_.w.gapMode = false, run_.w.chainStart = false;
    TPt3d n;
    run_.w.s0 = GridToolPosAt(run_, c.s.u, c.s.v, n);
    run_.w.lastEnd = run_.w.s0, run_.w.writtenAnything = true;
    WalkGapAlongLoop(run_, c.s.u, c.s.v, c.e.u, c.e.v);
    const std::vector<Move> mv = Read(run_.passPath);
    EXPECT_EQ(!mv.empty(), c.walked) << c.s.u << " " << c.side;
    EXPECT_EQ(run_.w.gapMode, !c.walked);
    if (!c.walked) continue;
    double far = 0;
    for (const Move& m : mv) far = std::max({far, m.a.x, m.b.x});
    EXPECT_NEAR(far, c.farX, 1e-9) << c.s.u << " " << c.side;
    EXPECT_NEAR(mv.back().b.x, c.e.u, 1e-9);
    EXPECT_NEAR(mv.back().b.y, c.e.v, 1e-9);
  }
}

TEST_F(GridRoad, AWalkToTheNextLineFollowsTheLoopOrGivesUp) {
  GridFace* f = PlaneFace();
  AddLoop(*f, Circle(0.5, 0.5, 0.4, 32));
  Start(f);
  info_ = SurfaceInfo(0.1, true, 0);
  RunGridFace(run_, {0, 0, 1, 1}, {0.25, 0.25}, info_, 0, 1);
  // From the right end of one line of v to the right end of the next, along the circle.
  const auto cross = [](double v) { return 0.5 + std::sqrt(0.16 - (v - 0.5) * (v - 0.5)); };
  std::vector<double> xs;
  for (double v : {0.3, 0.35}) {
    run_.w.chainStart = true;
    std::vector<double> c = IsoLineCrossings(run_, v, 1, false, 1);
    ASSERT_EQ(c[0], 2);
    xs.push_back(c[2]);
    EXPECT_NEAR(c[2], cross(v), 2e-3);  // the polygon lies inside the circle
  }
  run_.passPath.clear();
  TPt3d n;
  run_.w.s0 = GridToolPosAt(run_, xs[0], 0.3, n);
  run_.w.lastEnd = run_.w.s0, run_.w.writtenAnything = true, run_.w.gapMode = false;
  WalkLoopToLineV(run_, xs[0], 0.3, xs[1], 0.35, true);
  const std::vector<Move> mv = Read(run_.passPath);
  ASSERT_GE(mv.size(), 3u);
  EXPECT_EQ(mv.front().code, ConnectStartCT);
  EXPECT_EQ(mv.back().code, ConnectEndCT);
  EXPECT_NEAR(mv[mv.size() - 2].b.x, xs[1], 1e-9);
  EXPECT_NEAR(mv[mv.size() - 2].b.y, 0.35, 1e-9);
  for (size_t k = 1; k + 1 < mv.size(); ++k) EXPECT_GT(mv[k].b.x, 0.8);  // along the right side
  EXPECT_FALSE(run_.w.gapMode);
  // To a line the loop never reaches from there (v = 0.95 lies outside the circle): give up.
  run_.passPath.clear();
  WalkLoopToLineV(run_, xs[0], 0.3, 0.5, 0.95, false);
  EXPECT_TRUE(run_.w.gapMode && run_.w.chainStart);
  EXPECT_EQ(run_.passPath.count(), 0);
}

// ---- Tables -----------------------------------------------------------------------------------

TEST_F(GridRoad, NoFaceOfTheSplineKindGivesItsCode) {
  info_ = SurfaceInfo(0.1, true);
  // No entities at all, and entity tables of another type only.
  EXPECT_EQ(BuildGridPasses(run_, 0, 1, info_), kGridNoSplineFace);
  run_.Release();
  double p[3] = {0, 0, 0};
  ASSERT_EQ(WriteBlendEntity(run_.road.tables, 1, 2, 0, &info_, nullptr, 0, p, true, 1, 0), 0);
  run_.road.tables.entityCount = 1;
  EXPECT_EQ(BuildGridPasses(run_, 1, 1, info_), kGridNoSplineFace);
  EXPECT_EQ(run_.passPath.count(), 0);
}

TEST_F(GridRoad, ARunThatCannotHaveItsHandlesEndsWithNothingHeld) {
  // Blocks other tests left purgeable are emptied first, so that the limits below are met by
  // this run's handles alone.
  SetApplLimit(1);
  if (Handle h = NewHandle(1 << 20)) DisposeHandle(h);
  SetApplLimit(0);
  // Every limit from nothing spare upwards: each Begin that fails has released what it made.
  int failures = 0;
  bool succeeded = false;
  for (Size spare = 8; spare <= 4096 && !succeeded; spare += 8) {
    const Size before = ApplZoneUsed();
    SetApplLimit(int64_t(before + spare));
    const bool began = run_.Begin(3);
    SetApplLimit(0);
    if (began) {
      succeeded = true;
      break;
    }
    ++failures;
    EXPECT_TRUE(run_.outOfMemory);
    EXPECT_EQ(run_.faces, nullptr);
    for (Handle h : run_.work) EXPECT_EQ(h, nullptr);
    EXPECT_EQ(ApplZoneUsed(), before) << spare;
    run_.outOfMemory = false;
  }
  EXPECT_TRUE(succeeded);
  EXPECT_GT(failures, 2);  // failed after the face table and after some work buffers too
  const Size held = ApplZoneUsed();
  run_.Release();
  EXPECT_LT(ApplZoneUsed(), held);
}

}  // namespace
