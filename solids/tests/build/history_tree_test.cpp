// The history tree of a solid: rows, levels, lines, picture places and the damaged links.
#include "solids/build/history_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solids/build/solid_history.h"
#include "solids/tests/table/table_fixture.h"
#include "toolkit/debug_report.h"

namespace {

// These tests put solids with hand-set operand links into the table of the fixture, build a
// HistoryTree from one of them and compare the resulting flat list of rows. Op writes the links
// straight into the record, so a test can make operands that are missing, shared or circular. Rows
// and ExpectRows turn the tree into plain values for a whole-tree comparison, while other tests
// read single rows. Where a row is opened or closed, LayOut runs before visibility and lines are
// read.
class HistoryTreeTest : public solidtest::SolidTableTest {
 protected:
  // A solid of the kind whose operands are the given numbers (written as a damaged part could
  // hold them, without the recorders' checks).
  static int32_t Op(const char* name, int32_t kind, int32_t first, int32_t second = -1) {
    const int32_t s = AddBlock(name);
    SolidRec* r = GetSolidRecPtr(s);
    r->opKind = kind;
    r->source = first;
    r->secondSource = second;
    return s;
  }
  // The operand -1 names no solid, and a block gives a row of kind 0 with nothing below it, so a
  // branch ends here.
  static int32_t Leaf(const char* name) { return Op(name, kOpBlock, -1); }

  // The parent is the index of a row, not a solid number, and is -1 for the top row. One solid can
  // fill several rows, so its number would not tell which of them is meant.
  struct Shape {
    int32_t solid, kind, depth, line, parent;
  };
  static std::vector<Shape> Rows(const HistoryTree& t) {
    std::vector<Shape> out;
    for (int16_t i = 0; i < t.RowCount(); ++i)
      out.push_back({t.RowSolid(i), t.RowKind(i), t.RowDepth(i), t.RowLine(i), t.RowParent(i)});
    return out;
  }
  static void ExpectRows(const HistoryTree& t, const std::vector<Shape>& want) {
    const std::vector<Shape> got = Rows(t);
    // The loop below indexes both lists by the size of want, so a length mismatch has to stop
    // here. The assertion leaves only this helper; the calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      EXPECT_EQ(got[i].solid, want[i].solid);
      EXPECT_EQ(got[i].kind, want[i].kind);
      EXPECT_EQ(got[i].depth, want[i].depth);
      EXPECT_EQ(got[i].line, want[i].line);
      EXPECT_EQ(got[i].parent, want[i].parent);
    }
  }
};

TEST_F(HistoryTreeTest, AUnionOfTwoPrimitivesGivesItsRowAndTwoOperandRowsOnTheGrid) {
  const int32_t a = Leaf("a"), b = Leaf("b");
  const int32_t u = Op("u", kOpUnion, a, b);
  HistoryTree t;
  EXPECT_FALSE(t.Build(u));
  ExpectRows(t, {{u, 1, 0, 0, -1}, {a, 0, 1, 1, 0}, {b, 0, 1, 2, 0}});
  EXPECT_STREQ(HistoryOpLetter(GetSolidRecPtr(u)->opKind), "+");
  int16_t w = 0, h = 0;
  HistoryPictureSize(&w, &h);
  const Rect second = t.PictureRect(2);
  EXPECT_EQ(second.left, 50);
  EXPECT_EQ(second.top, 55);
  // The size is compared with HistoryPictureSize rather than with fixed numbers, so this test pins
  // only the position of the picture.
  EXPECT_EQ(second.right - second.left, w);
  EXPECT_EQ(second.bottom - second.top, h);
  const Rect box = t.ExpandBoxRect(0);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 15);
  // The origin moves every row.
  t.SetOrigin(7, -3);
  // The shift is added to the earlier position: 50 + 7 = 57 across and 55 - 3 = 52 down.
  EXPECT_EQ(t.PictureRect(2).left, 57);
  EXPECT_EQ(t.PictureRect(2).top, 52);
  EXPECT_TRUE(t.Contains(b));
  EXPECT_FALSE(t.Contains(u + 1));
}

TEST_F(HistoryTreeTest, OperandsAreWalkedDepthFirstFirstOperandFirst) {
  const int32_t a = Leaf("a"), b = Leaf("b"), c = Leaf("c");
  const int32_t t1 = Op("t1", kOpTranslate, a);
  const int32_t u1 = Op("u1", kOpSubtract, t1, b);
  const int32_t r = Op("r", kOpRound, u1);
  const int32_t u2 = Op("u2", kOpIntersect, r, c);
  HistoryTree t;
  EXPECT_FALSE(t.Build(u2));
  // The chain under r is followed to its end, a at depth 4, before b at depth 3; c comes last and
  // hangs from row 0 again. With every row open, the line equals the row index.
  ExpectRows(t, {{u2, 1, 0, 0, -1},
                 {r, 1, 1, 1, 0},
                 {u1, 1, 2, 2, 1},
                 {t1, 1, 3, 3, 2},
                 {a, 0, 4, 4, 3},
                 {b, 0, 3, 5, 2},
                 {c, 0, 1, 6, 0}});
  // Operands still waiting on the stack would mean that the walk ended early.
  EXPECT_EQ(t.StackDepth(), 0);
}

