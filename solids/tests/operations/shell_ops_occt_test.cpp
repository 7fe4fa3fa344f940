// Shells, offsets and drafts of selected solids with the OpenCASCADE module, in an inch part.
// Outside oracles: OpenCASCADE's BRepCheck_Analyzer (CBiBody::check) on every result, closed-
// form volumes of the one-inch cube, and OpenCASCADE's own offset of the same box made apart
// from the interface (the module's reference entry).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "services/tests/test_support.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/operations/shell_ops.h"
#include "solids/table/solid_info.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/tests/operations/language_file.h"

namespace {

// Seven of the tests put bodies into the solid table, list faces, edges or whole solids in the
// shared selection list, and then run OffsetSolids or DraftFaces, which work on what is listed.
// The outcome is looked up afterwards as the last live entry of the table, and its volume,
// operation record and recorded face ids are checked; for a refusal the body, its status and the
// undo state or selection must be unchanged. The remaining test goes round table and selection and
// calls BiOffset and BiDraftFaces directly. Bodies are built in metres while the commands take
// inches, so kIn and kCubicInch convert between the two.
constexpr double kIn = 0.0254;
constexpr double kCubicInch = kIn * kIn * kIn;

class ShellDraftOcctTest : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that call, so it is tested here
    // before anything relies on the fixture. TearDown still runs in that case and finds language_
    // null, which reset() accepts.
    if (IsSkipped() || HasFatalFailure()) return;
    // With the inch scale set, a command argument of 0.1 means a tenth of an inch; the volumes
    // divided by kCubicInch depend on it.
    SetModellerScale(true);
    OSKClearMessageBoxLog();
    language_ = std::make_unique<solidtest::LanguageFile>();
  }
  void TearDown() override {
    // Released before the base TearDown, the reverse of the order in SetUp.
    language_.reset();
    solidtest::OcctSolidsTest::TearDown();
  }
  std::unique_ptr<solidtest::LanguageFile> language_;
  static int32_t Cube(const char* name) {
    return Add(BiPrimitiveBlock({0, 0, 0}, {kIn, kIn, kIn}), name);
  }
  // The cube's face whose outward normal is n (axis-aligned).
  static CBiFace FaceAlong(int32_t solid, double nx, double ny, double nz) {
    const CBiBody b(GetSolidBiId(solid));
    for (int i = 0; i < b.n_faces(); ++i) {
      const CBiFace f = b.face_n(i);
      double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
      f.param_bounds(&u0, &u1, &v0, &v1);
      CBiUnitVector n;
      // One normal at the middle of the parameter range is enough because the cube's faces are
      // flat. A face without a normal there is passed over.
      if (!f.normal((u0 + u1) / 2, (v0 + v1) / 2, &n)) continue;
      if (std::fabs(n.x - nx) < 1e-9 && std::fabs(n.y - ny) < 1e-9 && std::fabs(n.z - nz) < 1e-9) return f;
    }
    // With no match the caller gets a default CBiFace, for which is() is false.
    return CBiFace();
  }
  // The edge of face f that lies at z = 0.
  static CBiEdge BottomEdge(const CBiFace& f) {
    for (int i = 0; i < f.n_edges(); ++i) {
      const CBiEdge e = f.edge_n(i);
      // Both ends must be at height 0: an upright edge of a side face has one end there, and only
      // the bottom edge has two.
      if (std::fabs(e.vertex_n(0).point().z) < 1e-12 && std::fabs(e.vertex_n(1).point().z) < 1e-12) return e;
    }
    return CBiEdge();
  }
  // Walks back from the end of the table over entries of status 1, the status an undone result
  // gets. When a command made nothing, this returns the solid added last by the test, which is why
  // callers first assert that the result is not the cube.
  static int32_t NewestSolid() {
    int32_t s = SolidCount();
    while (s > 0 && GetSolidStatus(s) == 1) --s;
    return s;
  }
  // Reads the id list numbered which (from 0) out of the solid's operation data. The cursor moves
  // on with each read, so the earlier lists have to be read and disposed of to reach a later one.
  // Shell results are read with twoLists false, draft results with true. A missing list gives an
  // empty vector, so the size checks fail instead of crashing.
  static std::vector<uint64_t> RecordedIds(int32_t solid, bool twoLists, int which) {
    int32_t cursor = 0;
    std::vector<uint64_t> ids;
    for (int i = 0; i <= which; ++i) {
      Handle h = ReadSolidOpData(solid, &cursor, twoLists);
      if (i == which && h) {
        // Ids are stored as 8 bytes each, so a list of five faces takes 40 bytes.
        ids.resize(size_t(GetHandleSize(h)) / 8);
        std::memcpy(ids.data(), *h, ids.size() * 8);
      }
      if (h) DisposeHandle(h);
    }
    return ids;
  }
};

