/*
 * Exercises the selection lists: membership, the per-kind counts, walks, copies, the byte form in
 * a handle, and the effects on entities. A list can be read in two orders: walks and collected
 * entries go by key, which is kind and then slot, while collected references and the handle form
 * go by the sequence number given at selection. A live list mirrors membership changes into the
 * entities' selected flags and may redraw them through hooks; SetLive(0) stops both. The tests
 * therefore check three places: the list itself, the flags through IsGeoSelected, and a global log
 * that the drawing hooks fill. A walk has a filter and a cursor, both kept inside the list, so a
 * Start call comes before Next unless a test is checking what state was left behind.
 */
#include "geometry/select_list.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/le_codec.h"
#include "geometry/workgroups.h"
#include "geo_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using geotest::GeoTest;
using geotest::NewTestLine;
using geotest::NewTestPoint;

GeoRef Pt(int32_t s) { return MakeGeoRef(s, kGeoPoint); }
GeoRef Ln(int32_t s) { return MakeGeoRef(s, kGeoLine); }
GeoRef Ci(int32_t s) { return MakeGeoRef(s, kGeoCircle); }

// What the drawing hooks saw.
struct DrawLog {
  int begins = 0;
  int ends = 0;
  // Drawing passes open at this moment; it returns to 0 when each begin has had its end.
  int depth = 0;
  // The deepest nesting seen, which tells a single pass from passes opened inside another one.
  int maxDepth = 0;
  int discards = 0;
  // The answer the isPartOpen hook gives. A test clears it to run a list as if there were no open
  // part.
  bool partOpen = true;
  std::vector<GeoRef> drawn;
  std::vector<int32_t> modes;
};
// The hooks capture nothing and reach the log through this global, so a test can start a new count
// by assigning a fresh DrawLog without installing the hooks again.
DrawLog gLog;

void InstallDrawLog() {
  gLog = DrawLog{};
  SelectListDrawHooks h;
  h.beginGeoUpdate = [](int32_t) {
    ++gLog.begins;
    // The depth is raised before the comparison, so the maximum includes the pass that is just
    // beginning.
    gLog.maxDepth = std::max(gLog.maxDepth, ++gLog.depth);
  };
  h.endGeoUpdate = [] {
    ++gLog.ends;
    --gLog.depth;
  };
  h.drawGeoEntity = [](const GeoRef& r, bool, int32_t mode) {
    gLog.drawn.push_back(r);
    gLog.modes.push_back(mode);
  };
  h.discardShapeList = [](bool) { ++gLog.discards; };
  h.isPartOpen = [] { return gLog.partOpen; };
  SetSelectListDrawHooks(h);
}

// Gives each test four points at (0, 0) to (3, 0) and three lines of length 1 along y = 1 in the
// current workgroup, with a fresh drawing log and selection mode 0. The two process-wide lists
// outlive a test, so the teardown has to empty them.
class SelectList : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    InstallDrawLog();
    SetGeoSelectionMode(0);
    for (int i = 0; i < 4; ++i) points_.push_back(Point(i, 0));
    for (int i = 0; i < 3; ++i) lines_.push_back(Line(i, 1, i + 1, 1));
  }
  void TearDown() override {
    // Made quiet first so that clearing neither touches flags nor draws. Clear then leaves the
    // list live again, which is the state the next test expects to find.
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
    GetPostSelList().SetLive(0);
    GetPostSelList().Clear(false);
    // Default hooks go back in, so that code running after this test no longer writes to the log.
    SetSelectListDrawHooks(SelectListDrawHooks{});
    SetGeoSelectionMode(0);
    GeoTest::TearDown();
  }
  GeoRef Point(double x, double y) { return Pt(NewTestPoint(wg_, x, y)); }
  GeoRef Line(double x0, double y0, double x1, double y1) {
    return Ln(NewTestLine(wg_, x0, y0, x1, y1));
  }
  // Continues from the list's present cursor and filter and starts no walk itself. The copy and
  // swap tests depend on this to see which walk state a list was left with.
  static std::vector<GeoRef> Walk(CSelectList& list) {
    std::vector<GeoRef> out;
    GeoRef r{};
    while (list.Next(&r)) out.push_back(r);
    return out;
  }
  int16_t wg_ = -1;
  std::vector<GeoRef> points_;
  std::vector<GeoRef> lines_;
};

