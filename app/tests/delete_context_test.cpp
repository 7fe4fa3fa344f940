// Deleting the current coordinate system and its users, and workgroups, on a new part as the
// program opens it: what the users become, the question asked, the undo step, and the refusal
// when references to the system are left.
#include "app/context/delete_cs.h"
#include "app/context/delete_selected.h"
#include "app/context/delete_wg.h"
#include "app/current_context.h"
#include "delete_fixture.h"
#include "document/op_queries.h"
#include "geometry/cs_edit.h"
#include "geometry/joins.h"

#include <string>
#include <vector>

namespace deltest {
namespace {

// Every test starts with cs2_ as the current coordinate system, so the delete calls act on cs2_
// and cs1_ is the system that takes over. The service hooks are saved and put back around each
// test because one test replaces them.
class DeleteCS : public DeletionPart {
 protected:
  void SetUp() override {
    DeletionPart::SetUp();
    // A fatal failure in the base set-up only returns from that function, so without this check
    // the lines below would run on a part that was not prepared.
    if (HasFatalFailure()) return;
    savedCS_ = GetCSServiceHooks();
    ASSERT_TRUE(SetCurCS(cs2_, true));
    // The list's selected index is set apart from the current system's number; the test of the
    // refused delete reads both back.
    SetCurCSListIndex(CSNumberToListIndex(cs2_));
  }
  void TearDown() override {
    // The hooks go back before the base tear-down, so that neither it nor a later test runs with a
    // replaced one.
    SetCSServiceHooks(savedCS_);
    DeletionPart::TearDown();
  }
  CSServiceHooks savedCS_;
};

TEST_F(DeleteCS, YesMovesEveryUserToTheReplacementAndOneUndoBringsTheSystemAndItsUsersBack) {
  MakeOp(1, cs2_);
  const GeoRef line = LineIn(cs2_, 0, 0, 1, 0);
  const int32_t solid = SolidIn(cs2_, cs2_);
  ASSERT_GT(solid, 0);
  // The operation twice (its CS and its effective CS), the line, the solid's two fields.
  ASSERT_EQ(Users(cs2_), 5);
  // The answer must be queued before the delete, because the question is asked inside that call.
  OSKQueueMessageBoxAnswer(kIDYES);
  gFrontWorkWindow = 57;  // the CS list in front: Delete deletes the current CS
  DeleteSelected(1);
  EXPECT_FALSE(IsValidCS(cs2_));
  EXPECT_EQ(GetCurCS(), cs1_);
  EXPECT_EQ(GetOpCS(1), cs1_);
  EXPECT_EQ(GetOpEffectiveCS(1), cs1_);
  EXPECT_EQ(GetGeoCS(line), cs1_);
  EXPECT_EQ(GetSolidCS(solid), cs1_);
  EXPECT_EQ(GetSolidRecPtr(solid)->wpCs, cs1_);
  // The same five uses as before, 2 for the operation, 1 for the line and 2 for the solid: none
  // was lost on the way and none counted twice.
  EXPECT_EQ(Users(cs1_), 5);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0],
            "[Delete Coordinate System: Yes moves its users to another coordinate system, No deletes "
            "them] Coordinate system " + std::to_string(cs2_) + " is used by operations, solids and geometry");

  UndoLastStep();
  EXPECT_TRUE(IsValidCS(cs2_));
  EXPECT_EQ(GetOpCS(1), cs2_);
  EXPECT_EQ(GetOpEffectiveCS(1), cs2_);
  EXPECT_EQ(GetGeoCS(line), cs2_);
  EXPECT_EQ(GetSolidCS(solid), cs2_);
  EXPECT_EQ(Users(cs2_), 5);
  EXPECT_FALSE(CanUndo()) << "the users and the system went in one step";

  RedoNextStep();
  EXPECT_FALSE(IsValidCS(cs2_));
  EXPECT_EQ(GetOpCS(1), cs1_);
  EXPECT_EQ(GetGeoCS(line), cs1_);
  EXPECT_EQ(GetSolidCS(solid), cs1_);
}

