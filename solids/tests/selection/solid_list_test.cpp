// Face-and-edge lists on the test kit's blocks: entry order, counts, stamps, walks, the stored
// 16-byte records and the display protocol. Oracles: records decoded by hand from the bytes,
// the faces' own ids from the modeller, the selection flags of the solid records, and the
// repaints the test view recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "geometry/entity_access.h"
#include "platform/memory.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/tests/table/view_fixture.h"

namespace solidtest {
namespace {

struct Rec {
  int32_t solid;
  uint64_t id;
  int32_t value;
  bool operator==(const Rec& o) const { return solid == o.solid && id == o.id && value == o.value; }
};

std::vector<Rec> Decode(const std::vector<uint8_t>& b) {
  std::vector<Rec> out;
  for (size_t at = 0; at + 16 <= b.size(); at += 16) {
    Rec r;
    std::memcpy(&r.solid, &b[at], 4);
    std::memcpy(&r.id, &b[at + 4], 8);
    std::memcpy(&r.value, &b[at + 12], 4);
    out.push_back(r);
  }
  return out;
}

std::vector<uint8_t> Encode(const std::vector<Rec>& recs) {
  std::vector<uint8_t> b(recs.size() * 16);
  for (size_t i = 0; i < recs.size(); ++i) {
    std::memcpy(&b[i * 16], &recs[i].solid, 4);
    std::memcpy(&b[i * 16 + 4], &recs[i].id, 8);
    std::memcpy(&b[i * 16 + 12], &recs[i].value, 4);
  }
  return b;
}

class SolidListTest : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    TestView::Install();
    for (int i = 0; i < 9; ++i) AddBlock("b");
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    TestView::Remove();
    SolidTableTest::TearDown();
  }
  static UBiEntity Face(int32_t solid, int n = 0) {
    return CBiBody(GetSolidBiId(solid)).face_n(n).entity();
  }
  static UBiEntity Edge(int32_t solid, int n = 0) {
    return CBiBody(GetSolidBiId(solid)).edge_n(n).entity();
  }
  static uint64_t Id(UBiEntity tag) { return uint64_t(CBiEntity(tag).id()); }
  static std::vector<int32_t> Order(const CSolidList& l) {
    std::vector<int32_t> s;
    for (int i = 0; i < l.Count(0); ++i) s.push_back(l.NthSolid(i));
    return s;
  }
  static bool Selected(int32_t solid) { return IsGeoSelected(GeoRef{solid, kGeoSolid}, false); }
  static TestView& V() { return TestView::Get(); }
};

TEST_F(SolidListTest, ASmallerSolidGoesBeforeTheLastEntryOnly) {
  struct Case {
    std::vector<int32_t> adds, order;
  } cases[] = {{{5, 2, 9}, {2, 5, 9}}, {{5, 9, 2}, {5, 2, 9}}, {{3, 3, 1}, {1, 3}}};
  for (const Case& c : cases) {
    CSolidList l;
    for (int32_t s : c.adds) l.AddWithValue(s, Face(s, int(l.Count(1)) % 6), 1, 0, false);
    EXPECT_EQ(Order(l), c.order);
    l.ClearQuiet();
  }
}

TEST_F(SolidListTest, CountsByKindAndValue) {
  CSolidList l;
  l.ClearHighlightFlag();
  for (int i = 0; i < 3; ++i) l.AddWithValue(4, Face(4, i), 1, i == 2 ? 7 : 0, false);
  l.AddWithValue(4, Edge(4), 2, 3, false);
  EXPECT_EQ(l.Count(0), 1);
  EXPECT_EQ(l.Count(1), 3);
  EXPECT_EQ(l.Count(2), 1);
  EXPECT_EQ(l.Count(9), 4);
  EXPECT_EQ(l.CountValue(0), 2);
  EXPECT_EQ(l.CountValue(7), 1);
  // The same face with the same value changes nothing, a new value only the counts.
  SolidListPos p;
  ASSERT_TRUE(l.Find(4, Face(4, 0), &p));
  const int32_t stamp = l.SerialAt(p);
  l.AddWithValue(4, Face(4, 0), 1, 0, false);
  ASSERT_TRUE(l.Find(4, Face(4, 0), &p));
  EXPECT_EQ(l.SerialAt(p), stamp);
  l.AddWithValue(4, Face(4, 0), 1, 7, false);
  ASSERT_TRUE(l.Find(4, Face(4, 0), &p));
  EXPECT_EQ(l.SerialAt(p), stamp);
  EXPECT_EQ(l.CountValue(7), 2);
  EXPECT_EQ(l.CountValue(0), 1);
  // A value whose items all went keeps its key with count 0.
  ASSERT_TRUE(l.RemoveEntity(4, Face(4, 2), false));
  CSolidListBody* e = nullptr;
  ASSERT_TRUE(l.FindBody(4, &e));
  l.SetValue(4, Face(4, 1), 5);
  std::vector<int32_t> values;
  e->GetValues(values);
  EXPECT_EQ(values, (std::vector<int32_t>{0, 3, 5, 7}));
  EXPECT_EQ(e->CountValue(0), 0);
}

