/*
 * Checks how parallel cut planes are planned over a model's face boxes, how boxes are tested
 * against a plane's line, and how planes become passes in a path set. PlanCutPlanes turns the
 * job's angle and stepover into offsets; RunCutPlanes asks a loaded test module for the cuts of up
 * to ten planes at a time and writes the resulting passes. The module records each request and
 * answers with a flat face, so a test can check both what was asked and what was written. The
 * surface mode and tolerances are global settings, to be set before a run.
 */
#include "toolpaths/surfacepasses/cut_planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/op_info.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_links.h"
#include "toolpaths/surfacepasses/cut_envelope.h"
#include "toolpaths/surfacepasses/surface_passes.h"
#include "toolpaths/tests/surfacepasses/standin_fixture.h"

namespace {

// Sets the x and y extents only, which are what the planes are laid over.
FaceEntry Face(uint32_t id, int32_t cls, double minX, double minY, double maxX, double maxY) {
  FaceEntry e;
  e.face = id;
  e.faceClass = cls;
  e.minX = minX, e.minY = minY, e.maxX = maxX, e.maxY = maxY;
  e.isSolidBody = 1;
  return e;
}

// InitVSJob comes first so that the fields not named here have defined values. The floor at -100
// and the switched-off limits keep them from trimming cuts unless a test changes them.
VSJob Job(double stepover, double angle) {
  VSJob j;
  InitVSJob(j);
  j.toolShape = 1;
  j.toolRadius = 1;
  j.cornerRadius = 0.25;
  j.passSpacing = stepover;
  j.cutAngle = angle;
  j.driveTolerance = j.stockTolerance = j.fixtureTolerance = j.checkTolerance = 0.001;
  j.floorLevel = -100;
  j.limitToBox = 0;
  j.extendByBox = 0;
  j.mode = 3;
  return j;
}

TEST(CutPlanes, PlansByAngleAndStepover) {
  SurfaceModel m;
  m.partList.Append(Face(1, 1, -1, 2, 3, 4));
  TessellationSet t(1);
  struct Case {
    double stepover, angle;
    std::vector<double> want;
  };
  const double nan = std::nan("");
  // A plane's offset is -sin(a) x + cos(a) y, taken over the box x -1 to 3, y 2 to 4. At 90
  // degrees that is -x, from -3 to 1; at 180 it is -y, from -4 to -2; at 270 it is x, from -1 to
  // 3.
  const Case cases[] = {
      {0.5, 0, {2, 2.5, 3, 3.5, 4}},  // constant Y, smallest to largest
      {1, 90, {-3, -2, -1, 0, 1}},    // planes at -X
      {5, 0, {2}},                    // a stepover beyond the range: one plane
      {0, 0, {2}},                    // no stepping: one plane at the lowest offset
      {-1, 90, {-3}},
      {nan, 0, {2}},
      {1, 180, {-4, -3, -2}},
      {1, 270, {-1, 0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    VSJob j = Job(c.stepover, c.angle);
    // The entry 42 must be gone afterwards: planning replaces the list and does not append to it.
    VSPlaneList planes{42};
    PlanCutPlanes(j, m, planes, t);
    ASSERT_EQ(planes.size(), c.want.size()) << c.stepover << " " << c.angle;
    for (size_t i = 0; i < planes.size(); ++i) EXPECT_NEAR(planes[i], c.want[i], 1e-12) << c.angle << " " << i;
    // The same with the adaptive flag over faces without tessellations: the plain stepover.
    j.spacingByRule = 1;
    PlanCutPlanes(j, m, planes, t);
    ASSERT_FALSE(planes.empty());
    EXPECT_NEAR(planes[0], c.want[0], 1e-12);
    // Written as a negated comparison so that NaN is included, since a test for at most 0 would be
    // false for it.
    if (!(c.stepover > 0)) {
      EXPECT_EQ(planes.size(), 1u);
    }
  }
  // A 45 degree plane family over the box: offsets -sin a x + cos a y over its corners.
  VSPlaneList planes;
  VSJob j = Job(1, 45);
  PlanCutPlanes(j, m, planes, t);
  // The lowest offset belongs to the corner (3, 2), giving -1 / sqrt(2), and the highest to the
  // corner (-1, 4), giving 5 / sqrt(2).
  EXPECT_NEAR(planes.front(), (-3 + 2) / std::sqrt(2.0), 1e-12);
  EXPECT_LT(planes.back(), (1 + 4) / std::sqrt(2.0) + 1e-10);
}

TEST(CutPlanes, SampleCountOfTheCuttersCircle) {
  VSJob j = Job(1, 0);
  j.toolRadius = 5;
  j.driveTolerance = 0.01;
  j.driveAllowance = j.fixtureAllowance = 0;
  EXPECT_EQ(CutSampleCount(j, false), 41);
  EXPECT_EQ(CutSampleCount(j, true), 41);
  j.driveTolerance = 1;
  EXPECT_EQ(CutSampleCount(j, false), 5);
  // The flag puts a lower bound on coarse sampling: the same tolerance that gives 5 samples
  // without it gives 21 with it, while at the fine tolerance both agree on 41.
  EXPECT_EQ(CutSampleCount(j, true), 21);
  j.driveTolerance = 6;  // at least the radius: 4, made odd
  EXPECT_EQ(CutSampleCount(j, false), 5);
}

TEST(CutPlanes, RangesAndBoxesAgainstAPlaneLine) {
  VSBox b;
  b.minX = 0, b.maxX = 2, b.minY = 0, b.maxY = 1;
  double lo, hi;
  RangeOnPlaneLine(b, TPt3d{0, 0.5, 0}, TPt3d{1, 0, 0}, &lo, &hi);
  EXPECT_NEAR(lo, 0, 1e-12);
  EXPECT_NEAR(hi, 2, 1e-12);
  // Reversing the direction negates u and swaps the ends, so 0 to 2 becomes -2 to 0 and lo stays
  // the smaller.
  RangeOnPlaneLine(b, TPt3d{0, 0.5, 0}, TPt3d{-1, 0, 0}, &lo, &hi);
  EXPECT_NEAR(lo, -2, 1e-12);
  EXPECT_NEAR(hi, 0, 1e-12);
  RangeOnPlaneLine(b, TPt3d{0, 3, 0}, TPt3d{1, 0, 0}, &lo, &hi);
  // An empty overlap is reported as a reversed range, so callers must compare lo with hi before
  // using them.
  EXPECT_GT(lo, hi);  // misses
  RangeOnPlaneLine(b, TPt3d{1, 0, 0}, TPt3d{0, 1, 0}, &lo, &hi);
  EXPECT_NEAR(lo, 0, 1e-12);
  EXPECT_NEAR(hi, 1, 1e-12);
  const TPt3d n{0, 1, 0};
  EXPECT_FALSE(BoxBeyondLine(b, TPt3d{0, 0.5, 0}, 0, n));
  EXPECT_TRUE(BoxBeyondLine(b, TPt3d{0, 2, 0}, 0, n));
  EXPECT_FALSE(BoxBeyondLine(b, TPt3d{0, -0.5, 0}, 1, n));  // the band reaches it
  // The band of 1 around y = -2 reaches up to -1, still short of the box, which begins at y = 0.
  // Around y = -0.5 it reached 0.5 and met it.
  EXPECT_TRUE(BoxBeyondLine(b, TPt3d{0, -2, 0}, 1, n));
  const VSBox two = BoxOfTwoPoints(TPt3d{3, 1, 0}, TPt3d{1, 1, 0});
  EXPECT_EQ(two.maxX, 3);
  EXPECT_EQ(two.minX, 1);
  // Both points have the same y, so that extent is widened by 1e-10 to each side to keep the box
  // from being flat. The x extent is left exact.
  EXPECT_NEAR(two.maxY - two.minY, 2e-10, 1e-16);
  BoxList none;
  // No boxes gives false and not the usual true of an empty check. A model without boundary boxes
  // would otherwise have its faces skipped.
  EXPECT_FALSE(AllBoxesBeyondLine(TPt3d{0, 0, 0}, 0, n, none));
}

TEST(CutPlanes, GapCutsCoverWhatNoBoundaryBoxCovers) {
  ASSERT_EQ(InitCutBuffers(), 0);
  BoxList boxes;
  CBox3d a, b, inner;
  a.min = {0, -1, 0}, a.max = {1, 1, 0};
  b.min = {2, -1, 0}, b.max = {3, 1, 0};
  inner.min = {0.2, -1, 0}, inner.max = {0.4, 1, 0};
  // Given out of order and with one box inside another, so the gaps come out right only if the
  // boxes are sorted and an inner box does not pull back the covered end from 1 to 0.4.
  boxes.boxes = {b, a, inner};
  VSToleranceSet tol;
  for (double& t : tol.tol) t = 0.001;
  const double p[3] = {0, 0, 0}, d[3] = {1, 0, 0};
  VSCutList l;
  // Gap cuts are made only in mode 4, so the mode has to be set before AddGapCuts is called.
  SetSurfaceMode(4);
  OpenCutList(&l, p, d, 0, 0);
  ASSERT_EQ(AddGapCuts(&l, boxes, TPt3d{0, 0, 0}, TPt3d{1, 0, 0}, -1, 4, tol, nullptr), 0);
  ASSERT_EQ(l.count, 3);
  const double want[3][2] = {{-1, 0}, {1, 2}, {3, 4}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(l.items[i].cut.u0, want[i][0], 1e-12);
    EXPECT_NEAR(l.items[i].cut.u1, want[i][1], 1e-12);
    EXPECT_EQ(l.items[i].cut.z0, 100000);
    // Negative face numbers tell made-up cuts from real faces: -4 for a gap, -1 for the floor and
    // -3 for a boundary.
    EXPECT_EQ(l.items[i].cut.face, -4);
    EXPECT_EQ(l.items[i].cut.attr, 512u);
  }
  CloseCutList(&l);
  // Other modes add none; a floor cut is flat at its height with attribute 256 outside mode 4.
  SetSurfaceMode(3);
  OpenCutList(&l, p, d, 0, 0);
  EXPECT_EQ(AddGapCuts(&l, boxes, TPt3d{0, 0, 0}, TPt3d{1, 0, 0}, -1, 4, tol, nullptr), 0);
  EXPECT_EQ(l.count, 0);
  ASSERT_EQ(AddFloorCut(&l, -1, 4, 0.25, tol, nullptr), 0);
  ASSERT_EQ(l.count, 1);
  EXPECT_EQ(l.items[0].cut.face, -1);
  EXPECT_EQ(l.items[0].cut.attr, 256u);
  EXPECT_EQ(l.items[0].cut.z1, 0.25);
  // A boundary cut from E to P raised by h, projected on the line, normal up.
  ASSERT_EQ(AddBoundaryCut(&l, TPt3d{0, 0, 0}, TPt3d{1, 0, 0}, TPt3d{3, 0, 1}, TPt3d{1, 0, 0}, -10, 0.5, 512, tol), 0);
  ASSERT_EQ(l.count, 2);
  // The cut runs from (3, 0, 1) to (1, 0, 0) and is raised by 0.5. Turned to growing u, it starts
  // at u = 1 with z 0.5 and ends at u = 3 with z 1.5.
  const VSCut& c = l.items[1].cut;
  EXPECT_EQ(c.face, -3);
  EXPECT_NEAR(c.u0, 1, 1e-12);  // turned to growing u
  EXPECT_NEAR(c.z0, 0.5, 1e-12);
  EXPECT_NEAR(c.z1, 1.5, 1e-12);
  CloseCutList(&l);
  FreeCutBuffers();
}

// Globals because the run takes plain callbacks that carry no state. SetUp resets the counters for
// each test.
int gPushes = 0, gPops = 0;
VSPathSet* gSet = nullptr;

// Brings up the module, the cut pool and an empty path set, in that order, and takes down its own
// parts before the base class. The mode is set back to 0 at the end because it outlives the
// fixture.
class CutRuns : public StandInModule {
 protected:
  void SetUp() override {
    Load(KV_TOOLPATH_CORE_DIR);
    ASSERT_EQ(InitCutBuffers(), 0);
    InitVSPathSet(&set_, 1, 0.001, 0);
    gPushes = gPops = 0;
    SetGapTolerance(0.001);
    SetPathTolerance(0.001);
    SetSurfaceMode(3);
  }
  void TearDown() override {
    FreeVSPathSet(&set_);
    FreeCutBuffers();
    SetSurfaceMode(0);
    StandInModule::TearDown();
  }
  // Ten planes of a batch answer the same flat face.
  void Flat(double height, double minX, double minY, double maxX, double maxY, int32_t chords = 4) {
    // Clearing first lets a test call this again with another height. Ten answers are supplied
    // because that is the largest batch a run asks for.
    control().planes.clear();
    for (int j = 0; j < 10; ++j) {
      StandInPlane p;
      p.flat = true;
      p.height = height;
      p.rect[0] = minX, p.rect[1] = minY, p.rect[2] = maxX, p.rect[3] = maxY;
      p.chords = chords;
      control().planes.push_back(p);
    }
  }
  static void Push(double) { ++gPushes; }
  static void Pop() { ++gPops; }
  VSPathSet set_;
};

TEST_F(CutRuns, ElevenPlanesRunAsABatchOfTenAndOneOfOne) {
  SurfaceModel m;
  m.partList.Append(Face(1, 1, -1, -1, 1, 1));
  TessellationSet t(1);
  t[0] = MakeTriangleChain();  // freed with the set
  Flat(2, -1, -1, 1, 1);
  VSJob j = Job(0.2, 0);
  VSPlaneList planes;
  PlanCutPlanes(j, m, planes, t);
  // The face is 2 wide in y, so a stepover of 0.2 makes ten steps and eleven planes, one more than
  // a batch holds.
  ASSERT_EQ(planes.size(), 11u);
  ASSERT_EQ(RunCutPlanes(j, m, &set_, t, planes, 0, 0, nullptr, Push, Pop), 0);
  ASSERT_EQ(control().count("VS_get_cuts_bull"), 2);
  std::vector<int32_t> counts;
  for (const StandInCall& c : control().calls)
    if (c.entry == "VS_get_cuts_bull") {
      counts.push_back(c.request.planeCount);
      EXPECT_EQ(c.request.constantSpacing, 1);
      EXPECT_NEAR(c.request.cutterRadius, 1, 1e-12);
      EXPECT_NEAR(c.request.cornerRadius, 0.25, 1e-12);
      // The cutter radius less the corner radius, 1 - 0.25.
      EXPECT_NEAR(c.request.radiusDiff, 0.75, 1e-12);
    }
  EXPECT_EQ(counts, (std::vector<int32_t>{10, 1}));
  // The second request starts at the eleventh plane, so no plane is repeated or left out between
  // batches.
  EXPECT_EQ(control().calls[control().calls.size() - 1].request.planePoint[1], planes[10]);
  ASSERT_EQ(set_.count, 11);
  EXPECT_EQ(gPushes, gPops);
  // Every plane is the face's line at height 2 + 0.25, over x in [-1, 1] (u along -X).
  for (int32_t k = 0; k < set_.count; ++k) {
    const VSPlanePath* p = set_.passes[k];
    ASSERT_GE(p->count, 1) << k;
    EXPECT_NEAR(p->planePoint[1], planes[size_t(k)], 1e-12);
    for (int32_t i = 0; i < p->count; ++i) {
      CFeature f;
      set_.path.get(p->first + i, f);
      // A path feature stores u in x and height in y, so this is the face's height of 2 raised by
      // the corner radius.
      EXPECT_NEAR(f.start().y, 2.25, 1e-12);
      EXPECT_GE(f.start().x, -1 - 1e-12);
      EXPECT_LE(f.end().x, 1 + 1e-12);
    }
  }
}

TEST_F(CutRuns, ModesFiveAndTenDropNoCutAsTooLow) {
  SurfaceModel m;
  m.partList.Append(Face(1, 1, -1, -1, 1, 1));
  TessellationSet t(1);
  t[0] = MakeTriangleChain();  // freed with the set
  for (int32_t mode : {3, 5, 10}) {
    Flat(-50, -1, -1, 1, 1);
    VSJob j = Job(5, 0);
    j.floorLevel = 0;  // floor height 0.25 outside modes 5 and 10
    j.mode = mode;
    // The mode lives both in the job and in the global setting, and the test keeps the two equal.
    // The set is emptied for each mode so that its count speaks for that run alone.
    SetSurfaceMode(mode);
    FreeVSPathSet(&set_);
    InitVSPathSet(&set_, 1, 0.001, 0);
    VSPlaneList planes;
    PlanCutPlanes(j, m, planes, t);
    ASSERT_EQ(RunCutPlanes(j, m, &set_, t, planes, 0, 0, nullptr, nullptr, nullptr), 0);
    // The face at -50 lies far under the floor, so mode 3 writes no pass, while modes 5 and 10
    // keep the cut and write one.
    ASSERT_EQ(set_.count, mode == 3 ? 0 : 1) << mode;
  }
}

TEST_F(CutRuns, BoundaryBoxesOutsideTheBandGiveNoFaceCuts) {
  SurfaceModel m;
  m.partList.Append(Face(1, 1, -1, -1, 1, 1));
  CBox3d far;
  far.min = {-1, 50, 0}, far.max = {1, 60, 0};
  m.boxList.boxes.push_back(far);
  TessellationSet t(1);
  t[0] = MakeTriangleChain();  // freed with the set
  Flat(2, -1, -1, 1, 1);
  VSJob j = Job(0.5, 0);
  VSPlaneList planes;
  PlanCutPlanes(j, m, planes, t);
  ASSERT_EQ(RunCutPlanes(j, m, &set_, t, planes, 0, 0, nullptr, nullptr, nullptr), 0);
  // The box begins at y = 50, far from planes between -1 and 1 with a cutter radius of 1. The run
  // still succeeds but never asks the module for cuts.
  EXPECT_EQ(control().count("VS_get_cuts_bull"), 0);
  EXPECT_EQ(set_.count, 0);
  // A box that the band reaches lets the faces be asked.
  m.boxList.boxes[0].min.y = 0.5;
  ASSERT_EQ(RunCutPlanes(j, m, &set_, t, planes, 0, 0, nullptr, nullptr, nullptr), 0);
  // The count covers both runs. The first added nothing and the five planes fit into one batch,
  // which makes 1.
  EXPECT_EQ(control().count("VS_get_cuts_bull"), 1);
}

TEST_F(CutRuns, AStopBetweenBatchesKeepsWhatTheEarlierPlanesWrote) {
  SurfaceModel m;
  m.partList.Append(Face(1, 1, -1, -1, 1, 1));
  TessellationSet t(1);
  t[0] = MakeTriangleChain();  // freed with the set
  Flat(2, -1, -1, 1, 1);
  VSJob j = Job(0.1, 0);
  VSPlaneList planes;
  PlanCutPlanes(j, m, planes, t);
  ASSERT_EQ(planes.size(), 21u);
  gSet = &set_;
  // The stop becomes true once the first ten passes are written, so the run ends before the second
  // of its three batches. The set is reached through a global because the lambda captures nothing.
  const int16_t rc = RunCutPlanes(j, m, &set_, t, planes, 0, 0, [] { return gSet->count >= 10; }, Push, Pop);
  gSet = nullptr;
  EXPECT_EQ(rc, -5256);
  ASSERT_EQ(set_.count, 10);
  EXPECT_GT(set_.path.count(), 0);
  // The last pass ends exactly where the path ends, so no features are left over from a plane that
  // was not finished.
  EXPECT_EQ(set_.passes[9]->first + set_.passes[9]->count, set_.path.count());
  EXPECT_EQ(gPushes, gPops);
  // A module failure ends the run with its status, the progress balanced.
  control().status = -5265;
  // The set is emptied before the failing run, so a count of 0 afterwards shows that this run
  // wrote nothing.
  FreeVSPathSet(&set_);
  InitVSPathSet(&set_, 1, 0.001, 0);
  EXPECT_EQ(RunCutPlanes(j, m, &set_, t, planes, 0, 0, nullptr, Push, Pop), -5265);
  EXPECT_EQ(set_.count, 0);
  EXPECT_EQ(gPushes, gPops);
}

TEST_F(CutRuns, ASinglePlaneThroughAPointWithItsBoundaryCut) {
  SurfaceModel m;
  m.partList.Append(Face(1, 1, -1, -1, 1, 1));
  TessellationSet t(1);
  t[0] = MakeTriangleChain();  // freed with the set
  Flat(2, -1, -1, 1, 1);
  VSJob j = Job(0.1, 0);
  j.limitToBox = 1;
  j.boxMinX = -3, j.boxMaxX = 3, j.boxMinY = -3, j.boxMaxY = 3;
  // Since u runs along -X from P, the point E at x = -2.5 lies at u = 2.5. The limits of 3 set
  // above leave it inside the box.
  const TPt3d P{0, 0.5, 0}, E{-2.5, 0.5, 2.25};
  ASSERT_EQ(RunSinglePlane(j, m, &set_, t, &E, P, 1, 0, nullptr, Push, Pop, false, true), 0);
  EXPECT_EQ(control().calls.back().request.curveFlag, 0);  // single line: no curves
  EXPECT_EQ(control().calls.back().request.planeCount, 1);
  EXPECT_EQ(gPushes, gPops);
  ASSERT_EQ(set_.count, 1);
  // The face's cut over u in [-1, 1] and the boundary cut from u 0 to 2.5 raised by 0.25: the
  // envelope takes the face up to where the raised boundary cut (2.25 at u 2.5) rises over it.
  double maxU = -1e9;
  for (int32_t i = 0; i < set_.passes[0]->count; ++i) {
    CFeature f;
    set_.path.get(set_.passes[0]->first + i, f);
    maxU = std::max(maxU, f.end().x);
  }
  // The face's own cut ends at u = 1, so reaching 2.5 shows that the boundary cut became part of
  // the path.
  EXPECT_NEAR(maxU, 2.5, 1e-12);
}

}  // namespace
