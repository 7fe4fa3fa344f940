// Utility-tool features, their selection, automatic compensation pairs and the merge into the
// effective toolpath.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/undo/undo_manager.h"
#include "pathdata/tests/readers_test_support.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"
#include "tools/part/tool_events.h"
#include "toolpaths/tests/effective/effective_test_support.h"

using namespace effectivetest;

namespace {

class UToolFeatures : public EffectiveTest {};

// Three sides of a unit square, joined end to end in the order kA, kB, kC.
const CFeature kA = Line({0, 0, 0}, {1, 0, 0});
const CFeature kB = Line({1, 0, 0}, {1, 1, 0});
const CFeature kC = Line({1, 1, 0}, {0, 1, 0});

// A tool at feature 0, parameter 0, for tests that look only at what the tool turns into. The
// returned pointer owns it.
std::unique_ptr<UTool> Tool(int32_t kind, int32_t mode, int16_t op, double value, int32_t integer,
                            const char* text = nullptr) {
  return std::unique_ptr<UTool>(MakeUTool(kind, mode, op, 0, 0.0, value, integer, text));
}

TEST_F(UToolFeatures, EachKindMakesItsFeature) {
  MakeOp(2, Info(0, 1), 3);
  struct Case {
    const char* name;
    std::unique_ptr<UTool> tool;
    int32_t type;
    int32_t code;  // CTOOL code or marker payload length
  };
  // Marker lengths count the bytes of the payload: a text includes its terminator, so "M08" gives
  // 4 and the empty text 1. The code column is not checked for a dwell or for kFeatNothing.
  Case cases[] = {
      {"feed value", Tool(0, 0, 2, 12.5, 0), kFeatCTool, 37},
      {"entry feed", Tool(0, 1, 2, 0, 0), kFeatCTool, 15},
      {"operation feed", Tool(0, 2, 2, 0, 0), kFeatCTool, 16},
      {"second feed", Tool(0, 3, 2, 0.5, 0), kFeatCTool, 17},
      {"unknown feed mode", Tool(0, 7, 2, 1, 0), kFeatNothing, 0},
      {"mill spindle", Tool(1, 0, 2, 900, 0), kFeatCTool, 4},
      {"compensation off", Tool(4, 0, 2, 0, 0), kFeatCTool, 13},
      {"compensation on", Tool(4, 0, 2, 0, 1), kFeatCTool, 11},
      {"compensation opposite", Tool(4, 0, 2, 0, 5), kFeatCTool, 12},
      {"angle minimum", Tool(8, 0, 2, 0, 30), kFeatCTool, 5},
      {"offset", Tool(2, 0, 2, 0, 12), kFeatMarker, 4},
      {"empty text", Tool(3, 0, 2, 0, 0, ""), kFeatMarker, 1},
      {"text", Tool(3, 0, 2, 0, 0, "M08"), kFeatMarker, 4},
      {"program stop", Tool(6, 0, 2, 0, 1), kFeatMarker, 1},
      {"sub-position", Tool(7, 0, 2, 2.5, 0), kFeatMarker, 8},
      {"dwell", Tool(5, 0, 2, 1.5, 1), kFeatDwell, 0},
  };
  // Taken by reference because a Case holds a unique_ptr and cannot be copied.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFeature f;
    MakeUToolFeature(*c.tool, 2, f);
    EXPECT_EQ(int32_t(f.type), c.type);
    if (c.type == kFeatCTool) {
      EXPECT_EQ(int32_t(f.u.ctool.code), c.code);
    }
    if (c.type == kFeatMarker) {
      const uint8_t* data = nullptr;
      EXPECT_EQ(f.marker_data(&data), c.code);
    }
  }
  // The table checks only types, codes and lengths; from here the values carried by the features
  // are read back.
  CFeature f;
  MakeUToolFeature(*Tool(0, 0, 2, 12.5, 0), 2, f);
  EXPECT_EQ(At<double>(f, 42), 12.5);
  MakeUToolFeature(*Tool(8, 0, 2, 0, 30), 2, f);
  // The same place 42 that holds a double for a feed holds an integer for an angle minimum, so the
  // type read must follow the code.
  EXPECT_EQ(At<int32_t>(f, 42), 30);
  MakeUToolFeature(*Tool(3, 0, 2, 0, 0, ""), 2, f);
  EXPECT_TRUE(f.is_marker(kUToolTextMarker));
  MakeUToolFeature(*Tool(5, 0, 2, 1.5, 1), 2, f);
  EXPECT_EQ(int(f.u.std_feat.feat_type.adwell.mode), 1);
  EXPECT_EQ(double(f.u.std_feat.feat_type.adwell.amount), 1.5);
  MakeUToolFeature(*Tool(7, 0, 2, 2.5, 0), 2, f);
  const uint8_t* data = nullptr;
  f.marker_data(&data);
  double sub = 0;
  // Copied out byte by byte, since the payload pointer promises no alignment for a double.
  std::memcpy(&sub, data, 8);
  EXPECT_EQ(sub, 2.5);
}

