// The traverse move across a stock-trimmer break, by traverse option and stock shape.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pathdata/elements/feature.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/region_walk.h"

namespace {

// Checks how a move crosses a break made by the stock trimmer, first as a bare decision and then
// as features written to a path. The fixture builds a trimmer whose stock is one 10 x 10 square
// and passes it on through a hit record. The table test varies option, fallback, stock side and
// move, and compares the kind returned. The second test writes the link into a fresh path per
// option and reads the features back.
class TrimBreakLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    trimmer_ = std::make_shared<G2StockTrimmer>();
    trPockShapes& stock = trimmer_->inner.shapes;
    ASSERT_TRUE(stock.open_path());
    trShape& s = AppendDefaultRegion(stock.shapes);
    s.first = 0;
    const TPt3d c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int k = 0; k < 4; ++k) {
      CFeature f;
      f.set_type(kFeatLine);
      f.init_attributes();
      f.set_start(c[k]);
      f.set_end(c[(k + 1) % 4]);
      stock.path.append(f);
    }
    s.last = 3;
    s.nesting_parity = 0;
    hit_.a = 0;
    hit_.trimmer = trimmer_;
  }
  void TearDown() override {
    // Both holders of the trimmer let go before the tables are reset, so its stock path does not
    // outlive the tables it was opened in.
    hit_.trimmer.reset();
    trimmer_.reset();
    ResetPathTables();
  }
  std::shared_ptr<G2StockTrimmer> trimmer_;
  trHitInfo hit_;
};

TEST_F(TrimBreakLink, TheKindFollowsTheOptionAndTheStockSide) {
  const TPt3d in_a{2, 5, 0}, in_b{8, 5, 0};      // a move inside the stock shape
  const TPt3d out_a{12, 0, 0}, out_b{12, 10, 0};  // beside it
  // The midpoint (8.5, 5) still lies inside the square, so a midpoint test alone would let this
  // move pass; the crossing at x = 10 is what rules it out.
  const TPt3d across_b{15, 5, 0};                 // from inside out across its edge
  struct Case {
    const char* what;
    int32_t option, fallback;
    bool island, trimmer;
    TPt3d from, to;
    int32_t kind;
  };
  // When the direct move is refused, only the feed option heeds the fallback: option 1 with
  // fallback 5 still gives a retract, while option 2 gives a feed with 5 and a retract with 0.
  const Case cases[] = {
      {"retract and rapid always", 0, 5, false, true, in_a, in_b, kTraverseRetract},
      {"direct rapid inside", 1, 0, false, true, in_a, in_b, kTraverseRapid},
      {"direct rapid with the midpoint outside", 1, 5, false, true, out_a, out_b, kTraverseRetract},
      {"direct rapid across an edge", 1, 5, false, true, in_a, across_b, kTraverseRetract},
      {"direct feed inside", 2, 0, false, true, in_a, in_b, kTraverseFeed},
      {"direct feed outside takes the fallback", 2, 0, false, true, out_a, out_b, kTraverseRetract},
      {"direct feed outside, fallback feed", 2, 5, false, true, out_a, out_b, kTraverseFeed},
      {"an island stock: outside is the stock side", 1, 0, true, true, out_a, out_b, kTraverseRapid},
      {"an island stock: inside is not", 2, 0, true, true, in_a, in_b, kTraverseRetract},
      {"no stock trimmer: retract for a rapid", 1, 5, false, false, in_a, in_b, kTraverseRetract},
      {"no stock trimmer: the fallback for a feed", 2, 5, false, false, in_a, in_b, kTraverseFeed},
      {"an unknown option writes nothing", 3, 0, false, true, in_a, in_b, -1},
  };
  for (const Case& c : cases) {
    // Set again for each case because the cases share one trimmer; a parity of 1 left behind would
    // swap the stock side for the next case.
    trimmer_->inner.shapes.shape(0).nesting_parity = c.island ? 1 : 0;
    trHitInfo hit = hit_;
    if (!c.trimmer) hit.trimmer.reset();
    // The call takes the fallback before the option, the reverse of the table's columns.
    EXPECT_EQ(TrimBreakLinkKind(c.fallback, c.option, c.from, c.to, hit), c.kind) << c.what;
  }
}

TEST_F(TrimBreakLink, TheMoveIsWrittenAsItsKindSays) {
  struct Case {
    int32_t option;
    std::string first;  // type of the first feature written ("" none)
  };
  const Case cases[] = {{1, "rapid"}, {2, "line"}, {0, "retract"}, {7, ""}};
  for (const Case& c : cases) {
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    AddTrimBreakLink(path, 0, c.option, {2, 5, 0}, {8, 5, 0}, hit_);
    std::string first;
    if (path.count() > 0) {
      CFeature f;
      path.get(0, f);
      const int32_t type = f.type;
      if (type == kFeatRapid) first = "rapid";
      else if (type == kFeatLine) first = "line";
      else if (type == kFeatCTool && f.u.ctool.code == RetractStartCT) first = "retract";
      else first = "other";
    }
    EXPECT_EQ(first, c.first) << c.option;
    // A retract is written as a sequence, so its end code has to be the last feature; the direct
    // moves below are a single feature.
    if (c.option == 0) {
      CFeature last;
      path.get(path.count() - 1, last);
      const int32_t code = last.u.ctool.code;
      EXPECT_EQ(code, RetractEndCT);
    }
    if (c.option == 1 || c.option == 2) EXPECT_EQ(path.count(), 1);
    path.close();
  }
}

}  // namespace
