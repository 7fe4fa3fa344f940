// The window dispatchers over headless windows in the window table: clicks in front and behind
// (replayed once the window is in front), the front work window, the geometry window's consumers
// in their order, drags with the stored DLOG rectangle read back, the size box per window kind,
// updates, activations and the small palette operations. Mouse moves come from the toolbox's
// queued mouse states.
#include "app/window_clicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/event_loop.h"
#include "app/globals.h"
#include "app/idle.h"
#include "app/tests/shell_window_fixture.h"
#include "app/toolkit_wiring.h"
#include "document/op_services.h"
#include "platform/events.h"
#include "platform/resource_records.h"
#include "services/callback_lists.h"
#include "services/plugin_registries.h"
#include "services/run_state.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/layout/window_registry.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"
#include "ui/dialogs/cadpalette/prompt_window.h"

namespace {

using shelltest::ShellWindowTest;

// What the handlers and hooks were told, in order. Most tests compare the whole vector, so a call
// too many, one missing or two swapped all fail.
std::vector<std::string> gSeen;
void Note(const std::string& s) { gSeen.push_back(s); }

// A time of 0 means now; the double-click tests pass explicit times to control the gap between
// presses. The message stays 0, which tells a direct press from a replayed one, whose message is
// 100.
EventRecord Press(Point where, uint32_t when = 0, EventModifiers modifiers = 0) {
  EventRecord e{};
  e.what = mouseDown;
  e.where = where;
  e.when = when ? when : TickCount();
  e.modifiers = modifiers;
  return e;
}

Point TopLeft(int16_t n) {
  const Rect g = GetWindowGlobalRect(n);
  return Point{g.top, g.left};
}

class WindowClicks : public ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    gSeen.clear();
    gFrontWorkWindow = kNoWindow;
    // A press left over from an earlier test could otherwise make this test's first press the
    // second half of a double click.
    ForgetLastClick();
  }
  // Undoes the state that outlives the windows: queued mouse states, the button, a stored click, a
  // deferred selection, the number precision and the service hooks. Any of these left behind could
  // change the outcome of the next test.
  void TearDown() override {
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    DropReplayEvent();
    DeferWindowSelect(kNoWindow, kNoWindow);
    ResetRealPrecision();
    SetOpServiceHooks(OpServiceHooks{});
    ShellWindowTest::TearDown();
  }
  // Takes what the loop delivers first (activations and updates) up to the replayed click.
  static bool NextReplay(EventRecord* out) {
    // The limit keeps a click that never arrives from hanging the test; the result is then false,
    // as it is when no event is left.
    for (int i = 0; i < 64; ++i) {
      if (!GetNextAppEvent(out)) return false;
      if (out->what == mouseDown) return true;
      if (out->what == updateEvt) {
        // An update event keeps coming back as long as the window's update region is not empty.
        // The begin and end pair empties it, so that the loop can get on to the click.
        BeginUpdate(reinterpret_cast<WindowPtr>(out->message));
        EndUpdate(reinterpret_cast<WindowPtr>(out->message));
      }
    }
    return false;
  }
};

bool NoteClick(EventRecord* e, int16_t n) {
  Note("click " + std::to_string(n) + " " + std::to_string(e->message));
  return true;
}

TEST_F(WindowClicks, AClickBehindBringsTheWindowForwardAndIsDeliveredAgainWithMessage100) {
  struct Case {
    int16_t window;
    bool forward;  // selected, the click stored for replay
    bool atOnce;   // the window's handlers see it without coming forward
  };
  const Case cases[] = {
      {2, true, false},  {13, true, false}, {10, true, false}, {7, true, false}, {44, true, false},
      {0, false, false}, {52, false, false}, {9, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    gSeen.clear();
    WindowPtr w = Open(c.window, Rect{40, 40, 140, 240});
    Open(27, Rect{300, 300, 400, 500});  // in front, elsewhere
    RegisterContentClickHandler(c.window, NoteClick);
    EventRecord e = Press(Point{60, 60});
    // Window 27 is in front, so this press lands in a window behind. In a forward case the window
    // is selected and the click stored, and no handler may see it yet. Windows 0 and 52 do
    // neither, and window 9 handles the click where it stands.
    DoContentClick(&e, c.window);
    EXPECT_EQ(IsReplayPending(), c.forward);
    EXPECT_EQ(FrontWindow() == w, c.forward);
    EXPECT_EQ(gSeen, c.atOnce ? std::vector<std::string>{"click " + std::to_string(c.window) + " 0"}
                              : std::vector<std::string>{});
    if (c.forward) {
      EventRecord again{};
      ASSERT_TRUE(NextReplay(&again));
      EXPECT_EQ(again.message, kReplayedClickMessage);
      DoContentClick(&again, c.window);
      // The first press noted nothing, so the only entry is the replayed one, with its message
      // 100. Two entries would mean that a single click had been handled twice.
      EXPECT_EQ(gSeen, std::vector<std::string>{"click " + std::to_string(c.window) + " 100"});
      EXPECT_FALSE(IsReplayPending()) << "delivered once";
    }
    // A stored click or a deferred selection still names this case's window, which is about to be
    // disposed, so both are dropped first.
    DropReplayEvent();
    DeferWindowSelect(kNoWindow, kNoWindow);
    ClearWindowClickRegistries();
    for (int16_t n : {c.window, int16_t(27)}) {
      DisposeWindow(GetWindowOfNumber(n));
      gWindowTable[n].window = nullptr;
    }
  }
}

TEST_F(WindowClicks, AClickInFrontMakesTheWorkWindowUnlessItIsAPalette) {
  struct Case {
    int16_t window;
    int16_t work;  // the front work window afterwards (it was 9)
  };
  const Case cases[] = {{3, 3}, {7, 7}, {53, 53}, {44, 44}, {2, 9}, {8, 9}, {10, 9}, {13, 9}, {17, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    gSeen.clear();
    // Starts from 9 so that both outcomes show: windows 3, 7, 53 and 44 replace it, while 2, 8,
    // 10, 13 and 17 take the click and leave it at 9.
    gFrontWorkWindow = 9;
    Open(c.window, Rect{40, 40, 140, 240});
    RegisterContentClickHandler(c.window, NoteClick);
    EventRecord e = Press(Point{60, 60});
    DoContentClick(&e, c.window);
    EXPECT_EQ(gFrontWorkWindow, c.work);
    EXPECT_FALSE(IsReplayPending());
    EXPECT_EQ(gSeen, std::vector<std::string>{"click " + std::to_string(c.window) + " 0"});
    ClearWindowClickRegistries();
    DisposeWindow(GetWindowOfNumber(c.window));
    gWindowTable[c.window].window = nullptr;
  }
}

// Handlers of the geometry window registered out of their order, each noting itself.
bool gManipulatorTakes = false;
// The comma operator notes the call and then gives the answer: false passes the click on to the
// next consumer, true ends it there.
bool First(EventRecord*, int16_t) { return Note("first"), false; }
bool Manipulator(EventRecord*, int16_t) { return Note("manipulator"), gManipulatorTakes; }
bool Annotation(EventRecord*, int16_t) { return Note("annotation"), false; }
bool Pick(EventRecord*, int16_t) { return Note("pick"), true; }
bool Dimension(EventRecord*, int16_t) { return Note("dimension"), true; }

TEST_F(WindowClicks, TheGeometryWindowsConsumersTakeTheClickInTheirOrder) {
  Open(9, Rect{40, 40, 240, 440});
  // Registered from last to first, so the order seen can come only from the order values and not
  // from the order of registration.
  RegisterContentClickHandler(9, Dimension, kGeoClickDimensions);
  RegisterContentClickHandler(9, Pick, kGeoClickEntityPick);
  RegisterContentClickHandler(9, Annotation, kGeoClickAnnotPlacement);
  RegisterContentClickHandler(9, Manipulator, kGeoClickManipulator);
  RegisterContentClickHandler(9, First, kGeoClickFirst);
  RegisterContentClickHandler(9, Pick, kGeoClickFirst);  // once is enough: kept where it was
  for (bool takes : {false, true}) {
    gSeen.clear();
    gManipulatorTakes = takes;
    EventRecord e = Press(Point{100, 100});
    DoContentClick(&e, 9);
    // With the manipulator passing, the click reaches the pick, which answers true, so the
    // dimensions never see it. With the manipulator taking it, nothing after it is called.
    EXPECT_EQ(gSeen, takes ? (std::vector<std::string>{"first", "manipulator"})
                           : (std::vector<std::string>{"first", "manipulator", "annotation", "pick"}));
  }
  // With the pick gone, the same click travels one consumer further and reaches the dimensions.
  // This also shows that the second registration of the pick left no entry behind.
  UnregisterContentClickHandler(9, Pick);
  gManipulatorTakes = false;
  gSeen.clear();
  EventRecord e = Press(Point{100, 100});
  ForgetLastClick();  // not the second click of a double click
  DoContentClick(&e, 9);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"first", "manipulator", "annotation", "dimension"}));
}

