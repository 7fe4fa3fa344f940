// The process tabs' CS and workgroup pop-ups over a part of two work pieces with three CSs
// each: which CSs the pop-up lists and in which order, what a choice does, the tabs each dialog
// kind sets, and a record whose workgroup is no longer in the part.
#include "ui/processdlg/proc_popups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/resource_records.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/framework/cs_wg_popups.h"
#include "ui/processdlg/tab_marks.h"
#include "ui/markers/marker_chain.h"
#include "platform/quickdraw.h"

namespace {

using namespace cstest;

// SetUp stores both the DLOG and its DITL under this number, so each window a test opens here
// comes from the same template and only the window number differs.
constexpr int16_t kTabDlog = 3190;
int gRebuilds = 0;
bool gMarkersApply = true;
// Calls are appended in the order they arrive, so comparing the vector checks the order as well as
// the content. A test clears it just before the call it examines.
std::vector<std::string> gTold;

// A tab with a CS pop-up that tells what the frame asked of it.
class CSTab : public CDlog, public ProcTabCSPopUp {
 public:
  // Tabs are created with new and held by the window table; a test deletes them through
  // WindowObjectOf, or TearDown does it for those still open.
  explicit CSTab(int16_t window) : CDlog(kTabDlog, window, true) {}
  // A call on window 369 with entry 3 enabled is recorded as "369 3 on".
  void SelectCSEntry(int16_t entry, bool enabled) override {
    gTold.push_back(std::to_string(GetWindowNumber()) + " " + std::to_string(entry) + (enabled ? " on" : " off"));
  }
  void RebuildCSPopUp() override { gTold.push_back(std::to_string(GetWindowNumber()) + " rebuilt"); }
};

class ProcPopUps : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    SetMachine(2);
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    // The language file's number is swapped for the length of the test and put back in TearDown.
    savedLang_ = refnums.lumStrRefNum;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.lumStrRefNum = language_;
    LoadCSList();
    ASSERT_TRUE(LoadWorkgroupTable());
    file_ = std::make_unique<ScratchResFile>("popups.rsc");
    DlogRecord dlog;
    dlog.bounds = {40, 40, 300, 400};
    dlog.visible = true;
    dlog.itemsID = kTabDlog;
    dlog.title = "Tab";
    DitlRecord ditl;
    // Item i + 1 is a strip from 3i to 3i + 3, so 90 items give the pop-up items 7 and 66 a place
    // of their own. Item 66, for instance, spans 195 to 198.
    for (int i = 0; i < 90; ++i) ditl.items.push_back({0, {int16_t(3 * i), 10, int16_t(3 * i + 3), 160}, userItem, ""});
    file_->Add("DLOG", kTabDlog, EncodeDlog(dlog));
    file_->Add("DITL", kTabDlog, EncodeDitl(ditl));
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    gRebuilds = 0;
    gMarkersApply = true;
    gTold.clear();
    ProcMarkerHooks m;
    // The hooks read globals rather than captured values, so a test can change the answer after
    // SetUp has installed them.
    m.utilMarkersApply = [] { return gMarkersApply; };
    m.rebuildUtilMarkers = [] { ++gRebuilds; };
    SetProcMarkerHooks(m);
    // Work piece 1 has CS 1 and two more, work piece 2 three, made in an interleaved order.
    wp1_ = {1};
    // The order of creation is Two 0, One 0, Two 1, One 1, Two 2, so neither work piece's CSs are
    // made in one run and a menu that ignored the work piece would mix the names.
    for (int i = 0; i < 2; ++i) {
      wp2_.push_back(NewCSFromMatrix(Rot({0, 0, 1}, 10.0 + i, {}), 2, ("Two " + std::to_string(i)).c_str()));
      wp1_.push_back(NewCSFromMatrix(Rot({0, 0, 1}, 20.0 + i, {}), 1, ("One " + std::to_string(i)).c_str()));
    }
    wp2_.push_back(NewCSFromMatrix(Rot({0, 0, 1}, 30, {}), 2, "Two 2"));
  }
  void TearDown() override {
    SetProcMarkerHooks(ProcMarkerHooks{});
    for (int16_t n = 0; n < kNoWindow; ++n) {
      // The object goes first and the slot is looked up again afterwards, so a window without an
      // object, or item records still in the slot, are disposed of by hand without touching what
      // the object already released.
      if (CWind* object = WindowObjectOf(n)) delete object;
      if (WindowSlotRec* s = WindowSlotOf(n)) {
        if (s->window) DisposeWindow(s->window);
        if (s->itemRecords) DisposeHandle(s->itemRecords);
      }
    }
    // Clearing has to follow the loop, which finds the windows and item records through this
    // table.
    ClearWindowTable();
    file_.reset();
    DisposeProcessList();
    QDShutdown();
    CloseResFile(language_);
    refnums.lumStrRefNum = savedLang_;
    CSTest::TearDown();
  }
  // Menu items count from 1. If the item has no pop-up menu the result is an empty list, because
  // the loop condition tests the handle first.
  static std::vector<std::string> Entries(int16_t window, int16_t item) {
    std::vector<std::string> out;
    MenuHandle m = TKGetPopUpMenu(window, item);
    for (int16_t i = 1; m && i <= CountMItems(m); ++i) {
      char t[256] = {};
      getmenuitemtext(m, i, t);
      out.push_back(t);
    }
    return out;
  }
  static std::vector<std::string> Names(const std::vector<int16_t>& list) {
    std::vector<std::string> out;
    for (int16_t cs : list) out.push_back(GetCSNameString(cs, false));
    return out;
  }
  // The CSs of a work piece in CS-list order.
  static std::vector<int16_t> InListOrder(const std::vector<int16_t>& of) {
    // The order comes from the walk over the CS list, not from the argument. A CS that is missing
    // from the list is dropped, which is why the caller checks for a size of 3.
    std::vector<int16_t> out;
    for (int16_t i = 0; i < GetCSListCount(); ++i)
      if (std::find(of.begin(), of.end(), GetCSListEntry(i)) != of.end()) out.push_back(GetCSListEntry(i));
    return out;
  }
  // Slot 1 is filled completely before it becomes the current process. The pop-up code takes its
  // kind and CS mode from there, so a test calls this before the function it checks.
  static void Current(int32_t kind, int32_t csMode) {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(kind);
    SetFeatHeightsMode(info, FeatHeightsMode::cs, csMode);
    NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessOpInfo(1, info);
    SetCurrentProcess(1);
  }
  std::vector<int16_t> wp1_, wp2_;
  std::unique_ptr<ScratchResFile> file_;
  int16_t language_ = -1, savedLang_ = -1;
};

