// A dialog of the toolkit in the X window, end to end: a test dialog (app/tests/data/dialog_x11.r)
// holding one item of every self-drawn kind is opened on the X window of a server of this suite's
// own (Xvfb), its presses are made with the server's XTest pointer as a person's hand would make
// them, and they reach the dialog as the shell routes them (the event loop, DialogSelect, the
// dialog's item hit calling the item's tracking). What the window shows is read back from
// another connection (XGetImage).
//
// TheWindowShowsEverySelfDrawnKindAsComposedHeadless reads the window back, pixel for pixel,
// against the composition of the same screen made headless, and each item's part of it against
// the item drawn alone by its own routine on a cleared background.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/native_windows.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/support/test_skip.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/tests/support/xvfb_suite.h"
#include "platform/tests/support/x_test_pointer.h"
#include "platform/windows.h"
#include "platform/x11/x11_popup_menu.h"
#include "platform/x11/x11_screen.h"
#include "toolkit/draw/control_def_proc.h"
#include "services/res_access.h"
#include "services/res_compiler.h"
#include "services/tests/rez_current_file_sink.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/draw/tk_event_hook.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/items/scroll_items.h"
#include "toolkit/items/text_style.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int16_t kScreenWidth = 640, kScreenHeight = 480;
constexpr int16_t kWin = 140;  // a window number no dialog of the program uses
constexpr int16_t kDialogId = 3190, kMenuId = 3190, kTabLabels = 3190, kScrollCntl = 3190;
// The dialog's items (its 'DITL').
enum : int16_t {
  kPopUp = 1,
  kApply,
  kLabel,
  kPictButton,
  kPictCOCO,
  kTextPictCOCO,
  kUserButton,
  kGenPicture,
  kGenText,
  kTabs,
  kThrottle,
  kList,
  kScrollBar,
  kStaticFrame,
  kUserText,
  kBGPict,
  kRaised,
  kSunken,
  kInsideBG,
  kItemCount = kInsideBG
};
constexpr int16_t kGenPictureId = 1080, kBGPictId = 1160;
// The dialog's content lies at global (80, 60) (its 'DLOG'); its items' global rectangles.
constexpr Point kContent{80, 60};
constexpr Rect kPopUpBox{100, 80, 120, 220};
constexpr Rect kApplyBox{140, 80, 162, 180};

Point Centre(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }

// What the dialog's item hit did.
struct Hit {
  int16_t item = 0;
  int16_t entry = 0;   // a PopUp's choice
  int16_t menuId = 0;  // and its menu
  bool counts = false; // a button's press
};

class DialogX11 : public xtest::XvfbSuite {
 protected:

