#include "toolpaths/surfacepasses/surface_job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "toolpaths/tests/surfacepasses/standin_fixture.h"

namespace {

// What the tessellation asked of the modeller.
struct Asked {
  int manyCalls = 0, oneCalls = 0;
  // The one call replaces these lists, while the face-by-face call appends to them. An index
  // therefore matches the part list only as long as no face was skipped on the face-by-face road.
  std::vector<uint32_t> faces;
  std::vector<int32_t> use, flags, options;
  // Tolerances come one per face; the offset comes once per modeller call, so a one-call run
  // leaves a single entry.
  std::vector<double> tolerances, offsets;
  int failMany = 0;            // the one call's answer
  int stopAfter = -1;          // faces done before the stop function says stop
  bool makeChains = false;     // answer with real chains
} gAsked;

int RecordMany(const uint32_t* faces, const int32_t* use, const double* tol, const int32_t* flags, int32_t n,
               int32_t options, double offset, const double*, SBiTesselEntry** out, SurfaceStopProc, SurfacePushProc,
               SurfacePopProc) {
  ++gAsked.manyCalls;
  gAsked.faces.assign(faces, faces + n);
  gAsked.use.assign(use, use + n);
  gAsked.tolerances.assign(tol, tol + n);
  gAsked.flags.assign(flags, flags + n);
  gAsked.options.push_back(options);
  gAsked.offsets.push_back(offset);
  // Cleared before the failure answer below, so a failing call hands back null entries and no
  // chain that someone would have to free.
  for (int32_t i = 0; i < n; ++i) out[i] = nullptr;
  if (gAsked.failMany) return gAsked.failMany;
  // A face with use 0 keeps its null entry, which lets a test tell skipped faces from tessellated
  // ones.
  if (gAsked.makeChains)
    for (int32_t i = 0; i < n; ++i)
      if (use[i]) out[i] = MakeTriangleChain();
  return 0;
}

int RecordOne(uint32_t face, int32_t flag, int32_t options, double offset, double tol, const double*,
              SBiTesselEntry** out) {
  ++gAsked.oneCalls;
  gAsked.faces.push_back(face);
  gAsked.flags.push_back(flag);
  gAsked.tolerances.push_back(tol);
  gAsked.options.push_back(options);
  gAsked.offsets.push_back(offset);
  *out = gAsked.makeChains ? MakeTriangleChain() : nullptr;
  return 0;
}

// The stop function takes no arguments, so it reads its limit from gAsked. The default of -1 never
// stops; a limit of 2 says stop from the second recorded face on.
bool StopAfterSome() { return gAsked.stopAfter >= 0 && gAsked.oneCalls >= gAsked.stopAfter; }

// The box is one unit square with its lower corner at (x, y), so x = 4 gives a face from 4 to 5.
FaceEntry Face(uint32_t tag, int32_t cls, double x = 0, double y = 0) {
  FaceEntry e;
  e.face = tag;
  e.faceClass = cls;
  e.minX = x, e.minY = y, e.maxX = x + 1, e.maxY = y + 1;
  return e;
}

// An inch job: tolerance 1 = 0.003, tolerance 4 = 0.002, the other two finer.
VSJob InchJob() {
  VSJob j;
  InitVSJob(j);
  j.toolShape = 1;
  j.toolRadius = 0.25, j.cornerRadius = 0.0625;
  // The drive tolerance is the largest of the four, so in the one call it decides for the other
  // classes too.
  j.driveTolerance = 0.003, j.stockTolerance = 0.001, j.fixtureTolerance = 0.0015, j.checkTolerance = 0.002;
  j.mode = 3;
  return j;
}

class SurfaceJobTest : public StandInModule {
 protected:
  void SetUp() override {
    gAsked = Asked{};
    SetSurfaceTessellator({RecordMany, RecordOne});
  }
  // Overriding hides the base version, which must still be called to unload the module. It also
  // copes with tests that never called Load, since own_ is then null.
  void TearDown() override {
    SetSurfaceTessellator({});
    StandInModule::TearDown();
  }
};

}  // namespace

