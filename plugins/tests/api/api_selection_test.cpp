// Plug-ins selecting geometry, connected chains, solids, faces and edges, and asking for the
// attribute lists of every kind of owner: one entry per entity, the chain of a closed outline,
// the faces of a block of the body interface's test kit, and a face's list made once with its
// undo step replayed.
#include "plugins/api/api_selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/tests/shape_test_support.h"
#include "plugins/api/api_codes.h"
#include "solids/selection/solid_list.h"
#include "solids/table/attr_marks.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// Fixture for the geometry tests. The selection list and the selection mode are global, so each
// test starts with an empty list in a known state and TearDown puts the mode back.
class ApiGeoSelection : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    SetPartUnits(true);
    // The list stays not live for the whole test. TearDown empties it first and only then sets it
    // live again, so the next user of the list finds it live and empty.
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
    // Read before a test body can change it; the first test sets mode 4, which would otherwise
    // leak into later tests.
    savedMode_ = GetGeoSelectionMode();
  }
  void TearDown() override {
    SetGeoSelectionMode(savedMode_);
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    ShapeGeoTest::TearDown();
  }
  static int32_t Id(const GeoRef& g) { return PackGeoId(g); }
  int32_t savedMode_ = 0;
};

// The plain call stores the current selection mode, the Ex call the mode it is given. The line
// gets 4, then 9, in one and the same entry.
TEST_F(ApiGeoSelection, SelectingTwiceKeepsOneEntryWithTheSecondMode) {
  const GeoRef a = Point({0, 0, 0}), b = Point({1, 0, 0});
  const GeoRef l = Line(a, b);
  CSelectList& sel = GetGeoSelectList();
  SetGeoSelectionMode(4);
  // Picked first at a parameter, then selected by the plug-in: the entry takes "none".
  sel.AddWithParam(l, 0.3, false);
  ASSERT_EQ(qv_AddGeoSel(Id(l), 0), 0);
  ASSERT_EQ(qv_AddGeoSelEx(Id(l), 9, 0), 0);
  EXPECT_EQ(sel.Count(), 1);
  // The start value differs from the expected 9, so the check holds only if GetMode really wrote
  // the mode.
  int32_t mode = -1;
  ASSERT_TRUE(sel.GetMode(l, &mode));
  EXPECT_EQ(mode, 9);
  double param = 0;
  // GetParam returns false and still writes the "none" value, which shows that the 0.3 of the pick
  // is gone.
  EXPECT_FALSE(sel.GetParam(l, &param)) << "no parameter";
  EXPECT_EQ(param, kNoSelectParam);
  ASSERT_EQ(qv_AddGeoSel(Id(a), 0), 0);
  ASSERT_TRUE(sel.GetMode(a, &mode));
  EXPECT_EQ(mode, 4) << "the current selection mode";

  const GeoRef gone = Point({5, 5, 0});
  DeleteGeo(gone, false, false, true);
  // Refused ids: a deleted point, a line slot that holds nothing, zero, a solid where geometry is
  // wanted, and a negative number.
  for (const int32_t bad : {Id(gone), Id(MakeGeoRef(60, kGeoLine)), 0, Id(MakeGeoRef(1, kGeoSolid)), -21})
    EXPECT_EQ(qv_AddGeoSelEx(bad, 1, 0), -1) << bad;
  // The two entries are the line and point a. Point b is absent because selecting a line does not
  // select its end points, and the refused ids added nothing.
  EXPECT_EQ(sel.Count(), 2);
}

TEST_F(ApiGeoSelection, ConnectedChainSelectsTheWholeClosedOutline) {
  const GeoRef p1 = Point({0, 0, 0}), p2 = Point({2, 0, 0}), p3 = Point({2, 2, 0});
  const GeoRef l1 = Line(p1, p2), l2 = Line(p2, p3);
  // The arc closes the outline: it runs from (2, 2) back to (0, 0) about (1, 1), both ends at
  // distance sqrt(2) from the centre.
  const GeoRef arc = Arc(p3, p1, {1, 1, 0}, 1);
  const GeoRef open1 = Point({5, 0, 0}), open2 = Point({6, 0, 0});
  const GeoRef loose = Line(open1, open2);
  CSelectList& sel = GetGeoSelectList();
  // Starting from the middle line shows that the chain is followed to all its members: three
  // points, two lines and the arc make the six entries counted below.
  ASSERT_EQ(qv_AddGeoConnectListSel(Id(l2), 0), 0);
  for (const GeoRef& g : {p1, p2, p3, l1, l2, arc}) EXPECT_TRUE(sel.Contains(g)) << Id(g);
  EXPECT_EQ(sel.Count(), 6);
  EXPECT_FALSE(sel.Contains(loose));
  // An open chain cannot be listed as a closed one: nothing more selected.
  EXPECT_LT(qv_AddGeoConnectListSel(Id(loose), 0), 0);
  // An id without an entity gives exactly -1, while for the open chain the test asks only for some
  // negative result.
  EXPECT_EQ(qv_AddGeoConnectListSel(Id(MakeGeoRef(70, kGeoLine)), 0), -1);
  EXPECT_EQ(sel.Count(), 6);
}

