// The pocket process dialog's tab set on window 131 opened from the program's own dialog 124:
// the pages made from the last tab to the first, six or seven tabs by the machine, showing a tab
// with its text cursor, clicks on the tab strip, the end of editing of a shared field when the
// page changes, the CS titles and the tab group's dispatch for pocket processes.
#include "ui/processdlg/pocket_dialog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "document/process_groups.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/machine_def_seam.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/framework/process_tab_group.h"

namespace {

struct Event {
  std::string what;
  int16_t a = 0, b = 0;
  bool operator==(const Event& o) const { return what == o.what && a == o.a && b == o.b; }
};
std::vector<Event> gEvents;
bool gRotary = false;

// A page of the two pocket pages' resources that records its commits; what it does with a value
// is the page's own business, the tab set only has to hand the typed value over.
class RecordingPage : public CDlog {
 public:
  RecordingPage(int16_t dialog, int16_t window) : CDlog(dialog, window, false) {}
  int16_t StoreItem(int16_t item) override {
    char text[64] = {};
    TKGetItemTextN(GetWindowNumber(), item, text, int32_t(sizeof text));
    // Whether the other pocket page was already showing when the commit came.
    WindowPtr other = GetWindowOfNumber(GetWindowNumber() == kPocketMainPage ? kPocketSolidsPage : kPocketMainPage);
    gEvents.push_back({std::string("store ") + text, GetWindowNumber(), int16_t(other && other->visible)});
    return 1;
  }
};

bool MakePage(int16_t dialog, int16_t window) {
  gEvents.push_back({"make", window, PocketTabBeingBuilt()});
  auto* page = new RecordingPage(dialog, window);
  if (!OpenNewDialog(page)) return false;
  // The items the tab set reaches, set up as the pages set them up.
  const bool main = dialog == kPocketMainPageDialog;
  const std::vector<int16_t> numeric = main ? std::vector<int16_t>{3, 5, 7, 9, 12, 15, 17, 19}
                                            : std::vector<int16_t>{1, 17, 20, 22, 26, 28};
  for (int16_t item : numeric)
    TKInitNumericEditText(true, window, item, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t item : main ? std::vector<int16_t>{25, 28, 192} : std::vector<int16_t>{9, 30})
    TKInitStaticText(true, window, item, 6);
  const std::vector<std::pair<int16_t, int16_t>> radios =
      main ? std::vector<std::pair<int16_t, int16_t>>{{66, 7}, {67, 7}, {68, 8}, {69, 8}, {71, 9}, {72, 9}, {73, 9}, {74, 9}}
           : std::vector<std::pair<int16_t, int16_t>>{{62, 2}, {63, 2}};
  for (auto [item, group] : radios) TKInitRadio(true, group, false, window, item, 6);
  return true;
}
// The shared pages (2, 4, 5, 6) are plain windows of the pocket main page's resource here:
// the tab set shows and hides them by number.
bool MakeShared(int16_t window) {
  gEvents.push_back({"make", window, PocketTabBeingBuilt()});
  return OpenNewDialog(new CDlog(kPocketMainPageDialog, window, false));
}

class PocketDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    silent_ = qvi_GetSilent();
    qvi_SetSilent(1);
    gEvents.clear();
    gRotary = false;
    MachineDefHooks m = GetMachineDefHooks();
    savedMachine_ = m;
    m.machineHasRotaryAxis = [] { return gRotary; };
    SetMachineDefHooks(m);
    ToolkitHooks tk = GetToolkitHooks();
    savedToolkit_ = tk;
    tk.closeWindowByNumber = [](int16_t w) {
      gEvents.push_back({"close", w, 0});
      CloseWindowSlot(w);
    };
    SetToolkitHooks(tk);
    PocketDialogHooks h;
    h.updateProcDlogItems = [] { gEvents.push_back({"update items", 0, 0}); };
    SetPocketDialogHooks(h);
    SetPocketTabPage(1, {[](int16_t w) { return MakePage(kPocketMainPageDialog, w); }, nullptr, nullptr});
    SetPocketTabPage(3, {[](int16_t w) { return MakePage(kPocketSolidsPageDialog, w); }, nullptr, nullptr});
    for (int16_t tab : {2, 5, 6}) SetPocketTabPage(tab, {MakeShared, nullptr, nullptr});
    SetPocketTabPage(4, {MakeShared, [](int16_t) { return int16_t(12); }, nullptr});
  }
  void TearDown() override {
    for (int16_t w : {132, 133, 134, 135, 136, 369, 371, 131, 23}) CloseWindowSlot(w);
    ClearWindowTable();
    ResetPocketTabPages();
    SetPocketDialogHooks({});
    SetProcessTypeTabHandlers(2, nullptr, nullptr);
    SetToolkitHooks(savedToolkit_);
    SetMachineDefHooks(savedMachine_);
    qvi_SetSilent(silent_);
    QDShutdown();
    CloseResFile(program_);
    CloseResFile(language_);
    refnums = saved_;
  }
  static void CloseWindowSlot(int16_t w) {
    if (CDlog* d = DialogObjectOf(w)) {
      delete d;
    } else if (WindowPtr win = GetWindowOfNumber(w)) {
      DisposeWindow(win);
      gWindowTable[w].window = nullptr;
    }
  }
  void OpenMain() { ASSERT_TRUE(NewDlogWindow(kPocketDialogId, kProcessMainWindow)) << "DLOG 124"; }
  static bool Visible(int16_t w) {
    WindowPtr win = GetWindowOfNumber(w);
    return win && win->visible;
  }
  static std::set<int16_t> VisiblePages() {
    std::set<int16_t> out;
    for (int16_t w : kProcessTabPages)
      if (Visible(w)) out.insert(w);
    return out;
  }
  static int16_t EditItem(int16_t w) {
    WindowPtr win = GetWindowOfNumber(w);
    return win ? int16_t(reinterpret_cast<DialogPeek>(win)->editField + 1) : int16_t(-1);
  }
  // A global point in the middle of tab `tab` of the strip: the tabs lie side by side from the
  // strip's left, each the tab width plus the end piece (picture 161) wide.
  static Point OnTab(int16_t tab) {
    TKMeasureTabs(kProcessMainWindow, kPocketTabStrip);
    const DlogItemRec* r = TKItemRec(kProcessMainWindow, kPocketTabStrip);
    PicHandle end = GetPictFromResFiles(161);
    if (!r || !end || !*end) return Point{0, -1};
    const int16_t stride = int16_t(r->data.tabs.tabWidth + (**end).picFrame.right - (**end).picFrame.left);
    const Rect strip = r->data.tabs.strip;
    Point p{int16_t(strip.top + 3), int16_t(strip.left + (tab - 1) * stride + stride / 2)};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowOfNumber(kProcessMainWindow));
    LocalToGlobal(&p);
    SetPort(saved);
    return p;
  }
  static int16_t TabCount() {
    const DlogItemRec* r = TKItemRec(kProcessMainWindow, kPocketTabStrip);
    return r ? r->data.tabs.tabCount : int16_t(-1);
  }

  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
  int silent_ = 0;
  MachineDefHooks savedMachine_{};
  ToolkitHooks savedToolkit_{};
};