TEST(SurfaceJob, InitLeavesShapeThreeZeroesUpToTheModeAndUsesTheAreaBox) {
  VSJob j;
  // Every byte set, so that a field left out shows.
  std::memset(static_cast<void*>(&j), 0x5A, sizeof j);
  // These three get known values after the fill, because the checks below expect InitVSJob to
  // leave them alone.
  j.extendByBox = 1, j.patternAngle = 0.75, j.patternFlag = 1;
  InitVSJob(j);
  EXPECT_EQ(j.toolShape, 3);
  const double zeros[] = {j.toolRadius,       j.cornerRadius,     j.passSpacing,     j.cutAngle,
                          j.driveTolerance,   j.stockTolerance,   j.fixtureTolerance, j.checkTolerance,
                          j.driveAllowance,   j.fixtureAllowance, j.checkAllowance,  j.floorLevel,
                          j.boxMaxX,          j.boxMaxY,          j.boxMinX,         j.boxMinY};
  for (double z : zeros) EXPECT_EQ(z, 0);
  EXPECT_EQ(j.spacingByRule, 0);
  EXPECT_EQ(j.bandSteps, 0);
  EXPECT_EQ(j.mode, 0);
  EXPECT_EQ(j.limitToBox, 1);
  // After the mode: as they were.
  EXPECT_EQ(j.extendByBox, 1);
  EXPECT_EQ(j.patternAngle, 0.75);
  EXPECT_EQ(j.patternFlag, 1);
  SetSurfaceMode(13);
  EXPECT_EQ(GetSurfaceMode(), 13);
  // The mode is held outside the job and would carry over into later tests.
  SetSurfaceMode(0);
}

