// The menu bar on the screen: the titles' layout, the dropped menus drawn into the composed
// screen, and MenuSelect's live tracking stepped through queued mouse states and queued keys
// with a presenter of the test's own (the live mode the X window turns on).
#include "platform/menu_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/windows.h"

namespace {

// Height and width of the screen that SetUp installs. Test points depend on them: the press beside
// the titles is at h = 360 - 5 = 355, and the point (150, 300) used for "outside" must stay on the
// screen, clear of the menus.
constexpr int16_t kWidth = 360, kHeight = 220;
constexpr int16_t kFile = 2, kEdit = 3, kHelp = 4, kRecent = 20;

// Entries of File: 1 New, 2 Open..., 3 Close (dimmed), 4 a line, 5 Open Recent (submenu),
// 6 Autosave (checked). Edit: 1 Undo, 2 Redo (dimmed). Help: a disabled menu.
struct Bar {
  // The struct owns these four handles and disposes them in its destructor.
  MenuHandle file = nullptr, edit = nullptr, help = nullptr, recent = nullptr;
  // InsertMenu with 0 adds a menu after those already in the bar, so the order of the calls makes
  // File title 1, Edit title 2 and Help title 3. The tests address titles by these indexes.
  Bar() {
    file = newmenu(kFile, "File");
    // In this string ";" parts the entries, "/" gives the command key, "(" dims and "-" makes a
    // line. The line counts as an entry, so Open Recent is 5 and Autosave 6.
    appendmenu(file, "New/N;Open.../O;(Close/W;-;Open Recent;Autosave");
    SetMenuItemHierarchicalID(file, 5, kRecent);
    CheckItem(file, 6, true);
    edit = newmenu(kEdit, "Edit");
    appendmenu(edit, "Undo/Z;(Redo");
    help = newmenu(kHelp, "Help");
    appendmenu(help, "Contents");
    // Item 0 stands for the whole menu, so its title is disabled along with its entries.
    DisableItem(help, 0);
    recent = newmenu(kRecent, "Open Recent");
    appendmenu(recent, "a.ekvx;b.ekvx");
    InsertMenu(file, 0);
    InsertMenu(edit, 0);
    InsertMenu(help, 0);
    // hierMenu keeps this menu out of the bar: it can be opened as a submenu, but
    // CountMenuBarTitles still answers 3.
    InsertMenu(recent, hierMenu);
    DrawMenuBar();
  }
  ~Bar() {
    for (MenuHandle m : {file, edit, help, recent}) DisposeMenu(m);
  }
};

int gPresented = 0;
// Composing the whole screen at each presentation is needed by the golden test alone, so it is off
// unless a test asks for it.
bool gKeepOpenPicture = false;
DecodedPNG gLastOpenPicture;

// Each presentation with a menu open overwrites the picture, so the last open state remains. The
// check of IsMenuLayerOpen keeps the final presentation, after the menu closed, from replacing it.
void TestPresenter() {
  ++gPresented;
  if (gKeepOpenPicture && IsMenuLayerOpen()) gLastOpenPicture = xtest::ComposedScreenRGB();
}

class MenuBarTest : public ::testing::Test {
 protected:
  // The managers and the screen size come first, because the Bar constructor makes menus and draws
  // the bar. The presenter is installed last, so gPresented counts nothing from the setup.
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitMenus();
    Rect device{0, 0, kHeight, kWidth};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    bar_ = new Bar;
    gPresented = 0;
    gKeepOpenPicture = false;
    SetMenuScreenPresenter(TestPresenter);
  }
  // Live tracking is switched off before anything is taken down. The menus are disposed before
  // InitMenus starts the menu list afresh, and QuickDraw goes last.
  void TearDown() override {
    SetMenuScreenPresenter(nullptr);
    ClearQueuedMouseStates();
    FlushEvents(everyEvent, 0);
    delete bar_;
    InitMenus();
    InitWindows();
    SetMouseState(Point{0, 0}, false);
    QDShutdown();
  }