TEST_F(UToolFeatures, LatheRapidFeedOfTheSecondKindMakesNoFeature) {
  MakePathOp(2, {kA}, 1, 0);
  gPrefs.flag9 = true;
  struct Case {
    double value;
    bool flag9;
    int32_t type;
  };
  // The limit is inclusive and counts only with flag9 on: 1000000.0 then makes nothing, while
  // 999999.9 still becomes a code 17 feed. With flag9 off the same 1000000.0 is an ordinary feed
  // again.
  const Case cases[] = {{1000000.0, true, kFeatNothing},
                        {999999.9, true, kFeatCTool},
                        {1000000.0, false, kFeatCTool}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    gPrefs.flag9 = c.flag9;
    CFeature f;
    MakeUToolFeature(*Tool(0, 3, 2, c.value, 0), 2, f);
    EXPECT_EQ(int32_t(f.type), c.type);
    if (c.type == kFeatCTool) {
      EXPECT_EQ(int32_t(f.u.ctool.code), 17);
    }
  }
  EXPECT_FALSE(IsLatheRapidFeed(0, 2000000.0));
}

TEST_F(UToolFeatures, SpindleDirectionAgainstTheOperationsOwn) {
  trOpInfo info = Info(1, 0);
  info.set(OpInfoField<uint8_t>{537}, uint8_t(1));
  // The operation's own direction is 1. A tool with integer 0 keeps it, and one with integer 1
  // turns it round, so place 46 reads 1 in the first feature and 0 in the second.
  info.set(OpInfoLathe::kSpindleDirection, int32_t(1));
  MakeOp(2, info, 3);
  CFeature f;
  MakeUToolFeature(*Tool(1, 0, 2, 1500, 0), 2, f);
  EXPECT_EQ(int32_t(f.u.ctool.code), 53) << "a lathe operation's spindle";
  EXPECT_EQ(At<int32_t>(f, 46), 1);
  EXPECT_EQ(At<double>(f, 50), 1500);
  EXPECT_EQ(At<int32_t>(f, 42), GetOpWorkpiece(2));
  MakeUToolFeature(*Tool(1, 0, 2, 1500, 1), 2, f);
  EXPECT_EQ(At<int32_t>(f, 46), 0);
}

TEST_F(UToolFeatures, OffsetPlaceholdersResolveToTheOperationsOffsets) {
  MakeOp(2, Info(0, 1), 3);
  SetOpTLOffset(2, 14);
  // Both placeholders end at the operation's own offset here because the fixture reports tool type
  // 0; a plain number such as 6 passes through unchanged.
  EXPECT_EQ(ResolveTlOffsetNum(-15000, 2), GetOpTLOffset(2));
  EXPECT_EQ(ResolveTlOffsetNum(-15001, 2), GetOpTLOffset(2)) << "not a lathe tool";
  EXPECT_EQ(ResolveTlOffsetNum(6, 2), 6);
  CFeature f;
  MakeUToolFeature(*Tool(2, 0, 2, 0, -15001), 2, f);
  const uint8_t* data = nullptr;
  ASSERT_EQ(f.marker_data(&data), 4);
  int32_t n = 0;
  std::memcpy(&n, data, 4);
  // The marker carries the resolved offset, not the placeholder -15001 that the tool was made
  // with.
  EXPECT_EQ(n, GetOpTLOffset(2));
}

TEST_F(UToolFeatures, SelectorDropsAngleMinimaAndRepeatedCompensation) {
  auto angle = Tool(8, 0, 2, 0, 10);
  auto text = Tool(3, 0, 2, 0, 0, "x");
  for (bool all : {false, true})
    for (bool track : {false, true}) {
      // The angle minimum is refused under all four settings, whereas the text depends on the
      // first argument alone.
      AddUTool s(all, track);
      EXPECT_FALSE(s.accept(*angle));
      EXPECT_EQ(s.accept(*text), all);
    }
  // One selector sees the whole sequence, because it remembers the last compensation state and
  // starts as off. The first 0 is therefore a repeat and refused, 1 passes, the second 1 is
  // refused, 2 passes as a change, 0 passes and the last 0 is refused.
  AddUTool tracked(true, true);
  const int32_t modes[] = {0, 1, 1, 2, 0, 0};
  const bool expected[] = {false, true, false, true, true, false};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tracked.accept(*Tool(4, 0, 2, 0, modes[i])), expected[i]);
  }
  AddUTool untracked(true, false);
  // Without tracking, compensation tools are refused even though all kinds are asked for.
  EXPECT_FALSE(untracked.accept(*Tool(4, 0, 2, 0, 1)));
}

