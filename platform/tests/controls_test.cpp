#include "platform/controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/resource_records.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/toolbox_util.h"

namespace {

// The window's content starts at this global point, so a local point p is global p + origin.
constexpr int16_t kLeft = 100, kTop = 80;

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    FlushEvents(everyEvent, 0);
    SetMouseState(Point{0, 0}, false);
    Rect bounds{kTop, kLeft, int16_t(kTop + 200), int16_t(kLeft + 300)};
    window_ = NewCWindow(nullptr, &bounds, nullptr, true, documentProc, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(window_, nullptr);
    SetPort(window_);
    EraseRect(&window_->portRect);
  }
  void TearDown() override {
    ClearQueuedMouseStates();
    SetCdefProc(0, nullptr);
    SetCdefProc(1, nullptr);
    InitWindows();
    FlushEvents(everyEvent, 0);
    zmk_windows_exit();
    QDShutdown();
  }

  static Point Global(int16_t v, int16_t h) { return Point{int16_t(v + kTop), int16_t(h + kLeft)}; }

  // The window's pixels in r, as 0x00RRGGBB words.
  std::vector<uint32_t> Pixels(const Rect& r) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(window_);
    std::vector<uint32_t> out;
    for (int16_t v = r.top; v < r.bottom; ++v)
      for (int16_t h = r.left; h < r.right; ++h) {
        RGBColor c;
        GetCPixel(h, v, &c);
        out.push_back((uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8));
      }
    SetPort(saved);
    return out;
  }
  // Pixels of r darker than mid grey.
  int Dark(const Rect& r) {
    int n = 0;
    for (uint32_t p : Pixels(r)) {
      const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
      if (sum < 3 * 0x80) ++n;
    }
    return n;
  }
  int NonWhite(const Rect& r) {
    int n = 0;
    for (uint32_t p : Pixels(r))
      if (p != 0xFFFFFF) ++n;
    return n;
  }
  bool IsWhite(int16_t v, int16_t h) { return NonWhite(Rect{v, h, int16_t(v + 1), int16_t(h + 1)}) == 0; }

  ControlHandle Make(Rect r, const char* title, int16_t procID, int16_t value = 0, int16_t min = 0,
                     int16_t max = 1, bool visible = true) {
    Str255 t;
    c2pstrcpy(t, title);
    return NewControl(window_, &r, t, visible, value, min, max, procID, 0);
  }
  // A vertical bar at h 200..216, v 10..110: arrows 10..26 and 94..110, the thumb 16 high
  // travelling 52 pixels from 26.
  ControlHandle Bar(int16_t value, int16_t max) { return Make(Rect{10, 200, 110, 216}, "", scrollBarProc, value, 0, max); }

  WindowPtr window_ = nullptr;
};

TEST_F(ControlsTest, PushButtonLooks) {
  const Rect r{20, 20, 44, 120};
  ControlHandle c = Make(r, "Apply", pushButProc);
  ASSERT_NE(c, nullptr);
  const Rect inner{24, 24, 40, 116};
  const std::vector<uint32_t> released = Pixels(r);
  EXPECT_GT(Dark(r), 0);                       // frame and title
  EXPECT_LT(Dark(inner), (40 - 24) * (116 - 24) / 4);
  HiliteControl(c, inButton);
  const std::vector<uint32_t> pressed = Pixels(r);
  EXPECT_NE(pressed, released);
  EXPECT_GT(Dark(inner), (40 - 24) * (116 - 24) * 3 / 4);  // a filled face, the title in white
  HiliteControl(c, 0);
  EXPECT_EQ(Pixels(r), released);
  // Inactive: the title is no longer black.
  HiliteControl(c, kControlInactivePart);
  EXPECT_NE(Pixels(r), released);
  int black = 0;
  for (uint32_t p : Pixels(inner))
    if (p == 0) ++black;
  EXPECT_EQ(black, 0);
}

