// The at-sign command on a selected block, the profiler's run over a body list and its face test.
// Oracles: the faces are told apart by their own boxes (flat at a height, or flat at a y), the
// outline by the block's corners; the drawing CS by a recording view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "solids/profiles/selected_solid_profile.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "platform/tests/support/test_skip.h"

namespace solidtest {
namespace {

constexpr double kSize = 0.0254;  // the block: kSize x 2 kSize x 3 kSize (metres) from the origin

// The drawing CS as the view keeps it, and every change the command asks for.
int16_t gDrawingCS = 0;
int gDrawingFlag = 0;
std::vector<std::pair<int16_t, int>> gSetCalls;

ProfileKeyViewHooks RecordingView() {
  ProfileKeyViewHooks h;
  h.getDisplayCS = [](int* flag) {
    if (flag) *flag = gDrawingFlag;
    return gDrawingCS;
  };
  h.setDisplayCS = [](int16_t cs, int flag) {
    gSetCalls.emplace_back(cs, flag);
    gDrawingCS = cs;
    gDrawingFlag = flag;
  };
  return h;
}

// The CS of work piece 1 turned a quarter about X: its z axis is the part's -y.
int16_t TurnedAboutX() {
  trMatrix m;
  m.m[0][0] = 1, m.m[1][0] = 0, m.m[2][0] = 0;
  m.m[0][1] = 0, m.m[1][1] = 0, m.m[2][1] = 1;
  m.m[0][2] = 0, m.m[1][2] = -1, m.m[2][2] = 0;
  ClassifyMatrix(m);
  return NewCSFromMatrix(m, 1, "turned");
}

class SelectedSolidProfile : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    GetSolidSelectList().ClearQuiet();
    gDrawingCS = 1;
    gDrawingFlag = 1;
    gSetCalls.clear();
    SetProfileKeyViewHooks(RecordingView());
    ASSERT_TRUE(SetCurCS(1, false));
    block_ = AddBlock("block");
    ASSERT_GT(block_, 0);
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    SetProfileKeyViewHooks(ProfileKeyViewHooks{});
    SolidTableTest::TearDown();
  }

  // The face of the block whose box is flat in the axis (0 x, 1 y, 2 z) at the value (metres).
  CBiFace FlatFace(int axis, double at) const {
    const CBiBody b(GetSolidBiId(block_));
    for (int i = 0; i < b.n_faces(); ++i) {
      const CBiBBox box = b.face_n(i).precise_bbox();
      const double lo = axis == 0 ? box.minpnt.x : axis == 1 ? box.minpnt.y : box.minpnt.z;
      const double hi = axis == 0 ? box.maxpnt.x : axis == 1 ? box.maxpnt.y : box.maxpnt.z;
      if (std::fabs(lo - at) < 1e-9 && std::fabs(hi - at) < 1e-9) return b.face_n(i);
    }
    return CBiFace();
  }
  CBiFace Top() const { return FlatFace(2, 3 * kSize); }
  CBiFace Bottom() const { return FlatFace(2, 0); }
  CBiFace Front() const { return FlatFace(1, 0); }  // outward normal -y
  CBiFace Right() const { return FlatFace(0, kSize); }

  void Select(std::initializer_list<CBiFace> faces) {
    for (const CBiFace& f : faces) {
      ASSERT_TRUE(f.is());
      GetSolidSelectList().Add(block_, f.entity(), kSolidListFace, false);
    }
  }
  // Faces of the block chosen in the modeller and in the listed selection: the two must agree.
  std::vector<UBiEntity> Chosen() const {
    std::vector<UBiEntity> modeller, listed;
    const CBiBody b(GetSolidBiId(block_));
    for (int i = 0; i < b.n_faces(); ++i) {
      const CBiFace f = b.face_n(i);
      if (f.selected()) modeller.push_back(f.entity());
      if (GetSolidSelectList().Contains(block_, f.entity())) listed.push_back(f.entity());
    }
    EXPECT_EQ(modeller, listed);
    return modeller;
  }

  int32_t block_ = 0;
};

TEST_F(SelectedSolidProfile, NoSolidSelectedAnswersFalseAndChangesNothing) {
  // A face chosen in the modeller alone is not a selection the command reads.
  CBiFace right = Right();
  ASSERT_TRUE(right.is());
  right.select(0);
  EXPECT_FALSE(ProfileSelectedSolid());
  EXPECT_TRUE(right.selected());
  EXPECT_TRUE(gSetCalls.empty());
  EXPECT_EQ(gDrawingCS, 1);
}