  // The centre of a title; the index counts from 1, as in GetMenuBarTitle.
  static Point TitlePoint(int16_t index) {
    const Rect r = GetMenuBarTitle(index).rect;
    return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
  }
  static PopUpMenuPlace FilePlace() { return PlaceMenuOfTitle(GetMenuHandle(kFile), GetMenuBarTitle(1).rect); }
  // The middle of the entry's row, 20 pixels in from its left edge.
  static Point EntryPoint(const PopUpMenuPlace& place, int16_t entry) {
    const Rect r = MenuEntryRect(place, entry);
    return Point{int16_t((r.top + r.bottom) / 2), int16_t(r.left + 20)};
  }
  static Point FileEntry(int16_t entry) { return EntryPoint(FilePlace(), entry); }
  // A submenu's place follows from its parent's, so this is computed from File's place and entry
  // 5, the one that carries the submenu.
  static Point RecentEntry(int16_t entry) {
    return EntryPoint(PlaceSubmenu(GetMenuHandle(kRecent), FilePlace(), 5), entry);
  }
  static Point EditEntry(int16_t entry) {
    return EntryPoint(PlaceMenuOfTitle(GetMenuHandle(kEdit), GetMenuBarTitle(2).rect), entry);
  }

  // A pointer, because the menus can only be made after InitMenus has run in SetUp.
  Bar* bar_ = nullptr;
};

// MenuSelect's answer has the menu ID in the high word and the item in the low one: Choice(2, 2)
// is 0x00020002. Zero means nothing was chosen.
constexpr int32_t Choice(int16_t menu, int16_t item) { return (int32_t(menu) << 16) | item; }