// The three calls share one signature, so a table drives them all. An owner that does not exist is
// no error here: the call returns 0 and hands back a null list.
TEST_F(ApiGeoSelection, ListsOfCoordinateSystemsEntitiesAndWorkgroups) {
  ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  const GeoRef p = Point({0, 0, 0});
  struct Owner {
    const char* what;
    int32_t (*add)(int32_t, void**);
    int32_t good, bad;
  } owners[] = {
      {"CS", qv_AddCSAttList, cs_, 300},
      {"entity", qv_AddGeoAttList, Id(p), Id(MakeGeoRef(90, kGeoPoint))},
      {"workgroup", qv_AddWGAttList, wg_, 200},
  };
  for (const Owner& o : owners) {
    void* first = nullptr;
    // The out pointer starts as a non-null dummy that is not dereferenced. A null found afterwards
    // must have been written by the call.
    void* again = reinterpret_cast<void*>(1);
    ASSERT_EQ(o.add(o.good, &first), 0) << o.what;
    ASSERT_NE(first, nullptr) << o.what;
    ASSERT_EQ(o.add(o.good, &again), 0) << o.what;
    EXPECT_EQ(again, first) << o.what << ": the owner keeps its list";
    void* none = reinterpret_cast<void*>(1);
    ASSERT_EQ(o.add(o.bad, &none), 0) << o.what;
    EXPECT_EQ(none, nullptr) << o.what;
  }
  void* csList = nullptr;
  ASSERT_EQ(qv_AddCSAttList(cs_, &csList), 0);
  EXPECT_EQ(GetCSAttList(cs_), csList);
  // With user attributes off no list is made.
  ClearAttStore();
  // A new point is needed, because p was already given a list while the store was active.
  const GeoRef q = Point({1, 0, 0});
  void* none = reinterpret_cast<void*>(1);
  ASSERT_EQ(qv_AddGeoAttList(Id(q), &none), 0);
  EXPECT_EQ(none, nullptr);
  FreeAttStore();
}

// Operations and tools keep their list numbers in their own records, reached through the
// owner hooks their areas install: here a live operation 5 and a live tool 3.
int32_t gOpList = -1, gToolList = -1;

TEST_F(ApiGeoSelection, ListsOfOperationsAndTools) {
  ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  const AttrOwnerHooks saved = GetAttrOwnerHooks();
  // Starting from a copy of the installed hooks keeps those this test does not replace.
  AttrOwnerHooks h = saved;
  // The hooks report -1 as "no list yet", so the first add call has to make one and store its
  // number.
  gOpList = gToolList = -1;
  h.opAttList = [](int16_t op) { return op == 5 ? gOpList : -1; };
  // The comma expression stores the number and then yields true; for another operation nothing is
  // stored and the hook reports false.
  h.setOpAttList = [](int16_t op, int32_t n) { return op == 5 ? (gOpList = n, true) : false; };
  h.toolAttList = [](int32_t tool) { return tool == 3 ? gToolList : -1; };
  h.setToolAttList = [](int32_t tool, int32_t n) { return tool == 3 ? (gToolList = n, true) : false; };
  SetAttrOwnerHooks(h);
  void* op = nullptr;
  void* tool = nullptr;
  ASSERT_EQ(qv_AddOpAttList(5, &op), 0);
  ASSERT_EQ(qv_AddToolAttList(3, &tool), 0);
  ASSERT_NE(op, nullptr);
  ASSERT_NE(tool, nullptr);
  EXPECT_NE(op, tool);
  EXPECT_EQ(GetAttrSet(gOpList), op) << "the operation's record holds the new list's number";
  EXPECT_EQ(GetAttrSet(gToolList), tool);
  void* none = reinterpret_cast<void*>(1);
  ASSERT_EQ(qv_AddOpAttList(6, &none), 0);
  EXPECT_EQ(none, nullptr);
  none = reinterpret_cast<void*>(1);
  ASSERT_EQ(qv_AddToolAttList(4, &none), 0);
  EXPECT_EQ(none, nullptr);
  // The hooks are global, so the saved set goes back before the test ends.
  SetAttrOwnerHooks(saved);
  FreeAttStore();
}

