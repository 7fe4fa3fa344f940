// The toolbox event hook by kind, the off-screen ports, the globals block and the pictures.
#include "app/toolbox_setup.h"

#include "app/globals.h"
#include "app/offscreen_ports.h"
#include "app_test_support.h"
#include "platform/controls.h"
#include "toolkit/draw/control_def_proc.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace apptest {
namespace {

std::vector<EventKind> gDispatched;
std::vector<std::pair<int16_t, int16_t>> gRegistryStates;
int gFramed = 0;
int16_t gFrontWork = kNoWindow;

// Key events reach the keyboard commands: what the dispatcher hands on is seen there.
bool Dispatch(EventRecord* e) {
  gDispatched.push_back(e->what);
  return false;
}
void RegistryState(int16_t w, int16_t s) { gRegistryStates.push_back({w, s}); }
void Frame(bool) { ++gFramed; }
int16_t FrontWork() { return gFrontWork; }
bool GeoWorldExists() { return true; }

// A modal loop of the toolbox running while the windows are rebuilt for the new screen.
bool EventDuringRebuild() {
  EventRecord e{};
  e.what = keyDown;
  ToolboxEventHook(0, &e);
  return true;
}

class ToolboxHookTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    gDispatched.clear();
    gRegistryStates.clear();
    gFramed = 0;
    gFrontWork = kNoWindow;
    PendingCallHooks hooks;
    hooks.setRegistryState = RegistryState;
    hooks.frameActivePalette = Frame;
    hooks.getFrontWorkWindow = FrontWork;
    SetPendingCallHooks(hooks);
    EventPendingHooks eventHooks;
    eventHooks.doKeyDown = Dispatch;
    SetEventPendingHooks(eventHooks);
    InitMemory();
  }
};

TEST_F(ToolboxHookTest, KindZeroDispatchesUnlessTheDisplayChanges) {
  EventRecord e{};
  e.what = keyDown;
  EXPECT_EQ(ToolboxEventHook(0, &e), 0);
  EXPECT_EQ(gDispatched, (std::vector<EventKind>{keyDown}));

  // During a display change the event is dropped.
  PendingCallHooks hooks = GetPendingCallHooks();
  hooks.geoOffscreenWorldExists = GeoWorldExists;
  SetPendingCallHooks(hooks);
  RegisterAppStep("RebuildShellWindows", EventDuringRebuild);
  gDispatched.clear();
  ToolboxEventHook(1, &e);
  EXPECT_TRUE(gDispatched.empty());
  EXPECT_FALSE(IsDisplayChanging());
  // Afterwards events are dispatched again.
  ToolboxEventHook(0, &e);
  EXPECT_EQ(gDispatched.size(), 1u);
}

TEST_F(ToolboxHookTest, DisplayChangeWithoutGeometryWorldDoesNothing) {
  RegisterAppStep("RebuildShellWindows", EventDuringRebuild);
  SetAppStepObserver(RecordStep);
  EventRecord e{};
  ToolboxEventHook(1, &e);
  EXPECT_TRUE(Steps().empty());
  EXPECT_TRUE(gDispatched.empty());
}

TEST_F(ToolboxHookTest, DisplayChangeBringsTheWorkWindowBackOnlyWhenItIsVisible) {
  PendingCallHooks hooks = GetPendingCallHooks();
  hooks.geoOffscreenWorldExists = GeoWorldExists;
  SetPendingCallHooks(hooks);
  const Rect r1{40, 10, 200, 300};
  const Rect r2{60, 30, 220, 320};
  WindowPtr work = NewCWindow(WindowStorageOf(5), &r1, reinterpret_cast<ConstStr255Param>("\x04work"), true, documentProc,
                              kFirstWindowOfClass(), false, 0);
  WindowPtr other = NewCWindow(WindowStorageOf(6), &r2, reinterpret_cast<ConstStr255Param>("\x05other"), true, documentProc,
                               kFirstWindowOfClass(), false, 0);
  ASSERT_NE(work, nullptr);
  ASSERT_NE(other, nullptr);
  gWindowTable[5].window = work;
  gWindowTable[6].window = other;
  ASSERT_EQ(FrontWindow(), other);

  for (bool visible : {true, false}) {
    SCOPED_TRACE(visible);
    SelectWindow(other);
    ShowHide(work, visible);
    gFrontWorkWindow = 5;
    gFrontWork = 6;  // the rebuild makes window 6 the front work window
    RegisterAppStep("RebuildShellWindows", [] {
      gFrontWorkWindow = gFrontWork;
      return true;
    });
    ToolboxEventHook(1, nullptr);
    EXPECT_EQ(gFrontWorkWindow, visible ? 5 : 6);
    EXPECT_EQ(FrontWindow() == work, visible);
  }
}

