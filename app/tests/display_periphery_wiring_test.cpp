#include "app/display_periphery_wiring.h"

#include <gtest/gtest.h>

#include "app/cam_palette.h"
#include "app/event_pending.h"
#include "app/globals.h"
#include "app/window_helpers.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/resource_records.h"
#include "app/tests/shell_window_fixture.h"
#include "app/startup_hooks.h"
#include "app/tile_drawing.h"
#include "app/tile_lists.h"
#include "app/utility_windows.h"
#include "document/op_kinds.h"
#include "document/proc_group_queue.h"
#include "document/processes.h"
#include "services/user_abort.h"
#include "document/undo/undo_seams.h"
#include "services/plugin_registries.h"
#include "services/usage_stats.h"
#include "display/geowindow/exploded_view.h"
#include "display/geowindow/plugin_drawing.h"
#include "services/res_access.h"
#include "toolpaths/lathe/vbat_vectors.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void Recorder() {}

TEST(DisplayPeripheryWiring, NamedCallbackQuestionsReachTheRegistry) {
  const UsageStatsHooks savedUsage = GetUsageStatsHooks();
  const EventPendingHooks savedEvents = GetEventPendingHooks();
  ResetPluginRegistries();
  static std::vector<std::string> idled;
  idled.clear();
  EventPendingHooks before = GetEventPendingHooks();
  before.idleStep = [](const char* name) { idled.push_back(name); };
  ClearNamedHandlers();  // only the handlers this test wires
  SetEventPendingHooks(before);
  WireDisplayPeriphery();
  WireDisplayPeriphery();  // twice: one free-hand step in front of the others
  // The free-hand drag takes its idle step (nothing selected: no drag); others pass on.
  RunIdleStep("FreehandCSIdle");
  RunIdleStep("AutoSaveTick");
  EXPECT_EQ(idled, std::vector<std::string>{"AutoSaveTick"});
  EXPECT_FALSE(HasNamedCallback("QVUserStats"));
  ASSERT_EQ(qv_AddNamedCallback("QVUserStats", Recorder), 0);
  EXPECT_TRUE(HasNamedCallback("QVUserStats"));
  EXPECT_FALSE(HasNamedCallback("qvuserstats"));
  void* proc = nullptr;
  ASSERT_NE(GetUsageStatsHooks().getNamedCallback, nullptr);
  EXPECT_EQ(GetUsageStatsHooks().getNamedCallback("QVUserStats", &proc), 0);
  EXPECT_EQ(proc, reinterpret_cast<void*>(&Recorder));
  proc = nullptr;
  EXPECT_NE(GetUsageStatsHooks().getNamedCallback("Other", &proc), 0);
  EXPECT_EQ(proc, nullptr);
  ASSERT_EQ(qv_RemoveNamedCallback("QVUserStats"), 0);
  EXPECT_FALSE(HasNamedCallback("QVUserStats"));
  ResetPluginRegistries();
  // The shutdown step releases the font dialog module (none loaded here: nothing to do).
  EXPECT_TRUE(IsAppStepRegistered("UnloadFontDialogModule"));
  EXPECT_TRUE(RunAppStep("UnloadFontDialogModule", false));
  UnregisterAppStep("UnloadFontDialogModule");
  EXPECT_EQ(GetVBATDrawHooks().drawLine3d, &qv_DrawLine3d);
  EXPECT_NE(GetVBATDrawHooks().drawArc3d, nullptr);
  EXPECT_NE(GetUtilityWindowHooks().drawCSWGLabel, nullptr);
  SetUtilityWindowHooks(UtilityWindowHooks{});
  SetVBATDrawHooks(VBATDrawHooks{});
  SetUsageStatsHooks(savedUsage);
  SetEventPendingHooks(savedEvents);
}

