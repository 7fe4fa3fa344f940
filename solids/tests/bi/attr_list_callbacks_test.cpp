// Attribute lists on faces and edges through modelling operations, over both modellers: the
// list number rides on the entity as the modeller attribute, and the part's lists follow
// splits, merges, deletes and copies.
#include "geometry/attr_lists.h"
#include "solids/table/solid_attr_lists.h"
#include "solids/tests/bi/bi_fixture.h"

#include <set>

namespace {

// Seen along -z, the outline of a sphere is its equator, so imprinting the shadow curve in this
// direction cuts the sphere's one face into two halves.
const CBiUnitVector kDown{0, 0, -1};

template <class Impl>
class AttrListCallbacks : public BiTest<Impl> {
 protected:
  // Saves the loaded flag and the owner hooks before changing them, because both outlive a test,
  // and starts from an emptied attribute store with Tag as the one definition added here.
  void SetUp() override {
    BiTest<Impl>::SetUp();
    // A skip or a failed assertion in the base SetUp only returns from that function, so it has to
    // be asked for here before going on without a modeller.
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    wasLoaded_ = IsModellerLoaded();
    SetModellerLoaded(true);
    saved_ = GetAttrOwnerHooks();
    InstallSolidAttrListHooks();
    FreeAttStore();
    // Opening a part's attributes defines the modeller attribute and its callbacks.
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
    ASSERT_NE(BiAttributeDefFind(kSolidAttDefName), 0u);
    ASSERT_TRUE(InstallAttDef("Tag", kAttrInt));
  }
  // Empties the store first, then puts back the hooks and the flag, and leaves closing the
  // database to the base class.
  void TearDown() override {
    FreeAttStore();
    SetAttrOwnerHooks(saved_);
    SetModellerLoaded(wasLoaded_);
    BiTest<Impl>::TearDown();
  }

  // A new list holding Tag = v on the entity.
  static int32_t Give(const CBiEntity& e, int32_t v) {
    const int32_t n = NewAttList();
    SetAttrInt(AddAttribute(GetAttrSet(n), FindAttrDefKey("Tag")), v);
    EXPECT_TRUE(SetBiEntityAttList(e, n));
    return n;
  }
  static int32_t TagIn(int32_t list) {
    // No test stores -1 as a Tag, so a value that was never written cannot pass for a real one.
    int32_t v = -1;
    GetAttrInt(FindAttrDef(GetAttrSet(list), FindAttrDefKey("Tag")), &v);
    return v;
  }
  static std::vector<CBiFace> Faces(CBiId body) {
    std::vector<CBiFace> out;
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) out.push_back(f);
    return out;
  }

  bool wasLoaded_ = false;
  AttrOwnerHooks saved_;
};

using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(AttrListCallbacks, Impls);

TYPED_TEST(AttrListCallbacks, ASplitFaceGivesBothPiecesEqualButSeparateLists) {
  const CBiId sphere = BiPrimitiveSphere({0, 0, 0}, 0.01);
  const CBiFace face = this->Faces(sphere).at(0);
  const int32_t original = this->Give(face, 5);
  std::vector<UBiEntity> faces, edges;
  const CBiId split = BiShadowsImprint(sphere, kDown, &faces, &edges);
  ASSERT_NE(uint64_t(split), 0u);
  const std::vector<CBiFace> pieces = this->Faces(split);
  ASSERT_EQ(pieces.size(), 2u);
  // With the source's number already in the set, the insert below fails both when a piece kept the
  // source's list and when the two pieces share one.
  std::set<int32_t> numbers{original};
  for (const CBiFace& p : pieces) {
    const int32_t n = GetBiEntityAttList(p);
    // An entity without a list answers -1, so this stops before a number that names no list is
    // used.
    ASSERT_GE(n, 0);
    EXPECT_TRUE(numbers.insert(n).second) << "each piece has a list of its own";
    EXPECT_EQ(this->TagIn(n), 5);
  }
  // Changing one piece's list leaves the other and the source's as they were.
  SetAttrInt(FindAttrDef(GetAttrSet(GetBiEntityAttList(pieces[0])), 0), 9);
  EXPECT_EQ(this->TagIn(GetBiEntityAttList(pieces[1])), 5);
  EXPECT_EQ(this->TagIn(original), 5);
  // The imprint made a new body, so the source face must still carry the number it was given.
  EXPECT_EQ(GetBiEntityAttList(face), original);
}

