// The attribute lists of coordinate systems, workgroups, geometry, operations, tools and solids,
// their compaction in the save, definitions going away and the transform callbacks.
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/le_codec.h"
#include "geometry/tests/cs_fixture.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Owners above the geometry layer, as the areas that hold them answer: a list number per
// existing owner; a number that exists in no owner is refused.
std::map<int32_t, int32_t> gOps, gTools, gSolids;
// An owner exists when its key is in the live set. The maps hold only list numbers, so a live
// owner missing from its map simply has no list yet.
std::set<int32_t> gLiveOps, gLiveTools, gLiveSolids;

// The map and the set are template arguments, so each instantiation is a plain function with its
// storage built in and needs no context pointer to act as a hook. An owner that does not exist and
// one without a list both read as -1.
template <std::map<int32_t, int32_t>* M, std::set<int32_t>* L, typename K>
int32_t Get(K k) {
  if (!L->count(k)) return -1;
  auto it = M->find(k);
  return it == M->end() ? -1 : it->second;
}
template <std::map<int32_t, int32_t>* M, std::set<int32_t>* L, typename K>
bool Set(K k, int32_t n) {
  // The refusal leaves the map untouched and tells the caller that the number was not taken.
  if (!L->count(k)) return false;
  (*M)[k] = n;
  return true;
}

// Gives each test two coordinate systems, the current workgroup and a few live operations, tools
// and solids, with a loaded part whose one definition is "Tag". The values stored under "Tag" let
// a test recognise a list after its number has changed.
class AttrOwners : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    LoadCSList();
    cs1_ = NewCS(nullptr);
    cs2_ = NewCS(nullptr);
    ASSERT_TRUE(IsValidCS(cs1_) && IsValidCS(cs2_));
    wg_ = GetCurWG();
    ASSERT_TRUE(IsValidWG(wg_));
    // These maps are file-level and keep their contents between tests, so stale list numbers must
    // go before a new store is loaded.
    gOps.clear();
    gTools.clear();
    gSolids.clear();
    gLiveOps = {5, 9};
    gLiveTools = {3, 99};
    gLiveSolids = {1};
    AttrOwnerHooks h;
    h.opAttList = Get<&gOps, &gLiveOps, int16_t>;
    h.setOpAttList = Set<&gOps, &gLiveOps, int16_t>;
    h.toolAttList = Get<&gTools, &gLiveTools, int32_t>;
    h.setToolAttList = Set<&gTools, &gLiveTools, int32_t>;
    h.solidAttList = Get<&gSolids, &gLiveSolids, int32_t>;
    h.setSolidAttList = Set<&gSolids, &gLiveSolids, int32_t>;
    h.visitSolidLists = [](AttListVisitor visit, void* ctx) {
      // The number is bound by reference, so what the visitor returns goes straight into the map.
      // Solids that are not live are passed over, and their lists count as unowned.
      for (auto& [solid, n] : gSolids)
        if (gLiveSolids.count(solid)) n = visit(n, ctx);
    };
    SetAttrOwnerHooks(h);
    FreeAttStore();
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
    ASSERT_TRUE(InstallAttDef("Tag", kAttrInt));
    // The store was just freed and loaded empty, so "Tag" gets number 0. The uninstall test relies
    // on that.
    tag_ = FindAttrDefKey("Tag");
  }
  void TearDown() override {
    FreeAttStore();
    SetAttrOwnerHooks(AttrOwnerHooks{});
    CSTest::TearDown();
  }

  // The list's "Tag" value, -1 without one.
  int32_t TagOf(AttList* list) const {
    int32_t v = -1;
    if (!GetAttrInt(FindAttrDef(list, tag_), &v)) return -1;
    return v;
  }
  // AddAttribute returns the attribute a list already has, so tagging a list again replaces its
  // value.
  void Tag(AttList* list, int32_t v) const { ASSERT_TRUE(SetAttrInt(AddAttribute(list, tag_), v)); }

  int16_t cs1_ = 0, cs2_ = 0, wg_ = 0;
  int32_t tag_ = -1;
};