// The prompt palettes hang below palettes a display change rebuilds: they close before the
// first rebuilding step and come back after the last re-placing one.
TEST_F(ToolboxHookTest, DisplayChangeClosesThePromptPalettesFirstAndReopensThemLast) {
  PendingCallHooks hooks = GetPendingCallHooks();
  hooks.geoOffscreenWorldExists = GeoWorldExists;
  SetPendingCallHooks(hooks);
  Steps().clear();
  SetAppStepObserver(RecordStep);
  ToolboxEventHook(1, nullptr);
  SetAppStepObserver(nullptr);
  ASSERT_GE(Steps().size(), 3u);
  EXPECT_EQ(Steps().front(), "ClosePromptPalettes");
  EXPECT_EQ(Steps().back(), "ReopenPromptPalettes");
  EXPECT_LT(StepIndex("ClosePromptPalettes"), StepIndex("RebuildShellWindows"));
  EXPECT_GT(StepIndex("ReopenPromptPalettes"), StepIndex("RelayoutRegisteredWindows"));
}

TEST_F(ToolboxHookTest, KindNineMarksTheWindowAndUpdatesTheFrontWorkWindow) {
  const Rect r{40, 10, 200, 300};
  WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<ConstStr255Param>("\x01w"), false, documentProc, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(w, nullptr);
  ZMKXSetWindowNumber(w, 17);
  gFrontWork = 17;
  gFrontWorkWindow = kNoWindow;

  EventRecord e{};
  e.message = reinterpret_cast<intptr_t>(w);
  e.modifiers = shiftKey;
  ToolboxEventHook(9, &e);
  // Any modifier: nothing at all, not even the front-window update.
  EXPECT_TRUE(gRegistryStates.empty());
  EXPECT_EQ(gFrontWorkWindow, kNoWindow);
  EXPECT_EQ(gFramed, 0);

  e.modifiers = 0;
  ToolboxEventHook(9, &e);
  EXPECT_EQ(gRegistryStates, (std::vector<std::pair<int16_t, int16_t>>{{17, 1}}));
  EXPECT_EQ(gFrontWorkWindow, 17);
  EXPECT_EQ(gFramed, 1);
  DisposeWindow(w);
}

TEST_F(ToolboxHookTest, KindThreeFramesThePaletteOnlyForAWorkWindow) {
  gFrontWork = kNoWindow;
  ToolboxEventHook(3, nullptr);
  EXPECT_EQ(gFramed, 0);
  gFrontWork = 9;
  ToolboxEventHook(3, nullptr);
  EXPECT_EQ(gFrontWorkWindow, 9);
  EXPECT_EQ(gFramed, 1);
}

TEST_F(ToolboxHookTest, KindSevenWritesTheVersionTextIntoTheBuffer) {
  EventRecord e{};
  e.message = 0;
  EXPECT_EQ(ToolboxEventHook(7, &e), 0);  // a null buffer: nothing, and no crash

  char buffer[256];
  std::memset(buffer, 'x', sizeof buffer);
  e.message = reinterpret_cast<intptr_t>(buffer);
  ToolboxEventHook(7, &e);
  const std::string text = buffer;
  EXPECT_EQ(text.rfind("Korvanex Version ", 0), 0u) << text;
  EXPECT_NE(text.find(" 64 Bit"), std::string::npos) << text;

  // Through the window layer's request, as a caller asks for it.
  ZMKXSetEventHook(7, ToolboxEventHook, nullptr);
  char asked[256] = {};
  ZMKXRequestVersionText(asked);
  EXPECT_EQ(std::string(asked), text);
}

TEST_F(ToolboxHookTest, KindFourRedrawsTheViewBarPicturesThenTheBar) {
  SetAppStepObserver(RecordStep);
  ToolboxEventHook(4, nullptr);
  EXPECT_EQ(Steps(), (std::vector<std::string>{"RedrawViewBarPictures", "DrawViewBar"}));
  Steps().clear();
  ToolboxEventHook(5, nullptr);  // not one of ours
  EXPECT_TRUE(Steps().empty());
}

TEST_F(ToolboxHookTest, ModalFilterLeavesEventsToTheDialogHeadless) {
  EventRecord e{};
  e.what = mouseDown;
  EXPECT_FALSE(ModalFilter(nullptr, &e));
  EXPECT_EQ(e.what, mouseDown);  // not native: no drag handling
}