TEST_F(ControlsTest, CheckBoxAndRadioShowTheirValue) {
  // The mark is 12 pixels at the left, centred: v 26..38 for a box 22..42.
  ControlHandle box = Make(Rect{22, 20, 42, 140}, "Rapid", checkBoxProc);
  ControlHandle radio = Make(Rect{52, 20, 72, 140}, "Climb", radioButProc);
  const Rect boxMark{29, 22, 35, 30};     // inside the frame of the box's mark
  const Rect radioMark{60, 24, 64, 28};   // the middle of the radio's dot
  EXPECT_EQ(Dark(boxMark), 0);
  EXPECT_EQ(Dark(radioMark), 0);
  SetControlValue(box, 1);
  SetControlValue(radio, 1);
  EXPECT_GT(Dark(boxMark), 4);
  EXPECT_GE(Dark(radioMark), 12);
  SetControlValue(box, 0);
  EXPECT_EQ(Dark(boxMark), 0);
  // A pressed box is drawn apart from a released one with the same value.
  const std::vector<uint32_t> released = Pixels(Rect{22, 20, 42, 40});
  HiliteControl(box, inCheckBox);
  EXPECT_NE(Pixels(Rect{22, 20, 42, 40}), released);
}

TEST_F(ControlsTest, ValuesStayWithinTheLimits) {
  ControlHandle c = Make(Rect{10, 10, 26, 200}, "", scrollBarProc, 50, 0, 10);
  EXPECT_EQ(GetControlValue(c), 10);  // clamped when made
  struct Step {
    const char* what;
    int16_t min, max, value;       // -1000: leave as is
    int16_t wantValue;
  } steps[] = {
      {"below the minimum", -1000, -1000, -5, 0},
      {"above the maximum", -1000, -1000, 15, 10},
      {"inside", -1000, -1000, 7, 7},
      {"maximum lowered under the value", -1000, 5, -1000, 5},
      {"minimum raised over the value", 6, -1000, -1000, 6},
      {"maximum below the minimum", -1000, 2, -1000, 6},
      {"value set with max below min", -1000, -1000, 0, 6},
      {"negative range", -20, -10, -1000, -10},
  };
  for (const Step& s : steps) {
    if (s.min != -1000) SetControlMinimum(c, s.min);
    if (s.max != -1000) SetControlMaximum(c, s.max);
    if (s.value != -1000) SetControlValue(c, s.value);
    EXPECT_EQ(GetControlValue(c), s.wantValue) << s.what;
  }
  EXPECT_EQ(GetControlMinimum(c), -20);
  EXPECT_EQ(GetControlMaximum(c), -10);
  // Stale and null handles answer neutrally.
  EXPECT_EQ(GetControlValue(nullptr), 0);
  DisposeControl(c);
  EXPECT_FALSE(IsValidControlHandle(c));
  EXPECT_EQ(GetControlValue(c), 0);
  SetControlValue(c, 3);  // nothing happens
}

TEST_F(ControlsTest, ScrollBarDrawsItsThumbWhereTheValueIs) {
  ControlHandle bar = Bar(0, 10);
  // Thumb at 26..42: white inside; the track under it patterned.
  EXPECT_TRUE(IsWhite(34, 208));
  EXPECT_GT(NonWhite(Rect{60, 202, 90, 214}), 0);
  // Arrow marks are drawn while the bar can scroll.
  EXPECT_GT(Dark(Rect{12, 202, 24, 214}), 0);
  SetControlValue(bar, 10);  // thumb at 78..94
  EXPECT_TRUE(IsWhite(86, 208));
  EXPECT_GT(NonWhite(Rect{28, 202, 40, 214}), 0);  // patterned track where the thumb was
  const std::vector<uint32_t> before = Pixels(Rect{10, 200, 110, 216});
  HiliteControl(bar, inUpButton);
  EXPECT_NE(Pixels(Rect{10, 200, 110, 216}), before);
  EXPECT_GT(Dark(Rect{12, 202, 24, 214}), Dark(Rect{96, 202, 108, 214}));
  HiliteControl(bar, 0);
  // Nothing to scroll: a white track, no thumb, no arrow marks.
  SetControlMaximum(bar, 0);
  EXPECT_EQ(NonWhite(Rect{27, 201, 93, 215}), 0);
  EXPECT_EQ(Dark(Rect{12, 202, 24, 214}), 0);
}

