// The holder solid files of the system-files folder removed at exit, unless another instance
// still runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pathdata/store/path_tables.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/table/solid_table.h"
#include "geometry/workgroups.h"
#include "services/res_access.h"
#include "services/tests/text_fixture.h"
#include "document/partio/part_document.h"
#include "solids/windows/body_bag.h"
#include "tools/part/holder_solids.h"
#include "tools/part/tool_attributes.h"
#include "tools/tests/tool_test_support.h"

namespace {

namespace fs = std::filesystem;

// Every file made through Make is recorded in made_, so TearDown removes whatever a test leaves
// behind, even after a failed check. A path that DeleteTempSolidFiles has already deleted does no
// harm there, as fs::remove only returns false for it.
class HolderSolidFiles : public tooltest::ToolTest {
 protected:
  void TearDown() override {
    // Default hooks go back in, so a later test does not get its answer from gOther.
    SetHolderSolidHooks(HolderSolidHooks{});
    for (const std::string& p : made_) fs::remove(p);
    tooltest::ToolTest::TearDown();
  }
  void Make(const std::string& path) {
    // The unnamed stream closes at the end of this statement, so the file is written before the
    // check below.
    std::ofstream(path) << "body";
    ASSERT_TRUE(fs::exists(path)) << path;
    made_.push_back(path);
  }
  std::vector<std::string> made_;
};

// The hook's lambda reads this on each call, so changing it switches the answer without installing
// the hooks again.
bool gOther = false;

TEST_F(HolderSolidFiles, TheLastInstanceRemovesEveryToolsFileAndNothingElse) {
  EXPECT_EQ(HolderSolidFileName(12), "_solid_TH_temp_12.x_t");
  const fs::path folder = fs::path(HolderSolidPath(12)).parent_path();
  EXPECT_EQ(fs::path(HolderSolidPath(12)).filename(), "_solid_TH_temp_12.x_t");
  // 0 and 999 are the outermost tool numbers expected to be removed; 1000, among the others below,
  // must stay.
  for (int32_t n : {0, 12, 999}) Make(HolderSolidPath(n));
  Make(HolderSolidPath(12) + "_fbi");
  // Near misses, each off in one respect: the number, the extension or the whole name.
  const std::string others[] = {(folder / "_solid_TH_temp_1000.x_t").string(),
                                (folder / "_solid_TH_temp_12.x_b").string(),
                                (folder / "_tools_clip.tol").string()};
  for (const std::string& p : others) Make(p);

  HolderSolidHooks hooks;
  hooks.otherInstanceRunning = [] { return gOther; };
  SetHolderSolidHooks(hooks);
  gOther = true;
  EXPECT_EQ(DeleteTempSolidFiles(), 0);
  for (int32_t n : {0, 12, 999}) EXPECT_TRUE(fs::exists(HolderSolidPath(n))) << n;

  gOther = false;
  // Three, though four files go: the "_fbi" companion of tool 12 is deleted with its solid file
  // but not counted.
  EXPECT_EQ(DeleteTempSolidFiles(), 3);
  for (int32_t n : {0, 12, 999}) EXPECT_FALSE(fs::exists(HolderSolidPath(n))) << n;
  EXPECT_FALSE(fs::exists(HolderSolidPath(12) + "_fbi"));
  for (const std::string& p : others) EXPECT_TRUE(fs::exists(p)) << p;
}

// Holder solids on a part with the modeller's test kit: blocks in the part's solid table held by
// mill tools as their custom holders.
class HolderShapes : public tooltest::ToolPartTest {
 protected:
  // The string resource and workgroup come first, then the modeller and its database, then the
  // solid table. TearDown releases them in roughly the opposite order, and it runs even when an
  // ASSERT ends SetUp early.
  void SetUp() override {
    ToolPartTest::SetUp();
    // The solids are those of the current workgroup's solid group.
    const std::string lang = dir_ + "/strings.LOC";
    createresfile(lang.c_str());
    // This reference number is global and outlives the fixture, so the old one is kept for
    // TearDown to restore.
    savedLang_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = openresfile(lang.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.lumStrRefNum, 0);
    addresource(kvtest::StrListHandle({"Workgroup"}), FourCC("STR#"), 15, "");
    ASSERT_TRUE(LoadWorkgroupTable());
    int16_t index = 0;
    const int16_t wg = NewWorkgroup(&index);
    ASSERT_GT(wg, 0);
    SetCurWG(wg);
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(LoadSolidTable());
    ClearHolderVertexCache();
  }
  void TearDown() override {
    ClearHolderVertexCache();
    DisposeSolidTable();
    BiDatabaseClose();
    ReleaseWGTable();
    refnums.lumStrRefNum = savedLang_;
    ToolPartTest::TearDown();
  }
  int16_t savedLang_ = -1;
  // A block solid from `corner`, `size` long in each axis (metres).
  static int32_t Block(CBiPoint corner, CBiVector size) {
    SolidRec r;
    r.cs = 1;
    // The modeller takes two opposite corners, so the size is added to the first: corner {0.1, 0,
    // 0} with size {0.01, 0.02, 0.03} ends at {0.11, 0.02, 0.03}.
    r.bodyId = uint64_t(BiPrimitiveBlock(corner, {corner.x + size.x, corner.y + size.y,
                                                  corner.z + size.z}));
    return AddSolidToList(r, "holder");
  }
  // Tool n, a mill tool whose custom holder is the solid.
  static QVTools::QV_MarskTool* HeldBy(int32_t n, int32_t solid, int32_t customType = 4) {
    auto* t = tooltest::Place<tooltest::FlatEndMill>(n);
    t->SetHolderType(1);
    t->SetCustomHolderType(customType);
    // The reference is set whatever customType is. With type 0 the tool still carries a solid
    // number, but it counts as an outline holder and the number is ignored.
    t->SetCustomHolderSolidRef(solid);
    return t;
  }
};

// The limit is 0.00005 per vertex. The cases lie on both sides of it: a shift of 0.00004 still
// matches, one of 0.0001 does not. In the "longer" case the four vertices at z = 0 agree and only
// those at 0.0301 against 0.03 differ, which is enough to fail.
TEST_F(HolderShapes, HolderSolidsAreTheSameWhileEveryVertexLiesWithinHalfATenThousandth) {
  struct Case {
    const char* label;
    CBiPoint corner;  // of the second block; the first starts at the origin
    CBiVector size;   // of the second; the first is 0.01 x 0.02 x 0.03
    int32_t customType;
    bool same;
  };
  const Case cases[] = {
      {"the same block", {0, 0, 0}, {0.01, 0.02, 0.03}, 4, true},
      {"moved by 0.00004", {0.00004, 0, 0}, {0.01, 0.02, 0.03}, 4, true},
      {"moved by 0.0001", {0.0001, 0, 0}, {0.01, 0.02, 0.03}, 4, false},
      {"longer by 0.0001", {0, 0, 0}, {0.01, 0.02, 0.0301}, 4, false},
      {"moved by 0.00004 up", {0, 0, -0.00004}, {0.01, 0.02, 0.03}, 4, true},
      {"the second holder is an outline", {0, 0, 0}, {0.01, 0.02, 0.03}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Tools 1 and 2 are placed anew in each round, so no description from the round before may
    // answer for them.
    ClearHolderVertexCache();
    const int32_t a = Block({0, 0, 0}, {0.01, 0.02, 0.03});
    const int32_t b = Block(c.corner, c.size);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_FALSE(HolderShapeDescription(a).empty());
    // The description is a flat run of coordinates, three to a vertex.
    EXPECT_EQ(HolderShapeDescription(a).size() % 3, 0u);
    QVTools::QV_MarskTool* toolA = HeldBy(1, a);
    QVTools::QV_MarskTool* toolB = HeldBy(2, b, c.customType);
    ASSERT_TRUE(HasSolidCustomHolder(toolA));
    EXPECT_EQ(SameHolderSolid(toolA, toolB), c.same);
    // The second tool's shape is the one cached, so the swapped call takes the other path and must
    // still agree.
    EXPECT_EQ(SameHolderSolid(toolB, toolA), c.same);
  }
}

TEST_F(HolderShapes, TheSecondToolsShapeIsKeptUntilTheCacheIsEmptied) {
  const int32_t a = Block({0, 0, 0}, {0.01, 0.02, 0.03});
  const int32_t b = Block({0, 0, 0}, {0.01, 0.02, 0.03});
  QVTools::QV_MarskTool* toolA = HeldBy(1, a);
  QVTools::QV_MarskTool* toolB = HeldBy(2, b);
  ASSERT_TRUE(SameHolderSolid(toolA, toolB));
  // Solid b's body changes under the cached description.
  SetSolidBiId(b, BiPrimitiveBlock({0, 0, 0}, {0.02, 0.02, 0.03}));
  // Still the same, although b is now 0.02 wide in x against a's 0.01: the kept description
  // answers. Code that changes a solid's body must empty the cache before comparing again.
  EXPECT_TRUE(SameHolderSolid(toolA, toolB));
  ClearHolderVertexCache();
  EXPECT_FALSE(SameHolderSolid(toolA, toolB));
  // A solid without a body has no shape to match.
  EXPECT_TRUE(HolderShapeDescription(0).empty());
  EXPECT_FALSE(SameHolderSolid(toolA, nullptr));
}

TEST_F(HolderShapes, DroppingTheHolderSolidKeepsTheLatheShapeUnlessAsked) {
  auto* lathe = tooltest::Place<tooltest::Diamond80>(3);
  // No solid is added in this test; 5 is just a nonzero reference that the drop must set back to
  // 0.
  lathe->SetCustomHolderSolidRef(5);
  CPath shape;
  ASSERT_TRUE(shape.open(2, -1));
  CFeature f;
  f.set_type(kFeatLine);
  f.set_end(TPt3d{0, 1, 0});
  shape.append(f);
  ASSERT_EQ(StoreToolHolderPath(3, shape), 0);
  DropHolderSolid(3, false);
  EXPECT_EQ(lathe->GetCustomHolderSolidRef(), 0);
  EXPECT_TRUE(HasLatheToolShapePath(3));
  // The first drop cleared the reference but left the stored path, so only the reference is set
  // again.
  lathe->SetCustomHolderSolidRef(5);
  DropHolderSolid(3, true);
  EXPECT_EQ(lathe->GetCustomHolderSolidRef(), 0);
  EXPECT_FALSE(HasLatheToolShapePath(3));
  DropHolderSolid(9, true);  // no tool: nothing
}

// Each of the three solids to be purged lacks a valid holder for a different reason: its tool is
// incomplete, no tool refers to it, or its tool's holder is an outline.
TEST_F(HolderShapes, PurgingDeletesTheSolidsNoCompleteToolHolds) {
  const int32_t held = Block({0, 0, 0}, {0.01, 0.02, 0.03});
  const int32_t ofIncomplete = Block({0.1, 0, 0}, {0.01, 0.02, 0.03});
  const int32_t loose = Block({0.2, 0, 0}, {0.01, 0.02, 0.03});
  const int32_t heldByOutline = Block({0.3, 0, 0}, {0.01, 0.02, 0.03});
  HeldBy(1, held);
  HeldBy(2, ofIncomplete);
  // Status 1 marks tool 2 as incomplete, so its reference does not protect the solid.
  SetToolStatus(2, 1);
  HeldBy(3, heldByOutline, 0);  // an outline holder keeps no solid
  BagSolid(loose, false);
  ASSERT_TRUE(GetSolidRecPtr(loose)->stashed);
  // Cleared after the setup, so that the changed flag seen below comes from the purge itself.
  SetPartChanged(false);

  EXPECT_TRUE(PurgeOrphanHolderSolids());
  EXPECT_TRUE(IsPartChanged());
  EXPECT_EQ(GetSolidStatus(held), 0);
  for (int32_t s : {ofIncomplete, loose, heldByOutline}) {
    SCOPED_TRACE(s);
    // A purged solid's record can still be read: its status becomes 3 and its stashed mark is
    // cleared.
    EXPECT_EQ(GetSolidStatus(s), 3);
    EXPECT_FALSE(GetSolidRecPtr(s)->stashed);
  }
  // What is left is held by complete tools: nothing more goes, and the part is not touched.
  SetPartChanged(false);
  // Solids already at status 3 do not count as purged again, so the result is false.
  EXPECT_FALSE(PurgeOrphanHolderSolids());
  EXPECT_FALSE(IsPartChanged());
  EXPECT_EQ(GetSolidStatus(held), 0);
}

}  // namespace
