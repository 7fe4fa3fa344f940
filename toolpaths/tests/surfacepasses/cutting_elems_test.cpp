// The search for the next element that really cuts, and the run fit that names its element after
// the element the search finds.
#include "toolpaths/surfacepasses/cutting_elems.h"

#include <gtest/gtest.h>

#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "toolpaths/surfacepasses/cut_envelope.h"

namespace {

// Puts the face number in the ref's slot, where the run fit test expects FeatureFace to find it;
// face 0 serves the tests that don't look at faces.
CFeature El(int32_t type, TPt3d s, TPt3d e, int32_t attr, int32_t face = 0) {
  CFeature f;
  f.set_type(type);
  f.set_start(s);
  f.set_end(e);
  f.u.std_feat.attr = attr;
  f.ref()->slot = face;
  return f;
}

// Keeps a path open for the life of the object. The tests declare it before the readers that point
// into it, so it is destroyed, and the path closed, after them.
class PathOf {
 public:
  // An empty list is allowed and leaves an open path with no elements.
  explicit PathOf(const std::vector<CFeature>& els) {
    path_.open(2, -1);
    for (const CFeature& f : els) path_.append(f);
  }
  ~PathOf() { path_.close(); }
  CPath* get() { return &path_; }
  CPath& path() { return path_; }

 private:
  CPath path_;
};

TEST(CuttingElems, TheKindAndBitElevenDecide) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t attr;
    bool cuts;
  };
  // Bit 11 is 0x800. 0x7FF sets every bit below it and 0xF7FF every other bit of the low sixteen,
  // so both cut; -1 sets all bits, bit 11 among them, so an element never given attributes does
  // not.
  const Case cases[] = {
      {"line, bit 11 clear", kFeatLine, 0x7FF, true},
      {"line, never given attributes", kFeatLine, -1, false},
      {"line, bit 11 alone", kFeatLine, 0x800, false},
      {"rapid, bit 11 clear", kFeatRapid, 0, true},
      {"arc thread, the highest positional kind", kFeatArcThread, 0x100, true},
      {"spline with tool axis", kFeatSplineIJK, 0xF7FF, true},
      {"dwell moves nothing", kFeatDwell, 0, false},
      {"tool change", kFeatCTool, 0, false},
      {"marker", kFeatMarker, 0, false},
      {"axis move", kFeatAxisMove, 0, false},
      {"negative kind", -1, 0, false},
      {"kind above the table", 45, 0, false},
  };
  for (const Case& c : cases) {
    const CFeature f = El(c.type, {0, 0, 0}, {1, 0, 0}, c.attr);
    EXPECT_EQ(IsCuttingElem{}(f), c.cuts) << c.name;
    // A long move in x: beyond any small tolerance exactly when it cuts.
    EXPECT_EQ((IsCuttingElemBeyond{0.1}(f)), c.cuts) << c.name;
  }
}