// The same three faces chosen, profiled in the world CS and in a CS turned a quarter about X:
// only the face looking up the profile CS's Z axis stays chosen.
TEST_F(SelectedSolidProfile, OnlyTheFaceSeenFromTheProfileCSTopStaysSelected) {
  const int16_t turned = TurnedAboutX();
  ASSERT_GT(turned, 1);
  struct Case {
    const char* what;
    int16_t cs;
    bool keepsTop, keepsFront;
  };
  for (const Case& c : {Case{"world", 1, true, false}, Case{"turned about x", turned, false, true}}) {
    SCOPED_TRACE(c.what);
    GetSolidSelectList().ClearQuiet();
    CBiBody(GetSolidBiId(block_)).deselect(1);
    ASSERT_TRUE(SetCurCS(c.cs, false));
    Select({Top(), Front(), Bottom()});
    gSetCalls.clear();
    EXPECT_TRUE(ProfileSelectedSolid());
    std::vector<UBiEntity> want;
    const CBiBody b(GetSolidBiId(block_));
    for (int i = 0; i < b.n_faces(); ++i) {
      const CBiFace f = b.face_n(i);
      if ((c.keepsTop && f.entity() == Top().entity()) || (c.keepsFront && f.entity() == Front().entity()))
        want.push_back(f.entity());
    }
    ASSERT_EQ(want.size(), 1u);
    EXPECT_EQ(Chosen(), want);
    // The profile ran in the current CS made the drawing CS, and the drawing CS came back.
    EXPECT_EQ(gSetCalls, (std::vector<std::pair<int16_t, int>>{{c.cs, 0}, {1, 1}}));
    EXPECT_EQ(gDrawingCS, 1);
    EXPECT_EQ(gDrawingFlag, 1);
  }
}

// A selection whose body the modeller no longer has: the profiler gives no body, nothing is
// deselected, and the drawing CS still comes back.
TEST_F(SelectedSolidProfile, TheDrawingCSComesBackWhenTheProfilerGivesNoBody) {
  const int32_t other = AddBlock("other");
  const CBiFace face = CBiBody(GetSolidBiId(other)).face_n(0);
  ASSERT_TRUE(face.is());
  GetSolidSelectList().Add(other, face.entity(), kSolidListFace, false);
  BiBodyDestroy(GetSolidBiId(other));
  gDrawingCS = 5;
  gDrawingFlag = 0;
  EXPECT_TRUE(ProfileSelectedSolid());
  EXPECT_EQ(gSetCalls, (std::vector<std::pair<int16_t, int>>{{1, 0}, {5, 0}}));
  EXPECT_EQ(gDrawingCS, 5);
  EXPECT_TRUE(GetSolidSelectList().HasBody(other));
}

