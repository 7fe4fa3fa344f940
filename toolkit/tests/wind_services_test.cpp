// The small services of the window classes: the Latin-1 to Mac Roman table (checked against the
// C library's own converter between the two code pages) and the interface colours of both looks.
#include "toolkit/draw/colors.h"
#include "toolkit/wind/cwind.h"

#include "platform/native_windows.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <set>

namespace {

// The Mac Roman byte the system converter gives for a Windows code-page byte; -1 when it has none.
int IconvMacRoman(uint8_t latin) {
  iconv_t cd = iconv_open("MACINTOSH", "CP1252");
  if (cd == iconv_t(-1)) return -2;
  char in[1] = {char(latin)};
  char out[8] = {};
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == size_t(-1) || sizeof out - ol != 1) return -1;
  return uint8_t(out[0]);
}

TEST(LatinToMac, EveryPairIsThePublishedMapping) {
  ASSERT_GE(IconvMacRoman('A'), 0) << "the C library cannot convert CP1252 to MACINTOSH";
  LatinToMacTable t{};
  InitLatinToMacTable(&t);
  std::set<int> firsts;
  for (const auto& p : t.pairs) {
    EXPECT_EQ(IconvMacRoman(p[0]), p[1]) << std::hex << int(p[0]);
    EXPECT_GE(p[1], 0x80);
    firsts.insert(p[0]);
  }
  EXPECT_EQ(firsts.size(), size_t(kLatinToMacPairs));  // no character twice
  // Every character above 0x7F both sets share is in the table.
  int shared = 0;
  for (int c = 0x80; c <= 0xFF; ++c)
    if (IconvMacRoman(uint8_t(c)) >= 0x80) ++shared;
  EXPECT_EQ(shared, kLatinToMacPairs);
}

TEST(LatinToMac, CharactersAndTexts) {
  LatinToMacTable t{};
  InitLatinToMacTable(&t);
  EXPECT_EQ(t.pairs[0][0], 0xC4);
  EXPECT_EQ(t.pairs[0][1], 0x80);
  EXPECT_EQ(t.pairs[kLatinToMacPairs - 1][0], 0xB8);
  EXPECT_EQ(t.pairs[kLatinToMacPairs - 1][1], 0xFC);
  EXPECT_EQ(LatinToMacChar(t, 0xC4), 0x80);
  EXPECT_EQ(LatinToMacChar(t, 0xB8), 0xFC);
  EXPECT_EQ(LatinToMacChar(t, 0x41), 0x41);
  EXPECT_EQ(LatinToMacChar(t, 0x81), 0x81);  // not a character of both sets: unchanged
  char text[] = "\xC4pfel \xE9t\xE9";
  LatinToMacString(t, text);
  EXPECT_STREQ(text, "\x80pfel \x8Et\x8E");
  LatinToMacString(t, nullptr);  // nothing to do
}

TEST(InterfaceColours, ClassicAndNativeLooks) {
  RGBColor c{};
  ZMKXSetNativeModeForTests(false);
  SetRGBFaceGrey(&c);
  EXPECT_EQ(c.red, 0xDC28);
  EXPECT_EQ(c.green, 0xDC28);
  EXPECT_EQ(c.blue, 0xDC28);
  SetRGBDisabledGrey(&c);
  EXPECT_EQ(c.red, 0x7373);
  EXPECT_EQ(c.blue, 0x7373);
  SetRGB(&c, 1, 2, 3);
  EXPECT_EQ(c.red, 1);
  EXPECT_EQ(c.green, 2);
  EXPECT_EQ(c.blue, 3);
  EXPECT_EQ(PenGreyColor(30000).red, 30000);

  ZMKXSetNativeModeForTests(true);
  SetRGBDisabledGrey(&c);
  EXPECT_EQ(c.red, ZmkColor(8).red);
  SetRGBFaceGrey(&c);
  EXPECT_EQ(c.red, ZmkColor(13).red);
  struct Band {
    uint16_t level;
    RGBColor want;
  };
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  const Band bands[] = {{0, {0, 0, 0}},         {3999, {0, 0, 0}},         {4000, ZmkColor(16)},
                        {11999, ZmkColor(16)},  {12000, ZmkColor(14)},     {29999, ZmkColor(14)},
                        {30000, ZmkColor(11)},  {51999, ZmkColor(11)},     {52000, ZmkColor(13)},
                        {54999, ZmkColor(13)},  {55000, white},            {65535, white}};
  for (const Band& b : bands) {
    const RGBColor got = PenGreyColor(b.level);
    EXPECT_EQ(got.red, b.want.red) << b.level;
    EXPECT_EQ(got.green, b.want.green) << b.level;
    EXPECT_EQ(got.blue, b.want.blue) << b.level;
  }
  ZMKXSetNativeModeForTests(false);
}

TEST(InterfaceColours, APenGreySetsSizeAndForeground) {
  InitGraf();
  const Rect r{0, 0, 10, 10};
  GrafPtr saved = nullptr;
  GetPort(&saved);
  WindowPtr w = NewCWindow(nullptr, &r, nullptr, false, documentProc, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(w, nullptr);
  SetPort(w);
  SetGreyPen(3, 0x4000);
  RGBColor fg{};
  GetForeColor(&fg);
  EXPECT_EQ(fg.red, 0x4000);
  EXPECT_EQ(w->pnSize.h, 3);
  EXPECT_EQ(w->pnSize.v, 3);
  SetPort(saved);
  DisposeWindow(w);
}

}  // namespace