TEST(CuttingElems, BeyondComparesEachCoordinateWithTheTolerance) {
  struct Case {
    const char* name;
    CFeature f;
    double tolerance;
    bool passes;
  };
  // Start and end coincide, so every coordinate difference is 0 although the tool travels right
  // round the circle.
  CFeature circle = El(kFeatCircle, {1, 0, 0}, {1, 0, 0}, 0);
  circle.u.std_feat.feat_type.acircle.radius = 1;
  // The comparison is strict and made per coordinate, not on length: the diagonal of 0.09 in x, y
  // and z is about 0.156 long yet fails at 0.1. For the same reason a difference of 0 fails at
  // tolerance 0 but passes at -1.
  const Case cases[] = {
      {"each difference equal to the tolerance", El(kFeatLine, {0, 0, 0}, {0.1, 0.1, 0.1}, 0), 0.1, false},
      {"z just beyond", El(kFeatLine, {0, 0, 0}, {0, 0, 0.1001}, 0), 0.1, true},
      {"y beyond backwards", El(kFeatLine, {0, 0.5, 0}, {0, 0.3, 0}, 0), 0.1, true},
      {"a diagonal longer than the tolerance, each coordinate within", El(kFeatLine, {0, 0, 0}, {0.09, 0.09, 0.09}, 0),
       0.1, false},
      {"a full circle, ends meeting", circle, 0.1, false},
      {"tolerance 0, any difference", El(kFeatLine, {0, 0, 0}, {1e-12, 0, 0}, 0), 0, true},
      {"tolerance 0, no difference", El(kFeatLine, {2, 2, 2}, {2, 2, 2}, 0), 0, false},
      {"a negative tolerance, no difference", El(kFeatLine, {2, 2, 2}, {2, 2, 2}, 0), -1, true},
      {"long but marked", El(kFeatLine, {0, 0, 0}, {5, 0, 0}, 0x800), 0.1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCuttingElemBeyond{c.tolerance}(c.f), c.passes) << c.name;
}

TEST(CuttingElems, TheSearchStopsOnTheFirstElementThatPasses) {
  PathOf p({El(kFeatCTool, {}, {}, 0), El(kFeatDwell, {}, {}, 0), El(kFeatLine, {0, 0, 0}, {1, 2, 3}, 0),
            El(kFeatLine, {1, 2, 3}, {4, 2, 3}, 0)});
  CPathReader r(p.get());
  CFeature buf;
  EXPECT_EQ(FindNextElem(r, IsCuttingElem{}, buf), 2);
  // The reader is left standing on the element found, not past it, so the caller has to step
  // before searching for another.
  EXPECT_FALSE(r.at_end());
  EXPECT_EQ(r.index(), 2);
  EXPECT_EQ(int32_t(buf.type), kFeatLine);
  EXPECT_EQ(buf.end().z, 3);
  // Asked again it stays where it stands; once moved on it finds the next one.
  EXPECT_EQ(FindNextElem(r, IsCuttingElem{}, buf), 2);
  r.next();
  EXPECT_EQ(FindNextElem(r, IsCuttingElemBeyond{0.1}, buf), 3);
  EXPECT_EQ(buf.end().x, 4);

  // The element under the reader is tested before any step, so a match at index 0 is not skipped.
  PathOf first({El(kFeatRapid, {0, 0, 0}, {0, 0, 1}, 0), El(kFeatLine, {0, 0, 1}, {1, 0, 1}, 0)});
  CPathReader r0(first.get());
  EXPECT_EQ(FindNextElem(r0, IsCuttingElem{}, buf), 0);
  EXPECT_EQ(r0.index(), 0);
  EXPECT_EQ(int32_t(buf.type), kFeatRapid);
}

TEST(CuttingElems, ARangeIsSearchedFromItsFirstElementWithThePathsIndexes) {
  PathOf p({El(kFeatLine, {0, 0, 0}, {1, 0, 0}, 0), El(kFeatLine, {1, 0, 0}, {1, 0, 0.01}, 0),
            El(kFeatLine, {1, 0, 0.01}, {1, 5, 0.01}, 0), El(kFeatLine, {1, 5, 0.01}, {9, 5, 0.01}, 0)});
  // The reader covers elements 1 and 2. Element 0 would pass but lies outside, element 1 moves
  // only 0.01 in z, and element 2 moves 5 in y. The result is 2, its index in the path; counted
  // from the start of the range it would be 1.
  CPathReader r(p.get(), 1, 2);
  CFeature buf;
  EXPECT_EQ(FindNextElem(r, IsCuttingElemBeyond{0.1}, buf), 2);
  // The range ends before the last long line: nothing beyond it is read.
  CPathReader shortRange(p.get(), 1, 1);
  EXPECT_EQ(FindNextElem(shortRange, IsCuttingElemBeyond{0.1}, buf), -1);
  EXPECT_TRUE(shortRange.at_end());
  // The buffer holds element 1, the last one read; had element 2 been read, y would be 5.
  EXPECT_EQ(buf.end().z, 0.01);
  EXPECT_EQ(buf.end().y, 0);
}

TEST(CuttingElems, NothingPassingLeavesTheReaderAtItsEndAndTheLastElementInTheBuffer) {
  // Each element fails for its own reason: -1 has bit 11 set, a dwell is not a cutting kind, and
  // 0x900 is 0x800 + 0x100, so bit 11 is set there too.
  PathOf p({El(kFeatLine, {0, 0, 0}, {1, 0, 0}, -1), El(kFeatDwell, {}, {}, 0),
            El(kFeatLine, {1, 0, 0}, {7, 0, 0}, 0x900)});
  CPathReader r(p.get());
  CFeature buf;
  EXPECT_EQ(FindNextElem(r, IsCuttingElem{}, buf), -1);
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(int32_t(buf.type), kFeatLine);
  EXPECT_EQ(buf.end().x, 7);
  EXPECT_EQ(FeatureAttr(buf), 0x900u);
  // Run again on that reader: -1 at once, the buffer as it was.
  buf = El(kFeatRapid, {}, {3, 3, 3}, 0);
  EXPECT_EQ(FindNextElem(r, IsCuttingElemBeyond{0}, buf), -1);
  EXPECT_EQ(int32_t(buf.type), kFeatRapid);
  EXPECT_EQ(buf.end().x, 3);

  PathOf empty({});
  CPathReader e(empty.get());
  // With no element to read, the buffer still holds the rapid put there earlier.
  EXPECT_EQ(FindNextElem(e, IsCuttingElem{}, buf), -1);
  EXPECT_EQ(int32_t(buf.type), kFeatRapid);
}

// A run of straight pieces along x is fitted into one LINE from its first start to its last end;
// the face and attribute word it carries are those of the element the searches find.
TEST(CuttingElems, TheFittedRunTakesFaceAndAttributesFromTheElementFound) {
  constexpr double kTol = 0.01;  // beyond: more than 0.1 in some coordinate
  struct Case {
    const char* name;
    // Each piece has its own face and attribute word, so the result shows which piece was picked.
    std::vector<CFeature> run;
    int32_t face;
    uint32_t attr;
  };
  // The choice falls through three steps: first a long unmarked piece, then any unmarked piece,
  // then the last piece. In the first case piece 1 is unmarked but moves only 0.05, so piece 2,
  // moving 0.45, wins over the equally long enough piece 3. In the third case 0x901 and 0x902 both
  // contain 0x800, so neither search finds anything and the last piece supplies the values.
  const Case cases[] = {
      {"the first long unmarked piece",
       {El(kFeatLine, {0, 0, 0}, {0.05, 0, 0}, 0x101, 1), El(kFeatLine, {0.05, 0, 0}, {0.5, 0, 0}, 0x102, 2),
        El(kFeatLine, {0.5, 0, 0}, {1, 0, 0}, 0x103, 3)},
       2, 0x102},
      {"no long piece: the first unmarked one",
       {El(kFeatLine, {0, 0, 0}, {0.05, 0, 0}, 0x901, 1), El(kFeatLine, {0.05, 0, 0}, {0.1, 0, 0}, 0x102, 2),
        El(kFeatLine, {0.1, 0, 0}, {0.15, 0, 0}, 0x103, 3)},
       2, 0x102},
      {"every piece marked: the last one",
       {El(kFeatLine, {0, 0, 0}, {0.5, 0, 0}, 0x901, 1), El(kFeatLine, {0.5, 0, 0}, {1, 0, 0}, 0x902, 2)},
       2, 0x902},
      {"a long piece marked, a short one not: the short one",
       {El(kFeatLine, {0, 0, 0}, {0.9, 0, 0}, 0x901, 1), El(kFeatLine, {0.9, 0, 0}, {0.95, 0, 0}, 0x102, 2)},
       2, 0x102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathOf p(c.run);
    CFeature out;
    // A failed fit ends the whole test here, since the checks below read the fitted element.
    ASSERT_TRUE(FitRunCurve(p.path(), 0, kTol, out));
    EXPECT_EQ(int32_t(out.type), kFeatLine);
    EXPECT_EQ(FeatureFace(out), c.face);
    EXPECT_EQ(FeatureAttr(out), c.attr);
    // The ends belong to the whole run, not to the piece found: in the first case that piece spans
    // 0.05 to 0.5, while the fitted line runs from 0 to 1.
    EXPECT_EQ(out.start().x, 0);
    EXPECT_EQ(out.end().x, c.run.back().end().x);
  }
}

}  // namespace
