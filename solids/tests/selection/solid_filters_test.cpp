// Solids selected by comment and by depth on test-kit blocks: capitals against lower case with
// match case off, exact match refusing a comment that only begins with the pattern, whole
// bodies joining and leaving the selection, the alert when nothing matches, and the solid half
// of the depth filter reached through the geometry filter.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "geometry/selection_filters.h"
#include "platform/os.h"
#include "solids/selection/solid_filters.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/table_fixture.h"

namespace {

int gRefreshes = 0;

class SolidFilters : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    gRefreshes = 0;
    SelectionFilterHooks h = GetSelectionFilterHooks();
    h.refreshPaletteButtons = [] { ++gRefreshes; };
    SetSelectionFilterHooks(h);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    SelectionFilterHooks h = GetSelectionFilterHooks();
    h.refreshPaletteButtons = nullptr;
    SetSelectionFilterHooks(h);
    solidtest::SolidTableTest::TearDown();
  }
  static std::set<int32_t> Selected() {
    std::vector<int32_t> s;
    GetSolidSelectList().GetSolidsInOrder(s);
    return {s.begin(), s.end()};
  }
};

TEST(SolidCommentMatch, CaseAndExactness) {
  struct Case {
    const char* comment;
    const char* pattern;
    bool exact, matchCase, want;
  };
  const Case cases[] = {
      {"BRACKET", "bracket", false, false, true},   // capitals match lower case without match case
      {"BRACKET", "bracket", false, true, false},
      {"Bracket left", "Bracket", true, true, false},  // exact: a comment that only begins with it
      {"Bracket left", "Bracket", false, true, true},
      {"Bracket", "Bracket", true, true, true},
      {"left bracket", "BRACKET", true, false, false},
      {"left bracket", "BRACKET", false, false, true},
      {"", "x", false, false, false},
      {"anything", "", false, true, true},  // an empty pattern occurs in every comment
  };
  for (const Case& c : cases)
    EXPECT_EQ(SolidCommentMatches(c.comment, c.pattern, c.exact, c.matchCase), c.want)
        << c.comment << " / " << c.pattern << " exact " << c.exact << " case " << c.matchCase;
}

TEST_F(SolidFilters, ByCommentAddsAndRemovesWholeBodies) {
  const int32_t a = AddBlock("a"), b = AddBlock("b"), c = AddBlock("c"), gone = AddBlock("gone");
  SetSolidComment(a, "CLAMP PLATE");
  SetSolidComment(b, "clamp");
  SetSolidComment(c, "base");
  SetSolidComment(gone, "clamp");
  SetSolidStatus(gone, 3);
  EXPECT_TRUE(SelectSolidsByComment("clamp", false, false));
  EXPECT_EQ(Selected(), (std::set<int32_t>{a, b}));
  EXPECT_EQ(GetSolidSelectList().LocateBody(a)->Count(kSolidListFace), 6) << "the whole body";
  EXPECT_EQ(gRefreshes, 1);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  // Exact and case-sensitive: only b; deselecting it leaves a.
  EXPECT_TRUE(DeselectSolidsByComment("clamp", true, true));
  EXPECT_EQ(Selected(), (std::set<int32_t>{a}));
  // Nothing matches: the alert, and nothing changes.
  GetSolidSelectList().ClearQuiet();
  OSKClearMessageBoxLog();
  EXPECT_FALSE(SelectSolidsByComment("fixture", false, false));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
}

TEST_F(SolidFilters, DepthFilterTakesTheSolidsWithin) {
  // Blocks of 1 x 2 x 3 inches and 2 x 4 x 6 inches, both from z = 0.
  const int32_t small = AddBlock("small"), big = AddBlock("big", 1, 2 * 0.0254);
  SelectByDepth(3.0, 0.0);
  EXPECT_EQ(Selected(), (std::set<int32_t>{small}));
  SelectByDepth(0.0, 6.0);
  EXPECT_EQ(Selected(), (std::set<int32_t>{small, big}));
  DeselectByDepth(6.0, -1.0);
  EXPECT_TRUE(Selected().empty());
}

}  // namespace