TEST_F(SelectList, MembershipChangesMirrorIntoTheEntityFlags) {
  CSelectList list;
  const GeoRef p = points_[0], l = lines_[1];
  EXPECT_TRUE(list.Add(p, false));
  EXPECT_TRUE(list.AddWithParam(l, 0.25, false));
  EXPECT_TRUE(IsGeoSelected(p, false));
  EXPECT_TRUE(IsGeoSelected(l, false));
  EXPECT_EQ(list.CountOfKind(kGeoPoint), 1);
  EXPECT_EQ(list.CountOfKind(kGeoLine), 1);
  EXPECT_EQ(list.CountOfKind(kGeoCircle), 0);
  EXPECT_EQ(list.Count(), 2);

  EXPECT_TRUE(list.Remove(p, false));
  EXPECT_FALSE(IsGeoSelected(p, false));
  // The entity is no longer listed, so the second removal changes nothing and says so by returning
  // false.
  EXPECT_FALSE(list.Remove(p, false));
  EXPECT_EQ(list.CountOfKind(kGeoPoint), 0);

  list.Toggle(l, false);
  EXPECT_FALSE(list.Contains(l));
  EXPECT_FALSE(IsGeoSelected(l, false));
  list.Toggle(l, false);
  EXPECT_TRUE(list.Contains(l));
  EXPECT_TRUE(IsGeoSelected(l, false));

  list.Clear(false);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(IsGeoSelected(l, false));
  EXPECT_EQ(list.CountOfKind(kGeoLine), 0);
}

TEST_F(SelectList, AddingAgainUpdatesWithoutMovingOrRedrawing) {
  CSelectList list;
  const GeoRef a = points_[0], b = points_[1];
  ASSERT_TRUE(list.AddEntry(a, 1.0, 5, true));
  ASSERT_TRUE(list.Add(b, true));
  uint32_t seq = 0;
  ASSERT_TRUE(list.GetSequence(a, &seq));
  // Set after the two additions, because each of them would have cleared the marker.
  list.SetAllSelected(1);
  const size_t drawn = gLog.drawn.size();

  // False here means that the entity was already listed, not that the call did nothing: the
  // parameter goes from 1.0 to 2.0 and the mode from 5 to 7, while sequence, count and drawing
  // stay as they were.
  EXPECT_FALSE(list.AddEntry(a, 2.0, 7, true));
  uint32_t seq2 = 0;
  EXPECT_TRUE(list.GetSequence(a, &seq2));
  EXPECT_EQ(seq2, seq);
  double param = 0;
  int32_t mode = 0;
  EXPECT_TRUE(list.GetParam(a, &param));
  EXPECT_EQ(param, 2.0);
  EXPECT_TRUE(list.GetMode(a, &mode));
  EXPECT_EQ(mode, 7);
  EXPECT_EQ(gLog.drawn.size(), drawn);
  EXPECT_EQ(list.IsAllSelected(), 1);  // an update is not a change of membership
  EXPECT_EQ(list.CountOfKind(kGeoPoint), 2);

  std::vector<GeoRef> order;
  list.CollectAll(order);
  EXPECT_EQ(order, (std::vector<GeoRef>{a, b}));
}

// Admission goes by a list of kinds, not by a range: 3 and the solid lie between admitted kinds
// and are refused. A refused entity must leave the membership, the counts and the select-all
// marker alone.
TEST_F(SelectList, OnlyTheListedKindsAreAdmitted) {
  struct Case {
    GeoRef ref;
    bool admitted;
  };
  const Case cases[] = {
      {Pt(1), true},  {Ln(1), true},  {Ci(1), true},
      {MakeGeoRef(1, kGeoCurve), true}, {MakeGeoRef(1, kGeoHole), true},
      {MakeGeoRef(1, kGeoDimension), true}, {MakeGeoRef(1, kGeoText), true},
      {MakeGeoRef(1, kGeoSolid), false}, {kNoGeoRef, false},
      {MakeGeoRef(1, -1), false},     {MakeGeoRef(1, 3), false},
      {MakeGeoRef(1, 16), false},
  };
  for (const Case& c : cases) {
    CSelectList list;
    // Quiet, since the references are made up to test their kind and need not name entities that
    // exist.
    list.SetLive(0);
    list.SetAllSelected(1);
    EXPECT_EQ(list.AddEntry(c.ref, 0.5, 2, false), c.admitted) << int(c.ref.type);
    EXPECT_EQ(list.Contains(c.ref), c.admitted) << int(c.ref.type);
    EXPECT_EQ(list.CountOfKind(int32_t(c.ref.type)), c.admitted ? 1 : 0) << int(c.ref.type);
    EXPECT_EQ(list.IsAllSelected(), c.admitted ? 0 : 1) << int(c.ref.type);
  }
}

// Toggle skips the kind check that AddEntry makes. Count can therefore be larger than the sum of
// the per-kind counts, here 1 against 0.
TEST_F(SelectList, ToggleStoresAnyKindButCountsOnlyTheListedOnes) {
  CSelectList list;
  list.SetLive(0);
  const GeoRef solid = MakeGeoRef(2, kGeoSolid);
  list.Toggle(solid, false);
  EXPECT_TRUE(list.Contains(solid));
  EXPECT_EQ(list.Count(), 1);
  for (int32_t kind : {0, 1, 2, 5, 6, 13, 14, 15}) EXPECT_EQ(list.CountOfKind(kind), 0) << kind;
  list.StartWalkAll();
  EXPECT_EQ(Walk(list), std::vector<GeoRef>{solid});
  list.Toggle(solid, false);
  EXPECT_EQ(list.Count(), 0);
  // Removing an entry that was never counted must not take a counter below zero.
  for (int32_t kind : {0, 1, 2, 5, 6, 14, 15}) EXPECT_EQ(list.CountOfKind(kind), 0) << kind;
}