TEST_F(SolidListTest, StoredRecordsKeepTheSelectionOrderThroughALoad) {
  CSolidList l;
  l.ClearHighlightFlag();
  // A on solid 1, B on solid 2, C on solid 1, added in that order; C has the smaller tag.
  const UBiEntity f3 = Face(1, 3), f1 = Face(1, 1), b = Face(2, 0);
  const UBiEntity a = std::max(f1, f3), c = std::min(f1, f3);
  l.AddWithValue(1, a, 1, 11, false);
  l.AddWithValue(2, b, 1, 22, false);
  l.AddWithValue(1, c, 1, 33, false);
  const std::vector<Rec> want = {{1, Id(a), 11}, {2, Id(b), 22}, {1, Id(c), 33}};
  Handle h = nullptr;
  l.store_to(&h, 1, true);
  ASSERT_TRUE(h);
  ASSERT_EQ(GetHandleSize(h), 48);
  EXPECT_EQ(Decode(std::vector<uint8_t>(*h, *h + 48)), want);
  // Unsorted: the walk's order, solid 1 by tag then solid 2.
  EXPECT_EQ(Decode(l.store_to_bytes(1, false)),
            (std::vector<Rec>{{1, Id(c), 33}, {1, Id(a), 11}, {2, Id(b), 22}}));

  CSolidList back;
  back.ClearHighlightFlag();
  back.load_from(h, 1, false);
  EXPECT_EQ(back.Count(1), 3);
  back.ResetIterator(0);
  int32_t s;
  SolidListItem item;
  std::vector<std::pair<int32_t, UBiEntity>> walk;
  while (back.NextEntity(&s, &item)) walk.push_back({s, UBiEntity(item.tag)});
  EXPECT_EQ(walk, (std::vector<std::pair<int32_t, UBiEntity>>{{1, c}, {1, a}, {2, b}}));
  EXPECT_EQ(back.GetValue(1, c), 33);
  EXPECT_EQ(Decode(back.store_to_bytes(1, true)), want);
  DisposeHandle(h);
}

TEST_F(SolidListTest, LoadingReadsWholeRecordsAndSkipsWhatTheModellerOrTableDoesNotHave) {
  const std::vector<Rec> two = {{3, Id(Face(3, 0)), 1}, {3, Id(Face(3, 2)), 2}};
  std::vector<uint8_t> bytes = Encode(two);
  bytes.resize(40, 0xAB);  // a partial third record
  CSolidList l;
  l.ClearHighlightFlag();
  l.load_from_bytes(bytes.data(), bytes.size(), 1, false);
  EXPECT_EQ(l.Count(1), 2);

  // An id the body no longer has, a solid out of range, an edge id in a face list, and a
  // record of solid 3 again: the good ones load, in order.
  const std::vector<Rec> mixed = {{3, 999999, 0},          {42, Id(Face(3, 1)), 0},
                                  {3, Id(Edge(3)), 0},     {-1, Id(Face(3, 1)), 0},
                                  {3, Id(Face(3, 4)), 5},  {6, Id(Face(3, 5)), 0}};
  CSolidList m;
  m.ClearHighlightFlag();
  const std::vector<uint8_t> mb = Encode(mixed);
  m.load_from_bytes(mb.data(), mb.size(), 1, false);
  EXPECT_EQ(m.Count(1), 1);
  EXPECT_EQ(m.GetValue(3, Face(3, 4)), 5);
  EXPECT_TRUE(OSKMessageBoxLog().empty());  // skipped without a word
}

TEST_F(SolidListTest, RecordsOfADormantSolidLoadOnlyWhenAsked) {
  SetSolidStatus(7, 3);
  const std::vector<uint8_t> b = Encode({{7, Id(Face(7, 0)), 0}, {8, Id(Face(8, 0)), 0}});
  CSolidList without, with;
  without.ClearHighlightFlag();
  with.ClearHighlightFlag();
  without.load_from_bytes(b.data(), b.size(), 1, false);
  with.load_from_bytes(b.data(), b.size(), 1, true);
  EXPECT_FALSE(without.HasBody(7));
  EXPECT_TRUE(without.HasBody(8));
  EXPECT_TRUE(with.HasBody(7));
  SetSolidStatus(2, 2);  // deleted: never
  const std::vector<uint8_t> d = Encode({{2, Id(Face(2, 0)), 0}});
  with.load_from_bytes(d.data(), d.size(), 1, true);
  EXPECT_FALSE(with.HasBody(2));
}