TEST_F(ProcPopUps, TheCSPopUpListsTheCurrentWorkPiecesCSs) {
  auto* tab = new CSTab(369);
  ASSERT_TRUE(tab->HasWindow());
  for (const auto& [wp, list] : {std::pair{1, wp1_}, std::pair{2, wp2_}}) {
    const std::vector<int16_t> ordered = InListOrder(list);
    ASSERT_EQ(ordered.size(), size_t(3));
    // The middle CS is used because its menu entry, 2, is a position within the work piece.
    // Counted over the whole CS list, the two work pieces' CSs could not both be at position 2.
    const int16_t current = ordered[1];
    SetCurOpCS(uint16_t(current));
    ASSERT_EQ(GetCurOpCSWP(), wp);
    // The second pass must not find the menu of the first work piece still attached to the item.
    TKDisposePopUp(369, 7);
    InitCSPopUp(369, 7, kCSTabMenu);
    EXPECT_EQ(Entries(369, 7), Names(ordered)) << wp;
    EXPECT_EQ(CSMenuList(), ordered) << wp;
    EXPECT_EQ(TKGetPopUpValue(369, 7), 2) << "the current CS's entry in this menu, work piece " << wp;
  }
}

TEST_F(ProcPopUps, AChoiceMakesItsCSCurrentAndRebuildsTheMarkers) {
  auto* tab = new CSTab(369);
  ASSERT_TRUE(tab->HasWindow());
  const std::vector<int16_t> ordered = InListOrder(wp2_);
  // Both current CSs start on entry 1, so the later checks can tell that a choice moved the two
  // together.
  SetCurOpCS(uint16_t(ordered[0]));
  SetCurPathCS(uint16_t(ordered[0]));
  InitCSPopUp(369, 7, kCSTabMenu);
  // The entry already current: nothing changes, nothing is rebuilt.
  PostMenuChoice(kCSTabMenu, 1);
  // The choice is posted beforehand because DoCSPopUp tracks the menu itself; each call here has
  // its own posted entry.
  DoCSPopUp(369, 7);
  EXPECT_EQ(GetCurOpCS(), uint16_t(ordered[0]));
  EXPECT_EQ(gRebuilds, 0);
  // Another one: both current CSs follow and the markers are rebuilt.
  PostMenuChoice(kCSTabMenu, 3);
  DoCSPopUp(369, 7);
  EXPECT_EQ(GetCurOpCS(), uint16_t(ordered[2]));
  EXPECT_EQ(GetCurPathCS(), uint16_t(ordered[2]));
  EXPECT_EQ(gRebuilds, 1);
  // Markers that do not apply are left alone.
  gMarkersApply = false;
  PostMenuChoice(kCSTabMenu, 2);
  // The CS still changes to entry 2, while the rebuild count stays at the 1 left by the previous
  // choice.
  DoCSPopUp(369, 7);
  EXPECT_EQ(GetCurOpCS(), uint16_t(ordered[1]));
  EXPECT_EQ(gRebuilds, 1);
}

