// The drilling dialog's pictures by tool, part, heights sources, linked radio and focused item,
// read from a tab window of the test (a dialog of plain items) and the current process.
#include "ui/processdlg/drill_pictures.h"

#include "document/op_link_queries.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/dialogs.h"
#include "platform/resource_records.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "tools/kinds/hole_tools.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

// The hook lambdas capture nothing and read these globals, so a test changes what a hook answers
// by assigning here, even after SetUp has installed the hooks.
bool gLathe = false, gInPlane = false, gHoleFlag = false, gHoleHides = false;

class DrillPictures : public procdlgtest::ProcRulesTest {
 protected:
  void SetUp() override {
    ProcRulesTest::SetUp();
    // The globals outlive a single test, so they go back to false here. Otherwise the last row of
    // one test's table would leak into the next test.
    gLathe = gInPlane = gHoleFlag = gHoleHides = false;
    MachineDefHooks m;
    m.isLathePart = [] { return gLathe; };
    SetMachineDefHooks(m);
    OpWrapQueryHooks w;
    w.isWPAxisInCSPlane = [](int16_t) { return gInPlane; };
    SetOpWrapQueryHooks(w);
    DrillPictureHooks d;
    d.holeTabPictureFlag = [] { return gHoleFlag; };
    d.holeTabHidesPictures = [] { return gHoleHides; };
    SetDrillPictureHooks(d);
    MakeTool(1, 6, 0.25);  // drill, 118 degrees
    auto* flat = MakeTool(2, 6, 0.25);
    // The tip is a hair short of 180 degrees. The class table expects tool 2 to match the end mill
    // (class 1, both flags false), so this pins down that a nearly flat tip counts as flat.
    static_cast<QVTools::QV_Drill*>(flat)->SetTipAngle(180 - 4e-5);
    MakeTool(3, 0, 0.25);   // end mill
    MakeTool(4, 16, 0.25);  // back bore
    MakeTool(5, 14, 0.25);  // fly cutter
  }
  // Default-constructed hooks replace the two sets before the base fixture tears down.
  void TearDown() override {
    SetDrillPictureHooks(DrillPictureHooks{});
    SetOpWrapQueryHooks(OpWrapQueryHooks{});
    ProcRulesTest::TearDown();
  }
  // Builds a mill operation, overwrites the fields the pictures depend on, and makes it the
  // current process with the given tool. The fields are addressed by numeric offset, so they must
  // follow the record's layout.
  static void Process(int16_t tool, int32_t cp1Mode, int32_t topSource, int32_t depthSource, int32_t machine = 0) {
    trOpInfo info = Mill(0);
    info.setMachineType(machine);
    info.set(OpInfoField<int32_t>{492 + 37}, cp1Mode);
    info.set(OpInfoField<int32_t>{3433}, topSource);
    info.set(OpInfoField<int32_t>{3337}, depthSource);
    MakeCurrent(1, info, tool);
  }
};

TEST_F(DrillPictures, ToolClassByKindTipAndPart) {
  struct Case {
    int16_t tool;
    bool lathe, inPlane;
    int32_t cls;
    bool flags;
  };
  // A class moves up by 3 only when the part is a lathe part and the axis lies in the plane: the
  // drill goes from 0 to 3, the back bore from 2 to 5. With the lathe flag alone the drill stays
  // at 0. Tool 9 is never made by SetUp and expects 4 either way.
  const Case cases[] = {
      {1, false, false, 0, true},  {1, true, true, 3, true},   {1, true, false, 0, true},
      {2, false, false, 1, false}, {2, true, true, 4, false},  {3, false, false, 1, false},
      {4, false, false, 2, false}, {4, true, true, 5, false},  {5, false, false, 0, true},
      {9, false, false, 4, false}, {9, true, true, 4, false},  // no mill tool
  };
  for (const Case& c : cases) {
    gLathe = c.lathe;
    gInPlane = c.inPlane;
    Process(c.tool, 0, 0, 0);
    // Both outputs start as the opposite of the expected value, so a call that leaves them
    // unwritten fails the checks below.
    bool a = !c.flags, b = !c.flags;
    EXPECT_EQ(GetDrillToolPictureClass(&a, &b), c.cls) << c.tool << " " << c.lathe << c.inPlane;
    EXPECT_EQ(a, c.flags) << c.tool;
    EXPECT_EQ(b, c.flags) << c.tool;
  }
}

