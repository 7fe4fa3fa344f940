// The body database check (directly and as the open flow's step "CheckSolidBodies") and the
// facet dump, on the test kit's modeller.
#include "solids/exchange/body_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "document/partio/part_document.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// Opened as binary so that line ends come through unchanged. A file that cannot be opened gives an
// empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BodyDatabaseTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    // A fatal assertion in the base set-up only returns from that function, so the failure has to
    // be looked for here before going on.
    if (HasFatalFailure()) return;
    InstallBodyDatabaseCheck();
    OSKClearMessageBoxLog();
    // Saved before the language file takes its place. Without such a file lang_ stays -1 and the
    // tear-down closes nothing.
    savedLang_ = refnums.lumStrRefNum;
#ifdef KV_LANGUAGE_FILE
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    refnums.lumStrRefNum = lang_;
#endif
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = savedLang_;
    solidtest::SolidTableTest::TearDown();
  }
  // A cube of 0.0254 m, one inch, starting at x metres.
  static CBiId Block(double x) { return BiPrimitiveBlock({x, 0, 0}, {x + 0.0254, 0.0254, 0.0254}); }
  // Adds a solid for the body. A status other than 0 is set afterwards, once the record has its
  // index; the cases below use 1 for a freed slot and 2 and 3 for deleted and dormant solids.
  static int32_t AddSolid(CBiId body, int32_t status = 0) {
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = 1;
    const int32_t s = AddSolidToList(r, "s");
    if (status != 0) SetSolidStatus(s, status);
    return s;
  }
  // Searches the database by index and does not ask the body itself, because the check under test
  // is about what the database holds.
  static bool InDatabase(CBiId body) {
    for (int i = 0; i < BiDatabaseCount(); ++i)
      if (BiDatabaseIndexedBody(i) == body) return true;
    return false;
  }
  int16_t lang_ = -1, savedLang_ = -1;
};

// The check compares bodies with the solids that keep one. In the second case two bodies stand
// against one such solid, as the freed slot does not count, so its body goes. In the third, four
// bodies stand against two, and the two strays go.
TEST_F(BodyDatabaseTest, BodiesNoSolidKeepsAreDestroyed) {
  struct Case {
    const char* what;
    std::vector<int32_t> statuses;  // one solid per entry, each with a body of its own
    int strays;                     // bodies of no solid
    std::vector<bool> kept;         // per solid: its body survives
    bool changed;
    bool alert;
  } cases[] = {
      {"one stray beside a live solid", {0}, 1, {true}, true, false},
      {"a freed slot's body counts as stray", {0, 1}, 0, {true, false}, true, false},
      {"deleted and dormant solids keep theirs", {2, 3}, 2, {true, true}, true, false},
      {"equal counts: nothing to do", {0, 0}, 0, {true, true}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new, empty database for each case makes the body count exactly the bodies built below.
    BiDatabaseClose();
    ASSERT_EQ(BiDatabaseNew(), 0);
    std::vector<CBiId> bodies, strays;
    for (size_t i = 0; i < c.statuses.size(); ++i) {
      // Bodies of solids stand 1 m apart from x = 0, strays from x = 10, so that none of them
      // touch.
      bodies.push_back(Block(double(i)));
      AddSolid(bodies.back(), c.statuses[i]);
    }
    for (int i = 0; i < c.strays; ++i) strays.push_back(Block(10.0 + i));
    // Building the case may have marked the part as changed. The flag is cleared so that its later
    // value comes from the check alone.
    SetPartChanged(false);
    OSKClearMessageBoxLog();
    CheckBodyDatabase();
    for (size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(InDatabase(bodies[i]), c.kept[i]) << i;
    for (CBiId s : strays) EXPECT_FALSE(InDatabase(s));
    EXPECT_EQ(IsPartChanged(), c.changed);
    EXPECT_EQ(OSKMessageBoxLog().size(), c.alert ? 1u : 0u);
    // Start the next case with an empty table.
    ASSERT_TRUE(ClosePart(true, false));
    ASSERT_TRUE(NewPart("solids.ekvx"));
  }
}

// Two live solids share one body, so the count is 2 against 1. There is no stray to remove in that
// direction, and the check must only report it: the body stays and the part is not marked as
// changed.
TEST_F(BodyDatabaseTest, MoreSolidsThanBodiesIsReportedAndNothingDestroyed) {
  const CBiId shared = Block(0);
  AddSolid(shared);
  AddSolid(shared);  // two live records, one body
  SetPartChanged(false);
  CheckBodyDatabase();
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "The body count is incorrect");
  EXPECT_TRUE(InDatabase(shared));
  EXPECT_FALSE(IsPartChanged());
}

// The same check run as a step of opening a part. The stray goes into the file with the database
// and is dropped when the part is opened, which marks the part as changed; after another save the
// next opening finds nothing to do.
TEST_F(BodyDatabaseTest, OpeningAPartDropsItsStrayBodies) {
  const CBiId kept = Block(0);
  AddSolid(kept);
  Block(5);  // saved with the database, named by no solid
  ASSERT_EQ(BiDatabaseCount(), 2);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("solids.ekvx"));
  ASSERT_EQ(BiDatabaseCount(), 1);
  // Compared with the body solid 1 has after opening, and not with the id from before the save.
  EXPECT_EQ(BiDatabaseIndexedBody(0), GetSolidBiId(1));
  EXPECT_TRUE(IsPartChanged());
  // Saved without the stray, the part opens unchanged.
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(BiDatabaseCount(), 1);
  EXPECT_FALSE(IsPartChanged());
}

