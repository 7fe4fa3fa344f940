// The face lists, the model and the tessellation set of a surfacing run: growth and exact fit of
// the lists, the current pointers, and the release order of the tessellations.
#include "toolpaths/solidsupport/face_info.h"
#include "toolpaths/solidsupport/surface_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/tarray.h"
#include "solids/bi/face_tessel.h"
#include "toolpaths/solidsupport/surface_run.h"
#include "toolpaths/tests/nckernel/kit_modeller_fixture.h"

namespace {

// Drives the face entry list, the surface model and the tessellation set directly and reads back
// counts, capacities and pointers. The model and set tests lean on scope: constructing an object
// makes it the current one, and closing the block runs its destructor, after which the current
// pointer is null again. The fixture puts in release hooks that only log to a shared vector, so
// release order can be compared as strings. It clears that log before each test and restores the
// previous hooks afterwards.
FaceEntry Entry(uint32_t face, int32_t cls = kFaceClassDrive) {
  FaceEntry e;
  e.face = face;
  e.solid = 1;
  e.faceClass = cls;
  return e;
}

TEST(FaceEntryList, GrowsByDoublingItsStepAndFitsExactlyOnRequest) {
  FaceEntryList l;
  EXPECT_EQ(l.growth, 16);
  EXPECT_EQ(l.capacity, 0);
  // (entries appended so far, capacity after)
  const std::vector<std::pair<int, int>> steps{{1, 16}, {16, 16}, {17, 32}, {33, 64}, {64, 64}, {65, 128}};
  // Carries over from row to row, so each row goes on filling the same list: the 17th entry takes
  // capacity 16 to 32, the 33rd to 64, the 65th to 128. Face ids are 100 plus the index, which
  // exposes any entry lost or moved by a reallocation.
  int n = 0;
  for (auto [upTo, cap] : steps) {
    for (; n < upTo; ++n) EXPECT_EQ(l.Append(Entry(uint32_t(100 + n))), n);
    EXPECT_EQ(l.count, upTo);
    EXPECT_EQ(l.capacity, cap) << upTo;
  }
  for (int i = 0; i < n; ++i) ASSERT_EQ(l[i].face, uint32_t(100 + i)) << "entries kept across growth";
  l.ShrinkToFit();
  EXPECT_EQ(l.capacity, 65);
  EXPECT_TRUE(l.Resize(10, false));
  EXPECT_EQ(l.capacity, 65) << "a resize that is not exact never shrinks";
  EXPECT_TRUE(l.Resize(0, true));
  EXPECT_EQ(l.capacity, 0);
  EXPECT_EQ(l.data, nullptr) << "exact 0 frees the block";
}

TEST(FaceEntryList, InsertMovesTheTailAndClearsNewSlots) {
  FaceEntryList l;
  for (uint32_t f : {1u, 2u, 3u}) l.Append(Entry(f));
  const FaceEntry src[2] = {Entry(7), Entry(8)};
  // Faces 1 2 3 become 1 7 8 2 3 here; the next insert has a null source, so it opens a cleared
  // slot in front.
  ASSERT_TRUE(l.InsertAt(1, 2, src));
  ASSERT_TRUE(l.InsertAt(0, 1, nullptr));
  std::vector<uint32_t> faces;
  for (int i = 0; i < l.count; ++i) faces.push_back(l[i].face);
  EXPECT_EQ(faces, (std::vector<uint32_t>{0, 1, 7, 8, 2, 3}));
  EXPECT_EQ(l[0].faceClass, 0);
  // With six entries, index 7 lies beyond the end. This and the negative count must be refused
  // without changing the list.
  EXPECT_FALSE(l.InsertAt(7, 1, nullptr)) << "past the end";
  EXPECT_FALSE(l.InsertAt(0, -1, nullptr));
  EXPECT_EQ(l.count, 6);
  // Resizing up clears the new slots' face ids.
  ASSERT_TRUE(l.Resize(3, false));
  // Before the shrink to 3, slots 3 and 4 held faces 8 and 2; growing back must not bring them up
  // again.
  ASSERT_TRUE(l.Resize(5, false));
  EXPECT_EQ(l[3].face, 0u);
  EXPECT_EQ(l[4].face, 0u);
}

TEST(FaceEntryList, AppendsManyAndWholeListsIncludingItself) {
  FaceEntryList a, b;
  const FaceEntry src[3] = {Entry(1), Entry(2), Entry(3)};
  // A bulk append returns the index of the first entry it added, hence 0 and then 3.
  EXPECT_EQ(a.Append(3, src), 0);
  EXPECT_EQ(a.Append(3, src), 3);
  b.Append(Entry(9));
  b.AppendList(a);
  ASSERT_EQ(b.count, 7);
  EXPECT_EQ(b[0].face, 9u);
  EXPECT_EQ(b[6].face, 3u);
  // Appended to itself twice (7, 14, 28 entries): the block grows past 16 while it is copied.
  for (int i = 0; i < 2; ++i) b.AppendList(b);
  ASSERT_EQ(b.count, 28);
  EXPECT_EQ(b[27].face, 3u);
  // The seven original entries repeat, so index 14 is 14 mod 7 = 0, face 9, and index 27 is slot
  // 6, face 3.
  EXPECT_EQ(b[14].face, 9u);
}

TEST(SurfaceModel, IsCurrentWhileItLivesAndFreesItsChains) {
  EXPECT_EQ(CurrentSurfaceModel(), nullptr);
  {
    SurfaceModel m;
    EXPECT_EQ(CurrentSurfaceModel(), &m);
    EXPECT_EQ(SurfaceRun().model, &m);
    EXPECT_EQ(m.partList.growth, 16);
    EXPECT_EQ(m.chainCount, 0);
    EXPECT_FALSE(m.HasBoundary());
    // Chains as the boundary code makes them: C allocations owned by the model (the leak
    // checker fails the test if the destructor does not free them).
    m.chains = static_cast<BoundaryChain*>(std::calloc(2, sizeof(BoundaryChain)));
    for (int i = 0; i < 2; ++i) {
      m.chains[i].count = 3;
      m.chains[i].points = static_cast<BoundaryPoint*>(std::calloc(3, sizeof(BoundaryPoint)));
    }
    m.chainCount = 2;
    m.partList.Append(Entry(5));
    m.boxList.MergeBox(CBox3d{{1, 1, 0}, {0, 0, 0}});
    EXPECT_TRUE(m.HasBoundary());
    m.ReleaseLists();
    EXPECT_EQ(CurrentSurfaceModel(), &m) << "releasing the lists leaves the pointer";
    EXPECT_EQ(m.chainCount, 0);
    EXPECT_EQ(m.chains, nullptr);
    EXPECT_EQ(m.partList.count, 0);
    EXPECT_TRUE(m.boxList.IsEmpty());
    // Chains are made a second time because ReleaseLists already freed the first ones; without
    // them the destructor would have none to free. The point count stays 0 here although points
    // are allocated.
    m.chains = static_cast<BoundaryChain*>(std::calloc(1, sizeof(BoundaryChain)));
    m.chains[0].points = static_cast<BoundaryPoint*>(std::calloc(4, sizeof(BoundaryPoint)));
    m.chainCount = 1;
  }
  EXPECT_EQ(CurrentSurfaceModel(), nullptr);
}

std::vector<std::string> gReleased;
// The hooks read the entry's kind, so they must run while the tessellation still exists.
void FreeTubes(SBiTesselEntry* t) { gReleased.push_back("tubes " + std::to_string(t->kind)); }
void FreeOffset(SBiTesselEntry* t) { gReleased.push_back("offset " + std::to_string(t->kind)); }

class TessellationSetTest : public edgetest::KitModellerTest {
 protected:
  void SetUp() override {
    KitModellerTest::SetUp();
    gReleased.clear();
    saved_ = SetTessellationReleaseHooks({FreeTubes, FreeOffset});
  }
  void TearDown() override {
    SetTessellationReleaseHooks(saved_);
    KitModellerTest::TearDown();
  }
  // A face tessellation of the test kit's block (freed only by the set).
  static SBiTesselEntry* FaceTessel() {
    const CBiId b = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
    SBiTesselEntry* t = nullptr;
    // Checked with EXPECT because ASSERT macros need a function returning void; after a failure
    // the caller may therefore get null.
    EXPECT_EQ(BiTesselateFace(CBiBody(b).face_n(0).entity(), 0, 882, 0, 0.001, CBiUnitVector(), &t), 0);
    EXPECT_NE(t, nullptr);
    return t;
  }
  TessellationReleaseHooks saved_;
};

TEST_F(TessellationSetTest, SizesItsEntriesAndIsCurrentWhileItLives) {
  // A positive size also becomes the growth base; zero or a negative size gives no entries and a
  // base of 16.
  const std::vector<std::pair<int, int>> cases{{5, 5}, {1, 1}, {0, 16}, {-3, 16}};
  for (auto [n, growth] : cases) {
    TessellationSet s(n);
    EXPECT_EQ(CurrentTessellationSet(), &s);
    EXPECT_EQ(s.count(), n > 0 ? n : 0);
    EXPECT_EQ(s.entries.growth, growth) << n;
    EXPECT_EQ(s.entries.capacity, n > 0 ? n : 0);
    EXPECT_EQ(s.owned, 1);
    for (int i = 0; i < s.count(); ++i) EXPECT_EQ(s[i], nullptr);
  }
  EXPECT_EQ(CurrentTessellationSet(), nullptr);
}

TEST_F(TessellationSetTest, AnOwnedSetReleasesEngineDataThenTheTessellationOfEachFilledEntry) {
  {
    TessellationSet s(3);
    s[0] = FaceTessel();
    // Slot 1 stays null and must add nothing to the log, which leaves two lines for each of the
    // two filled slots.
    s[2] = FaceTessel();
  }  // the leak checker sees a tessellation that is not freed
  EXPECT_EQ(gReleased, (std::vector<std::string>{"tubes 2", "offset 2", "tubes 2", "offset 2"}));
}

TEST_F(TessellationSetTest, ASetThatIsNotOwnedLeavesItsEntriesAlone) {
  SBiTesselEntry* t = FaceTessel();
  {
    TessellationSet s(2);
    s.owned = 0;
    s[1] = t;
  }
  EXPECT_TRUE(gReleased.empty());
  ASSERT_EQ(t->kind, kBiEntryPointsNormals) << "still readable";
  // The set did not take ownership, so the test has to free the tessellation itself.
  BiFreeTessel(t);
}


TEST_F(TessellationSetTest, ItsPointerArrayGrowsFromTheGrowthBaseByDoublingAndFreesOnAnExactZero) {
  TessellationSet s(0, 0, kInPlaceRecord);  // not owned: the marker is no tessellation
  // Replaces the base of 16 that a size of 0 gives, so that small sizes already show the doubling.
  s.entries.growth = 4;
  ASSERT_EQ(s.entries.capacity, 0);
  struct Step { int32_t n; bool exact; int32_t capacity; };
  // From capacity 0 with growth base 4: 5 needs 8; 3 fits; 9 doubles to 16; exactly 2; exactly 0.
  const Step steps[] = {{5, false, 8}, {3, false, 8}, {9, false, 16}, {2, true, 2}, {0, true, 0}};
  SBiTesselEntry marker{};
  for (const Step& st : steps) {
    SCOPED_TRACE(::testing::Message() << st.n << (st.exact ? " exact" : ""));
    // Taken before the resize changes the count: on the first step there is no slot 0 to mark, so
    // null is expected there afterwards.
    const bool filled = s.count() > 0;
    if (filled) s[0] = &marker;
    ASSERT_TRUE(TArrayResize(s.entries, st.n, st.exact));
    EXPECT_EQ(s.count(), st.n);
    EXPECT_EQ(s.entries.capacity, st.capacity);
    if (st.n > 0) EXPECT_EQ(s[0], filled ? &marker : nullptr) << "the first pointers are kept";
    for (int32_t i = 1; i < st.n; ++i) EXPECT_EQ(s[i], nullptr) << i;
  }
  EXPECT_EQ(s.entries.data, nullptr) << "an exact resize to 0 frees the array";
}

TEST_F(TessellationSetTest, ReleaseLeavesAnEmptyArrayThatGrowsAgain) {
  TessellationSet s(3);
  s[1] = FaceTessel();
  s.Release();
  EXPECT_EQ(s.count(), 0);
  EXPECT_EQ(s.entries.capacity, 0);
  EXPECT_EQ(s.entries.data, nullptr);
  EXPECT_EQ(gReleased, (std::vector<std::string>{"tubes 2", "offset 2"}));
  // Release keeps the growth base of 3 set by the constructor, so four entries need 3 doubled
  // once.
  ASSERT_TRUE(TArrayResize(s.entries, 4, false));
  EXPECT_EQ(s.entries.capacity, 3 * 2) << "from the growth base again";
}

}  // namespace