int32_t DragListener(int32_t, int32_t, void*, void*) { return Note("drag"), 1; }

// The double-click rows: 5 before the program's handling, until a procedure answers non-zero
// (only 1 keeps the click from the program), 6 after every double click; a single click raises
// neither.
int32_t gRow5Answer = 0;
// The data is the point in the window's own coordinates. A press at v 110, h 120 in a window whose
// content starts at (100, 100) is noted as h 20, v 10, hence \"5a 44 20,10\".
int32_t Row5First(int32_t window, int32_t, void* data, void*) {
  const auto* p = static_cast<const EventKindPoint*>(data);
  Note("5a " + std::to_string(window) + " " + std::to_string(p->h) + "," + std::to_string(p->v));
  return gRow5Answer;
}
int32_t Row5Second(int32_t, int32_t, void*, void*) { return Note("5b"), 0; }
int32_t Row6(int32_t window, int32_t, void*, void*) { return Note("6 " + std::to_string(window)), 0; }

TEST_F(WindowClicks, ADoubleClicksRowsComeAroundTheProgramsHandling) {
  WindowPtr w = Open(44, Rect{100, 100, 200, 300});
  SelectWindow(w);
  RegisterContentClickHandler(44, NoteClick);
  ClearCallbackLists();
  ASSERT_EQ(qv_SetEventCallBack(5, Row5First), 0);
  ASSERT_EQ(qv_SetEventCallBack(5, Row5Second), 0);
  ASSERT_EQ(qv_SetEventCallBack(6, Row6), 0);
  ASSERT_EQ(qv_SetEventCallBack(6, Row6), 0);  // once in the row
  struct Case {
    int32_t answer;
    std::vector<std::string> seen;  // of the second press
  };
  // Answer 0 lets the second procedure and the program have their turn. Any other answer stops row
  // 5 at the first procedure, but only 1 also holds the click back from the program; 2 and -1 do
  // not. Row 6 comes last in every case.
  const Case cases[] = {
      {0, {"5a 44 20,10", "5b", "click 44 0", "6 44"}},
      {1, {"5a 44 20,10", "6 44"}},
      {2, {"5a 44 20,10", "click 44 0", "6 44"}},
      {-1, {"5a 44 20,10", "click 44 0", "6 44"}},
  };
  uint32_t t = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    gRow5Answer = c.answer;
    ForgetLastClick();
    SetPort(w);
    gSeen.clear();
    EventRecord first = Press(Point{110, 120}, t);
    DoContentClick(&first, 44);
    EXPECT_EQ(gSeen, std::vector<std::string>{"click 44 0"}) << "a single click";
    gSeen.clear();
    // One tick after the first press at the same point, which makes it a double click. Each case
    // then starts 1000 ticks later, clear of the one before.
    EventRecord second = Press(Point{110, 120}, t + 1);
    DoContentClick(&second, 44);
    EXPECT_EQ(gSeen, c.seen);
    t += 1000;
  }
  ClearCallbackLists();
  ClearWindowClickRegistries();
}