TEST_F(SelectList, ToggleUsesTheCurrentModeAndRemovesWhateverTheMode) {
  CSelectList list;
  const GeoRef p = points_[2];
  ASSERT_TRUE(list.AddEntry(p, kNoSelectParam, 9, false));
  SetGeoSelectionMode(4);
  // The entry was stored with mode 9 and the current mode is 4, yet the toggle finds and removes
  // it, because entries are matched by reference alone. The next toggle adds it afresh with mode
  // 4.
  list.ToggleWithParam(p, 0.5, false);
  EXPECT_FALSE(list.Contains(p));
  list.ToggleWithParam(p, 0.5, false);
  int32_t mode = -1;
  double param = 0;
  EXPECT_TRUE(list.GetMode(p, &mode));
  EXPECT_EQ(mode, 4);
  EXPECT_TRUE(list.GetParam(p, &param));
  EXPECT_EQ(param, 0.5);
}

TEST_F(SelectList, QueriesOnUnlistedEntitiesLeaveTheOutputAlone) {
  CSelectList list;
  list.Add(points_[0], false);
  // The value -7 is a marker no call here would store, so finding it afterwards proves that the
  // output was not written.
  double param = -7;
  EXPECT_FALSE(list.GetParam(points_[0], &param));
  EXPECT_EQ(param, kNoSelectParam);  // written even though the answer is false
  param = -7;
  int32_t mode = -7;
  uint32_t seq = 77;
  EXPECT_FALSE(list.GetParam(points_[1], &param));
  EXPECT_FALSE(list.GetMode(points_[1], &mode));
  EXPECT_FALSE(list.GetSequence(points_[1], &seq));
  EXPECT_EQ(param, -7);
  EXPECT_EQ(mode, -7);
  EXPECT_EQ(seq, 77u);
  // The output pointer may be null, which turns the call into a plain membership question.
  EXPECT_TRUE(list.GetSequence(points_[0], nullptr));
  EXPECT_EQ(list.CountOfKind(3), 0);
}

TEST_F(SelectList, WalksFollowKeyOrderAndFilterByKindAndMode) {
  CSelectList list;
  list.SetLive(0);
  // Inserted out of key order, with modes 1 and 2.
  list.AddEntry(lines_[1], kNoSelectParam, 1, false);
  list.AddEntry(points_[3], kNoSelectParam, 2, false);
  list.AddEntry(points_[0], kNoSelectParam, 1, false);
  list.AddEntry(lines_[0], kNoSelectParam, 2, false);

  list.StartWalkAll();
  // Points come before lines and lower slots before higher ones, although lines_[1] was added
  // first.
  EXPECT_EQ(Walk(list), (std::vector<GeoRef>{points_[0], points_[3], lines_[0], lines_[1]}));
  list.StartWalk(kGeoLine);
  EXPECT_EQ(Walk(list), (std::vector<GeoRef>{lines_[0], lines_[1]}));
  list.StartWalkMode(1);
  EXPECT_EQ(Walk(list), (std::vector<GeoRef>{points_[0], lines_[1]}));
  list.StartWalkKindMode(kGeoPoint, 2);
  EXPECT_EQ(Walk(list), (std::vector<GeoRef>{points_[3]}));
  list.StartWalk(kGeoCircle);
  GeoRef r = kNoGeoRef;
  // A walk without a match leaves the caller's reference as it was, so the return value has to be
  // tested before the reference is used.
  EXPECT_FALSE(list.Next(&r));
  EXPECT_EQ(r, kNoGeoRef);
}

