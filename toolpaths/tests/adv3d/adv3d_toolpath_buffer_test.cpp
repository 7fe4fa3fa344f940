// The engine toolpath buffer: cuts straight through, link groups rewritten around them.
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/adv3d/adv3d_toolpath_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The kind is not part of the feature; it goes to AddMove separately. Nothing ties one move's end
// to the next one's start, so a test has to write the joints itself.
CFeature Move(int32_t type, TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(type);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

// "L", "R" per line and rapid, the code per control feature ("37=2.5" with its value).
std::string Describe(CPath& path) {
  // An unexpected type becomes "?" and its number, so it shows up in the compared string instead
  // of dropping out unseen. Only code 37 carries its value: %g writes 2.5 as "37=2.5" and 2 as
  // "37=2".
  std::string out;
  for (int32_t i = 0; i < path.count(); ++i) {
    CFeature f;
    path.get(i, f);
    if (!out.empty()) out += ' ';
    if (f.type == kFeatLine) out += "L";
    else if (f.type == kFeatRapid) out += "R";
    else if (f.type == kFeatCTool) {
      out += std::to_string(f.u.ctool.code);
      if (f.u.ctool.code == 37) {
        char v[32];
        std::snprintf(v, sizeof v, "=%g", f.u.ctool.level[0]);
        out += v;
      }
    } else out += "?" + std::to_string(f.type);
  }
  return out;
}

struct Step {
  int32_t type;
  TPt3d a, b;
  // Handed to AddMove beside the feature. In the cases below 2 and 4 are cuts, 0 is a plain link,
  // 1 is a link group that can be put between controls 15 and 16, 3 is a group written without
  // controls, and 5 is a kind the buffer does not know.
  int32_t kind;
};

class Adv3DBuffer : public ::testing::Test {
 protected:
  // The tables are reset before the path is opened in them, and TearDown goes the other way round:
  // the path is closed first, then the tables are reset.
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    ResetPathTables();
  }
  // The steps through a buffer with the given link value (link Z 10), then the end of the
  // toolpath when asked.
  void Run(const std::vector<Step>& steps, double linkValue, bool end, bool shortcut = true) {
    // The buffer is local, so each Run starts with a first flush of its own. The path belongs to
    // the fixture and keeps its features, so a second Run in one test needs path_.clear() before
    // it.
    CAdv3DToolpathBuffer b;
    b.link_value_ = linkValue;
    b.link_z_ = 10;
    b.single_shortcut_ = shortcut;
    b.attach(&path_, PathBufParams());
    // AddMove has to accept each step, even one of kind 5 that never reaches the path.
    for (const Step& s : steps) EXPECT_TRUE(b.AddMove(Move(s.type, s.a, s.b), s.kind));
    if (end) b.FlushEnd();
    // The path is detached before the buffer goes out of scope; the tests read it only after that.
    b.attach(nullptr, b.params());
  }
  // The index counts control features too: in "37=2.5 L 16 L" the link line is 1 and the cut is 3.
  // A failed ASSERT leaves only this helper, so the calling test goes on.
  void ExpectMove(int32_t i, TPt3d a, TPt3d b) {
    CFeature f;
    ASSERT_TRUE(path_.get(i, f));
    const TPt3d s = f.start(), e = f.end();
    EXPECT_NEAR(s.x, a.x, 1e-12) << "feature " << i;
    EXPECT_NEAR(s.y, a.y, 1e-12) << "feature " << i;
    EXPECT_NEAR(s.z, a.z, 1e-12) << "feature " << i;
    EXPECT_NEAR(e.x, b.x, 1e-12) << "feature " << i;
    EXPECT_NEAR(e.y, b.y, 1e-12) << "feature " << i;
    EXPECT_NEAR(e.z, b.z, 1e-12) << "feature " << i;
  }
  CPath path_;
};

constexpr int32_t L = kFeatLine, R = kFeatRapid;

// A cut that starts the toolpath, so the links after it are later links.
const Step kCut0{L, {-5, -5, 0}, {0, 0, 0}, 2};