TEST_F(ControlsTest, FindControlAndTestControlAnswerTheParts) {
  ControlHandle push = Make(Rect{20, 20, 40, 100}, "OK", pushButProc);
  ControlHandle check = Make(Rect{50, 20, 66, 140}, "Rapid", checkBoxProc);
  ControlHandle hidden = Make(Rect{80, 20, 100, 100}, "Hidden", pushButProc, 0, 0, 1, false);
  ControlHandle bar = Bar(0, 10);
  // A newer control over an older one wins.
  ControlHandle over = Make(Rect{30, 60, 40, 100}, "Over", radioButProc);
  struct Case {
    int16_t v, h;
    int16_t part;
    ControlHandle control;
  } cases[] = {
      {25, 30, inButton, push},     {35, 70, inButton, over},      {55, 30, inCheckBox, check},
      {90, 30, 0, nullptr},         {15, 205, inUpButton, bar},     {100, 205, inDownButton, bar},
      {30, 205, inThumb, bar},      {60, 205, inPageDown, bar},     {5, 205, 0, nullptr},
      {150, 150, 0, nullptr},       {109, 215, inDownButton, bar},  {110, 215, 0, nullptr},
  };
  for (const Case& c : cases) {
    ControlHandle found = reinterpret_cast<ControlHandle>(1);
    EXPECT_EQ(FindControl(Point{c.v, c.h}, window_, &found), c.part) << c.v << "," << c.h;
    EXPECT_EQ(found, c.control) << c.v << "," << c.h;
  }
  EXPECT_EQ(TestControl(bar, Point{30, 205}), inThumb);
  EXPECT_EQ(TestControl(push, Point{30, 205}), 0);
  EXPECT_EQ(TestControl(hidden, Point{90, 30}), 0);
  SetControlValue(bar, 10);  // thumb at the bottom: the track above is page up
  EXPECT_EQ(TestControl(bar, Point{30, 205}), inPageUp);
  EXPECT_EQ(TestControl(bar, Point{85, 205}), inThumb);
  // Inactive controls are not found, and neither is a bar with nothing to scroll.
  HiliteControl(push, kControlInactivePart);
  ControlHandle found = nullptr;
  EXPECT_EQ(FindControl(Point{25, 30}, window_, &found), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(TestControl(push, Point{25, 30}), 0);
  SetControlMaximum(bar, 0);
  EXPECT_EQ(TestControl(bar, Point{15, 205}), 0);
  ShowControl(hidden);
  EXPECT_EQ(FindControl(Point{90, 30}, window_, &found), inButton);
  EXPECT_EQ(found, hidden);
}

// What the action procedure saw, poll by poll.
struct ActionCall {
  int16_t part;
  uint8_t hilite;
  uint32_t ticks;
};
std::vector<ActionCall> gActions;
void RecordAction(ControlHandle c, int16_t part) { gActions.push_back({part, (**c).contrlHilite, TickCount()}); }

TEST_F(ControlsTest, TrackControlFollowsTheQueuedMouse) {
  ControlHandle c = Make(Rect{20, 20, 40, 100}, "OK", pushButProc);
  const Rect r = (**c).contrlRect;
  const std::vector<uint32_t> released = Pixels(r);
  struct Path {
    const char* what;
    std::vector<std::pair<Point, bool>> states;  // after the press at (30, 40)
    int16_t want;
    std::vector<int16_t> parts;                  // the action procedure's part, poll by poll
  } paths[] = {
      {"a click", {{Global(30, 40), false}}, inButton, {inButton}},
      {"out and back, released inside",
       {{Global(30, 40), true}, {Global(70, 40), true}, {Global(30, 90), true}, {Global(31, 91), false}},
       inButton,
       {inButton, inButton, 0, inButton}},
      {"released outside",
       {{Global(30, 40), true}, {Global(70, 40), true}, {Global(70, 40), false}},
       0,
       {inButton, inButton, 0}},
      {"out, released on the edge", {{Global(19, 40), true}, {Global(40, 40), false}}, 0, {inButton, 0}},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.what);
    gActions.clear();
    SetMouseState(Global(30, 40), true);
    for (const auto& s : p.states) QueueMouseState(s.first, s.second);
    SetQueuedMouseTickStep(3);
    const uint32_t start = TickCount();
    EXPECT_EQ(TrackControl(c, Point{30, 40}, RecordAction), p.want);
    ASSERT_EQ(gActions.size(), p.parts.size());
    for (size_t i = 0; i < gActions.size(); ++i) {
      EXPECT_EQ(gActions[i].part, p.parts[i]) << i;
      EXPECT_EQ(gActions[i].hilite, p.parts[i]) << i;  // pressed exactly while inside
      EXPECT_EQ(gActions[i].ticks, start + 3 * i) << i;  // one step a poll
    }
    EXPECT_EQ(QueuedMouseStatesLeft(), 0u);
    EXPECT_EQ((**c).contrlHilite, 0);
    EXPECT_EQ(Pixels(r), released);  // drawn released again
    ClearQueuedMouseStates();
  }
  // A press outside every part answers at once, without polling.
  QueueMouseState(Global(30, 40), false);
  gActions.clear();
  EXPECT_EQ(TrackControl(c, Point{60, 40}, RecordAction), 0);
  EXPECT_TRUE(gActions.empty());
  EXPECT_EQ(QueuedMouseStatesLeft(), 1u);
}