TYPED_TEST(AttrListCallbacks, CopiesAndMovesGetTheirOwnListsAndDestroyingEmptiesThem) {
  const CBiId block = SixInchBlock();
  const std::vector<CBiFace> faces = this->Faces(block);
  // Faces 0 and 2 get lists and face 1 stays bare, so the copies can be checked for both. The
  // comparison by index relies on a copy walking its faces in the source's order.
  const int32_t first = this->Give(faces[0], 1);
  const int32_t third = this->Give(faces[2], 3);
  trMatrix m;
  m.m[0][3] = 0.1;
  ClassifyMatrix(m);
  // Both bodies are made before the first pass begins. Destroying the duplicate therefore happens
  // while the moved body's lists exist, and the second pass still has to find the tags 1 and 3 in
  // them.
  for (const CBiId made : {BiBodyDuplicate(block), BiTransformAffine(block, CBiTransform(m))}) {
    ASSERT_NE(uint64_t(made), 0u);
    const std::vector<CBiFace> out = this->Faces(made);
    ASSERT_EQ(out.size(), faces.size());
    const int32_t n0 = GetBiEntityAttList(out[0]), n2 = GetBiEntityAttList(out[2]);
    EXPECT_NE(n0, first);
    EXPECT_NE(n2, third);
    EXPECT_EQ(this->TagIn(n0), 1);
    EXPECT_EQ(this->TagIn(n2), 3);
    EXPECT_EQ(GetBiEntityAttList(out[1]), -1) << "a face without a list gets none";
    // Destroying the made body empties its lists and only those.
    ASSERT_EQ(BiBodyDestroy(made), 0);
    // The list number taken before the destroy can still be looked up afterwards; what has gone is
    // the list's content.
    EXPECT_EQ(GetAttListCount(GetAttrSet(n0)), 0);
    EXPECT_EQ(GetAttListCount(GetAttrSet(n2)), 0);
    EXPECT_EQ(this->TagIn(first), 1);
  }
  // The source's lists outlived both copies and are emptied only now, with their own body.
  ASSERT_EQ(BiBodyDestroy(block), 0);
  EXPECT_EQ(GetAttListCount(GetAttrSet(first)), 0);
  EXPECT_EQ(GetAttListCount(GetAttrSet(third)), 0);
}

TYPED_TEST(AttrListCallbacks, AnInactiveStoreLeavesListsAlone) {
  const CBiId sphere = BiPrimitiveSphere({0, 0, 0}, 0.01);
  const int32_t original = this->Give(this->Faces(sphere).at(0), 5);
  // The number is put on the face while the store is active; the store is switched off only for
  // the split and the destroy.
  ClearAttStore();
  std::vector<UBiEntity> faces, edges;
  const CBiId split = BiShadowsImprint(sphere, kDown, &faces, &edges);
  ASSERT_NE(uint64_t(split), 0u);
  // The pieces carry the number as it was: nothing was duplicated.
  for (const CBiFace& p : this->Faces(split)) EXPECT_EQ(GetBiEntityAttList(p), original);
  EXPECT_EQ(BiBodyDestroy(sphere), 0);
}

// Merging needs the modeller that merges faces: a sphere split at its equator and merged again
// is one face made of two that both carried a list.
TEST(AttrListMerge, AMergedFaceEmptiesItsList) {
  // A plain TEST has no fixture, so the setup is done by hand, in the same order as in the fixture
  // above.
  if (!OcctImpl::Install()) KV_SKIP_MISSING("the OpenCASCADE module is not built");
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  const bool wasLoaded = IsModellerLoaded();
  SetModellerLoaded(true);
  const AttrOwnerHooks saved = GetAttrOwnerHooks();
  InstallSolidAttrListHooks();
  FreeAttStore();
  ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  ASSERT_TRUE(InstallAttDef("Tag", kAttrInt));
  const CBiId sphere = BiPrimitiveSphere({0, 0, 0}, 0.01);
  std::vector<UBiEntity> faces, edges;
  const CBiId split = BiShadowsImprint(sphere, kDown, &faces, &edges);
  ASSERT_NE(uint64_t(split), 0u);
  std::vector<int32_t> lists;
  for (CBiFace f = CBiBody(split).first_topology().first_face(); f.is(); f = f.next()) {
    const int32_t n = NewAttList();
    // One attribute per list makes the counts at the end telling: 1 means untouched, 0 means
    // emptied.
    SetAttrInt(AddAttribute(GetAttrSet(n), 0), 7);
    ASSERT_TRUE(SetBiEntityAttList(f, n));
    lists.push_back(n);
  }
  ASSERT_EQ(lists.size(), 2u);
  const CBiId merged = BiBodyMerge(split);
  ASSERT_NE(uint64_t(merged), 0u);
  const CBiFace one = CBiBody(merged).first_topology().first_face();
  ASSERT_TRUE(one.is());
  EXPECT_FALSE(one.next().is()) << "the halves are one face again";
  const int32_t n = GetBiEntityAttList(one);
  ASSERT_GE(n, 0);
  // The merged face must carry a third list, neither of the two inputs' numbers, or emptying it
  // would empty an input's list too.
  EXPECT_NE(n, lists[0]);
  EXPECT_NE(n, lists[1]);
  EXPECT_EQ(GetAttListCount(GetAttrSet(n)), 0) << "a merged entity's list is emptied";
  for (int32_t l : lists) EXPECT_EQ(GetAttListCount(GetAttrSet(l)), 1) << "the inputs keep theirs";
  // Empties the store before the hooks are put back, as TearDown does, and closes the database
  // last.
  FreeAttStore();
  SetAttrOwnerHooks(saved);
  SetModellerLoaded(wasLoaded);
  BiDatabaseClose();
}

}  // namespace
