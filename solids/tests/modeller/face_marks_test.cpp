// The selection moved into the modeller (as its own selection or as ids) and the face marks
// carried through a modelling step, on the test kit's blocks, whose booleans keep each face's
// history. Oracles: the modeller's own ids and selection flags of the faces and edges, and the
// geometry of the result faces (which input face lies in their plane).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/memory.h"
#include "solids/modeller/face_marks.h"
#include "solids/modeller/handle_array.h"
#include "solids/modeller/solid_selection.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

class FaceMarksTest : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    list_.ClearHighlightFlag();
    a_ = AddBlock("a");
    b_ = AddBlock("b");
  }
  static CBiBody Body(int32_t s) { return CBiBody(GetSolidBiId(s)); }
  static std::set<uint64_t> Ids(Handle h, int32_t n) {
    std::set<uint64_t> s;
    for (int32_t i = 0; i < n; ++i) s.insert(uint64_t(BiIdAt(h, i)));
    return s;
  }
  static int SelectedFaces(const CBiBody& b) {
    int n = 0;
    for (int i = 0; i < b.n_faces(); ++i) n += b.face_n(i).selected() != 0;
    return n;
  }
  CSolidList list_;
  int32_t a_ = 0, b_ = 0;
};

TEST_F(FaceMarksTest, AnEntryOfEdgesOnlyGivesNoFaceIdsAndAllItsEdgesForEveryKind) {
  const CBiBody body = Body(a_);
  std::set<uint64_t> expect;
  for (int i : {0, 3, 7}) {
    list_.Add(a_, body.edge_n(i).entity(), kSolidListEdge, false);
    expect.insert(uint64_t(body.edge_n(i).id()));
  }
  CSolidListBody* entry = nullptr;
  ASSERT_TRUE(list_.FindBody(a_, &entry));
  struct Case {
    int32_t kind;
    size_t n;
  };
  for (const Case c : {Case{kSolidListFace, 0}, Case{kSolidListAny, 3}, Case{kSolidListEdge, 3}}) {
    Handle h = nullptr;
    int32_t count = 0;
    entry->CollectBiIds(c.kind, &count, &h);
    EXPECT_EQ(size_t(count), c.n) << "kind " << c.kind;
    if (c.n) EXPECT_EQ(Ids(h, count), expect) << "kind " << c.kind;
    if (h) DisposeHandle(h);
  }
}

TEST_F(FaceMarksTest, TheWholeListCollectsIntoOneHandleAndSixteenEdgesAreOneBlock) {
  for (int i = 0; i < 12; ++i) list_.Add(a_, Body(a_).edge_n(i).entity(), kSolidListEdge, false);
  for (int i = 0; i < 5; ++i) list_.Add(b_, Body(b_).edge_n(i).entity(), kSolidListEdge, false);
  Handle h = nullptr;
  int32_t count = 0;
  EXPECT_FALSE(CollectSolidListBiIds(list_, kSolidListEdge, &count, &h));
  EXPECT_EQ(count, 17);
  EXPECT_EQ(GetHandleSize(h), Size(32 * 8));
  EXPECT_EQ(Ids(h, count).size(), 17u) << "ids of both bodies, none twice";
  DisposeHandle(h);
}

TEST_F(FaceMarksTest, SelectingInTheModellerClearsTheBodyAndSelectsTheListedKindOnly) {
  CBiBody body = Body(a_);
  body.face_n(2).select(0);
  body.edge_n(5).select(0);
  list_.Add(a_, body.edge_n(1).entity(), kSolidListEdge, false);
  list_.Add(a_, body.edge_n(4).entity(), kSolidListEdge, false);
  list_.Add(a_, body.face_n(0).entity(), kSolidListFace, false);
  Body(b_).face_n(1).select(0);
  EXPECT_FALSE(SelectSolidListInModeller(list_, kSolidListEdge));
  for (int i = 0; i < body.n_edges(); ++i)
    EXPECT_EQ(body.edge_n(i).selected() != 0, i == 1 || i == 4) << "edge " << i;
  EXPECT_EQ(SelectedFaces(body), 0) << "the listed face is of the other kind";
  EXPECT_EQ(SelectedFaces(Body(b_)), 1) << "a body without an entry is left alone";
}