// The scroll bar's action procedure as a window with a bar has it: arrows one line, the page
// parts five.
void ScrollAction(ControlHandle c, int16_t part) {
  gActions.push_back({part, (**c).contrlHilite, TickCount()});
  int16_t step = 0;
  switch (part) {
    case inUpButton: step = -1; break;
    case inDownButton: step = 1; break;
    case inPageUp: step = -5; break;
    case inPageDown: step = 5; break;
    default: return;
  }
  SetControlValue(c, int16_t(GetControlValue(c) + step));
}

TEST_F(ControlsTest, ScrollBarPartsChangeTheValueThroughTheActionProcedure) {
  ControlHandle bar = Bar(1, 10);
  struct Case {
    const char* what;
    int16_t startValue;
    int16_t pressV;
    std::vector<std::pair<int16_t, bool>> states;  // v of each state (h 205)
    int16_t wantValue, wantPart;
    size_t calls;
  } cases[] = {
      {"down arrow held three polls", 1, 100, {{100, true}, {100, true}, {100, true}, {100, false}}, 5, inDownButton, 4},
      {"down arrow, out of the bar for a poll", 1, 100, {{140, true}, {100, false}}, 2, inDownButton, 2},
      {"up arrow stops at the minimum", 1, 15, {{15, true}, {15, true}, {15, false}}, 0, inUpButton, 3},
      // Paging stops when the thumb reaches the mouse: 0 -> 5 -> 10, then the thumb is under it.
      {"page down until the thumb", 0, 90, {{90, true}, {90, true}, {90, false}}, 10, 0, 3},
      {"page up once", 10, 30, {{30, false}}, 5, inPageUp, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetControlValue(bar, c.startValue);
    gActions.clear();
    SetMouseState(Global(c.pressV, 205), true);
    for (const auto& s : c.states) QueueMouseState(Global(s.first, 205), s.second);
    EXPECT_EQ(TrackControl(bar, Point{c.pressV, 205}, ScrollAction), c.wantPart);
    EXPECT_EQ(GetControlValue(bar), c.wantValue);
    EXPECT_EQ(gActions.size(), c.calls);
    ClearQueuedMouseStates();
  }
}

TEST_F(ControlsTest, DraggingTheThumbMovesTheValue) {
  ControlHandle bar = Bar(0, 10);
  gActions.clear();
  // Thumb at 26..42; 26 pixels down is half of its 52-pixel travel.
  SetMouseState(Global(30, 208), true);
  QueueMouseState(Global(45, 208), true);
  QueueMouseState(Global(56, 210), false);
  EXPECT_EQ(TrackControl(bar, Point{30, 208}, ScrollAction), inThumb);
  EXPECT_EQ(GetControlValue(bar), 5);
  EXPECT_TRUE(gActions.empty());  // no action for the thumb
  EXPECT_EQ((**bar).contrlHilite, 0);
  ClearQueuedMouseStates();
  // Past the end of the travel (still within 24 pixels of the bar): the maximum.
  SetMouseState(Global(55, 208), true);
  QueueMouseState(Global(130, 208), false);
  EXPECT_EQ(TrackControl(bar, Point{55, 208}, nullptr), inThumb);
  EXPECT_EQ(GetControlValue(bar), 10);
  ClearQueuedMouseStates();
  // Released far from the bar: the value stays.
  SetMouseState(Global(85, 208), true);
  QueueMouseState(Global(40, 290), false);
  EXPECT_EQ(TrackControl(bar, Point{85, 208}, nullptr), 0);
  EXPECT_EQ(GetControlValue(bar), 10);
}

TEST_F(ControlsTest, QueuedStatesStepWithEveryPollOfTheButton) {
  SetMouseState(Global(1, 1), false);
  QueueMouseState(Global(10, 20), true);
  QueueMouseState(Global(11, 22), true);
  QueueMouseState(Global(12, 24), false);
  SetQueuedMouseTickStep(2);
  const uint32_t t0 = TickCount();
  EXPECT_EQ(TickCount(), t0);  // held between polls
  Point p;
  GetMouse(&p);  // no poll: the state from before
  EXPECT_EQ(p.v, 1);
  EXPECT_TRUE(Button());
  GetMouse(&p);
  EXPECT_EQ(p.v, 10);  // local to the window's port
  EXPECT_EQ(p.h, 20);
  EXPECT_EQ(TickCount(), t0 + 2);
  EXPECT_TRUE(StillDown());
  EventRecord e{};
  EXPECT_FALSE(EventAvail(mDownMask, &e));
  EXPECT_EQ(e.where.v, kTop + 11);  // event records report the state too
  EXPECT_EQ(e.when, t0 + 4);
  EXPECT_FALSE(WaitMouseUp());
  GetMouse(&p);
  EXPECT_EQ(p.h, 24);
  // The queue is empty: the last state stays, the clock still moves a step a poll.
  EXPECT_FALSE(Button());
  EXPECT_FALSE(StillDown());
  EXPECT_EQ(TickCount(), t0 + 10);
  GetMouse(&p);
  EXPECT_EQ(p.h, 24);
  ClearQueuedMouseStates();
  EXPECT_FALSE(Button());  // the last state taken stays
  // Without queued states the clock runs on its own.
  QueueMouseState(Global(0, 0), true);
  StillDown();
  ClearQueuedMouseStates();
  EXPECT_EQ(QueuedMouseStatesLeft(), 0u);
  EXPECT_TRUE(Button());
}

TEST_F(ControlsTest, GetNewControlReadsItsRecordAndRefusesBadOnes) {
  ScratchResFile file;
  CntlRecord rec;
  rec.rect = {30, 250, 130, 266};
  rec.visible = true;
  rec.min = 0;
  rec.max = 20;
  file.Add("CNTL", 300, EncodeCntl(rec));
  std::vector<uint8_t> bytes = EncodeCntl(rec);
  bytes.resize(200);
  file.Add("CNTL", 301, bytes);
  bytes = EncodeCntl(rec);
  bytes.resize(330, 0);
  file.Add("CNTL", 302, bytes);
  ControlHandle c = GetNewControl(300, window_);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ResRecordError(), noErr);
  EXPECT_EQ((**c).procID, scrollBarProc);
  EXPECT_EQ((**c).contrlRect.top, 30);
  EXPECT_EQ((**c).contrlRect.right, 266);
  EXPECT_EQ(GetControlMaximum(c), 20);
  EXPECT_EQ(GetControlValue(c), 0);
  EXPECT_EQ(TestControl(c, Point{35, 255}), inUpButton);
  EXPECT_EQ(GetControlList(window_), c);
  for (int16_t id : {301, 302, 303}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetNewControl(id, window_), nullptr) << id;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("GetNewControl"), std::string::npos) << id;
    EXPECT_NE(log.find(std::to_string(id)), std::string::npos) << id;
    EXPECT_EQ(ResRecordError(), id == 303 ? OSErr(resNotFound) : OSErr(badExtResource)) << id;
  }
  // Only the good control belongs to the window.
  EXPECT_EQ(GetControlList(window_), c);
  EXPECT_EQ((**c).nextControl, nullptr);
}