// Between the markers and the pick: a press that moves goes to the drag listeners and ends the
// click; nobody listening, the same press is the zoom box's (a drag that spans more than 7 pixels
// zooms and ends the click). A press held still goes on to the pick either way.
TEST_F(WindowClicks, AGeometryPressThatMovesIsTheDragListenersAndEndsTheClick) {
  WindowPtr w = Open(9, Rect{40, 40, 240, 440});
  // Puts the program's own click handling in place, including the step that follows a drag. The
  // pick is then added by the test, to show whether the click got past that step.
  WireWindowClicks();
  RegisterContentClickHandler(9, Pick, kGeoClickEntityPick);
  struct Case {
    const char* what;
    bool listener;
    bool moves;
    bool picked;
    bool dragSeen;
  };
  const Case cases[] = {
      {"a drag with a listener", true, true, false, true},
      {"held still with a listener", true, false, true, true},
      {"a drag nobody listens to: the zoom box", false, true, false, false},
      {"held still, nobody listening", false, false, true, false},
  };
  const Point start{100, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gSeen.clear();
    ClearCallbackLists();
    if (c.listener) AddEventKindCallback(3, DragListener);
    // The moving press goes 20 pixels down and 30 to the right, well over the 7 that the zoom box
    // needs. Otherwise all three queued states lie at the same point, and the press counts as held
    // still.
    const Point end = c.moves ? Point{120, 130} : start;
    QueueMouseState(start, true);
    QueueMouseState(end, true);
    QueueMouseState(end, false);
    EventRecord e = Press(start);
    ForgetLastClick();
    SelectWindow(w);
    DoContentClick(&e, 9);
    EXPECT_EQ(std::count(gSeen.begin(), gSeen.end(), "pick"), c.picked ? 1 : 0);
    // A listener is called for the point of the press as well as for each new one, so the test
    // asks whether it was called and not how often. The pick must come exactly once or not at all.
    EXPECT_EQ(std::count(gSeen.begin(), gSeen.end(), "drag") > 0, c.dragSeen);
    EXPECT_EQ(QueuedMouseStatesLeft(), 0u) << "the press was followed to its release";
    ClearQueuedMouseStates();
  }
}

TEST_F(WindowClicks, AfterAGeometryClickThePalettesComeForwardUnlessSomethingKeepsTheFocus) {
  struct Case {
    const char* what;
    EventModifiers modifiers;
    int16_t extra;  // another window opened, 0 for none
    int16_t front;  // in front afterwards
    // kNoWindow means here that the front work window is not checked, not that it should be empty.
    int16_t work;
  };
  const Case cases[] = {
      {"plain click", 0, 0, 8, 9},
      {"option alone", optionKey, 0, 9, kNoWindow},
      {"with the spreadsheet open", 0, 7, 9, kNoWindow},
      {"window 50 in front", 0, 50, 50, kNoWindow},
      {"the prompt window in front", 0, 11, 11, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gFrontWorkWindow = kNoWindow;
    Open(8, Rect{40, 500, 100, 560});
    Open(9, Rect{40, 40, 240, 440});
    if (c.extra) Open(c.extra, Rect{300, 40, 400, 200});
    // The spreadsheet was opened last and would lie in front, so window 9 is selected again. The
    // case is about the spreadsheet being open, which alone keeps palette 8 from coming forward.
    if (c.extra == 7) SelectWindow(GetWindowOfNumber(9));
    EventRecord e = Press(Point{100, 100}, 0, c.modifiers);
    // Windows 50 and 11 are in front in their cases, yet the press at (100, 100) goes to window 9,
    // which takes clicks from behind. The window in front has to stay there.
    DoContentClick(&e, 9);
    EXPECT_EQ(FrontWindow(), GetWindowOfNumber(c.front));
    if (c.work != kNoWindow) EXPECT_EQ(gFrontWorkWindow, c.work);
    for (int16_t n : {int16_t(8), int16_t(9), c.extra}) {
      if (WindowPtr w = GetWindowOfNumber(n)) DisposeWindow(w);
      gWindowTable[n].window = nullptr;
    }
  }
}

// ---- Drags ---------------------------------------------------------------------------------------

std::vector<uint8_t> DlogBytes(const Rect& r) {
  DlogRecord rec;
  rec.bounds = RecRect{r.top, r.left, r.bottom, r.right};
  rec.procID = documentProc;
  rec.itemsID = 1;
  rec.title = "w";
  return EncodeDlog(rec);
}

// Reads the file by its path and not through an open reference, so callers close their resource
// file first to have the change written.
Rect StoredDlog(const std::string& path, int16_t id) {
  const std::vector<uint8_t> bytes = apptest::ReadResource(path, FourCC("DLOG"), id);
  DlogRecord r;
  EXPECT_EQ(DecodeDlog(bytes.data(), bytes.size(), &r), noErr);
  return Rect{r.bounds.top, r.bounds.left, r.bounds.bottom, r.bounds.right};
}

bool Same(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool gInch = true;

TEST_F(WindowClicks, ADraggedWindowStoresItsPlaceInItsDlog) {
  struct Case {
    int16_t window;
    bool inch;
    int16_t dlog;
    bool stored;
  };
  // Window 23 has a DLOG for its place in an inch part only, so in a metric part its drag moves
  // the window but leaves the old record. Window 7 stores its place in a metric part too.
  const Case cases[] = {
      {23, true, 28, true}, {23, false, 28, false}, {46, true, 29, true}, {7, false, 300, true}, {44, true, 26, true},
  };
  const Rect old{10, 10, 20, 20};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window) + (c.inch ? " inch" : " metric"));
    const std::string path = root_ + "positions.rsc";
    kvtest::MakeResFile(path, {{FourCC("DLOG"), c.dlog, DlogBytes(old)}});
    const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(ref, 0);
    gInch = c.inch;
    WindowClickHooks hooks;
    hooks.isInchPart = [] { return gInch; };
    SetWindowClickHooks(hooks);
    WindowPtr w = Open(c.window, Rect{100, 100, 200, 300});
    gWindowTable[c.window].resFile = ref;
    const Point start{90, 150};  // in the title bar
    ForgetLastClick();  // each case's press is a first click
    // The press is 10 pixels above the content, and the pointer goes 30 down and 40 right. The
    // content's corner moves from (100, 100) to (130, 140), and with the same size the stored
    // rectangle is 130, 140, 230, 340.
    QueueMouseState(start, true);
    QueueMouseState(Point{120, 190}, true);
    QueueMouseState(Point{120, 190}, false);
    EventRecord e = Press(start);
    DoDragWindow(&e, c.window);
    const Point moved = TopLeft(c.window);
    EXPECT_EQ(moved.v, 130);
    EXPECT_EQ(moved.h, 140);
    EXPECT_EQ(gFrontWorkWindow, c.window);
    CloseResFile(ref);
    const Rect expected{130, 140, 230, 340};
    // Checked after the file is closed. The window moved in every case, so a record still at its
    // old bounds shows that the place was deliberately not stored.
    EXPECT_TRUE(Same(StoredDlog(path, c.dlog), c.stored ? expected : old));
    ClearQueuedMouseStates();
    DisposeWindow(w);
    // The slot must lose both the disposed window and the closed file before the next case opens
    // its own.
    gWindowTable[c.window].window = nullptr;
    gWindowTable[c.window].resFile = -1;
    SetWindowClickHooks(WindowClickHooks{});
  }
  // The hooks were cleared at the end of the last case, so nothing reports an inch part any more;
  // the answer 0 then means that no DLOG holds the window's place.
  EXPECT_EQ(WindowPositionDlog(23), 0) << "a metric part";
}