TEST_F(HistoryTreeTest, ClosingARowHidesItsRowsAndRenumbersTheRowsAfterIt) {
  const int32_t a = Leaf("a"), b = Leaf("b"), c = Leaf("c");
  const int32_t u1 = Op("u1", kOpUnion, a, b);
  const int32_t u2 = Op("u2", kOpUnion, u1, c);
  HistoryTree t;
  t.Build(u2);
  t.SetExpanded(1, 0);
  t.LayOut();
  EXPECT_TRUE(t.IsVisible(1));
  EXPECT_FALSE(t.IsVisible(2));
  EXPECT_FALSE(t.IsVisible(3));
  EXPECT_TRUE(t.IsVisible(4));
  EXPECT_EQ(t.RowLine(4), 2);
  // Closing the top hides everything below it.
  t.SetExpanded(1, 1);
  // Row 1 has just been opened again, so whatever is hidden now is hidden by row 0 alone.
  t.SetExpanded(0, 0);
  t.LayOut();
  for (int16_t i = 1; i < t.RowCount(); ++i) EXPECT_FALSE(t.IsVisible(i)) << i;
  t.SetExpanded(0, 1);
  t.LayOut();
  EXPECT_EQ(t.RowLine(4), 4);
}

TEST_F(HistoryTreeTest, AStitchHasOneOperandRowPerOperandItNames) {
  const int32_t a = Leaf("a"), b = Leaf("b");
  struct Case {
    const char* name;
    int32_t first, second;
    std::vector<int32_t> operands;
    int32_t rootKind;
  } cases[] = {
      {"second only", -1, b, {b}, 1},
      {"first only", a, -1, {a}, 1},
      {"both", a, b, {a, b}, 1},
      {"neither", -1, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t s = Op(c.name, kOpStitch, c.first, c.second);
    HistoryTree t;
    t.Build(s);
    // A stitch with only its second operand still counts as an operation, and b takes row 1. With
    // -1 and 0 neither number names a solid, so the top row falls back to kind 0.
    EXPECT_EQ(t.RowKind(0), c.rootKind);
    ASSERT_EQ(t.RowCount(), int16_t(1 + c.operands.size()));
    for (size_t i = 0; i < c.operands.size(); ++i) {
      EXPECT_EQ(t.RowSolid(int16_t(i + 1)), c.operands[i]);
      EXPECT_EQ(t.RowDepth(int16_t(i + 1)), 1);
    }
  }
}

TEST_F(HistoryTreeTest, AnOperandNumberOutsideTheTableMakesItsRowALeaf) {
  const int32_t a = Leaf("a");
  // Solid numbers start at 1, so 0 and the negatives lie below the table, and 9999 lies far above
  // the few solids added here.
  for (int32_t bad : {0, -1, -77, 9999}) {
    SCOPED_TRACE(bad);
    const int32_t s = Op("damaged", kOpTranslate, bad);
    HistoryTree t;
    EXPECT_FALSE(t.Build(s));
    ASSERT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.RowKind(0), 0);
    // The second operand of a union is read only after its first is done.
    const int32_t u = Op("damaged union", kOpUnion, a, bad);
    HistoryTree tu;
    tu.Build(u);
    ASSERT_EQ(tu.RowCount(), 2);
    EXPECT_EQ(tu.RowSolid(1), a);
    // The top row ends as kind 0 although the row of a, added before the bad number was read,
    // stays below it. A row of kind 0 can therefore still have a child.
    EXPECT_EQ(tu.RowKind(0), 0);
  }
  // The emptiness check has to come first, because back() on an empty vector is undefined.
  EXPECT_TRUE(DebugReportsSeen().empty() ||
              DebugReportsSeen().back() != "Problem: Popping a ZERO stack!");
}

TEST_F(HistoryTreeTest, ACycleOfOperandLinksStopsTheBuildAtTheRepeatedRow) {
  const int32_t a = Leaf("a");
  const int32_t x = Op("x", kOpTranslate, -1);
  const int32_t y = Op("y", kOpUnion, x, a);
  // The link is closed afterwards because the number of y is not known when x is added.
  GetSolidRecPtr(x)->source = y;  // x made from y made from x
  HistoryTree t;
  EXPECT_TRUE(t.Build(y));
  // The rows are y, x, y. The build ends at the second y, so the other operand of y, a, gets no
  // row.
  ASSERT_EQ(t.RowCount(), 3);
  EXPECT_EQ(t.RowSolid(2), y);
  EXPECT_EQ(t.RowRepeat(2), 1);
  EXPECT_EQ(t.RowRepeat(0), 0);
  EXPECT_EQ(t.RowRepeat(1), 0);
  // A solid itself made from itself.
  const int32_t self = Op("self", kOpMirror, -1);
  GetSolidRecPtr(self)->source = self;
  HistoryTree ts;
  EXPECT_TRUE(ts.Build(self));
  EXPECT_EQ(ts.RowCount(), 2);
  EXPECT_EQ(ts.RowRepeat(1), 1);
}

