// The pocket buffer's control-code latches, its circle-to-line rule and its link separation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/pockets/reader_scans.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/pocket_buffer.h"

namespace {

CFeature Code(int32_t code, double value = 0) {
  CFeature f;
  return MakeControlFeature(PendingControl{code, value}, f);
}

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

// A short text of the path: "L" per LINE, "C" per CIRCLE, "R" per RAPID, the code (and a feed
// value) per control feature.
std::string Describe(CPath& path) {
  std::string out;
  for (int32_t i = 0; i < path.count(); ++i) {
    CFeature f;
    path.get(i, f);
    if (!out.empty()) out += ' ';
    if (f.type == kFeatLine) out += "L";
    else if (f.type == kFeatCircle) out += "C";
    else if (f.type == kFeatRapid) out += "R";
    else if (f.type == kFeatCTool) {
      out += std::to_string(f.u.ctool.code);
      // The feed is cut to a whole number: 12 gives 37/12, but 7.5 would give 37/7, so cases need
      // whole feeds to be told apart.
      if (f.u.ctool.code == UserFeedCT) out += "/" + std::to_string(int(ControlFeatureValue(f)));
    } else out += "?";
  }
  return out;
}

class PocketBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(path_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    ResetPathTables();
  }
  CPath path_;
};

// Compensation, entry and feed codes wait in the buffer until a motion comes, and then only the
// difference from the state last written goes out. On followed by off leaves just the line,
// because a fresh buffer starts with compensation off.
TEST_F(PocketBuffer, BurstsOfControlCodesReachThePathAsTheirEffectiveChange) {
  struct Case {
    const char* what;
    std::vector<CFeature> in;
    std::string out;
  };
  const CFeature line = Line({0, 0, 0}, {1, 0, 0});
  // The latches come out in an order of their own: entry start (15) is written before compensation
  // on (11) although it was added later.
  const Case cases[] = {
      {"compensation on and off again on a fresh buffer", {Code(CRCOnCT), Code(CRCOffCT), line}, "L"},
      {"two feeds: the last one", {Code(UserFeedCT, 10), Code(UserFeedCT, 12), line}, "37/12 L"},
      {"compensation on", {Code(CRCOnCT), line}, "11 L"},
      {"reverse then on: on", {Code(CRCRevCT), Code(CRCOnCT), line}, "11 L"},
      {"entry start, then end again", {Code(StartEntryCT), Code(EndEntryCT), line}, "L"},
      {"entry then compensation: entry latch first", {Code(CRCOnCT), Code(StartEntryCT), line}, "15 11 L"},
      {"the state already current writes nothing", {Code(EndEntryCT), Code(CRCOffCT), line}, "L"},
      {"other codes pass straight", {Code(StartExitMark), line}, "20 L"},
  };
  for (const Case& c : cases) {
    ResetPathTables();
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    {
      // The buffer's scope ends before the path is read, so that a move it may still hold is not
      // missing from the text.
      CPocketBuffer b(&path);
      for (const CFeature& f : c.in) EXPECT_TRUE(b.add(f)) << c.what;
    }
    EXPECT_EQ(Describe(path), c.out) << c.what;
    path.close();
  }
}

TEST_F(PocketBuffer, LatchesFollowTheStateAcrossMotions) {
  {
    CPocketBuffer b(&path_);
    b.add(Code(CRCOnCT));
    b.add(Line({0, 0, 0}, {1, 0, 0}));
    b.add(Code(CRCOnCT));  // already on: nothing
    b.add(Line({1, 0, 0}, {1, 1, 0}));
    b.add(Code(CRCOffCT));
    b.add(Code(UserFeedCT, 7));
    b.sync();  // a sync flushes the latches without a motion
    EXPECT_EQ(b.compensation_code(), CRCOffCT);
  }
  // The two lines meet at a corner and stay apart. The feed (37/7) comes out ahead of compensation
  // off (13), though it was added after it.
  EXPECT_EQ(Describe(path_), "11 L L 37/7 13");
}

TEST_F(PocketBuffer, AnAlmostClosedCircleIsWrittenAsALine) {
  struct Case {
    const char* what;
    double gap;  // end x minus start x, in tolerances
    int32_t type;
  };
  // The line rule is for ends that are near but not the same point. At 0.00002 tolerances they
  // count as one point and the circle is closed; at 2 tolerances it is an ordinary arc; only the
  // 0.5 case between them becomes a line.
  const Case cases[] = {{"half a tolerance apart", 0.5, kFeatLine},
                        {"a tenth of the same-point tolerance apart", 0.00002, kFeatCircle},
                        {"two tolerances apart", 2.0, kFeatCircle}};
  for (const Case& c : cases) {
    ResetPathTables();
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    CFeature arc;
    arc.set_type(kFeatCircle);
    arc.init_attributes();
    arc.set_start({1, 0, 0});
    arc.set_end({1 + c.gap * xAccuracy, 0, 0});
    SetFeatureCentre(arc, {0, 0, 0});
    arc.u.std_feat.feat_type.acircle.radius = 1;
    arc.u.std_feat.feat_type.acircle.direction = 1;
    {
      CPocketBuffer b(&path);
      b.add(arc);
    }
    ASSERT_EQ(path.count(), 1) << c.what;
    CFeature out;
    path.get(0, out);
    const int32_t type = out.type;  // a packed member: read by value
    EXPECT_EQ(type, c.type) << c.what;
    path.close();
  }
}

TEST_F(PocketBuffer, LinkMovesAreNotMergedWithCuttingMoves) {
  CFeature link;
  MakeLinkLineFeature({1, 0, 0}, {2, 0, 0}, link);
  {
    CPocketBuffer b(&path_);
    EXPECT_TRUE(b.same_attrs(link, link));
    EXPECT_FALSE(b.same_attrs(link, Line({0, 0, 0}, {1, 0, 0})));
    b.add(Line({0, 0, 0}, {1, 0, 0}));
    b.add(link);  // collinear with the cut, but a link
    b.add(Line({2, 0, 0}, {3, 0, 0}));
    b.add(Line({3, 0, 0}, {4, 0, 0}));  // merges with the cut before it
  }
  // Four moves go in and three come out: the cut from 0 to 1, the link from 1 to 2, and the cuts 2
  // to 3 and 3 to 4 as one line. All four are collinear, so only the link's attributes keep them
  // from joining into one.
  ASSERT_EQ(Describe(path_), "L L L");
  CFeature f;
  path_.get(1, f);
  EXPECT_TRUE(IsLinkFeature(f));
  path_.get(2, f);
  EXPECT_DOUBLE_EQ(f.end().x, 4);
}

TEST_F(PocketBuffer, ASyncWithoutAPathKeepsNothingAndCountsNothing) {
  CPocketBuffer b(nullptr);
  b.add(Code(CRCOnCT));
  b.sync();
  EXPECT_EQ(b.base_count(), 0);
  // With no path a motion has nowhere to go, and add reports that by answering false.
  EXPECT_FALSE(b.add(Line({0, 0, 0}, {1, 0, 0})));
}

TEST_F(PocketBuffer, MarkMovesBracketsAStretchOfMoves) {
  {
    CPocketBuffer b(&path_);
    {
      // The start mark is written when the object is made and the end mark when it goes, so its
      // scope has to close inside that of the buffer it writes to.
      MarkMoves exit(b, StartExitMark, EndExitMark);
      b.add(Line({0, 0, 0}, {1, 0, 0}));
    }
  }
  {
    MarkMoves entry(path_, StartEntryMark, EndEntryMark);
  }
  EXPECT_EQ(Describe(path_), "20 L 21 22 23");
}

}  // namespace
