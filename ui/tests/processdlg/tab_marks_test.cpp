// The tab bar's marks by the current process's kind and record, the main tab's switches and the
// machine, read back from the bar's flags; the tabs' commit on a machine without a rotary axis.
#include "ui/processdlg/tab_marks.h"

#include <vector>

#include "ui/processdlg/attr_links.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resource_records.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "services/run_mode.h"
#include "solids/table/solid_table.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/processdlg/proc_dlog.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

// The machine hook reads this at each call, so a test can switch the axis on or off without
// installing the hooks again. SetUp resets it because it outlives a single test.
bool gRotary = false;

// Runs the tab marking against real toolkit windows built from a scratch resource file. Window 132
// carries the check items that act as the main tab's switches, and the marks are read back from
// the tab bar's own flags.
class TabMarks : public procdlgtest::ProcRulesTest {
 protected:
  void SetUp() override {
    ProcRulesTest::SetUp();
    gRotary = false;
    MachineDefHooks m;
    m.machineHasRotaryAxis = [] { return gRotary; };
    SetMachineDefHooks(m);
    // The order matters: graphics come before windows and windows before dialogs, then the window
    // table is emptied before new slots are taken.
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    file_ = std::make_unique<ScratchResFile>("marks.rsc");
    DlogRecord dlog;
    dlog.bounds = {40, 40, 300, 400};
    dlog.visible = true;
    // Must equal the ID the item list is added under below, or the dialog would not find its
    // items.
    dlog.itemsID = 3180;
    dlog.title = "Tab";
    DitlRecord ditl;
    // Items are numbered from 1, so 160 of them reach switch 153. The first is a user item and the
    // rest are check boxes.
    for (int i = 0; i < 160; ++i)
      ditl.items.push_back({0, {int16_t(i), 10, int16_t(i + 1), 60}, int16_t(i == 0 ? userItem : chkCtrl + ctrlItem), ""});
    file_->Add("DLOG", 3180, EncodeDlog(dlog));
    file_->Add("DITL", 3180, EncodeDitl(ditl));
    // The windows can be made only once both resources are in the file. A failure here ends SetUp,
    // and the test body is then skipped.
    for (int16_t w : {int16_t(131), int16_t(132)}) ASSERT_TRUE(NewDlogWindow(3180, w, true)) << w;
    MakeTool(1, 0, 0.25);
    MakeTool(2, 2, 0.25);  // mill tool type 2
  }
  void TearDown() override {
    for (int16_t w : {int16_t(131), int16_t(132)}) {
      TKCloseDialog(w);
      // The slot still holds its item records after the close, so they are released here, before
      // the table is cleared and the handle can no longer be reached.
      if (WindowSlotRec* s = WindowSlotOf(w); s && s->itemRecords) DisposeHandle(s->itemRecords);
    }
    ClearWindowTable();
    file_.reset();
    ProcRulesTest::TearDown();
  }
  // Element 0 is tab 1. TKInitTabs must have run on the item first, since its data is read as tab
  // data.
  static std::vector<bool> Marks() {
    std::vector<bool> out;
    const DlogItemRec* r = TKItemRec(kProcDlogWindow, kProcTabBarItem);
    // The flags are held in a handle, hence the second dereference. There is one 32-bit word per
    // tab, and the bit of value 2 is the mark.
    const auto* flags = reinterpret_cast<const uint32_t*>(*r->data.tabs.flags);
    for (int i = 0; i < r->data.tabs.tabCount; ++i) out.push_back((flags[i] & 2u) != 0);
    return out;
  }
  std::unique_ptr<ScratchResFile> file_;
};