TEST_F(HistoryTreeTest, ASharedOperandIsNoRepeatAndAppearsUnderEachUse) {
  const int32_t a = Leaf("a");
  const int32_t m = Op("m", kOpMirror, a);
  const int32_t u = Op("u", kOpUnion, a, m);
  HistoryTree t;
  EXPECT_FALSE(t.Build(u));
  // Here a fills rows 1 and 3, but neither lies below the other. A repeat is a solid found again
  // beneath itself, not merely a second time in the tree.
  ExpectRows(t, {{u, 1, 0, 0, -1}, {a, 0, 1, 1, 0}, {m, 1, 1, 2, 0}, {a, 0, 2, 3, 2}});
  for (int16_t i = 0; i < t.RowCount(); ++i) EXPECT_EQ(t.RowRepeat(i), 0);
}

TEST_F(HistoryTreeTest, RowKindsAndOperandCountsFollowTheOperationKind) {
  struct Case {
    int32_t kind;
    int32_t rowKind;
    int16_t operands;
  } cases[] = {{kOpSphere, 0, 1},   {kOpLoft, 0, 1},        {kOpImported, 0, 1},
               {kOpBoundarySurface, 0, 1}, {kOpUnused38, 0, 1}, {kOpFacetImport, 0, 1},
               {kOpApiTransform, 0, 1}, {kOpUnion, 1, 2},   {kOpBodySlice, 1, 2},
               {kOpRound, 1, 1},    {kOpSolidify, 1, 1},    {kOpAuxiliary, 1, 1}};
  const int32_t a = Leaf("a"), b = Leaf("b");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const int32_t s = Op("k", c.kind, a, b);
    // The count follows the kind alone: a sphere reports 1 operand, yet its row is of kind 0 and
    // gets no operand rows.
    EXPECT_EQ(HistoryTree::OperandCount(s), c.operands);
    HistoryTree t;
    t.Build(s);
    EXPECT_EQ(t.RowKind(0), c.rowKind);
    EXPECT_EQ(t.RowCount(), c.rowKind == 0 ? 1 : 1 + c.operands);
  }
  // A multi-region body is an operation row of kind 2 whatever its kind.
  const int32_t multi = Op("multi", kOpSphere, -1);
  GetSolidRecPtr(multi)->multiRegion = 1;
  HistoryTree t;
  t.Build(multi);
  EXPECT_EQ(t.RowKind(0), 0);  // its operand number is outside the table
  // With an operand that is in the table the flag takes effect: the top row is of kind 2 and a
  // follows, two rows in all.
  const int32_t multiOp = Op("multi op", kOpTranslate, a);
  GetSolidRecPtr(multiOp)->multiRegion = 1;
  HistoryTree t2;
  t2.Build(multiOp);
  EXPECT_EQ(t2.RowKind(0), 2);
  EXPECT_EQ(t2.RowCount(), 2);
}

TEST_F(HistoryTreeTest, LettersByOperationKind) {
  // Case matters, as 11 gives "m" and 16 gives "M". Kinds without a letter, -1 and 99 among them,
  // must give an empty string and not null, which EXPECT_STREQ tells apart.
  const std::pair<int32_t, const char*> cases[] = {
      {4, "w"}, {24, "w"}, {6, "+"}, {7, "-"}, {34, "-"}, {8, "i"}, {9, "b"}, {10, "c"},
      {11, "m"}, {12, "r"}, {13, "t"}, {15, "x"}, {16, "M"}, {17, "R"}, {18, "T"}, {19, "s"},
      {32, "s"}, {26, "o"}, {27, "h"}, {28, "k"}, {29, "f"}, {30, "/"}, {31, "v"}, {33, "!"},
      {35, "u"}, {36, "X"}, {37, "|"}, {45, "$"}, {48, "?"}, {0, ""}, {14, ""}, {20, ""},
      {39, ""}, {44, ""}, {-1, ""}, {99, ""}};
  for (const auto& [kind, letter] : cases) EXPECT_STREQ(HistoryOpLetter(kind), letter) << kind;
}

TEST_F(HistoryTreeTest, ResetAndFreeStartTheTreeAfresh) {
  const int32_t a = Leaf("a"), b = Leaf("b");
  const int32_t u = Op("u", kOpUnion, a, b);
  HistoryTree t;
  t.Build(u);
  t.SetOrigin(4, 4);
  t.Free();
  EXPECT_EQ(t.RowCount(), 0);
  EXPECT_EQ(t.RowCapacity(), 100);
  t.Reset();
  EXPECT_EQ(t.OriginH(), 0);
  // The same object can be built again after Free and Reset, and holds just the one row of a, with
  // none left from u.
  t.Build(a);
  EXPECT_EQ(t.RowCount(), 1);
  // Reading outside the rows gives a neutral row.
  EXPECT_EQ(t.RowSolid(5), 0);
  EXPECT_EQ(t.RowParent(-1), -1);
}

}  // namespace
