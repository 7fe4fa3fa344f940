// Copies of selected geometry between workgroups and through the application clipboard: the
// copies' joins, the clipboard's blocks byte for byte, and what a paste refuses.
#include "exchange/clipboard/geo_clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/tests/support/export_part_test.h"
#include "geometry/annotation_list.h"
#include "geometry/attr_lists.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "services/clipboard_stamp.h"
#include "services/progress.h"

namespace {

// The clipboard is closed again before returning, so the caller can go on to copy, paste or open
// it itself.
std::vector<uint8_t> ClipBlock(const char* format) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(OpenClipboard());
  GetClipboardData(RegisterClipboardFormat(format), out);
  CloseClipboard();
  return out;
}

// Replaces one block and leaves the other formats of a copy in place, which lets a test damage a
// single table. A failed assertion leaves this helper alone; the calling test runs on.
void PutClipBlock(const char* format, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(OpenClipboard());
  PutPrivateClipboard(bytes.data(), format, bytes.size());
  CloseClipboard();
}

// A null handle and a handle to nothing both give an empty vector, so a table without storage
// compares equal to an empty block.
std::vector<uint8_t> HandleBytes(Handle h) {
  if (!h || !*h) return {};
  return std::vector<uint8_t>(*h, *h + GetHandleSize(h));
}

// A slot that cannot be read is reported as a failure with its name, and the test goes on with a
// zeroed record.
trPoint Point(int32_t slot) {
  trPoint p{};
  EXPECT_TRUE(GetPointRecord(slot, false, p)) << "P" << slot;
  return p;
}
trLine Line(int32_t slot) {
  trLine l{};
  EXPECT_TRUE(GetLineRecord(slot, false, l)) << "L" << slot;
  return l;
}
trCurve Curve(int32_t slot) {
  trCurve c{};
  EXPECT_TRUE(GetCurveRecord(slot, c)) << "B" << slot;
  return c;
}

GeoRef P(int32_t s) { return MakeGeoRef(s, kGeoPoint); }
GeoRef L(int32_t s) { return MakeGeoRef(s, kGeoLine); }
GeoRef B(int32_t s) { return MakeGeoRef(s, kGeoCurve); }

// Sorted by type and then slot, so comparisons do not depend on the order of selection. Expected
// lists have to be written in the same order: points, lines, curves.
std::vector<GeoRef> Selected() {
  std::vector<GeoRef> out;
  GetGeoSelectList().CollectAll(out);
  std::sort(out.begin(), out.end(), [](const GeoRef& a, const GeoRef& b) {
    return a.type != b.type ? a.type < b.type : a.slot < b.slot;
  });
  return out;
}

// The selection, the hooks and the clipboard outlive a single test, so they are cleared both
// before and after each one.
class GeoClipboard : public ExportPartTest {
 protected:
  void SetUp() override {
    StartPart("clip.ekvx");
    ResetClipboard();
    SetGeoClipboardHooks({});
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    SetGeoClipboardHooks({});
    ResetClipboard();
    // One test poses as another instance by setting a token of its own. Dropping it and making a
    // new one lets the next test's copies count as this instance's again.
    SetClipboardInstanceTokenForTest(nullptr);
    MakeClipboardInstanceToken();
    ExportPartTest::TearDown();
  }

