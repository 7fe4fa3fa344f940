// The program's window frames: every definition and variant drawn into a screen port against
// its golden PNG (KV_UPDATE_GOLDENS=1 rewrites them), the hit codes and regions by tables, the
// zoom box's two states, and the windows whose definition or record is missing. The windows
// are opened from 'WIND' templates in a scratch resource file.
#include "toolkit/wdef/shaped_window_defs.h"
#include "toolkit/wdef/window_def_procs.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/tests/support/golden_png.h"
#include "platform/memory.h"
#include "platform/native_windows.h"
#include "platform/png_codec.h"
#include "platform/resource_records.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/themed_controls.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/toolkit_hooks.h"

namespace {

std::string TempDir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kv_wdef_XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
  }();
  return dir;
}

// Empty when the port's pixels equal the golden; else where they first differ.
std::string CompareWithGolden(GrafPtr port, const std::string& name) {
  const std::string path = TempDir() + "/" + name + ".png";
  DecodedPNG actual;
  if (!SavePortAsPNG(port, path.c_str()) || !ReadPNGFile(path.c_str(), &actual)) return "cannot save " + path;
  return kvtest::CompareImageWithGolden(actual, std::string(KV_TEST_DATA) + "/wdef/" + name + ".png", name, path);
}

// The templates: content rectangles in global coordinates, procID = definition x 16 + variant.
struct Template {
  int16_t id;
  Rect bounds;
  int16_t procID;
  bool goAway;
  const char* title;
};
const Template kTemplates[] = {
    {1000, {40, 30, 110, 190}, 0 * 16 + 8, true, "Document"},                 // close, zoom, grow
    {1001, {40, 30, 110, 110}, 0 * 16 + 8, true, "A title much too long for its bar"},
    {1002, {40, 30, 110, 190}, 0 * 16 + 5, true, "Trace Settings"},           // title in the port
    {1003, {40, 30, 110, 190}, 0 * 16 + 1, false, ""},                        // dialog frame only
    {1004, {40, 30, 110, 190}, 0 * 16 + 2, false, ""},                        // no frame
    {1005, {40, 30, 110, 190}, 8 * 16 + 5, true, "Palette"},
    {1006, {40, 30, 110, 250}, 9 * 16 + 4, true, "Name;Type;A column too wide for it"},
    {1007, {40, 30, 110, 190}, 9 * 16 + 5, true, "No close"},
    {1008, {40, 30, 110, 190}, 0 * 16 + 4, true, "Fixed"},                    // close, no grow, no zoom
    {1010, {40, 40, 100, 160}, 2 * 16 + 0, false, ""},                        // oval
    {1011, {40, 40, 100, 160}, 3 * 16 + 0, false, ""},                        // rounded callout, pointer 0
    {1012, {40, 40, 100, 160}, 4 * 16 + 0, false, ""},                        // panel
    {1013, {40, 40, 100, 160}, 5 * 16 + 5, false, ""},                        // square callout, pointer 5
    {1014, {40, 40, 100, 160}, 6 * 16 + 0, false, ""},                        // thin frame
    {1015, {40, 40, 100, 160}, 7 * 16 + 0, false, ""},                        // frameless
    {1016, {40, 40, 100, 160}, 1 * 16 + 0, true, "Built in"},                 // no procedure for 1
};

class WdefFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    ZMKXSetNativeModeForTests(false);
    SetToolkitHooks(ToolkitHooks{});
    SetWdefProc(0, WindowDefProc0);
    SetWdefProc(2, WindowDefProc2);
    SetWdefProc(3, WindowDefProc3);
    SetWdefProc(4, WindowDefProc4);
    SetWdefProc(5, WindowDefProc5);
    SetWdefProc(6, WindowDefProc6);
    SetWdefProc(7, WindowDefProc7);
    SetWdefProc(8, WindowDefProc8);
    SetWdefProc(9, WindowDefProc9);
    for (const Template& t : kTemplates) {
      WindRecord r{};
      r.bounds = {t.bounds.top, t.bounds.left, t.bounds.bottom, t.bounds.right};
      r.procID = t.procID;
      r.visible = true;
      r.goAway = t.goAway;
      r.title = t.title;
      res_.Add("WIND", t.id, EncodeWind(r));
    }
  }
  void TearDown() override {
    InitWindows();
    for (int16_t k = 0; k < 16; ++k) SetWdefProc(k, nullptr);
    ZMKXSetNativeModeForTests(false);
    SetToolkitHooks(ToolkitHooks{});
    QDShutdown();
  }

  static WindowPtr Open(int16_t id) {
    WindowPtr w = GetNewCWindow(id, nullptr, kFirstWindowOfClass());
    EXPECT_NE(w, nullptr) << id;
    return w;
  }

  // A screen port of 220 by 140 whose coordinates are global ones: the desk in teal, then the
  // window's frame by its definition, the content region in white and the grow box.
  static std::string Drawn(WindowPtr w, const std::string& name, bool growIcon = true) {
    const Rect area{0, 0, 140, 280};
    CGrafPtr port = NewOffscreenPort(&area, 32);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    const RGBColor desk{0, 0x8080, 0x8080}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&desk);
    PaintRect(&area);
    WindowDefProcPtr def = GetWdefProc(int16_t(w->procID >> 4));
    const int16_t variant = int16_t(w->procID & 15);
    def(variant, w, wDraw, 0);
    // The content in white shows where the frame ends.
    RGBForeColor(&white);
    PaintRgn(w->contRgn);
    if (growIcon) def(variant, w, wDrawGIcon, 0);
    const std::string result = CompareWithGolden(port, name);
    SetPort(saved);
    DisposeOffscreenPort(port);
    return result;
  }

  static Rect Struct(WindowPtr w) { return (**w->strucRgn).rgnBBox; }
  static Rect Content(WindowPtr w) { return (**w->contRgn).rgnBBox; }
  static int32_t Hit(WindowPtr w, int16_t v, int16_t h) {
    WindowDefProcPtr def = GetWdefProc(int16_t(w->procID >> 4));
    return def(int16_t(w->procID & 15), w, wHit, intptr_t(uint32_t(uint16_t(v)) << 16 | uint16_t(h)));
  }

  ScratchResFile res_;
};

TEST_F(WdefFrames, EveryTitledFrameDrawsAsItsGolden) {
  struct Case {
    int16_t id;
    const char* golden;
    bool active;
    std::vector<int16_t> presses;  // wDraw parameters sent after the window is up
  };
  const Case cases[] = {
      {1000, "def0_document_active", true, {}},
      {1000, "def0_document_inactive", false, {}},
      {1000, "def0_document_boxes_pressed", true, {wInGoAway, wInZoomOut}},
      {1001, "def0_title_truncated", true, {}},
      {1002, "def0_variant5_title_in_port", true, {}},
      {1003, "def0_variant1_dialog_frame", true, {}},
      {1004, "def0_variant2_no_frame", true, {}},
      {1005, "def8_variant5_title_in_port", true, {}},
      {1006, "def9_column_titles", true, {}},
      {1008, "def0_variant4_close_only", false, {}},
  };
  for (const Case& c : cases) {
    WindowPtr w = Open(c.id);
    ASSERT_NE(w, nullptr);
    HiliteWindow(w, c.active);
    {
      const Rect area{0, 0, 140, 280};
      CGrafPtr scratch = NewOffscreenPort(&area, 32);
      GrafPtr saved;
      GetPort(&saved);
      SetPort(scratch);
      for (int16_t p : c.presses) GetWdefProc(int16_t(w->procID >> 4))(int16_t(w->procID & 15), w, wDraw, p);
      SetPort(saved);
      DisposeOffscreenPort(scratch);
    }
    EXPECT_EQ(Drawn(w, c.golden), "") << c.golden;
    DisposeWindow(w);
  }
}

TEST_F(WdefFrames, EveryShapedFrameDrawsAsItsGolden) {
  const std::pair<int16_t, const char*> cases[] = {
      {1010, "def2_oval"}, {1011, "def3_rounded_callout"}, {1012, "def4_panel"},
      {1013, "def5_square_callout"}, {1014, "def6_thin_frame"},
  };
  for (const auto& [id, golden] : cases) {
    WindowPtr w = Open(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Drawn(w, golden, false), "") << golden;
    DisposeWindow(w);
  }
}