TEST_F(PocketDialog, PagesAreMadeFromTheLastTabToTheFirstAndTheAxisTabOnlyWithARotaryAxis) {
  struct Case {
    bool rotary;
    int16_t tabs;
    bool axisWindow;
  };
  const Case cases[] = {{false, 6, false}, {true, 7, true}};
  for (const Case& c : cases) {
    gRotary = c.rotary;
    gEvents.clear();
    OpenMain();
    ASSERT_TRUE(OpenPocketProcessTabs(1, 0));
    const std::vector<Event> made = {{"make", 369, 6}, {"make", 136, 5}, {"make", 135, 4},
                                     {"make", 134, 3}, {"make", 133, 2}, {"make", 132, 1},
                                     {"update items", 0, 0}};
    EXPECT_EQ(gEvents, made) << "rotary " << c.rotary;
    EXPECT_EQ(PocketTabBeingBuilt(), -1);
    EXPECT_EQ(TabCount(), c.tabs) << "rotary " << c.rotary;
    EXPECT_EQ(GetWindowOfNumber(371) != nullptr, c.axisWindow) << "rotary " << c.rotary;
    EXPECT_EQ(TKGetSelectedTab(kProcessMainWindow, kPocketTabStrip), 1);
    EXPECT_TRUE(Visible(kProcessMainWindow));
    for (int16_t w : {132, 133, 134, 135, 136, 369, 371, 131}) CloseWindowSlot(w);
  }
}