TEST_F(ShellDraftOcctTest, ShellingTheInchCubeInwardWithItsTopOpenLeavesTheWallVolume) {
  const int32_t cube = Cube("Cube");
  const CBiFace top = FaceAlong(cube, 0, 0, 1);
  ASSERT_TRUE(top.is());
  // Collected while the cube is still the live solid; less the top, these are the ids the shell
  // should record.
  std::vector<uint64_t> others = FaceIds(cube);
  others.erase(std::find(others.begin(), others.end(), uint64_t(top.id())));
  GetSolidSelectList().Add(cube, top.entity(), kSolidListFace, false);
  OffsetSolids(true, -0.1, true);
  EXPECT_TRUE(AlertTexts().empty());
  const int32_t r = NewestSolid();
  ASSERT_NE(r, cube);
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
  // The walls take 0.1 from each side, leaving a cavity 0.8 by 0.8; it is 0.9 deep because the
  // floor keeps 0.1 and the top is open. That leaves 1 - 0.576 = 0.424 cubic inches.
  EXPECT_NEAR(Volume(r) / kCubicInch, 1 - 0.8 * 0.8 * 0.9, 1e-6);
  EXPECT_EQ(GetSolidStatus(cube), 3) << "replaced";
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0) << "the selection is cleared";
  const SolidRec* rec = GetSolidRecPtr(r);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(+(rec->opKind), kOpShell);
  EXPECT_EQ(+(rec->source), cube);
  EXPECT_EQ(SolidOpByte(*rec, 72), 1) << "shell mode";
  EXPECT_DOUBLE_EQ(SolidOpDouble(*rec, 74), -0.1) << "the thickness in part units, its sign kept";
  std::vector<uint64_t> recorded = RecordedIds(r, false, 0);
  // Both lists are sorted because the test is about which faces are recorded, not their order.
  std::sort(recorded.begin(), recorded.end());
  std::sort(others.begin(), others.end());
  EXPECT_EQ(recorded, others) << "the faces that were not listed";
  // One undo step takes it back.
  UndoLastStep();
  EXPECT_EQ(GetSolidStatus(cube), 0);
  // Undo keeps the result's table entry but marks it 1, while the cube goes from 3 (replaced) back
  // to 0.
  EXPECT_EQ(GetSolidStatus(r), 1);
}

TEST_F(ShellDraftOcctTest, AShellWithNoFaceListedEnclosesAVoid) {
  const int32_t cube = Cube("Cube");
  // Only an edge is listed: the solid is selected with none of its faces.
  GetSolidSelectList().Add(cube, CBiBody(GetSolidBiId(cube)).edge_n(0).entity(), kSolidListEdge, false);
  ASSERT_EQ(GetSolidSelectList().Count(kSolidListFace), 0);
  OffsetSolids(true, -0.1, false);
  const int32_t r = NewestSolid();
  ASSERT_NE(r, cube);
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
  // With no opening, the cavity loses 0.1 at both ends in all three directions: 1 - 0.512 = 0.488.
  EXPECT_NEAR(Volume(r) / kCubicInch, 1 - 0.8 * 0.8 * 0.8, 1e-6);
  EXPECT_EQ(GetSolidStatus(cube), 0) << "not replaced: the input stands beside the result";
  EXPECT_EQ(RecordedIds(r, false, 0).size(), 6u) << "every face is recorded as not listed";
}

