// Hole features on a solid follow their faces through a boolean and a merge of the body, with
// the OpenCASCADE module and with the test kit where it can model the case. Oracles: the faces are told apart by OpenCASCADE's own geometry of the
// result (surface class and box of each face) and its check, never by the hole tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "geometry/attr_lists.h"
#include "geometry/hole_topo_map.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/build/solid_booleans.h"
#include "solids/exchange/body_checks.h"
#include "solids/operations/split_ops.h"
#include "solids/table/solid_attr_lists.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/holes/hole_face_tags.h"
#include "toolpaths/holes/hole_install.h"
#include "toolpaths/holes/hole_tables.h"
#include "toolpaths/tests/occt_bodies.h"

namespace {

// A hole feature on the solid holding the faces, one segment, in a new group.
int32_t HoleOn(int32_t solid, const std::vector<uint64_t>& faces, const char* group) {
  const int32_t h = NewHoleFeature(false);
  HoleFeatureRec& r = *GetHoleRec(h);
  r.status = 1;
  r.ownerKind = 2;
  r.solid = solid;
  r.tipAngle = 118;
  r.segments = {HoleSegment{1, 1, 0, 10, 10, 0, 20}};
  for (uint64_t id : faces) r.faces.push_back(HoleFaceRef{int64_t(id), 0});
  int32_t g = 0;
  EXPECT_EQ(CreateHoleGroup(group, &g), 0);
  AddHolesToGroup(g, &h, 1);
  return h;
}
// The solid's faces whose box lies within [lo, hi] (metres, a little slack).
std::vector<uint64_t> FacesIn(int32_t solid, CBiPoint lo, CBiPoint hi) {
  std::vector<uint64_t> out;
  const CBiBody b(GetSolidBiId(solid));
  const double e = 1e-6;
  for (int i = 0; i < b.n_faces(); ++i) {
    const CBiBBox box = b.face_n(i).precise_bbox();
    if (box.minpnt.x >= lo.x - e && box.minpnt.y >= lo.y - e && box.minpnt.z >= lo.z - e &&
        box.maxpnt.x <= hi.x + e && box.maxpnt.y <= hi.y + e && box.maxpnt.z <= hi.z + e)
      out.push_back(uint64_t(b.face_n(i).id()));
  }
  return out;
}
std::vector<uint64_t> Ids(const HoleFeatureRec& r) {
  std::vector<uint64_t> out;
  for (const HoleFaceRef& f : r.faces) out.push_back(uint64_t(f.persistentId));
  std::sort(out.begin(), out.end());
  return out;
}
CBiFace FaceById(int32_t solid, uint64_t id) {
  return CBiFace(CBiEntity(GetSolidBiId(solid), CBiId(id)).entity());
}
// No face of the solid still carries a hole tag.
void ExpectNoTags(int32_t solid) {
  int32_t def = -1;
  ASSERT_TRUE(GetHoleFaceAttDef(&def));
  const CBiBody b(GetSolidBiId(solid));
  for (int i = 0; i < b.n_faces(); ++i) {
    AttList* list = GetAttrSet(GetBiEntityAttList(b.face_n(i)));
    EXPECT_TRUE(list == nullptr || FindAttrDef(list, def) == nullptr) << "face " << i;
  }
}


class HoleFacesOcct : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    savedAttr_ = GetAttrOwnerHooks();
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InstallSolidAttrListHooks();
    // The part's attributes as an opened part has them: the faces' list attribute follows the
    // modeller's operations.
    FreeAttStore();
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
    ASSERT_NE(BiAttributeDefFind(kSolidAttDefName), 0u);
    InstallHoleFeatureTables();
#ifdef KV_BI_MODULE
    // The module the fixture loaded, for its test bodies.
    void* m = dlopen(KV_BI_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(m, nullptr);
    maker_ = reinterpret_cast<OcctBodyMaker>(dlsym(m, "BiTestOcctBody"));
    dlclose(m);
    ASSERT_NE(maker_, nullptr);
#endif
  }
  void TearDown() override {
    SetHoleFeatureHooks(HoleFeatureHooks{});
    ResetHoleTables();
    FreeAttStore();
    SetAttrOwnerHooks(savedAttr_);
    solidtest::OcctSolidsTest::TearDown();
  }

  OcctBodyMaker maker_ = nullptr;
  AttrOwnerHooks savedAttr_;
};

// The block of 40 x 40 x 20 mm with a through hole of radius 5 mm at (20, 20).
constexpr double kHx = 0.02, kHy = 0.02, kR = 0.005;

