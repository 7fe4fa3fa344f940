// Integer marks on faces and edges, put on and taken off by edit records and replayed by the
// undo manager, over the test kit and the OpenCASCADE module. The modeller's own attribute
// queries judge what an entity carries.
#include "solids/table/attr_marks.h"

#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/tests/table/table_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr int32_t kStepKind = 14;  // a kind the document gives no state of its own

std::unique_ptr<UndoState> MakePlainStep() { return std::make_unique<UndoState>(kStepKind, "AttrMarkStep"); }

template <class Impl>
class AttrMarks : public BiTest<Impl> {
 protected:
  void SetUp() override {
    BiTest<Impl>::SetUp();
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    block_ = SixInchBlock();
    ASSERT_NE(uint64_t(block_), 0u);
    face_ = CBiBody(block_).first_topology().first_face().id();
    edge_ = CBiBody(block_).first_topology().first_edge().id();
    ResetUndoManager();
    UndoStateFactoryRegistry::Register(kStepKind, &MakePlainStep);
  }
  void TearDown() override {
    CommitUndoStates();
    ResetUndoManager();
    UndoStateFactoryRegistry::Remove(kStepKind);
    SetUndoRefreshHooks(UndoRefreshHooks{});
    BiTest<Impl>::TearDown();
  }

  // The modeller's own answer: the integer of the entity's mark, none when it carries none.
  std::optional<int32_t> Mark(CBiId id) const {
    const CBiEntity e(block_, id);
    EXPECT_TRUE(e.valid());
    const BiAttrDef def = BiAttributeDefFind(kAttrMarkName);
    std::vector<int32_t> items;
    if (def == 0 || e.find_attribute(def) == 0) return std::nullopt;
    EXPECT_TRUE(e.attribute_ints(def, 0, &items));
    EXPECT_EQ(items.size(), 1u) << "the mark holds one integer";
    return items.empty() ? std::nullopt : std::optional<int32_t>(items[0]);
  }
  void Put(CBiId id, int32_t value) {
    CBiEntity e(block_, id);
    const int counts[1] = {1};
    const void* values[1] = {&value};
    ASSERT_EQ(e.create_attribute(AttrMarkDef(), counts, values), 0);
  }
  static UndoAttributeEdit Record(int32_t action, int32_t value, CBiId id, int32_t entityClass = 0) {
    return UndoAttributeEdit{action, entityClass, value, int64_t(uint64_t(id)), 0};
  }

  CBiId block_, face_, edge_;
};

using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(AttrMarks, Impls);

TYPED_TEST(AttrMarks, ApplyAndRevertOfOneRecord) {
  struct Case {
    const char* what;
    int32_t action, value;
    std::optional<int32_t> before;
    bool revert;
    std::optional<int32_t> after;
  };
  const Case cases[] = {
      {"an add marks an unmarked entity", 0, 5, std::nullopt, false, 5},
      {"an add leaves a mark already there as it is", 0, 5, 8, false, 8},
      {"a remove takes the mark off", 1, 5, 8, false, std::nullopt},
      {"a remove of an unmarked entity changes nothing", 1, 5, std::nullopt, false, std::nullopt},
      {"reverting an add removes the mark", 0, 5, 5, true, std::nullopt},
      {"reverting an add of an unmarked entity changes nothing", 0, 5, std::nullopt, true, std::nullopt},
      {"reverting a remove re-creates the recorded value", 1, 7, std::nullopt, true, 7},
      {"reverting a remove puts the recorded value over another", 1, 7, 3, true, 7},
  };
  for (const CBiId id : {this->face_, this->edge_}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      CBiEntity e(this->block_, id);
      if (e.find_attribute(AttrMarkDef())) e.delete_attribute(AttrMarkDef());
      if (c.before) this->Put(id, *c.before);
      const UndoAttributeEdit r = this->Record(c.action, c.value, id, id == this->edge_ ? 1 : 0);
      if (c.revert)
        RevertAttrMark(r);
      else
        ApplyAttrMark(r);
      EXPECT_EQ(this->Mark(id), c.after);
      int32_t value = -1;
      EXPECT_EQ(GetAttrMark(e, &value), c.after.has_value());
      if (c.after) EXPECT_EQ(value, *c.after);
    }
  }
  // The other face was never touched.
  EXPECT_EQ(this->Mark(CBiBody(this->block_).first_topology().first_face().next().id()), std::nullopt);
}

