// The heights group over a tab window built with the contour main tab's items and source
// pop-ups of the test: commits against the record fields written, the link switch, the sharing
// of the linked bottom between processes, the item states and the diagram's pictures.
#include "ui/processdlg/heights_group.h"

#include <cstring>

#include "geometry/select_list.h"
#include "ui/tests/processdlg/heights_fixture.h"

namespace {

using namespace heightstest;

TEST_F(HeightsGroupTest, FrameItemsAreTheDepthAndLinkedBottomWithTheirNeighbours) {
  // Both answers are asked for without a current process: they come from the item map and the
  // group's initial state.
  EXPECT_EQ(group_->frameItems(), (std::vector<int16_t>{100, 109, 101, 110}));
  EXPECT_EQ(group_->holeTopEditable(), 0);
}

TEST_F(HeightsGroupTest, LinkingStartsFromTheStoredBottomLessTheBase) {
  // The linked bottom and depth are stored as a stale 7.0, so the results must be computed: -1.0 -
  // 0.25 = -1.25 for the linked bottom, and -1.25 - 0.5 = -1.75 for the depth.
  MakeCurrent(1, Record(1, {0.5, -1.0, 0.25, 7.0, 7.0, false}), 1);
  SetLinkRadio(true);
  group_->CommitLinked();
  const trFeatHeights h = BlockOf(1);
  EXPECT_EQ(h.linked, 1);
  EXPECT_DOUBLE_EQ(h.linkedBottom, -1.25);
  EXPECT_DOUBLE_EQ(h.depth, -1.75);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleZBottom)), 0.25) << "a linked process shows its base";
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleDepth)), -1.75);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleLinkedBottom)), -1.25);

  // Unlinking must not lose the bottom: the stored -1.0 was left as it was while the item showed
  // the base 0.25.
  SetLinkRadio(false);
  group_->CommitLinked();
  EXPECT_EQ(BlockOf(1).linked, 0);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleZBottom)), -1.0) << "an unlinked process shows its own bottom";
}

TEST_F(HeightsGroupTest, DrillingKeepsItsNotLinkedFlagOpposite) {
  for (bool linked : {true, false}) {
    // The record starts in the opposite link state, so the commit has to change the flag in both
    // rounds. Drilling stores it inverted: linked gives 0, unlinked gives 1.
    MakeCurrent(1, Record(0, {0.5, -1.0, 0.25, 0, 0, !linked}), 1);
    SetLinkRadio(linked);
    group_->CommitLinked();
    EXPECT_EQ(ProcessOpInfo(1).get(DrillHoleFields::kNotLinked), linked ? 0 : 1);
  }
}

TEST_F(HeightsGroupTest, DepthCommitSharesTheLinkedBottomWithEveryLinkedProcess) {
  MakeCurrent(1, Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, true}), 1);
  Store(2, Record(2, {0.2, -3.0, 0.1, -3.1, -3.3, true}));
  Store(3, Record(1, {0.0, -4.0, 0.3, -4.3, -4.3, false}));          // unlinked
  Store(4, Record(1, {0.0, -5.0, 0.3, -5.3, -5.3, true}), 1);        // not in use
  Store(99, Record(2, {1.0, -6.0, -0.5, -5.5, -6.5, true}));         // the last slot
  // Process 1 is made current again after the others are stored, and its items are then loaded
  // from the record, so that the commit starts from top 0.5 and base 0.25 whether it reads the
  // window or the record.
  SetCurrentProcess(1);
  group_->ReloadLinkRadios();
  group_->ReloadZTop();
  group_->ReloadZBottom();
  Edit(I(RoleDepth), -2.0);
  group_->CommitDepth();

  // The typed depth is measured from the top: 0.5 - 2.0 gives the linked bottom -1.5, and the base
  // 0.25 above it gives the bottom -1.25.
  EXPECT_DOUBLE_EQ(BlockOf(1).linkedBottom, -1.5);
  EXPECT_DOUBLE_EQ(BlockOf(1).depth, -2.0);
  EXPECT_DOUBLE_EQ(ZBottomOf(1), -1.25);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleLinkedBottom)), -1.5);
  struct Want {
    int16_t n;
    double linkedBottom, ZBottom, depth, base;
  } wants[] = {{2, -1.5, -1.4, -1.7, 0.1}, {99, -1.5, -2.0, -2.5, -0.5}, {3, -4.3, -4.0, -4.3, 0.3}, {4, -5.3, -5.0, -5.3, 0.3}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.n);
    const trFeatHeights h = BlockOf(w.n);
    EXPECT_DOUBLE_EQ(h.linkedBottom, w.linkedBottom);
    EXPECT_DOUBLE_EQ(ZBottomOf(w.n), w.ZBottom);
    EXPECT_DOUBLE_EQ(h.depth, w.depth);
    EXPECT_DOUBLE_EQ(h.base, w.base);
  }
}