TEST_F(ProcPopUps, EachKindSetsItsTabs) {
  struct Case {
    int32_t kind, csMode;
    std::vector<int16_t> tabs;
    std::vector<std::string> told;
  };
  // The open windows matter as well as the kind. Kind 0 in mode 1 tells 369 and 136 and leaves 132
  // alone; in mode 2, without 369, it turns 132 off and 136 on. Kind 1 passes over 136 even when
  // it is open, and kind 3 tells no tab.
  const Case cases[] = {
      {0, 1, {132, 136, 369}, {"369 3 on", "136 3 on"}},
      {0, 2, {132, 136}, {"132 3 off", "136 3 on"}},
      {1, 1, {132, 133, 136, 369}, {"369 3 on", "133 3 on"}},
      {1, 0, {132, 133}, {"132 3 off"}},
      {2, 1, {132, 133, 371}, {"371 3 on", "133 3 on"}},
      {3, 1, {132, 369}, {}},
  };
  for (const Case& c : cases) {
    for (int16_t w : c.tabs) ASSERT_TRUE((new CSTab(w))->HasWindow());
    Current(c.kind, c.csMode);
    // Cleared after the tabs are open and the process is set, so only the calls made by
    // SetCSPopUpOnTabs are compared.
    gTold.clear();
    SetCSPopUpOnTabs(3);
    EXPECT_EQ(gTold, c.told) << c.kind << " " << c.csMode;
    // The same window numbers return in the next case, so the slots have to be free again.
    for (int16_t w : c.tabs) delete WindowObjectOf(w);
  }
}

TEST_F(ProcPopUps, RebuildsTheOpenTabsOfTheKind) {
  struct Case {
    int32_t kind;
    std::vector<int16_t> tabs;
    std::vector<std::string> told;
  };
  // Window 132 decides whether anything happens: kind 1 with only 133 and 369 open rebuilds
  // nothing. Kind 0 skips an open 133, which kind 2 includes.
  const Case cases[] = {
      {0, {132, 133, 136, 369}, {"132 rebuilt", "136 rebuilt", "369 rebuilt"}},
      {2, {132, 133, 371}, {"132 rebuilt", "133 rebuilt", "371 rebuilt"}},
      {4, {132, 136}, {"132 rebuilt", "136 rebuilt"}},
      {1, {133, 369}, {}},  // no main tab
      {3, {132, 369}, {}},
  };
  for (const Case& c : cases) {
    for (int16_t w : c.tabs) ASSERT_TRUE((new CSTab(w))->HasWindow());
    Current(c.kind, 0);
    gTold.clear();
    RebuildCSPopUps();
    EXPECT_EQ(gTold, c.told) << c.kind;
    for (int16_t w : c.tabs) delete WindowObjectOf(w);
  }
}