TEST_F(MenuBarTest, TitlesLieSideBySideAndPointsFindThem) {
  ASSERT_EQ(CountMenuBarTitles(), 3);
  // The first title starts at pixel 1, and each later one must start exactly where the one before
  // it ended, without gap or overlap.
  int16_t left = 1;
  for (int16_t i = 1; i <= 3; ++i) {
    const MenuBarTitle t = GetMenuBarTitle(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(t.rect.left, left);
    EXPECT_GT(t.rect.right, t.rect.left + 2 * kMenuTitlePadding);
    EXPECT_EQ(t.rect.top, 0);
    EXPECT_EQ(t.rect.bottom, kMenuBarHeight - 1);
    EXPECT_EQ(MenuBarTitleAt(TitlePoint(i)), i);
    left = t.rect.right;
  }
  EXPECT_EQ(GetMenuBarTitle(1).menuID, kFile);
  EXPECT_FALSE(GetMenuBarTitle(3).enabled);
  // An index past the last title gives menu ID 0 instead of failing.
  EXPECT_EQ(GetMenuBarTitle(4).menuID, 0);
  EXPECT_EQ(MenuBarTitleAt(Point{10, int16_t(left + 5)}), 0) << "right of the last title";
  EXPECT_EQ(MenuBarTitleAt(Point{int16_t(kMenuBarHeight + 5), 10}), 0) << "below the bar";
  // A menu drops below its title; a submenu opens beside its entry, first rows level.
  const PopUpMenuPlace file = FilePlace();
  EXPECT_EQ(file.frame.top, kMenuBarHeight);
  EXPECT_EQ(file.frame.left, GetMenuBarTitle(1).rect.left);
  const PopUpMenuPlace recent = PlaceSubmenu(GetMenuHandle(kRecent), file, 5);
  EXPECT_EQ(MenuEntryRect(recent, 1).top, MenuEntryRect(file, 5).top);
  // The two frames share one pixel column.
  EXPECT_EQ(recent.frame.left, file.frame.right - 1);
  // A submenu that would leave the screen opens at the left of its menu.
  PopUpMenuPlace far = file;
  // Moves a copy of File's frame until its right edge meets the screen's, which leaves no room for
  // a submenu on that side.
  OffsetRect(&far.frame, int16_t(kWidth - far.frame.right), 0);
  const PopUpMenuPlace flipped = PlaceSubmenu(GetMenuHandle(kRecent), far, 5);
  EXPECT_LE(flipped.frame.right, far.frame.left + 1);
  EXPECT_EQ(MenuEntryAt(file, EntryPoint(file, 3)), 3) << "any entry, dimmed or not";
}

TEST_F(MenuBarTest, MouseGesturesChooseOnlyEnabledEntries) {
  struct Case {
    const char* name;
    std::vector<std::pair<Point, bool>> states;  // after the press on File
    int32_t answer;
  };
  const Point file = TitlePoint(1), away{150, 300};
  const Case cases[] = {
      {"press, drag and release on Open...", {{FileEntry(1), true}, {FileEntry(2), false}}, Choice(kFile, 2)},
      {"release outside every menu", {{FileEntry(2), true}, {away, false}}, 0},
      {"release on the dimmed Close", {{FileEntry(3), false}}, 0},
      {"release on the line", {{FileEntry(4), false}}, 0},
      {"click on the title, then a click on New", {{file, false}, {FileEntry(1), false}, {FileEntry(1), true},
                                                   {FileEntry(1), false}}, Choice(kFile, 1)},
      {"click on the title, then a click elsewhere", {{file, false}, {away, false}, {away, true}}, 0},
      {"click on the title, then on it again", {{file, false}, {file, true}}, 0},
      {"across to Edit and down to Undo", {{TitlePoint(2), true}, {EditEntry(1), false}}, Choice(kEdit, 1)},
      {"into the submenu", {{FileEntry(5), true}, {RecentEntry(2), false}}, Choice(kRecent, 2)},
      {"release on the submenu's entry keeps it open", {{FileEntry(5), false}, {RecentEntry(1), false},
                                                        {RecentEntry(1), true}, {RecentEntry(1), false}},
       Choice(kRecent, 1)},
      {"the disabled Help menu", {{TitlePoint(3), true}, {Point{30, int16_t(TitlePoint(3).h)}, false}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The press on File is the first state the tracking reads; the states of the case follow it.
    QueueMouseState(file, true);
    for (const auto& [p, down] : c.states) QueueMouseState(p, down);
    gPresented = 0;
    EXPECT_EQ(MenuSelect(file), c.answer);
    EXPECT_EQ(QueuedMouseStatesLeft(), 0u) << "followed to the end of the gesture";
    // A choice from the submenu has 20 in its high word, which is no title in the bar, so File is
    // expected there. Edit is expected for its own choices, and 0 when nothing was chosen.
    const int16_t barTitle = c.answer == 0 ? 0 : (c.answer >> 16) == kEdit ? kEdit : kFile;
    EXPECT_EQ(LMGetTheMenu(), barTitle) << "the chosen menu's bar title is highlighted, a submenu's by its menu's";
    EXPECT_FALSE(IsMenuLayerOpen());
    EXPECT_GE(gPresented, 2) << "shown when it opened and when it closed";
    // Leftover states and a lit title would otherwise carry over into the next case.
    ClearQueuedMouseStates();
    HiliteMenu(0);
  }
}

// A display back-end's pump sets the button's state and queues its event in one step, as the
// X back-end does: the states it plays, one a pump, whichever read of the input runs it.
std::vector<std::pair<Point, bool>> gPumpStates;
// Index of the next state to play; it equals the size of gPumpStates once all have been played.
size_t gPumpNext = 0;

void PlayingPump(bool) {
  // When the states run out, the mouse and button stay as the last one left them.
  if (gPumpNext >= gPumpStates.size()) return;
  const auto [p, down] = gPumpStates[gPumpNext++];
  // The old button state has to be read before SetMouseState replaces it. An event is posted on a
  // change alone, so states that go on holding the button queue nothing.
  const bool wasDown = Button();
  SetMouseState(p, down);
  if (down != wasDown) PostEventRecord(EventRecord{down ? mouseDown : mouseUp, 0, 0, p, 0});
}

TEST_F(MenuBarTest, TheReleaseThatChoosesDoesNotStayQueuedBehindTheMenu) {
  const Point file = TitlePoint(1);
  // The tracking reads the queue, the button and the mouse in turn: a release after one, two
  // or three more pumps comes in once through each of them.
  for (const auto& [name, release, answer] :
       std::vector<std::tuple<const char*, Point, int32_t>>{{"on Open...", FileEntry(2), Choice(kFile, 2)},
                                                          {"outside every menu", Point{150, 300}, 0}}) {
    for (int held = 1; held <= 3; ++held) {
      SCOPED_TRACE(testing::Message() << name << ", released after " << held << " more pumps");
      // The button is down before the pump is installed, so the first played state is a hold and
      // posts no mouseDown.
      SetMouseState(file, true);
      // For held = 2 the pump plays New, Open..., Open..., and then the release: 1 + held states
      // with the button down, the first of them moved to New by the next line.
      gPumpStates.assign(size_t(1 + held), {FileEntry(2), true});
      gPumpStates.front().first = FileEntry(1);
      gPumpStates.push_back({release, false});
      gPumpNext = 0;
      SetEventSourcePump(PlayingPump);
      const int32_t got = MenuSelect(file);
      // The pump is removed before the queue is examined, so EventAvail sees just what MenuSelect
      // left there.
      SetEventSourcePump(nullptr);
      EXPECT_EQ(got, answer);
      EXPECT_EQ(gPumpNext, gPumpStates.size()) << "followed to the release";
      EventRecord e{};
      EXPECT_FALSE(EventAvail(mUpMask, &e)) << "the release went with the menu";
      HiliteMenu(0);
      FlushEvents(everyEvent, 0);
    }
  }
}

TEST_F(MenuBarTest, KeysMoveOverEnabledEntriesAndAcrossMenus) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;
    int32_t answer;
  };
  constexpr uint8_t kDown = 0x1F, kUp = 0x1E, kLeft = 0x1C, kRight = 0x1D, kReturn = 0x0D, kEscape = 0x1B;
  // Entries 3 and 4 are skipped, so four downs light 1, 2, 5 and 6. Up from nothing lights 6, then
  // 5, then 2. Opening the submenu by key lights its first entry, so one more down reaches its
  // second.
  const Case cases[] = {
      {"down twice and Return", {kDown, kDown, kReturn}, Choice(kFile, 2)},
      {"down past the dimmed entry and the line", {kDown, kDown, kDown, kDown, kReturn}, Choice(kFile, 6)},
      {"up from nothing lit is the last entry", {kUp, kReturn}, Choice(kFile, 6)},
      {"Escape", {kDown, kEscape}, 0},
      {"right to Edit", {kRight, kDown, kReturn}, Choice(kEdit, 1)},
      {"left over the disabled Help to Edit", {kLeft, kDown, kReturn, kLeft, kDown, kReturn}, Choice(kEdit, 1)},
      {"right into the submenu", {kDown, kDown, kDown, kRight, kDown, kReturn}, Choice(kRecent, 2)},
      {"Return on the submenu's entry opens it", {kUp, kUp, kReturn, kReturn}, Choice(kRecent, 1)},
      {"left out of the submenu", {kUp, kUp, kRight, kLeft, kUp, kReturn}, Choice(kFile, 2)},
  };
  const Point file = TitlePoint(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint8_t k : c.keys) PostEvent(keyDown, intptr_t(k));
    // The queue holds the press and no release, so the answer has to come from the keys.
    QueueMouseState(file, true);
    EXPECT_EQ(MenuSelect(file), c.answer);
    EXPECT_FALSE(IsMenuLayerOpen());
    ClearQueuedMouseStates();
    // Keys that were not needed to reach the answer stay queued and must not reach the next case.
    FlushEvents(everyEvent, 0);
    HiliteMenu(0);
  }
}

