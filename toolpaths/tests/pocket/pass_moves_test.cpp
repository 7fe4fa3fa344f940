// Entries, exits and link lines of the passes of a pocket level.
#include <gtest/gtest.h>

#include <string>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/pass_moves.h"
#include "toolpaths/pocket/pocket_buffer.h"

namespace {

// Drives the pass entry, exit, link and entry-point routines on a small fixture: a square with a
// smaller square inside it, an operation record and an open output path. Moves go into a
// CPocketBuffer built over out_, and out_ is read only after the buffer's scope has ended. This
// function then turns the path into a string of tokens, so a test can compare a whole sequence of
// moves and control codes at once. Control codes appear as their bare numbers; CRCOnCT, for
// example, is the 11 in the expected strings.
std::string Describe(CPath& path) {
  std::string out;
  for (int32_t i = 0; i < path.count(); ++i) {
    CFeature f;
    path.get(i, f);
    const int32_t type = f.type;
    if (!out.empty()) out += ' ';
    // A line whose reference has both slot 4 and type 4 counts as a link; other lines print as L.
    if (type == kFeatLine) out += f.u.std_feat.ref.slot == 4 && f.u.std_feat.ref.type == 4 ? "link" : "L";
    else if (type == kFeatCircle) out += "C";
    else if (type == kFeatRapid) out += "R";
    else if (type == kFeatCTool) out += std::to_string(f.u.ctool.code);
    else out += "?";
  }
  return out;
}

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

// One square region (features 0-3, 0..10) on level 0; the second region a smaller square inside.
class PassMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(set_.open_path());
    Square(0, 10);
    Square(4, 6);
    set_.levels = {{0, 1}};
    set_.shape(0).nesting_parity = 0;
    set_.shape(1).nesting_parity = 1;
    set_.shape(0).origins = {0};
    set_.shape(1).origins = {0};
    AddTransitionPair(set_.shapes, 1, 0);  // a parent for the entry point's start
    set_.shape(0).chosen_parent = 0;
    ASSERT_TRUE(out_.open(2, -1));
    info_.setMachineType(0);
    info_.setKind(2);
  }
  // Table-driven tests also call this between cases, so it must leave the fixture ready for
  // another SetUp.
  void TearDown() override {
    out_.close();
    set_.clear();
    ResetPathTables();
  }
  void Square(double lo, double hi) {
    trShape& s = AppendDefaultRegion(set_.shapes);
    // first and last are inclusive indices into the shared path: the outer square takes 0 to 3,
    // the inner one 4 to 7.
    s.first = set_.path.count();
    const TPt3d c[4] = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
    // The modulo joins the fourth side back to the first corner. Feature 0 is therefore the bottom
    // side, which several tests rely on.
    for (int k = 0; k < 4; ++k) set_.path.append(Line(c[k], c[(k + 1) % 4]));
    s.last = set_.path.count() - 1;
  }
  void Mark(int32_t f) {
    CFeature e;
    set_.path.get(f, e);
    e.set_nibble(0, 1, true);
    // get fills a local copy, so the mark reaches the path only through this put.
    set_.path.put(f, e);
  }
  trPockShapes set_;
  CPath out_;
  trOpInfo info_{};
};