TEST_F(ApiGeoSelection, AttributeSlotsByDefinition) {
  ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  ASSERT_TRUE(DefineAttr("Depth", kAttrReal));
  const int32_t def = FindAttrDefKey("Depth");
  ASSERT_GE(def, 0);
  void* list = nullptr;
  ASSERT_EQ(qv_AddGeoAttList(Id(Point({0, 0, 0})), &list), 0);
  ASSERT_NE(list, nullptr);
  void* att = nullptr;
  ASSERT_EQ(qv_AddAttribute(list, def, &att), 0);
  ASSERT_NE(att, nullptr);
  void* again = nullptr;
  // Adding the same definition again returns the existing slot, so the count at the end is still
  // 1.
  ASSERT_EQ(qv_AddAttribute(list, def, &again), 0);
  EXPECT_EQ(again, att);
  // Valid definitions run from 0 to the count less one; these are the nearest numbers outside on
  // either side.
  for (const int32_t bad : {-1, GetPartAttDefCount()}) {
    void* none = reinterpret_cast<void*>(1);
    ASSERT_EQ(qv_AddAttribute(list, bad, &none), 0) << bad;
    EXPECT_EQ(none, nullptr) << bad;
  }
  void* none = reinterpret_cast<void*>(1);
  // A null list is an error, -1, whereas an unknown definition returned 0. The out pointer is null
  // in both cases.
  EXPECT_EQ(qv_AddAttribute(nullptr, def, &none), -1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(GetAttListCount(static_cast<AttList*>(list)), 1);
  FreeAttStore();
}

constexpr int32_t kStepKind = 14;  // a kind the document gives no state of its own
std::unique_ptr<UndoState> MakePlainStep() { return std::make_unique<UndoState>(kStepKind, "FaceListStep"); }

// Fixture for the solid tests: one block, its topology, and an undo manager that can build the
// plain step kind.
class ApiSolidSelect : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it must be checked
    // here before the table is used.
    if (HasFatalFailure()) return;
    GetSolidSelectList().ClearQuiet();
    solid_ = AddBlock("block");
    ASSERT_GT(solid_, 0);
    top_ = CBiBody(GetSolidBiId(solid_)).first_topology();
    ResetUndoManager();
    UndoStateFactoryRegistry::Register(kStepKind, &MakePlainStep);
  }
  void TearDown() override {
    // Open steps are closed and the manager reset while the step kind is still registered; the
    // factory goes only after that.
    CommitUndoStates();
    ResetUndoManager();
    UndoStateFactoryRegistry::Remove(kStepKind);
    SetUndoRefreshHooks(UndoRefreshHooks{});
    GetSolidSelectList().ClearQuiet();
    SolidTableTest::TearDown();
  }
  // The LM calls take this 64-bit id, the others the packed 32-bit one from PackBodyId.
  static int64_t Whole(const CBiEntity& e) { return int64_t(uint64_t(e.id())); }
  // An empty optional means no mark, which keeps that apart from a mark whose value is 0.
  std::optional<int32_t> Mark(const CBiEntity& e) {
    int32_t v = 0;
    if (!GetAttrMark(e, &v)) return std::nullopt;
    return v;
  }
  int32_t solid_ = 0;
  CBiTopology top_;
};

