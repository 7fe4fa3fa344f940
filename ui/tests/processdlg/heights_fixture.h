/*
 * Builds a dialog and its menus in a scratch resource file, opens it as window 134 and puts a
 * CHeightsGroup over it, so that commits can be tested against real items and process records. A
 * test makes a record with Record, files it with MakeCurrent or Store, changes items with Edit or
 * SetLinkRadio, calls the group, and reads the outcome from the record and the items. The
 * resources must be in the file before the window opens, and the items are initialised before the
 * group is made. The window table, the process list and refnums are shared state, which TearDown
 * takes down from the group outwards.
 */
#pragma once
// A tab window with the contour main tab's heights items and source and name pop-ups of the
// test, over a part with one tool and the process list, for the heights group and its links.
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

#include "ui/processdlg/heights_group.h"

namespace heightstest {

constexpr int16_t kDlog = 3196;
constexpr int16_t kWin = 134;
// The same number as the dialog does not clash, since resource IDs are counted separately for each
// resource type.
constexpr int16_t kMenu = 3196;
// The name pop-ups' menus, in the order of items 146 to 150.
constexpr int16_t kNameMenus[] = {48, 49, 50, 57, 53};

// The contour main tab's items, with source pop-ups of the test in the roles it lacks.
inline HeightsItemMap TestMap() {
  // Works on a copy: roles not reassigned here keep the item numbers of the contour main tab, and
  // 140 to 150 lie together so that SetUp can initialise them in runs.
  HeightsItemMap m = kCntrMainTabHeights;
  m[RoleCP1Mode] = 140;
  m[RoleTopMode] = 141;
  m[RoleBottomMode] = 142;
  m[RoleCSMode] = 143;
  m[RoleCP2Mode] = 144;
  m[RoleCS] = 145;
  m[RoleCP1Attr] = 146;
  m[RoleTopAttr] = 147;
  m[RoleBottomAttr] = 148;
  m[RoleCP2Attr] = 149;
  m[RoleCSAttr] = 150;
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
    // Dialog items are numbered from 1 in the order they are added, so the loop index is the item
    // number and can be compared with the map directly. The rectangles overlap, as the tests ask
    // for state and not for layout.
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
    // Four entries let a test choose the source modes 1 to 4. The name menus below start without
    // entries.
    for (const char* t : {"Value", "Second", "Third", "Fourth"}) {
      MenuItemRecord e;
      e.text = t;
      menu.items.push_back(e);
    }
    file_->Add("MENU", kMenu, EncodeMenu(menu));
    for (int16_t id : kNameMenus) {
      MenuRecord names;
      names.menuID = id;
      names.title = "Attribute";
      file_->Add("MENU", id, EncodeMenu(names));
    }
    // The scratch file is made current and entered in refnums before the window is built, so that
    // resource lookups by either way arrive at it.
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
    for (int i = 0; i < 5; ++i) TKInitPopUp(true, kNameMenus[i], 1, kWin, int16_t(146 + i), 0, true);
    // A label role without an item in this tab has no positive number in the map and is skipped.
    for (int role : kHeightsLabelRoles)
      if (map[role] > 0) TKInitStaticText(true, kWin, map[role], 0);
    for (int p = 0; p < 5; ++p) TKInitUserDraw(true, kWin, map[RolePictures + p], 0, nullptr);
    group_ = std::make_unique<CHeightsGroup>(kWin, map);
  }
  void TearDown() override {
    // The group refers to the window's items, so it goes first; then the dialog objects, then
    // whatever their slots still hold. The reference numbers are set to -1 before the file closes,
    // so none is left pointing at it.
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

  // The numbers of one record. In a consistent linked record ZBottom = linkedBottom + base and
  // depth = linkedBottom - ZTop: with top 0.5, base 0.25 and linked bottom -1.25 the bottom is
  // -1.0 and the depth -1.75. Nothing enforces this, so a test can pass stale values on purpose.
  struct Heights {
    double ZTop, ZBottom, base, linkedBottom, depth;
    bool linked;
  };
  // Top and bottom go into the record's own fields, the rest into its heights block. The five
  // modes are 1, a typed value; block fields not set here, such as cp1Incr, start at 0.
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
  // The default status 2 counts as in use together with tool 1 from SetUp; a test passes 1 for a
  // process that is to be left out.
  static void Store(int16_t n, const trOpInfo& info, int32_t status = 2) {
    NewProcessSlot(n);
    SetProcessStatus(n, status);
    SetProcessTool(n, 1);
    SetProcessOpInfo(n, info);
  }
  // Returns a copy: to change the block, a test must put it into a record and store that record
  // again.
  static trFeatHeights BlockOf(int16_t n) {
    trFeatHeights h{};
    GetFeatHeights(&h, ProcessOpInfo(n));
    return h;
  }
  static double ZBottomOf(int16_t n) { return ProcessOpInfo(n).get(OpInfoMill::kBottomZ); }
  static double ZTopOf(int16_t n) { return ProcessOpInfo(n).get(OpInfoMill::kTopZ); }
  // Sets the item as typing would, without a commit, so the record stays unchanged until the group
  // is called.
  static void Edit(HeightsItemMap::value_type item, double v) { SetItemReal(kWin, item, v); }
  int16_t I(int role) const { return group_->Item(role); }
  // Moves just the radio. The record's linked flag follows when CommitLinked is called, which lets
  // a test hold the two apart.
  void SetLinkRadio(bool linked) { TKSetRadio(kWin, I(linked ? RoleLinked : RoleUnlinked)); }
  bool Shown(int role) const { return TKIsItemVisible(kWin, I(role)); }
  bool ReadOnly(int role) const { return ZMKXGetDialogItemReadOnlyFlag(TKDialogOf(kWin), I(role)); }

  std::unique_ptr<ScratchResFile> file_;
  std::unique_ptr<CHeightsGroup> group_;
};

}  // namespace heightstest
