// The body and face checks' rules for faults (the test kit's checks given faults by the test),
// merge and simplify on an empty selection and with a facet-free kit, and the boundary-edge
// tolerance, on the test kit's modeller.
#include "solids/exchange/body_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// Injected faults, the facet switch, the hole hooks, the message log and the selection are shared
// by the whole process, so the fixture resets them around each test to stop one test from steering
// the next.
class BodyChecksTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    bi::ClearTestKitFaults();
    OSKClearMessageBoxLog();
  }
  // The test's own settings are undone first and the base fixture, which owns the solid table, is
  // taken down last.
  void TearDown() override {
    bi::SetTestKitFacetBlocks(false);
    bi::ClearTestKitFaults();
    SetHoleFeatureHooks(HoleFeatureHooks{});
    GetSolidSelectList().ClearQuiet();
    solidtest::SolidTableTest::TearDown();
  }
  // A unit block (metres) from (x, 0, 0), listed whole.
  static int32_t Listed(double x) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({x, 0, 0}, {x + 1, 1, 1}));
    r.cs = 1;
    const int32_t s = AddSolidToList(r, "b");
    GetSolidSelectList().AddBody(s, false);
    return s;
  }
  // Looks the entity up through the solid's present body, so the result follows the solid if its
  // body is replaced.
  static UBiEntity Face(int32_t solid, int i) { return CBiBody(GetSolidBiId(solid)).face_n(i).entity(); }
  static UBiEntity Edge(int32_t solid, int i) { return CBiBody(GetSolidBiId(solid)).edge_n(i).entity(); }
};

// Face 2 of the kit's block is its y = 0 side: (0.5, 0, 0.5) lies on it, (0.5, 0.5, 0.5) does not.
const CBiPoint kOnFace2{0.5, 0, 0.5}, kOffFace2{0.5, 0.5, 0.5};

// One injected fault per row. Codes 428 and 440 that name a face and lie on it cost the selection
// just that face; other reported faults cost it the whole body. A 440 fault whose point is off the
// face is counted and otherwise ignored.
TEST_F(BodyChecksTest, FaultsTakeTheFaceOrTheBodyOutOfTheSelectionByTheirRules) {
  struct Case {
    const char* what;
    // The fault is written as code, kind of entity, index and point. In the rows a kind of 2 goes
    // with a face, 1 with an edge, and 0 with index -1 with no entity.
    bi::CheckFault fault;
    bool bodyStays;    // the body keeps any selected face
    bool faceStays;    // face 2 stays selected
    size_t alerts;
  } cases[] = {
      {"440 off its face: counted only", {440, 2, 2, kOffFace2}, true, true, 0},
      {"428 on its face: the face leaves", {428, 2, 2, kOnFace2}, true, false, 1},
      {"440 on its face: the face leaves", {440, 2, 2, kOnFace2}, true, false, 1},
      {"428 with no entity: the body leaves", {428, 0, -1, kOnFace2}, false, false, 1},
      {"428 on an edge: the body leaves", {428, 1, 0, kOnFace2}, false, false, 1},
      {"another code on a face: the body leaves", {18, 2, 2, kOnFace2}, false, false, 1},
      {"code 0 on a face: the body leaves unreported", {0, 2, 2, kOnFace2}, false, false, 0},
  };
  for (const Case& c : cases) {
    bi::ClearTestKitFaults();
    GetSolidSelectList().ClearQuiet();
    // The two blocks fill x = 0 to 1 and x = 5 to 6, so the point (0.5, 0.5, 0.5) used to place
    // the fault picks out the first.
    const int32_t bad = Listed(0);
    const int32_t good = Listed(5);
    bi::AddTestKitFault({0.5, 0.5, 0.5}, -1, c.fault);  // inside the first block only
    OSKClearMessageBoxLog();
    // The result counts faults and not alerts: it is 1 even for the rows that expect no message.
    EXPECT_EQ(CheckSelectedBodies(0), 1) << c.what;
    CSolidList& sel = GetSolidSelectList();
    EXPECT_EQ(sel.HasBody(bad), c.bodyStays) << c.what;
    EXPECT_EQ(sel.Contains(bad, Face(bad, 2)), c.faceStays) << c.what;
    // Face 3 has no fault. It shows that dropping face 2 is not done by dropping the body.
    if (c.bodyStays) EXPECT_TRUE(sel.Contains(bad, Face(bad, 3))) << c.what << ": the other faces stay";
    EXPECT_TRUE(sel.HasBody(good)) << c.what;
    EXPECT_EQ(sel.Contains(good, Face(good, 0)), true);
    EXPECT_EQ(OSKMessageBoxLog().size(), c.alerts) << c.what;
    // Quiet outside a script: the same selection, nothing shown.
    OSKClearMessageBoxLog();
    // This run starts from the selection the first one left. A body that stays is checked whole
    // again, so its fault counts once more even when face 2 is already out; a body that left is
    // not looked at, and the count falls to 0.
    EXPECT_EQ(CheckSelectedBodies(1), c.bodyStays ? 1 : 0) << c.what;
    EXPECT_TRUE(OSKMessageBoxLog().empty()) << c.what;
  }
}