TEST_F(ApiSolidSelect, FacesAndEdgesByIdAndMissingOnesSelectNothing) {
  CSolidList& sel = GetSolidSelectList();
  const CBiFace face = top_.first_face();
  const CBiEdge edge = top_.first_edge();
  // An id that names no entity of this body: another block's face.
  const int32_t other = AddBlock("other");
  const CBiFace foreign = CBiBody(GetSolidBiId(other)).first_topology().first_face();
  // With equal ids the foreign face would be found on this body and the next check would prove
  // nothing.
  ASSERT_NE(foreign.id(), face.id());
  EXPECT_EQ(qv_AddSolFaceSelLM(solid_, Whole(foreign), 0), 0);
  EXPECT_EQ(qv_AddSolFaceSelLM(solid_, Whole(edge), 0), 0) << "an edge is no face";
  EXPECT_EQ(qv_AddSolFaceSel(solid_, 0x3FFF, 0), 0);
  EXPECT_EQ(sel.Count(kSolidListAny), 0);

  ASSERT_EQ(qv_AddSolFaceSel(solid_, PackBodyId(face.id()), 0), 0);
  ASSERT_TRUE(sel.Contains(solid_, face.entity()));
  EXPECT_EQ(sel.GetValue(solid_, face.entity()), GetSolidSelMode());
  ASSERT_EQ(qv_AddSolFaceSelLM2(solid_, Whole(face), 7, 0), 0);
  EXPECT_EQ(sel.GetValue(solid_, face.entity()), 7) << "the listed face takes the value";
  EXPECT_EQ(sel.Count(kSolidListFace), 1);
  ASSERT_EQ(qv_AddSolEdgeSelLM(solid_, Whole(edge), 0), 0);
  EXPECT_EQ(sel.GetKind(solid_, edge.entity()), kSolidListEdge);
  // Edges take their value from a second mode, separate from the one for faces.
  EXPECT_EQ(sel.GetValue(solid_, edge.entity()), GetSolidSelMode2());

  // A missing solid is an error, -1, unlike a missing face or edge on an existing solid, which
  // returns 0 and selects nothing.
  for (const int32_t bad : {0, 99, -1}) {
    EXPECT_EQ(qv_AddSolSel(bad, 0), -1) << bad;
    EXPECT_EQ(qv_AddSolFaceSelLM(bad, Whole(face), 0), -1) << bad;
    EXPECT_EQ(qv_AddSolEdgeSel(bad, PackBodyId(edge.id()), 0), -1) << bad;
  }
  sel.ClearQuiet();
  ASSERT_EQ(qv_AddSolSel(solid_, 0), 0);
  EXPECT_EQ(sel.Count(kSolidListFace), 6) << "every face of the block";
}

TEST_F(ApiSolidSelect, AFaceListIsMadeOnceAndItsUndoTakesTheMarkOff) {
  ASSERT_TRUE(IsAttStoreActive() || LoadAttributes(nullptr, 0, nullptr, 0));
  InstallAttrMarkReplay();
  const CBiFace face = top_.first_face();
  // The step must be open before the list is made, so that the new mark is recorded in it and can
  // be undone.
  PushUndoState(kStepKind);
  void* list = nullptr;
  ASSERT_EQ(qv_AddFaceAttList(solid_, Whole(face), &list), 0);
  ASSERT_NE(list, nullptr);
  const std::optional<int32_t> mark = Mark(face);
  ASSERT_TRUE(mark.has_value());
  EXPECT_EQ(GetAttrSet(*mark), list);
  void* again = nullptr;
  ASSERT_EQ(qv_AddFaceAttList(solid_, Whole(face), &again), 0);
  EXPECT_EQ(again, list);

  UndoLastStep();
  EXPECT_FALSE(Mark(face).has_value()) << "the undo takes the made mark off";
  RedoNextStep();
  EXPECT_EQ(Mark(face), mark) << "the redo puts it back, once";
  // A second undo after the redo must leave no mark again, so the cycle can be repeated.
  UndoLastStep();
  EXPECT_FALSE(Mark(face).has_value());

  const CBiEdge edge = top_.first_edge();
  void* edgeList = nullptr;
  ASSERT_EQ(qv_AddEdgeAttList(solid_, Whole(edge), &edgeList), 0);
  EXPECT_NE(edgeList, nullptr);
  EXPECT_NE(edgeList, list);
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(qv_AddFaceAttList(99, Whole(face), &none), -1);
  EXPECT_EQ(none, nullptr);
  // Two failures are told apart: -1 for a missing solid, -2 for an entity of the wrong kind on an
  // existing one.
  EXPECT_EQ(qv_AddFaceAttList(solid_, Whole(edge), &none), -2);
  EXPECT_EQ(qv_AddEdgeAttList(solid_, Whole(face), &none), -2);

  void* solidList = nullptr;
  ASSERT_EQ(qv_AddSolidAttList(solid_, &solidList), 0);
  EXPECT_NE(solidList, nullptr);
  // For a whole solid a missing number returns 0 with a null list, not the -1 that the face call
  // gives.
  ASSERT_EQ(qv_AddSolidAttList(99, &none), 0);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