TEST_F(WdefFrames, StructureRectanglesFollowTheFlags) {
  struct Case {
    int16_t id;
    Rect content, structure;
  };
  // Content (40, 30) .. (110, 190); a grow box takes the 4-pixel frame, a dialog 3 pixels.
  const Case cases[] = {
      {1000, {40, 30, 110, 190}, {int16_t(40 - 19 - 4), 26, 114, 194}},
      {1003, {40, 30, 110, 190}, {37, 27, 113, 193}},      // no title bar
      {1004, {40, 30, 110, 190}, {40, 30, 110, 190}},      // no frame: structure is content
      {1002, {40, 30, 110, 190}, {37, 27, 113, 193}},      // the title bar lies inside the port
      {1008, {40, 30, 110, 190}, {int16_t(40 - 19 - 3), 27, 113, 193}},
      {1016, {40, 40, 100, 160}, {21, 39, 101, 161}},      // the built-in frame
  };
  for (const Case& c : cases) {
    WindowPtr w = Open(c.id);
    ASSERT_NE(w, nullptr);
    const Rect got = Content(w), s = Struct(w);
    EXPECT_TRUE(EqualRect(&got, &c.content)) << c.id;
    EXPECT_TRUE(EqualRect(&s, &c.structure)) << c.id << ": " << s.top << "," << s.left << "," << s.bottom << "," << s.right;
    DisposeWindow(w);
  }
}

TEST_F(WdefFrames, HitCodesOfTheTitledFrames) {
  struct Case {
    int16_t id;
    int16_t v, h;
    int32_t hit;
    const char* what;
  };
  // Window 1000: structure (17, 26) .. (114, 194); title bar T (21, 30) .. (39, 190); close box
  // K (23, 172) .. (36, 187); zoom box (23, 154) .. (36, 169); grow box (94, 174) .. (110, 190).
  const Case cases[] = {
      {1000, 10, 100, wNoHit, "above"},
      {1000, 60, 100, wInContent, "content"},
      {1000, 60, 27, wInDrag, "left frame"},
      {1000, 112, 100, wInDrag, "bottom frame"},
      {1000, 30, 60, wInDrag, "title bar"},
      {1000, 30, 180, wInGoAway, "close box"},
      {1000, 22, 171, wInGoAway, "close box grown by one"},
      {1000, 30, 160, wInZoomOut, "zoom box"},
      {1000, 100, 180, wInGrow, "grow box"},
      {1000, 93, 173, wInGrow, "grow box grown by one"},
      {1000, 92, 172, wInContent, "beside the grow box"},
      // Variant 5: the top 19 rows of the port are title bar but the 69-pixel box at the right.
      {1002, 45, 60, wInDrag, "title bar in the port"},
      {1002, 45, 121, wInContent, "the kept box"},
      {1002, 45, 120, wInDrag, "left of the kept box"},
      {1002, 60, 60, wInContent, "below the title bar"},
      // Definition 8 keeps a 35-pixel box.
      {1005, 45, 154, wInDrag, "left of definition 8's box"},
      {1005, 45, 155, wInContent, "definition 8's box"},
      // Definition 9 variant 5 has no close box.
      {1007, 30, 180, wInDrag, "no close box"},
      {1006, 30, 240, wInGoAway, "definition 9's close box"},
      {1003, 38, 100, wInDrag, "dialog frame"},
      {1004, 39, 100, wNoHit, "no frame"},
  };
  for (const Case& c : cases) {
    WindowPtr w = Open(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Hit(w, c.v, c.h), c.hit) << c.id << " " << c.what;
    DisposeWindow(w);
  }
}