  void SetUp() override {
    xtest::XvfbSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    InitMenus();
    ZMKXSetNativeModeForTests(false);
    Rect device{0, 0, kScreenHeight, kScreenWidth};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    ClearWindowTable();
    // The shell's rule for the pictures of a window without an object: 1000 + 10 x item, + 1
    // for the pressed look.
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks hooks;
    hooks.paletteItemPictId = [](int16_t, int16_t item, int16_t variant) {
      return int16_t(1000 + 10 * item + variant);
    };
    SetToolkitHooks(hooks);
    gPicCache.Clear();
    // The toolkit's draw and find hooks as the program's CDlogTKInit installs them before the
    // entry (a test of another suite in this process may have cleared the hook table).
    ZMKXSetEventHook(5, TKEventHook, &gDlogTKInit);
    ZMKXSetEventHook(6, TKEventHook, &gDlogTKInit);
    // A program run earlier in this process leaves the program's definition procedures and the
    // toolkit's globals block behind, the block over ports its end disposed: this dialog is
    // drawn in the looks a fresh process has.
    TKSetGlobalsBlock(nullptr);
    SetCdefProc(0, nullptr);
    for (int16_t kind = 0; kind <= 9; ++kind) SetWdefProc(kind, nullptr);
    for (int16_t kind = 2; kind <= 6; ++kind) SetLdefProc(kind, nullptr);

    // The dialog's resources, compiled from their text into a file of the test's own, which
    // stands in for the flavour file the toolkit takes menus from.
    char tmpl[] = "/tmp/kv_dialog_x11_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const std::string path = dir_ + "/dialog.rsc";
    createresfile(path.c_str());
    file_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file_, 0);
    std::ifstream in(KV_APP_TEST_DATA "/dialog_x11.r");
    std::stringstream text;
    text << in.rdbuf();
    UseResFile(file_);
    CurrentFileRezSink sink;
    const RezTextOutcome out = RezCompileText(text.str(), "dialog_x11.r", false, sink);
    ASSERT_EQ(out.err, noErr);
    ASSERT_EQ(out.count, 5);
    // The items' pictures, of our own format as the toolbox draws them.
    struct Picture {
      int16_t id, width, height;
      uint32_t fill, ink;
    };
    const Picture pictures[] = {
        {1040, 60, 24, 0xB0C8E8, 0x203060}, {1041, 60, 24, 0xE8C090, 0x604020},  // PictureButton
        {1050, 24, 24, 0xA8E0A8, 0x205020}, {1051, 24, 24, 0xE0A8A8, 0x502020},  // PictureCOCO
        {1060, 84, 22, 0xF0E0A0, 0x605010}, {1061, 84, 22, 0xA0E0F0, 0x105060},  // TextPictCOCO
        {1070, 60, 24, 0xD0B0F0, 0x402060}, {1071, 60, 24, 0xF0B0D0, 0x602040},  // UserButton
        {kGenPictureId, 16, 16, 0x8080F0, 0x000080},
        {kBGPictId, 140, 120, 0xC0E0C0, 0x306030},
    };
    for (const Picture& p : pictures) AddPicture(p.id, p.width, p.height, p.fill, p.ink);
    savedFlavor_ = refnums.flavorRefNum;
    savedLanguage_ = refnums.lumStrRefNum;
    savedProgram_ = refnums.appRefNum;
    refnums.flavorRefNum = file_;
    // The tabs' labels are read from the language file.
    refnums.lumStrRefNum = file_;
    // The tab, throttle and pop-up arrow pictures are the program's own.
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    refnums.appRefNum = program_;

    std::string error;
    ASSERT_TRUE(OpenX11Screen(server_->display().c_str(), &error)) << error;
    ASSERT_TRUE(eye_.Connect(server_->display(), &error)) << error;
    ASSERT_TRUE(hand_.Connect(server_->display(), &error)) << error;
    window_ = GetX11WindowId();
    ASSERT_NE(window_, 0u);

    DialogPtr d = GetNewDialog(kDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
    ASSERT_NE(d, nullptr);
    gWindowTable[kWin].window = d;
    gWindowTable[kWin].resourceId = kDialogId;
    TKInitItemRecords(kWin);
    TKInitPopUp(true, kMenuId, 2, kWin, kPopUp, 0, true);
    const TextStyleBlock apply = TKTextStyle("Apply", 0, 12);
    TKInitTextPictButton(true, false, kWin, kApply, &apply, 0);
    TKInitStaticText(true, kWin, kLabel, 0);
    ASSERT_NE(TKGetPopUpMenu(kWin, kPopUp), nullptr);
    TKInitPictureButton(true, false, kWin, kPictButton, 0, 1);
    TKInitPictureCOCO(true, true, kWin, kPictCOCO, 0, false);
    TextStyleBlock mist = TKTextStyle("Mist", 0, 12);
    mist.justification = 1;
    TKInitTextPictCOCO(true, false, kWin, kTextPictCOCO, &mist, 0, 0);
    TKItemRec(kWin, kTextPictCOCO)->data.textPictCOCO.shadow = 1;
    TKInitUserButton(true, kWin, kUserButton, 0);
    const RGBColor face{0xDC28, 0xDC28, 0xDC28};
    GenButtonPictSpec state0{};
    UseResFile(file_);
    const PicHandle genPicture = reinterpret_cast<PicHandle>(Get1Resource(FourCC("PICT"), kGenPictureId));
    ASSERT_NE(genPicture, nullptr);
    std::memcpy(&state0.picture, &genPicture, sizeof genPicture);  // the record is packed
    state0.placement = 2;
    TKInitGenButton(kWin, kGenPicture, 0, &face, &state0, nullptr, 1, nullptr, nullptr, nullptr, nullptr);
    TextStyleBlock go = TKTextStyle("Go", 0, 12);
    go.justification = 2;
    TKInitGenButton(kWin, kGenText, 0, &face, nullptr, &go, 2, nullptr, nullptr, nullptr, nullptr);
    TKInitTabs(true, kWin, kTabs, 3, 2, kTabLabels, 1, 0);
    TKInitThrottle(true, kWin, kThrottle, nullptr, 0);
    TKAddThrottleDetent(kWin, kThrottle, 50, false);
    TKSetThrottleValue(kWin, kThrottle, 0.5, false);
    TKInitListFullWidth(true, 1, false, true, kWin, kList, 0, 0);
    TKListAddRows(kWin, kList, 4);
    const char* const rows[] = {"Face mill", "Drill 6.8", "Tap M8", "Chamfer"};
    for (int16_t row = 0; row < 4; ++row) TKListSetCellText(rows[row], kWin, kList, row, 0);
    TKListSelectRow(kWin, kList, 1);
    TKInitScrollBar(true, kScrollCntl, 10, kWin, kScrollBar, 0);
    ASSERT_NE(TKGetItemControl(kWin, kScrollBar), nullptr);
    TKSetScrollBarValue(kWin, kScrollBar, 3);
    TKInitStaticFrame(false, kWin, kStaticFrame, 0);
    const TextStyleBlock spindle = TKTextStyle("Spindle 1200 rpm", 0, 12);
    TKInitUserText(false, kWin, kUserText, &spindle, 0);
    TKInitBGPict(false, kWin, kBGPict, kBGPictId, 0, true, false);
    // Shown: a disabled frame is hidden.
    TKInitDiameterFrame(true, kWin, kRaised);
    TKInitFrame(true, kWin, kSunken, -1);
    TKInitStaticText(false, kWin, kInsideBG, 0);
  }