TEST_F(HeightsGroupTest, DepthCutsFollowEveryBottomTheLinkedBottomMoves) {
  // Depth cuts as a record stores them: their count, the requested step and each cut's depth.
  auto withCuts = [](trOpInfo info, uint16_t count, double step, double cut) {
    info.set(OpInfoCut::kDepthCuts, count);
    info.set(OpInfoCut::kDepthStep, step);
    info.set(OpInfoCut::kCutDepth, cut);
    return info;
  };
  // The starting cuts agree with the starting bottoms: 0.5 + 1.0 is one cut of 1.5, 0.2 + 3.0 one
  // cut of 3.2, and a depth of 1.0 in steps of at most 0.4 makes three cuts of a third.
  MakeCurrent(1, withCuts(Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, true}), 1, 1.5, 1.5), 1);
  Store(2, withCuts(Record(2, {0.2, -3.0, 0.1, -3.1, -3.3, true}), 1, 3.2, 3.2));
  Store(3, withCuts(Record(1, {0.0, -1.0, 0.0, -1.0, -1.0, true}), 3, 0.4, 1.0 / 3));
  SetCurrentProcess(1);
  group_->ReloadLinkRadios();
  group_->ReloadZTop();
  group_->ReloadZBottom();
  Edit(I(RoleDepth), -2.0);
  group_->CommitDepth();

  // The linked bottom is 0.5 - 2.0; each bottom is its base above it. A one-cut record cuts its
  // whole new depth at once; one of several steps of 0.4 is recounted over its new depth 1.5:
  // three whole steps and a rest, four cuts of 1.5 / 4.
  struct Want {
    int16_t n;
    double ZBottom;
    uint16_t count;
    double cut;
  } wants[] = {{1, -1.25, 1, 0.5 + 1.25}, {2, -1.4, 1, 0.2 + 1.4}, {3, -1.5, 4, 1.5 / 4}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.n);
    const trOpInfo info = ProcessOpInfo(w.n);
    // The sums and quotients are rounded, so they are compared within a small tolerance; the cut
    // count is a whole number and must match exactly.
    EXPECT_NEAR(ZBottomOf(w.n), w.ZBottom, 1e-12);
    EXPECT_EQ(info.get(OpInfoCut::kDepthCuts), w.count);
    EXPECT_NEAR(info.get(OpInfoCut::kCutDepth), w.cut, 1e-12);
    if (w.count == 1) EXPECT_NEAR(info.get(OpInfoCut::kDepthStep), w.cut, 1e-12) << "one cut steps the whole depth";
    else EXPECT_NEAR(info.get(OpInfoCut::kDepthStep), 0.4, 1e-12) << "the requested step stays";
  }
}

