/*
 * Checks how moves are led along closed loops and joined to each other: links routed round
 * islands, the shorter way between two loop positions, repeated passes, runs of a given length and
 * jumps between paths. Input loops sit in walls_ or path_, and the results are read back as a list
 * of elements. Codes turns such a list into a short string, so the order of control codes and
 * moves is compared in one step, and Length adds up the moves alone. The rectangles are chosen so
 * that expected lengths can be added up from their sides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "pathdata/leads/island_links.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/tests/leads/leads_fixture.h"

using namespace leadtest;

namespace {

class IslandLinks : public LeadsFixture {
 protected:
  // walls_ with an empty level 0 and the islands as level 1.
  void SetIslands(const std::vector<std::vector<TPt3d>>& islands) {
    // The first close_level ends an empty level 0 and the second ends the level holding the
    // islands, so the shapes must be added between the two calls. walls_ needs an open path
    // beforehand.
    walls_.close_level();
    for (const auto& c : islands) AddShape(walls_, Poly(c), true);
    walls_.close_level();
  }
  // Codes of control elements, and 'L' for every move, in order.
  static std::string Codes(const std::vector<CFeature>& fs) {
    std::string s;
    for (const CFeature& f : fs) {
      if (!s.empty()) s += ' ';
      // Lines and arcs both become L; a pass over three sides framed by 41 and 42 reads "41 L L L
      // 42".
      s += f.type == kFeatCTool ? std::to_string(f.u.ctool.code) : std::string("L");
    }
    return s;
  }
  static double Length(const std::vector<CFeature>& fs) {
    double l = 0;
    for (const CFeature& f : fs)
      if (f.type != kFeatCTool) l += f.length();
    return l;
  }
};

}  // namespace

TEST_F(IslandLinks, ALinkGoesRoundAnIslandTheShorterWay) {
  struct Case {
    std::string name;
    std::vector<TPt3d> island;
    double way;      // length round the island
    double max_y;    // highest point written
  };
  // The link meets each island at x = 4 and leaves it at x = 6. For the first island the way below
  // is 1 + 2 + 1 = 4 and the way above 3 + 2 + 3 = 8. The last two are 4 either way, so the loop's
  // direction decides: a counter-clockwise rectangle runs down its left side, a clockwise one up.
  const Case cases[] = {
      {"shorter below", RectLoop(4, -1, 6, 3), 4, 0},
      {"shorter above", RectLoop(4, -3, 6, 1), 4, 1},
      {"equal ways go forward (ccw: down first)", RectLoop(4, -1, 6, 1), 4, 0},
      {"equal ways go forward (cw: up first)", RectLoop(4, -1, 6, 1, false), 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing drops the previous island, and the path has to be opened again before shapes are
    // added.
    walls_.clear();
    ASSERT_TRUE(walls_.open_path());
    SetIslands({c.island});
    path_.clear();
    CFeature link = Line({0, 0, 0}, {10, 0, 0});
    {
      // The inner block destroys buffer before path_ is read back, so the checks see the path as
      // it stands once the buffer is gone.
      PathBuffer buffer(&path_, 0, xAccuracy, 1e-5);
      RouteAroundIslands(walls_, link, buffer);
    }
    const std::vector<CFeature> fs = Elements(path_);
    ASSERT_FALSE(fs.empty());
    ExpectPt(fs.front().start(), {0, 0, 0}, 1e-9);
    ExpectPt(fs.back().end(), {6, 0, 0}, 1e-9);
    for (size_t k = 1; k < fs.size(); ++k) ExpectPt(fs[k].start(), fs[k - 1].end(), 1e-9);
    // The 4 is the straight piece from x = 0 to the island; the rest is the way round it.
    EXPECT_NEAR(Length(fs), 4 + c.way, 1e-9);
    double top = -1e9, bottom = 1e9;
    for (const CFeature& f : fs) {
      top = std::max({top, f.start().y, f.end().y});
      bottom = std::min({bottom, f.start().y, f.end().y});
    }
    // An expected max_y of 0 means the route went below, so its lowest point must be -1 and its
    // highest 0. Otherwise the highest is 1 and the lowest 0.
    EXPECT_NEAR(c.max_y == 0 ? bottom : top, c.max_y == 0 ? -1 : 1, 1e-9);
    EXPECT_NEAR(c.max_y == 0 ? top : bottom, 0, 1e-9);
    // The piece beyond the island is not written. It comes back in link, whose start has moved to
    // the exit point, and is left for the caller to add.
    ExpectPt(link.start(), {6, 0, 0}, 1e-9);
    ExpectPt(link.end(), {10, 0, 0});
  }
}

TEST_F(IslandLinks, TwoIslandsAreRoundedInTurn) {
  // The shorter way is below the first island (3 against 5) and above the second (3 against 5), so
  // the choice is made for each island separately.
  SetIslands({RectLoop(2, -1, 3, 2), RectLoop(6, -2, 7, 1)});
  CFeature link = Line({0, 0, 0}, {10, 0, 0});
  {
    PathBuffer buffer(&path_, 0, xAccuracy, 1e-5);
    RouteAroundIslands(walls_, link, buffer);
  }
  const std::vector<CFeature> fs = Elements(path_);
  ASSERT_FALSE(fs.empty());
  ExpectPt(fs.back().end(), {7, 0, 0}, 1e-9);
  EXPECT_NEAR(Length(fs), 2 + 3 + 3 + 3, 1e-9);  // link pieces of 2 and 3, and 1 + 1 + 1 round each island
  ExpectPt(link.start(), {7, 0, 0}, 1e-9);
}

// Without a real crossing nothing is written and link keeps both ends, so the caller still holds
// the whole move. The diamond has its lowest corner exactly on the link, which does not count as
// crossing.
TEST_F(IslandLinks, LinksThatCrossNoIslandOrOnlyTouchOneStayAsTheyAre) {
  const std::vector<std::vector<TPt3d>> cases[] = {
      {RectLoop(4, 1, 6, 3)},                                                // clear of the link
      {{{5, 0, 0}, {6, 1, 0}, {5, 2, 0}, {4, 1, 0}}},                    // touched at a corner
      {},                                                               // no islands
  };
  for (const auto& islands : cases) {
    walls_.clear();
    ASSERT_TRUE(walls_.open_path());
    SetIslands(islands);
    path_.clear();
    CFeature link = Line({0, 0, 0}, {10, 0, 0});
    {
      PathBuffer buffer(&path_, 0, xAccuracy, 1e-5);
      RouteAroundIslands(walls_, link, buffer);
    }
    EXPECT_EQ(path_.count(), 0);
    ExpectPt(link.start(), {0, 0, 0});
    ExpectPt(link.end(), {10, 0, 0});
  }
}

TEST_F(IslandLinks, ShorterLoopWayTiesGoForward) {
  Add(Poly(RectLoop(0, 0, 10, 10)));
  CPathReader loop(&path_, 0, 3);
  struct Case {
    CPathPos from, to;
    bool reversed;
    double length;
  };
  // A position is an element index and a fraction along it, on a loop 40 long. From the middle of
  // side 0 the middle of side 2 is 20 away both ways, side 3 is 30 forward but 10 back, and side 1
  // is 10 forward.
  const Case cases[] = {{{0, 0.5}, {2, 0.5}, false, 20}, {{0, 0.5}, {3, 0.5}, true, 10}, {{0, 0.5}, {1, 0.5}, false, 10}};
  for (const Case& c : cases) {
    std::shared_ptr<CRandomReader> way = ShorterLoopWay(loop, c.from, c.to);
    std::vector<CFeature> fs;
    CFeature f;
    for (way->reset(); !way->at_end(); way->next()) fs.push_back(way->current(f));
    ASSERT_FALSE(fs.empty());
    EXPECT_NEAR(Length(fs), c.length, 1e-9);
    ExpectPt(fs.front().start(), {5, 0, 0}, 1e-9);  // every way starts at the from position
    // The way back is recognised by the type of reader returned, as the elements alone do not say
    // which rule was applied.
    EXPECT_EQ(dynamic_cast<CReverseReader*>(way.get()) != nullptr, c.reversed);
  }
}

TEST_F(IslandLinks, SpringPassesRepeatTheLoopFromThePoint) {
  struct Case {
    std::string name;
    std::vector<CFeature> loop;
    TPt3d P;
    int32_t count;
    std::string codes;
    TPt3d first;
  };
  // An open loop ends away from its start, so a link framed by 25 and 24 leads back before the
  // second pass. A closed one needs no link. Starting inside a side splits it in two, which makes
  // five moves of four sides; starting at a corner leaves four.
  const Case cases[] = {
      {"open", {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0, 0}), Line({2, 0, 0}, {3, 0, 0})},
       {0, 0, 0}, 2, "41 L L L 42 25 L 24 41 L L L 42", {0, 0, 0}},
      {"closed, from the end of the first side", Poly(RectLoop(0, 0, 10, 10)), {10, 0, 0}, 1, "41 L L L L 42",
       {10, 0, 0}},
      {"closed, from inside the first side", Poly(RectLoop(0, 0, 10, 10)), {4, 0, 0}, 2,
       "41 L L L L L 42 41 L L L L L 42", {4, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_.clear();
    Add(c.loop);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    EXPECT_TRUE(BuildSpringPasses(c.P, 0, nullptr, SpringSettings{c.count, 0}, path_, out));
    const std::vector<CFeature> fs = Elements(out);
    EXPECT_EQ(Codes(fs), c.codes);
    ExpectPt(fs[1].start(), c.first);
    // Each pass ends where it began on a closed loop, at the loop's end on an open one.
    const CFeature& last = fs[fs.size() - 2];
    // Comparing x is enough to tell these loops apart: the closed ones return to x = 0, while the
    // open one runs from 0 to 3.
    ExpectPt(last.end(), c.loop.front().start().x == c.loop.back().end().x ? c.P : c.loop.back().end());
    out.close();
  }
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  // A count of zero and a start element that does not exist both return false with nothing written
  // to out.
  EXPECT_FALSE(BuildSpringPasses({0, 0, 0}, 0, nullptr, SpringSettings{0, 0}, path_, out));
  EXPECT_FALSE(BuildSpringPasses({0, 0, 0}, 99, nullptr, SpringSettings{2, 0}, path_, out));
  EXPECT_EQ(out.count(), 0);
  out.close();
}

TEST_F(IslandLinks, ARunAlongTheLoopFromAPoint) {
  Add(Poly(RectLoop(0, 0, 10, 10)));
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  TPt3d start;
  int32_t index = -1;
  // The run of 12 uses 5 up to the corner (10, 0) and 7 up the next side, so start and index come
  // back as the place where it stopped, (10, 7) on element 1.
  ASSERT_TRUE(OffsetLoopFromPoint({5, 0, 0}, 0, nullptr, 12, path_, out, start, index));
  ExpectPt(start, {10, 7, 0}, 1e-9);
  EXPECT_EQ(index, 1);
  const std::vector<CFeature> fs = Elements(out);
  EXPECT_EQ(Codes(fs), "39 L L 40");
  ExpectPt(fs[1].start(), {5, 0, 0}, 1e-9);
  EXPECT_NEAR(Length(fs), 12, 1e-9);

  // Unframed, from the loop's own start and past its end: the run wraps round to the start.
  out.clear();
  // The loop is 40 long, so a run of 45 covers all four sides and then 5 of the first again: five
  // moves ending at (5, 0) on element 0.
  ASSERT_TRUE(OffsetLoopFromPoint({0, 0, 0}, 0, nullptr, 45, path_, out, start, index, false));
  EXPECT_EQ(Codes(Elements(out)), "L L L L L");
  ExpectPt(start, {5, 0, 0}, 1e-9);
  EXPECT_EQ(index, 0);

  // Too short a run, or one starting on the part's own boundary: nothing, the outputs stay.
  CFeature marked;
  path_.get(2, marked);
  // Marks element 2, which the second case below uses as its start element.
  marked.set_nibble(0, 1, true);
  path_.put(2, marked);
  struct Case {
    double d;
    int32_t a;
  };
  for (const Case& c : {Case{0.5 * xAccuracy, 0}, Case{5, 2}, Case{5, 9}}) {
    out.clear();
    EXPECT_FALSE(OffsetLoopFromPoint({5, 0, 0}, c.a, nullptr, c.d, path_, out, start, index));
    ExpectPt(start, {5, 0, 0});
    // After a refusal index equals the element passed in, 0, 2 or 9, and not the result of the
    // call before.
    EXPECT_EQ(index, c.a);
    EXPECT_EQ(out.count(), 0);
  }
  out.close();
}

TEST_F(IslandLinks, LinkedPathsAreFramedByTheJumpCodes) {
  struct Case {
    int32_t mode;
    bool flag;
    int32_t code;
  };
  // The flag turns 25 into 27 in modes 0 and 3; in modes 1 and 2 it changes nothing.
  const Case cases[] = {{0, false, 25}, {0, true, 27}, {1, true, 25}, {2, true, 25}, {3, true, 27}};
  CPath next;
  ASSERT_TRUE(next.open(2, -1));
  next.append(Line({5, 5, 0}, {6, 5, 0}));
  for (const Case& c : cases) {
    path_.clear();
    path_.append(Line({0, 0, 0}, {1, 0, 0}));
    ASSERT_TRUE(AppendLinkedPath(path_, next, c.mode, c.flag));
    const std::vector<CFeature> fs = Elements(path_);
    // The five elements are the old line, the opening code, the connecting move from (1, 0) to (5,
    // 5), code 24 and the appended line.
    ASSERT_EQ(fs.size(), 5u);
    EXPECT_EQ(int32_t(fs[1].u.ctool.code), c.code) << c.mode << " " << c.flag;
    ExpectPt(fs[2].start(), {1, 0, 0});
    ExpectPt(fs[2].end(), {5, 5, 0});
    EXPECT_EQ(int32_t(fs[3].u.ctool.code), 24);
  }
  path_.clear();  // nothing to link from
  EXPECT_FALSE(AppendLinkedPath(path_, next, 0, false));
  EXPECT_EQ(path_.count(), 0);
  next.close();
}