TEST_F(Adv3DBuffer, GroupsAreWrittenByKindAndLinkValue) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    double linkValue;
    bool end;
    std::string want;
  };
  // A link value decides both the controls and the type of the links. With 1.5 the three rapids
  // after kCut0 become lines between 37=1.5 and 16, and the cut follows as the last L. With 0 they
  // would stay rapids without controls. The same value decides at the end of the toolpath: a
  // trailing rapid is dropped with 0 but kept as "37=2 L 16" with 2.
  const Case cases[] = {
      {"cuts only: unchanged, no controls",
       {{L, {0, 0, 0}, {1, 0, 0}, 2}, {L, {1, 0, 0}, {1, 1, 0}, 4}, {L, {1, 1, 0}, {0, 3, 0}, 2}},
       0, true, "L L L"},
      {"first flush without link value: the approach rapid is dropped",
       {{R, {0, 0, 5}, {1, 1, 5}, 0}, {L, {1, 1, 5}, {2, 3, 0}, 2}}, 0, false, "L"},
      {"first flush with link value: 37, the rapid as a feed line, 16",
       {{R, {0, 0, 5}, {1, 1, 5}, 0}, {L, {1, 1, 5}, {2, 3, 0}, 2}}, 2.5, false, "37=2.5 L 16 L"},
      {"only the first link move of the first flush is closed by 16",
       {{R, {0, 0, 5}, {1, 1, 5}, 0}, {R, {1, 1, 5}, {2, 0, 5}, 0}, {L, {2, 0, 5}, {2, 3, 0}, 2}},
       2.5, false, "37=2.5 L 16 37=2.5 L L"},
      {"first flush: kinds 1 and 3",
       {{L, {0, 0, 5}, {1, 1, 5}, 1}, {L, {1, 1, 5}, {2, 0, 5}, 3}, {L, {2, 0, 5}, {2, 3, 0}, 2}},
       0, false, "15 L 16 L L"},
      {"later link with link value: bracketed, rapids as lines",
       {kCut0, {R, {0, 0, 0}, {0, 0, 5}, 0}, {R, {0, 0, 5}, {3, 1, 5}, 0},
        {R, {3, 1, 5}, {3, 1, 0}, 0}, {L, {3, 1, 0}, {4, 4, 0}, 2}},
       1.5, false, "L 37=1.5 L L L 16 L"},
      {"later link of four moves without link value: as it is",
       {kCut0, {R, {0, 0, 0}, {0, 0, 5}, 0}, {R, {0, 0, 5}, {3, 1, 5}, 0},
        {R, {3, 1, 5}, {3, 2, 4}, 0}, {R, {3, 2, 4}, {3, 2, 0}, 0}, {L, {3, 2, 0}, {4, 4, 0}, 2}},
       0, false, "L R R R R L"},
      {"a lone later kind-1 group goes without markers",
       {kCut0, {L, {0, 0, 0}, {1, 2, 0}, 1}, {L, {1, 2, 0}, {4, 4, 0}, 2}}, 0, false, "L L L"},
      {"two later groups keep their markers",
       {kCut0, {L, {0, 0, 0}, {1, 2, 0}, 1}, {L, {1, 2, 0}, {3, 2, 0}, 3},
        {L, {3, 2, 0}, {4, 4, 0}, 2}},
       0, false, "L 15 L 16 L L"},
      {"kinds the buffer does not know are never written",
       {kCut0, {L, {0, 0, 0}, {1, 2, 0}, 5}, {L, {1, 2, 0}, {4, 4, 0}, 2}}, 0, true, "L L"},
      {"end: only the trailing link is dropped",
       {kCut0, {R, {0, 0, 0}, {0, 0, 5}, 0}, {L, {0, 0, 5}, {2, 1, 5}, 3},
        {R, {2, 1, 5}, {2, 1, 9}, 0}},
       0, true, "L R L"},
      {"end with link value: the trailing link is written bracketed",
       {kCut0, {R, {0, 0, 0}, {0, 0, 5}, 0}}, 2, true, "L 37=2 L 16"},
      {"end: a trailing kind-3 group keeps the links before it",
       {kCut0, {R, {0, 0, 0}, {0, 0, 5}, 0}, {L, {0, 0, 5}, {2, 1, 5}, 3}}, 0, true, "L R L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the features of the case before would stand in front of this one's string.
    path_.clear();
    Run(c.steps, c.linkValue, c.end);
    EXPECT_EQ(Describe(path_), c.want);
  }
}