TEST_F(TabMarks, MarksByKindRecordAndMachine) {
  struct Case {
    const char* what;
    int32_t kind;
    int32_t cycle, csMode;
    int16_t tool;
    bool item22, item153, rotary, preset;
    std::vector<bool> marks;
  };
  // The preset column shows which tabs an update leaves alone. Tabs 6 and 7 of the peck drill are
  // expected as 0 and those of the plain drill as 1, each time the preset. The rotary axis marks a
  // different tab by kind, for example tab 6 of a drill but tab 2 of a thread mill.
  const Case cases[] = {
      {"drill, peck cycle", 0, 13, 0, 1, false, false, false, false, {1, 0, 1, 0, 0, 0, 0}},
      {"drill, plain cycle", 0, 5, 0, 1, false, false, false, true, {1, 0, 0, 0, 0, 1, 1}},
      {"drill on a rotary machine", 0, 15, 0, 1, false, false, true, false, {1, 0, 1, 0, 0, 1, 0}},
      {"contour, no solids", 1, 0, 0, 1, false, false, false, true, {1, 0, 0, 1, 0, 1, 1}},
      {"contour, attributes, item 22", 1, 0, 2, 1, true, false, false, false, {1, 1, 0, 1, 1, 0, 0}},
      {"pocket on a rotary machine", 2, 0, 2, 1, false, true, true, false, {1, 1, 0, 1, 1, 1, 1}},
      {"pocket, item 153 off", 2, 0, 0, 1, false, false, false, true, {1, 0, 0, 1, 1, 0, 1}},
      {"thread mill, no rotary axis", 3, 0, 0, 1, false, false, false, false, {1, 0, 0, 0, 0, 0, 0}},
      {"thread mill, rotary axis", 3, 0, 0, 1, false, false, true, false, {1, 1, 0, 0, 0, 0, 0}},
      {"surface, tool type 2", 4, 0, 0, 2, false, false, false, false, {1, 0, 1, 1, 0, 0, 0}},
      {"surface, other tool, rotary", 4, 0, 0, 1, false, false, true, true, {1, 0, 1, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    gRotary = c.rotary;
    trOpInfo info = Mill(c.kind);
    info.set(OpInfoField<int32_t>{3109}, c.cycle);
    SetFeatHeightsMode(info, FeatHeightsMode::cs, c.csMode);
    MakeCurrent(1, info, c.tool);
    // The bar is set up anew for each case, then preset, then the switches are set, and the update
    // comes last because it reads all of these.
    TKInitTabs(true, kProcDlogWindow, kProcTabBarItem, 7, 1, 3181, 1, 5);
    for (int16_t t = 1; t <= 7; ++t) TKMarkTab(kProcDlogWindow, kProcTabBarItem, t, c.preset);
    TKInitCheck(true, c.item22, 132, 22, 0);
    TKInitCheck(true, c.item153, 132, 153, 0);
    UpdateProcDlogItems();
    EXPECT_EQ(Marks(), c.marks) << c.what;
  }
}

TEST_F(TabMarks, AFeatureTheColourDisplayListsMarksTheFeatureTab) {
  // A contour with no attribute mode: its feature tab (tab 2) is marked only while a feature is
  // listed.
  MakeCurrent(1, Mill(1), 1);
  TKInitTabs(true, kProcDlogWindow, kProcTabBarItem, 7, 1, 3181, 1, 5);
  TKInitCheck(true, false, 132, 22, 0);
  UpdateProcDlogItems();
  // Guards the index below, as reading past the end of the vector would be undefined.
  ASSERT_GE(Marks().size(), 2u);
  EXPECT_FALSE(Marks()[1]);
  AttrLinkHooks a;
  // One listed feature is enough to mark the tab.
  a.featureList = [](std::vector<int32_t>* out) { out->push_back(3); };
  SetAttrLinkHooks(a);
  UpdateProcDlogItems();
  EXPECT_TRUE(Marks()[1]);
  // The hooks are global, so they are put back to empty for the tests that follow.
  SetAttrLinkHooks(AttrLinkHooks{});
}

// The solids tab (tab 3) of a contour and of a pocket: unmarked while the part has no solid and
// the record does not use the stock, marked at the next update once a solid is added, unmarked
// again once it is deleted.
TEST_F(TabMarks, ASolidAddedMarksTheSolidsTabAtTheNextUpdate) {
  // Remembers whether the table was there before, so that the end of the test can leave it loaded
  // or unloaded as it was found.
  const bool loaded = SolidTableLoaded();
  if (!loaded) {
    ASSERT_TRUE(LoadSolidTable());
  }
  // The first loop expects no mark, which holds only if no solid is left from elsewhere.
  ASSERT_EQ(SolidCount(), 0);
  for (int32_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    MakeCurrent(1, Mill(kind), 1);
    TKInitTabs(true, kProcDlogWindow, kProcTabBarItem, 7, 1, 3181, 1, 5);
    UpdateProcDlogItems();
    ASSERT_GE(Marks().size(), 3u);
    EXPECT_FALSE(Marks()[2]);
  }
  SolidRec r;
  r.cs = 1;
  const int32_t solid = AddSolidToList(r, "Block");
  ASSERT_GT(solid, 0);
  ASSERT_EQ(LiveSolidCount(), 1);
  for (int32_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    MakeCurrent(1, Mill(kind), 1);
    // Setting up the bar again clears the old marks, so a mark seen below comes from this update.
    TKInitTabs(true, kProcDlogWindow, kProcTabBarItem, 7, 1, 3181, 1, 5);
    UpdateProcDlogItems();
    EXPECT_TRUE(Marks()[2]);
  }
  // Deleted again, its slot stays in the list but the tab is no longer marked.
  SetSolidStatus(solid, 1);
  // The count still includes the deleted solid's slot, so the mark has to follow the live solids
  // and not this number.
  ASSERT_GT(SolidCount(), 0);
  for (int32_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    MakeCurrent(1, Mill(kind), 1);
    TKInitTabs(true, kProcDlogWindow, kProcTabBarItem, 7, 1, 3181, 1, 5);
    UpdateProcDlogItems();
    EXPECT_FALSE(Marks()[2]);
  }
  // Drops the test's solid together with the table; the reload then starts afresh.
  DisposeSolidTable();
  if (loaded) LoadSolidTable();
}

TEST_F(TabMarks, NothingWithoutTheDialogOrForALatheProcess) {
  MakeCurrent(1, Mill(0), 1);
  TKInitTabs(true, kProcDlogWindow, kProcTabBarItem, 3, 1, 3181, 1, 5);
  WindowSlotRec* s = WindowSlotOf(kProcDlogWindow);
  WindowPtr saved = s->window;
  // The slot stays but has no window, which stands for a closed dialog. The pointer is put back at
  // once, because TearDown closes the window through this slot. A drill would otherwise get at
  // least tab 1 marked, so all zeros show that the update did nothing.
  s->window = nullptr;
  UpdateProcDlogItems();
  s->window = saved;
  EXPECT_EQ(Marks(), (std::vector<bool>{0, 0, 0}));
  // A lathe process's kinds are no mill dialog's tabs.
  trOpInfo lathe = Mill(1);
  // Kind 1 would be a contour on a mill; the machine type alone makes the update pass it by.
  lathe.setMachineType(1);
  MakeCurrent(1, lathe, 1);
  UpdateProcDlogItems();
  EXPECT_EQ(Marks(), (std::vector<bool>{0, 0, 0}));
}

TEST_F(TabMarks, AttributeModesOfTheHeights) {
  struct Case {
    int32_t kind;
    FeatHeightsMode mode;
    int32_t value;
    bool uses;
  };
  // The value that counts depends on the height: 2 is enough for cs and bottom, while cp1 of a
  // contour needs 3. Thread mills and plain drills do not count even with cs at 2.
  const Case cases[] = {
      {1, FeatHeightsMode::cp1, 3, true}, {1, FeatHeightsMode::cp2, 3, true}, {1, FeatHeightsMode::cp1, 2, false},
      {2, FeatHeightsMode::bottom, 2, true}, {2, FeatHeightsMode::top, 3, true}, {2, FeatHeightsMode::top, 1, false},
      {4, FeatHeightsMode::cs, 2, true}, {3, FeatHeightsMode::cs, 2, false}, {0, FeatHeightsMode::cs, 2, false},
  };
  for (const Case& c : cases) {
    trOpInfo info = Mill(c.kind);
    SetFeatHeightsMode(info, c.mode, c.value);
    EXPECT_EQ(UsesFeatureAttributes(info), c.uses) << c.kind << " " << int(c.mode);
  }
  // A drill record takes them only while both of its attribute bytes are set.
  trOpInfo drill = Mill(0);
  SetFeatHeightsMode(drill, FeatHeightsMode::cs, 2);
  drill.bytes[3279] = drill.bytes[3280] = 1;
  EXPECT_TRUE(UsesFeatureAttributes(drill));
  // A contour whose attribute switch is 1 never does.
  trOpInfo contour = Mill(1);
  SetFeatHeightsMode(contour, FeatHeightsMode::cs, 2);
  contour.set(OpInfoField<int32_t>{3238}, 1);
  EXPECT_FALSE(UsesFeatureAttributes(contour));
  trOpInfo lathe = Mill(1);
  lathe.setMachineType(1);
  // The same setting counts for a mill contour, so the false result comes from the machine type.
  SetFeatHeightsMode(lathe, FeatHeightsMode::cs, 2);
  EXPECT_FALSE(UsesFeatureAttributes(lathe));
  EXPECT_EQ(GetFeatureAttrValue("Depth"), 0);  // no feature lists its attributes
}

// Reading a process on a machine without a rotary axis gives a copy with the rotary block reset. A
// commit that wrote this copy back would lose the stored block, so the test compares the stored
// record with the copy.
TEST_F(TabMarks, ACommitKeepsTheStoredRotaryBlock) {
  gRotary = false;
  trOpInfo info = Mill(1);
  // The block is given values unlike the default, so that a reset can be noticed.
  RotaryPositioning rotary;
  rotary.flag = 1;
  rotary.value1 = 30;
  rotary.index1 = 2;
  OpInfoMill::SetRotary(info, rotary);
  MakeCurrent(1, info, 1);
  ASSERT_TRUE(CommitProcessField(1, OpInfoMill::kTopZ, 0.75));
  ProcessRecord stored{};
  ASSERT_TRUE(GetProcessRecord(&stored, 1));
  EXPECT_EQ(OpInfoMill::GetRotary(stored.info), rotary);
  EXPECT_EQ(stored.info.get(OpInfoMill::kTopZ), 0.75);
  // What the tabs show and generation reads is still the adjusted copy.
  trOpInfo shown{};
  GetProcessOpInfo(&shown, 1);
  EXPECT_EQ(OpInfoMill::GetRotary(shown), RotaryPositioning{});
  EXPECT_EQ(shown.get(OpInfoMill::kTopZ), 0.75);
  // Changing the rest of the record never touches it either.
  ASSERT_TRUE(CommitProcessField(1, OpInfoField<int32_t>{3109}, int32_t(12)));
  ASSERT_TRUE(GetProcessRecord(&stored, 1));
  EXPECT_EQ(OpInfoMill::GetRotary(stored.info), rotary);
}

TEST_F(TabMarks, ACommitToAMissingProcessStoresNothing) {
  const int32_t silent = qvi_GetSilent();
  // Silent mode is switched off so that the message reaches the log, and the old setting is put
  // back at the end.
  qvi_SetSilent(0);
  // Emptied first, so the single entry expected below belongs to this commit.
  OSKClearMessageBoxLog();
  EXPECT_FALSE(CommitProcessField(7, OpInfoMill::kTopZ, 0.75));
  ASSERT_EQ(OSKMessageBoxLog().size(), size_t(1));
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "GetProcessOpInfo: Bad process status");
  // Status 0 after the failed commit shows that no process 7 was created on the way.
  EXPECT_EQ(GetProcessStatus(7), 0);
  OSKClearMessageBoxLog();
  qvi_SetSilent(silent);
}

}  // namespace