TEST_F(SelectList, TheEntryJustReturnedMayBeRemovedDuringAWalk) {
  CSelectList list;
  for (const GeoRef& p : points_) list.Add(p, false);
  list.StartWalk(kGeoPoint);
  GeoRef r{};
  std::vector<GeoRef> seen;
  // Next moves the cursor on before it returns, so the entry in hand is no longer the one the
  // cursor rests on and can be removed.
  while (list.Next(&r)) {
    seen.push_back(r);
    EXPECT_TRUE(list.Remove(r, false));
  }
  EXPECT_EQ(seen, points_);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(SelectList, RemovingTheEntryUnderTheCursorEndsTheWalk) {
  CSelectList list;
  for (const GeoRef& p : points_) list.Add(p, false);
  list.StartWalkAll();
  GeoRef r{};
  ASSERT_TRUE(list.Next(&r));
  // After the first Next the cursor rests on points_[1]. Removing that entry ends the walk even
  // though points_[2] and points_[3] are still listed, so code that removes entries other than the
  // current one should collect the references first.
  EXPECT_TRUE(list.Remove(points_[1], false));  // the entry the walk would give next
  EXPECT_FALSE(list.Next(&r));
}

TEST_F(SelectList, ReaddingMovesToTheEndOfTheSelectionOrderOnly) {
  CSelectList list;
  for (const GeoRef& p : points_) list.Add(p, false);
  list.Add(lines_[0], false);
  // Removing and adding gives points_[1] a new, highest sequence number. It moves behind lines_[0]
  // in selection order, while its place in key order, between points_[0] and points_[2], stays the
  // same.
  list.Remove(points_[1], false);
  list.Add(points_[1], false);

  std::vector<GeoRef> order;
  list.CollectAll(order);
  EXPECT_EQ(order, (std::vector<GeoRef>{points_[0], points_[2], points_[3], lines_[0],
                                        points_[1]}));
  list.CollectOfKind(kGeoPoint, order);
  EXPECT_EQ(order, (std::vector<GeoRef>{points_[0], points_[2], points_[3], points_[1]}));
  list.StartWalkAll();
  EXPECT_EQ(Walk(list), (std::vector<GeoRef>{points_[0], points_[1], points_[2], points_[3],
                                            lines_[0]}));
  std::vector<SelectEntry> entries;
  // Collected entries come in key order, unlike the bare references from CollectOfKind. Selection
  // order has to be taken from their sequence numbers.
  list.CollectEntriesOfKind(kGeoPoint, entries);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].ref, points_[1]);  // key order
  EXPECT_GT(entries[1].sequence, entries[3].sequence);
}

TEST_F(SelectList, CollectingByModeAndIntoAVectorThatHeldSomething) {
  CSelectList list;
  list.AddEntry(lines_[2], kNoSelectParam, 3, false);
  list.AddEntry(points_[0], kNoSelectParam, 1, false);
  list.AddEntry(points_[1], kNoSelectParam, 3, false);
  // Two leftover references show that collecting replaces the vector's content and doesn't append
  // to it, even when nothing matches.
  std::vector<GeoRef> out{kNoGeoRef, kNoGeoRef};
  list.CollectOfMode(3, out);
  EXPECT_EQ(out, (std::vector<GeoRef>{lines_[2], points_[1]}));
  list.CollectOfMode(8, out);
  EXPECT_TRUE(out.empty());
  std::vector<SelectEntry> entries;
  list.CollectEntriesOfMode(3, entries);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].ref, points_[1]);
  list.CollectEntries(entries);
  EXPECT_EQ(entries.size(), 3u);
}

TEST_F(SelectList, TheSelectAllMarkerLastsUntilMembershipChanges) {
  using Change = void (*)(CSelectList&, const std::vector<GeoRef>&);
  const Change changes[] = {
      [](CSelectList& l, const std::vector<GeoRef>& p) { l.Add(p[3], false); },
      [](CSelectList& l, const std::vector<GeoRef>& p) { l.Remove(p[0], false); },
      [](CSelectList& l, const std::vector<GeoRef>& p) { l.Toggle(p[0], false); },
      [](CSelectList& l, const std::vector<GeoRef>& p) { l.RemoveAllOfKind(kGeoPoint, false); },
      [](CSelectList& l, const std::vector<GeoRef>&) { l.Reset(); },
  };
  // Each change gets its own list with two points, so that one change can't hide that another
  // failed to clear the marker.
  for (const Change& change : changes) {
    CSelectList list;
    list.Add(points_[0], false);
    list.Add(points_[1], false);
    list.SetAllSelected(1);
    EXPECT_EQ(list.IsAllSelected(), 1);
    change(list, points_);
    EXPECT_EQ(list.IsAllSelected(), 0);
  }
}

TEST_F(SelectList, AQuietListLeavesFlagsAlone) {
  CSelectList list;
  list.SetLive(0);
  list.Add(points_[0], true);
  EXPECT_FALSE(IsGeoSelected(points_[0], false));
  // Marked by hand, because a quiet list won't do it. If Clear touched flags, this one would be
  // lost.
  SetGeoSelected(points_[1], true, false);
  list.Add(points_[1], false);
  list.Clear(true);
  EXPECT_TRUE(IsGeoSelected(points_[1], false));
  EXPECT_TRUE(gLog.drawn.empty());
  EXPECT_EQ(gLog.begins, 0);
  EXPECT_EQ(list.IsLive(), 1);  // clearing leaves the list live again
}