// With single faces selected, a 440 fault off the face is skipped, while a 428 on it or another
// code drops the face, even when that code names no entity as in the third row.
TEST_F(BodyChecksTest, TheFaceCheckSkipsPointFaultsOffTheFaceAndDropsFaultyFaces) {
  struct Case {
    bi::CheckFault fault;
    bool stays;
  } cases[] = {{{440, 2, 2, kOffFace2}, true}, {{428, 2, 2, kOnFace2}, false}, {{18, 0, -1, {}}, false}};
  for (const Case& c : cases) {
    bi::ClearTestKitFaults();
    GetSolidSelectList().ClearQuiet();
    SolidRec r;
    // Built by hand and not through Listed, which would select the whole block; here just two of
    // its faces may be in the selection.
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {1, 1, 1}));
    r.cs = 1;
    const int32_t s = AddSolidToList(r, "b");
    GetSolidSelectList().Add(s, Face(s, 2), kSolidListFace, false);
    GetSolidSelectList().Add(s, Face(s, 4), kSolidListFace, false);
    bi::AddTestKitFault({0.5, 0.5, 0.5}, 2, c.fault);  // the check of face 2 only
    EXPECT_EQ(CheckSelectedFaces(0), 1);
    EXPECT_EQ(GetSolidSelectList().Contains(s, Face(s, 2)), c.stays) << c.fault.code;
    // Face 4 is the control: a fault of face 2 must not touch it.
    EXPECT_TRUE(GetSolidSelectList().Contains(s, Face(s, 4)));
  }
}

TEST_F(BodyChecksTest, EmptySelectionsShowNothingAndTheHoleCheckSpeaksOnlyOfFaults) {
  HoleFeatureHooks h;
  h.checkPart = [](int32_t, int32_t, int32_t*, int32_t* faults, int32_t*, char* message) {
    *faults = 2;
    std::strcpy(message, "2 hole features lost their faces");
    return int32_t(0);
  };
  SetHoleFeatureHooks(h);
  // The body check stays silent although the hook would report faults, so it does not pass the
  // hole message on.
  EXPECT_EQ(CheckSelectedBodies(0), 0);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // The face check does show the hole message, even with no face selected, but leaves the hole
  // faults out of its result, which is still 0.
  EXPECT_EQ(CheckSelectedFaces(0), 0);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("2 hole features"), std::string::npos);
  // Now the hook writes a message but counts no fault. Silence must depend on the count and not on
  // whether there is text.
  h.checkPart = [](int32_t, int32_t, int32_t*, int32_t* faults, int32_t*, char* message) {
    *faults = 0;
    std::strcpy(message, "nothing");
    return int32_t(0);
  };
  SetHoleFeatureHooks(h);
  OSKClearMessageBoxLog();
  CheckSelectedFaces(0);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // With nothing selected, merge and simplify must neither create nor destroy a body.
  const int bodies = BiDatabaseCount();
  RemoveUnTopologySolids();
  SimplifySolids();
  EXPECT_EQ(BiDatabaseCount(), bodies);
}

TEST_F(BodyChecksTest, AFacetBodyIsNeitherMergedNorSimplifiedAndLeavesTheSelection) {
  // The same rule is run through both commands: false goes to the merge, true to the simplify.
  for (bool simplify : {false, true}) {
    // The switch is on only while the block is made, so this one body is a facet body and later
    // blocks are ordinary ones.
    bi::SetTestKitFacetBlocks(true);
    const int32_t f = Listed(0);
    bi::SetTestKitFacetBlocks(false);
    const CBiId body = GetSolidBiId(f);
    if (simplify) SimplifySolids();
    else RemoveUnTopologySolids();
    // The same id shows that the body was left alone and not swapped for a copy.
    EXPECT_EQ(GetSolidBiId(f), body) << simplify;
    EXPECT_FALSE(GetSolidSelectList().HasBody(f)) << simplify;
    GetSolidSelectList().ClearQuiet();
  }
}