TEST_F(HeightsGroupTest, DrillingSharesOnlyWithAPropagationFlag) {
  // The flags are byte offsets in the record and -1 stands for neither being set, hence the test
  // for a positive value before the byte is written. Either flag alone is enough to share.
  for (int flag : {-1, DrillHoleFields::kPropagateA, DrillHoleFields::kPropagateB}) {
    SCOPED_TRACE(flag);
    trOpInfo drill = Record(0, {0.5, -1.0, 0.25, -1.25, -1.75, true});
    // The hole is ruled out as the source of the depth, so that the typed depth is the one that
    // counts.
    drill.set(DrillHoleFields::kHoleDepthSource, DrillHoleFields::kNoHoleDepth);
    if (flag > 0) drill.bytes[flag] = 1;
    MakeCurrent(1, drill, 1);
    Store(2, Record(1, {0.2, -3.0, 0.1, -3.1, -3.3, true}));
    SetCurrentProcess(1);
    group_->ReloadLinkRadios();
    group_->ReloadZTop();
    Edit(I(RoleDepth), -2.0);
    group_->CommitDepth();
    // With a flag, process 2 takes over 0.5 - 2.0 = -1.5; without one it keeps its -3.1, although
    // it is linked itself.
    EXPECT_DOUBLE_EQ(BlockOf(2).linkedBottom, flag > 0 ? -1.5 : -3.1);
  }
}

TEST_F(HeightsGroupTest, LinkedBottomCommitIgnoresAnUnlinkedProcess) {
  MakeCurrent(1, Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, false}), 1);
  Store(2, Record(1, {0.2, -3.0, 0.1, -3.1, -3.3, true}));
  SetCurrentProcess(1);
  // The whole record is kept for a byte comparison, so that a write to any field would show, not
  // just one to the heights.
  const trOpInfo before = ProcessOpInfo(1);
  Edit(I(RoleLinkedBottom), -9.0);
  group_->CommitLinkedBottom();
  EXPECT_EQ(std::memcmp(ProcessOpInfo(1).bytes, before.bytes, kOpInfoSize), 0);
  EXPECT_DOUBLE_EQ(BlockOf(2).linkedBottom, -3.1);

  // For the second half the radio and the stored record are both switched to linked, so the two
  // agree on the state before the commit.
  SetLinkRadio(true);
  Store(1, Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, true}));
  SetCurrentProcess(1);
  // In a linked process this item holds the base, not the bottom. From linked bottom -2.0 follow
  // the depth -2.0 - 0.5 = -2.5 and the bottom -2.0 + 0.25 = -1.75; process 2, with base 0.1, gets
  // -1.9.
  Edit(I(RoleZBottom), 0.25);
  Edit(I(RoleZTop), 0.5);
  Edit(I(RoleLinkedBottom), -2.0);
  group_->CommitLinkedBottom();
  EXPECT_DOUBLE_EQ(BlockOf(1).linkedBottom, -2.0);
  EXPECT_DOUBLE_EQ(BlockOf(1).depth, -2.5);
  EXPECT_DOUBLE_EQ(ZBottomOf(1), -1.75);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleDepth)), -2.5);
  EXPECT_DOUBLE_EQ(BlockOf(2).linkedBottom, -2.0);
  EXPECT_DOUBLE_EQ(ZBottomOf(2), -1.9);
}

TEST_F(HeightsGroupTest, BottomCommitKeepsTheLinkedRelationWhileUnlinked) {
  struct Case {
    int32_t kind;
    bool linked;
    // The rows differ in what the item means. In the first, -2.0 is the bottom, so the linked
    // bottom is -2.0 - 0.25 = -2.25 and the depth -2.25 - 0.5 = -2.75. In the last, 0.4 becomes
    // the base and the bottom is -1.25 + 0.4 = -0.85, while linked bottom and depth stay.
    double item, ZBottom, base, linkedBottom, depth;
  } cases[] = {
      // Unlinked: the bottom is the item; the stored linked bottom and depth follow it.
      {1, false, -2.0, -2.0, 0.25, -2.25, -2.75},
      // Unlinked drilling keeps its bottom, and the relation still holds.
      {0, false, -2.0, -1.0, 0.25, -1.25, -1.75},
      // Linked: the item is the base, the bottom the linked bottom plus it.
      {2, true, 0.4, -0.85, 0.4, -1.25, -1.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.linked);
    trOpInfo info = Record(c.kind, {0.5, -1.0, 0.25, -1.25, -1.75, c.linked});
    if (c.kind == 0) info.set(DrillHoleFields::kHoleDepthSource, DrillHoleFields::kNoHoleDepth);
    MakeCurrent(1, info, 1);
    Edit(I(RoleZBottom), c.item);
    // The item gets the same -1.25 as the record, so the linked row works out alike from either.
    Edit(I(RoleLinkedBottom), -1.25);
    group_->CommitZBottom();
    const trFeatHeights h = BlockOf(1);
    EXPECT_DOUBLE_EQ(ZBottomOf(1), c.ZBottom);
    EXPECT_DOUBLE_EQ(h.base, c.base);
    EXPECT_DOUBLE_EQ(h.linkedBottom, c.linkedBottom);
    EXPECT_DOUBLE_EQ(h.depth, c.depth);
  }
}