  // A picture of w x h pixels into the test's file: a fill with a darker frame and a bar across
  // its middle third.
  void AddPicture(int16_t id, int16_t w, int16_t h, uint32_t fill, uint32_t ink) {
    std::vector<uint32_t> px(size_t(w) * size_t(h), fill);
    for (int16_t y = 0; y < h; ++y)
      for (int16_t x = 0; x < w; ++x)
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || (x > w / 3 && x < 2 * w / 3 && y > h / 3 && y < 2 * h / 3))
          px[size_t(y) * size_t(w) + size_t(x)] = ink;
    const Rect frame{0, 0, h, w};
    PicHandle pic = NewPictureFromPixels(&frame, 32, px.data(), w * 4, false);
    ASSERT_NE(pic, nullptr);
    const Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
    Handle h2 = NewHandle(size);
    ASSERT_NE(h2, nullptr);
    std::memcpy(*h2, *pic, size_t(size));
    KillPicture(pic);
    UseResFile(file_);
    addresource(h2, FourCC("PICT"), id, "");
    ASSERT_EQ(ResError(), noErr);
  }

  void TearDown() override {
    if (server_ == nullptr) return;
    TKDisposeItemHandles(kWin, kTabs);
    TKCloseDialog(kWin);
    if (WindowSlotRec* s = WindowSlotOf(kWin); s && s->itemRecords) DisposeHandle(s->itemRecords);
    ClearWindowTable();
    // The program's own hooks (its window closer among them) are what later tests find.
    SetToolkitHooks(savedToolkit_);
    CloseX11Screen();
    gPicCache.Clear();
    refnums.flavorRefNum = savedFlavor_;
    refnums.lumStrRefNum = savedLanguage_;
    refnums.appRefNum = savedProgram_;
    if (program_ > 0) CloseResFile(program_);
    if (file_ > 0) CloseResFile(file_);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
    ClearQueuedMouseStates();
    InitMenus();
    InitWindows();
    FlushEvents(everyEvent, 0);
    SetMouseState(Point{0, 0}, false);
    zmk_windows_exit();
    QDShutdown();
  }

  // The dialog's item hit: each self-drawn item is followed by its own tracking.
  static void ItemHit(int16_t item, Hit* hit) {
    hit->item = item;
    switch (item) {
      case kPopUp:
        hit->entry = TKTrackPopUp(kWin, kPopUp, true, &hit->menuId);
        break;
      case kApply:
        hit->counts = TKTrackDrawnButton(kWin, kApply);
        break;
      default:
        break;
    }
  }

  // One pass of the event loop as the shell routes a dialog's events: updates drawn, a press on
  // an enabled item handed to the item hit (`tracking` set just before). True when an item was hit.
  static bool Pass(Hit* hit, std::atomic<bool>* tracking = nullptr) {
    EventRecord e{};
    if (!WaitNextEvent(everyEvent, &e, 0, nullptr) || !IsDialogEvent(&e)) return false;
    if (e.what == updateEvt) {
      Update(reinterpret_cast<WindowPtr>(e.message));
      return false;
    }
    DialogPtr d = nullptr;
    int16_t item = 0;
    if (!DialogSelect(&e, &d, &item) || e.what != mouseDown) return false;
    if (tracking) tracking->store(true);
    ItemHit(item, hit);
    return true;
  }
  // An update as the shell routes one to a dialog's object: the dialog manager draws the items
  // (the self-drawn ones through the toolkit's draw hook), then the dialog's own update draws
  // what the dialog manager does not: its list (with the list's scroll bar) and the control of
  // its ScrollBar item.
  static void Update(WindowPtr w) {
    BeginUpdate(w);
    DrawDialog(w);
    if (w == gWindowTable[kWin].window) {
      TKListUpdate(kWin, kList, true, nullptr);
      Draw1Control(TKGetItemControl(kWin, kScrollBar));
    }
    EndUpdate(w);
  }
  static bool WaitForHit(Hit* hit, std::atomic<bool>* tracking = nullptr) {
    const auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline)
      if (Pass(hit, tracking)) return true;
    return false;
  }

  // What the screen is headless: the composition the back-end is to show, made on a port of its own.
  static DecodedPNG Composed() { return xtest::ComposedScreenRGB(); }

  // Event-loop passes until no update is due and the X window shows the headless composition
  // (20 s at most); the differing pixels of the last look, 0 when shown.
  size_t PixelsOffTheComposition() {
    const auto deadline = Clock::now() + 20s;
    size_t off = 0;
    do {
      Hit none;
      Pass(&none);
      EventRecord e{};
      if (EventAvail(updateMask, &e)) continue;
      const DecodedPNG want = Composed();
      const DecodedPNG got = eye_.Capture(window_, 0, 0, want.width, want.height);
      off = xtest::DifferingPixels(got, want);
      if (off == 0) return 0;
    } while (Clock::now() < deadline);
    return off;
  }

  // The pointer on the server: to a global point (the window's coordinates) and its button.
  void MoveTo(Point p) {
    hand_.MoveTo(window_, p.h, p.v);
    hand_.Sync();
  }
  void Press(Point p) {
    MoveTo(p);
    hand_.Button(1, true);
    hand_.Sync();
  }
  void Release() {
    hand_.Button(1, false);
    hand_.Sync();
  }

  xtest::XClient eye_;
  xtest::XTestPointer hand_;
  uint32_t window_ = 0;
  std::string dir_;
  int16_t file_ = -1;
  int16_t program_ = -1;
  int16_t savedFlavor_ = -1, savedLanguage_ = -1, savedProgram_ = -1;
  ToolkitHooks savedToolkit_;
};