// The link is given from Z 5 but is written from Z 10, the link_z_ that Run sets. Its X and Y, its
// end and the whole cut stay as given, so the link still meets the cut at (1, 1, 5).
TEST_F(Adv3DBuffer, FirstFlushFeedLinkStartsAtTheLinkHeight) {
  Run({{R, {0, 0, 5}, {1, 1, 5}, 0}, {L, {1, 1, 5}, {2, 3, 0}, 2}}, 2.5, true);
  ASSERT_EQ(Describe(path_), "37=2.5 L 16 L");
  ExpectMove(1, {0, 0, 10}, {1, 1, 5});
  ExpectMove(3, {1, 1, 5}, {2, 3, 0});
}

// The corner between the two moves is what changes. It is given at (3, 0, 5) and the target is (6,
// 4, 0), so a level first move puts it at the target's X and Y on the level's Z: (6, 4, 5).
TEST_F(Adv3DBuffer, TwoMoveLinksBecomeALevelMoveAndAPlunge) {
  // A level retract-and-traverse, then a slanted plunge: over the target first, then straight down.
  Run({kCut0, {R, {0, 0, 5}, {3, 0, 5}, 0}, {R, {3, 0, 5}, {6, 4, 0}, 0},
       {L, {6, 4, 0}, {8, 8, 0}, 2}},
      0, true);
  ASSERT_EQ(Describe(path_), "L R R L");
  ExpectMove(1, {0, 0, 5}, {6, 4, 5});
  ExpectMove(2, {6, 4, 5}, {6, 4, 0});
  // A first move that is not level: the corner is above the second move's start.
  path_.clear();
  // Here the first move climbs from Z 0 to 5, so the corner stays at (3, 0, 5) and both moves keep
  // their ends.
  Run({kCut0, {R, {0, 0, 0}, {3, 0, 5}, 0}, {R, {3, 0, 5}, {6, 4, 0}, 0},
       {L, {6, 4, 0}, {8, 8, 0}, 2}},
      0, true);
  ExpectMove(1, {0, 0, 0}, {3, 0, 5});
  ExpectMove(2, {3, 0, 5}, {6, 4, 0});
}

// Squaring depends on the middle move having one Z. At Z 5 the corners (1, 1, 5) and (5, 2, 5)
// give way to (0, 0, 5) above the start and (6, 4, 5) above the target. With a middle move from Z
// 5 to 6 there is no single level to use, and the given corners stay.
TEST_F(Adv3DBuffer, ThreeMoveLinksAreSquaredOrKept) {
  // Up, across (level), down: up straight, across to above the target, straight down.
  Run({kCut0, {R, {0, 0, 0}, {1, 1, 5}, 0}, {R, {1, 1, 5}, {5, 2, 5}, 0},
       {R, {5, 2, 5}, {6, 4, 0}, 0}, {L, {6, 4, 0}, {8, 8, 0}, 2}},
      0, true);
  ASSERT_EQ(Describe(path_), "L R R R L");
  ExpectMove(1, {0, 0, 0}, {0, 0, 5});
  ExpectMove(2, {0, 0, 5}, {6, 4, 5});
  ExpectMove(3, {6, 4, 5}, {6, 4, 0});
  // A middle move that is not level: the three moves go as they are, so the tool never jumps
  // from one cut to the next.
  path_.clear();
  Run({kCut0, {R, {0, 0, 0}, {1, 1, 5}, 0}, {R, {1, 1, 5}, {5, 2, 6}, 0},
       {R, {5, 2, 6}, {6, 4, 0}, 0}, {L, {6, 4, 0}, {8, 8, 0}, 2}},
      0, true);
  ASSERT_EQ(Describe(path_), "L R R R L");
  ExpectMove(1, {0, 0, 0}, {1, 1, 5});
  ExpectMove(2, {1, 1, 5}, {5, 2, 6});
  ExpectMove(3, {5, 2, 6}, {6, 4, 0});
}

// These are the steps of the lone kind-1 case in the table above, where the shortcut is on and the
// result is "L L L". With single_shortcut_ off, 15 and 16 stay around the group.
TEST_F(Adv3DBuffer, ShortcutOffKeepsTheMarkersOfALoneGroup) {
  Run({kCut0, {L, {0, 0, 0}, {1, 2, 0}, 1}, {L, {1, 2, 0}, {4, 4, 0}, 2}}, 0, true, false);
  EXPECT_EQ(Describe(path_), "L 15 L 16 L");
}

}  // namespace