TYPED_TEST(AttrMarks, TheUndoManagerReplaysTheEditsOfAStepBothWays) {
  InstallAttrMarkReplay();
  this->Put(this->edge_, 9);
  PushUndoState(kStepKind);
  // What a plug-in does after its step was recorded: the face gets mark 5, the edge loses its 9.
  ApplyAttrMark(this->Record(0, 5, this->face_));
  AttachAttributeEdit(this->Record(0, 5, this->face_));
  ApplyAttrMark(this->Record(1, 9, this->edge_, 1));
  AttachAttributeEdit(this->Record(1, 9, this->edge_, 1));
  ASSERT_EQ(this->Mark(this->face_), 5);
  ASSERT_EQ(this->Mark(this->edge_), std::nullopt);
  UndoLastStep();
  EXPECT_EQ(this->Mark(this->face_), std::nullopt);
  EXPECT_EQ(this->Mark(this->edge_), 9);
  RedoNextStep();
  EXPECT_EQ(this->Mark(this->face_), 5);
  EXPECT_EQ(this->Mark(this->edge_), std::nullopt);
  UndoLastStep();
  EXPECT_EQ(this->Mark(this->face_), std::nullopt);
  EXPECT_EQ(this->Mark(this->edge_), 9);
}

TYPED_TEST(AttrMarks, ARecordOfNoEntityChangesNothing) {
  this->Put(this->face_, 4);
  const UndoAttributeEdit gone = this->Record(1, 4, CBiId(uint64_t(0x7fff0000)));
  ApplyAttrMark(gone);
  RevertAttrMark(gone);
  EXPECT_FALSE(AttrMarkEntity(gone).valid());
  EXPECT_EQ(this->Mark(this->face_), 4);
  // The mark's definition is made once: asking again names the same one.
  EXPECT_EQ(AttrMarkDef(), BiAttributeDefFind(kAttrMarkName));
  EXPECT_NE(AttrMarkDef(), 0u);
}

// A copy of a body keeps the ids of its faces: the record's solid says which body is meant.
class AttrMarksOfSolids : public solidtest::SolidTableTest {};

TEST_F(AttrMarksOfSolids, TheRecordsSolidChoosesAmongBodiesThatShareAnId) {
  const int32_t first = AddBlock("first");
  ASSERT_GT(first, 0);
  SolidRec copy;
  copy.bodyId = uint64_t(BiBodyDuplicate(GetSolidBiId(first)));
  copy.cs = 1;
  const int32_t second = AddSolidToList(copy, "copy");
  ASSERT_GT(second, 0);
  const CBiId face = CBiBody(GetSolidBiId(first)).first_topology().first_face().id();
  const CBiEntity inFirst(GetSolidBiId(first), face), inSecond(GetSolidBiId(second), face);
  ASSERT_TRUE(inFirst.valid() && inSecond.valid());
  ASSERT_NE(inFirst.entity(), inSecond.entity());
  int32_t value = 0;
  ApplyAttrMark(UndoAttributeEdit{0, 0, 6, int64_t(uint64_t(face)), second});
  EXPECT_TRUE(GetAttrMark(inSecond, &value));
  EXPECT_EQ(value, 6);
  EXPECT_FALSE(GetAttrMark(inFirst, &value)) << "the other body's face of the same id";
  RevertAttrMark(UndoAttributeEdit{0, 0, 6, int64_t(uint64_t(face)), second});
  EXPECT_FALSE(GetAttrMark(inSecond, &value));
  // A record whose solid holds no body falls back on the first body with the id.
  ApplyAttrMark(UndoAttributeEdit{0, 0, 2, int64_t(uint64_t(face)), 99});
  EXPECT_TRUE(GetAttrMark(CBiEntity(face), &value));
  EXPECT_EQ(value, 2);
}

}  // namespace
