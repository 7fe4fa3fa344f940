// The heights group over a tab window built with the contour main tab's items and source
// pop-ups of the test: commits against the record fields written, the link switch, the sharing
// of the linked bottom between processes, the item states and the diagram's pictures.
#include "ui/processdlg/heights_group.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "document/op_info.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

constexpr int16_t kDlog = 3196;
constexpr int16_t kWin = 134;
constexpr int16_t kMenu = 3196;

// The contour main tab's items, with source pop-ups of the test in the roles it lacks.
HeightsItemMap TestMap() {
  HeightsItemMap m = kCntrMainTabHeights;
  m[RoleCP1Mode] = 140;
  m[RoleTopMode] = 141;
  m[RoleBottomMode] = 142;
  m[RoleCSMode] = 143;
  m[RoleCP2Mode] = 144;
  m[RoleCS] = 145;
  return m;
}

class HeightsGroupTest : public procdlgtest::ProcRulesTest {
 protected:
  void SetUp() override {
    ProcRulesTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    file_ = std::make_unique<ScratchResFile>("heights_group.rsc");
    DlogRecord dlog;
    dlog.bounds = {40, 40, 400, 500};
    dlog.visible = true;
    dlog.itemsID = kDlog;
    dlog.title = "Tab";
    DitlRecord ditl;
    const HeightsItemMap map = TestMap();
    for (int i = 1; i <= 150; ++i) {
      int16_t kind = editText;
      if (i == map[RoleLinked] || i == map[RoleUnlinked]) kind = ctrlItem + radCtrl;
      else if (i == map[RoleRapidInAbs] || i == map[RoleRapidInIncr]) kind = ctrlItem + chkCtrl;
      else if (i >= 140 || (i >= map[RolePictures] && i <= map[RolePictures + 4])) kind = userItem;
      ditl.items.push_back({0, {int16_t(2 * i), 10, int16_t(2 * i + 14), 80}, kind, ""});
    }
    file_->Add("DLOG", kDlog, EncodeDlog(dlog));
    file_->Add("DITL", kDlog, EncodeDitl(ditl));
    MenuRecord menu;
    menu.menuID = kMenu;
    menu.title = "Source";
    for (const char* t : {"Value", "Second", "Third", "Fourth"}) {
      MenuItemRecord e;
      e.text = t;
      menu.items.push_back(e);
    }
    file_->Add("MENU", kMenu, EncodeMenu(menu));
    UseResFile(file_->Ref());
    refnums.flavorRefNum = file_->Ref();
    refnums.lumStrRefNum = file_->Ref();
    file_->Add("STR#", 121, EncodeStrList({"(hole)"}));
    // A process counts as in use only with a tool of the part.
    MakeTool(1, 0, 0.25);
    ASSERT_TRUE((new CDlog(kDlog, kWin, true))->HasWindow());
    for (int role : {RoleZTop, RoleZBottom, RoleLinkedBottom, RoleDepth, RoleCP1, RoleCP1Incr, RoleCP2})
      TKInitNumericEditText(true, kWin, map[role], 0, 0, 0, 5, 0, 0, nullptr, nullptr, nullptr);
    TKInitRadio(true, 1, false, kWin, map[RoleLinked], 0);
    TKInitRadio(true, 1, true, kWin, map[RoleUnlinked], 0);
    TKInitCheck(true, 0, kWin, map[RoleRapidInAbs], 0);
    TKInitCheck(true, 0, kWin, map[RoleRapidInIncr], 0);
    for (int16_t item = 140; item <= 145; ++item) TKInitPopUp(true, kMenu, 1, kWin, item, 0, true);
    for (int role : kHeightsLabelRoles)
      if (map[role] > 0) TKInitStaticText(true, kWin, map[role], 0);
    for (int p = 0; p < 5; ++p) TKInitUserDraw(true, kWin, map[RolePictures + p], 0, nullptr);
    group_ = std::make_unique<CHeightsGroup>(kWin, map);
  }
  void TearDown() override {
    group_.reset();
    for (int16_t n = 0; n < kNoWindow; ++n) {
      if (CWind* object = WindowObjectOf(n)) delete object;
      if (WindowSlotRec* s = WindowSlotOf(n)) {
        if (s->window) DisposeWindow(s->window);
        if (s->itemRecords) DisposeHandle(s->itemRecords);
      }
    }
    ClearWindowTable();
    refnums.flavorRefNum = refnums.lumStrRefNum = -1;
    file_.reset();
    ProcRulesTest::TearDown();
  }

  struct Heights {
    double ZTop, ZBottom, base, linkedBottom, depth;
    bool linked;
  };
  static trOpInfo Record(int32_t kind, const Heights& v) {
    trOpInfo info = Mill(kind);
    info.set(OpInfoMill::kTopZ, v.ZTop);
    info.set(OpInfoMill::kBottomZ, v.ZBottom);
    trFeatHeights h{};
    h.base = v.base;
    h.linkedBottom = v.linkedBottom;
    h.depth = v.depth;
    h.linked = v.linked ? 1 : 0;
    h.cp1Mode = h.cp2Mode = h.bottomMode = h.topMode = h.csMode = 1;
    PutFeatHeights(info, h);
    return info;
  }
  static void Store(int16_t n, const trOpInfo& info, int32_t status = 2) {
    NewProcessSlot(n);
    SetProcessStatus(n, status);
    SetProcessTool(n, 1);
    SetProcessOpInfo(n, info);
  }
  static trFeatHeights BlockOf(int16_t n) {
    trFeatHeights h{};
    GetFeatHeights(&h, ProcessOpInfo(n));
    return h;
  }
  static double ZBottomOf(int16_t n) { return ProcessOpInfo(n).get(OpInfoMill::kBottomZ); }
  static double ZTopOf(int16_t n) { return ProcessOpInfo(n).get(OpInfoMill::kTopZ); }
  static void Edit(HeightsItemMap::value_type item, double v) { SetItemReal(kWin, item, v); }
  int16_t I(int role) const { return group_->Item(role); }
  void SetLinkRadio(bool linked) { TKSetRadio(kWin, I(linked ? RoleLinked : RoleUnlinked)); }
  bool Shown(int role) const { return TKIsItemVisible(kWin, I(role)); }
  bool ReadOnly(int role) const { return ZMKXGetDialogItemReadOnlyFlag(TKDialogOf(kWin), I(role)); }