TEST_F(SelectList, WithNoPartOpenMembershipChangesButNothingIsMarked) {
  gLog.partOpen = false;
  CSelectList list;
  EXPECT_TRUE(list.Add(points_[0], true));
  EXPECT_EQ(list.CountOfKind(kGeoPoint), 1);
  EXPECT_FALSE(IsGeoSelected(points_[0], false));
  EXPECT_TRUE(gLog.drawn.empty());
}

TEST_F(SelectList, CopiesAndDestructionNeverTouchFlags) {
  CSelectList source;
  source.Add(points_[0], false);
  source.Add(lines_[0], false);
  source.SetAllSelected(1);
  source.StartWalk(kGeoLine);
  {
    CSelectList dest;
    dest.Add(points_[2], false);
    dest.StartWalk(kGeoCircle);
    // The old entries of dest are dropped without unmarking them, so points_[2] stays marked
    // though no list holds it. A caller who wants such flags cleared has to clear the list before
    // assigning.
    dest.Assign(source);
    EXPECT_TRUE(IsGeoSelected(points_[2], false));  // not unhighlighted by the copy
    EXPECT_FALSE(dest.Contains(points_[2]));
    EXPECT_TRUE(dest.Contains(points_[0]));
    EXPECT_EQ(dest.CountOfKind(kGeoPoint), 1);
    EXPECT_EQ(dest.CountOfKind(kGeoLine), 1);
    EXPECT_EQ(dest.IsAllSelected(), 1);
    EXPECT_EQ(dest.IsLive(), 1);
    // The walk is not copied: the copy walks everything.
    EXPECT_EQ(Walk(dest), (std::vector<GeoRef>{points_[0], lines_[0]}));
    uint32_t a = 0, b = 0;
    source.GetSequence(lines_[0], &a);
    dest.GetSequence(lines_[0], &b);
    // Sequence numbers are copied too, so the copy keeps the selection order of its source.
    EXPECT_EQ(a, b);
  }
  // The destroyed copy was live: its entities keep their flags.
  EXPECT_TRUE(IsGeoSelected(points_[0], false));
  EXPECT_TRUE(IsGeoSelected(lines_[0], false));

  source.SetLive(0);
  CSelectList copy(source);
  EXPECT_EQ(copy.IsLive(), 0);
  EXPECT_EQ(copy.Count(), 2);
  // Assigning a list to itself must not empty it before the entries are read.
  copy.Assign(copy);
  EXPECT_EQ(copy.Count(), 2);
  // A copy of a post-target list is a plain geometry list.
  CPostSelList post;
  post.SetLive(0);
  post.Add(points_[1], false);
  CSelectList plain(post);
  plain.SetLive(1);
  plain.Remove(points_[1], false);
  EXPECT_FALSE(IsGeoSelected(points_[1], false));
}

TEST_F(SelectList, SwapExchangesWholeStates) {
  CSelectList a, b;
  a.AddEntry(points_[0], kNoSelectParam, 1, false);
  a.AddEntry(points_[1], kNoSelectParam, 2, false);
  a.SetAllSelected(1);
  a.StartWalkMode(2);
  b.SetLive(0);
  b.Add(lines_[0], false);
  GeoRef r{};
  // This uses up the only entry of mode 2. That the walk of b finds it again after the swap shows
  // that the cursor was rewound while the filter was kept.
  ASSERT_TRUE(a.Next(&r));  // moves a's cursor
  a.Swap(b);
  EXPECT_EQ(a.IsLive(), 0);
  EXPECT_EQ(b.IsLive(), 1);
  EXPECT_EQ(a.IsAllSelected(), 0);
  EXPECT_EQ(b.IsAllSelected(), 1);
  EXPECT_EQ(a.CountOfKind(kGeoLine), 1);
  EXPECT_EQ(b.CountOfKind(kGeoPoint), 2);
  // The walk filter went with the list and the cursor is back at the first entry.
  EXPECT_EQ(Walk(b), std::vector<GeoRef>{points_[1]});
  EXPECT_EQ(Walk(a), std::vector<GeoRef>{lines_[0]});

  // Swapping with itself keeps the cursor where it was.
  b.StartWalkAll();
  // Next returns points_[0] and leaves the cursor on points_[1], so one entry remains for the walk
  // after the self-swap.
  ASSERT_TRUE(b.Next(&r));
  b.Swap(b);
  EXPECT_EQ(Walk(b), std::vector<GeoRef>{points_[1]});
}

TEST_F(SelectList, TheQuietRebuildPattern) {
  CSelectList& sel = GetGeoSelectList();
  sel.Add(points_[0], false);
  sel.Add(points_[1], false);
  // The copy is taken while the list is still live and holds points 0 and 1. The list is then
  // edited quietly to points 1 and 3 while the flags still show 0 and 1. Swapping brings back the
  // entries and the live state together, and they agree with the flags without any redraw.
  CSelectList copy(sel);
  sel.SetLive(0);
  sel.Remove(points_[0], false);
  sel.Add(points_[3], false);
  EXPECT_TRUE(IsGeoSelected(points_[0], false));
  EXPECT_FALSE(IsGeoSelected(points_[3], false));
  sel.Swap(copy);
  EXPECT_EQ(sel.IsLive(), 1);
  EXPECT_TRUE(sel.Contains(points_[0]));
  EXPECT_FALSE(sel.Contains(points_[3]));
}