TEST_F(PocketDialog, TheOpenerMakesWindow131WithItsTitleThenTheTabs) {
  OpenPocketProcessDialog(1, 3);
  WindowPtr w = GetWindowOfNumber(kProcessMainWindow);
  ASSERT_NE(w, nullptr) << "dialog 124 as window 131";
  Str255 t;
  GetWTitle(w, t);
  const std::string title(reinterpret_cast<const char*>(t + 1), t[0]);
  EXPECT_EQ(title.rfind("Process #1 ", 0), 0u) << title;
  EXPECT_EQ(TabCount(), 6);
  EXPECT_EQ(TKGetSelectedTab(kProcessMainWindow, kPocketTabStrip), 1);
  EXPECT_NE(GetWindowOfNumber(132), nullptr) << "the main page";
}

TEST_F(PocketDialog, WithoutWindow131NothingIsBuilt) {
  EXPECT_FALSE(OpenPocketProcessTabs(1, 0));
  EXPECT_TRUE(gEvents.empty());
  for (int16_t w : kProcessTabPages) EXPECT_EQ(GetWindowOfNumber(w), nullptr) << w;
}

TEST_F(PocketDialog, ShowingATabShowsItsWindowAloneWithItsTextCursorAndMakesItCurrent) {
  OpenMain();
  ASSERT_TRUE(OpenPocketProcessTabs(1, 0));
  struct Case {
    int16_t tab, window, cursor;
  };
  const Case cases[] = {{3, 134, 1}, {1, 132, 15}, {4, 135, 12}, {2, 133, -2}, {6, 369, -2}};
  for (const Case& c : cases) {
    ShowPocketTab(c.tab, true);
    EXPECT_EQ(VisiblePages(), std::set<int16_t>{c.window}) << "tab " << c.tab;
    EXPECT_EQ(TKGetSelectedTab(kProcessMainWindow, kPocketTabStrip), c.tab);
    if (c.cursor > 0) EXPECT_EQ(EditItem(c.window), c.cursor) << "tab " << c.tab;
  }
  // A tab number outside the strip shows nothing and keeps the current tab.
  ShowPocketTab(8, true);
  ShowPocketTab(0, true);
  EXPECT_EQ(VisiblePages(), std::set<int16_t>{369});
  EXPECT_EQ(TKGetSelectedTab(kProcessMainWindow, kPocketTabStrip), 6);
}

TEST_F(PocketDialog, ClickingTheCurrentTabDoesNothingAndAnotherClosesTheMaterialWindowFirst) {
  OpenMain();
  ASSERT_TRUE(OpenPocketProcessTabs(1, 0));
  ShowPocketTab(1, false);
  ASSERT_TRUE(NewDlogWindow(kPocketMainPageDialog, 23)) << "a stand-in for the material window";
  gEvents.clear();
  const Point first = OnTab(1), third = OnTab(3);
  ASSERT_GE(first.h, 0);
  ASSERT_GE(third.h, 0);
  TrackPocketTabs(first, false);
  // Without a rotary axis there is no seventh tab to click.
  TrackPocketTabs(OnTab(7), false);
  EXPECT_TRUE(gEvents.empty());
  EXPECT_EQ(VisiblePages(), std::set<int16_t>{132});
  EXPECT_NE(GetWindowOfNumber(23), nullptr);

  TrackPocketTabs(third, false);
  EXPECT_EQ(gEvents, (std::vector<Event>{{"close", 23, 0}}));
  EXPECT_EQ(VisiblePages(), std::set<int16_t>{134});
  EXPECT_EQ(TKGetSelectedTab(kProcessMainWindow, kPocketTabStrip), 3);
  // With the show-current switch the click is not looked at.
  HideWindow(GetWindowOfNumber(134));
  TrackPocketTabs(first, true);
  EXPECT_EQ(VisiblePages(), std::set<int16_t>{134});
}