TEST(DisplayPeripheryWiring, TheKeyModeQuestionsOfTheEventLoopReachTheExplodedView) {
  const EventPendingHooks savedEvents = GetEventPendingHooks();
  SetEventPendingHooks(EventPendingHooks{});
  WireDisplayPeriphery();
  ASSERT_NE(GetEventPendingHooks().handleGeoKeyMode, nullptr);
  ASSERT_NE(GetEventPendingHooks().geoKeyModeIdle, nullptr);
  EXPECT_EQ(GetEventPendingHooks().isKeyModeActive, &IsKeyModeActive);
  // No part is open: W does not start the mode and the key goes on through the dispatcher.
  ASSERT_LT(refnums.docRefNum, 1);
  EventRecord w{};
  w.what = keyDown;
  w.message = 'w';
  EXPECT_FALSE(HandleGeoKeyMode(&w));
  EXPECT_FALSE(HandleGeoKeyMode(nullptr));
  EXPECT_FALSE(GeoKeyModeActive());
  EXPECT_FALSE(GeoKeyModeIdle()) << "the idle pass goes on as usual";
  SetExplodedViewHooks(ExplodedViewHooks{});
  SetUtilityWindowHooks(UtilityWindowHooks{});
  SetVBATDrawHooks(VBATDrawHooks{});
  UnregisterAppStep("UnloadFontDialogModule");
  SetEventPendingHooks(savedEvents);
}

TEST(DisplayPeripheryWiring, AUserStopEmptiesTheQueueOfGroupsWaitingForTheirModifiers) {
  const StopPollHooks savedStop = GetStopPollHooks();
  const UsageStatsHooks savedUsage = GetUsageStatsHooks();
  const EventPendingHooks savedEvents = GetEventPendingHooks();
  WireDisplayPeriphery();
  ProcGroupQueueHooks queue;
  queue.selectedOpCount = [](int32_t* n) {
    *n = 1;
    return 0;
  };
  SetProcGroupQueueHooks(queue);
  ResetProcGroupQueue();
  ASSERT_EQ(QueueProcGroup(4), 0);
  ASSERT_EQ(QueueProcGroup(5), 0);
  // Command-period: a stop of kind 0 empties the queue; other kinds and other keys do not.
  struct Case {
    char key;
    EventModifiers modifiers;
    int16_t kind;
    bool stop;
    int32_t left;
  } cases[] = {{'.', 0, 0, false, 2}, {'.', cmdKey, 7, true, 2}, {'.', cmdKey, 0, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << c.modifiers << " " << c.kind);
    FlushEvents(everyEvent, 0);
    ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t(uint8_t(c.key)) | (0x2F << 8), 1, Point{0, 0}, c.modifiers}), noErr);
    EXPECT_EQ(CheckUserAbort(c.kind), c.stop);
    EXPECT_EQ(GetProcGroupCount(), c.left);
  }
  FlushEvents(everyEvent, 0);
  ResetProcGroupQueue();
  SetProcGroupQueueHooks(ProcGroupQueueHooks{});
  SetStopPollHooks(savedStop);
  SetUsageStatsHooks(savedUsage);
  SetEventPendingHooks(savedEvents);
  SetExplodedViewHooks(ExplodedViewHooks{});
  SetUtilityWindowHooks(UtilityWindowHooks{});
  SetVBATDrawHooks(VBATDrawHooks{});
  UnregisterAppStep("UnloadFontDialogModule");
}

}  // namespace