// The low-x face of block a is selected; b cuts a back from high x. The result's faces come
// from a's faces (and its cut face from b's low-x face).
TEST_F(FaceMarksTest, MarksOfSelectedFacesSelectTheResultFacesThatCameFromThem) {
  const CBiId a = GetSolidBiId(a_);
  const CBiId tool = BiPrimitiveBlock({0.0127, -1, -1}, {1, 1, 1});
  CBiFace low = CBiBody(a).face_n(0);  // x-
  low.select(0);
  CBiBody marked;
  ASSERT_EQ(AttachFaceMarks(&marked, CBiBody(a), true), &marked);
  EXPECT_EQ(marked.id(), a);
  for (int i = 0; i < 6; ++i) {
    int32_t m = -1;
    ASSERT_TRUE(CBiBody(a).face_n(i).mark_attached(&m));
    EXPECT_EQ(m, i == 0 ? 1 : 0);
  }
  const CBiId cut = BiBoolean(a, tool, kBiSubtraction);
  ASSERT_NE(cut, 0u) << BiError();
  SelectMarkedFaces(CBiBody(cut));
  const CBiBody r(cut);
  ASSERT_EQ(r.n_faces(), 6);
  for (int i = 0; i < 6; ++i) {
    const CBiBBox bb = r.face_n(i).precise_bbox();
    const bool atLowX = bb.maxpnt.x < 1e-9;
    EXPECT_EQ(r.face_n(i).selected() != 0, atLowX) << "face " << i;
  }
  RemoveFaceMarks(&marked);
  EXPECT_FALSE(marked.is()) << "the reference is let go";
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(CBiBody(a).face_n(i).mark_attached()) << i;
}

TEST_F(FaceMarksTest, NoMarkedFaceLeavesTheResultsSelectionAsItWas) {
  const CBiId a = GetSolidBiId(a_);
  CBiBody marked;
  AttachFaceMarks(&marked, CBiBody(a), true);  // nothing selected: every mark 0
  const CBiId tool = BiPrimitiveBlock({0.0127, -1, -1}, {1, 1, 1});
  const CBiId cut = BiBoolean(a, tool, kBiSubtraction);
  ASSERT_NE(cut, 0u);
  CBiBody(cut).face_n(3).select(0);  // a selection of the result's own
  SelectMarkedFaces(CBiBody(cut));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(CBiBody(cut).face_n(i).selected() != 0, i == 3) << i;
  RemoveFaceMarks(&marked);
}

TEST_F(FaceMarksTest, WithoutTheSelectionFlagEachFaceCarriesItsOwnTag) {
  const CBiId a = GetSolidBiId(a_);
  CBiBody marked;
  AttachFaceMarks(&marked, CBiBody(a), false);
  std::set<int32_t> marks;
  for (int i = 0; i < 6; ++i) {
    int32_t m = 0;
    const CBiFace f = CBiBody(a).face_n(i);
    ASSERT_TRUE(f.mark_attached(&m));
    EXPECT_EQ(m, int32_t(f.entity()));
    marks.insert(m);
  }
  EXPECT_EQ(marks.size(), 6u);
  EXPECT_EQ(marks.count(0), 0u);
  // The machining engines' names reach the same set.
  RemoveFaceMarks(&marked);
  EXPECT_EQ(MarkFaceSelections(a, true), a);
  EXPECT_TRUE(CBiBody(a).face_n(5).mark_attached());
  RemoveFaceMarks(a);
  EXPECT_FALSE(CBiBody(a).face_n(5).mark_attached());
}

}  // namespace
}  // namespace solidtest