TEST_F(HeightsGroupTest, TopCommitShowsTheDepthFromTheShownBottom) {
  struct Case {
    bool linked;
    // The items deliberately differ from the record. Linked, the depth is the linked bottom item
    // less the new top: -1.5 - 1.0 = -2.5. Unlinked, it is the bottom item less the base and the
    // top: -1.0 - 0.25 - 1.0 = -2.25, and the 9.0 in the linked bottom item must have no
    // influence.
    double zTop, zBottomItem, linkedBottomItem, depthStored, depthItem;
  } cases[] = {
      {true, 1.0, 0.25, -1.5, -2.5, -2.5},
      {false, 1.0, -1.0, 9.0, -2.25, -2.25},  // the item shows the depth less the base
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linked);
    MakeCurrent(1, Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, c.linked}), 1);
    Edit(I(RoleZTop), c.zTop);
    Edit(I(RoleZBottom), c.zBottomItem);
    Edit(I(RoleLinkedBottom), c.linkedBottomItem);
    group_->CommitZTop();
    EXPECT_DOUBLE_EQ(ZTopOf(1), c.zTop);
    EXPECT_DOUBLE_EQ(BlockOf(1).depth, c.depthStored);
    EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleDepth)), c.depthItem);
  }
}

TEST_F(HeightsGroupTest, PreviewShowsWhatTheOtherStateWillShow) {
  MakeCurrent(1, Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, false}), 1);
  group_->ReloadLinkRadios();
  // A value the record does not hold: it survives as long as nothing is reloaded, and is replaced
  // once the preview does its work.
  Edit(I(RoleZBottom), 3.0);
  group_->PreviewLinkSwitch(I(RoleUnlinked));  // already on: nothing
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleZBottom)), 3.0);
  // The preview gets the item that was clicked while the other radio is still on. For the linked
  // state it shows the base 0.25 in the bottom item, with the stored depth and linked bottom.
  group_->PreviewLinkSwitch(I(RoleLinked));
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleZBottom)), 0.25);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleDepth)), -1.75);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleLinkedBottom)), -1.25);
  // The test moves the radio itself, since a preview of the state already on does nothing. The
  // record is still unlinked here, so the preview is seen to go by the radio.
  SetLinkRadio(true);
  group_->PreviewLinkSwitch(I(RoleUnlinked));
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleZBottom)), -1.0);
}