// The dump is a row of strips: a vertex count, then for each vertex its position and normal as six
// numbers. A cube gives six strips of four vertices, one per side.
TEST_F(BodyDatabaseTest, FacetDumpOfTheOneSelectedSolid) {
  // A 1 inch cube at (1, 0, 0) inch, in CS 1.
  const int32_t s = AddSolid(Block(0.0254));
  const std::string path = dir_ + "dump.txt";
  EXPECT_FALSE(DumpSolidFacets(path.c_str()));  // nothing selected
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "Select exactly one solid for this command.");
  GetSolidSelectList().AddBody(s, false);
  ASSERT_TRUE(DumpSolidFacets(path.c_str()));
  std::istringstream in(Slurp(path));
  int strips = 0;
  // Start values outside the range of the cube, so that the first vertex replaces both.
  double minX = 1e9, maxX = -1e9;
  int count;
  while (in >> count) {
    ++strips;
    ASSERT_EQ(count, 4);
    for (int v = 0; v < count; ++v) {
      double x, y, z, nx, ny, nz;
      ASSERT_TRUE(in >> x >> y >> z >> nx >> ny >> nz);
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      // The normal must have unit length; comparing the square with 1 saves the root.
      EXPECT_NEAR(nx * nx + ny * ny + nz * nz, 1.0, 1e-5);
      EXPECT_TRUE(y > -1e-6 && y < 1 + 1e-6 && z > -1e-6 && z < 1 + 1e-6);
    }
  }
  EXPECT_EQ(strips, 6);
  // The block starts at 0.0254 m and is 0.0254 m long, which is 1 to 2 in inches. Values left in
  // metres would fail here.
  EXPECT_NEAR(minX, 1.0, 1e-5);  // part units
  EXPECT_NEAR(maxX, 2.0, 1e-5);
  // Two selected: refused with the alert; a file that cannot be made: false, no alert.
  GetSolidSelectList().AddBody(AddSolid(Block(0.1)), false);
  OSKClearMessageBoxLog();
  EXPECT_FALSE(DumpSolidFacets(path.c_str()));
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().AddBody(s, false);
  OSKClearMessageBoxLog();
  // The folder \"no\" was never made, so the file cannot be opened. The selection is valid this
  // time, which separates this failure from the refused selections above.
  EXPECT_FALSE(DumpSolidFacets((dir_ + "no/dump.txt").c_str()));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

}  // namespace