// The colour of a pixel of a capture as 0xRRGGBB.
uint32_t At(const DecodedPNG& img, int h, int v) {
  const uint8_t* q = &img.rgb[(size_t(v) * size_t(img.width) + size_t(h)) * 3];
  return uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2];
}

bool In(const Rect& r, int16_t h, int16_t v) { return h >= r.left && h < r.right && v >= r.top && v < r.bottom; }

// The X window shows the dialog as the headless composition has it, pixel for pixel. And each
// self-drawn item is really drawn there: its rectangle holds more than one colour, and its part
// of the window (its rectangle and 4 pixels around it, where its look may reach and no other
// item's does) is what its own routine draws alone on the dialog's cleared background.
TEST_F(DialogX11, TheWindowShowsEverySelfDrawnKindAsComposedHeadless) {
  ASSERT_EQ(PixelsOffTheComposition(), 0u);
  const DecodedPNG shown = eye_.Capture(window_, 0, 0, kScreenWidth, kScreenHeight);
  ASSERT_EQ(shown.width, kScreenWidth);
  ASSERT_EQ(shown.height, kScreenHeight);
  // The dialog is there: its content is not the desktop, the screen beside it is.
  const RGBColor deskColour = ZmkColor(23);
  const uint32_t desk = uint32_t(deskColour.red >> 8) << 16 | uint32_t(deskColour.green >> 8) << 8 | (deskColour.blue >> 8);
  EXPECT_NE(At(shown, kPopUpBox.left, kPopUpBox.top - 10), desk);
  EXPECT_EQ(At(shown, kScreenWidth - 5, kScreenHeight - 5), desk);

  DialogPtr d = gWindowTable[kWin].window;
  struct Look {
    const char* kind;
    int16_t item;
    std::function<void()> draw;
    int16_t right = 0;          // room its look takes to the right of the rectangle (a list's scroll bar)
    int16_t inside = 0;         // an item lying inside it, drawn by the dialog manager
  };
  const Look looks[] = {
      {"PopUp", kPopUp, [d] { TKDrawPopUp(d, kPopUp); }},
      {"TextPictButton", kApply, [] { TKDrawTextPictButton(kWin, kApply); }},
      {"PictureButton", kPictButton, [] { TKDrawPictButton(kWin, kPictButton); }},
      {"PictureCOCO", kPictCOCO, [] { TKDrawPictCOCO(kWin, kPictCOCO); }},
      {"TextPictCOCO", kTextPictCOCO, [] { TKDrawTextPictCOCO(kWin, kTextPictCOCO); }},
      {"UserButton", kUserButton, [] { TKDrawUserButton(kWin, kUserButton); }},
      {"GenButton with a picture", kGenPicture, [] { TKDrawGenButton(kWin, kGenPicture); }},
      {"GenButton with a text", kGenText, [] { TKDrawGenButton(kWin, kGenText); }},
      {"TABS", kTabs, [d] { TKRedrawTabs(d, kTabs); }},
      {"Throttle", kThrottle, [d] { TKDrawThrottle(d, kThrottle); }},
      {"List", kList, [] { TKListUpdate(kWin, kList, true, nullptr); }, 16},
      {"ScrollBar", kScrollBar, [] { Draw1Control(TKGetItemControl(kWin, kScrollBar)); }},
      {"StaticFrame", kStaticFrame, [d] { TKDrawStaticFrameProc(d, kStaticFrame); }},
      {"UserText", kUserText, [d] { TKDrawUserTextProc(d, kUserText); }},
      {"BGPict", kBGPict, [d] { TKDrawClippedPicture(d, kBGPict); }, 0, kInsideBG},
      {"raised frame", kRaised, [d] { TKDrawRaisedFrameItem(d, kRaised); }},
      {"sunken frame", kSunken, [d] { TKDrawSunkenFrameItem(d, kSunken); }},
  };
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(d);
  for (const Look& look : looks) {
    SCOPED_TRACE(look.kind);
    const Rect box = TKGetItemRect(d, look.item);
    Rect part = box;
    part.right = int16_t(part.right + look.right);
    InsetRect(&part, -4, -4);
    ASSERT_TRUE(In(d->portRect, part.left, part.top) && In(d->portRect, part.right - 1, part.bottom - 1))
        << "the item is not shown";
    const Rect skip = look.inside ? TKGetItemRect(d, look.inside) : Rect{0, 0, 0, 0};
    // Shown in the window: more than one colour where it draws (a frame's lines lie outside its
    // rectangle).
    std::vector<uint32_t> colours;
    for (int16_t v = part.top; v < part.bottom; ++v)
      for (int16_t h = part.left; h < part.right; ++h) {
        if (In(skip, h, v)) continue;
        const uint32_t c = At(shown, kContent.h + h, kContent.v + v);
        if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
      }
    EXPECT_GT(colours.size(), 1u) << "nothing drawn in the item";
    // Drawn alone on the background the dialog's drawing starts from.
    EraseRect(&part);
    look.draw();
    size_t off = 0;
    std::string first;
    for (int16_t v = part.top; v < part.bottom; ++v)
      for (int16_t h = part.left; h < part.right; ++h) {
        if (In(skip, h, v)) continue;
        RGBColor c;
        GetCPixel(h, v, &c);
        const uint32_t alone = uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
        const uint32_t window = At(shown, kContent.h + h, kContent.v + v);
        if (alone == window) continue;
        if (off++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, "first at (%d, %d): window %06X, alone %06X", h, v, window, alone);
          first = text;
        }
      }
    EXPECT_EQ(off, 0u) << first;
  }
  SetPort(saved);
}