TEST_F(WindowClicks, AParkedWindowDraggedKeepsItsNewPlace) {
  // The layout parks through the shell's collapse, as the program wires it.
  const ToolkitHooks saved = GetToolkitHooks();
  ToolkitHooks tk = saved;
  tk.toggleCollapseWindow = [](int16_t n, int16_t width) { ToggleCollapseWindow(n, width); };
  // The window is looked up first, so a number with an empty slot is reported as not collapsed
  // without asking further.
  tk.isWindowCollapsed = [](int16_t n) { return GetWindowOfNumber(n) != nullptr && IsWindowCollapsed(n); };
  tk.windowFullRect = GetWindowFullRect;
  tk.uncollapseWindow = UncollapseWindow;
  SetToolkitHooks(tk);
  InitParkTable();
  Open(44, Rect{100, 100, 200, 300});
  ParkWindow(44, false);
  ASSERT_TRUE(IsWindowParked(44));
  const Point before = TopLeft(44);
  // A point on the caption, measured from where parking put the window: 10 pixels above the
  // content's corner and 20 to its right. The drag then goes 30 up and 40 to the right, which the
  // park record must show.
  const Point start{int16_t(before.v - 10), int16_t(before.h + 20)};
  QueueMouseState(start, true);
  // Up from the row of parked captions at the screen's bottom.
  QueueMouseState(Point{int16_t(start.v - 30), int16_t(start.h + 40)}, true);
  QueueMouseState(Point{int16_t(start.v - 30), int16_t(start.h + 40)}, false);
  EventRecord e = Press(start);
  DoDragWindow(&e, 44);
  const ParkRec* rec = GetParkRec(44);
  ASSERT_NE(rec, nullptr);
  // The record must now count as placed by the user and hold the corner's new position, not the
  // pointer's.
  EXPECT_EQ(rec->autoPlaced, 0) << "placed by the user";
  EXPECT_EQ(rec->parkV, before.v - 30);
  EXPECT_EQ(rec->parkH, before.h + 40);
  UnparkWindow(44);
  InitParkTable();
  SetToolkitHooks(saved);
}

TEST_F(WindowClicks, ADragBehindSelectsTheWindowAndStoresTheClick) {
  Open(44, Rect{100, 100, 200, 300});
  Open(27, Rect{300, 300, 400, 500});
  EventRecord e = Press(Point{90, 150});
  // With the button already up, the press cannot turn into a drag. What remains is the selection
  // and the stored click.
  SetMouseState(e.where, false);
  DoDragWindow(&e, 44);
  EXPECT_EQ(FrontWindow(), GetWindowOfNumber(44));
  EXPECT_TRUE(IsReplayPending());
  EXPECT_EQ(TopLeft(44).v, 100) << "not moved";
}

TEST_F(WindowClicks, ADoubleClickInTheTitleRollsTheWindowUpAndBackWithoutMovingIt) {
  Open(44, Rect{100, 100, 200, 300});
  const Point place = TopLeft(44);
  const Point title{90, 150};
  SetMouseState(title, false);
  uint32_t t = 1000;
  // Each press comes one tick after the last, at the same point. Presses 1 and 2 form a double
  // click, which uses them up, so press 3 begins a new pair and only press 4 expands the window
  // again.
  auto press = [&] {
    EventRecord e = Press(title, t++);
    DoDragWindow(&e, 44);
  };
  press();  // the first press: a drag that goes nowhere
  EXPECT_FALSE(IsWindowCollapsed(44));
  press();
  EXPECT_TRUE(IsWindowCollapsed(44));
  EXPECT_EQ(TopLeft(44).v, place.v);
  EXPECT_EQ(TopLeft(44).h, place.h);
  press();  // a third press is no double click
  EXPECT_TRUE(IsWindowCollapsed(44));
  press();
  EXPECT_FALSE(IsWindowCollapsed(44)) << "expanded";
  EXPECT_EQ(TopLeft(44).v, place.v);
  EXPECT_EQ(TopLeft(44).h, place.h);
  const Rect r = GetWindowGlobalRect(44);
  // Expanding must bring back the full height of 100, not just clear the collapsed state.
  EXPECT_EQ(r.bottom - r.top, 100);
}

TEST_F(WindowClicks, AStoredDialogFollowsTheCornerOfAnother) {
  const std::string path = root_ + "align.rsc";
  kvtest::MakeResFile(path, {{FourCC("DLOG"), 4, DlogBytes(Rect{50, 60, 150, 260})},
                             {FourCC("DLOG"), 27, DlogBytes(Rect{10, 10, 40, 90})}});
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0);
  // DLOG 27 takes the top-left corner of DLOG 4 and keeps its own size of 30 by 80: from (50, 60)
  // it reaches to 80 and 140. DLOG 4 is only read.
  AlignStoredDialog(4, 27);
  AlignStoredDialog(4, 999);  // no such record: nothing
  CloseResFile(ref);
  EXPECT_TRUE(Same(StoredDlog(path, 27), Rect{50, 60, 80, 140}));
  EXPECT_TRUE(Same(StoredDlog(path, 4), Rect{50, 60, 150, 260}));
}

