// Plug-ins taking the attribute list off a solid's face or edge: the mark goes, the list stays,
// and the latest undo step gives the mark back (and its redo takes it off again). Fixture: a
// block of the body interface's test kit whose first face and first edge get lists through the
// exported calls.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "plugins/api/qv_plugin.h"
#include "solids/table/attr_marks.h"
#include "solids/tests/table/table_fixture.h"

namespace {

constexpr int32_t kStepKind = 14;  // a kind the document gives no state of its own
std::unique_ptr<UndoState> MakePlainStep() { return std::make_unique<UndoState>(kStepKind, "ListRemovalStep"); }

class ApiEntityAttrDelete : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    solid_ = AddBlock("block");
    ASSERT_GT(solid_, 0);
    top_ = CBiBody(GetSolidBiId(solid_)).first_topology();
    ResetUndoManager();
    UndoStateFactoryRegistry::Register(kStepKind, &MakePlainStep);
    ASSERT_TRUE(IsAttStoreActive() || LoadAttributes(nullptr, 0, nullptr, 0));
    InstallAttrMarkReplay();
  }
  void TearDown() override {
    CommitUndoStates();
    ResetUndoManager();
    UndoStateFactoryRegistry::Remove(kStepKind);
    SetUndoRefreshHooks(UndoRefreshHooks{});
    FreeAttStore();
    SolidTableTest::TearDown();
  }
  static int64_t Whole(const CBiEntity& e) { return int64_t(uint64_t(e.id())); }
  static std::optional<int32_t> Mark(const CBiEntity& e) {
    int32_t v = 0;
    if (!GetAttrMark(e, &v)) return std::nullopt;
    return v;
  }
  int32_t solid_ = 0;
  CBiTopology top_;
};

TEST_F(ApiEntityAttrDelete, AFaceLosesItsListAndTheUndoGivesItBack) {
  const CBiFace face = top_.first_face();
  PushUndoState(kStepKind);
  void* list = nullptr;
  ASSERT_EQ(qv_AddFaceAttList(solid_, Whole(face), &list), 0);
  const std::optional<int32_t> mark = Mark(face);
  ASSERT_TRUE(mark.has_value());

  PushUndoState(kStepKind);
  ASSERT_EQ(qv_DeleteFaceAttList(solid_, Whole(face)), 0);
  EXPECT_FALSE(Mark(face).has_value());
  void* now = nullptr;
  EXPECT_EQ(qv_GetFaceAttList(solid_, Whole(face), &now), -3);
  EXPECT_EQ(qv_DeleteFaceAttList(solid_, Whole(face)), -3) << "nothing left to remove";
  EXPECT_EQ(GetAttrSet(*mark), list) << "the list itself is kept for the undo";

  UndoLastStep();
  EXPECT_EQ(Mark(face), mark) << "the undo puts the same list back on the face";
  ASSERT_EQ(qv_GetFaceAttList(solid_, Whole(face), &now), 0);
  EXPECT_EQ(now, list);
  RedoNextStep();
  EXPECT_FALSE(Mark(face).has_value()) << "the redo takes it off again";
}

TEST_F(ApiEntityAttrDelete, AnEdgeLosesItsListUndoably) {
  const CBiEdge edge = top_.first_edge();
  PushUndoState(kStepKind);
  void* list = nullptr;
  ASSERT_EQ(qv_AddEdgeAttList(solid_, Whole(edge), &list), 0);
  const std::optional<int32_t> mark = Mark(edge);
  ASSERT_TRUE(mark.has_value());
  PushUndoState(kStepKind);
  ASSERT_EQ(qv_DeleteEdgeAttList(solid_, Whole(edge)), 0);
  EXPECT_FALSE(Mark(edge).has_value());
  UndoLastStep();
  EXPECT_EQ(Mark(edge), mark);
}

// The refusals, each with the face's and the edge's list left where they were.
TEST_F(ApiEntityAttrDelete, RefusalsChangeNothing) {
  const CBiFace face = top_.first_face();
  const CBiFace bare = face.next();
  const CBiEdge edge = top_.first_edge();
  void* list = nullptr;
  ASSERT_EQ(qv_AddFaceAttList(solid_, Whole(face), &list), 0);
  ASSERT_EQ(qv_AddEdgeAttList(solid_, Whole(edge), &list), 0);
  const auto faceMark = Mark(face), edgeMark = Mark(edge);
  const int32_t other = AddBlock("other");
  const int64_t foreign = Whole(CBiBody(GetSolidBiId(other)).first_topology().first_face());

  struct Row {
    const char* what;
    int32_t (*call)(int32_t, int64_t);
    int32_t solid;
    int64_t id;
    int32_t want;
  };
  const Row rows[] = {
      {"no such solid", qv_DeleteFaceAttList, 99, Whole(face), -1},
      {"solid 0", qv_DeleteEdgeAttList, 0, Whole(edge), -1},
      {"an edge is no face", qv_DeleteFaceAttList, solid_, Whole(edge), -2},
      {"a face is no edge", qv_DeleteEdgeAttList, solid_, Whole(face), -2},
      {"another solid's face", qv_DeleteFaceAttList, solid_, foreign, -2},
      {"a face without a list", qv_DeleteFaceAttList, solid_, Whole(bare), -3},
  };
  for (const Row& r : rows) EXPECT_EQ(r.call(r.solid, r.id), r.want) << r.what;
  EXPECT_EQ(Mark(face), faceMark);
  EXPECT_EQ(Mark(edge), edgeMark);
}

// A mark whose number names no list of the part: an edge refuses with -4 and keeps it; a face
// has no such check and loses it.
TEST_F(ApiEntityAttrDelete, AMarkBeyondTheListTable) {
  const CBiEdge edge = top_.first_edge();
  const CBiFace face = top_.first_face();
  for (const CBiEntity& e : {CBiEntity(edge), CBiEntity(face)}) {
    UndoAttributeEdit r;
    r.action = 0;
    r.value = 9999;
    r.entityTag = Whole(e);
    r.solid = solid_;
    ApplyAttrMark(r);
    ASSERT_EQ(Mark(e), 9999);
  }
  ASSERT_EQ(GetAttrSet(9999), nullptr);
  EXPECT_EQ(qv_DeleteEdgeAttList(solid_, Whole(edge)), -4);
  EXPECT_EQ(Mark(edge), 9999);
  EXPECT_EQ(qv_DeleteFaceAttList(solid_, Whole(face)), 0);
  EXPECT_FALSE(Mark(face).has_value());
}

}  // namespace