  // Slots start at 1, and those that hold no valid entity are passed over, so the result is a
  // number of entities and not of slots.
  static int32_t Live(int32_t type) {
    int32_t n = 0;
    for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s) n += IsValidGeo(MakeGeoRef(s, type)) ? 1 : 0;
    return n;
  }

  // P1 - L1 - P2 - L2 - P3 in the current workgroup, joined; then a curve B1 from P4 to P5 with
  // its parameter range 0.25 to 0.75, joined at both ends.
  void MakeChainAndCurve() {
    const double chain[9] = {0, 0, 0, 10, 0, 0, 10, 5, 0};
    ASSERT_TRUE(AddPolylineToWG(chain, 3, 0, 0));
    ASSERT_EQ(Live(kGeoPoint), 3);
    ASSERT_EQ(Live(kGeoLine), 2);
    StoredSpline s;
    // Degree 2 with threefold knots at 0 and 1 makes the curve start and end on its outer control
    // points, (20, 0, 0) and (30, 0, 0), where P4 and P5 are placed below.
    s.degree = 2;
    s.knots = {{0, 3}, {1, 3}};
    s.ctrl = {{20, 0, 0, 1}, {25, 5, 0, 1}, {30, 0, 0, 1}};
    const int32_t c = CreateCurve(wg_, s);
    ASSERT_EQ(c, 1);
    for (int end = 0; end < 2; ++end) {
      trPoint p{};
      p.x = end ? 30 : 20;
      // Both references name the curve: a point that joins a single entity holds it twice. The
      // chain has taken slots 1 to 3, hence 4 and 5 here.
      InitPointRec(p, 1, 4, B(c), B(c));
      ASSERT_EQ(AddPointToWG(wg_, p), 4 + end);
    }
    // The curve can name its end points only after they have slots, so its record is completed
    // last. The range 0.25 to 0.75 differs from the full 0 to 1, which lets the tests tell a kept
    // range from a reset one.
    trCurve rec = Curve(c);
    rec.join1 = P(4);
    rec.join2 = P(5);
    rec.joined = 1;
    rec.t0 = 0.25;
    rec.t1 = 0.75;
    ASSERT_TRUE(PutCurveRecord(c, rec));
  }

  // A new workgroup made current.
  int16_t FreshWorkgroup() {
    int16_t index = 0;
    const int16_t wg = NewWorkgroup(&index);
    EXPECT_GT(wg, 0);
    EXPECT_TRUE(SetCurWG(wg));
    // The helpers that build and read geometry use wg_, so it has to follow the current workgroup.
    wg_ = wg;
    return wg;
  }

  // Replaces the selection. The order of refs matters, because copies are made in that order and
  // so get their slots by it.
  static void Select(const std::vector<GeoRef>& refs) {
    GetGeoSelectList().Clear(false);
    for (const GeoRef& r : refs) ASSERT_TRUE(GetGeoSelectList().Add(r, false));
  }
};

TEST_F(GeoClipboard, DuplicateInPlaceJoinsTheCopiesToEachOtherAndSelectsOnlyThem) {
  MakeChainAndCurve();
  Select({P(1), P(2), P(3), L(1), L(2), B(1), P(4), P(5)});
  CopySelectedGeometry(wg_, wg_, false, false, false, true);

  // Five points, two lines and one curve, each now there twice.
  ASSERT_EQ(Live(kGeoPoint), 10);
  ASSERT_EQ(Live(kGeoLine), 4);
  ASSERT_EQ(Live(kGeoCurve), 2);
  // Copies take the lowest free slots in selection order: P6 P7 P8, L3 L4, B2, P9 P10.
  EXPECT_EQ(Selected(), (std::vector<GeoRef>{P(6), P(7), P(8), P(9), P(10), L(3), L(4), B(2)}));
  for (int32_t s : {1, 2, 3, 4, 5}) EXPECT_EQ(Point(s).selected, 0) << s;

  // The copies join each other exactly as the originals do.
  const int32_t pointOf[6] = {0, 6, 7, 8, 9, 10};
  // pointOf takes an original point's slot to its copy's slot, and line copies sit two slots on.
  // L1 runs from P1 to P2, so L3 must run from P6 to P7.
  for (int32_t s = 1; s <= 2; ++s) {
    const trLine a = Line(s), b = Line(s + 2);
    EXPECT_EQ(+b.joined, 1);
    EXPECT_EQ(b.join1, P(pointOf[a.join1.slot]));
    EXPECT_EQ(b.join2, P(pointOf[a.join2.slot]));
    EXPECT_EQ(std::memcmp(a.start, b.start, sizeof a.start), 0);
    EXPECT_EQ(std::memcmp(a.end, b.end, sizeof a.end), 0);
  }
  for (int32_t s = 1; s <= 3; ++s) {
    const trPoint a = Point(s), b = Point(pointOf[s]);
    EXPECT_EQ(+b.joined, 1);
    // P1 names L1 twice, so its copy names L3 twice; P2 names L1 and L2, so its copy names L3 and
    // L4.
    EXPECT_EQ(b.ref1, L(a.ref1.slot + 2));
    EXPECT_EQ(b.ref2, L(a.ref2.slot + 2));
    EXPECT_EQ(+a.x, +b.x);
    EXPECT_EQ(+a.y, +b.y);
  }
  const trCurve c = Curve(2);
  EXPECT_EQ(+c.joined, 1);
  EXPECT_EQ(c.join1, P(9));
  EXPECT_EQ(c.join2, P(10));
  EXPECT_EQ(+c.t0, 0.25);  // joined at both ends: its range stays
  EXPECT_EQ(+c.t1, 0.75);
  EXPECT_EQ(Point(9).ref1, B(2));
  // The copy's spline is loaded through its own slot, which shows that control points and knots
  // came along and not just the record.
  StoredSpline a, b;
  ASSERT_TRUE(LoadCurveData(wg_, 1, a));
  ASSERT_TRUE(LoadCurveData(wg_, 2, b));
  ASSERT_EQ(b.ctrl.size(), 3u);
  EXPECT_EQ(b.ctrl[1].x, 25);
  EXPECT_EQ(b.knots.size(), a.knots.size());
  // The originals are untouched.
  EXPECT_EQ(Line(1).join1, P(1));
  EXPECT_EQ(Point(2).ref2, L(2));
}