TEST_F(WindowClicks, SnappingPutsAPaletteOnTheGrid) {
  Open(11, Rect{103, 205, 203, 305});
  SetPaletteSnapping(true, 8);
  SnapPalettePosition(11, Point{3, 5});
  // Both coordinates end on multiples of 8: 103 goes to 104, which is 13 times 8, and 205 to 208,
  // which is 26 times 8.
  EXPECT_EQ(TopLeft(11).v, 104);
  EXPECT_EQ(TopLeft(11).h, 208);
  SetPaletteSnapping(false, 8);
  EXPECT_FALSE(IsPaletteSnapping());
}

// ---- Resizing ------------------------------------------------------------------------------------

std::vector<std::tuple<int, int, int, int>> gResized;

TEST_F(WindowClicks, TheSizeBoxResizesInWholeRowsAndNotTheTileLists) {
  struct Case {
    int16_t window;
    int16_t header;  // the spreadsheet's header
    int16_t height;  // afterwards (the mouse asks for 237)
    std::vector<std::tuple<int, int, int, int>> resized;  // the lists told (window, item, size)
  };
  // The mouse goes 137 pixels down, so 100 + 137 = 237 is asked for. Rows are 20 high, which
  // leaves 220. Window 86 keeps 16 pixels apart from its rows: 237 - 16 holds 220, and the window
  // becomes 236. Window 87 is rounded to 220 itself, and its list gets 220 - 16 = 204. The list
  // width is 200 - 16 = 184.
  const Case cases[] = {
      {3, 0, 100, {}},
      {4, 0, 100, {}},
      {7, 20, 220, {{7, 2, 184, 220}}},
      {7, 0, 220, {{7, 2, 184, 220}}},
      {86, 0, 236, {{86, 2, 184, 220}}},
      {87, 0, 220, {{87, 1, 184, 204}}},
      {44, 0, 220, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window) + " header " + std::to_string(c.header));
    gResized.clear();
    // Static, so that the hook below can read it without a capture; it takes each case's value
    // anew.
    static int16_t header;
    header = c.header;
    WindowHelperHooks helpers;
    helpers.spreadsheetHeaderHeight = [] { return header; };
    SetWindowHelperHooks(helpers);
    WindowTableHooks table;
    table.resizeItemList = [](int16_t w, int16_t item, int16_t width, int16_t height) {
      gResized.emplace_back(w, item, width, height);
    };
    SetWindowTableHooks(table);
    WindowPtr w = Open(c.window, Rect{100, 100, 200, 300});
    const Point corner{195, 295};
    QueueMouseState(corner, true);
    QueueMouseState(Point{332, 295}, true);
    QueueMouseState(Point{332, 295}, false);
    EventRecord e = Press(corner);
    DoGrowWindow(&e, c.window);
    EXPECT_EQ(w->portRect.bottom - w->portRect.top, c.height);
    EXPECT_EQ(w->portRect.right - w->portRect.left, 200);
    EXPECT_EQ(gResized, c.resized);
    // Windows 3 and 4 do not resize, so mouse states may be left over that would feed the next
    // case's drag.
    ClearQueuedMouseStates();
    DisposeWindow(w);
    gWindowTable[c.window].window = nullptr;
  }
}

// ---- Updates and activations -----------------------------------------------------------------------

bool EmptyUpdate(WindowPtr w) {
  // The update region is copied into a region owned by this function, which has to dispose it. The
  // window's own region is only read, so the check can be repeated.
  RgnHandle r = NewRgn();
  GetWindowUpdateRgn(w, r);
  const bool empty = EmptyRgn(r);
  DisposeRgn(r);
  return empty;
}

bool gRedrawAfterMove = false;

TEST_F(WindowClicks, AMovedWindowIsDrawnAgainWholeWhileThePathDisplayAsksForIt) {
  for (const bool flag : {false, true}) {
    SCOPED_TRACE(flag ? "the flag set" : "the flag clear");
    gRedrawAfterMove = flag;
    WindowClickHooks hooks;
    hooks.pathRedrawAfterMove = [] { return gRedrawAfterMove; };
    SetWindowClickHooks(hooks);
    WindowPtr w = Open(44, Rect{100, 100, 200, 300});
    // A new window still waits for its first drawing. Emptying the update region first makes sure
    // that whatever is found in it later was put there by SaveWindowPosition.
    ValidWindowRect(w, &w->portRect);
    ASSERT_TRUE(EmptyUpdate(w));
    SaveWindowPosition(44);
    EXPECT_EQ(EmptyUpdate(w), !flag);
    if (flag) {
      RgnHandle r = NewRgn();
      GetWindowUpdateRgn(w, r);
      // The box of the region has to cover the full 200 by 100, so an update of only part of the
      // content would fail.
      const Rect box = (**r).rgnBBox;
      EXPECT_EQ(box.right - box.left, 200) << "the whole content";
      EXPECT_EQ(box.bottom - box.top, 100);
      DisposeRgn(r);
    }
    DisposeWindow(w);
    gWindowTable[44].window = nullptr;
    SetWindowClickHooks(WindowClickHooks{});
  }
}

bool Draw(WindowPtr, int16_t n) {
  Note("draw " + std::to_string(n));
  return true;
}