TEST_F(DeleteCS, NoDeletesTheUsersAndMarksActiveSolidsDeletedWithTheirCSFieldsOne) {
  MakeOp(1, cs2_);
  MakeOp(2, cs1_);
  const GeoRef line = LineIn(cs2_, 0, 0, 1, 0);
  const GeoRef kept = LineIn(cs1_, 0, 1, 1, 1);
  const int32_t solid = SolidIn(cs2_, cs2_);
  OSKQueueMessageBoxAnswer(kIDNO);
  DeleteCurrentCS(false);
  EXPECT_FALSE(IsValidCS(cs2_));
  EXPECT_EQ(GetOpStatus(1), 0);
  EXPECT_NE(GetOpStatus(2), 0);
  EXPECT_FALSE(IsValidGeo(line));
  EXPECT_TRUE(IsValidGeo(kept));
  // The solid's record can still be read after the delete: status 3 marks it, and both its CS
  // fields hold 1 so that neither names the system that is gone. The undo below brings back status
  // 0 and cs2_.
  EXPECT_EQ(GetSolidStatus(solid), 3);
  EXPECT_EQ(GetSolidCS(solid), 1);
  EXPECT_EQ(GetSolidRecPtr(solid)->wpCs, 1);
  UndoLastStep();
  EXPECT_TRUE(IsValidCS(cs2_));
  EXPECT_NE(GetOpStatus(1), 0);
  EXPECT_TRUE(IsValidGeo(line));
  EXPECT_EQ(GetSolidStatus(solid), 0);
  EXPECT_EQ(GetSolidCS(solid), cs2_);
}

TEST_F(DeleteCS, CancelChangesNothingAndRecordsNoStep) {
  MakeOp(1, cs2_);
  OSKQueueMessageBoxAnswer(kIDCANCEL);
  DeleteCurrentCS(false);
  EXPECT_TRUE(IsValidCS(cs2_));
  EXPECT_EQ(GetOpCS(1), cs2_);
  EXPECT_EQ(GetCurCS(), cs2_);
  EXPECT_FALSE(CanUndo());
}

TEST_F(DeleteCS, AnUnusedSystemGoesWithoutAQuestionAsOneStep) {
  DeleteCurrentCS(false);
  EXPECT_FALSE(IsValidCS(cs2_));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(GetCSListCount(), 1);
  EXPECT_EQ(GetCurCS(), cs1_);
  UndoLastStep();
  EXPECT_TRUE(IsValidCS(cs2_));
  EXPECT_EQ(GetCSListCount(), 2);
}

TEST_F(DeleteCS, TheOperationAndPathCSFollowTheReplacement) {
  struct Case {
    bool opIsDeleted, pathIsDeleted;
  };
  // The three cases in which at least one of the two is the deleted system. With {false, true} the
  // operation CS is cs1_ already and the path CS takes it over; with {true, false} only the
  // operation CS has to change.
  for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
    ASSERT_TRUE(IsValidCS(cs2_));
    SetCurOpCS(c.opIsDeleted ? cs2_ : cs1_);
    SetCurPathCS(c.pathIsDeleted ? cs2_ : cs1_);
    DeleteCurrentCS(false);
    ASSERT_FALSE(IsValidCS(cs2_));
    EXPECT_EQ(GetCurOpCS(), cs1_) << c.opIsDeleted << c.pathIsDeleted;
    // The path CS takes the operation CS when it was the deleted system.
    EXPECT_EQ(GetCurPathCS(), cs1_) << c.opIsDeleted << c.pathIsDeleted;
    UndoLastStep();
    // The next round again deletes the current system, so cs2_ has to be made current once more
    // after the undo.
    ASSERT_TRUE(SetCurCS(cs2_, true));
  }
}

// An operation the walk over the operation table cannot reach still refers to the system: the
// recount finds it after the move, so the system must stay.
int16_t gHiddenUser = 0;
// The replacement hooks below are lambdas without captures, so the real hooks and the hidden
// user's system stand at namespace scope where they can reach them.
CSServiceHooks gRealCS;
TEST_F(DeleteCS, ARecountThatFindsUsersLeftKeepsTheSystemTheListsAndTheAlert) {
  MakeOp(1, cs2_);
  gHiddenUser = cs2_;
  gRealCS = GetCSServiceHooks();
  CSServiceHooks h = gRealCS;
  // Operation 77 exists only in these hooks: it has status 2 and names cs2_ as both its systems
  // however often it is asked, so moving the users cannot change it. Other numbers go on to the
  // real hooks.
  h.opStatus = [](int32_t op) { return op == 77 ? 2 : gRealCS.opStatus(op); };
  h.opCS = [](int32_t op) { return op == 77 ? gHiddenUser : gRealCS.opCS(op); };
  h.opEffectiveCS = [](int32_t op) { return op == 77 ? gHiddenUser : gRealCS.opEffectiveCS(op); };
  SetCSServiceHooks(h);
  const int16_t listCount = GetCSListCount();
  OSKQueueMessageBoxAnswer(kIDYES);
  DeleteCurrentCS(false);
  EXPECT_TRUE(IsValidCS(cs2_));
  EXPECT_EQ(GetCSListCount(), listCount);
  EXPECT_EQ(GetCurCS(), cs2_);
  EXPECT_EQ(GetCSListEntry(GetCurCSListIndex()), cs2_);
  const std::vector<std::string> boxes = Boxes();
  // The first box is the question answered with Yes, the second the alert after the recount.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "[] Bad CS use count");
  // What was moved stays moved, and undoes as one step.
  EXPECT_EQ(GetOpCS(1), cs1_);
  UndoLastStep();
  EXPECT_EQ(GetOpCS(1), cs2_);
  EXPECT_FALSE(CanUndo());
}