// A long copy moves its progress bar as it goes: every 50 entries within the first half, which
// it gives to the copying; the bar never runs back.
std::vector<double> gBar;

TEST_F(GeoClipboard, ALongCopyMovesTheBarEveryFiftyEntriesWithinItsHalf) {
  InstallUtilityHooks();
  ProgressDisplayHooks display;
  // Negative fractions are no bar position and are left out, as they would upset the sorted check
  // below.
  display.showProgress = [](double fraction, const char*) {
    if (fraction >= 0) gBar.push_back(fraction);
  };
  SetProgressDisplayHooks(display);
  // gBar lives outside the test, so values from an earlier run in the same process would still be
  // in it.
  gBar.clear();
  std::vector<GeoRef> points;
  for (int i = 0; i < 120; ++i) {
    trPoint p{};
    p.x = i;
    InitPointRec(p, 1, 0, kNoGeoRef, kNoGeoRef);
    const int32_t slot = AddPointToWG(wg_, p);
    ASSERT_GT(slot, 0);
    points.push_back(P(slot));
  }
  Select(points);
  CopySelectedGeometry(wg_, wg_, false, false, false, true);
  SetProgressDisplayHooks(ProgressDisplayHooks{});
  EXPECT_EQ(Live(kGeoPoint), 240);
  // With 120 entries the bar is due after 50 and after 100, at 0.5 * 50 / 120, about 0.208, and
  // 0.5 * 100 / 120, about 0.417. Other positions may be reported as well; these two must be among
  // them.
  const auto near = [&](double want) {
    return std::any_of(gBar.begin(), gBar.end(), [&](double f) { return std::fabs(f - want) < 1e-9; });
  };
  EXPECT_TRUE(near(0.5 * 50 / 120)) << "after 50 entries";
  EXPECT_TRUE(near(0.5 * 100 / 120)) << "after 100 entries";
  EXPECT_TRUE(std::is_sorted(gBar.begin(), gBar.end()));
  for (double f : gBar) EXPECT_LE(f, 1.0);
}

TEST_F(GeoClipboard, CopiesKeepTheirOwnSpreadsheetFlagsAndTheConstructionStateIsRestored) {
  MakeChainAndCurve();
  trLine driven = Line(2);
  driven.sheet = 2;  // a line the shape spreadsheet drives
  ASSERT_TRUE(PutLineRecord(2, false, driven));
  ASSERT_FALSE(GetSheetLinkMode());
  // The driven line comes first on purpose: its copy is made before the point's, so a flag left
  // standing after the line would show up on P6.
  Select({L(2), P(1)});
  CopySelectedGeometry(wg_, wg_, false, false, false, true);
  EXPECT_EQ(+Line(3).sheet, 2);
  EXPECT_EQ(+Point(6).sheet, 0);  // made after the driven line, still a plain point
  EXPECT_FALSE(GetSheetLinkMode());
}