TEST_F(WdefFrames, TheZoomBoxZoomsOutFromAnyStateAndInFromTheStandardOne) {
  WindowPtr w = Open(1000);
  ASSERT_NE(w, nullptr);
  const WindowDefState* st = GetWindowDefState(w);
  ASSERT_NE(st, nullptr);
  Rect desk = (**GetGrayRgn()).rgnBBox;
  InsetRect(&desk, 5, 5);
  desk.top = int16_t(desk.top + 19);
  EXPECT_TRUE(EqualRect(&st->stdState, &desk));
  const Rect start{40, 30, 110, 190};
  EXPECT_TRUE(EqualRect(&st->userState, &start));
  // Moved elsewhere: the zoom-out click keeps the new place as the user state.
  MoveWindow(w, 60, 50, false);
  EXPECT_EQ(Hit(w, 40, 190), wInZoomOut);
  const Rect moved{50, 60, 120, 220};
  EXPECT_TRUE(EqualRect(&st->userState, &moved));
  // At the standard state: zoom in, and the user state stays.
  MoveWindow(w, desk.left, desk.top, false);
  SizeWindow(w, int16_t(desk.right - desk.left), int16_t(desk.bottom - desk.top), false);
  const Rect s = Struct(w);  // the zoom box: (s.top + 6, s.right - 40) .. (s.top + 19, s.right - 25)
  EXPECT_EQ(Hit(w, int16_t(s.top + 10), int16_t(s.right - 32)), wInZoomIn);
  EXPECT_TRUE(EqualRect(&st->userState, &moved));
  // A window without a zoom box answers a drag there.
  WindowPtr fixed = Open(1008);
  EXPECT_EQ(Hit(fixed, 30, 162), wInDrag);
}

TEST_F(WdefFrames, HiddenWindowsAndUnknownMessagesDrawAndAnswerNothing) {
  WindowPtr w = Open(1000);
  ASSERT_NE(w, nullptr);
  HideWindow(w);
  EXPECT_EQ(Drawn(w, "def0_hidden_draws_nothing"), "");
  for (int16_t def : {0, 2, 3, 4, 5, 6, 7, 8, 9})
    for (int16_t message : {7, 8, 100})
      EXPECT_EQ(GetWdefProc(def)(0, w, message, 0x00300040), 0) << def << " " << message;
  // The shaped ones answer nothing to the grow messages either.
  for (int16_t def : {2, 3, 4, 5, 6, 7}) EXPECT_EQ(GetWdefProc(def)(0, w, wGrow, 0), 0);
}

// A window whose record is missing: no frame, no title bar, no boxes; its port is all there is.
TEST_F(WdefFrames, AWindowWithoutItsRecordIsItsPortAlone) {
  for (int16_t id : {int16_t(1000), int16_t(1002), int16_t(1006)}) {
    WindowPtr w = Open(id);
    ASSERT_NE(w, nullptr);
    DisposeHandle(w->dataHandle);  // as if the allocation had failed
    w->dataHandle = nullptr;
    MoveWindow(w, 30, 40, false);  // the regions again, now without the record
    const Rect port{40, 30, 110, int16_t(30 + (w->portRect.right - w->portRect.left))};
    const Rect c = Content(w), s = Struct(w);
    EXPECT_TRUE(EqualRect(&c, &port)) << id;
    EXPECT_TRUE(EqualRect(&s, &port)) << id;
    EXPECT_EQ(Hit(w, 60, 60), wInContent);
    EXPECT_EQ(Hit(w, 39, 60), wNoHit);
    EXPECT_EQ(Hit(w, 45, 60), wInContent);  // no title bar in the port
    Rect grow{40, 30, 80, 90};
    WindowDefProcPtr def = GetWdefProc(int16_t(w->procID >> 4));
    EXPECT_EQ(def(int16_t(w->procID & 15), w, wGrow, reinterpret_cast<intptr_t>(&grow)), 0);
    EXPECT_EQ(def(int16_t(w->procID & 15), w, wDraw, wInGoAway), 0);
    EXPECT_EQ(Drawn(w, "no_record_draws_nothing_" + std::to_string(id)), "") << id;
    DisposeWindow(w);
  }
}

TEST_F(WdefFrames, ADefinitionIdWithoutAProcedureKeepsTheBuiltInFrame) {
  WindowPtr w = Open(1016);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->dataHandle, nullptr);
  WindowPtr found = nullptr;
  EXPECT_EQ(FindWindow(Point{30, 100}, &found), inDrag);
  EXPECT_EQ(found, w);
  EXPECT_EQ(FindWindow(Point{60, 100}, &found), inContent);
}