TEST_F(DeleteCS, AStaleCounterAloneDoesNotKeepTheSystem) {
  // The stored count says 3 with no user behind it; the system still goes without a question, so
  // the decision does not rest on the stored number.
  GetCSRec(cs2_)->useCount = 3;  // nothing refers to it
  DeleteCurrentCS(false);
  EXPECT_FALSE(IsValidCS(cs2_));
  EXPECT_TRUE(Boxes().empty());
}

TEST(CSDeletionQuestionText, EachCombinationOfUsersReadsAsAList) {
  struct Case {
    CSUsers users;
    const char* tail;
  };
  // The flags stand in the order operations, geometry, solids, while the text names solids before
  // geometry: {false, true, true} reads "solids and geometry".
  const Case cases[] = {
      {{true, false, false}, "operations"},
      {{false, false, true}, "solids"},
      {{false, true, false}, "geometry"},
      {{true, false, true}, "operations and solids"},
      {{true, true, false}, "operations and geometry"},
      {{false, true, true}, "solids and geometry"},
      {{true, true, true}, "operations, solids and geometry"},
  };
  // The texts of list 14 as the language file holds them.
  const int16_t lang = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  ASSERT_GT(lang, 0);
  const int16_t saved = refnums.lumStrRefNum;
  refnums.lumStrRefNum = lang;
  // The check in the loop does not end the test when it fails, so the saved reference number is
  // restored before the language file is closed.
  for (const Case& c : cases)
    EXPECT_EQ(CSDeletionQuestion(7, c.users), std::string("Coordinate system 7 is used by ") + c.tail) << c.tail;
  refnums.lumStrRefNum = saved;
  CloseResFile(lang);
}

TEST_F(DeleteCS, TheUsersAreToldApartFromTheCount) {
  struct Case {
    bool op, line, solid;
  };
  for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true},
                       Case{true, true, true}}) {
    if (c.op) MakeOp(1, cs2_);
    const GeoRef line = c.line ? LineIn(cs2_, 0, 0, 1, 0) : kNoGeoRef;
    const int32_t solid = c.solid ? SolidIn(cs2_) : 0;
    CountCSUses(cs2_, true, true);
    const CSUsers users = GetCSUsers(cs2_);
    EXPECT_EQ(users.operations, c.op);
    EXPECT_EQ(users.geometry, c.line);
    EXPECT_EQ(users.solids, c.solid);
    // Each round removes its users again. An operation left from the first round would make the
    // second, which expects geometry alone, report operations too.
    if (c.op) KillOp(1);
    if (c.line) DeleteGeo(line, false, false, true);
    if (c.solid) SetSolidStatus(solid, 1);
  }
}

TEST_F(DeleteCS, MovingAnOperationWithoutAlternateCSCountsDownTwiceAndSetsBoth) {
  MakeOp(1, cs2_);
  CountCSUses(cs2_, true, true);
  ASSERT_EQ(GetCSRec(cs2_)->useCount, 2);
  // The move is called directly, with no recount after it in the test: the count has to fall from
  // 2 to 0 through the move itself, once for the operation's CS and once for its effective CS.
  EXPECT_TRUE(MoveCSUsers(cs2_, cs1_));
  EXPECT_EQ(GetCSRec(cs2_)->useCount, 0);
  EXPECT_EQ(GetOpCS(1), cs1_);
  EXPECT_EQ(GetOpAltCS(1), cs1_);
}

}  // namespace
}  // namespace deltest