// The PopUp pops its menu up one pixel below the item's top with the selection (entry 2) there:
// entry k's row starts at 101 + (k - 2) * 18. Pressed on the item, dragged to entry 3 and
// released there, the choice is entry 3 of the item's own menu, the item's selection follows
// and the menu is gone from the window.
TEST_F(DialogX11, APressDragAndReleaseOnAPopUpChoosesTheEntryUnderThePointer) {
  ASSERT_EQ(PixelsOffTheComposition(), 0u);
  const auto rowMiddle = [](int16_t k) {
    return int16_t(101 + (k - 2) * kPopUpMenuRowHeight + kPopUpMenuRowHeight / 2);
  };
  const PopUpMenuPlace place = PlacePopUpMenu(TKGetPopUpMenu(kWin, kPopUp), 101, kPopUpBox.left, 2);
  const Rect f = place.frame;
  const int w = f.right - f.left, h = f.bottom - f.top;
  const auto lit = [&](const DecodedPNG& img, int16_t k) {
    if (img.width != w || img.height != h) return false;
    const uint8_t* p = &img.rgb[(size_t(1 + (k - 1) * kPopUpMenuRowHeight + 2) * size_t(w) + size_t(w - 3)) * 3];
    return p[0] == 0 && p[1] == 0 && p[2] == 0x80;  // the lit row's blue
  };
  Press(Centre(kPopUpBox));
  bool startLit = false, chosenLit = false;
  std::thread gesture([&] {
    eye_.CaptureStable(window_, f.left, f.top, w, h, [&](const DecodedPNG& img) { return lit(img, 2); }, &startLit,
                       10s, 30ms);
    MoveTo(Point{rowMiddle(3), int16_t(kPopUpBox.left + 30)});
    eye_.CaptureStable(window_, f.left, f.top, w, h, [&](const DecodedPNG& img) { return lit(img, 3); }, &chosenLit,
                       10s, 30ms);
    Release();
  });
  Hit hit;
  const bool hitSeen = WaitForHit(&hit);
  gesture.join();  // it releases the button whatever it saw
  ASSERT_TRUE(hitSeen) << "the press never reached the dialog";
  EXPECT_TRUE(startLit) << "the menu never showed with the selection under the pointer";
  EXPECT_TRUE(chosenLit) << "the drag never lit the entry under the pointer";
  EXPECT_EQ(hit.item, kPopUp);
  EXPECT_EQ(hit.entry, 3);
  EXPECT_EQ(hit.menuId, kMenuId);
  EXPECT_EQ(TKGetPopUpValue(kWin, kPopUp), 3);
  EXPECT_EQ(PixelsOffTheComposition(), 0u) << "the menu stayed in the window";
}