TEST_F(PassMoves, ExitsWriteTheCompensationOffInsideTheirMarks) {
  struct Case {
    const char* what;
    int32_t wall_class;
    bool marked;
    double stock;
    std::string out;
  };
  const Case cases[] = {
      {"no exit features: compensation off alone", 2, false, 0.5, "11 L 13"},
      {"a marked wall with stock: only X3", 3, true, 0.5, "11 L 20 13 L 21"},
      {"a marked wall without stock", 3, true, 0, "11 L 13"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    set_.shape(0).wall_class = c.wall_class;
    if (c.marked) Mark(0);
    // SetUp does not reset this field, so each case must set it or it would keep the previous
    // case's stock.
    info_.set(OpInfoField<double>{3572}, c.stock);
    {
      CPocketBuffer b(&out_);
      CFeature on;
      // This code and the line after it make the leading "11 L" of each expected string; whatever
      // follows was written by AddPassExit.
      b.add(MakeControlCodeFeature(CRCOnCT, on));
      b.add(Line({0, 0, 0}, {10, 0, 0}));
      AddPassExit(0, 0, set_, b, info_, 1);
    }
    EXPECT_EQ(Describe(out_), c.out) << c.what;
  }
}

TEST_F(PassMoves, EntriesLinkFromTheLastPointAndTurnTheCompensationOn) {
  struct Case {
    const char* what;
    bool moved_before;  // the buffer already holds a move ending at (20, 0)
    bool direct;
    std::string starts, ends;
  };
  const Case cases[] = {
      {"a first pass: no link", false, false, "11", "11"},
      // The entry's own compensation code is already the latched state.
      {"a direct entry: compensation on, then the link", true, true, "L 11 link", "11 link"},
      {"otherwise retract and rapid", true, false, "L 48", "49 11"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    {
      CPocketBuffer b(&out_);
      if (c.moved_before) b.add(Line({25, 0, 0}, {20, 0, 0}));
      AddPassEntry(0, 0, {0, 0, 0}, set_, b, info_, 1, c.direct, false, false);
    }
    const std::string got = Describe(out_);
    ASSERT_GE(got.size(), c.starts.size());
    // Only the head and tail are fixed, so the moves between "L 48" and "49 11" may vary.
    EXPECT_EQ(got.substr(0, c.starts.size()), c.starts) << c.what << ": " << got;
    EXPECT_EQ(got.substr(got.size() - c.ends.size()), c.ends) << c.what << ": " << got;
  }
}

TEST_F(PassMoves, AnEntryStartingAtTheLastPointWritesNoLink) {
  {
    CPocketBuffer b(&out_);
    b.add(Line({5, -5, 0}, {0, 0, 0}));
    // Direct is false here too, yet no 48 or 49 appears, because the buffered line already ends at
    // (0, 0), where feature 0 starts.
    AddPassEntry(0, 0, {0, 0, 0}, set_, b, info_, 1, false, false, false);
  }
  EXPECT_EQ(Describe(out_), "L 11");
}

TEST_F(PassMoves, AMarkedCurvedFirstFeatureGetsALeadLineOverTheStock) {
  // The first side becomes an arc on a mixed region; the lead comes in along the side's normal.
  CFeature arc;
  arc.set_type(kFeatCircle);
  arc.init_attributes();
  arc.set_start({0, 0, 0});
  arc.set_end({10, 0, 0});
  SetFeatureCentre(arc, {5, 5, 0});
  // The centre (5, 5) is 5 away in x and in y from both end points, so the squared radius is 25 +
  // 25 = 50.
  arc.u.std_feat.feat_type.acircle.radius = std::sqrt(50.0);
  arc.u.std_feat.feat_type.acircle.direction = 1;
  arc.set_nibble(0, 1, true);
  set_.path.put(0, arc);
  set_.shape(0).wall_class = 3;
  info_.set(OpInfoField<double>{3572}, 0.5);
  {
    CPocketBuffer b(&out_);
    AddPassEntry(0, 0, {0, 0, 0}, set_, b, info_, 1, false, false, false);
  }
  ASSERT_EQ(Describe(out_), "22 11 L 23");
  CFeature lead;
  // Index 2 is the L in "22 11 L 23"; the assertion before it guards this fixed position.
  out_.get(2, lead);
  // The lead starts one stock allowance, 0.5, away from the arc's start at (0, 0).
  EXPECT_NEAR(std::hypot(lead.start().x, lead.start().y), 0.5, 1e-9);
  EXPECT_NEAR(lead.end().x, 0, 1e-12);
}

TEST_F(PassMoves, LinksToTheSamePointWriteNothing) {
  {
    CPocketBuffer b(&out_);
    b.add(Line({0, 0, 0}, {1, 0, 0}));
    // The offset is a tiny fraction of the tolerance, so this target counts as the line's end (1,
    // 0). Only the next call, to x 3, yields the single link.
    AddLinkToPoint({1 + 0.0001 * xAccuracy, 0, 0}, b);
    AddLinkToPoint({3, 0, 0}, b);
  }
  EXPECT_EQ(Describe(out_), "L link");
}

TEST_F(PassMoves, TheRegionEntryPointLiesHalfWayToTheNearestBoundary) {
  // Entered on the bottom side at (2, 0): the inward normal meets the boundary's top at y 10.
  set_.shape(0).parents[0].feature = 0;
  // parents[0] exists only because SetUp added the transition pair. At x 2 the ray passes beside
  // the island, which spans x 4 to 6, and reaches y 10, so the midpoint is y 5.
  set_.shape(0).parents[0].set_point({2, 0, 0});
  TPt3d p = GetRegionEntryPoint(0, 0, set_, 1);
  EXPECT_NEAR(p.x, 2, 1e-9);
  EXPECT_NEAR(p.y, 5, 1e-9);
  // Through the island: the ray from (5, 0) stops at its bottom side at y 4.
  set_.shape(0).parents[0].set_point({5, 0, 0});
  p = GetRegionEntryPoint(0, 0, set_, 1);
  // Half of the distance from y 0 to the island's side at y 4.
  EXPECT_NEAR(p.y, 2, 1e-9);
  // At a cusp the start point itself.
  set_.path.put(3, Line({10, 0, 0}, {0, 0, 0}));  // the last side comes back along the first
  set_.shape(0).parents[0].set_point({0, 0, 0});
  p = GetRegionEntryPoint(0, 0, set_, 1);
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 0, 1e-12);
}

}  // namespace