TEST_F(ShellDraftOcctTest, OffsettingTheInchCubeOutwardRoundsItsEdgesAndCorners) {
  // RTLD_NOLOAD yields a handle only if the module is already in the process, so the reference
  // comes from the same copy the tests use. The dlclose below gives back just this extra
  // reference, and the function pointer stays usable while the module remains loaded.
  void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(m, nullptr);
  auto reference = reinterpret_cast<double (*)(double, double, double, double)>(dlsym(m, "BiOffsetBoxReference"));
  dlclose(m);
  ASSERT_NE(reference, nullptr);
  const int32_t cube = Cube("Cube");
  // The listed face does not limit the offset, which moves the whole boundary; it shows only in
  // the record, where five faces remain as not listed.
  GetSolidSelectList().Add(cube, FaceAlong(cube, 0, 0, 1).entity(), kSolidListFace, false);
  OffsetSolids(false, 0.1, true);
  const int32_t r = NewestSolid();
  ASSERT_NE(r, cube);
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
  // The cube, six slabs 0.1 thick, twelve quarter cylinders along the edges (three full ones of
  // radius 0.1) and eight ball octants at the corners (one full ball): 1 + 0.6 + 0.094248 +
  // 0.004189 = 1.698437.
  const double closed = 1 + 6 * 0.1 + 3 * M_PI * 0.01 + 4.0 / 3 * M_PI * 0.001;
  EXPECT_NEAR(Volume(r) / kCubicInch, closed, 1e-5);
  EXPECT_NEAR(Volume(r) / kCubicInch, 1.698437, 1e-5);
  EXPECT_NEAR(Volume(r) / kCubicInch, reference(1, 1, 1, 0.1), 1e-5);
  const SolidRec* rec = GetSolidRecPtr(r);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(+(rec->opKind), kOpShell);
  EXPECT_EQ(SolidOpByte(*rec, 72), 0) << "offset mode";
  EXPECT_EQ(RecordedIds(r, false, 0).size(), 5u) << "the five faces not listed";
}

TEST_F(ShellDraftOcctTest, ATwoLumpSolidStopsTheCallBeforeAnythingChanges) {
  void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(m, nullptr);
  auto make = reinterpret_cast<bi::Shape* (*)(int)>(dlsym(m, "BiTestOcctBody"));
  dlclose(m);
  ASSERT_NE(make, nullptr);
  const int32_t cube = Cube("Cube");
  const int32_t two = Add(bi::AddShapeBody(std::unique_ptr<bi::Shape>(make(7))), "Two");
  // The good cube is listed ahead of the two-lump solid, so handling the solids one by one without
  // looking at them all first would already have changed it.
  GetSolidSelectList().AddBody(cube, false);
  GetSolidSelectList().AddBody(two, false);
  const CBiId cubeBody = GetSolidBiId(cube);
  const int32_t count = LiveSolidCount();
  // The second pass reuses the same selection.
  for (bool shell : {false, true}) {
    OSKClearMessageBoxLog();
    OffsetSolids(shell, -0.05, true);
    const std::vector<std::string> texts = AlertTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("more than one lump"), std::string::npos) << texts[0];
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(LiveSolidCount(), count);
    EXPECT_EQ(GetSolidBiId(cube), cubeBody);
  }
}

TEST_F(ShellDraftOcctTest, AShellTheModellerCannotMakeLeavesTheSolidAndTheSelection) {
  const int32_t cube = Cube("Cube");
  const CBiId body = GetSolidBiId(cube);
  GetSolidSelectList().Add(cube, FaceAlong(cube, 0, 0, 1).entity(), kSolidListFace, false);
  const int32_t count = LiveSolidCount();
  // Walls of 0.6 from opposite sides would overlap in a cube 1 wide, so no cavity is left to make.
  OffsetSolids(true, -0.6, true);  // thicker than half the cube
  EXPECT_FALSE(CanUndo());
  EXPECT_EQ(LiveSolidCount(), count);
  EXPECT_EQ(GetSolidBiId(cube), body);
  EXPECT_EQ(GetSolidStatus(cube), 0);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 1);
}