TEST_F(SelectList, RedrawingManyUsesOneDrawingPassBegunAtTheFirstChange) {
  CSelectList list;
  for (const GeoRef& p : points_) list.Add(p, false);
  // The flag is cleared behind the list's back, so this entity is already in the wanted state and
  // must be left out of the drawing: three of the four points are drawn.
  SetGeoSelected(points_[2], false, false);  // lost its flag
  list.UnhighlightAll(true);
  EXPECT_EQ(gLog.begins, 1);
  EXPECT_EQ(gLog.ends, 1);
  EXPECT_EQ(gLog.drawn, (std::vector<GeoRef>{points_[0], points_[1], points_[3]}));
  // Redraws from this list carry draw mode 4, whereas the post-target list uses 8.
  for (int32_t m : gLog.modes) EXPECT_EQ(m, 4);
  for (const GeoRef& p : points_) EXPECT_FALSE(IsGeoSelected(p, false));

  // A fresh log lets the following checks count from zero.
  gLog = DrawLog{};
  list.UnhighlightAll(true);  // nothing in the wrong state: no pass at all
  CSelectList empty;
  empty.UnhighlightAll(true);
  empty.RemoveAllOfKind(kGeoPoint, true);
  EXPECT_EQ(gLog.begins, 0);
  EXPECT_TRUE(gLog.drawn.empty());

  list.HighlightAll(true);
  EXPECT_EQ(gLog.begins, 1);
  for (const GeoRef& p : points_) EXPECT_TRUE(IsGeoSelected(p, false));
}

TEST_F(SelectList, RemovingAKindNestsEachRedrawInOnePass) {
  CSelectList list;
  for (const GeoRef& p : points_) list.Add(p, false);
  list.Add(lines_[0], false);
  list.RemoveAllOfKind(kGeoPoint, true);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.CountOfKind(kGeoPoint), 0);
  EXPECT_EQ(gLog.drawn.size(), points_.size());
  EXPECT_EQ(gLog.maxDepth, 2);  // the per-entity passes nest in the outer one
  EXPECT_EQ(gLog.begins, gLog.ends);
  EXPECT_EQ(gLog.depth, 0);
  for (const GeoRef& p : points_) EXPECT_FALSE(IsGeoSelected(p, false));
  EXPECT_TRUE(IsGeoSelected(lines_[0], false));
}

// The discard hook depends on the mode asked for and on the list being live, not on whether an
// entry was found.
TEST_F(SelectList, ShapeListIsDiscardedForModeThreeOnLiveListsOnly) {
  CSelectList list;
  list.AddEntry(points_[0], kNoSelectParam, 3, false);
  list.AddEntry(points_[1], kNoSelectParam, 1, false);
  list.RemoveAllOfMode(3, false);
  EXPECT_EQ(gLog.discards, 1);
  EXPECT_FALSE(list.Contains(points_[0]));
  EXPECT_TRUE(list.Contains(points_[1]));
  list.RemoveAllOfMode(3, false);  // no entry of mode 3 left: still discarded
  EXPECT_EQ(gLog.discards, 2);
  list.RemoveAllOfMode(1, false);
  EXPECT_EQ(gLog.discards, 2);
  EXPECT_EQ(list.Count(), 0);

  CSelectList quiet;
  quiet.SetLive(0);
  quiet.RemoveAllOfMode(3, false);
  EXPECT_EQ(gLog.discards, 2);
  list.Clear(false);
  // The list is already empty here, yet clearing a live list discards the shape list once more.
  EXPECT_EQ(gLog.discards, 3);
}

TEST_F(SelectList, InvalidEntitiesAreSkippedByHighlightingAndPurged) {
  CSelectList list;
  const GeoRef gone = points_[1];
  list.Add(points_[0], false);
  list.Add(gone, false);
  DeleteGeo(gone, false, false, true);
  ASSERT_FALSE(IsValidGeo(gone));
  // Marks the deleted record by hand, so that a removal that still wrote flags would be noticed.
  SetGeoSelected(gone, true, false);
  list.Remove(gone, false);
  EXPECT_TRUE(IsGeoSelected(gone, false));  // not touched once invalid

  list.Add(gone, false);
  // Adding goes by kind and not by existence, so both invalid references get in and PurgeInvalid
  // has to correct the point count as well as the entries.
  list.Add(MakeGeoRef(999, kGeoPoint), false);  // out of range
  list.PurgeInvalid();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.Contains(points_[0]));
  EXPECT_EQ(list.CountOfKind(kGeoPoint), 1);
}