TEST_F(HoleFacesOcct, ASlabCutThroughTheHoleLeavesTheResultAHoleFeatureOnBothWallPieces) {
  const int32_t block = Add(AddOcctBody(maker_, 5), "holed");
  ASSERT_GT(block, 0);
  const std::vector<uint64_t> wall =
      FacesIn(block, {kHx - kR, kHy - kR, 0}, {kHx + kR, kHy + kR, 0.02});
  ASSERT_FALSE(wall.empty());
  for (uint64_t id : wall) ASSERT_EQ(FaceById(block, id).surf_class(), 3);
  const int32_t hole = HoleOn(block, wall, "Through");
  const HoleFeatureRec before = *GetHoleRec(hole);
  // A slab from z 9 to 11 mm over the whole block cuts it, and the hole's wall, in two.
  const int32_t slab = Add(BiPrimitiveBlock({-0.01, -0.01, 0.009}, {0.05, 0.05, 0.011}), "slab");
  const int32_t cut = BooleanSolids(kBoolOpSubtract, block, slab);
  ASSERT_GT(cut, 0) << BiError();
  EXPECT_EQ(CBiBody(GetSolidBiId(cut)).check(), 0);

  // The result's hole walls by their geometry: one cylinder piece below the slab, one above.
  const std::vector<uint64_t> below = FacesIn(cut, {kHx - kR, kHy - kR, 0}, {kHx + kR, kHy + kR, 0.009});
  const std::vector<uint64_t> above = FacesIn(cut, {kHx - kR, kHy - kR, 0.011}, {kHx + kR, kHy + kR, 0.02});
  ASSERT_FALSE(below.empty());
  ASSERT_FALSE(above.empty());
  std::vector<uint64_t> walls = below;
  walls.insert(walls.end(), above.begin(), above.end());
  std::sort(walls.begin(), walls.end());
  for (uint64_t id : walls) EXPECT_EQ(FaceById(cut, id).surf_class(), 3);

  ASSERT_EQ(HoleCount(), 2);
  const HoleFeatureRec& made = *GetHoleRec(2);
  EXPECT_TRUE(IsHoleValid(2));
  EXPECT_EQ(made.solid, cut);
  EXPECT_EQ(made.ownerKind, 2);
  EXPECT_EQ(made.importMark, 1);
  EXPECT_EQ(Ids(made), walls);
  EXPECT_EQ(made.segments.size(), 1u);
  EXPECT_EQ(GroupsOfHole(2), GroupsOfHole(hole));
  // The source is left to the solid it lies on.
  EXPECT_EQ(GetHoleRec(hole)->solid, block);
  EXPECT_EQ(Ids(*GetHoleRec(hole)), Ids(before));
  ExpectNoTags(cut);

  // The two lumps made solids of their own: each piece holds a hole feature on its own wall.
  GetSolidSelectList().AddBody(cut, false);
  SeparateSolidLumps(true);
  std::vector<int32_t> pieces;
  for (int32_t p = 1; p <= SolidCount(); ++p)
    if (GetSolidRecPtr(p) && GetSolidRecPtr(p)->opKind == kOpExplode && GetSolidRecPtr(p)->source == cut &&
        GetSolidBiId(p) != 0)
      pieces.push_back(p);
  ASSERT_EQ(pieces.size(), 2u);
  std::vector<std::vector<uint64_t>> seen;
  for (int32_t p : pieces) {
    std::vector<uint64_t> own = FacesIn(p, {kHx - kR, kHy - kR, 0}, {kHx + kR, kHy + kR, 0.02});
    std::sort(own.begin(), own.end());
    ASSERT_FALSE(own.empty()) << "piece " << p;
    int32_t on = 0;
    for (int32_t h = 1; h <= HoleCount(); ++h)
      if (IsHoleValid(h) && GetHoleRec(h)->solid == p) {
        ++on;
        EXPECT_EQ(Ids(*GetHoleRec(h)), own) << "piece " << p;
        EXPECT_EQ(GetHoleRec(h)->importMark, 1);
        EXPECT_EQ(GroupsOfHole(h), GroupsOfHole(hole));
      }
    EXPECT_EQ(on, 1) << "piece " << p;
    seen.push_back(own);
    ExpectNoTags(p);
  }
  EXPECT_NE(seen[0], seen[1]);
}