TEST_F(ShellDraftOcctTest, DraftingTheFourSidesAboutTheirBottomEdgesMakesAFrustum) {
  const int32_t cube = Cube("Cube");
  CSolidList& list = GetSolidSelectList();
  const double sides[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& d : sides) {
    const CBiFace f = FaceAlong(cube, d[0], d[1], 0);
    ASSERT_TRUE(f.is());
    const CBiEdge e = BottomEdge(f);
    ASSERT_TRUE(e.is());
    list.Add(cube, f.entity(), kSolidListFace, false);
    list.Add(cube, e.entity(), kSolidListEdge, false);
  }
  // The angle is in degrees here, whereas BiDraftFaces takes radians.
  DraftFaces(5, true);
  EXPECT_TRUE(AlertTexts().empty());
  const int32_t r = NewestSolid();
  ASSERT_NE(r, cube);
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
  const double t = std::tan(5 * M_PI / 180);
  // Prismatoid rule for height 1: bottom area, four times the middle area and top area, over 6.
  // Each side leans in by t = tan 5° = 0.08749 at the top, so the square narrows from 1 to 0.91251
  // halfway and 0.82502 at the top, giving about 0.83523.
  const double prismatoid = (1.0 + 4 * (1 - t) * (1 - t) + (1 - 2 * t) * (1 - 2 * t)) / 6;
  EXPECT_NEAR(Volume(r) / kCubicInch, prismatoid, 1e-6);
  const SolidRec* rec = GetSolidRecPtr(r);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(+(rec->opKind), kOpDraft);
  EXPECT_DOUBLE_EQ(SolidOpDouble(*rec, 72), 5);
  // Each of the two recorded lists has one entry for each of the four drafted sides.
  EXPECT_EQ(RecordedIds(r, true, 0).size(), 4u);
  EXPECT_EQ(RecordedIds(r, true, 1).size(), 4u);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
}

TEST_F(ShellDraftOcctTest, ASideChainedToItsNeighbourTurnsAboutTheirSharedEdge) {
  // The side at +x has its bottom edge listed; the side at +y none, so it turns about the edge
  // it shares with the +x side, which stands along the pull and gives no neutral plane: the
  // modeller refuses, the solid stays and no message is shown.
  const int32_t cube = Cube("Cube");
  const CBiId body = GetSolidBiId(cube);
  CSolidList& list = GetSolidSelectList();
  const CBiFace fx = FaceAlong(cube, 1, 0, 0), fy = FaceAlong(cube, 0, 1, 0);
  list.Add(cube, fx.entity(), kSolidListFace, false);
  list.Add(cube, fy.entity(), kSolidListFace, false);
  list.Add(cube, BottomEdge(fx).entity(), kSolidListEdge, false);
  DraftFaces(5, true);
  EXPECT_TRUE(AlertTexts().empty());
  EXPECT_EQ(GetSolidBiId(cube), body);
  EXPECT_EQ(GetSolidStatus(cube), 0);
  EXPECT_EQ(list.Count(kSolidListAny), 1) << "nothing changed: the selection stays";
}

}  // namespace

