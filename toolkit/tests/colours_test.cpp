// The fixed interface colours in both looks, the grey pen's native bands as the port sees them,
// the port's pen and colour state saved and restored, the marker pens and the animated entry.
#include <gtest/gtest.h>

#include "platform/events.h"
#include "platform/native_windows.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/draw/colors.h"

namespace {

bool Same(const RGBColor& a, const RGBColor& b) { return RGBColorEquals(a, b); }

struct Fixed {
  const char* name;
  RGBColor* (*set)(RGBColor*);
  RGBColor classic;
  int16_t native;  // toolbox colour in native mode; -1: the same in both looks
};

// The colour record's own two extremes fill without answering the pointer.
RGBColor* Black(RGBColor* c) {
  SetRGBBlack(c);
  return c;
}
RGBColor* White(RGBColor* c) {
  SetRGBWhite(c);
  return c;
}

const Fixed kFixed[] = {
    {"black", Black, {0, 0, 0}, -1},
    {"white", White, {0xFFFF, 0xFFFF, 0xFFFF}, -1},
    {"red", SetRGBRed, {0xFFFF, 0, 0}, -1},
    {"green", SetRGBGreen, {0, 0xFFFF, 0}, -1},
    {"blue", SetRGBBlue, {0, 0, 0xFFFF}, -1},
    {"yellow", SetRGBYellow, {0xFFFF, 0xFFFF, 0}, -1},
    {"amber", SetRGBAmber, {0xFF00, 0xF800, 0x1000}, -1},
    {"pale yellow", SetRGBPaleYellow, {0xEE48, 0xEE48, 0xB798}, -1},
    {"dark yellow", SetRGBDarkYellow, {0xE6E6, 0xE6E6, 0}, -1},
    {"near black", SetRGBNearBlack, {0x0505, 0x0505, 0x0505}, -1},
    {"dark grey", SetRGBDarkGrey, {0x2100, 0x2100, 0x2100}, -1},
    {"shadow grey", SetRGBShadowGrey, {0x7373, 0x7373, 0x7373}, 8},
    {"button grey", SetRGBButtonGrey, {0xB851, 0xB851, 0xB851}, 11},
    {"palette grey", SetRGBPaletteGrey, {0xBEBE, 0xBEBE, 0xBEBD}, 11},
};

class Colours : public ::testing::Test {
 protected:
  void TearDown() override { ZMKXSetNativeModeForTests(false); }
};

TEST_F(Colours, EachSetterFillsItsColourInBothLooks) {
  for (bool native : {false, true}) {
    ZMKXSetNativeModeForTests(native);
    for (const Fixed& f : kFixed) {
      RGBColor c{1, 2, 3};
      EXPECT_EQ(f.set(&c), &c) << f.name;
      const RGBColor want = native && f.native >= 0 ? ZmkColor(f.native) : f.classic;
      EXPECT_TRUE(Same(c, want)) << f.name << (native ? " native" : " classic") << ": " << c.red << " "
                                 << c.green << " " << c.blue;
    }
  }
  // The palette grey's blue lies one below its red and green outside native mode.
  ZMKXSetNativeModeForTests(false);
  RGBColor p{};
  SetRGBPaletteGrey(&p);
  EXPECT_EQ(p.blue + 1, p.red);
  EXPECT_EQ(p.red, p.green);
  RGBColor c{};
  EXPECT_EQ(SetRGB(&c, 7, 8, 9), &c);
  EXPECT_TRUE(Same(c, RGBColor{7, 8, 9}));
  EXPECT_FALSE(RGBColorEquals(RGBColor{7, 8, 9}, RGBColor{7, 8, 10}));
  EXPECT_EQ(SetRGBRed(nullptr), nullptr);
}

class PortColours : public Colours {
 protected:
  void SetUp() override {
    InitGraf();
    GetPort(&saved_);
    const Rect r{0, 0, 10, 10};
    w_ = NewCWindow(nullptr, &r, nullptr, false, documentProc, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(w_, nullptr);
    SetPort(w_);
  }
  void TearDown() override {
    SetPort(saved_);
    DisposeWindow(w_);
    ClearQueuedMouseStates();
    ResetAnimatedEntries();
    Colours::TearDown();
  }
  static RGBColor Fore() {
    RGBColor c{};
    GetForeColor(&c);
    return c;
  }
  GrafPtr saved_ = nullptr;
  WindowPtr w_ = nullptr;
};

TEST_F(PortColours, TheGreyPenTakesItsNativeBandByLevel) {
  ZMKXSetNativeModeForTests(true);
  const struct {
    uint16_t level;
    RGBColor want;
  } cases[] = {{3999, {0, 0, 0}}, {4000, ZmkColor(16)}, {54999, ZmkColor(13)}, {55000, {0xFFFF, 0xFFFF, 0xFFFF}}};
  for (const auto& c : cases) {
    SetGreyPen(2, c.level);
    EXPECT_TRUE(Same(Fore(), c.want)) << c.level;
    EXPECT_EQ(w_->pnSize.h, 2);
    EXPECT_EQ(w_->pnSize.v, 2);
  }
  ZMKXSetNativeModeForTests(false);
  SetGreyPen(1, 54999);
  EXPECT_TRUE(Same(Fore(), RGBColor{54999, 54999, 54999}));
}

TEST_F(PortColours, TheMarkerPensDrawOnWhiteWithAThinPen) {
  const RGBColor fore{0x1111, 0x2222, 0x3333}, back{0x4444, 0x5555, 0x6666};
  for (bool white : {false, true}) {
    RGBForeColor(&fore);
    RGBBackColor(&back);
    PenSize(3, 5);
    PenMode(10);
    if (white) SetWhitePen();
    else SetMarkerPen();
    EXPECT_TRUE(Same(Fore(), white ? RGBColor{0xFFFF, 0xFFFF, 0xFFFF} : RGBColor{0, 0, 0}));
    RGBColor bk{};
    GetBackColor(&bk);
    EXPECT_TRUE(Same(bk, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(w_->pnSize.h, 1);
    EXPECT_EQ(w_->pnSize.v, 1);
    EXPECT_EQ(w_->pnMode, 8);
  }
}

TEST(AnimatedColour, RedStepsAndCarriesIntoGreenThenBlue) {
  const struct {
    RGBColor from, to;
  } cases[] = {
      {{0, 0, 0}, {1000, 0, 0}},
      {{62999, 5, 5}, {63999, 5, 5}},             // up to the top exactly
      {{63000, 5, 5}, {0, 1005, 5}},              // past it: restarts and carries
      {{63500, 63000, 7}, {0, 0, 1007}},          // a carry through green into blue
      {{63500, 63000, 63000}, {0, 0, 0}},         // and blue restarts too
  };
  for (const auto& c : cases) {
    const RGBColor got = StepAnimatedColor(c.from);
    EXPECT_TRUE(Same(got, c.to)) << c.from.red << " " << c.from.green << " " << c.from.blue << " -> " << got.red
                                 << " " << got.green << " " << got.blue;
  }
}

TEST_F(PortColours, AnAnimatedEntryRunsUntilThePressAndComesBack) {
  constexpr int16_t kEntry = 254;
  RGBColor was{};
  Index2Color(kEntry, &was);
  const RGBColor other{1, 2, 3};
  AnimateEntry(w_, kEntry, &other);  // left over from an earlier run: the fixed colour comes back
  for (int i = 0; i < 70; ++i) QueueMouseState(Point{0, 0}, false);
  QueueMouseState(Point{0, 0}, true);
  AnimatePaletteEntry(w_, kEntry);
  EXPECT_EQ(QueuedMouseStatesLeft(), 0u);  // every state before the press was a step
  EXPECT_TRUE(Same(AnimatedEntryColor(kEntry), was));
}

}  // namespace