TEST_F(UToolFeatures, MergeInsertsToolsAtTheirPositionsAndDropsStoredFeedChanges) {
  // The stored feed change takes index 1, so kB is feature 2 and kC feature 3; tool positions
  // count it even though the merge drops it.
  MakeContourOp(2, ContourInfo(0, false), {kA, Ctl(16), kB, kC});
  // Tools are added out of path order on purpose: the merge has to sort them by feature and then
  // by parameter, so the feed at 2/0.5 comes before the text at 2/1.0.
  AddOpUTool(2, kUText, 0, 2, 1.0, 0, 0, "end");
  AddOpUTool(2, kUDwell, 0, 0, 1.0, 2.0, 0, nullptr);
  AddOpUTool(2, kUFeedRate, 0, 2, 0.5, 40, 0, nullptr);
  AddOpUTool(2, kUAngleMin, 0, 0, 0.0, 0, 45, nullptr);
  CPath p = GetOpPathWithUTools(2, true, false, nullptr);
  const std::vector<CFeature> fs = Elements(p);
  // Feature 2 of the stored path is kB: the feed tool cuts it in half, the text follows it.
  EXPECT_EQ(Kinds(fs), "L D L C37 L M L");
  ASSERT_EQ(fs.size(), 7u);
  // kB runs from (1, 0, 0) to (1, 1, 0), so parameter 0.5 cuts it at (1, 0.5, 0). Both halves must
  // meet there, or the path would have a gap.
  readtest::ExpectPt(fs[2].end(), {1, 0.5, 0});
  readtest::ExpectPt(fs[4].start(), {1, 0.5, 0});
  readtest::ExpectPt(fs[4].end(), {1, 1, 0});
  // Without all kinds only compensation tools would pass: none here, the stored path comes back.
  CPath plain = GetOpPathWithUTools(2, false, false, nullptr);
  // C16 is still there: stored feed changes are dropped only when tools are merged in.
  EXPECT_EQ(Kinds(Elements(plain)), "L C16 L L");
}

TEST_F(UToolFeatures, AToolThatIsNotPlacedGoesBeforeThePathAndTheCopyStartsAtItsStart) {
  MakeContourOp(2, ContourInfo(0, false), {kA, kB});
  // Feature -1 stands for a tool without a place and puts its marker ahead of kA. The second text,
  // at the start of feature 1, lands between kA and kB.
  AddOpUTool(2, kUText, 0, -1, -1.0, 0, 0, "first");
  AddOpUTool(2, kUText, 0, 1, 0.0, 0, 0, "second");
  CPath p = GetOpPathWithUTools(2, true, false, nullptr);
  EXPECT_EQ(Kinds(Elements(p)), "M L M L");
}

TEST_F(UToolFeatures, AutomaticPairsOpenAndCloseEachCuttingSection) {
  // Two sections: a plunge, three cuts (the last one an arc), a retract; then a plunge and one cut.
  const std::vector<CFeature> path = {
      Rapid({0, 0, 1}, {0, 0, 0.1}),
      Line({0, 0, 0.1}, {0, 0, 0}),                    // plunge
      Line({0, 0, 0}, {2, 0, 0}),                      // 2: first cut
      Line({2, 0, 0}, {2, 1, 0}),                      // 3: last line
      ArcCCW({2, 2, 0}, 1, -M_PI / 2, 0),              // 4: last cut, an arc
      Rapid({3, 2, 0}, {3, 2, 1}),
      Rapid({3, 2, 1}, {5, 5, 1}),
      Line({5, 5, 1}, {5, 5, 0}),                      // plunge
      Line({5, 5, 0}, {6, 5, 0}),                      // 8: the only cut
      Rapid({6, 5, 0}, {6, 5, 1}),
      Line({6, 5, 1}, {6, 5, 0}),
      Line({6, 5, 0}, {7, 5, 0}),                      // 11
      Line({7, 5, 0}, {7, 6, 0}),                      // 12
  };
  // Compensation is on in the record but no compensation tool is added, which is the state in
  // which pairs are made automatically.
  MakeContourOp(2, ContourInfo(0), path);
  AddOpUTool(2, kUText, 0, 2, 0.0, 0, 0, "x");
  UToolFeatureList list;
  AddUTool sel(int16_t(2), true);
  CollectUToolFeatures(2, list, sel);
  CPath p;
  OpenStoredPathIfAny(p, GetOpDataIndex(2), 0);
  // The pairs go into the list that already holds the text, so the check below also covers how the
  // two are ordered.
  ASSERT_TRUE(AddAutoCRCIfNeeded(2, p, list));
  std::string got;
  for (const UToolFeatureRec& r : list) {
    got += std::to_string(r.pos.feature) + "/" + std::to_string(int(r.pos.parameter)) + ":" +
           (r.feature.type == kFeatCTool ? "C" + std::to_string(r.feature.u.ctool.code) : "M") + " ";
  }
  // Compensation opens at the start of a section's first cut, ahead of a tool at the same
  // position. It closes at the start of the last cut when that is a line (12/0), which leaves that
  // line as the way out, but at the end when it is an arc (4/1). Feature 8 is a single cut with no
  // room for both, so it gets no pair.
  EXPECT_EQ(got, "2/0:C11 2/0:M 4/1:C13 11/0:C11 12/0:C13 ");
  // The pairs take the place of the compensated geometry: the path keeps its own moves.
  bool compensated = true;
  CPath eff = GetOpPathWithUTools(2, true, false, &compensated);
  // The flag went in as true, so false shows that the call itself wrote it.
  EXPECT_FALSE(compensated);
  EXPECT_EQ(Kinds(Elements(eff)), "R L C11 M L L ? C13 R R L L R L C11 L C13 L");
  // With a compensation tool of its own, no pairs are added.
  AddOpUTool(2, kUCRC, 0, 2, 0.0, 0, 1, nullptr);
  CollectUToolFeatures(2, list, sel);
  EXPECT_FALSE(OpNeedsAutoCRC(2, list));
  // The answer is false while the operation has a compensation tool of its own and true once its
  // tools are deleted.
  EXPECT_FALSE(UTools::CheckOpCRCUTools(2));
  DeleteOpUTools(2);
  EXPECT_TRUE(UTools::CheckOpCRCUTools(2));
  EXPECT_TRUE(CheckOpCRCUTools(2)) << "the operation table reaches it through its hook";
}