TEST_F(HoleFacesOcct, ASimplifiedSplineBlockKeepsItsHoleFeatureOnTheWallNowACylinder) {
  // The holed block with every surface made a B-spline, as an importer may give it.
  const int32_t block = Add(AddOcctBody(maker_, 8), "spline");
  ASSERT_GT(block, 0);
  const std::vector<uint64_t> wall = FacesIn(block, {kHx - kR, kHy - kR, 0}, {kHx + kR, kHy + kR, 0.02});
  ASSERT_FALSE(wall.empty());
  for (uint64_t id : wall) ASSERT_EQ(FaceById(block, id).surf_class(), 5);
  const int32_t hole = HoleOn(block, wall, "Wall");
  GetSolidSelectList().AddBody(block, false);
  const CBiId old = GetSolidBiId(block);
  SimplifySolids();
  ASSERT_NE(GetSolidBiId(block), old) << "simplified";
  std::vector<uint64_t> now = FacesIn(block, {kHx - kR, kHy - kR, 0}, {kHx + kR, kHy + kR, 0.02});
  std::sort(now.begin(), now.end());
  ASSERT_FALSE(now.empty());
  for (uint64_t id : now) EXPECT_EQ(FaceById(block, id).surf_class(), 3) << "simplified to a cylinder";
  ASSERT_TRUE(IsHoleValid(hole));
  EXPECT_EQ(Ids(*GetHoleRec(hole)), now);
  EXPECT_EQ(HoleCount(), 1);
  EXPECT_EQ(GetHoleTopoMapAttribId(), -1);
}

TEST_F(HoleFacesOcct, TwoHoleFeaturesSharingAFaceBothHoldTheMergedFaceAfterTheMerge) {
  // Two blocks united side by side: the top, bottom and two long sides come in halves.
  const CBiId a = BiPrimitiveBlock({0, 0, 0}, {0.02, 0.01, 0.01});
  const CBiId b = BiPrimitiveBlock({0.02, 0, 0}, {0.03, 0.01, 0.01});
  const int32_t s = Add(BiBoolean(a, b, kBiUnion), "joined");
  ASSERT_GT(s, 0);
  const std::vector<uint64_t> left = FacesIn(s, {0, 0, 0.01}, {0.02, 0.01, 0.01});
  const std::vector<uint64_t> right = FacesIn(s, {0.02, 0, 0.01}, {0.03, 0.01, 0.01});
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(right.size(), 1u);
  const std::vector<uint64_t> bottom = FacesIn(s, {0, 0, 0}, {0.03, 0.01, 0});
  ASSERT_EQ(bottom.size(), 2u);
  const int32_t both = HoleOn(s, {left[0], right[0]}, "Top");
  // Shares the left half with the first; a merged face carries the tag of its first half.
  const int32_t half = HoleOn(s, {left[0]}, "Half");
  const int32_t under = HoleOn(s, bottom, "Under");
  GetSolidSelectList().AddBody(s, false);
  RemoveUnTopologySolids();
  ASSERT_EQ(CBiBody(GetSolidBiId(s)).n_faces(), 6);
  const std::vector<uint64_t> top = FacesIn(s, {0, 0, 0.01}, {0.03, 0.01, 0.01});
  const std::vector<uint64_t> floor = FacesIn(s, {0, 0, 0}, {0.03, 0.01, 0});
  ASSERT_EQ(top.size(), 1u);
  ASSERT_EQ(floor.size(), 1u);
  EXPECT_EQ(Ids(*GetHoleRec(both)), top);
  EXPECT_EQ(Ids(*GetHoleRec(half)), top);
  EXPECT_EQ(Ids(*GetHoleRec(under)), floor);
  EXPECT_EQ(HoleCount(), 3) << "the merge makes no hole feature";
  // The map's modeller attribute lives only around the merge.
  EXPECT_EQ(GetHoleTopoMapAttribId(), -1);
  EXPECT_EQ(BiAttributeDefFind(kHoleTopoMapAttribName), 0u);
  EXPECT_TRUE(TheHoleTopoMap().inherited.empty());
  EXPECT_TRUE(TheHoleTopoMap().tagHoles.empty());
}