// One row for each kind of owner, so that a single loop can check them all. The int32_t argument
// only gives the calls a common signature; the entries ignore it and use a fixed owner.
struct OwnerKind {
  const char* name;
  AttList* (*add)(int32_t);
  AttList* (*get)(int32_t);
  bool (*del)(int32_t);
};

TEST_F(AttrOwners, EveryOwnerKindHoldsOneListAndRefusesOwnersThatDoNotExist) {
  // Statics can be read by lambdas that capture nothing, and only such lambdas convert to the
  // function pointers in OwnerKind. They are assigned separately because a static initializer runs
  // once, which would leave old numbers behind if the test were repeated in one process.
  static int32_t sCS, sWG;
  sCS = cs1_;
  sWG = wg_;
  const OwnerKind kinds[] = {
      {"cs", [](int32_t) { return AddCSAttList(int16_t(sCS)); },
       [](int32_t) { return GetCSAttList(int16_t(sCS)); },
       [](int32_t) { return DeleteCSAttList(int16_t(sCS)); }},
      {"workgroup", [](int32_t) { return AddWGAttList(int16_t(sWG)); },
       [](int32_t) { return GetWGAttList(int16_t(sWG)); },
       [](int32_t) { return DeleteWGAttList(int16_t(sWG)); }},
      {"operation", [](int32_t) { return AddOpAttList(5); }, [](int32_t) { return GetOpAttList(5); },
       [](int32_t) { return DeleteOpAttList(5); }},
      {"tool", [](int32_t) { return AddToolAttList(3); }, [](int32_t) { return GetToolAttList(3); },
       [](int32_t) { return DeleteToolAttList(3); }},
      {"solid", [](int32_t) { return AddSolidAttList(1); }, [](int32_t) { return GetSolidAttList(1); },
       [](int32_t) { return DeleteSolidAttList(1); }},
  };
  for (const OwnerKind& k : kinds) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.get(0), nullptr);
    AttList* list = k.add(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(k.add(0), list) << "a second add gives the list the owner has";
    EXPECT_EQ(k.get(0), list);
    Tag(list, 4);
    EXPECT_TRUE(k.del(0));
    EXPECT_EQ(k.get(0), nullptr);
    // The list is still read through its old pointer here. Deleting detaches it from the owner and
    // empties it, but its number stays in the table until a save compacts it.
    EXPECT_EQ(GetAttListCount(list), 0) << "the deleted list is emptied";
    EXPECT_FALSE(k.del(0)) << "nothing left to delete";
  }
  // Owners that do not exist get no list, and no list is left behind for them.
  const int32_t lists = [] {
    // Counts upwards to the first number without a list. A refused add that left a list behind
    // would take exactly that number, which the check after the adds would catch.
    int32_t n = 0;
    while (GetAttrSet(n)) ++n;
    return n;
  }();
  EXPECT_EQ(AddCSAttList(200), nullptr);
  EXPECT_EQ(AddWGAttList(300), nullptr);
  EXPECT_EQ(AddOpAttList(6), nullptr);
  EXPECT_EQ(AddToolAttList(4), nullptr);
  EXPECT_EQ(AddSolidAttList(2), nullptr);
  EXPECT_EQ(GetAttrSet(lists), nullptr);
  EXPECT_FALSE(DeleteOpAttList(6));
}