TEST_F(PocketDialog, LeavingASharedFieldOfTheOtherPocketPageCommitsItBeforeThePageShows) {
  OpenMain();
  ASSERT_TRUE(OpenPocketProcessTabs(1, 0));
  struct Case {
    int16_t from, fromWindow, field, to;
    bool commits;
  };
  const Case cases[] = {
      {3, 134, 28, 1, true},  {3, 134, 20, 1, true}, {1, 132, 12, 3, true},
      {1, 132, 5, 3, true},   {3, 134, 1, 1, false},  // the solids page's own offset
      {1, 132, 15, 3, false},                          // a cutting value of the main page alone
      {3, 134, 28, 2, false},                          // a page that does not show it
  };
  for (const Case& c : cases) {
    ShowPocketTab(c.from, true);
    WindowPtr w = GetWindowOfNumber(c.fromWindow);
    SelectDialogItemText(w, c.field, 0, 32767);
    TKSetItemText(c.fromWindow, c.field, "2.5");
    gEvents.clear();
    ShowPocketTab(c.to, true);
    const std::string label = "field " + std::to_string(c.field) + " to tab " + std::to_string(c.to);
    if (c.commits) {
      // Committed while the other pocket page was still hidden.
      EXPECT_EQ(gEvents, (std::vector<Event>{{"store 2.5", c.fromWindow, 0}})) << label;
      EXPECT_EQ(EditItem(c.fromWindow), 0) << label;
    } else {
      EXPECT_TRUE(gEvents.empty()) << label;
      EXPECT_EQ(EditItem(c.fromWindow), c.field) << label;
    }
  }
}

TEST_F(PocketDialog, CSTitlesNameTheCurrentOperationCSAndTheAxisRadiosItsAxes) {
  OpenMain();
  ASSERT_TRUE(OpenPocketProcessTabs(1, 0));
  RefreshPocketCSTitles();
  auto text = [](int16_t w, int16_t item) {
    char t[256] = {};
    TKGetItemTextN(w, item, t, int32_t(sizeof t));
    return std::string(t);
  };
  EXPECT_EQ(text(132, 25), "Top of");
  EXPECT_EQ(text(132, 28), "Bottom of");
  const std::string title = text(132, 192);
  const std::string plane = " plane";
  ASSERT_GE(title.size(), plane.size());
  EXPECT_EQ(title.substr(title.size() - plane.size()), plane);
  const std::string cs = title.substr(0, title.size() - plane.size());
  EXPECT_EQ(text(134, 62), "Bottom of " + cs + plane);
  EXPECT_EQ(text(134, 30), "Top of " + cs + plane);
  // CS 0 is the part's own: its first axis runs along X, its second along Y.
  const struct {
    int16_t item;
    const char* title;
  } radios[] = {{66, "X+"}, {67, "X-"}, {68, "Y+"}, {69, "Y-"}, {71, "X-"}, {72, "X+"}, {73, "Y-"}, {74, "Y+"}};
  for (const auto& r : radios) EXPECT_EQ(text(132, r.item), r.title) << r.item;
}

TEST_F(PocketDialog, TheTabGroupDispatchesPocketProcessesToTheTabSet) {
  OpenMain();
  ASSERT_TRUE(OpenPocketProcessTabs(1, 0));
  InstallPocketTabDispatch();
  SetCurrentGroupId(0);
  InitProcessList();
  trOpInfo info{};
  info.setKind(2);
  if (GetProcessStatus(1) == 0) NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessOpInfo(1, info);
  SetCurrentProcess(1);
  ASSERT_EQ(GetOpenProcessType(), 2);
  ShowProcessTabPage(3, true);
  EXPECT_EQ(VisiblePages(), std::set<int16_t>{134});
  ClickProcessTabStrip(OnTab(1), false);
  EXPECT_EQ(VisiblePages(), std::set<int16_t>{132});
  SetCurrentProcess(0);
  DisposeProcessList();
  SetCurrentGroupId(0);
}

}  // namespace