  std::unique_ptr<ScratchResFile> file_;
  std::unique_ptr<CHeightsGroup> group_;
};

TEST_F(HeightsGroupTest, FrameItemsAreTheDepthAndLinkedBottomWithTheirNeighbours) {
  EXPECT_EQ(group_->frameItems(), (std::vector<int16_t>{100, 109, 101, 110}));
  EXPECT_EQ(group_->holeTopEditable(), 0);
}

TEST_F(HeightsGroupTest, LinkingStartsFromTheStoredBottomLessTheBase) {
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

  SetLinkRadio(false);
  group_->CommitLinked();
  EXPECT_EQ(BlockOf(1).linked, 0);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleZBottom)), -1.0) << "an unlinked process shows its own bottom";
}

TEST_F(HeightsGroupTest, DrillingKeepsItsNotLinkedFlagOpposite) {
  for (bool linked : {true, false}) {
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
  SetCurrentProcess(1);
  group_->ReloadLinkRadios();
  group_->ReloadZTop();
  group_->ReloadZBottom();
  Edit(I(RoleDepth), -2.0);
  group_->CommitDepth();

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

TEST_F(HeightsGroupTest, DrillingSharesOnlyWithAPropagationFlag) {
  for (int flag : {-1, DrillHoleFields::kPropagateA, DrillHoleFields::kPropagateB}) {
    SCOPED_TRACE(flag);
    trOpInfo drill = Record(0, {0.5, -1.0, 0.25, -1.25, -1.75, true});
    drill.set(DrillHoleFields::kHoleDepthSource, DrillHoleFields::kNoHoleDepth);
    if (flag > 0) drill.bytes[flag] = 1;
    MakeCurrent(1, drill, 1);
    Store(2, Record(1, {0.2, -3.0, 0.1, -3.1, -3.3, true}));
    SetCurrentProcess(1);
    group_->ReloadLinkRadios();
    group_->ReloadZTop();
    Edit(I(RoleDepth), -2.0);
    group_->CommitDepth();
    EXPECT_DOUBLE_EQ(BlockOf(2).linkedBottom, flag > 0 ? -1.5 : -3.1);
  }
}

TEST_F(HeightsGroupTest, LinkedBottomCommitIgnoresAnUnlinkedProcess) {
  MakeCurrent(1, Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, false}), 1);
  Store(2, Record(1, {0.2, -3.0, 0.1, -3.1, -3.3, true}));
  SetCurrentProcess(1);
  const trOpInfo before = ProcessOpInfo(1);
  Edit(I(RoleLinkedBottom), -9.0);
  group_->CommitLinkedBottom();
  EXPECT_EQ(std::memcmp(ProcessOpInfo(1).bytes, before.bytes, kOpInfoSize), 0);
  EXPECT_DOUBLE_EQ(BlockOf(2).linkedBottom, -3.1);

  SetLinkRadio(true);
  Store(1, Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, true}));
  SetCurrentProcess(1);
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
  Edit(I(RoleZBottom), 3.0);
  group_->PreviewLinkSwitch(I(RoleUnlinked));  // already on: nothing
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleZBottom)), 3.0);
  group_->PreviewLinkSwitch(I(RoleLinked));
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleZBottom)), 0.25);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleDepth)), -1.75);
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleLinkedBottom)), -1.25);
  SetLinkRadio(true);
  group_->PreviewLinkSwitch(I(RoleUnlinked));
  EXPECT_DOUBLE_EQ(GetItemReal(kWin, I(RoleZBottom)), -1.0);
}

TEST_F(HeightsGroupTest, ModeCommitsAndTheValuesTheyShow) {
  trOpInfo info = Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, true});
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
  group_->Refresh();
  EXPECT_TRUE(Shown(RoleCP1Incr));
  EXPECT_FALSE(Shown(RoleCP1));
  EXPECT_TRUE(Shown(RoleRapidInIncr));
  EXPECT_FALSE(Shown(RoleRapidInAbs));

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
    ASSERT_EQ(GetCurEditItem(kWin), I(RoleDepth));
    EXPECT_EQ(group_->FocusPictureId(), linked ? 3821 : -1);
  }
  SelectDialogItemTextSlot(kWin, I(RoleLinkedBottom));
  EXPECT_EQ(group_->FocusPictureId(), 3822);
  SelectDialogItemTextSlot(kWin, I(RoleZTop));
  EXPECT_EQ(group_->FocusPictureId(), 3823);
  TKSetItemReadOnly(kWin, I(RoleZTop), true);
  EXPECT_EQ(group_->FocusPictureId(), -1);
  SelectDialogItemTextSlot(kWin, I(RoleCP1));
  EXPECT_EQ(group_->FocusPictureId(), -1);
}

}  // namespace