// A press on the TextPictButton reaches TKTrackDrawnButton, which follows the pointer on the
// server until the release: it counts when the button comes up inside the item.
TEST_F(DialogX11, APressOnTheTextPictButtonIsFollowedUntilTheRelease) {
  ASSERT_EQ(PixelsOffTheComposition(), 0u);
  const Point inside = Centre(kApplyBox);
  const Point outside{int16_t(kApplyBox.bottom + 20), int16_t(kApplyBox.right + 40)};
  struct Case {
    const char* name;
    std::vector<Point> drag;  // after the press, then the release where the last one ends
    bool counts;
  };
  const Case cases[] = {
      {"released inside", {inside}, true},
      {"dragged off and back, released inside", {outside, inside}, true},
      {"dragged off and released outside", {outside}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> tracking{false};
    Press(inside);
    std::thread gesture([&] {
      const auto deadline = Clock::now() + 20s;
      while (!tracking.load() && Clock::now() < deadline) std::this_thread::sleep_for(2ms);
      // Held a moment, so that the tracking follows the pointer rather than finding it up.
      std::this_thread::sleep_for(60ms);
      for (const Point& p : c.drag) {
        MoveTo(p);
        std::this_thread::sleep_for(40ms);
      }
      Release();
    });
    Hit hit;
    const bool hitSeen = WaitForHit(&hit, &tracking);
    gesture.join();
    ASSERT_TRUE(hitSeen) << "the press never reached the dialog";
    EXPECT_EQ(hit.item, kApply);
    EXPECT_EQ(hit.counts, c.counts);
    // The release was followed to its end: no press is left waiting.
    EventRecord e{};
    EXPECT_FALSE(Button());
    while (EventAvail(mUpMask, &e)) GetNextEvent(mUpMask, &e);
  }
}

}  // namespace