TEST_F(ControlsTest, ControlsGoWithTheirWindow) {
  ControlHandle a = Make(Rect{20, 20, 40, 100}, "A", pushButProc);
  ControlHandle b = Make(Rect{50, 20, 66, 100}, "B", checkBoxProc);
  EXPECT_EQ(GetControlList(window_), a);
  EXPECT_EQ((**a).nextControl, b);
  DisposeWindow(window_);
  window_ = nullptr;
  EXPECT_FALSE(IsValidControlHandle(a));
  EXPECT_FALSE(IsValidControlHandle(b));
  Draw1Control(a);  // nothing happens
  EXPECT_EQ(TrackControl(b, Point{55, 30}, nullptr), 0);
}

TEST_F(ControlsTest, ShowHideMoveAndSizeRedrawInTheOwnersPort) {
  ControlHandle c = Make(Rect{20, 20, 40, 100}, "Go", pushButProc);
  const Rect first{20, 20, 40, 100};
  EXPECT_GT(NonWhite(first), 0);
  ValidWindowRect(window_, &window_->portRect);
  HideControl(c);
  EXPECT_EQ(NonWhite(first), 0);
  RgnHandle update = NewRgn();
  GetWindowUpdateRgn(window_, update);
  EXPECT_TRUE(EqualRect(&(**update).rgnBBox, &first));
  EXPECT_EQ(TestControl(c, Point{30, 30}), 0);
  ShowControl(c);
  EXPECT_GT(NonWhite(first), 0);
  MoveControl(c, 120, 60);
  EXPECT_EQ(NonWhite(first), 0);
  EXPECT_GT(NonWhite(Rect{60, 120, 80, 200}), 0);
  EXPECT_EQ(TestControl(c, Point{70, 130}), inButton);
  SizeControl(c, 40, 30);
  EXPECT_EQ((**c).contrlRect.bottom, 90);
  EXPECT_EQ((**c).contrlRect.right, 160);
  EXPECT_EQ(NonWhite(Rect{60, 161, 80, 200}), 0);
  EXPECT_EQ(TestControl(c, Point{85, 130}), inButton);
  Str255 title;
  c2pstrcpy(title, "Stop");
  SetControlTitle(c, title);
  Str255 back;
  GetControlTitle(c, back);
  EXPECT_TRUE(EqualString(back, title, true, true));
  // Drawing leaves the current port and its pen and colours as they were.
  CGrafPtr other = NewOffscreenPort(&first, 32);
  SetPort(other);
  RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  Draw1Control(c);
  DrawControls(window_);
  GrafPtr now;
  GetPort(&now);
  EXPECT_EQ(now, other);
  RGBColor fore;
  GetForeColor(&fore);
  EXPECT_EQ(fore.red, 0xFFFF);
  EXPECT_EQ(fore.green, 0);
  SetPort(window_);
  DisposeOffscreenPort(other);
  DisposeRgn(update);
}