TEST_F(ToolboxHookTest, DisposeOffscreenFreesEitherKindAndNeverLeavesAFreedPortCurrent) {
  const Rect r{0, 0, 16, 24};
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "black-and-white");
    OffscreenPortRec rec{};
    ASSERT_EQ(OpenOffscreenPort(&rec, &r, colour, false, true), noErr);
    ASSERT_NE(rec.port, nullptr);
    EXPECT_EQ(IsColorPort(rec.port), colour);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(rec.port);
    DisposeOffscreen(&rec);  // the sanitizer's leak check sees pixels or bitmap left behind
    EXPECT_EQ(rec.port, nullptr);
    EXPECT_EQ(GetQDPort(), LMGetWMgrPort());
    SetPort(saved);
    DisposeOffscreen(&rec);  // a closed record stays closed
    EXPECT_EQ(rec.port, nullptr);
  }
  DisposeOffscreen(nullptr);

  // A port that is not current is freed and the current one stays.
  OffscreenPortRec rec{};
  ASSERT_EQ(OpenOffscreenPort(&rec, &r, true, false, false), noErr);
  GrafPtr before = nullptr;
  GetPort(&before);
  CloseOffscreenPort(&rec);
  EXPECT_EQ(rec.port, nullptr);
  GrafPtr after = nullptr;
  GetPort(&after);
  EXPECT_EQ(after, before);
}

TEST_F(ToolboxHookTest, OffscreenPortsOpenCloseAndReopen) {
  OffscreenPortRec rec{};
  const Rect r{0, 0, 20, 30};
  ASSERT_EQ(OpenOffscreenPort(&rec, &r, true, true, true), noErr);
  ASSERT_NE(rec.port, nullptr);
  EXPECT_TRUE(rec.colour);
  EXPECT_EQ((*GetPortPixMap(rec.port))->pixelSize, 8);
  Rect clip = (*rec.port->clipRgn)->rgnBBox;
  EXPECT_EQ(clip.bottom, 20);
  EXPECT_EQ(clip.right, 30);

  ASSERT_EQ(OpenOffscreenPort(&rec, &r, false, false, false), noErr);  // reopens as black-and-white
  EXPECT_FALSE(IsColorPort(rec.port));
  CloseOffscreenPort(&rec);
  EXPECT_EQ(rec.port, nullptr);
  CloseOffscreenPort(&rec);  // closing a closed record does nothing

  const Rect empty{0, 0, 0, 0};
  EXPECT_NE(OpenOffscreenPort(&rec, &empty, true, true, false), noErr);
  EXPECT_EQ(rec.port, nullptr);
}

TEST_F(ToolboxHookTest, GlobalsAndPicturesArePublished) {
  // The program's file holds picture 2005 only; the others stay null.
  const Rect frame{0, 0, 4, 6};
  std::vector<uint32_t> pixels(24, 0x00FF0000);
  PicHandle pic = NewPictureFromPixels(&frame, 32, pixels.data(), 6 * 4, false);
  ASSERT_NE(pic, nullptr);
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*pic),
                             reinterpret_cast<uint8_t*>(*pic) + GetHandleSize(Handle(pic)));
  KillPicture(pic);
  // The installed file carries an empty 'GLOB' 0 that takes the address.
  MakeResFile(program_ + kProgramResourceFileName,
              {{FourCC("PICT"), 2005, bytes}, {FourCC("GLOB"), 0, std::vector<uint8_t>(8, 0)}});
  refnums.appRefNum = OpenProgramResourceFile();
  ASSERT_GT(refnums.appRefNum, 0);

  PublishGlobalsAndPictures();
  Handle glob = GetResource(FourCC("GLOB"), 0);
  ASSERT_NE(glob, nullptr);
  uint64_t address = 0;
  std::memcpy(&address, *glob, 8);
  EXPECT_EQ(address, uint64_t(reinterpret_cast<uintptr_t>(&gTKGlobals)));
  const TKGlobalsBlock block = gTKGlobals;  // the packed fields, read by copy
  const uint64_t pictures[4] = {block.pictures[0], block.pictures[1], block.pictures[2],
                                block.pictures[3]};
  EXPECT_EQ(pictures[0], 0u);
  EXPECT_NE(pictures[1], 0u);
  EXPECT_EQ(pictures[2], 0u);
  ASSERT_NE(gPaletteOffscreenPorts[44].port, nullptr);
  // The block names the glyph port itself: the control definition copies from it.
  EXPECT_EQ(pictures[1], uint64_t(reinterpret_cast<uintptr_t>(gPaletteOffscreenPorts[44].port)));
  // The picture was drawn: its red pixels are in the port.
  RGBColor c;
  SetPort(gPaletteOffscreenPorts[44].port);
  GetCPixel(2, 2, &c);
  EXPECT_EQ(c.red, 0xFFFF);
  EXPECT_EQ(c.blue, 0);
  for (const WindowSlotRec& slot : gWindowTable) {
    ASSERT_NE(slot.itemRecords, nullptr);
    EXPECT_EQ(GetHandleSize(slot.itemRecords), 0);
    EXPECT_FALSE(HGetState(slot.itemRecords) & kHandlePurgeableBit);
  }
  ClosePaletteOffscreenPorts();
  // The glyph went with its port: nothing is left to copy from freed memory.
  const TKGlobalsBlock after = gTKGlobals;
  const uint64_t left = after.pictures[1];
  EXPECT_EQ(left, 0u);
  for (WindowSlotRec& slot : gWindowTable) DisposeHandle(slot.itemRecords);
  ClearWindowTable();
}