// The profile of a body list: the outline of the block seen down Z is its kSize x 2 kSize
// rectangle; entries left out or of no solid add nothing; a release leaves no profile body.
TEST_F(SelectedSolidProfile, TheProfilerOutlinesTheListedBodiesAndNamesTheFirst) {
  const double k = ModellerToFactor();
  const int32_t second = AddBlock("second", 1, 2 * kSize);
  struct Case {
    const char* what;
    std::vector<ProfilerBody> bodies;
    std::vector<int32_t> solids;
  };
  const Case cases[] = {
      {"one body", {{block_, 0, 1}}, {block_}},
      {"left out first", {{block_, 0, 0}, {second, 0, 1}}, {second}},
      {"both", {{second, 0, 1}, {block_, 0, 1}}, {second, block_}},
      {"no solid", {{0, 0, 1}, {99, 0, 1}}, {}},
      {"empty list", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfilerResult r;
    EXPECT_EQ(RunProfiler(r, c.bodies, 1), !c.solids.empty());
    EXPECT_EQ(r.solids, c.solids);
    EXPECT_EQ(r.FirstSolid(), c.solids.empty() ? 0 : c.solids.front());
    EXPECT_TRUE(r.pending);
    ASSERT_NE(r.region, nullptr);
    if (c.solids == std::vector<int32_t>{block_}) {
      // One closed loop on the rectangle's sides, reaching its four corners.
      ASSERT_EQ(r.region->shape_count(), 1);
      const CPathShape& s = r.region->shapes()[0];
      double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
      for (int32_t i = s.first; i <= s.last; ++i) {
        CFeature f;
        ASSERT_TRUE(r.region->path()->get(i, f));
        for (const TPt3d& p : {f.start(), f.end()}) {
          const bool onSide = std::fabs(p.x) < 1e-6 || std::fabs(p.x - kSize / k) < 1e-6 ||
                              std::fabs(p.y) < 1e-6 || std::fabs(p.y - 2 * kSize / k) < 1e-6;
          EXPECT_TRUE(onSide) << p.x << "," << p.y;
          minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
          minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
      }
      EXPECT_NEAR(minX, 0, 1e-6);
      EXPECT_NEAR(maxX, kSize / k, 1e-6);
      EXPECT_NEAR(minY, 0, 1e-6);
      EXPECT_NEAR(maxY, 2 * kSize / k, 1e-6);
    } else {
      EXPECT_EQ(r.region->shape_count() > 0, !c.solids.empty());
    }
    ClearProfilerPending(r);
    EXPECT_FALSE(r.pending);
    ReleaseProfilerResult(r);
    EXPECT_EQ(r.region, nullptr);
    EXPECT_EQ(r.FirstSolid(), 0);
  }
  // A solid the table no longer holds alive is not profiled.
  SetSolidStatus(second, 3);
  ProfilerResult gone;
  EXPECT_TRUE(RunProfiler(gone, {{second, 0, 1}, {block_, 0, 1}}, 1));
  EXPECT_EQ(gone.solids, std::vector<int32_t>{block_});
}

// The face test on each face of the block in the two CSs, and the count the deselection gives.
TEST_F(SelectedSolidProfile, TheFaceTestPassesOnlyFacesLookingUpTheCSZ) {
  const int16_t turned = TurnedAboutX();
  ASSERT_GT(turned, 1);
  struct Case {
    const char* what;
    CBiFace face;
    bool world, inTurned;
  };
  const Case cases[] = {
      {"top", Top(), true, false},
      {"bottom", Bottom(), false, false},
      {"front", Front(), false, true},
      {"back", FlatFace(1, 2 * kSize), false, false},
      {"right", Right(), false, false},
      {"no face", CBiFace(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FaceSeenFromAbove(c.face, 1, 1), c.world);
    EXPECT_EQ(FaceSeenFromAbove(c.face, 1, turned), c.inTurned);
  }
  CBiBody(GetSolidBiId(block_)).deselect(1);
  Select({Top(), Front(), Right()});
  for (const CBiFace& f : {Top(), Front(), Right()}) CBiFace(f).select(0);
  EXPECT_EQ(DeselectFailingFaces(block_, turned), 2);
  EXPECT_EQ(Chosen(), std::vector<UBiEntity>{Front().entity()});
  EXPECT_EQ(DeselectFailingFaces(0, 1), 0);
}

// Over OpenCASCADE: a block with a through hole, every face selected and profiled in the world
// CS. The hole's wall, the four sides and the bottom are not seen from above; the top is.
class OcctSelectedSolidProfile : public SolidTableTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    parttest::PartFlowTest::SetUp();
    StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(NewPart("profiles.ekvx"));
    SetPartUnits(false);
    SetModellerScale(false);
    started_ = true;
    GetSolidSelectList().ClearQuiet();
    SetProfileKeyViewHooks(ProfileKeyViewHooks{});
    ASSERT_TRUE(SetCurCS(1, false));
#endif
  }
  void TearDown() override {
    if (!started_) return;
    GetSolidSelectList().ClearQuiet();
    SolidTableTest::TearDown();
    bi::InstallTestKit();
  }
  bool started_ = false;
};

TEST_F(OcctSelectedSolidProfile, OnlyTheTopOfAHoledBlockStaysSelected) {
  const double pi = std::acos(-1.0);
  ASSERT_EQ(BiShapeListBegin() || BiShapeBegin() ||
                BiShapeEdgeEllipse({0, 0, -0.02}, CBiUnitVector(0, 0, 1), CBiVector(0.006, 0, 0), 1, 0, 2 * pi) ||
                BiShapeEnd() || BiShapeListEnd(),
            0);
  const CBiId cylinder = BiShapeExtrude(1, CBiVector(0, 0, 0.04), 0, 1);
  const CBiId holed = BiBoolean(BiPrimitiveBlock({-0.02, -0.015, -0.01}, {0.02, 0.015, 0.01}), cylinder, 3);
  ASSERT_NE(uint64_t(holed), 0u);
  SolidRec r;
  r.cs = 1;
  r.bodyId = uint64_t(holed);
  const int32_t solid = AddSolidToList(r, "holed");
  const CBiBody body(holed);
  ASSERT_EQ(body.n_faces(), 7);
  UBiEntity top = 0;
  for (int i = 0; i < body.n_faces(); ++i) {
    const CBiFace f = body.face_n(i);
    const CBiBBox box = f.precise_bbox();
    if (std::fabs(box.minpnt.z - 0.01) < 1e-7 && std::fabs(box.maxpnt.z - 0.01) < 1e-7) top = f.entity();
    GetSolidSelectList().Add(solid, f.entity(), kSolidListFace, false);
  }
  ASSERT_NE(top, 0u);
  EXPECT_TRUE(ProfileSelectedSolid());
  std::vector<UBiEntity> chosen, listed;
  for (int i = 0; i < body.n_faces(); ++i) {
    const CBiFace f = body.face_n(i);
    if (f.selected()) chosen.push_back(f.entity());
    if (GetSolidSelectList().Contains(solid, f.entity())) listed.push_back(f.entity());
  }
  EXPECT_EQ(chosen, std::vector<UBiEntity>{top});
  EXPECT_EQ(listed, std::vector<UBiEntity>{top});
}

}  // namespace
}  // namespace solidtest