TEST_F(UToolFeatures, CacheListenersForgetCompensatedPaths) {
  // With mode 0 the control would not compensate, and fill below could not report a compensated
  // path.
  gPrefs.millCRCMode = 1;
  MakeContourOp(2, ContourInfo(0),
                {Rapid({0, -1, 1}, {0, -1, 0}), Line({0, -1, 0}, {0, 0, 0}),
                 Line({0, 0, 0}, {4, 0, 0}), Line({4, 0, 0}, {4, -1, 0})});
  AddOpUTool(2, kUCRC, 0, 1, 0.0, 0, 1, nullptr);
  AddOpUTool(2, kUCRC, 0, 3, 0.0, 0, 0, nullptr);
  RegisterUToolPathCacheCallbacks();
  // Builds the compensated path and reports whether it is now cached. It runs again before each
  // event that follows, so that an emptied cache can only be the work of that event.
  auto fill = [] {
    bool comp = false;
    GetOpPathWithUTools(2, true, true, &comp);
    return comp && UToolPathCached(2);
  };
  ASSERT_TRUE(fill());
  AddOpUTool(2, kUText, 0, 0, 0.0, 0, 0, "x");
  EXPECT_FALSE(UToolPathCached(2)) << "a change of the operation's tools";
  struct Case {
    int32_t kind;
    bool clears;
  };
  const Case cases[] = {{4, true}, {6, true}, {5, true}, {18, true}, {27, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(fill());
    // Kind 1 is the counter-example: it must leave the cache alone, which shows that the listener
    // looks at the kind and does not clear on every notification.
    NotifyUndoCallbacks(0, c.kind, 0);
    EXPECT_EQ(UToolPathCached(2), !c.clears);
  }
  ASSERT_TRUE(fill());
  CallFileIOCallbacks(1, "part");
  EXPECT_FALSE(UToolPathCached(2));
  // An operation event names the operations it changed; tool events name a tool.
  ASSERT_TRUE(fill());
  CallEventCallbacks(1, 7, 2);
  EXPECT_FALSE(UToolPathCached(2));
  ASSERT_TRUE(fill());
  CallToolCallBacks(6, 4, nullptr);
  EXPECT_TRUE(UToolPathCached(2)) << "another tool";
  // Tool 3 is the one MakeContourOp gives the operation, so its event drops the path, while the
  // event for tool 4 did not.
  CallToolCallBacks(7, 3, nullptr);
  EXPECT_FALSE(UToolPathCached(2));
  ASSERT_TRUE(fill());
  // Tool number 0 matches no operation's tool here, yet the path is dropped: it counts as a change
  // to any tool.
  CallToolCallBacks(6, 0, nullptr);
  EXPECT_FALSE(UToolPathCached(2));
  // The listeners were registered by this test and would otherwise stay on for the tests that run
  // after it.
  ClearUToolChangeCallBacks();
}

}  // namespace