TEST_F(ToolboxHookTest, GlobalsResourceIsAddedWhenMissing) {
  // A writable current file without 'GLOB' 0 receives one.
  const std::string path = root_ + "scratch.rsc";
  MakeResFile(path, {});
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0);
  PublishGlobalsAndPictures();
  Handle glob = Get1Resource(FourCC("GLOB"), 0);
  ASSERT_NE(glob, nullptr);
  ASSERT_EQ(GetHandleSize(glob), 8);
  uint64_t address = 0;
  std::memcpy(&address, *glob, 8);
  EXPECT_EQ(address, uint64_t(reinterpret_cast<uintptr_t>(&gTKGlobals)));
  // No program file: no pictures, and nothing breaks.
  for (int i = 0; i < 4; ++i) {
    const uint64_t p = gTKGlobals.pictures[i];
    EXPECT_EQ(p, 0u);
  }
  CloseResFile(ref);
  for (WindowSlotRec& slot : gWindowTable) DisposeHandle(slot.itemRecords);
  ClearWindowTable();
}


TEST_F(ToolboxHookTest, ShippedGlyphsDrawTheProgramsCheckBoxes) {
  // The program's own file as the build makes it: its pictures 2004 to 2007 become the glyph
  // ports, from which the registered control definition copies a check box's glyph.
  std::filesystem::copy_file(std::string(KV_PROGRAM_DIR) + "/" + kProgramResourceFileName,
                             program_ + kProgramResourceFileName);
  refnums.appRefNum = OpenProgramResourceFile();
  ASSERT_GT(refnums.appRefNum, 0);
  PublishGlobalsAndPictures();
  const TKGlobalsBlock block = gTKGlobals;
  const int16_t sides[4] = {12, 12, 14, 14};
  for (int i = 0; i < 4; ++i) {
    CGrafPtr port = reinterpret_cast<CGrafPtr>(uintptr_t(uint64_t(block.pictures[i])));
    ASSERT_NE(port, nullptr) << i;
    EXPECT_EQ(port->portRect.right - port->portRect.left, sides[i]) << i;
    EXPECT_EQ(port->portRect.bottom - port->portRect.top, sides[i]) << i;
  }
  TKSetGlobalsBlock(&gTKGlobals);
  SetCdefProc(0, ControlDefProc0);
  const Rect bounds{100, 100, 160, 300};
  WindowPtr w = NewCWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x01" "G"), true, plainDBox,
                           reinterpret_cast<WindowPtr>(-1), false, 0);
  ASSERT_NE(w, nullptr);
  const Rect off{10, 10, 30, 110}, on{30, 10, 50, 110};
  ControlHandle boxOff = NewControl(w, &off, reinterpret_cast<const unsigned char*>("\x03" "Off"), true, 0, 0, 1,
                                    checkBoxProc, 0);
  ControlHandle boxOn = NewControl(w, &on, reinterpret_cast<const unsigned char*>("\x02" "On"), true, 1, 0, 1,
                                   checkBoxProc, 0);
  DrawControls(w);
  SetPort(w);
  auto red = [](int16_t h, int16_t v) {
    RGBColor c;
    GetCPixel(h, v, &c);
    return c.red >> 8;
  };
  // The glyph's frame in the title ink at (left, top + (height - 12) / 2), white inside, and
  // the tick only in the set box.
  EXPECT_EQ(red(10, 14), 0x05);
  EXPECT_EQ(red(21, 25), 0x05);
  EXPECT_EQ(red(12, 16), 0xFF);
  EXPECT_EQ(red(14, 21), 0xFF);
  EXPECT_EQ(red(14, 41), 0x05);
  EXPECT_EQ(red(22, 46), 0xFF);  // the extra column and row are white
  DisposeControl(boxOff);
  DisposeControl(boxOn);
  DisposeWindow(w);
  SetCdefProc(0, nullptr);
  TKSetGlobalsBlock(nullptr);
  ClosePaletteOffscreenPorts();
  CloseResFile(refnums.appRefNum);
  refnums.appRefNum = -1;
  for (WindowSlotRec& slot : gWindowTable) DisposeHandle(slot.itemRecords);
  ClearWindowTable();
}

}  // namespace
}  // namespace apptest