namespace {

std::vector<std::string> gOther;

class DisplayPeripheryTiles : public shelltest::ShellWindowTest {};

TEST_F(DisplayPeripheryTiles, UndoRefreshesOfTilesReachTheTileDrawingAndOthersPassOn) {
  const UndoRefreshHooks saved = GetUndoRefreshHooks();
  UndoRefreshHooks other;
  other.refresh = [](const char* name, int32_t, int32_t) { gOther.push_back(name); };
  SetUndoRefreshHooks(other);
  // The selection buttons answer this name themselves once a test before has wired them; here it
  // stands for a refresh the tile drawing does not own.
  SetUndoRefreshHandler("UpdateDeleteButton", nullptr);
  gOther.clear();
  WireDisplayPeriphery();
  WireDisplayPeriphery();  // twice: still one tile refresh in front of the other
  WindowPtr w = OpenDialog(3, 8, Rect{100, 100, 300, 300});
  kvtest::SetTestItemRect(3, 4, Rect{53, 0, 85, 60});
  SetEmptyRgn(w->updateRgn);
  UndoRefresh("InvalTileRect", 3, 4);
  const Rect item{153, 100, 185, 160};
  EXPECT_TRUE(EqualRect(&(**w->updateRgn).rgnBBox, &item));
  UndoRefresh("UpdateDeleteButton", 0, 0);
  EXPECT_EQ(gOther, std::vector<std::string>{"UpdateDeleteButton"});
  // The tile lists' neighbour hook now draws the edge tiles.
  ASSERT_NE(GetTileListHooks().drawTileListNeighbours, nullptr);
  TileList& l = GetTileList(3);
  l.firstVisible = 5;
  l.pageSize = 3;
  EXPECT_EQ(GetTileListHooks().drawTileListNeighbours(3), 8);
  // An operation's tile: its item when it shows (tile 6 is item 4), nothing for one far away.
  l.firstItem = 3;
  l.lastItem = 5;
  SetEmptyRgn(w->updateRgn);
  ASSERT_NE(GetOpKindHooks().invalOpTile, nullptr);
  GetOpKindHooks().invalOpTile(20);
  EXPECT_TRUE(EmptyRgn(w->updateRgn));
  GetOpKindHooks().invalOpTile(6);
  EXPECT_TRUE(EqualRect(&(**w->updateRgn).rgnBBox, &item));
  SetOpKindHooks(OpKindHooks{});
  SetUndoRefreshHooks(saved);
}

// A kind tile of the CAM palette (window 13, tile 2 as item 4) dragged onto the second visible
// process tile (item 4 of window 5, process 6 when the list starts at 5): the palette is told
// process 6, not an insertion.
Point gRelease{};
void ReleaseAtOnce(bool) { SetMouseState(gRelease, false); }

// The process list (window 5, open) showing processes 3 and 4 in its two rows.
TileList& ShowProcessesThreeAndFour() {
  TileList& processes = GetTileList(5);
  processes.firstVisible = 5;
  processes.pageSize = 2;
  processes.firstItem = 3;
  processes.lastItem = 4;
  kvtest::SetTestItemRect(5, 3, Rect{19, 0, 51, 60});
  kvtest::SetTestItemRect(5, 4, Rect{53, 0, 85, 60});
  return processes;
}

// Presses on the CAM palette's tile of kind 4 (window 13), releases the button at the global
// point and answers what the palette's tile drag gives for kind 2.
int16_t DragKindTileReleasedAt(Point release, bool* insert) {
  gRelease = release;
  SetEventSourcePump(ReleaseAtOnce);
  const Rect from = GetItemGlobalRect(13, 4);
  EventRecord press{};
  press.what = mouseDown;
  press.where = Point{int16_t(from.top + 5), int16_t(from.left + 5)};
  SetMouseState(press.where, true);
  return GetCAMPaletteHooks().trackTileDrag(2, &press, insert);
}

TEST_F(DisplayPeripheryTiles, AKindTileDraggedFromTheCAMPaletteLandsOnTheProcessUnderTheRelease) {
  WireDisplayPeriphery();
  ASSERT_NE(GetCAMPaletteHooks().trackTileDrag, nullptr);
  OpenDialog(13, 8, Rect{100, 100, 300, 200});
  kvtest::SetTestItemRect(13, 4, Rect{40, 0, 72, 60});
  OpenDialog(5, 8, Rect{100, 300, 300, 400});
  ShowProcessesThreeAndFour();
  const Rect onto = GetItemGlobalRect(5, 4);
  bool insert = true;
  SetProcessFlag(2, 0);
  const Point centre{int16_t((onto.top + onto.bottom) / 2), int16_t((onto.left + onto.right) / 2)};
  EXPECT_EQ(DragKindTileReleasedAt(centre, &insert), 6);
  EXPECT_FALSE(insert);
  // The palette's tile 2 is not process 2: the drag leaves the process's selection byte alone.
  EXPECT_EQ(GetProcessFlag(2), 0);
  SetEventSourcePump(nullptr);
  SetMouseState(Point{0, 0}, false);
  SetCAMPaletteHooks(CAMPaletteHooks{});
}

// The same drag released in the gap between the two process tiles (row region 2 of table B,
// rows 51 and 52 of window 5): the palette is told to insert before process 6, and the gap's
// highlight is gone again.
TEST_F(DisplayPeripheryTiles, AKindTileReleasedBetweenTwoProcessesIsInsertedBeforeTheLowerOne) {
  RgnHandle strip = NewRgn();
  SetRectRgn(strip, 0, 6, 60, 8);
  SetTileShapes(nullptr, strip);
  DisposeRgn(strip);
  BuildTileRegionsB(true);
  WireDisplayPeriphery();
  OpenDialog(13, 8, Rect{100, 100, 300, 200});
  kvtest::SetTestItemRect(13, 4, Rect{40, 0, 72, 60});
  WindowPtr w = OpenDialog(5, 8, Rect{100, 300, 300, 400});
  TileList& processes = ShowProcessesThreeAndFour();
  processes.dropRegions = 3;
  bool insert = false;
  EXPECT_EQ(DragKindTileReleasedAt(Point{int16_t(100 + 52), int16_t(300 + 30)}, &insert), 6);
  EXPECT_TRUE(insert);
  EXPECT_EQ(processes.hoveredRegion, -1);
  SetPort(w);
  RGBColor c{};
  GetCPixel(30, 52, &c);
  EXPECT_NE(c.blue >> 8, 0xFF) << "no region stays blue";
  SetEventSourcePump(nullptr);
  SetMouseState(Point{0, 0}, false);
  SetCAMPaletteHooks(CAMPaletteHooks{});
  SetTileShapes(nullptr, nullptr);
  BuildTileRegionsB(true);
}

}  // namespace