// Eight lists are made here, numbered 0 to 7 in order of creation. List 0 never has an owner and
// list 1 loses its owner before the save.
TEST_F(AttrOwners, TheSaveDropsListsNobodyHoldsAndRenumbersEveryOwner) {
  const int32_t unowned = NewAttList();  // list 0: nobody's
  Tag(GetAttrSet(unowned), 100);
  Tag(AddCSAttList(cs2_), 101);          // list 1: deleted below
  Tag(AddCSAttList(cs1_), 1);
  Tag(AddWGAttList(wg_), 2);
  const GeoRef point = MakeGeoRef(geotest::NewTestPoint(wg_, 1, 2, 3), kGeoPoint);
  Tag(AddGeoAttList(point), 3);
  Tag(AddOpAttList(9), 4);
  Tag(AddToolAttList(3), 5);
  Tag(AddSolidAttList(1), 6);
  ASSERT_TRUE(DeleteCSAttList(cs2_));
  // A tool whose number names no list ends with none.
  gTools[99] = 77;

  std::vector<uint8_t> atdf, atrb;
  ASSERT_TRUE(SaveAttributes(atdf, atrb));
  ASSERT_GE(atrb.size(), 4u);
  // The stream begins with its list count: eight made, less the two that no owner holds.
  EXPECT_EQ(lecodec::GetI32(atrb.data()), 6) << "the unowned and the deleted list are gone";
  // The number 77 is outside the table, so the save resets the tool to -1 instead of leaving a
  // number that a later list could come to match.
  EXPECT_EQ(gTools[99], -1);

  // Each owner's new number names its own list, in the table's old order.
  const std::vector<std::pair<const char*, int32_t>> numbers = {
      {"cs", GetCSAttrSetIndex(cs1_)},    {"workgroup", GetWGAttrSetIndex(wg_)},
      {"point", GetGeoAttrSetIndex(wg_, point)}, {"operation", gOps[9]},
      {"tool", gTools[3]},                {"solid", gSolids[1]}};
  // The rows stand in order of creation, so the index is also the expected number. The coordinate
  // system goes from 2 to 0, the workgroup from 3 to 1, and so on up to the solid, from 7 to 5.
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i].second, int32_t(i)) << numbers[i].first;
  EXPECT_EQ(GetCSAttrSetIndex(cs2_), -1);

  // Loaded back, the owners find their values.
  ASSERT_TRUE(LoadAttributes(atdf.data(), atdf.size(), atrb.data(), atrb.size()));
  // The load replaced the store but not the owners, which already hold the renumbered values from
  // the save. Reading the tags proves that those numbers fit the saved order.
  EXPECT_EQ(TagOf(GetCSAttList(cs1_)), 1);
  EXPECT_EQ(TagOf(GetWGAttList(wg_)), 2);
  EXPECT_EQ(TagOf(GetGeoAttrSet(point)), 3);
  EXPECT_EQ(TagOf(GetOpAttList(9)), 4);
  EXPECT_EQ(TagOf(GetToolAttList(3)), 5);
  EXPECT_EQ(TagOf(GetSolidAttList(1)), 6);
  EXPECT_EQ(GetCSAttList(cs2_), nullptr);
  // A second save changes nothing.
  std::vector<uint8_t> atdf2, atrb2;
  ASSERT_TRUE(SaveAttributes(atdf2, atrb2));
  EXPECT_EQ(atrb2, atrb);
  EXPECT_EQ(atdf2, atdf);
}

// The definitions are Tag 0, Depth 1 and Note 2. Only Depth is neither number 0 nor held by a
// list.
TEST_F(AttrOwners, ADefinitionGoesOnlyWhenNoListHoldsItAndNeverNumberZero) {
  ASSERT_TRUE(InstallAttDef("Depth", kAttrReal));
  ASSERT_TRUE(InstallAttDef("Note", kAttrText));
  AttList* list = AddCSAttList(cs1_);
  Tag(list, 8);
  ASSERT_TRUE(SetAttrText(AddAttribute(list, FindAttrDefKey("Note")), "keep"));
  EXPECT_FALSE(UnInstallAttDef("Tag")) << "number 0";
  EXPECT_FALSE(UnInstallAttDef("Note")) << "a list holds one";
  EXPECT_FALSE(UnInstallAttDef("Nothing"));
  EXPECT_EQ(GetPartAttDefCount(), 3);
  EXPECT_TRUE(UnInstallAttDef("Depth"));
  EXPECT_EQ(GetPartAttDefCount(), 2);
  // Uninstalling takes the definition out of both the part's table and the installed one.
  EXPECT_EQ(GetInstalledAttDefCount(), 2);
  EXPECT_EQ(FindAttrDefKey("Depth"), -1);
  // The later definition moved down, its attribute with it.
  EXPECT_EQ(FindAttrDefKey("Note"), 1);
  char text[8];
  // Note was number 2 when its attribute was added. Finding the text under 1 shows that attributes
  // in existing lists are renumbered together with the table.
  ASSERT_TRUE(GetAttrText(FindAttrDef(list, 1), text, sizeof text));
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(TagOf(list), 8);
  // While no part is loaded only the installed table is asked, and still never its number 0.
  ClearAttStore();
  // ClearAttStore drops the part but keeps the installed table, unlike FreeAttStore, so Tag and
  // Note are still there to be asked for.
  EXPECT_FALSE(UnInstallAttDef("Tag"));
  EXPECT_TRUE(UnInstallAttDef("Note"));
  EXPECT_EQ(GetInstalledAttDefCount(), 1);
}