TEST_F(SelectList, RemarkSelectedRestoresLostFlagsOfValidEntries) {
  CSelectList& sel = GetGeoSelectList();
  sel.Add(points_[0], false);
  sel.Add(lines_[1], false);
  sel.Add(points_[2], false);
  SetGeoSelected(points_[0], false, false);
  SetGeoSelected(lines_[1], false, false);
  DeleteGeo(points_[2], false, false, true);
  // Its flag is cleared as well, so a later true could only come from RemarkSelected marking a
  // deleted entity.
  SetGeoSelected(points_[2], false, false);
  // Takes no list argument: it works on the process-wide geometry list, which is why this test
  // fills that one and not a local list.
  RemarkSelected(false);
  EXPECT_TRUE(IsGeoSelected(points_[0], false));
  EXPECT_TRUE(IsGeoSelected(lines_[1], false));
  EXPECT_FALSE(IsGeoSelected(points_[2], false));
}

TEST_F(SelectList, HandleFormIsEightByteRecordsInSelectionOrder) {
  CSelectList list;
  list.Add(lines_[2], false);
  list.Add(points_[3], false);
  list.Add(points_[0], false);
  Handle h = nullptr;
  ASSERT_TRUE(list.ToHandle(&h));
  ASSERT_NE(h, nullptr);
  // Three records of eight bytes each.
  ASSERT_EQ(GetHandleSize(h), 24);
  // A record is the slot and then the kind, each as four little-endian bytes. The line's kind is 1
  // and the points' is 0; the slots in this fixture are small enough to fit the first byte.
  const uint8_t expect[24] = {
      uint8_t(lines_[2].slot), 0, 0, 0, 1, 0, 0, 0, uint8_t(points_[3].slot), 0, 0, 0,
      0, 0, 0, 0, uint8_t(points_[0].slot), 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(*h, expect, 24), 0);

  Handle k = nullptr;
  ASSERT_TRUE(list.ToHandleOfKind(kGeoPoint, &k));
  EXPECT_EQ(GetHandleSize(k), 16);
  // Starts out non-null, so the check that follows proves that a failed call writes null to the
  // output instead of leaving the old value.
  Handle none = reinterpret_cast<Handle>(1);
  EXPECT_FALSE(list.ToHandleOfKind(kGeoCircle, &none));
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(list.ToHandleOfMode(6, &none));
  EXPECT_EQ(none, nullptr);

  CSelectList back;
  back.Add(lines_[0], false);
  // Reading replaces the whole selection: lines_[0] is dropped and unmarked, and the records are
  // added in their stored order, so the selection order survives the round trip.
  EXPECT_TRUE(back.SetFromHandle(h));
  EXPECT_FALSE(IsGeoSelected(lines_[0], false));
  std::vector<GeoRef> order;
  back.CollectAll(order);
  EXPECT_EQ(order, (std::vector<GeoRef>{lines_[2], points_[3], points_[0]}));
  DisposeHandle(h);
  DisposeHandle(k);
}

// The result says whether the block held at least one whole record, not whether anything was
// selected. Seven bytes make no record and give false; 8 + 4 bytes make one record, and the
// remaining four are ignored. Records naming only deleted or unknown entities still give true,
// with an empty list.
TEST_F(SelectList, ReadingTheHandleFormChecksWhatItHolds) {
  struct Case {
    const char* name;
    std::vector<GeoRef> records;
    size_t extraBytes;
    bool result;
    std::vector<GeoRef> selected;
  };
  const GeoRef gone = points_[3];
  DeleteGeo(gone, false, false, true);
  const std::vector<Case> cases = {
      {"empty block", {}, 0, false, {}},
      {"partial record", {}, 7, false, {}},
      {"trailing partial record", {points_[1]}, 4, true, {points_[1]}},
      {"deleted and unknown only", {gone, MakeGeoRef(500, kGeoLine), MakeGeoRef(1, 99)}, 0, true,
       {}},
      {"mixed", {points_[2], gone, lines_[0]}, 0, true, {points_[2], lines_[0]}},
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (const GeoRef& r : c.records) {
      uint8_t rec[8];
      // The records are written by hand so that a block can also hold references to deleted
      // entities and unknown kinds.
      lecodec::PutI32(rec, r.slot);
      lecodec::PutI32(rec + 4, r.type);
      bytes.append(reinterpret_cast<char*>(rec), 8);
    }
    bytes.append(c.extraBytes, '\x7f');
    Handle h = Bytes(bytes);
    CSelectList list;
    // An earlier selection that should be gone in each case, including those that return false.
    list.Add(points_[0], false);
    EXPECT_EQ(list.SetFromHandle(h), c.result) << c.name;
    std::vector<GeoRef> got;
    list.CollectAll(got);
    EXPECT_EQ(got, c.selected) << c.name;
    list.Clear(false);
    DisposeHandle(h);
  }
  CSelectList list;
  list.Add(points_[0], false);
  // A null handle fails but still empties the list and unmarks its entities, so false doesn't mean
  // that the old selection was kept.
  EXPECT_FALSE(list.SetFromHandle(nullptr));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(IsGeoSelected(points_[0], false));
}