TEST(SurfaceJob, ClassTolerancesInOneCallAndFaceByFace) {
  const VSJob j = InchJob();
  struct Case {
    int32_t cls;
    double one, each;
  };
  // In one call a class gets the larger of its own and the drive tolerance: class 5 goes from
  // 0.0015 up to 0.003. Classes 4 and 0 get zero either way.
  const Case cases[] = {{1, 0.003, 0.003}, {2, 0.003, 0.002}, {3, 0.003, 0.001}, {5, 0.003, 0.0015}, {4, 0, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(FaceTesselTolerance(j, c.cls, true), c.one) << c.cls;
    EXPECT_EQ(FaceTesselTolerance(j, c.cls, false), c.each) << c.cls;
  }
  // A class whose own tolerance is the larger keeps it in the one call.
  VSJob k = j;
  k.checkTolerance = 0.01;
  EXPECT_EQ(FaceTesselTolerance(k, 2, true), 0.01);
}

TEST(SurfaceJob, AClassTwoFaceOutsideEveryBoundaryBoxIsSkipped) {
  SurfaceModel m;
  m.partList.Append(Face(1, 2, 0, 0));    // inside the box
  m.partList.Append(Face(2, 2, 10, 10));  // outside it
  m.partList.Append(Face(3, 1, 10, 10));  // outside, but a drive face
  m.partList.Append(Face(4, 2, 4, 0));    // touching the box's edge
  EXPECT_FALSE(FaceOutsideBoundary(1, m)) << "no boundary boxes: nothing is skipped";
  CBox3d b;
  b.min = {0, 0, 0}, b.max = {4, 4, 0};
  m.boxList.AppendBox(b);
  EXPECT_FALSE(FaceOutsideBoundary(0, m));
  // The first argument is a position in the part list, not a face tag: position 1 is the face with
  // tag 2.
  EXPECT_TRUE(FaceOutsideBoundary(1, m));
  EXPECT_FALSE(FaceOutsideBoundary(2, m));
  EXPECT_FALSE(FaceOutsideBoundary(3, m));
}

TEST_F(SurfaceJobTest, Mode3Under1000FacesIsOneCallAndAThousandGoFaceByFace) {
  for (int32_t n : {999, 1000}) {
    gAsked = Asked{};
    SurfaceModel m;
    // Face 7 is the one class 2 face, so its tolerance shows which road was taken: 0.003 in the
    // one call, its own 0.002 face by face.
    for (int32_t i = 0; i < n; ++i) m.partList.Append(Face(uint32_t(100 + i), i == 7 ? 2 : 1));
    TessellationSet set(n);
    VSJob j = InchJob();
    // The flag n == 999 changes along with the road, so the option values 1010 and 882 each belong
    // to one pairing of road and flag.
    ASSERT_EQ(TesselateSurfaceFaces(j, m, set, 0.0254, 1 / 0.0254, 0.9, n == 999, nullptr, nullptr, nullptr), 0);
    if (n == 999) {
      EXPECT_EQ(gAsked.manyCalls, 1);
      EXPECT_EQ(gAsked.oneCalls, 0);
      EXPECT_EQ(gAsked.options, std::vector<int32_t>{1010});
      ASSERT_EQ(gAsked.tolerances.size(), 999u);
      EXPECT_NEAR(gAsked.tolerances[7], 6.858e-5, 1e-18);  // 0.003 x 0.9 x 0.0254
    } else {
      EXPECT_EQ(gAsked.manyCalls, 0);
      EXPECT_EQ(gAsked.oneCalls, 1000);
      EXPECT_EQ(gAsked.options.front(), 882);
      EXPECT_NEAR(gAsked.tolerances[7], 4.572e-5, 1e-18);  // 0.002 x 0.9 x 0.0254
    }
    // The tool radius goes over in metres: 0.25 x 0.0254 = 0.00635.
    EXPECT_NEAR(gAsked.offsets.front(), 0.25 * 0.0254, 1e-18);
    EXPECT_EQ(gAsked.faces[7], 107u);
  }
}

TEST_F(SurfaceJobTest, AFaceOutsideTheBoundaryGetsNoTessellationEitherWay) {
  for (int mode : {3, 4}) {
    gAsked = Asked{};
    gAsked.makeChains = true;
    SurfaceModel m;
    m.partList.Append(Face(1, 1, 0, 0));
    m.partList.Append(Face(2, 2, 50, 50));
    CBox3d b;
    b.min = {0, 0, 0}, b.max = {2, 2, 0};
    m.boxList.AppendBox(b);
    TessellationSet set(2);
    VSJob j = InchJob();
    j.mode = mode;
    ASSERT_EQ(TesselateSurfaceFaces(j, m, set, 1, 1, 0.9, false, nullptr, nullptr, nullptr), 0);
    EXPECT_NE(set[0], nullptr) << mode;
    EXPECT_EQ(set[1], nullptr) << mode;
    // The one call still lists the skipped face, with use 0, so its arrays stay in step with the
    // set. Face by face, the modeller is not asked about it at all.
    if (mode == 3) EXPECT_EQ(gAsked.use, (std::vector<int32_t>{1, 0}));
    else EXPECT_EQ(gAsked.faces, std::vector<uint32_t>{1});
  }
}

TEST_F(SurfaceJobTest, AFailedOneCallLeavesTheSetEmptyAndAStopKeepsTheFacesDone) {
  {
    gAsked = Asked{};
    gAsked.failMany = 9;
    SurfaceModel m;
    for (uint32_t i = 1; i <= 3; ++i) m.partList.Append(Face(i, 1));
    TessellationSet set(3);
    // The modeller's own code 9 is not passed on; the caller sees -5265, distinct from the -5256
    // of a stop.
    EXPECT_EQ(TesselateSurfaceFaces(InchJob(), m, set, 1, 1, 0.9, false, nullptr, nullptr, nullptr), -5265);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(set[i], nullptr);
  }
  gAsked = Asked{};
  gAsked.makeChains = true;
  gAsked.stopAfter = 2;
  SurfaceModel m;
  for (uint32_t i = 1; i <= 4; ++i) m.partList.Append(Face(i, 1));
  TessellationSet set(4);
  VSJob j = InchJob();
  // Mode 5 goes face by face even for four faces, which this check needs: RecordMany ignores the
  // stop function.
  j.mode = 5;
  EXPECT_EQ(TesselateSurfaceFaces(j, m, set, 1, 1, 0.9, false, StopAfterSome, nullptr, nullptr), -5256);
  EXPECT_NE(set[0], nullptr);
  EXPECT_NE(set[1], nullptr);
  EXPECT_EQ(set[2], nullptr);
  EXPECT_EQ(set[3], nullptr);
}  // the set frees the two it holds (the leak checker would see them otherwise)

TEST(SurfaceJob, TransformScalesAndMovesPositionsAndOnlyTurnsNormals) {
  // 30 degrees about Z and a move, the part in inches: positions times 1 / 0.0254 first.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  trMatrix m;
  m.cls = 1;
  // The first three columns turn, the fourth moves. The move is in inches, so scaling has to come
  // before it.
  const double rows[3][4] = {{c, -s, 0, 1}, {s, c, 0, 2}, {0, 0, 1, 3}};
  std::memcpy(m.m, rows, sizeof rows);
  const double k = 1 / 0.0254;
  // Independent rotation of one point and one direction.
  auto turn = [&](double x, double y, double z, bool point) {
    return std::vector<double>{c * x - s * y + (point ? 1 : 0), s * x + c * y + (point ? 2 : 0), z + (point ? 3 : 0)};
  };
  SBiTesselEntry* chain = MakeTriangleChain();
  auto* p = static_cast<SBiEntryPoints*>(chain->payload);
  // Scaled, this second point is (1, 2, -0.5); turned and moved it lands near (0.866, 4.232, 2.5).
  p->positions[3] = 0.0254, p->positions[4] = 0.0508, p->positions[5] = -0.0127;
  p->normals[3] = 0.6, p->normals[4] = 0, p->normals[5] = 0.8;
  SBiEntryVertices v{};
  double vpos[3] = {0.0254, 0, 0}, vnorm[3] = {0, 1, 0};
  // All three points share vertex 0, so the vertex must be transformed once, not once per point
  // that refers to it.
  int32_t map[3] = {0, 0, 0};
  v.pointCount = 3, v.indexMap = map, v.count = 1, v.positions = vpos, v.normals = vnorm;
  SBiTesselEntry six{kBiEntryVertices, &v, nullptr};
  double opaque[6] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  SBiTesselEntry eight{kBiEntryModuleData, opaque, nullptr};
  EXPECT_EQ(TransformTessel(chain, m, k), 0);
  EXPECT_EQ(TransformTessel(&six, m, k), 0);
  EXPECT_EQ(TransformTessel(&eight, m, k), 0);
  const std::vector<double> p1 = turn(1, 2, -0.5, true), n1 = turn(0.6, 0, 0.8, false);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(p->positions[3 + i], p1[size_t(i)], 1e-12);
    EXPECT_NEAR(p->normals[3 + i], n1[size_t(i)], 1e-15);
  }
  EXPECT_NEAR(std::hypot(p->normals[3], p->normals[4], p->normals[5]), 1, 1e-15);
  const std::vector<double> v1 = turn(1, 0, 0, true), vn = turn(0, 1, 0, false);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(vpos[i], v1[size_t(i)], 1e-12);
    EXPECT_NEAR(vnorm[i], vn[size_t(i)], 1e-15);
  }
  for (double x : opaque) EXPECT_EQ(x, 0.5);
  // Only this chain came from the heap; the other two entries and their data are locals.
  BiFreeTessel(chain);
}