TEST_F(ProcPopUps, AWorkgroupNoLongerInThePartIsReplacedByTheFirst) {
  ASSERT_GE(GetWGListCount(), 1);
  auto* tab = new CSTab(132);
  ASSERT_TRUE(tab->HasWindow());
  std::vector<std::string> names;
  for (int16_t i = 1; i <= GetWGListCount(); ++i) names.push_back(GetWGNameString(GetWGListEntry(i), true, false));
  trOpInfo info{};
  info.setKind(1);
  // The field is looked up from the record, so the kind is set first. It is used again below on a
  // record of the same machine type and kind.
  const OpInfoField<uint16_t> wg = OpInfoMill::WorkgroupField(info);
  // The last workgroup is chosen so that, with more than one in the list, keeping it can be told
  // from falling back to the first.
  info.set(wg, uint16_t(GetWGListEntry(GetWGListCount())));
  EXPECT_TRUE(InitWGPopUp(66, info, 132));
  EXPECT_EQ(TKGetPopUpValue(132, 66), GetWGListCount());
  EXPECT_EQ(Entries(132, 66), names);
  TKDisposePopUp(132, 66);
  info.set(wg, uint16_t(900));  // deleted
  // The false result reports that the record was changed: info is passed by reference and now
  // holds the first workgroup instead of 900.
  EXPECT_FALSE(InitWGPopUp(66, info, 132));
  EXPECT_EQ(info.get(wg), uint16_t(GetWGListEntry(1)));
  EXPECT_EQ(TKGetPopUpValue(132, 66), 1);
  EXPECT_EQ(Entries(132, 66), names);
  // The main tab's rebuild stores the replacement into the process.
  TKDisposePopUp(132, 66);
  trOpInfo gone{};
  gone.setMachineType(0);
  gone.setKind(1);
  gone.set(wg, uint16_t(900));
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessOpInfo(1, gone);
  SetCurrentProcess(1);
  // It takes no record, so it works on the current process; the result is therefore read back from
  // the process list and not from the local variable gone.
  RebuildWGPopUp();
  ProcessRecord stored{};
  ASSERT_TRUE(GetProcessRecord(&stored, 1));
  EXPECT_EQ(stored.info.get(wg), uint16_t(GetWGListEntry(1)));
  EXPECT_EQ(TKGetPopUpValue(132, 66), 1);
}

}  // namespace

namespace {

int gAdoptCalls = 0;
bool gAdopts = true;

// The graphics window is drawn again only when all three hold: geometry in the part, a process,
// and the chain's CS taken over; the take-over is not even tried without the first two.
TEST_F(ProcPopUps, TheGraphicsWindowIsRedrawnOnlyWhenTheChainsCSIsAdopted) {
  // Starting from the installed hooks keeps the two marker hooks of SetUp while the third is
  // added.
  ProcMarkerHooks m = GetProcMarkerHooks();
  m.adoptChainCS = [] {
    ++gAdoptCalls;
    return gAdopts;
  };
  SetProcMarkerHooks(m);
  ASSERT_TRUE(NewDlogWindow(kTabDlog, 9, true));
  WindowPtr w = GetWindowOfNumber(9);
  ASSERT_NE(w, nullptr);
  struct Case {
    bool geometry, process, adopts;
    int calls;
    bool redrawn;
  };
  // The case without geometry has to come first, since the point made for the later cases stays in
  // the part.
  const Case cases[] = {{false, true, true, 0, false}, {true, false, true, 0, false},
                        {true, true, false, 1, false}, {true, true, true, 1, true}};
  bool made = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.geometry) + std::to_string(c.process) + std::to_string(c.adopts));
    if (c.geometry && !made) {
      trPoint rec = PointRecordAt({1, 2, 0});
      CreatePoint(GetCurWG(), rec, false, false);
      made = true;
    }
    ASSERT_EQ(AnyWorkgroupGeometry(), c.geometry);
    // A fresh list leaves no process from the previous case; only the cases that ask for one get
    // it back.
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    if (c.process) Current(1, 1);
    gAdopts = c.adopts;
    gAdoptCalls = 0;
    Rect whole = w->portRect;
    // Opening the window or an earlier case may have left an area to update. Validating the whole
    // window empties the region, so whatever is found afterwards comes from AdoptChainCSAndRedraw.
    ValidWindowRect(w, &whole);
    AdoptChainCSAndRedraw();
    EXPECT_EQ(gAdoptCalls, c.calls);
    RgnHandle rgn = NewRgn();
    GetWindowUpdateRgn(w, rgn);
    EXPECT_EQ(!EmptyRgn(rgn), c.redrawn);
    DisposeRgn(rgn);
  }
}

}  // namespace