// Window 102's bracket draws its colour swatch once the update has ended: a drawer inside the
// update comes before it, a drawer after the update after it.
TEST_F(WindowClicks, AnUpdateDrawsTheWindowsContentInsideItsBracket) {
  // The swatch hook notes the moment the bracket closes. A drawer noted before it ran inside the
  // update, one noted after it ran when the update was over.
  UpdateBracketHooks brackets;
  brackets.drawColourSwatch = [] { Note("swatch"); };
  SetUpdateBracketHooks(brackets);
  enum Drawer { kNone, kInside, kAfter };
  struct Case {
    int16_t window;  // kNoWindow: a window outside the table
    Drawer drawer;
    bool secondary;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {102, kInside, false, {"draw 102", "swatch"}},
      {102, kAfter, false, {"swatch", "draw 102"}},
      {102, kNone, false, {"swatch"}},
      {44, kInside, false, {"draw 44"}},
      {9, kInside, false, {"draw 9"}},
      {9, kInside, true, {}},  // the window-less secondary instance draws no geometry window
      {9, kAfter, true, {}},
      {9, kNone, false, {}},
      {kNoWindow, kNone, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window) + " drawer " + std::to_string(int(c.drawer)));
    gSeen.clear();
    // Set anew for each case, together with cleared registries, so that neither the mode nor a
    // drawer carries over from the case before.
    SetWindowlessInstance(c.secondary);
    ClearWindowClickRegistries();
    if (c.drawer != kNone) RegisterWindowContentDrawer(c.window, Draw, c.drawer == kAfter);
    const Rect r{100, 100, 200, 300};
    WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01w"), true, documentProc,
                             kFirstWindowOfClass(), true, 0);
    if (c.window != kNoWindow) gWindowTable[c.window].window = w;
    InvalWindowRect(w, &w->portRect);
    DoUpdate(w);
    EXPECT_EQ(gSeen, c.seen);
    // The update region has to be emptied even where nothing was drawn, as for the secondary
    // instance or a window outside the table. Otherwise the same update would be reported again
    // and again.
    EXPECT_TRUE(EmptyUpdate(w)) << "reported once";
    if (c.window != kNoWindow) gWindowTable[c.window].window = nullptr;
    DisposeWindow(w);
  }
  SetWindowlessInstance(false);
}

TEST_F(WindowClicks, AnActivatedWindowDrawsItsSizeBoxOrHighlightsItsList) {
  UpdateBracketHooks brackets;
  brackets.drawGrowIcon = [](int16_t n) { Note("grow " + std::to_string(n)); };
  SetUpdateBracketHooks(brackets);
  WindowClickHooks hooks;
  hooks.textListHighlight = [](int16_t n, bool on) { Note("list " + std::to_string(n) + (on ? " on" : " off")); };
  hooks.tooltipsActivated = [](int16_t n) { Note("tips " + std::to_string(n)); };
  SetWindowClickHooks(hooks);
  struct Case {
    int16_t window;
    std::vector<std::string> seen;
    int16_t lastActivated;
  };
  // The order matters: window 53 comes straight after 44, and the expected 44 shows that
  // activating 53 left the remembered window alone. The tooltips are told in each case, after the
  // size box or the list.
  const Case cases[] = {
      {7, {"grow 7", "tips 7"}, 7},
      {86, {"grow 86", "tips 86"}, 86},
      {44, {"tips 44"}, 44},
      {53, {"list 53 on", "tips 53"}, 44},  // the text lists are not the last-activated window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    gSeen.clear();
    WindowPtr w = Open(c.window, Rect{100, 100, 200, 300});
    DoActivate(w);
    EXPECT_EQ(gSeen, c.seen);
    EXPECT_EQ(LastActivatedWindow(), c.lastActivated);
  }
  // A collapsed list window draws no size box.
  gSeen.clear();
  // Window 7 is still open from the loop, which closes nothing; the fixture disposes the windows
  // at the end.
  SetWindowCollapsed(7, true);
  DrawListGrowIcon(7);
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(WindowClicks, AWindowOutsideTheTableIsNumber374AndRemembered) {
  Open(44, Rect{100, 100, 200, 300});
  const Rect r{300, 100, 400, 300};
  WindowPtr stray = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01w"), true, documentProc,
                               kFirstWindowOfClass(), true, 0);
  struct Case {
    Point where;
    int16_t number;
    WindowPtr remembered;
  };
  // The middle case comes after a hit on the stray window, so its nullptr shows that a hit on a
  // window in the table clears what was remembered. The last point lies on no window and must be
  // reported as the desktop.
  const Case cases[] = {{{350, 200}, kNoWindow, stray}, {{150, 200}, 44, nullptr}, {{600, 900}, kNoWindow, nullptr}};
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so a call that forgot to set the number would fail.
    int16_t n = -1;
    EXPECT_EQ(FindWindowNumber(c.where, &n), c.number == kNoWindow && !c.remembered ? inDesk : inContent);
    EXPECT_EQ(n, c.number);
    EXPECT_EQ(LastWindowOutsideTable(), c.remembered);
  }
  DisposeWindow(stray);
}

// ---- Tracking and small operations ------------------------------------------------------------------

int32_t gKind3Answer = 1;
int32_t gKind3LaterAnswer = 1;  // from the second call on
int gKind3Calls = 0;
// The first call gets one answer and later calls the other, so a test can accept the press and
// then cancel during the move. The call count must be reset before each case.
int32_t Kind3(int32_t, int32_t, void* data, void*) {
  const auto* p = static_cast<const EventKindPoint*>(data);
  Note("3 " + std::to_string(p->h) + "," + std::to_string(p->v));
  return gKind3Calls++ == 0 ? gKind3Answer : gKind3LaterAnswer;
}
int32_t Kind4(int32_t, int32_t, void*, void*) { return Note("4"), 0; }