namespace {

// The modeller calls behind the operations, on their own: what each refuses, and that a
// refusal makes no body.
TEST_F(ShellDraftOcctTest, TheShellAndDraftCallsRefuseWhatDoesNotFitAndMakeNothing) {
  const CBiId cube = BiPrimitiveBlock({0, 0, 0}, {kIn, kIn, kIn});
  const CBiId other = BiPrimitiveBlock({2 * kIn, 0, 0}, {3 * kIn, kIn, kIn});
  const CBiBody b(cube);
  const CBiFace f = b.face_n(0);
  const CBiId fid = f.id();
  std::vector<CBiId> all;
  for (int i = 0; i < b.n_faces(); ++i) all.push_back(b.face_n(i).id());
  const CBiId twice[] = {fid, fid};
  const CBiId otherFace = CBiBody(other).face_n(0).id();
  // The count is kept apart from the pointer so that a case can claim one face and pass null.
  struct ShellCase {
    const char* what;
    double distance;
    int n;
    const CBiId* faces;
    int error;
  };
  // Distances are in metres, as the call goes straight to the modeller. Unfit arguments give
  // kBiErrBadArgument; the overly thick wall is a well-formed request that fails in the geometry,
  // hence kBiErrNotDone.
  const ShellCase shells[] = {
      {"a face given twice", -0.1 * kIn, 2, twice, kBiErrBadArgument},
      {"every face open", -0.1 * kIn, int(all.size()), all.data(), kBiErrBadArgument},
      {"a face of another body", -0.1 * kIn, 1, &otherFace, kBiErrBadArgument},
      {"a count without faces", -0.1 * kIn, 1, nullptr, kBiErrBadArgument},
      {"a thickness of 0", 0, 1, &fid, kBiErrBadArgument},
      {"a wall thicker than the cube", -0.6 * kIn, 1, &fid, kBiErrNotDone},
  };
  // Counted after both blocks exist, so any body a refused call leaves behind shows up in the
  // final comparison.
  const int bodies = BiDatabaseCount();
  for (const ShellCase& c : shells) {
    EXPECT_EQ(BiOffset(cube, 1, c.distance, c.n, c.faces), 0u) << c.what;
    EXPECT_EQ(BiError(), c.error) << c.what;
  }
  // A face and its neutral entity: tags of the cube unless said otherwise.
  const CBiEdge upright = [&] {
    for (int i = 0; i < f.n_edges(); ++i) {
      const CBiEdge e = f.edge_n(i);
      if (std::fabs(e.vertex_n(0).point().z - e.vertex_n(1).point().z) > 1e-9) return e;
    }
    return CBiEdge();
  }();
  // The upright edge exists only if the face numbered 0 is a side of the block; a top or bottom
  // face would give the default edge and stop the test here.
  ASSERT_TRUE(upright.is()) << "the first face stands along z";
  const CBiEdge flat = [&] {
    for (int i = 0; i < f.n_edges(); ++i) {
      const CBiEdge e = f.edge_n(i);
      if (std::fabs(e.vertex_n(0).point().z - e.vertex_n(1).point().z) < 1e-12) return e;
    }
    return CBiEdge();
  }();
  ASSERT_TRUE(flat.is());
  const UBiEntity face = f.entity();
  const UBiEntity far = CBiBody(other).face_n(0).entity();
  struct DraftCase {
    const char* what;
    CBiUnitVector pull;
    double angle;
    UBiEntity face, neutral;
    int error;
  };
  const DraftCase drafts[] = {
      {"the null tag as neutral", CBiUnitVector(0, 0, 1), 0.1, face, 0, kBiErrBadArgument},
      {"the face as its own neutral", CBiUnitVector(0, 0, 1), 0.1, face, face, kBiErrBadArgument},
      {"a face of another body", CBiUnitVector(0, 0, 1), 0.1, far, flat.entity(), kBiErrBadArgument},
      {"a right angle", CBiUnitVector(0, 0, 1), M_PI / 2, face, flat.entity(), kBiErrBadArgument},
      {"an edge along the pull", CBiUnitVector(0, 0, 1), 0.1, face, upright.entity(), kBiErrNotDone},
  };
  for (const DraftCase& c : drafts) {
    // Face and neutral are parallel arrays in this call; with a count of 1, the addresses of the
    // two fields serve as the arrays.
    EXPECT_EQ(BiDraftFaces(cube, c.pull, c.angle, 1, &c.face, &c.neutral), 0u) << c.what;
    EXPECT_EQ(BiError(), c.error) << c.what;
  }
  EXPECT_EQ(BiDatabaseCount(), bodies) << "no body was made";
}

}  // namespace