TEST_F(MenuBarTest, AQueuedChoiceWinsAndWithoutAPresenterOnlyTheQueueAnswers) {
  const Point file = TitlePoint(1);
  // A choice posted beforehand is answered at once: no menu opens, nothing is presented and both
  // mouse states remain.
  PostMenuChoice(kFile, 1);
  QueueMouseState(file, true);
  QueueMouseState(FileEntry(2), false);
  EXPECT_EQ(MenuSelect(file), Choice(kFile, 1));
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u) << "the mouse is left alone";
  EXPECT_EQ(gPresented, 0);
  ClearQueuedMouseStates();
  // Without a presenter there is no live tracking. The posted choice was used up by the first
  // call, so the same gesture now answers 0.
  SetMenuScreenPresenter(nullptr);
  QueueMouseState(file, true);
  QueueMouseState(FileEntry(2), false);
  EXPECT_EQ(MenuSelect(file), 0);
  EXPECT_EQ(QueuedMouseStatesLeft(), 2u);
  // A press beside the titles opens nothing.
  SetMenuScreenPresenter(TestPresenter);
  ClearQueuedMouseStates();
  QueueMouseState(Point{5, int16_t(kWidth - 5)}, true);
  EXPECT_EQ(MenuSelect(Point{5, int16_t(kWidth - 5)}), 0);
  EXPECT_FALSE(IsMenuLayerOpen());
}