std::vector<int16_t> gDefMessages;
int32_t TestCdef(int16_t variant, ControlHandle c, int16_t message, intptr_t param) {
  gDefMessages.push_back(message);
  if (message == testCntl) {
    const Point p{int16_t(uint32_t(param) >> 16), int16_t(param & 0xFFFF)};
    return PtInRect(p, &(**c).contrlRect) ? int16_t(50 + variant) : 0;
  }
  return 0;
}

TEST_F(ControlsTest, ARegisteredDefinitionDrawsAndHitTestsItsKind) {
  SetCdefProc(0, TestCdef);
  gDefMessages.clear();
  ControlHandle c = Make(Rect{20, 20, 40, 100}, "Own", checkBoxProc);
  EXPECT_EQ(gDefMessages, (std::vector<int16_t>{initCntl, drawCntl}));
  EXPECT_EQ(NonWhite(Rect{20, 20, 40, 100}), 0);  // the built-in look is not drawn
  EXPECT_EQ(TestControl(c, Point{30, 30}), 51);
  HiliteControl(c, kControlInactivePart);
  gDefMessages.clear();
  EXPECT_EQ(TestControl(c, Point{30, 30}), 0);  // inactive: not even asked
  EXPECT_TRUE(gDefMessages.empty());
  DisposeControl(c);
  EXPECT_EQ(gDefMessages.back(), dispCntl);
  // Back to the built-in look.
  SetCdefProc(0, nullptr);
  ControlHandle plain = Make(Rect{20, 20, 40, 100}, "Plain", pushButProc);
  EXPECT_GT(NonWhite(Rect{20, 20, 40, 100}), 0);
  // A kind with neither a registered nor a built-in definition draws nothing and is not hit.
  ControlHandle odd = Make(Rect{50, 20, 70, 100}, "Odd", 48);
  EXPECT_EQ(NonWhite(Rect{50, 20, 70, 100}), 0);
  EXPECT_EQ(TestControl(odd, Point{60, 30}), 0);
  EXPECT_EQ(TestControl(plain, Point{30, 30}), inButton);
}

}  // namespace