TEST_F(WindowClicks, TrackContentDragReportsEveryNewPointAndTheRelease) {
  WindowPtr w = Open(9, Rect{100, 100, 300, 400});
  SetPort(w);
  AddEventKindCallback(3, Kind3);
  AddEventKindCallback(4, Kind4);
  struct Case {
    const char* what;
    int32_t answer;
    int32_t laterAnswer;
    std::vector<std::pair<Point, bool>> states;  // global
    bool tracked;
    std::vector<std::string> seen;  // the points local to the window
  };
  const Point start{110, 110};
  // Global points become local ones by subtracting the window's corner of (100, 100), and are
  // noted as h,v: v 120, h 130 gives \"30,20\". A repeated point is not reported again, and the
  // release is reported only if the pointer has moved. A press already released calls no listener.
  const Case cases[] = {
      {"moves", 1, 1, {{start, true}, {{120, 130}, true}, {{125, 140}, true}, {{125, 140}, false}}, true,
       {"3 10,10", "3 30,20", "3 40,25", "4"}},
      {"held still", 1, 1, {{start, true}, {start, true}, {start, false}}, true, {"3 10,10"}},
      {"cancelled", 0, 1, {{start, true}, {{120, 130}, true}, {{120, 130}, false}}, false, {"3 10,10"}},
      // A 0 after a move ends the tracking there: no more points, no release, the program's own.
      {"cancelled while moving", 1, 0,
       {{start, true}, {{120, 130}, true}, {{125, 140}, true}, {{125, 140}, false}}, false,
       {"3 10,10", "3 30,20"}},
      {"already released", 1, 1, {{start, false}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gSeen.clear();
    gKind3Answer = c.answer;
    gKind3LaterAnswer = c.laterAnswer;
    gKind3Calls = 0;
    for (const auto& [p, down] : c.states) QueueMouseState(p, down);
    EventRecord e = Press(start);
    EXPECT_EQ(TrackContentDrag(9, &e), c.tracked);
    EXPECT_EQ(gSeen, c.seen);
    // A cancelled drag stops reading, so its remaining states have to be removed before the next
    // case queues its own.
    ClearQueuedMouseStates();
  }
}

TEST_F(WindowClicks, TheCadPaletteBringsItsPromptForward) {
  struct Case {
    std::vector<int16_t> open;
    int16_t window;  // the one BringPromptForward is called for
    int16_t front;
  };
  // The first two cases open the same windows in different orders and both expect 11, so the
  // choice goes by number and not by stacking: 11 before 99, and 99 before 45. Without any of them
  // window 10 stays in front. Called for window 13, an open prompt stays behind.
  const Case cases[] = {
      {{45, 99, 11}, 10, 11}, {{11, 45, 99}, 10, 11}, {{99, 45}, 10, 99}, {{45}, 10, 45}, {{}, 10, 10}, {{11}, 13, 13},
  };
  for (const Case& c : cases) {
    for (int16_t n : c.open) Open(n, Rect{300, 40, 350, 100});
    Open(c.window, Rect{40, 40, 140, 240});
    BringPromptForward(c.window);
    EXPECT_EQ(FrontWindow(), GetWindowOfNumber(c.front)) << c.window << " with " << c.open.size();
    for (int16_t n : {int16_t(10), int16_t(11), int16_t(13), int16_t(45), int16_t(99)}) {
      if (WindowPtr w = GetWindowOfNumber(n)) DisposeWindow(w);
      gWindowTable[n].window = nullptr;
    }
  }
}

TEST_F(WindowClicks, ClosingTheTransformWindowsLeavesTheOthers) {
  // Window 44 is opened along with the others as the control: it has to survive.
  for (int16_t n : {32, 37, 82, 220, 44}) Open(n);
  CloseTransformWindows();
  for (int16_t n : {32, 37, 82, 220}) EXPECT_FALSE(IsOpen(n)) << n;
  EXPECT_TRUE(IsOpen(44));
}

TEST_F(WindowClicks, AClosingSubToolWindowReleasesItsPaletteItemInToolKind4) {
  static std::vector<std::pair<int16_t, int16_t>> toggled;
  static std::vector<int32_t> redrawn;
  WindowTableHooks t;
  // Every item is reported as on, so whether one is released depends only on the tool kind and on
  // the closing window.
  t.itemOn = [](int16_t, int16_t) { return true; };
  t.toggleItem = [](int16_t w, int16_t item, bool) { toggled.emplace_back(w, item); };
  t.redrawCadPalette = [](int32_t kind) { redrawn.push_back(kind); };
  SetWindowTableHooks(t);
  Open(10);
  struct Case {
    int32_t kind;
    int16_t closing;
    int16_t item;  // released, 0 for none
  };
  // In tool kind 4, closing window 96, 103, 97 or 98 releases item 10, 11, 12 or 13 of window 10.
  // Window 97 closing in another tool kind, or a window that is not one of the four, toggles
  // nothing and redraws nothing.
  const Case cases[] = {{4, 96, 10}, {4, 103, 11}, {4, 97, 12}, {4, 98, 13}, {12, 97, 0}, {4, 44, 0}};
  for (const Case& c : cases) {
    toggled.clear();
    redrawn.clear();
    gPaletteToolKind = c.kind;
    ReleaseToolKind4Item(c.closing);
    using Items = std::vector<std::pair<int16_t, int16_t>>;
    const Items expected = c.item ? Items{{10, c.item}} : Items{};
    EXPECT_EQ(toggled, expected) << c.kind << "/" << c.closing;
    EXPECT_EQ(redrawn, c.item ? std::vector<int32_t>{4} : std::vector<int32_t>{});
  }
}

// Reads from the current port, so the window to be examined must be made current first.
bool IsColour(int16_t h, int16_t v, const RGBColor& want) {
  RGBColor c{};
  GetCPixel(h, v, &c);
  return c.red == want.red && c.green == want.green && c.blue == want.blue;
}

// Window 97's entry n is framed around item n + 21, one pixel to the left, two pixels wide.
TEST_F(WindowClicks, TheChosenConstructionEntryIsFramedInTheSelectionBlue) {
  std::vector<DitlItem> items = kvtest::TestItems(21);
  items.push_back(kvtest::TestItem(userItem, Rect{20, 20, 40, 60}));  // item 22: entry 1
  WindowPtr w = kvtest::OpenTestDialog(97, items);
  ASSERT_NE(w, nullptr);
  SetPort(w);
  EraseRect(&w->portRect);
  FrameConstructionItem(1);
  SetPort(w);
  const RGBColor blue = ZmkColor(12);
  struct Case {
    int16_t h, v;
    bool framed;
  };
  // The item spans h 20 to 60 and v 20 to 40. Moved one pixel left, the frame covers columns 19
  // and 20 on the left, 57 and 58 on the right. Up and down it is not moved: rows 20 and 21 at the
  // top, 38 and 39 at the bottom.
  const Case cases[] = {
      {19, 30, true},  {20, 30, true},  {21, 30, false},  // the left edge, moved one pixel left
      {57, 30, true},  {58, 30, true},  {59, 30, false},  // the right edge
      {40, 20, true},  {40, 21, true},  {40, 22, false},  // the top
      {40, 38, true},  {40, 39, true},  {40, 40, false},  // the bottom
      {40, 30, false}, {18, 30, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsColour(c.h, c.v, blue), c.framed) << c.h << "," << c.v;
  FrameConstructionItem(5);  // no item 26: nothing drawn, nothing fails
}

// The prompt window's OK and Apply (items 2 and 3) follow its four entries: an entity field
// counts when its pick mark is filled or its text names an entity; other fields always count.
TEST_F(WindowClicks, ThePromptsOKItemsNeedEveryEntityFieldFilled) {
  std::vector<DitlItem> items;
  for (int16_t i = 1; i <= 11; ++i) items.push_back(kvtest::TestItem(i == 5 || i == 7 ? editText : userItem));
  ASSERT_NE(kvtest::OpenTestDialog(kPromptWindow, items), nullptr);
  for (int16_t i : {kPromptOKItem, kPromptApplyItem}) TKInitButton(true, kPromptWindow, i, 0);
  for (int16_t i : {int16_t(5), int16_t(7)}) TKInitEditText(true, kPromptWindow, i, 0, kTKCheckNone, 0);
  struct Case {
    const char* what;
    int32_t state;        // the palette tool state
    int32_t formats[2];   // entries 0 and 1
    uint8_t marks[2];     // their pick marks (label items 4 and 6) filled
    bool enabled;
  };
  // With a tool state set, each entity field needs its own mark: one of two is not enough, and a
  // number field needs none. At rest the items are enabled even though neither entity field is
  // filled.
  const Case cases[] = {
      {"two number fields", 16, {kPromptFormatNumber, kPromptFormatNumber}, {0, 0}, true},
      {"an entity field not picked", 16, {kPromptFormatGeo, kPromptFormatNumber}, {0, 0}, false},
      {"an entity field picked", 16, {kPromptFormatGeo, kPromptFormatNumber}, {1, 0}, true},
      {"two entity fields, one picked", 16, {kPromptFormatGeo, kPromptFormatGeo}, {0, 1}, false},
      {"both picked", 16, {kPromptFormatGeo, kPromptFormatGeo}, {1, 1}, true},
      {"no tool state", kPromptToolResting, {kPromptFormatGeo, kPromptFormatGeo}, {0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gPaletteToolState = c.state;
    PromptRecord& rec = CurrentPromptRecord();
    rec = EmptyPromptRecord();
    for (int n = 0; n < 2; ++n) {
      rec.entries[n].format = c.formats[n];
      rec.marks[n] = PromptPickMark{c.marks[n], PromptLabelItem(n)};
    }
    // OK starts in the opposite of the expected state, so the update has to change it; doing
    // nothing would fail.
    TKEnableItem(kPromptWindow, kPromptOKItem, !c.enabled);
    UpdatePromptOKItems();
    EXPECT_EQ(TKIsItemEnabled(kPromptWindow, kPromptOKItem), c.enabled);
    EXPECT_EQ(TKIsItemEnabled(kPromptWindow, kPromptApplyItem), c.enabled);
  }
  // The prompt record and its marks are shared program state, so they are emptied for the tests
  // that follow.
  CurrentPromptRecord() = EmptyPromptRecord();
}

// ---- The tile lists --------------------------------------------------------------------------------

TEST_F(WindowClicks, AClickOnAToolRowSelectsItsTool) {
  WireWindowClicks();
  OpServiceHooks tools;
  tools.getToolStatus = [](int32_t tool) { return tool == 3 ? 0 : 2; };  // slot 3 empty
  SetOpServiceHooks(tools);
  std::vector<DitlItem> items = kvtest::TestItems(2);
  for (int16_t row = 0; row < 4; ++row)
    items.push_back(kvtest::TestItem(userItem, Rect{int16_t(20 + 34 * row), 0, int16_t(54 + 34 * row), 60}));
  WindowPtr w = kvtest::OpenTestDialog(4, items, Rect{100, 100, 260, 160});
  ASSERT_NE(w, nullptr);
  TileList& l = GetTileList(4);
  l.window = 4;
  // Items 3 to 6 are the four rows on view. With the first visible entry at 1, row 0 shows tool 1
  // and row 3 shows tool 4.
  l.firstItem = 3;
  l.lastItem = 6;
  l.pageSize = 4;
  l.firstVisible = 1;
  l.count = 999;
  // A point 10 pixels into a row. The dialog's content starts at v 100 and the first row 20 below
  // that, each row being 34 high: row 0 is pressed at v 130 and row 3 at 232.
  auto rowPoint = [](int16_t row) { return Point{int16_t(100 + 20 + 34 * row + 10), 130}; };
  auto selected = [&](int16_t index) { return (GetTileFlags(l, index) & kTileSelected) != 0; };
  struct Case {
    int16_t row;
    EventModifiers modifiers;
    std::vector<int16_t> selected;  // of tools 1 to 4
  };
  // The cases build on one another. The second leaves tool 2 as the anchor, so the shift click on
  // row 3 selects 2 to 4, with empty slot 3 in between. A plain click on that slot's row then
  // clears the selection.
  const Case cases[] = {
      {0, 0, {1}},
      {1, 0, {2}},
      {3, shiftKey, {2, 3, 4}},  // the primary modifier extends from the anchor; 3 is an empty slot
      {2, 0, {}},                // an empty row: nothing stays selected
      {0, 0, {1}},
  };
  // Every click tells selection row 1, with the tool list's number 0.
  static int32_t rowOneCalls, rowOneData;
  // The procedure captures nothing and reaches these as statics, so they are set here and not only
  // where they are declared.
  rowOneCalls = 0;
  rowOneData = -1;
  static const SelectionProc rowOne = [](void* data, int32_t) {
    ++rowOneCalls;
    rowOneData = data ? *static_cast<const int32_t*>(data) : -1;
  };
  ASSERT_EQ(qv_SetSelectionCallBack(1, rowOne), 0);
  uint32_t t = 5000;
  int32_t clicks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The presses are 100 ticks apart, so that two in a row are not taken for a double click.
    EventRecord e = Press(rowPoint(c.row), t += 100, c.modifiers);
    DoContentClick(&e, 4);
    std::vector<int16_t> now;
    for (int16_t i = 1; i <= 4; ++i)
      if (selected(i)) now.push_back(i);
    EXPECT_EQ(now, c.selected);
    EXPECT_EQ(gFrontWorkWindow, 4);
    // Exactly one call for each click, including the one on the empty row, where the selection
    // only becomes empty.
    EXPECT_EQ(rowOneCalls, ++clicks);
    EXPECT_EQ(rowOneData, 0);
  }
  // The counters belong to this test, so its procedure is taken out of the row again before later
  // tests make selections.
  qv_ClearSelectionCallBack(1, rowOne);
}

}  // namespace