TEST_F(SelectList, ReplacingOneKindOrModeFromAHandle) {
  CSelectList source;
  // Quiet, so that filling the source marks nothing and the flags belong to the list under test.
  source.SetLive(0);
  source.Add(points_[2], false);
  source.Add(lines_[1], false);
  Handle h = nullptr;
  ASSERT_TRUE(source.ToHandle(&h));

  CSelectList list;
  list.AddEntry(points_[0], kNoSelectParam, 5, false);
  list.AddEntry(lines_[0], kNoSelectParam, 6, false);
  EXPECT_TRUE(list.ReplaceKindFromHandle(h, kGeoPoint));
  std::vector<GeoRef> got;
  list.CollectAll(got);
  // Old points gone, lines kept, and the records added whatever their kind.
  EXPECT_EQ(got, (std::vector<GeoRef>{lines_[0], points_[2], lines_[1]}));

  list.Clear(false);
  list.AddEntry(points_[0], kNoSelectParam, 5, false);
  list.AddEntry(lines_[0], kNoSelectParam, 6, false);
  // The entry of mode 6 is removed and the records are added under mode 6, whatever the current
  // selection mode is. The point of mode 5 stays.
  EXPECT_TRUE(list.ReplaceModeFromHandle(h, 6));
  list.CollectOfMode(6, got);
  EXPECT_EQ(got, (std::vector<GeoRef>{points_[2], lines_[1]}));
  EXPECT_TRUE(list.Contains(points_[0]));

  EXPECT_FALSE(list.ReplaceKindFromHandle(nullptr, kGeoPoint));
  EXPECT_EQ(list.CountOfKind(kGeoPoint), 0);  // the removal happened anyway
  DisposeHandle(h);
}

TEST_F(SelectList, PostTargetListWorksOnTheScratchTables) {
  // Scratch slot 10 exists; the workgroup has only four points, so it is no valid geometry.
  SetScratchCounts(10, 0, 0);
  const GeoRef beyond = Pt(10);
  // This slot exists both in the scratch table and in the workgroup, so it shows which of the two
  // the list marks.
  const GeoRef shared = Pt(2);
  ASSERT_FALSE(IsValidGeo(beyond));
  CPostSelList& post = GetPostSelList();
  EXPECT_EQ(post.IsLive(), 1);
  EXPECT_TRUE(post.Add(beyond, true));
  // With true as the second argument the flag is read from the scratch tables, with false from the
  // workgroup.
  EXPECT_TRUE(IsGeoSelected(beyond, true));
  ASSERT_EQ(gLog.modes.size(), 1u);
  EXPECT_EQ(gLog.modes[0], 8);
  post.Add(shared, false);
  EXPECT_TRUE(IsGeoSelected(shared, true));
  EXPECT_FALSE(IsGeoSelected(shared, false));  // the workgroup's point is left alone
  // Unmarks the scratch entities before dropping them; Reset by itself must not be relied on here
  // for the flags.
  post.UnhighlightAndReset(false);
  EXPECT_EQ(post.Count(), 0);
  EXPECT_FALSE(IsGeoSelected(beyond, true));
  EXPECT_FALSE(IsGeoSelected(shared, true));
  ClearScratchTables();
}

TEST_F(SelectList, ProcessWideListsAndCounters) {
  EXPECT_EQ(&GetGeoSelectList(), &GetGeoSelectList());
  // Holds in any test order because the teardown clears this list and clearing leaves it live.
  EXPECT_EQ(GetGeoSelectList().IsLive(), 1);
  EXPECT_EQ(GetGeoSelectList().Count(), 0);
  EXPECT_NE(static_cast<CSelectList*>(&GetPostSelList()), &GetGeoSelectList());
  // The counter is static and shared by the lists, so sequence numbers from different lists can be
  // compared.
  const uint32_t a = CSelectList::NextSelectSequence();
  EXPECT_EQ(CSelectList::NextSelectSequence(), a + 1);
  CSelectList list;
  EXPECT_EQ(list.MemorySize(), 72);
  list.Add(points_[0], false);
  list.Add(lines_[0], false);
  // Each entry adds 24 bytes to the fixed 72, so two entries give 72 + 48 = 120.
  EXPECT_EQ(list.MemorySize(), 72 + 48);
  SetGeoSelectionMode(12);
  // Add takes no mode of its own and stores the current selection mode, here 12.
  list.Add(points_[1], false);
  int32_t mode = 0;
  list.GetMode(points_[1], &mode);
  EXPECT_EQ(mode, 12);
}

}  // namespace