TEST_F(HeightsGroupTest, ModeCommitsAndTheValuesTheyShow) {
  trOpInfo info = Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, true});
  // Two clearances are stored side by side, 2.0 for mode 1 and the increment 0.75 for mode 2, so
  // the value shown tells which mode supplied it.
  info.set(OpInfoCommon::kClearance0, 2.0);
  trFeatHeights h{};
  GetFeatHeights(&h, info);
  h.cp1Incr = 0.75;
  PutFeatHeights(info, h);
  MakeCurrent(1, info, 1);
  TKSetPopUpValue(kWin, I(RoleCP1Mode), 2, false);
  group_->CommitCP1Mode();
  EXPECT_EQ(int32_t(BlockOf(1).cp1Mode), 2);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleCP1Incr)), 0.75);
  // The mode commit stores the mode and loads its value; the item states are checked after
  // Refresh, which picks the absolute or the incremental clearance item and the matching rapid-in
  // check box.
  group_->Refresh();
  EXPECT_TRUE(Shown(RoleCP1Incr));
  EXPECT_FALSE(Shown(RoleCP1));
  EXPECT_TRUE(Shown(RoleRapidInIncr));
  EXPECT_FALSE(Shown(RoleRapidInAbs));

  // The 5.0 is typed but not committed, so it must be gone when mode 1 shows the stored 2.0 again.
  Edit(I(RoleCP1), 5.0);
  TKSetPopUpValue(kWin, I(RoleCP1Mode), 3, false);
  group_->CommitCP1Mode();
  group_->Refresh();
  EXPECT_TRUE(ReadOnly(RoleCP1)) << "a value from an attribute is not typed";
  TKSetPopUpValue(kWin, I(RoleCP1Mode), 1, false);
  group_->CommitCP1Mode();
  group_->Refresh();
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleCP1)), 2.0) << "back at mode 1 the stored CP1 shows";
  EXPECT_FALSE(ReadOnly(RoleCP1));

  // Bottom back to a typed value: the linked bottom is recomputed from the stored bottom.
  h = BlockOf(1);
  // The block is changed behind the window, with base 0.5 and the bottom left at -1.0. Going back
  // to mode 1 must then give the linked bottom -1.0 - 0.5 = -1.5 and the depth -1.5 - 0.5 = -2.0.
  h.bottomMode = 2;
  h.base = 0.5;
  trOpInfo now = ProcessOpInfo(1);
  PutFeatHeights(now, h);
  SetProcessOpInfo(1, now);
  TKSetPopUpValue(kWin, I(RoleBottomMode), 1, false);
  group_->CommitBottomMode();
  EXPECT_EQ(int32_t(BlockOf(1).bottomMode), 1);
  EXPECT_DOUBLE_EQ(BlockOf(1).linkedBottom, -1.5);
  EXPECT_DOUBLE_EQ(BlockOf(1).depth, -2.0);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleLinkedBottom)), -1.5);
}