TEST_F(BodyChecksTest, SurfaceClassNamesByClass) {
  const int32_t block = Listed(0);
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 5}, 1));
  r.cs = 1;
  const int32_t ball = AddSolidToList(r, "ball");
  char buf[16];
  EXPECT_STREQ(SurfaceClassName(CBiBody(GetSolidBiId(block)).face_n(0), buf), "PLANE");
  EXPECT_STREQ(SurfaceClassName(CBiBody(GetSolidBiId(ball)).face_n(0), buf), "SPHERE");
  // A default face stands for no entity, and the name function must still fill the buffer.
  EXPECT_STREQ(SurfaceClassName(CBiFace(), buf), "UNKNOWN");
}

TEST_F(BodyChecksTest, TheBoundaryEdgeToleranceLeavesEdgesOfTwoFacesAlone) {
  const int32_t s = Listed(0);
  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().Add(s, Edge(s, 0), kSolidListEdge, false);
  // The original value is kept for an exact comparison below; it has to be positive, so that the
  // equality is not met by two failed reads.
  const double before = CBiEdge(Edge(s, 0)).tolerance();
  ASSERT_GT(before, 0);
  // Far from any likely tolerance of the block, so a change would be plain to see.
  SetBoundaryEdgeTolerance(0.5);
  EXPECT_EQ(CBiEdge(Edge(s, 0)).tolerance(), before) << "a block's edges join two faces";
}

TEST_F(BodyChecksTest, TheMemoryFiguresAreTheAllocatorsAndTheSwitchesAreKept) {
  // Filled with -1 so that a figure the call does not write fails its test for 0 or more.
  int64_t c[3] = {-1, -1, -1};
  EXPECT_EQ(BiMemoryStatus(c), 0);
  EXPECT_GE(c[0], 0);  // a sanitizer's allocator leaves the C allocator's figures at 0
  EXPECT_GT(c[1], 1 << 20) << "a running test has more than a megabyte resident";
  EXPECT_GE(c[2], 0);
  // Both switches keep their state between calls, so they are put into a known position first, and
  // tracing is left off at the end for later tests.
  BiMemoryAuditingOff();
  BiMemoryTracingOff();
  EXPECT_EQ(BiMemoryAuditing(), 0);
  BiMemoryTracingOn();
  EXPECT_EQ(BiMemoryTracing(), 1);
  BiMemoryTracingOff();
}

#ifdef KV_LANGUAGE_FILE
TEST_F(BodyChecksTest, TheLanguageFileHoldsTheTextsAndTheMemoryDialogSwitchesOnOK) {
  // The current resource file and the language reference are saved here and put back at the end,
  // since other code in the process reads both.
  const int16_t keep = CurResFile();
  const int16_t savedLang = refnums.lumStrRefNum;
  const int16_t lang = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
  ASSERT_GT(lang, 0) << KV_LANGUAGE_FILE;
  refnums.lumStrRefNum = lang;
  UseResFile(lang);
  const struct {
    int16_t list, entry;
  } texts[] = {{56, 8}, {56, 30}, {42, 7}, {58, 5}, {41, 15}, {41, 17}};
  // Each pair is a string list and an entry in it. An entry absent from the language file would
  // leave an empty text.
  for (const auto& t : texts) {
    char text[256];
    getlocalresstr(text, t.list, t.entry);
    EXPECT_GT(std::strlen(text), 0u) << t.list << "/" << t.entry;
  }
  BiMemoryAuditingOff();
  BiMemoryTracingOff();
  // Box 11 clicked, then OK: auditing on. Box 12 clicked, then Cancel: tracing stays off.
  PostDialogItemHit(11);
  // The clicks are queued before the dialog is called, since the call returns only when it has
  // been dismissed. They are taken in order: the box first, then item 1, OK.
  PostDialogItemHit(1);
  ModellerMemoryDialog();
  EXPECT_EQ(BiMemoryAuditing(), 1);
  PostDialogItemHit(12);
  PostDialogItemHit(2);
  ModellerMemoryDialog();
  EXPECT_EQ(BiMemoryTracing(), 0);
  // Cancel drops the click on box 12 and also leaves the auditing accepted in the first dialog as
  // it was.
  EXPECT_EQ(BiMemoryAuditing(), 1);
  // Box 11 again and OK: auditing off.
  PostDialogItemHit(11);
  PostDialogItemHit(1);
  ModellerMemoryDialog();
  EXPECT_EQ(BiMemoryAuditing(), 0);
  QDShutdown();  // the dialogs' screen, made at the first dialog
  // The earlier resource file is made current again before the language file is closed, so that
  // the current file is not a closed one.
  UseResFile(keep);
  CloseResFile(lang);
  refnums.lumStrRefNum = savedLang;
}
#endif

}  // namespace