TEST_F(WdefFrames, TitlesThatFitAreWholeAndOthersEndInTheEllipsis) {
  const Rect area{0, 0, 20, 300};
  CGrafPtr port = NewOffscreenPort(&area, 32);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(port);
  TextFont(0);
  TextSize(12);
  const uint8_t title[] = "\x0CWindow title";
  const int16_t whole = StringWidth(title);
  auto advance = [&](int16_t width) {
    MoveTo(10, 15);
    DrawTruncatedTitle(title, width);
    Point pen;
    GetPen(&pen);
    return int16_t(pen.h - 10);
  };
  EXPECT_EQ(advance(whole), whole);            // exactly fits: whole
  EXPECT_EQ(advance(int16_t(whole + 40)), whole);
  // One pixel short: the characters that leave room for the ellipsis, then the ellipsis.
  const int16_t narrow = int16_t(whole - 1);
  int32_t kept = 0, n = 0;
  while (n < title[0] && kept + CharWidth(title[1 + n]) <= narrow - CharWidth(kTitleEllipsis)) kept += CharWidth(title[1 + n++]);
  EXPECT_LT(n, title[0]);
  EXPECT_EQ(advance(narrow), kept + CharWidth(kTitleEllipsis));
  EXPECT_LE(advance(narrow), narrow);
  EXPECT_EQ(advance(2), CharWidth(kTitleEllipsis));  // nothing fits but the ellipsis
  SetPort(saved);
  DisposeOffscreenPort(port);
}

// The pointer of each callout variant: a point near the middle of its triangle drags; variant 8
// has none, and its structure is the grown box alone.
TEST_F(WdefFrames, CalloutPointersByVariant) {
  // The grown box R of a port (40, 40) .. (100, 160): (37, 37) .. (103, 163).
  struct Case {
    int16_t variant;
    int16_t v, h;  // a pixel near the tip, inside the triangle
  };
  const Case cases[] = {
      {0, 46, 31}, {1, 31, 46}, {2, 31, 154}, {3, 46, 169},
      {4, 94, 169}, {5, 109, 154}, {6, 109, 46}, {7, 94, 31},
  };
  for (int16_t def : {3, 5}) {
    for (const Case& c : cases) {
      WindRecord r{};
      r.bounds = {40, 40, 100, 160};
      r.procID = int16_t(def * 16 + c.variant);
      r.visible = true;
      const int16_t id = int16_t(1100 + def * 10 + c.variant);
      res_.Add("WIND", id, EncodeWind(r));
      WindowPtr w = Open(id);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(Hit(w, c.v, c.h), wInDrag) << def << " variant " << c.variant;
      EXPECT_EQ(Hit(w, 60, 60), wInContent);
      // The other variants' pointers are not there.
      for (const Case& o : cases)
        if (o.variant != c.variant) {
          EXPECT_EQ(Hit(w, o.v, o.h), wNoHit) << def << " " << c.variant << " " << o.variant;
        }
      DisposeWindow(w);
    }
    WindRecord r{};
    r.bounds = {40, 40, 100, 160};
    r.procID = int16_t(def * 16 + 8);
    r.visible = true;
    res_.Add("WIND", int16_t(1100 + def * 10 + 8), EncodeWind(r));
    WindowPtr w = Open(int16_t(1100 + def * 10 + 8));
    RgnHandle box = NewRgn();
    const Rect grown{37, 37, 103, 163};
    if (def == 5) {
      RectRgn(box, &grown);
      EXPECT_TRUE(EqualRgn(box, w->strucRgn)) << "no pointer";
    }
    EXPECT_TRUE(EqualRect(&(**w->strucRgn).rgnBBox, &grown)) << def;
    for (const Case& c : cases) EXPECT_EQ(Hit(w, c.v, c.h), wNoHit) << def << " " << c.variant;
    DisposeRgn(box);
    DisposeWindow(w);
  }
}