class DrillPictureItems : public DrillPictures {
 protected:
  void SetUp() override {
    DrillPictures::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    // Window 132: edit items at 64 to 86 and the linked radio 66; window 136 the feature tab's.
    DlogRecord dlog;
    dlog.bounds = {40, 40, 300, 400};
    dlog.visible = true;
    dlog.itemsID = 3171;
    dlog.title = "Tab";
    DitlRecord ditl;
    // Dialog items are numbered from 1, hence i + 1. Each item is a strip 2 units high; the last
    // one ends at 180, inside the window's height of 260.
    for (int i = 0; i < 90; ++i) {
      const int16_t type = (i + 1 == 66 || i + 1 == 1) ? int16_t(radCtrl + ctrlItem) : int16_t(editText);
      ditl.items.push_back({0, {int16_t(2 * i), 10, int16_t(2 * i + 2), 60}, type, ""});
    }
    // The records must be in the resource file before NewDlogWindow asks for 3171. Both windows
    // are built from this one template, so they have the same item layout.
    file_ = std::make_unique<ScratchResFile>("pictures.rsc");
    file_->Add("DLOG", 3171, EncodeDlog(dlog));
    file_->Add("DITL", 3171, EncodeDitl(ditl));
    for (int16_t w : {int16_t(132), int16_t(136)}) ASSERT_TRUE(NewDlogWindow(3171, w, true)) << w;
  }
  void TearDown() override {
    for (int16_t w : {int16_t(132), int16_t(136)}) {
      TKCloseDialog(w);
      // Item records are released while the window's slot can still be looked up, which means
      // before the table is cleared.
      if (WindowSlotRec* s = WindowSlotOf(w); s && s->itemRecords) DisposeHandle(s->itemRecords);
    }
    ClearWindowTable();
    file_.reset();
    DrillPictures::TearDown();
  }
  static void Linked(int16_t window, int16_t radio, bool on) {
    TKInitRadio(true, 1, on, window, radio, 0);
  }
  // Puts an empty selection at the start of the item, then sets its read-only flag. The flag stays
  // on the item until it is changed again.
  static void Focus(int16_t window, int16_t item, bool readOnly) {
    SelectDialogItemText(GetWindowOfNumber(window), item, 0, 0);
    ZMKXSetDialogItemReadOnlyFlag(GetWindowOfNumber(window), item, readOnly);
  }
  std::unique_ptr<ScratchResFile> file_;
};

TEST_F(DrillPictureItems, BaseAndHolePictures) {
  struct Case {
    int16_t tool;
    bool linked;
    int32_t cp1Mode, top, depth;
    bool holeFlag;
    int16_t base, hole;
  };
  // The base picture follows tool, linked radio and mode: for the drill, 13000 unlinked, 13050
  // linked, 13060 linked with mode 2. The last three rows keep base 13000 while the hole picture
  // is -1, because depth source 6 or top source 4 has no hole picture.
  const Case cases[] = {
      {1, false, 0, 0, 0, false, 13000, 14101},
      {1, true, 2, 1, 1, false, 13060, 14602},
      {1, true, 0, 2, 4, true, 13050, 14184},
      {1, false, 0, 3, 3, false, 13000, 14136},
      {2, false, 0, 0, 5, true, 13700, 14205},
      {4, true, 0, 2, 2, false, 13825, 14333},
      {9, false, 2, 0, 0, false, 13810, 14701},
      {1, false, 0, 0, 6, false, 13000, -1},
      {1, false, 0, 4, 0, false, 13000, -1},
      {1, false, 0, 2, 6, true, 13000, -1},
  };
  const DrillPictureSelector main = MainDrillTabSelector();
  for (const Case& c : cases) {
    Process(c.tool, c.cp1Mode, c.top, c.depth);
    Linked(132, 66, c.linked);
    gHoleFlag = c.holeFlag;
    EXPECT_EQ(GetDrillPictureID(main), c.base) << c.tool << " " << c.top << " " << c.depth;
    EXPECT_EQ(GetDrillHolePictureID(main), c.hole) << c.tool << " " << c.top << " " << c.depth;
  }
  // Tool, mode and sources equal those of the first row, which gave 14101 on a mill; machine type
  // 1 yields -1.
  Process(1, 0, 0, 0, 1);  // a lathe process
  EXPECT_EQ(GetDrillHolePictureID(main), -1);
}

TEST_F(DrillPictureItems, FocusPictureOfTheEditedItem) {
  struct Case {
    bool feature;  // the mill feature tab's selector, else the main tab's
    int16_t tool, item;
    bool linked, readOnly, hides;
    int16_t want;
  };
  // Item 78 shows 13007 when linked and 13002 when not, while item 86 has a picture only when
  // linked. A read-only item gives -1, but the hide hook gives 0, so the two results must stay
  // distinct. Item 16 of the feature tab behaves like item 86 of the main tab.
  const Case cases[] = {
      {false, 1, 74, false, false, false, 13001}, {false, 1, 78, true, false, false, 13007},
      {false, 1, 78, false, false, false, 13002}, {false, 3, 78, false, false, false, -1},
      {false, 1, 86, true, false, false, 13003},  {false, 1, 86, false, false, false, -1},
      {false, 3, 84, true, false, false, 13706},  {false, 1, 76, false, false, false, 13004},
      {false, 1, 80, false, false, false, 13005}, {false, 3, 80, false, false, false, -1},
      {false, 1, 72, false, false, false, -1},    {false, 1, 74, false, true, false, -1},
      {false, 1, 74, false, false, true, 0},      {true, 1, 16, true, false, false, 13003},
      {true, 1, 16, false, false, false, -1},     {true, 3, 40, false, false, false, 13701},
  };
  for (const Case& c : cases) {
    const DrillPictureSelector s = c.feature ? DrillFeatureTabSelector() : MainDrillTabSelector();
    const int16_t w = int16_t(s.window);
    Process(c.tool, 0, 0, 0);
    // The radio's number comes from the selector, as the window's does, so one loop serves both
    // tabs.
    Linked(w, s.items[7], c.linked);
    Focus(w, c.item, c.readOnly);
    gHoleHides = c.hides;
    EXPECT_EQ(GetDrillFocusPictureID(s), c.want) << w << " item " << c.item << " tool " << c.tool;
    // Item 74 is used read-only in one row and editable in the next, so the flag must not carry
    // over.
    ZMKXSetDialogItemReadOnlyFlag(GetWindowOfNumber(w), c.item, false);
  }
}

}  // namespace