TEST_F(HoleFacesOcct, AFailedBooleanStripsTheTagsAndMakesNoHoleFeature) {
  const int32_t block = Add(AddOcctBody(maker_, 5), "holed");
  ASSERT_GT(block, 0);
  const std::vector<uint64_t> wall = FacesIn(block, {kHx - kR, kHy - kR, 0}, {kHx + kR, kHy + kR, 0.02});
  HoleOn(block, wall, "Through");
  ASSERT_EQ(TagHoleFaces(block), 0);
  // Tagged: each wall face's list holds the hole feature's number.
  int32_t def = -1;
  ASSERT_TRUE(GetHoleFaceAttDef(&def));
  for (uint64_t id : wall) {
    Attribute* att = FindAttrDef(GetAttrSet(GetBiEntityAttList(FaceById(block, id))), def);
    ASSERT_NE(att, nullptr);
    int32_t n = 0;
    ASSERT_TRUE(GetAttrBinary(att, &n, 4));
    EXPECT_EQ(n, 1);
  }
  ASSERT_EQ(CollectTaggedHoleFaces(block, 2), 0);
  EXPECT_EQ(HoleCount(), 1);
  ExpectNoTags(block);
}

// The test kit's booleans of blocks along the axes: the same following of faces.
class HoleFacesKit : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    savedAttr_ = GetAttrOwnerHooks();
    solidtest::SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    wasLoaded_ = IsModellerLoaded();
    SetModellerLoaded(true);
    InstallSolidAttrListHooks();
    FreeAttStore();
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
    InstallHoleFeatureTables();
  }
  void TearDown() override {
    SetHoleFeatureHooks(HoleFeatureHooks{});
    ResetHoleTables();
    FreeAttStore();
    SetAttrOwnerHooks(savedAttr_);
    SetModellerLoaded(wasLoaded_);
    solidtest::SolidTableTest::TearDown();
  }
  AttrOwnerHooks savedAttr_;
  bool wasLoaded_ = false;
};

TEST_F(HoleFacesKit, CuttingOffAnEndLeavesTheResultAHoleFeatureOnItsTopFace) {
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02}));
  r.cs = 1;
  const int32_t block = AddSolidToList(r, "block");
  r.bodyId = uint64_t(BiPrimitiveBlock({0.03, -0.01, -0.01}, {0.05, 0.04, 0.03}));
  const int32_t end = AddSolidToList(r, "end");
  ASSERT_GT(end, 0);
  const std::vector<uint64_t> top = FacesIn(block, {0, 0, 0.02}, {0.04, 0.03, 0.02});
  ASSERT_EQ(top.size(), 1u);
  HoleOn(block, top, "Top");
  const int32_t cut = BooleanSolids(kBoolOpSubtract, block, end);
  ASSERT_GT(cut, 0) << BiError();
  const std::vector<uint64_t> now = FacesIn(cut, {0, 0, 0.02}, {0.03, 0.03, 0.02});
  ASSERT_EQ(now.size(), 1u);
  ASSERT_EQ(HoleCount(), 2);
  EXPECT_EQ(GetHoleRec(2)->solid, cut);
  EXPECT_EQ(GetHoleRec(2)->importMark, 1);
  EXPECT_EQ(Ids(*GetHoleRec(2)), now);
  EXPECT_EQ(GroupsOfHole(2), GroupsOfHole(1));
  ExpectNoTags(cut);
}

TEST_F(HoleFacesKit, WithoutTagsNoDefinitionIsAddedAndUnloadedAttributesRefuse) {
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02}));
  r.cs = 1;
  const int32_t block = AddSolidToList(r, "block");
  r.bodyId = uint64_t(BiPrimitiveBlock({0.03, -0.01, -0.01}, {0.05, 0.04, 0.03}));
  const int32_t end = AddSolidToList(r, "end");
  // A hole feature on a circle only: the operation has nothing to tag.
  HoleFeatureRec& c = *GetHoleRec(NewHoleFeature(false));
  c.status = 1;
  c.ownerKind = 1;
  c.geoKey = 3 * 20 + 2;
  const int32_t defs = GetPartAttDefCount();
  const int32_t cut = BooleanSolids(kBoolOpSubtract, block, end);
  ASSERT_GT(cut, 0) << BiError();
  EXPECT_EQ(FindAttrDefKey("QV_HF100_FACE"), -1);
  EXPECT_EQ(GetPartAttDefCount(), defs);
  EXPECT_EQ(HoleCount(), 1);
  // A hole feature on the result's top face, and no part attributes loaded.
  HoleOn(cut, FacesIn(cut, {0, 0, 0.02}, {0.03, 0.03, 0.02}), "Top");
  FreeAttStore();
  EXPECT_EQ(TagHoleFaces(cut), -1);
  EXPECT_EQ(CollectTaggedHoleFaces(cut, 1), -2);
  EXPECT_EQ(HoleCount(), 2);
}

}  // namespace
