/*
 * Runs the element-by-element algorithms over small hand-built paths: finding, copying, stamping,
 * levelling, ramping and collecting flat runs. Two conventions of position meet here. The finds
 * and copies of the first half work from the reader's current element and leave it on the element
 * that stopped them, while the counting, searching and copying helpers of the second half go back
 * to the reader's first element, wherever it stood. Results are indices in the path, with -1 for
 * no match, and output goes to a second path that the tests open and close themselves.
 */
#include "pathdata/readers/readers_algo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

using ReaderAlgoTest = PathFixture;

// A path reader that counts current calls.
class CountingReader : public CPathReader {
 public:
  // The counter belongs to the caller and has to outlive the reader, which keeps only the pointer.
  CountingReader(CPath* p, int* reads) : CPathReader(p), reads_(reads) {}
  CFeature& current(CFeature& f) override {
    ++*reads_;
    return CPathReader::current(f);
  }

 private:
  int* reads_;
};

// The find cases tell two values apart: 1 counts as marked, while 4 satisfies the flag-4 test but
// still passes as not marked.
CFeature Marked(CFeature f, int nibble0) {
  f.set_nibble(0, nibble0, false);
  return f;
}

TEST_F(ReaderAlgoTest, FindStopsOnTheFirstMatchOrEndsWrapped) {
  Add({Control(DummyFeature), Line({0, 0, 0}, {1, 0, 0}), Marked(Line({1, 0, 0}, {2, 0, 0}), 1),
       Marked(Line({2, 0, 0}, {3, 0, 0}), 4), Control(StartExitMark)});
  // The search never looks behind its start: from 2, plain motion gives -1, because 2 and 3 carry
  // a nibble, 4 is a control and the plain line at 1 has been passed.
  struct Case {
    const char* name;
    FeatureTest test;
    int32_t from;
    int32_t found;
  };
  const Case cases[] = {
      {"marked or flag-4 motion", IsMarkedOrFlag4Motion, 0, 2},
      {"marked or flag-4 motion from 3", IsMarkedOrFlag4Motion, 3, 3},
      {"plain motion", IsPlainMotion, 0, 1},
      {"plain motion after it", IsPlainMotion, 2, -1},
      {"not a marked or flag-4 motion", IsNotMarkedOrFlag4Motion, 2, 4},
      {"not marked", IsNotMarked, 2, 3},
      {"control 20", IsControlWithCode(StartExitMark), 0, 4},
      {"control 25", IsControlWithCode(NextLevJmpStart), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPathReader r(&path_);
    ASSERT_TRUE(r.seek(c.from));
    EXPECT_EQ(FindFirstIndex(r, c.test), c.found);
    if (c.found >= 0) {
      EXPECT_EQ(r.index(), c.found);  // left on the element it found
      EXPECT_FALSE(r.at_end());
    } else {
      EXPECT_TRUE(r.at_end());
      // At its end the reader has wrapped to the first element, so the index alone cannot tell the
      // end from the start; at_end() has to be asked.
      EXPECT_EQ(r.index(), 0);
    }
  }
  int reads = 0;
  CountingReader done(&path_, &reads);
  while (!done.at_end()) done.next();
  // The test accepts any element, so -1 with no reads shows that the end is checked before an
  // element is fetched. Without that check the wrapped reader would offer element 0 as a match.
  EXPECT_EQ(FindFirstIndex(done, [](const CFeature&) { return true; }), -1);
  EXPECT_EQ(reads, 0);
}

TEST_F(ReaderAlgoTest, FindOverAReverseReaderSkipsInvertedElements) {
  CFeature inv = Line({0, 0, 0}, {1, 0, 0});
  inv.u.std_feat.state = kFeatInverted;
  Add({Line({5, 0, 0}, {0, 0, 0}), inv, inv});
  CPathReader src(&path_);
  CReverseReader r(src, true);
  // Read backwards the order is 2, 1, 0. Both inverted elements are passed over, and the result is
  // the index in the source path, not the third position in reading order.
  EXPECT_EQ(FindFirstIndex(r, IsNotInverted), 0);
}

TEST_F(ReaderAlgoTest, CopyStopsBeforeItsStopElementAndSkipsOthers) {
  CFeature dwell;
  MakeDwellFeature(0, 1.0, dwell);
  Add({Control(DummyFeature), Line({0, 0, 0}, {1, 0, 0}), dwell, Line({1, 0, 0}, {2, 0, 0}), Control(StartExitMark),
       Line({2, 0, 0}, {3, 0, 0})});
  // The decision function sees one element at a time and answers whether to copy, skip or stop. In
  // the first case the DummyFeature control at 0 is skipped while the StartExitMark control at 4
  // stops the copy. The stopping element is not copied and the reader stays on it, so a caller can
  // continue from there. No move here is marked, so the second case copies all six elements.
  struct Case {
    const char* name;
    CopyStep (*decide)(const CFeature&);
    int32_t from;
    std::vector<int32_t> copied_types;
    int32_t stopped_at;  // -1: ran to the end
  };
  const Case cases[] = {
      {"moves to a control", CopyMovesToControl, 0, {kFeatLine, kFeatDwell, kFeatLine}, 4},
      {"to a marked move", CopyToMarkedMotion, 0, {kFeatCTool, kFeatLine, kFeatDwell, kFeatLine, kFeatCTool, kFeatLine}, -1},
      {"moves only", CopyMovesOnly, 1, {kFeatLine, kFeatDwell, kFeatLine}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath out;
    ASSERT_TRUE(out.open(2, -1));
    CPathReader r(&path_);
    ASSERT_TRUE(r.seek(c.from));
    CopyFeaturesWhile(r, out, c.decide);
    std::vector<int32_t> types;
    CFeature f;
    for (int32_t i = 0; i < out.count(); ++i) {
      out.get(i, f);
      // The unary plus passes a plain value instead of a reference to the element's field.
      types.push_back(+f.type);
    }
    EXPECT_EQ(types, c.copied_types);
    if (c.stopped_at >= 0) {
      EXPECT_FALSE(r.at_end());
      EXPECT_EQ(r.index(), c.stopped_at);
    } else {
      EXPECT_TRUE(r.at_end());
    }
    out.close();
  }
}

TEST_F(ReaderAlgoTest, StampWriteNumbersElementsInReadingOrder) {
  for (int i = 0; i < 5; ++i) {
    CFeature f = Line({double(i), 0, 0}, {double(i), 1, 0});  // corners: the buffer merges none
    // The old slots run down from 77 to 73, so a stamp that failed to overwrite one could not pass
    // for the expected 10 to 14.
    f.u.std_feat.ref = GeoRef{77 - i, 3};
    path_.append(f);
  }
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  {
    // The output is examined only after this block has destroyed the buffer, so the test does not
    // depend on when the buffer hands its elements on.
    PathBuffer buf(&out, PathBufParams(1, 1, 1, xAccuracy, 2.6e-7));
    PathBuffer* bp = &buf;
    // The action gets the address of the buffer pointer, not the buffer, so bp must stay alive as
    // long as act is used.
    StampWriteAction act(IndexStampAction(CIndexIncStamper(10), -1, 0), &bp);
    CPathReader r(&path_);
    // Capturing act by reference keeps the advancing stamper in this object. If a copy were
    // advanced instead, the check for 15, which is 10 plus five elements, would read a stale
    // number.
    ForEachFeature(r, [&act](CFeature& f) { act(f); });
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(act.action.stamper.next(), 15);
  }
  ASSERT_EQ(out.count(), 5);
  CFeature f;
  for (int32_t i = 0; i < 5; ++i) {
    out.get(i, f);
    EXPECT_EQ(+f.u.std_feat.ref.slot, 10 + i);
    EXPECT_EQ(+f.u.std_feat.ref.type, 3);  // the type word is left alone
  }
  out.close();
}

TEST(IndexIncStamperTest, CloneGoesOnFromWhereItWasTaken) {
  CIndexIncStamper s(10);
  CFeature f;
  s(f, -1, 0);
  s(f, -1, 0);
  // Two stamps have used 10 and 11, so both objects now stand at 12. The caller owns the clone,
  // hence the unique_ptr.
  std::unique_ptr<CAttStamper> c(s.clone());
  (*c)(f, 0, 0);
  EXPECT_EQ(+f.u.std_feat.ref.slot, 12);
  (*c)(f, 0, 0);
  EXPECT_EQ(+f.u.std_feat.ref.slot, 13);
  s(f, 0, 0);
  EXPECT_EQ(+f.u.std_feat.ref.slot, 12);  // the original did not move with its clone
}

TEST(IndexStamperTest, CornerElementsTakeTheFirstSource) {
  CFeature f;
  f.u.std_feat.ref.slot = 77;
  f.u.std_feat.ref.type = 3;
  CIndexStamper idx;
  idx(f, 4, 9);  // a corner between sources 4 and 9
  EXPECT_EQ(+f.u.std_feat.ref.slot, 4);
  EXPECT_EQ(+f.u.std_feat.ref.type, 3);
  // The null stamper leaves a source reference copied from the source element as it was.
  CFeature g;
  g.u.std_feat.ref.slot = 12;
  g.u.std_feat.ref.type = 5;
  g.u.std_feat.attr = 0x21;
  // The temporary stamper is gone after this statement, so the clone has to stand on its own.
  std::unique_ptr<CAttStamper> n(CNullStamper().clone());
  (*n)(g, 1, 2);
  EXPECT_EQ(+g.u.std_feat.ref.slot, 12);
  EXPECT_EQ(+g.u.std_feat.ref.type, 5);
  EXPECT_EQ(+g.u.std_feat.attr, 0x21);
}

TEST_F(ReaderAlgoTest, SetLevelWritesMotionAtTheLevel) {
  // The line slopes from 5 to 6 and is both generated and vanished, so the test can tell that both
  // ends move to -2 and that both marks are reset on writing.
  CFeature gen = Line({0, 0, 5}, {1, 0, 6});
  gen.u.std_feat.generated = 1;
  gen.u.std_feat.state = kFeatVanished;
  Add({gen, Control(DummyFeature)});
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  {
    PathBuffer buf(&out, PathBufParams(1, 1, 1, xAccuracy, 2.6e-7));
    CPathReader r(&path_);
    ForEachFeature(r, SetLevelThenWrite(-2, buf));
  }
  ASSERT_EQ(out.count(), 2);
  CFeature f;
  out.get(0, f);
  EXPECT_EQ(f.start().z, -2);
  EXPECT_EQ(f.end().z, -2);
  EXPECT_EQ(+f.u.std_feat.state, kFeatValid);
  EXPECT_EQ(+f.u.std_feat.generated, 0);
  out.get(1, f);
  EXPECT_EQ(+f.type, kFeatCTool);
  out.close();
}

TEST_F(ReaderAlgoTest, EntryCodeComesFromControlsBeforeTheFirstMove) {
  Add({Control(EndJump), Control(NextShapeJmpStart), Line({0, 0, 0}, {1, 0, 0}), Control(ForceRetractCT)});
  // The code is the value passed in: DummyFeature gives way to the NextShapeJmpStart control,
  // whereas 5 is kept although the same controls are read. The control after the line plays no
  // part, since the scan stops on the move.
  struct Case {
    int32_t code, want;
  };
  for (const Case& c : {Case{DummyFeature, NextShapeJmpStart}, Case{5, 5}}) {
    CPathReader r(&path_);
    EXPECT_EQ(ScanEntryCode(r, c.code), c.want);
    EXPECT_EQ(r.index(), 2);  // stopped on the move
  }
}

TEST_F(ReaderAlgoTest, FlatRunsOpenOnFlatCutsAndCloseOnRapidsAndFlags) {
  // Runs hold the first and last path index and the height of the flat cut plus the 0.5 passed in.
  // In the first case the descent from 5 to 2 opens nothing, the flat line at 2 opens the run, and
  // the descent to 1 extends it, yet z stays 2 + 0.5 = 2.5. In the third case the line at 4 lies
  // between the spring controls and belongs to no run.
  struct Case {
    const char* name;
    std::vector<CFeature> elems;
    std::vector<FlatRunCollector::Run> runs;
  };
  const Case cases[] = {
      {"descent extends an open run but opens none",
       {Line({0, 0, 5}, {0, 0, 2}), Line({0, 0, 2}, {1, 0, 2}), Line({1, 0, 2}, {1, 0, 1})},
       {{1, 2, 2.5}}},
      {"a rapid splits two runs",
       {Line({0, 0, 2}, {1, 0, 2}), Move(kFeatRapid, {1, 0, 2}, {5, 0, 2}), Line({5, 0, 2}, {6, 0, 2}),
        Line({6, 0, 2}, {7, 0, 2})},
       {{0, 0, 2.5}, {2, 3, 2.5}}},
      {"an exit mark closes, a flag holds runs shut",
       {Line({0, 0, 1}, {1, 0, 1}), Control(StartExitMark), Line({1, 0, 1}, {2, 0, 1}), Control(SpringStartCT),
        Line({2, 0, 1}, {3, 0, 1}), Control(SpringEndCT), Line({3, 0, 0}, {4, 0, 0})},
       {{0, 0, 1.5}, {2, 2, 1.5}, {6, 6, 0.5}}},
      {"a flag still set at the end leaves the last run open",
       {Line({0, 0, 1}, {1, 0, 1}), Control(NextLevJmpStart)},
       {{0, 0, 1.5}}},
      {"a jump flag set at the end drops nothing already closed",
       {Line({0, 0, 1}, {1, 0, 1}), Control(NextLevJmpStart), Control(EndJump), Line({1, 0, 3}, {2, 0, 3}),
        Control(OverLapStartCT)},
       {{0, 0, 1.5}, {3, 3, 3.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share the fixture's path, so it is emptied to make the expected indices count from
    // 0.
    path_.clear();
    Add(c.elems);
    CPathReader r(&path_);
    const auto runs = CollectFlatRuns(r, 0.5);
    // A wrong number of runs ends the test here, before the loop indexes the expected list.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t k = 0; k < runs.size(); ++k) {
      EXPECT_EQ(runs[k].first, c.runs[k].first);
      EXPECT_EQ(runs[k].last, c.runs[k].last);
      EXPECT_DOUBLE_EQ(runs[k].z, c.runs[k].z);
    }
  }
}

}  // namespace

namespace {

using ReaderLoopTest = PathFixture;


CFeature WithSource(CFeature f, int32_t word) {
  f.u.std_feat.ref.slot = word;
  return f;
}

TEST_F(ReaderLoopTest, CountsFindsAndSearchesFromTheReadersStart) {
  CFeature marked = Line({2, 0, 0}, {3, 0, 0});
  marked.u.std_feat.generated = 1;
  CFeature markedArc = Arc({0, 0, 0}, 1, 0, 90, 1);
  markedArc.u.std_feat.generated = 1;
  Add({Control(48), WithSource(Line({0, 0, 4}, {1, 0, 5}), 30), markedArc, Control(48),
       WithSource(marked, -7), Control(49), WithSource(Line({3, 0, 0}, {3, 5, -1}), -7)});
  CPathReader r(&path_);
  // Parks the reader beyond both code 48 controls, at 0 and 3; the count of 2 shows that the
  // helper does not start from the current element.
  ASSERT_TRUE(r.seek(5));
  EXPECT_EQ(CountToolChanges(r, 48), 2);
  EXPECT_EQ(CountToolChanges(r, 49), 1);
  EXPECT_EQ(CountToolChanges(r, 50), 0);
  EXPECT_EQ(FindMarkedLine(r), 4);  // the marked arc before it is no LINE
  EXPECT_EQ(FindFeature(r, IsControlWithCode(49)), 5);
  EXPECT_EQ(FindFeature(r, IsControlWithCode(7)), -1);
  EXPECT_EQ(LowestSourceIndex(r), 4);  // first of the two -7 words; controls do not count
  double v = 0;
  // Coordinate 2 is z: the highest value, 5, is the end of element 1, and the lowest, -1, is the
  // end of element 6.
  ASSERT_TRUE(ExtremeCoord(r, 2, true, v));
  EXPECT_EQ(v, 5);
  ASSERT_TRUE(ExtremeCoord(r, 2, false, v));
  EXPECT_EQ(v, -1);
  EXPECT_EQ(ArgMaxCoord(r, 1), 6);
  EXPECT_EQ(ArgMinCoord(r, 2), 6);
  // The nearest point is taken in space, its distance measured in XY.
  EXPECT_EQ(ArgMinDistance(r, {3.2, 2, -0.4}), 6);
  // This point is the middle of element 1, which climbs from (0, 0, 4) to (1, 0, 5). The previous
  // one lies 0.2 from (3, 2, -0.4), two fifths of the way along element 6.
  EXPECT_EQ(ArgMinDistance(r, {0.5, 0, 4.5}), 1);

  // A range holding a single control has no motion to measure, so the coordinate search returns
  // false and the index searches return -1.
  CPathReader controls(&path_, 3, 3);
  EXPECT_FALSE(ExtremeCoord(controls, 0, true, v));
  EXPECT_EQ(ArgMaxCoord(controls, 0), -1);
  EXPECT_EQ(ArgMinDistance(controls, {0, 0, 0}), -1);
  EXPECT_EQ(LowestSourceIndex(controls), -1);
  EXPECT_EQ(FindMarkedLine(controls), -1);
}

TEST_F(ReaderLoopTest, CopiesByKindAndUpToAToolChange) {
  Add({Control(StartEntryCT), Line({0, 0, 0}, {1, 0, 0}), Control(48), Line({1, 0, 0}, {2, 0, 0}),
       Control(49), Line({2, 0, 0}, {3, 0, 0})});
  CPathReader r(&path_);
  CPath out;
  ASSERT_TRUE(out.open(2, -3));
  // Each copy is a closure over the same reader and output path, so the loop must clear the output
  // and place the reader before calling it.
  struct Case {
    const char* name;
    std::function<void()> copy;
    std::vector<int32_t> types;
    double shift;  // x moved by the action
  };
  const Case cases[] = {
      {"non-motion", [&] { CopyNonMotion(r, out); }, {kFeatCTool, kFeatCTool, kFeatCTool}, 0},
      {"up to code 49", [&] { CopyUntilToolChange(r, out, 49); },
       {kFeatCTool, kFeatLine, kFeatCTool, kFeatLine}, 0},
      {"up to code 49, moved", [&] { CopyUntilToolChange(r, out, 49, [](CFeature& f) { f.translate({10, 0, 0}); }); },
       {kFeatCTool, kFeatLine, kFeatCTool, kFeatLine}, 10},
      {"up to a code that never comes", [&] { CopyUntilToolChange(r, out, 77); },
       {kFeatCTool, kFeatLine, kFeatCTool, kFeatLine, kFeatCTool, kFeatLine}, 0},
      {"while not a tool change 48", [&] { CopyWhile(r, out, [](const CFeature& f) { return !IsControlWithCode(48)(f); }); },
       {kFeatCTool, kFeatLine}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out.clear();
    // Starting at element 3 must make no difference: the expected copies still begin with the
    // control at 0. The control that ends a copy is not written.
    ASSERT_TRUE(r.seek(3));
    c.copy();
    const auto got = PathElements(out);
    ASSERT_EQ(got.size(), c.types.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(+got[k].type, c.types[k]);
      // Controls and lines alternate in the output, so lines sit at 1, 3 and 5, and the integer
      // division gives their x starts 0, 1 and 2 before the shift.
      if (got[k].type == kFeatLine) EXPECT_EQ(got[k].start().x, double(k / 2) + c.shift);
    }
  }
  out.close();
}

TEST_F(ReaderLoopTest, ApplyAppendsOrPutsBack) {
  Add({Line({0, 0, 0}, {1, 0, 0}), Control(48), Line({1, 0, 0}, {2, 0, 0})});
  CPathReader r(&path_);
  CPath out;
  ASSERT_TRUE(out.open(2, -3));
  // Raises motion by 1 and leaves controls alone, so an element's z tells how often the action
  // reached it.
  const FeatureAction lift = [](CFeature& f) {
    if (IsPathMotionType(f.type)) f.offset_coord(2, 1);
  };
  ApplyAndAppend(r, lift, out);
  ASSERT_EQ(out.count(), 3);
  CFeature f;
  out.get(2, f);
  EXPECT_EQ(f.end().z, 1);
  path_.get(2, f);
  EXPECT_EQ(f.end().z, 0);  // the source is untouched
  // Only the line starting at x = 1 passes the condition and goes to height 1. The unconditional
  // pass that follows lifts both lines, which leaves them at 1 and 2.
  ApplyIfAndPut(r, [](const CFeature& e) { return e.start().x > 0.5; }, lift, path_);
  path_.get(0, f);
  EXPECT_EQ(f.end().z, 0);
  path_.get(2, f);
  EXPECT_EQ(f.end().z, 1);
  ApplyAndPut(r, lift, path_);
  path_.get(0, f);
  EXPECT_EQ(f.end().z, 1);
  path_.get(2, f);
  EXPECT_EQ(f.end().z, 2);
  out.close();
}

TEST_F(ReaderLoopTest, RampDescendsAClosedSquareByItsLength) {
  Add({Line({0, 0, 0}, {1, 0, 0}), Control(4), Line({1, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {0, 1, 0}),
       Line({0, 1, 0}, {0, 0, 0})});
  CPathReader r(&path_);
  CPath out;
  ASSERT_TRUE(out.open(2, -3));
  // The arguments are the starting height and the drop per unit of length; the return value is the
  // height reached at the end. Each side of length 1 drops 0.5, and the control between the sides
  // adds no length.
  EXPECT_NEAR(RampFeatures(r, 0, 0.5, out), -2, 1e-12);  // drop 2 over a length of 4
  const auto got = PathElements(out);
  ASSERT_EQ(got.size(), 5u);
  // The second entry only holds the control's place and is not compared. The control also leaves z
  // unchanged, so the next line must start at the -0.5 where the line before it ended.
  const double ends[] = {-0.5, -0.5, -1, -1.5, -2};
  double z = 0;
  for (size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE(k);
    if (got[k].type == kFeatCTool) continue;
    EXPECT_NEAR(got[k].start().z, z, 1e-12);
    EXPECT_NEAR(got[k].end().z, ends[k], 1e-12);
    z = ends[k];
  }
  out.close();
}

}  // namespace