TEST_F(SolidListTest, KindZeroIsRefusedWithTheAlertAndTakenAsFaces) {
  CSolidList l;
  l.ClearHighlightFlag();
  l.AddWithValue(1, Face(1), 1, 0, false);
  l.AddWithValue(1, Edge(1), 2, 0, false);
  const std::vector<uint8_t> b = l.store_to_bytes(0, true);
  EXPECT_EQ(b.size(), 16u);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "CSolidList::store_to:  type must be face or edge");
  CSolidList back;
  back.ClearHighlightFlag();
  back.load_from_bytes(b.data(), b.size(), 0, false);
  EXPECT_EQ(back.Count(1), 1);
  EXPECT_EQ(OSKMessageBoxLog().back().text, "CSolidList::load_from:  type must be face or edge");
}

TEST_F(SolidListTest, MemorySizeCountsEachEntryAndItsItemArray) {
  CSolidList l;
  l.ClearHighlightFlag();
  EXPECT_EQ(l.MemorySize(), 32);
  l.AddWithValue(1, Face(1), 1, 0, false);
  EXPECT_EQ(l.MemorySize(), 32 + 83 + 16 * 16);  // the item array grows by 16
  for (int s = 2; s <= 3; ++s) l.AddWithValue(s, Face(s), 1, 0, false);
  EXPECT_EQ(l.MemorySize(), 32 + 3 * (83 + 16 * 16));
}

TEST_F(SolidListTest, AllFacesFollowsTheLastMissingFace) {
  CSolidList l;
  l.ClearHighlightFlag();
  for (int i = 0; i < 6; ++i) {
    CSolidListBody* e = nullptr;
    if (l.FindBody(5, &e)) EXPECT_FALSE(e->AllFaces());
    l.AddWithValue(5, Face(5, i), 1, 0, false);
  }
  CSolidListBody* e = nullptr;
  ASSERT_TRUE(l.FindBody(5, &e));
  EXPECT_TRUE(e->AllFaces());
  l.RemoveEntity(5, Face(5, 2), false);
  EXPECT_FALSE(e->AllFaces());
  CSolidList whole;
  whole.ClearHighlightFlag();
  EXPECT_EQ(whole.AddBody(6, false), 0);
  EXPECT_EQ(whole.Count(1), 6);
  ASSERT_TRUE(whole.FindBody(6, &e));
  EXPECT_TRUE(e->AllFaces());
}

TEST_F(SolidListTest, TheBodyWalkGivesOnlyItsSolidsItemsOfTheKind) {
  CSolidList l;
  l.ClearHighlightFlag();
  l.AddWithValue(2, Face(2, 0), 1, 0, false);
  l.AddWithValue(3, Face(3, 0), 1, 0, false);
  l.AddWithValue(3, Edge(3, 0), 2, 0, false);
  l.AddWithValue(3, Face(3, 1), 1, 0, false);
  ASSERT_TRUE(l.ResetBodyIterator(3, 1));
  int32_t s;
  SolidListItem it;
  int n = 0;
  while (l.NextEntity(&s, &it)) {
    EXPECT_EQ(s, 3);
    EXPECT_EQ(it.kind, 1);
    ++n;
  }
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(l.ResetBodyIterator(9, 1));
  // By value over the whole list, and the entries in the order they came.
  l.SetValue(3, Edge(3, 0), 4);
  l.ResetIteratorByValue(4);
  ASSERT_TRUE(l.NextEntity(&s, &it));
  EXPECT_EQ(UBiEntity(it.tag), Edge(3, 0));
  EXPECT_FALSE(l.NextEntity(&s, &it));
  std::vector<int32_t> order;
  l.GetSolidsInOrder(order);
  EXPECT_EQ(order, (std::vector<int32_t>{2, 3}));
}