// What one callback saw, kept as plain values so that it can be checked after the attribute itself
// is gone.
struct TransformCall {
  int32_t entity, flag;
  int32_t tag;
  double m03;
};
std::vector<TransformCall> gCalls;
// Element 3 is the last entry of the matrix's first row, the X shift. The tag stays -1 if the
// attribute holds no integer.
void RecordTransform(int32_t entity, Attribute* att, int32_t flag, const double* m) {
  int32_t v = -1;
  GetAttrInt(att, &v);
  gCalls.push_back({entity, flag, v, m[3]});
}

TEST_F(AttrOwners, TransformCallbacksRunForTheMovedEntitysAttributes) {
  ASSERT_TRUE(InstallAttDef("Plain", kAttrInt));
  // The record is file-level, so calls from an earlier run must not count here.
  gCalls.clear();
  EXPECT_EQ(GetAttribTransformCallBack("Tag"), nullptr);
  SetAttribTransformCallBack("Tag", RecordTransform);
  EXPECT_EQ(GetAttribTransformCallBack("Tag"), &RecordTransform);
  const GeoRef point = MakeGeoRef(geotest::NewTestPoint(wg_, 1, 2, 3), kGeoPoint);
  AttList* list = AddGeoAttList(point);
  Tag(list, 12);
  ASSERT_TRUE(SetAttrInt(AddAttribute(list, FindAttrDefKey("Plain")), 1));  // no callback
  Tag(AddSolidAttList(1), 13);
  // Three rows of four: an identity rotation with a shift of 2.5 along X.
  double m[12] = {1, 0, 0, 2.5, 0, 1, 0, 0, 0, 0, 1, 0};
  TransformAttributes(point, 0, m);
  TransformAttributes(MakeGeoRef(1, kGeoSolid), 3, m);
  TransformAttributes(MakeGeoRef(point.slot, kGeoLine), 0, m);  // no such line: nothing
  ASSERT_EQ(gCalls.size(), 2u);
  // Callbacks get the owner packed into one integer as slot * 20 + kind, so solid 1 arrives as 20
  // + kGeoSolid.
  EXPECT_EQ(gCalls[0].entity, point.slot * 20 + kGeoPoint);
  EXPECT_EQ(gCalls[0].tag, 12);
  EXPECT_EQ(gCalls[0].flag, 0);
  EXPECT_EQ(gCalls[0].m03, 2.5);
  EXPECT_EQ(gCalls[1].entity, 1 * 20 + kGeoSolid);
  EXPECT_EQ(gCalls[1].tag, 13);
  EXPECT_EQ(gCalls[1].flag, 3);
  // A part loaded later takes the installed callback for its definition of that name.
  std::vector<uint8_t> atdf, atrb;
  ASSERT_TRUE(SaveAttributes(atdf, atrb));
  ASSERT_TRUE(LoadAttributes(atdf.data(), atdf.size(), atrb.data(), atrb.size()));
  gCalls.clear();
  TransformAttributes(point, 5, m);
  // Only the point is transformed this time, and its "Plain" attribute has no callback, so a
  // single call is expected.
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].flag, 5);
  // Passing null removes the callback, which also keeps RecordTransform from staying registered
  // after the test.
  SetAttribTransformCallBack("Tag", nullptr);
  EXPECT_EQ(GetAttribTransformCallBack("Tag"), nullptr);
}

}  // namespace