TEST_F(WdefFrames, TheOvalAnswersByItsRingAndThePanelsByTheirContentOnly) {
  WindowPtr oval = Open(1010);  // port (40, 40) .. (100, 160)
  ASSERT_NE(oval, nullptr);
  EXPECT_EQ(Hit(oval, 70, 100), wInContent);
  EXPECT_EQ(Hit(oval, 41, 41), wNoHit);      // a corner of the port: beyond the grown oval too
  EXPECT_EQ(Hit(oval, 39, 100), wInDrag);    // above the oval, inside the grown one
  EXPECT_EQ(Hit(oval, 70, 38), wInDrag);
  EXPECT_EQ(Hit(oval, 50, 52), wInDrag);     // in a corner of the port, outside the oval
  EXPECT_EQ(Hit(oval, 35, 100), wNoHit);
  // Under the renderer condition the structure is the grown rectangle.
  ToolkitHooks h;
  h.rendererShapesWindows = [] { return true; };
  SetToolkitHooks(h);
  MoveWindow(oval, 40, 40, false);
  const Rect grown{36, 36, 104, 164};
  EXPECT_TRUE(EqualRect(&(**oval->strucRgn).rgnBBox, &grown));
  EXPECT_EQ(Hit(oval, 37, 37), wInDrag);
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  EXPECT_EQ(Drawn(oval, "def2_oval_shaped", false), "");
  ZMKXSetThemedDrawingLogForTests(nullptr);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].part, 38);
  EXPECT_TRUE(EqualRect(&log[0].rect, &grown));
  EXPECT_EQ(log[1].part, 39);
  const Rect inner{39, 39, 101, 161};
  EXPECT_TRUE(EqualRect(&log[1].rect, &inner));
  SetToolkitHooks(ToolkitHooks{});

  for (int16_t id : {int16_t(1012), int16_t(1015)}) {
    WindowPtr w = Open(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Hit(w, 70, 100), wInContent) << id;
    EXPECT_EQ(Hit(w, 38, 100), wNoHit) << id << ": the frame does not drag";
    DisposeWindow(w);
  }
  WindowPtr thin = Open(1014);
  EXPECT_EQ(Hit(thin, 38, 100), wInDrag);
  EXPECT_EQ(Hit(thin, 37, 100), wNoHit);
}

TEST_F(WdefFrames, InNativeModeTheRoundedCalloutDrawsNothingAndTheSquareOneDraws) {
  ZMKXSetNativeModeForTests(true);
  WindowPtr rounded = Open(1011);
  WindowPtr square = Open(1013);
  EXPECT_EQ(Drawn(rounded, "def3_native_draws_nothing", false), "");
  EXPECT_EQ(Drawn(square, "def5_square_callout", false), "");
}

}  // namespace