TEST_F(SurfaceJobTest, BallCuttersGetOffsetDataByClassAndBullNoseNone) {
  Load(KV_TOOLPATH_CORE_DIR);
  InstallToolpathCoreHooks();  // the set's release then frees the module data too
  SurfaceModel m;
  m.partList.Append(Face(1, 1));
  m.partList.Append(Face(2, 2));
  m.partList.Append(Face(3, 3));
  m.partList.Append(Face(4, 5));
  // The one face marked as a solid body is the one expected with side flag 0 below.
  m.partList[1].isSolidBody = 1;
  TessellationSet set(4);
  for (int32_t i = 0; i < 4; ++i) set[i] = i == 2 ? nullptr : MakeTriangleChain();
  VSJob j = InchJob();
  j.toolShape = 0;
  j.toolRadius = 0.25, j.cornerRadius = 0.25;
  // The plane normal is the cut direction turned by 90 degrees: 300 + 90 = 390, which is 30
  // degrees.
  j.cutAngle = 300;
  j.driveAllowance = 0.02, j.checkAllowance = 0.03, j.fixtureAllowance = 0.04;
  OffsetSurfaceFaces(j, m, set);
  ASSERT_EQ(control().count("HS_OffsetSurf"), 3);  // the face without a tessellation gets none
  // Corner radius plus the allowance of the class: 0.25 + 0.02 for drive, + 0.03 for class 2, +
  // 0.04 for class 5.
  const double want[] = {0.27, 0.28, 0.29};
  const int32_t sides[] = {1, 0, 1};
  for (int k = 0; k < 3; ++k) {
    const StandInCall& c = control().calls[size_t(k)];
    EXPECT_NEAR(c.normal[0], std::cos(M_PI / 6), 1e-15);
    EXPECT_NEAR(c.normal[1], std::sin(M_PI / 6), 1e-15);
    EXPECT_EQ(c.normal[2], 0);
    EXPECT_NEAR(c.distance, want[k], 1e-15) << k;
    EXPECT_EQ(c.radiusDiff, 0);
    EXPECT_EQ(c.sideFlag, sides[k]) << k;
  }
  // Class 3 takes the corner radius alone.
  set[2] = MakeTriangleChain();
  // Emptied so that calls[2] below is the class 3 face of the next run, now that it has a
  // tessellation.
  control().calls.clear();
  VSJob stock = j;
  // Unequal radii make the difference visible: 0.25 - 0.125 = 0.125.
  stock.cornerRadius = 0.125;
  OffsetSurfaceFaces(stock, m, set);
  EXPECT_NEAR(control().calls[2].distance, 0.125, 1e-15);
  EXPECT_NEAR(control().calls[2].radiusDiff, 0.125, 1e-15);
  // A bull-nose cutter: no offset data at all.
  control().calls.clear();
  VSJob bull = j;
  bull.toolShape = 1;
  OffsetSurfaceFaces(bull, m, set);
  EXPECT_EQ(control().count("HS_OffsetSurf"), 0);
}

TEST(SurfaceJob, TheStopPollIsSilentUntilEnabled) {
  EnableSurfaceStop(false);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(SurfaceStopRequested());
}