namespace {

class ExplodedViewKeyboard : public shelltest::ShellWindowTest {
 protected:
  // A dialog of the number in front, with a static text and an edit field.
  static DialogPtr OpenDialog(int16_t number) {
    DitlRecord rec;
    DitlItem label;
    label.rect = RecRect{10, 10, 30, 100};
    label.kind = statText;
    label.data = "Name";
    DitlItem edit;
    edit.rect = RecRect{40, 10, 60, 100};
    edit.kind = editText;
    rec.items = {label, edit};
    const std::vector<uint8_t> bytes = EncodeDitl(rec);
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    const Rect r{100, 100, 200, 300};
    DialogPtr d = NewDialog(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01" "d"), true, dBoxProc,
                            kFirstWindowOfClass(), false, 0, h);
    gWindowTable[number].window = d;
    return d;
  }
};

// E and W go to the exploded view unless the front window (other than the geometry window and
// the palettes) is a dialog typing into an edit field.
TEST_F(ExplodedViewKeyboard, ADialogWithACurrentEditFieldKeepsTheKeysForTyping) {
  EXPECT_TRUE(ExplodedViewKeyboardForGeoWindow()) << "no window at all";
  Open(9);
  EXPECT_TRUE(ExplodedViewKeyboardForGeoWindow()) << "the geometry window alone";
  DialogPtr d = OpenDialog(60);
  ASSERT_NE(d, nullptr);
  SelectDialogItemText(d, 2, 0, 0);
  int16_t item = 0, a = 0, b = 0;
  GetDialogItemSelection(d, &item, &a, &b);
  ASSERT_EQ(item, 2);
  EXPECT_FALSE(ExplodedViewKeyboardForGeoWindow());
  Open(3);  // a palette in front changes nothing
  EXPECT_FALSE(ExplodedViewKeyboardForGeoWindow());
  Open(121);  // the display toolbar in front takes the keys for the geometry window
  EXPECT_TRUE(ExplodedViewKeyboardForGeoWindow());
  Open(45);  // a plain window: no text item
  EXPECT_TRUE(ExplodedViewKeyboardForGeoWindow());
  SelectWindow(d);
  EXPECT_FALSE(ExplodedViewKeyboardForGeoWindow());
  HideWindow(d);
  EXPECT_TRUE(ExplodedViewKeyboardForGeoWindow()) << "a hidden dialog does not count";
  // Through the event: a key of a typing dialog never starts the mode (no part is open here,
  // so the wired hook is what would stop it first only when it answers false).
  ShowWindow(d);
  SelectWindow(d);
  const EventPendingHooks savedEvents = GetEventPendingHooks();
  WireDisplayPeriphery();
  ExplodedViewHooks hooks;
  static int entered = 0;
  entered = 0;
  hooks.partOpen = [] {
    ++entered;
    return false;
  };
  hooks.keyboardForGeoWindow = ExplodedViewKeyboardForGeoWindow;
  SetExplodedViewHooks(hooks);
  EventRecord e{};
  e.what = keyDown;
  e.message = 'e';
  EXPECT_FALSE(ExplodedViewHandleEvent(e));
  EXPECT_EQ(entered, 0) << "the typing dialog keeps E";
  HideWindow(d);
  EXPECT_FALSE(ExplodedViewHandleEvent(e));
  EXPECT_EQ(entered, 1) << "now E asks to start the mode";
  SetExplodedViewHooks(ExplodedViewHooks{});
  SetUtilityWindowHooks(UtilityWindowHooks{});
  SetVBATDrawHooks(VBATDrawHooks{});
  UnregisterAppStep("UnloadFontDialogModule");
  SetEventPendingHooks(savedEvents);
  gWindowTable[60].window = nullptr;
  DisposeDialog(d);
}

}  // namespace