namespace {

// The grow outline of each titled definition, drawn on white as the window layer draws it.
class WdefOutlines : public WdefFrames {};

TEST_F(WdefOutlines, TheGrowOutlineFollowsTheDefinition) {
  const std::pair<int16_t, const char*> cases[] = {
      {1000, "def0_grow_outline"},       // title bar, 4-pixel frame, grow lines
      {1008, "def0_grow_outline_fixed"}, // title bar, 3-pixel frame, no grow lines
      {1005, "def8_grow_outline"},       // always 4 pixels
  };
  for (const auto& [id, golden] : cases) {
    WindowPtr w = Open(id);
    ASSERT_NE(w, nullptr);
    const Rect area{0, 0, 140, 280};
    CGrafPtr port = NewOffscreenPort(&area, 32);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    EraseRect(&area);
    Rect r{40, 30, 120, 230};
    GetWdefProc(int16_t(w->procID >> 4))(int16_t(w->procID & 15), w, wGrow, reinterpret_cast<intptr_t>(&r));
    EXPECT_EQ(CompareWithGolden(port, golden), "") << golden;
    // The outline's frame lies where the structure of a window of that content would be.
    Rect s = r;
    GetWindowStructRect(w, &s);
    if (id != 1005) {
      EXPECT_TRUE(GetPixel(s.left, s.top)) << golden;
      EXPECT_TRUE(GetPixel(int16_t(s.right - 1), int16_t(s.bottom - 1))) << golden;
      EXPECT_FALSE(GetPixel(int16_t(s.left - 1), int16_t(s.top - 1))) << golden;
    }
    SetPort(saved);
    DisposeOffscreenPort(port);
    DisposeWindow(w);
  }
}

// Through the window layer: the grow icon lands in the window's own pixels at the bottom right.
TEST_F(WdefOutlines, TheGrowIconIsDrawnIntoTheWindowsCorner) {
  WindowPtr w = Open(1000);
  ASSERT_NE(w, nullptr);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(w);
  EraseRect(&w->portRect);
  SetPort(saved);
  DrawGrowIcon(w);
  SetPort(w);
  const int16_t right = w->portRect.right, bottom = w->portRect.bottom;
  RGBColor c;
  GetCPixel(int16_t(right - 14), int16_t(bottom - 14), &c);  // the glyph's top-left corner
  EXPECT_EQ(c.red, 0);
  GetCPixel(int16_t(right - 1), int16_t(bottom - 1), &c);  // the box's light grey
  EXPECT_EQ(c.red >> 8, 0xC0);
  GetCPixel(int16_t(right - 17), int16_t(bottom - 17), &c);  // outside the box: untouched
  EXPECT_EQ(c.red >> 8, 0xFF);
  SetPort(saved);
  // A window without a grow box draws none.
  WindowPtr fixed = Open(1008);
  SetPort(fixed);
  EraseRect(&fixed->portRect);
  SetPort(saved);
  DrawGrowIcon(fixed);
  SetPort(fixed);
  GetCPixel(int16_t(fixed->portRect.right - 1), int16_t(fixed->portRect.bottom - 1), &c);
  EXPECT_EQ(c.red >> 8, 0xFF);
  SetPort(saved);
}

// Native mode: the system draws the caption, so definitions 0 and 8 keep no title bar and test
// no close box, while definition 9 keeps both; the grow box is the themed part 26.
TEST_F(WdefOutlines, NativeModeLeavesTheCaptionToTheSystem) {
  ZMKXSetNativeModeForTests(true);
  WindowPtr doc = Open(1000);
  ASSERT_NE(doc, nullptr);
  const Rect s = Struct(doc);
  const Rect want{36, 26, 114, 194};  // the frame alone
  EXPECT_TRUE(EqualRect(&s, &want));
  WindowPtr dialog = Open(1002);  // variant 5 keeps nothing of its port as title bar
  const Rect c = Content(dialog);
  const Rect port{40, 30, 110, 190};
  EXPECT_TRUE(EqualRect(&c, &port));
  WindowPtr columns = Open(1006);
  EXPECT_EQ(Hit(columns, 30, 240), wInGoAway);
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  GetWdefProc(0)(8, doc, wDrawGIcon, 0);
  ZMKXSetThemedDrawingLogForTests(nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].part, 26);
  const Rect grow{94, 174, 110, 190};
  EXPECT_TRUE(EqualRect(&log[0].rect, &grow));
}

}  // namespace

namespace {

class WdefScreen : public WdefFrames {};

// Composed onto the screen, a variant-5 window's pixels show only in its content: the title bar
// kept at the top of its port stays the frame's.
TEST_F(WdefScreen, TheTitleBarInThePortSurvivesTheComposition) {
  WindowPtr w = Open(1002);  // port (40, 30) .. (110, 190); its title bar the top 19 rows
  ASSERT_NE(w, nullptr);
  GrafPtr saved;
  GetPort(&saved);
  SetPort(w);
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  PaintRect(&w->portRect);
  Rect screen = (**GetMainDevice()).gdRect;
  CGrafPtr out = NewOffscreenPort(&screen, 32);
  ComposeScreen(out);
  SetPort(out);
  auto at = [](int16_t v, int16_t h) {
    RGBColor c;
    GetCPixel(h, v, &c);
    return c;
  };
  EXPECT_NE(at(48, 60).green, 0) << "the title bar is not the window's red";
  EXPECT_EQ(at(48, 150).green, 0) << "the kept box at the right is content";
  EXPECT_EQ(at(48, 150).red, 0xFFFF);
  EXPECT_EQ(at(80, 60).green, 0) << "below the title bar, the content";
  SetPort(saved);
  DisposeOffscreenPort(out);
}

TEST_F(WdefScreen, CaptionsOfTheProgramsFrames) {
  struct Case {
    int16_t id;
    bool caption;
  };
  const Case cases[] = {{1000, true}, {1002, true}, {1005, true}, {1006, true},
                        {1003, false}, {1004, false}, {1010, false}, {1013, false}, {1016, true}};
  for (const Case& c : cases) {
    WindowPtr w = Open(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ZMKXWindowCaption(w), c.caption) << c.id;
    DisposeWindow(w);
  }
}

}  // namespace