// A golden of the composed screen; KV_UPDATE_GOLDENS=1 rewrites it.
std::string CompareWithGolden(const DecodedPNG& got, const std::string& name) {
  const std::string path = std::string(KV_TEST_DATA) + "/menu_bar/" + name + ".png";
  // In update mode the picture is written and not compared, so the result is empty unless writing
  // fails.
  if (const char* update = std::getenv("KV_UPDATE_GOLDENS"); update && std::string(update) == "1")
    return WriteRGBAsPNGFile(path.c_str(), got.width, got.height, got.rgb.data()) ? "" : "cannot write " + path;
  DecodedPNG want;
  std::string error;
  // A golden that is missing or cannot be read is reported as a failure. An empty string means a
  // match, so the caller's EXPECT_EQ prints the reason for any other outcome.
  if (!ReadPNGFile(path.c_str(), &want, &error)) return path + ": " + error;
  if (xtest::SameImage(got, want)) return "";
  return std::to_string(xtest::DifferingPixels(got, want)) + " pixels differ from " + path;
}

// The File menu as the screen shows it while the mouse rests on Open Recent: the title lit,
// New and Open... with their keys, Close and its key dimmed, the line, Open Recent lit with its
// submenu open beside it, Autosave checked; and the screen without the menu once it closed.
TEST_F(MenuBarTest, TheOpenMenuIsDrawnOverTheScreen) {
  // Taken before the menu opens, to compare with the screen after it has closed.
  const DecodedPNG closed = xtest::ComposedScreenRGB();
  gKeepOpenPicture = true;
  const Point file = TitlePoint(1);
  QueueMouseState(file, true);
  QueueMouseState(FileEntry(5), true);
  // Releasing outside ends the tracking with no choice, so the answer is 0 and no title stays lit
  // to change the screen.
  QueueMouseState(Point{150, 300}, false);
  EXPECT_EQ(MenuSelect(file), 0);
  ASSERT_GT(gLastOpenPicture.width, 0);
  EXPECT_EQ(CompareWithGolden(gLastOpenPicture, "file_menu_open_recent"), "");
  EXPECT_TRUE(xtest::SameImage(xtest::ComposedScreenRGB(), closed)) << "the screen shows again as it was";
  // Shows that the kept picture really contains the menu and is not the bare screen.
  EXPECT_FALSE(xtest::SameImage(gLastOpenPicture, closed));
}

}  // namespace