TEST_F(HeightsGroupTest, RefreshFollowsTheRecord) {
  struct Case {
    const char* name;
    int32_t kind;
    bool linked, locked;
    int32_t topMode, bottomMode;
    bool radios, zTop, zBottom, linkedBottom, depth;
    bool roZTop, roZBottom, roDepth;
  } cases[] = {
      {"unlinked", 1, false, false, 1, 1, true, true, true, false, false, false, false, false},
      {"linked", 2, true, false, 1, 1, true, true, true, true, true, false, false, false},
      {"locked", 1, true, true, 1, 1, false, false, false, false, false, false, false, false},
      {"linked, top by attribute", 1, true, false, 2, 1, true, true, true, true, true, true, false, true},
      {"unlinked, bottom by attribute", 2, false, false, 1, 2, true, true, true, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Record(c.kind, {0.5, -1.0, 0.25, -1.25, -1.75, c.linked});
    trFeatHeights h{};
    GetFeatHeights(&h, info);
    h.topMode = c.topMode;
    h.bottomMode = c.bottomMode;
    PutFeatHeights(info, h);
    info.set(OpInfoField<int32_t>{3238}, c.locked ? 1 : 0);
    MakeCurrent(1, info, 1);
    // The clearance mode is held at 1 in each row, which is why the absolute rapid-in box is shown
    // and the incremental one hidden throughout.
    TKSetPopUpValue(kWin, I(RoleCP1Mode), 1, false);
    group_->ReloadLinkRadios();
    group_->Refresh();
    EXPECT_EQ(Shown(RoleLinked), c.radios);
    EXPECT_EQ(Shown(RoleUnlinked), c.radios);
    EXPECT_EQ(Shown(RoleZTop), c.zTop);
    EXPECT_EQ(Shown(RoleZBottom), c.zBottom);
    EXPECT_EQ(Shown(RoleLinkedBottom), c.linkedBottom);
    EXPECT_EQ(Shown(RoleDepth), c.depth);
    EXPECT_EQ(ReadOnly(RoleZTop), c.roZTop);
    EXPECT_EQ(ReadOnly(RoleZBottom), c.roZBottom);
    // The read-only state of the depth is compared just where the item is shown; the rows that
    // hide it make no statement about it.
    if (c.depth) {
      EXPECT_EQ(ReadOnly(RoleDepth), c.roDepth);
    }
    for (int role : kHeightsLabelRoles)
      if (I(role) > 0) EXPECT_FALSE(Shown(role)) << role;
    EXPECT_TRUE(Shown(RoleRapidInAbs));
    EXPECT_FALSE(Shown(RoleRapidInIncr));
  }
}

TEST_F(HeightsGroupTest, TopFromTheHoleIsMarkedAndReadOnly) {
  trOpInfo info = Record(0, {0.5, -1.0, 0.25, -1.25, -1.75, true});
  trFeatHeights h{};
  GetFeatHeights(&h, info);
  // Mode 3 together with the hole as top source takes the top from the hole. The depth source is
  // set to none below, so the mark on the depth item is due to the top alone.
  h.topMode = 3;
  PutFeatHeights(info, h);
  info.set(DrillHoleFields::kHoleTopSource, int32_t(1));
  info.set(DrillHoleFields::kHoleDepthSource, DrillHoleFields::kNoHoleDepth);
  MakeCurrent(1, info, 1);
  group_->ReloadLinkRadios();
  group_->Refresh();
  char text[256] = {};
  for (int role : {RoleZTop, RoleDepth}) {
    SCOPED_TRACE(role);
    EXPECT_TRUE(ReadOnly(role));
    TKGetItemTextN(kWin, I(role), text, sizeof text);
    // The text is the entry of string list 121 that the fixture put into its scratch file.
    EXPECT_STREQ(text, "(hole)");
  }
}

TEST_F(HeightsGroupTest, DiagramPictureByLinkLockAndClearanceForm) {
  struct Case {
    const char* name;
    int32_t kind;
    bool linked, locked;
    int32_t cp1Mode;
    int16_t picture;
  } cases[] = {
      {"unlinked contour", 1, false, false, 1, 3800},
      {"unlinked incremental", 1, false, false, 2, 3802},
      {"linked contour", 1, true, false, 1, 3820},
      {"locked linked contour", 1, true, true, 1, 3800},
      {"locked linked incremental pocket", 2, true, true, 2, 3802},
      {"linked incremental surface", 4, true, false, 2, 3830},
      {"lock means nothing to a surface", 4, true, true, 1, 3820},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Record(c.kind, {0.5, -1.0, 0.25, -1.25, -1.75, c.linked});
    trFeatHeights h{};
    GetFeatHeights(&h, info);
    h.cp1Mode = c.cp1Mode;
    PutFeatHeights(info, h);
    info.set(OpInfoField<int32_t>{3238}, c.locked ? 1 : 0);
    MakeCurrent(1, info, 1);
    EXPECT_EQ(group_->MainPictureId(), c.picture);
  }
}

TEST_F(HeightsGroupTest, FocusPictureFollowsTheCursorWhileLinked) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked);
    MakeCurrent(1, Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, linked}), 1);
    SelectDialogItemTextSlot(kWin, I(RoleDepth));
    // Makes sure the cursor really is in the depth item; otherwise the -1 expected for the
    // unlinked round could come from a failed selection.
    ASSERT_EQ(GetCurEditItem(kWin), I(RoleDepth));
    EXPECT_EQ(group_->FocusPictureId(), linked ? 3821 : -1);
  }
  // The loop ends with the linked record current, which the checks from here on rely on: unlinked,
  // there would be no focus picture.
  SelectDialogItemTextSlot(kWin, I(RoleLinkedBottom));
  EXPECT_EQ(group_->FocusPictureId(), 3822);
  SelectDialogItemTextSlot(kWin, I(RoleZTop));
  EXPECT_EQ(group_->FocusPictureId(), 3823);
  // The cursor stays in the top item, but a value that cannot be typed gets no picture. The
  // clearance item has none either.
  TKSetItemReadOnly(kWin, I(RoleZTop), true);
  EXPECT_EQ(group_->FocusPictureId(), -1);
  SelectDialogItemTextSlot(kWin, I(RoleCP1));
  EXPECT_EQ(group_->FocusPictureId(), -1);
}

}  // namespace