TEST_F(GeoClipboard, LinksFollowOnlyWhatWasCopied) {
  // One selection and the joins its copies should have; a middleJoined of -1 means that P2 was not
  // selected and its copy is not looked at.
  struct Case {
    const char* what;
    std::vector<GeoRef> selection;
    bool keepLinks;
    // Of the copies, by selection order: line L3's two ends and the middle point's state.
    GeoRef lineStart, lineEnd;
    int32_t middleJoined;
    GeoRef middleRef1, middleRef2;
  };
  const Case cases[] = {
      // A line without its end points: none at both ends, not connected.
      {"line alone", {L(1)}, false, kNoGeoRef, kNoGeoRef, -1, {}, {}},
      // P2 joins L1 and L2; only L1 is copied: unconnected without keep-links, and the line's
      // end on it gets none. P1 joins L1 alone (both references): it stays connected.
      {"one of two", {P(1), P(2), L(1)}, false, P(6), kNoGeoRef, 0, kNoGeoRef, kNoGeoRef},
      // With keep-links the copy of L1 takes both of P2's references and P2 stays a join.
      {"keep links", {P(1), P(2), L(1)}, true, P(6), P(7), 1, L(3), L(3)},
      // Both of P2's entities copied: it keeps both, redirected.
      {"both", {P(2), L(1), L(2)}, false, kNoGeoRef, P(6), 1, L(3), L(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets an empty workgroup, so the originals again take P1 to P5, L1, L2 and B1, and
    // the slots named in the table hold for every case.
    FreshWorkgroup();
    MakeChainAndCurve();
    Select(c.selection);
    CopySelectedGeometry(wg_, wg_, false, c.keepLinks, false, true);
    const trLine l = Line(3);
    EXPECT_EQ(l.join1, c.lineStart);
    EXPECT_EQ(l.join2, c.lineEnd);
    // A line counts as joined when both of its ends have a point; one end alone, as in the second
    // case, leaves it unjoined.
    EXPECT_EQ(+l.joined, c.lineStart != kNoGeoRef && c.lineEnd != kNoGeoRef ? 1 : 0);
    if (c.middleJoined >= 0) {
      // The copy of P2 is P7 (after P1's copy) or P6 (when it is the first point).
      const int32_t slot = c.selection[0] == P(2) ? 6 : 7;
      const trPoint m = Point(slot);
      EXPECT_EQ(+m.joined, c.middleJoined);
      EXPECT_EQ(m.ref1, c.middleRef1);
      EXPECT_EQ(m.ref2, c.middleRef2);
    }
    if (c.selection[0] == P(1)) {
      const trPoint first = Point(6);
      EXPECT_EQ(+first.joined, 1);
      EXPECT_EQ(first.ref1, L(3));
      EXPECT_EQ(first.ref2, L(3));
    }
  }
}

// ---- Through the clipboard ---------------------------------------------------------------------

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  // The sum wraps at 256: seed 3 gives 3, 10, 17 and so on. As 7 is odd, no value comes back
  // within 256 bytes, so a block shifted by a few bytes cannot compare equal, and different seeds
  // keep the dimension and the text apart.
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
  return v;
}

// Starts from a workgroup holding the chain, the curve, one dimension and one text. The records
// are byte patterns, so a byte lost or moved on the way through the clipboard shows.
class GeoClipboardCopy : public GeoClipboard {
 protected:
  void SetUp() override {
    GeoClipboard::SetUp();
    MakeChainAndCurve();
    AnnotationList* list = GetWGAnnotations(wg_);
    ASSERT_NE(list, nullptr);
    dim_ = Pattern(kDimensionRecSize, 3);
    text_ = Pattern(kTextRecSize, 9);
    // The characters are handed over separately as "Hello", so their field in the record holds
    // zeros instead of pattern bytes.
    std::memset(text_.data() + kTextCharsFieldOffset, 0, kTextCharsFieldSize);
    ASSERT_EQ(list->AddDimension(dim_.data()), 0);
    ASSERT_EQ(list->AddText(text_.data(), "Hello"), 0);
    // FreshWorkgroup moves wg_ on, so the workgroup that holds the originals is remembered here.
    source_ = wg_;
  }
  void SelectAll() {
    // Ten entries: five points, two lines, a curve, a dimension and a text. The curve stands
    // before its end points, so its joins must be resolved whatever the order.
    Select({P(1), P(2), P(3), L(1), L(2), B(1), P(4), P(5), MakeGeoRef(1, kGeoDimension),
            MakeGeoRef(1, kGeoText)});
  }
  std::vector<uint8_t> dim_, text_;
  int16_t source_ = 0;
};

TEST_F(GeoClipboardCopy, CopyPutsWorkgroupZeroOnTheClipboardByteForByte) {
  SelectAll();
  CopyGeoToClipboard();
  EXPECT_EQ(Selected().size(), 10u);  // a copy to the clipboard leaves the selection
  EXPECT_EQ(GetCurWG(), source_);

  // The copy leaves its working set in workgroup 0, which serves as the reference for the blocks:
  // whatever is stored there must be on the clipboard in the same bytes.
  const WGRec* zero = GetWGRec(0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(+zero->displayState, 3);
  uint8_t stored[kWGRecSize];
  EncodeWGRec(*zero, stored);
  EXPECT_EQ(ClipBlock("MARSK_GEO_WG"), std::vector<uint8_t>(stored, stored + kWGRecSize));
  const std::vector<uint8_t> wg = ClipBlock("MARSK_GEO_WG");
  ASSERT_EQ(wg.size(), 149u);
  EXPECT_EQ(wg[2], 3);  // the state value, little-endian at byte 2
  struct Table {
    const char* format;
    Handle h;
  };
  const Table tables[] = {{"MARSK_GEO_POINTS", zero->points},
                          {"MARSK_GEO_LINES", zero->lines},
                          {"MARSK_GEO_CIRCLES", zero->circles},
                          {"MARSK_GEO_CURVES", zero->curves},
                          {"MARSK_GEO_CURVEDATA", zero->curveData}};
  for (const Table& t : tables) {
    SCOPED_TRACE(t.format);
    const std::vector<uint8_t> block = ClipBlock(t.format);
    // Checked on its own, since an empty block would also equal the bytes of an empty handle. It
    // holds for the circles too, although none was copied.
    EXPECT_FALSE(block.empty());
    EXPECT_EQ(block, HandleBytes(t.h));
  }
  // The copies in workgroup 0: five points, two lines and a curve, at its lowest slots.
  EXPECT_EQ(ClipBlock("MARSK_GEO_POINTS").size() % kPointRecSize, 0u);
  trPoint p;
  // A record's place in the block is its slot, counted from 0, so P2 begins two records in. It is
  // the chain's corner at x = 10, between both lines.
  DecodePoint(ClipBlock("MARSK_GEO_POINTS").data() + 2 * kPointRecSize, p);
  EXPECT_EQ(+p.x, 10);
  EXPECT_EQ(p.ref1, L(1));
  EXPECT_EQ(p.ref2, L(2));
  trCurve c;
  // B1 is one record in, after the record of slot 0.
  DecodeCurve(ClipBlock("MARSK_GEO_CURVES").data() + kCurveRecSize, c);
  EXPECT_EQ(+c.ctrlCount, 3);
  EXPECT_EQ(c.join2, P(5));

  EXPECT_EQ(ClipBlock("MARSK_GEO_DIM_ANNOT"), dim_);
  EXPECT_EQ(ClipBlock("MARSK_GEO_TEXT_ANNOT"), text_);
  const std::vector<uint8_t> chars = ClipBlock("MARSK_GEO_TEXT_ANNOT_BUFF_0");
  EXPECT_EQ(std::string(chars.begin(), chars.end()), "Hello");
  // The version and instance checks are made while the clipboard is open; the paste check is made
  // after it is closed.
  ASSERT_TRUE(OpenClipboard());
  EXPECT_TRUE(IsClipboardFromThisVersion());
  EXPECT_TRUE(IsClipboardFromThisInstance());
  CloseClipboard();
  EXPECT_TRUE(CanPasteGeometry());
}

TEST_F(GeoClipboardCopy, PasteBringsTheJoinedGeometryAndAnnotationsIntoAnotherWorkgroup) {
  SelectAll();
  CopyGeoToClipboard();
  const int16_t target = FreshWorkgroup();
  PasteGeoFromClipboard();
  ASSERT_EQ(GetCurWG(), target);
  EXPECT_EQ(Live(kGeoPoint), 5);
  EXPECT_EQ(Live(kGeoLine), 2);
  EXPECT_EQ(Live(kGeoCurve), 1);
  EXPECT_EQ(Selected().size(), 10u);  // what was pasted, and only that
  for (int32_t s = 1; s <= 2; ++s) {
    const trLine l = Line(s);
    EXPECT_EQ(+l.joined, 1);
    EXPECT_EQ(+Point(l.join1.slot).joined, 1);
  }
  // The target was empty, so the pasted entities take the same slots as in the source and their
  // joins can be compared by number.
  EXPECT_EQ(Line(1).join2, P(2));
  EXPECT_EQ(Point(2).ref1, L(1));
  EXPECT_EQ(Point(2).ref2, L(2));
  EXPECT_EQ(Curve(1).join1, P(4));
  // Both end points came along, so the curve keeps its partial range.
  EXPECT_EQ(+Curve(1).t0, 0.25);
  AnnotationList* list = GetWGAnnotations(target);
  ASSERT_NE(list, nullptr);
  // Count takes a kind: 2 counts the dimensions and 3 the texts.
  ASSERT_EQ(list->Count(2), 1);
  ASSERT_EQ(list->Count(3), 1);
  std::vector<uint8_t> dim(kDimensionRecSize), text(kTextRecSize);
  list->CopyDimension(0, dim.data());
  list->CopyText(0, text.data());
  std::vector<uint8_t> wantDim = dim_, wantText = text_;
  // The pattern had put 3 + 7 * 7 = 52 into byte 7 of the dimension, and a pasted record is
  // expected to have 0 there.
  wantDim[7] = wantText[7] = 0;  // their selection byte
  EXPECT_EQ(dim, wantDim);
  EXPECT_EQ(text, wantText);
  ASSERT_NE(list->TextChars(0), nullptr);
  EXPECT_EQ(*list->TextChars(0), "Hello");
  // Pasted again: a second set beside the first.
  PasteGeoFromClipboard();
  // The second paste adds five more points and a second text; it neither replaces the first set
  // nor merges with it.
  EXPECT_EQ(Live(kGeoPoint), 10);
  EXPECT_EQ(list->Count(3), 2);
}

TEST_F(GeoClipboardCopy, AnnotationsThePartHoldsAreReadBackForTheCopyAndThePaste) {
  // Written to the part, the lists leave memory (as an undo or a purge leaves them).
  ASSERT_TRUE(SaveWGAnnotations(source_));
  // Without this the copy could find the list still in memory, and reading it back from the part
  // would go untested.
  ASSERT_EQ(GetWGAnnotations(source_), nullptr);
  SelectAll();
  CopyGeoToClipboard();
  EXPECT_EQ(ClipBlock("MARSK_GEO_DIM_ANNOT"), dim_);
  EXPECT_EQ(ClipBlock("MARSK_GEO_TEXT_ANNOT").size(), size_t(kTextRecSize));

  const int16_t target = FreshWorkgroup();
  AnnotationList* list = GetWGAnnotations(target);
  ASSERT_NE(list, nullptr);
  // This text is stored in the part before the paste, so it must come back as text 0 with the
  // pasted one after it. A paste that began a new list would lose it.
  list->AddText(text_.data(), "Kept");
  ASSERT_TRUE(SaveWGAnnotations(target));
  ASSERT_EQ(GetWGAnnotations(target), nullptr);
  PasteGeoFromClipboard();
  // Fetched again, because the earlier pointer belongs to the list that left memory when it was
  // saved.
  list = GetWGAnnotations(target);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(2), 1);
  ASSERT_EQ(list->Count(3), 2);
  EXPECT_EQ(*list->TextChars(0), "Kept");
  EXPECT_EQ(*list->TextChars(1), "Hello");
}

TEST_F(GeoClipboardCopy, ACurvePastedWithoutItsEndsSpansItsWholeRange) {
  // P4 and P5 stay behind, so nothing bounds the pasted curve and the stored 0.25 to 0.75 must
  // widen to 0 to 1.
  Select({B(1)});
  CopyGeoToClipboard();
  FreshWorkgroup();
  PasteGeoFromClipboard();
  ASSERT_EQ(Live(kGeoCurve), 1);
  const trCurve c = Curve(1);
  EXPECT_EQ(+c.joined, 0);
  EXPECT_EQ(c.join1, kNoGeoRef);
  EXPECT_EQ(+c.t0, 0.0);
  EXPECT_EQ(+c.t1, 1.0);
}

TEST_F(GeoClipboardCopy, AnotherVersionPastesNothingAndAnotherInstanceNoAttributeSets) {
  // The attribute store is started only when it is not running yet, since the definition below
  // needs it.
  if (!IsAttStoreActive()) ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  ASSERT_TRUE(InstallAttDef("Depth", kAttrReal));
  const int32_t def = FindAttrDefKey("Depth");
  AttList* set = AddGeoAttList(L(1));
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(SetAttrReal(AddAttribute(set, def), 2.5));
  const int32_t original = GetGeoAttrSetIndex(wg_, L(1));
  Select({L(1)});
  CopyGeoToClipboard();

  FreshWorkgroup();
  PasteGeoFromClipboard();  // this instance: a set of its own with the same value
  ASSERT_EQ(Live(kGeoLine), 1);
  const int32_t copied = GetGeoAttrSetIndex(wg_, L(1));
  EXPECT_GE(copied, 0);
  // A different index shows that the pasted line has its own set and does not share the
  // original's, so a change to one leaves the other alone.
  EXPECT_NE(copied, original);
  double v = 0;
  EXPECT_TRUE(GetAttrReal(FindAttrDef(GetAttrSet(copied), def), &v));
  EXPECT_EQ(v, 2.5);

  // The clipboard still holds the same blocks, but they now seem to come from another process. The
  // line itself is pasted and its attribute set is not, which reads as index -1.
  SetClipboardInstanceTokenForTest("pid 1 started 1.000000000");
  FreshWorkgroup();
  PasteGeoFromClipboard();
  ASSERT_EQ(Live(kGeoLine), 1);
  EXPECT_EQ(GetGeoAttrSetIndex(wg_, L(1)), -1);

  // The version block alone is replaced, by a 256-byte field with another version's text and zeros
  // after it. The geometry blocks are still good, so an empty result comes from the version check.
  std::vector<uint8_t> other(256, 0);
  std::memcpy(other.data(), "0.1 64 Bit", 10);
  PutClipBlock("MARSK_APP_VERS", other);
  FreshWorkgroup();
  PasteGeoFromClipboard();
  EXPECT_EQ(Live(kGeoLine), 0);
  EXPECT_EQ(Live(kGeoPoint), 0);
}

TEST_F(GeoClipboardCopy, ABadTablePastesNothingOfItAndTheRestGoesOn) {
  SelectAll();
  CopyGeoToClipboard();
  const std::vector<uint8_t> curves = ClipBlock("MARSK_GEO_CURVES");
  const std::vector<uint8_t> data = ClipBlock("MARSK_GEO_CURVEDATA");
  const std::vector<uint8_t> points = ClipBlock("MARSK_GEO_POINTS");
  std::vector<uint8_t> ragged = curves;
  // One byte too many, so the size is no longer a multiple of the record size.
  ragged.push_back(0);
  std::vector<uint8_t> outside = curves;  // the copied curve's data offset past the block's end
  trCurve c;
  DecodeCurve(outside.data() + kCurveRecSize, c);
  // An offset equal to the size of the data block is the first one outside it, the nearest wrong
  // value there is.
  c.dataOffset = uint32_t(data.size());
  EncodeCurve(c, outside.data() + kCurveRecSize);
  // One block to put in place of the good one, and the numbers of points, lines and curves that
  // should still arrive. The points case keeps the records of slots 0 and 1 alone; P1 is whole
  // there, yet no point may be pasted.
  struct Case {
    const char* what;
    const char* format;
    std::vector<uint8_t> bytes;
    int32_t points, lines, curves;
  };
  const Case cases[] = {
      {"curves not whole records", "MARSK_GEO_CURVES", ragged, 5, 2, 0},
      {"a curve outside its data", "MARSK_GEO_CURVES", outside, 5, 2, 0},
      {"curve data cut short", "MARSK_GEO_CURVEDATA", std::vector<uint8_t>(data.begin(), data.begin() + 8), 5, 2, 0},
      {"points short of their count", "MARSK_GEO_POINTS",
       std::vector<uint8_t>(points.begin(), points.begin() + 2 * kPointRecSize), 0, 2, 1},
      {"no lines", "MARSK_GEO_LINES", {}, 5, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The previous case left its target current and a damaged clipboard, so each case goes back to
    // the source and copies afresh before it swaps one block.
    SetCurWG(source_);
    SelectAll();
    CopyGeoToClipboard();
    PutClipBlock(k.format, k.bytes);
    FreshWorkgroup();
    PasteGeoFromClipboard();
    EXPECT_EQ(Live(kGeoPoint), k.points);
    EXPECT_EQ(Live(kGeoLine), k.lines);
    EXPECT_EQ(Live(kGeoCurve), k.curves);
    // Kind 1 counts both annotations, the dimension and the text: a bad geometry table must not
    // hold them back.
    EXPECT_EQ(GetWGAnnotations(wg_)->Count(1), 2);
    for (int32_t s = 1; s <= GetLineCount(false); ++s) {
      const trLine l = Line(s);
      // Deleted lines still occupy slots within the count and have no joins worth checking.
      if (IsDeletedStatus(l.status)) continue;
      // A line whose points did not come has no ends.
      if (k.points == 0) EXPECT_EQ(+l.joined, 0);
    }
  }
}

TEST_F(GeoClipboardCopy, CutDeletesTheSelectionOnlyAndNothingWhileRendering) {
  // The first hook answers whether a rendering is running. With true the cut must neither delete
  // nor put anything on the clipboard.
  SetGeoClipboardHooks({[] { return true; }, nullptr, nullptr, nullptr});
  Select({P(3), L(2)});
  CutGeoToClipboard();
  EXPECT_TRUE(IsValidGeo(L(2)));
  EXPECT_TRUE(IsValidGeo(P(3)));
  EXPECT_FALSE(CanPasteGeometry());

  static int deleteButton = 0;
  // A static is set up once per process, so it is cleared again for a repeated run. Being static,
  // it can also be used by the lambda below without a capture.
  deleteButton = 0;
  SetGeoClipboardHooks({[] { return false; }, nullptr, [] { ++deleteButton; }, nullptr});
  CutGeoToClipboard();
  EXPECT_EQ(deleteButton, 1);
  EXPECT_FALSE(IsValidGeo(L(2)));
  EXPECT_FALSE(IsValidGeo(P(3)));
  EXPECT_TRUE(Selected().empty());
  // What was not selected keeps its joins (the join P2 with the deleted line is broken as
  // any deletion breaks it).
  EXPECT_TRUE(IsValidGeo(L(1)));
  EXPECT_EQ(Line(1).join1, P(1));
  EXPECT_EQ(Point(1).ref1, L(1));
  EXPECT_EQ(+Point(1).joined, 1);
  EXPECT_EQ(Curve(1).join1, P(4));
  ASSERT_TRUE(CanPasteGeometry());
  PasteGeoFromClipboard();
  // The cut left one line and four points; the paste into the same workgroup brings L2 and P3
  // back, giving 2 and 5.
  EXPECT_EQ(Live(kGeoLine), 2);
  EXPECT_EQ(Live(kGeoPoint), 5);
}

TEST_F(GeoClipboardCopy, DuplicatingIntoAnotherWorkgroupLeavesTheFirstCurrent) {
  const int16_t target = FreshWorkgroup();
  ASSERT_TRUE(SetCurWG(source_));
  // FreshWorkgroup had moved wg_ to the target, so it is set back together with the current
  // workgroup before the selection is made.
  wg_ = source_;
  SelectAll();
  struct Bad {
    int16_t source, target;
    int32_t answer;
  };
  // A source of 0 or one that does not exist answers -1; a target of 0 or below answers -2.
  for (const Bad& b : {Bad{0, target, -1}, Bad{int16_t(target + 5), target, -1},
                       Bad{source_, 0, -2}, Bad{source_, -3, -2}}) {
    EXPECT_EQ(DupSelectedFeatures(b.source, b.target), b.answer) << b.source << " " << b.target;
  }
  EXPECT_FALSE(CanPasteGeometry());  // refused before anything was copied
  EXPECT_EQ(DupSelectedFeatures(source_, target), 0);
  EXPECT_EQ(GetCurWG(), source_);
  EXPECT_EQ(Live(kGeoPoint), 5);  // the source keeps its own
  ASSERT_TRUE(SetCurWG(target));
  EXPECT_EQ(Live(kGeoPoint), 5);
  EXPECT_EQ(Live(kGeoLine), 2);
  EXPECT_EQ(Live(kGeoCurve), 1);
  EXPECT_EQ(+Line(2).joined, 1);
}

TEST_F(GeoClipboard, PasteIsOfferedForGeometryOrSolids) {
  EXPECT_FALSE(CanPasteGeometry());
  PutClipBlock("MARSK_SOLIDS", {0});
  EXPECT_TRUE(CanPasteGeometry());
  ResetClipboard();
  // The block holds nothing but zeros: for the offer it is enough that the format is present, and
  // its contents are not looked at.
  PutClipBlock("MARSK_GEO_WG", std::vector<uint8_t>(149, 0));
  EXPECT_TRUE(CanPasteGeometry());
  ResetClipboard();
  PutClipBlock("MARSK_PROCS", {1, 0});
  EXPECT_FALSE(CanPasteGeometry());
}

}  // namespace