TEST_F(SolidListTest, ATiedListSelectsItsSolidsAndRepaintsWhatChanged) {
  CSolidList& l = GetSolidSelectList();
  l.Clear(false);
  EXPECT_FALSE(Selected(4));
  l.Add(4, Face(4, 0), 1, true);
  EXPECT_TRUE(Selected(4));
  EXPECT_EQ(V().repaints.size(), 1u);  // the face's box
  EXPECT_FALSE(V().staleSolids.empty());
  l.Add(4, Edge(4, 0), 2, true);
  EXPECT_EQ(V().hilitedEdges, (std::vector<UBiEntity>{Edge(4, 0)}));
  EXPECT_EQ(l.GetValue(4, Edge(4, 0)), 3);  // the edge mode at start
  EXPECT_EQ(l.GetValue(4, Face(4, 0)), 0);
  // Removing the last items removes the entry and deselects the solid.
  V().repaints.clear();
  l.RemoveEntity(4, Edge(4, 0), true);
  l.RemoveEntity(4, Face(4, 0), true);
  EXPECT_FALSE(l.HasBody(4));
  EXPECT_FALSE(Selected(4));
  EXPECT_EQ(V().repaints.size(), 2u);  // the face, then the whole solid
  // ClearQuiet leaves the flags; Clear without redraw clears them and repaints nothing.
  l.Add(5, Face(5), 1, false);
  l.Add(6, Face(6), 1, false);
  CSolidList copy(l);
  copy.ClearQuiet();
  EXPECT_TRUE(Selected(5));
  EXPECT_TRUE(copy.HighlightFlag());
  V().repaints.clear();
  l.Clear(false);
  EXPECT_FALSE(Selected(5));
  EXPECT_FALSE(Selected(6));
  EXPECT_TRUE(V().repaints.empty());
  // With item 11 of the display toolbar a new entry repaints its solid's whole box.
  V().item11 = true;
  l.Add(7, Face(7), 1, true);
  EXPECT_EQ(V().repaints.size(), 2u);
  l.Clear(true);
  EXPECT_EQ(V().repaints.size(), 3u);  // one box for the solid
  // A data list leaves the flags alone.
  CSolidList data;
  data.ClearHighlightFlag();
  data.Add(8, Face(8), 1, true);
  EXPECT_FALSE(Selected(8));
}

TEST_F(SolidListTest, CopiesSwapsAndReplacedSolids) {
  CSolidList l;
  l.ClearHighlightFlag();
  l.AddWithValue(1, Face(1, 0), 1, 0, false);
  l.AddWithValue(2, Face(2, 0), 1, 0, false);
  l.ResetIterator(0);
  int32_t s;
  ASSERT_TRUE(l.NextEntity(&s));
  CSolidList c(l);
  // The copy's walk stands where the source's did.
  ASSERT_TRUE(c.NextEntity(&s));
  EXPECT_EQ(s, 2);
  CSolidList other;
  other.ClearHighlightFlag();
  other.AddWithValue(3, Face(3), 1, 0, false);
  c.Swap(other);
  EXPECT_EQ(Order(c), (std::vector<int32_t>{3}));
  EXPECT_EQ(Order(other), (std::vector<int32_t>{1, 2}));
  c = other;
  EXPECT_EQ(Order(c), (std::vector<int32_t>{1, 2}));
  c = c;
  EXPECT_EQ(c.Count(1), 2);
  EXPECT_TRUE(c.ReplaceSolid(2, 9));
  EXPECT_EQ(Order(c), (std::vector<int32_t>{1, 9}));
  EXPECT_FALSE(c.ReplaceSolid(4, 5));
  c.ClearQuiet();
  other.ClearQuiet();
}

TEST_F(SolidListTest, ACarriedSelectionFollowsItsFacesIntoTheMovedBody) {
  CSolidList& l = GetSolidSelectList();
  l.Clear(false);
  l.AddWithValue(3, Face(3, 1), 1, 6, false);
  l.AddWithValue(3, Face(3, 4), 1, 2, false);
  SolidListPos p;
  ASSERT_TRUE(l.Find(3, Face(3, 4), &p));
  const int32_t stamp = l.SerialAt(p);
  SolidSelectionCarry carry;
  carry.Begin(3);
  double m[3][4] = {{1, 0, 0, 0.1}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  const CBiId moved = BiTransformAffine(GetSolidBiId(3), CBiTransform(kMatTranslate, m));
  ASSERT_NE(moved, 0u);
  const CBiId old = GetSolidBiId(3);
  SetSolidBiId(3, moved);
  carry.Carry(3);
  EXPECT_TRUE(carry.End());
  EXPECT_EQ(l.Count(1), 2);
  EXPECT_EQ(l.GetValue(3, Face(3, 1)), 6);  // the new body's faces
  ASSERT_TRUE(l.Find(3, Face(3, 4), &p));
  EXPECT_EQ(l.ValueAt(p), 2);
  EXPECT_EQ(l.SerialAt(p), stamp);
  EXPECT_FALSE(CBiEntity(CBiBody(old).face_n(1).entity()).mark_attached());
  l.Clear(false);
}

}  // namespace
}  // namespace solidtest