namespace {

using namespace heightstest;

TEST_F(HeightsGroupTest, IncrementalClearanceOfADrillingProcessAndTheHoleOffset) {
  struct Case {
    int32_t kind;
    bool addHole;
    double stored, offsetAfter;
  } cases[] = {
      {0, false, 0.6, 0.0},  // the feature tab's commit clears the hole offset
      {0, true, 0.85, 0.25},
      {1, true, 0.85, 0.25},
      {4, true, 0.6, 0.25},  // a surface record's clearance is the item alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.addHole);
    trOpInfo info = Record(c.kind, {0.5, -1.0, 0.25, -1.25, -1.75, false});
    info.set(DrillHoleFields::kCP1HoleOffset, 0.25);
    MakeCurrent(1, info, 1);
    SetItemReal(kWin, I(RoleCP1Incr), 0.6);
    group_->CommitCP1Incr(c.addHole);
    EXPECT_DOUBLE_EQ(BlockOf(1).cp1Incr, c.stored);
    EXPECT_DOUBLE_EQ(ProcessOpInfo(1).get(DrillHoleFields::kCP1HoleOffset), c.offsetAfter);
    // Loading takes the offset off again, so a stored 0.85 shows as the 0.6 that was typed.
    group_->ReloadCP1Incr(true);
    EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleCP1Incr)), c.stored - c.offsetAfter);
  }
}

TEST_F(HeightsGroupTest, HoleVariantsWithAHoleSelected) {
  for (int32_t topSource : {0, 1}) {
    SCOPED_TRACE(topSource);
    trOpInfo info = Record(0, {0.5, -1.0, 0.25, -1.25, -1.75, true});
    info.set(DrillHoleFields::kHoleTopSource, topSource);
    info.set(DrillHoleFields::kHoleDepthSource, DrillHoleFields::kNoHoleDepth);
    MakeCurrent(1, info, 1);
    group_->ReloadLinkRadios();
    // The selection list is shared between tests, so it is emptied before use, and at the end of
    // each round it is emptied and set live again.
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
    const uint8_t before = group_->holeTopEditable();
    // The read-only flag starts as the opposite of what the hole variant will set, so both rounds
    // need a real change: source 0 goes from read-only to editable, source 1 the other way.
    TKSetItemReadOnly(kWin, I(RoleZTop), topSource == 0);
    // The first call has an empty selection and must change neither the flag nor the group's
    // answer; the second follows once a hole is selected.
    group_->ShowHoleTopItem();
    EXPECT_EQ(group_->holeTopEditable(), before) << "nothing without a hole selected";
    EXPECT_EQ(ReadOnly(RoleZTop), topSource == 0);
    ASSERT_TRUE(GetGeoSelectList().Add(GeoRef{1, kGeoHole}, false));
    group_->ShowHoleTopItem();
    EXPECT_EQ(group_->holeTopEditable(), topSource == 0 ? 1 : 0);
    EXPECT_EQ(ReadOnly(RoleZTop), topSource != 0);
    EXPECT_TRUE(Shown(RoleDepth));
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
  }
}

TEST_F(HeightsGroupTest, HoleBottomItemsByTheUnlinkedRadio) {
  trOpInfo info = Record(0, {0.5, -1.0, 0.25, -1.25, -1.75, false});
  // A depth source other than none makes the hole supply the bottom, so its item is read-only
  // although the process is unlinked.
  info.set(DrillHoleFields::kHoleDepthSource, int32_t(3));
  MakeCurrent(1, info, 1);
  group_->ReloadLinkRadios();
  group_->ShowHoleBottomItems();
  EXPECT_TRUE(ReadOnly(RoleZBottom)) << "the bottom comes from the hole";
  EXPECT_FALSE(Shown(RoleLinkedBottom));
  // Just the radio moves and the record stays unlinked, so the linked bottom appearing shows that
  // these items follow the radio.
  SetLinkRadio(true);
  group_->ShowHoleBottomItems();
  EXPECT_TRUE(Shown(RoleZBottom));
  EXPECT_TRUE(Shown(RoleLinkedBottom));
}

}  // namespace
