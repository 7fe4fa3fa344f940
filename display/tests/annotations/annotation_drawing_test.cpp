#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/annotations/annotation_drawing.h"
#include "display/opengl/entity_pick.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "geometry/dimension_edits.h"
#include "geometry/le_codec.h"

namespace {

using annotest::AnnotationTest;

void SetTableColor(int n, float r, float g, float b) {
  uint8_t* e = GetOpenGLRender()->Prefs().data() + kPrefsColorTable + size_t(n) * 12;
  std::memcpy(e, &r, 4);
  std::memcpy(e + 4, &g, 4);
  std::memcpy(e + 8, &b, 4);
}

class AnnotationDrawingTest : public AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    SetTableColor(30, 1, 1, 0);  // dimensions of the current CS, mode 0
    SetTableColor(32, 0, 1, 1);  // selected dimensions, mode 4
    SetTableColor(33, 1, 0, 1);  // texts
    SetTableColor(35, 0, 0, 1);  // selected texts
    SetPort(offscreen_);
    SetGeoBackColor(RGBColor{0, 0, 0});
    PenNormal();
  }
  bool Lit(int h, int v) { return Px(offscreen_, h, v) != 0; }
  static constexpr uint32_t kYellow = 0xFFFF00, kCyan = 0x00FFFF;
};

TEST_F(AnnotationDrawingTest, AnOrdinateWithItsTextBeyondD2DrawsBothArrowsOutside) {
  // Kind 4 of (3, 2): the dimension line at y = 3.25 from D1 (3, 3.25), pixel (124, 49), to D2
  // (0, 3.25), pixel (100, 49). The text at parameter 3 lies at pixel (52, 49), beyond D2.
  const GeoRef p = Point3(3, 2);
  CDimension d;
  ASSERT_TRUE(d.Create(&p, nullptr, nullptr, 4));
  d.textPos = 3;
  d.Draw(0);
  // Arrows 15 pixels long and 3 either side, lying outside the line's ends.
  for (int k = 3; k <= 12; ++k) {
    EXPECT_EQ(Px(offscreen_, 124 + k, 49), kYellow) << "D1's arrow " << k;
    EXPECT_EQ(Px(offscreen_, 100 - k, 49), kYellow) << "D2's arrow " << k;
  }
  // Three pixels off the axis only near the arrow's base (half-width grows with the distance).
  EXPECT_TRUE(Lit(124 + 14, 51));
  EXPECT_FALSE(Lit(124 + 4, 51));
  EXPECT_FALSE(Lit(124 + 17, 49));
  // No dimension line between the ends; a line from D2 to the text instead.
  for (int h = 104; h <= 120; ++h) EXPECT_FALSE(Lit(h, 49)) << h;
  EXPECT_EQ(Px(offscreen_, 80, 49), kYellow);
  // Extension lines stop 5 pixels short of the measured point (124, 59) and of the origin.
  EXPECT_TRUE(Lit(124, 53));
  EXPECT_FALSE(Lit(124, 56));
  EXPECT_TRUE(Lit(100, 69));
  EXPECT_FALSE(Lit(100, 72));
  // The text box around (52, 49) is erased: the line from D2 ends at its right side.
  TextFont(GetDimFontNumber());
  TextSize(GetDimFontSize());
  const int w = stringwidth(d.Text(0).c_str()) + 4;
  EXPECT_FALSE(Lit(52, 49));
  EXPECT_TRUE(Lit(52 - w / 2 + w + 1, 49));
}

TEST_F(AnnotationDrawingTest, InsideTheTextTheLineIsDrawnAndOneArrowOfAnOrdinate) {
  // Kind 4 of (6, 2): D1 at pixel (148, 49), D2 at (100, 49).
  const GeoRef p = Point3(6, 2);
  CDimension d;
  ASSERT_TRUE(d.Create(&p, nullptr, nullptr, 4));
  // The text (empty: a box 4 pixels wide) just inside D1, clear of both arrows' bodies.
  d.textPos = 0.05;
  std::memset(d.text[0], 0, kDimTextSize);
  d.Draw(0);
  // The arrow at D1 points at D1 from inside; D2 has none (the text lies between the ends).
  EXPECT_TRUE(Lit(148 - 10, 50));
  EXPECT_FALSE(Lit(100 + 10, 50));
  EXPECT_FALSE(Lit(100 - 10, 50));
  EXPECT_FALSE(Lit(148 + 6, 49));
  EXPECT_TRUE(Lit(120, 49)) << "the dimension line";
}

TEST_F(AnnotationDrawingTest, ACoincidentExtensionLineDrawsNothing) {
  DrawExtensionLine(TPt3d{1, 1, 0}, TPt3d{1, 1, 5}, 5);
  EXPECT_EQ(CountNot(offscreen_, 0), 0);
  SetGeoForeColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  DrawExtensionLine(TPt3d{0, 0, 0}, TPt3d{0, 2, 0}, 5);
  // 16 pixels up from (100, 75), the last 5 left out.
  EXPECT_TRUE(Lit(100, 75));
  EXPECT_TRUE(Lit(100, 65));
  EXPECT_FALSE(Lit(100, 62));
}

TEST_F(AnnotationDrawingTest, SignsReplaceTheirMarkersAndLocalisedTexts) {
  struct Case {
    const char* in;
    const char* text;
    bool diameter, degree;
  } cases[] = {
      {"{0}25", "25", true, false},   {"90{1}", "90", false, true}, {"{0} 1.5 {1}", "1.5", true, true},
      {"Dia 4.000", "4.000", true, false}, {"45.0 deg", "45.0", false, true}, {"R 2", "R2", false, false},
      {"12.5", "12.5", false, false},
  };
  for (const Case& k : cases) {
    bool dia = false, deg = false;
    EXPECT_EQ(DimensionLineText(k.in, &dia, &deg), k.text) << k.in;
    EXPECT_EQ(dia, k.diameter) << k.in;
    EXPECT_EQ(deg, k.degree) << k.in;
  }
}

TEST_F(AnnotationDrawingTest, TheDiameterSignComesBeforeAndTheDegreeSignAfterTheText) {
  TextFont(0);
  TextSize(12);
  const int d = CharWidth('O');
  // The text's own glyphs, drawn by hand through DrawString at the pen position the sign leaves:
  // the line's pixels are exactly those glyphs plus the sign's pixels inside its oval's box.
  auto glyphs = [&](int16_t h, const char* text) {
    Fill(offscreen_, 0);
    SetPort(offscreen_);
    SetGeoForeColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    MoveTo(h, 100);
    Str255 t = {uint8_t(std::strlen(text))};
    std::memcpy(t + 1, text, t[0]);
    DrawString(t);
    std::vector<bool> ink;
    for (int v = 70; v < 120; ++v)
      for (int x = 30; x < 120; ++x) ink.push_back(Lit(x, v));
    return ink;
  };
  auto line = [&](const char* in) {
    Fill(offscreen_, 0);
    SetPort(offscreen_);
    SetGeoForeColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    MoveTo(50, 100);
    DrawDimensionLine(in);
  };
  // Counts the pixels that are not the glyphs' and checks that each lies in the box.
  auto signPixels = [&](const std::vector<bool>& ink, const Rect& box) {
    int sign = 0;
    size_t i = 0;
    for (int v = 70; v < 120; ++v)
      for (int h = 30; h < 120; ++h, ++i) {
        if (ink[i]) {
          EXPECT_TRUE(Lit(h, v)) << "a glyph pixel " << h << "," << v;
        } else if (Lit(h, v)) {
          ++sign;
          EXPECT_TRUE(h >= box.left && h <= box.right && v >= box.top && v <= box.bottom) << h << "," << v;
        }
      }
    return sign;
  };
  // Diameter: the oval (v - 11, h + 2, v - 2, h + d) and a stroke across it; the text after it.
  const std::vector<bool> ink25 = glyphs(int16_t(50 + d), "25");
  ASSERT_GT(std::count(ink25.begin(), ink25.end(), true), 20) << "the digits have ink";
  line("{0}25");
  const Rect oval{89, 52, 98, int16_t(50 + d)};
  EXPECT_GT(signPixels(ink25, oval), 8);
  EXPECT_TRUE(Lit(oval.right, oval.top)) << "the stroke from the top right";
  EXPECT_TRUE(Lit(oval.left, oval.bottom)) << "to the bottom left";
  Str255 t = {2, '2', '5'};
  EXPECT_EQ(GetQDPort()->pnLoc.h, 50 + d + StringWidth(t));
  // Degree: after "90", an oval d/2 wide at the top of the line.
  const std::vector<bool> ink90 = glyphs(50, "90");
  line("90{1}");
  Str255 n = {2, '9', '0'};
  const int end = 50 + StringWidth(n);
  const int w = d / 2, left = end + (d - w) / 2;
  EXPECT_GT(signPixels(ink90, Rect{89, int16_t(left), int16_t(89 + w - 1), int16_t(left + w - 1)}), 0);
}

TEST_F(AnnotationDrawingTest, InModeFourTheTextBoxIsErasedAndTheArrowsFramed) {
  const GeoRef a = Point3(-4, 0), b = Point3(4, 0);
  CDimension d;
  ASSERT_TRUE(d.Create(&a, &b, nullptr, 2));
  Fill(offscreen_, 0x404040);
  SetPort(offscreen_);
  d.Draw(4);
  // The text box around (100, 65) takes the background colour and holds no ink.
  EXPECT_EQ(Px(offscreen_, 100, 65), 0u);
  EXPECT_EQ(Px(offscreen_, 98, 63), 0u);
  // The arrows are framed rectangles in the selected colour: 18 pixels in from the tip
  // (68, 65) and 6 either side (the text box covers the far side).
  EXPECT_EQ(Px(offscreen_, 68, 62), kCyan);
  EXPECT_EQ(Px(offscreen_, 68 + 7, 65 - 6), kCyan);
  EXPECT_EQ(Px(offscreen_, 68 + 7, 65 + 5), kCyan);
  EXPECT_EQ(Px(offscreen_, 68 + 7, 65 - 3), 0x404040u) << "framed, not filled";
  // Mode 0 of the same fills the arrows.
  Fill(offscreen_, 0);
  SetPort(offscreen_);
  d.Draw(0);
  EXPECT_EQ(Px(offscreen_, 78, 66), kYellow);
  EXPECT_EQ(Px(offscreen_, 75, 62), 0u);
}

TEST_F(AnnotationDrawingTest, DimensionsAreNotDrawnWhileHidden) {
  const GeoRef p = Point3(3, 2);
  CDimension d;
  ASSERT_TRUE(d.Create(&p, nullptr, nullptr, 4));
  SetDisplayBarItem(14, 0);
  d.Draw(0);
  EXPECT_EQ(CountNot(offscreen_, 0), 0);
}

TEST_F(AnnotationDrawingTest, TextLinesBreakAtWordsWithinTheWidthAndAreDrawnAsJustified) {
  // Each annotation's pixels equal its expected lines drawn by hand with DrawString, clipped to
  // its rectangle at (84, 59), line k's baseline ascent + k line heights below the top, placed
  // by the justification. Monospaced, so that the widths are whole characters.
  TextFont(4);
  TextSize(12);
  const int cw = CharWidth('a');
  ASSERT_EQ(CharWidth(' '), cw);
  FontInfo fi;
  GetFontInfo(&fi);
  struct Case {
    const char* text;
    int widthChars;
    int16_t just, lineHeight;
    std::vector<std::string> lines;
  } cases[] = {
      {"one two three", 8, 0, 0, {"one two", "three"}},
      {"one two three", 20, 0, 0, {"one two three"}},
      {"first\rsecond line", 40, 0, 0, {"first", "second line"}},
      {"first\r\nsecond", 40, 0, 18, {"first", "second"}},
      {"averyveryverylongword x", 5, 0, 0, {"avery", "veryv", "erylo", "ngwor", "d x"}},
      {"ab cd", 10, 1, 0, {"ab cd"}},
      {"ab cd", 10, -1, 0, {"ab cd"}},
      {"left and centre", 9, 1, 0, {"left and", "centre"}},
      {"", 10, 0, 0, {}},
  };
  Rect sr = window_->portRect;
  CGrafPtr byHand = NewOffscreenPort(&sr, 32);
  ASSERT_NE(byHand, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    TextAnnotationDrawRec t;
    t.cs = GetCurCS();
    t.anchor = TPt3d{-2, 2, 0};
    t.box = Rect{0, 0, 80, int16_t(k.widthChars * cw)};
    t.chars = k.text;
    t.font = 4;
    t.size = 12;
    t.alignment = k.just;
    t.lineHeight = k.lineHeight;
    Fill(offscreen_, 0);
    SetPort(offscreen_);
    DrawTextAnnotation(t, 0);
    const Rect r{59, 84, int16_t(59 + t.box.bottom), int16_t(84 + t.box.right)};
    Fill(byHand, 0);
    SetPort(byHand);
    ClipRect(&r);
    TextFont(4);
    TextSize(12);
    SetGeoForeColor(RGBColor{0xFFFF, 0, 0xFFFF});
    const int lh = k.lineHeight > 0 ? k.lineHeight : fi.ascent + fi.descent + fi.leading;
    for (size_t i = 0; i < k.lines.size(); ++i) {
      const int w = int(k.lines[i].size()) * cw;
      int h = r.left;
      if (k.just == 1) h = r.left + (r.right - r.left - w) / 2;
      if (k.just == -1) h = r.right - w;
      MoveTo(int16_t(h), int16_t(r.top + fi.ascent + int(i) * lh));
      Str255 s = {uint8_t(k.lines[i].size())};
      std::memcpy(s + 1, k.lines[i].data(), k.lines[i].size());
      DrawString(s);
    }
    Rect all = window_->portRect;
    ClipRect(&all);
    int differ = 0;
    for (int v = 0; v < geowin::kHeight; ++v)
      for (int h = 0; h < geowin::kWidth; ++h) differ += Px(offscreen_, h, v) != Px(byHand, h, v);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(CountNot(offscreen_, 0) > 0, !k.lines.empty());
  }
  DisposeOffscreenPort(byHand);
  SetPort(offscreen_);
}

TEST_F(AnnotationDrawingTest, ASelectedTextIsItsRectangleInverted) {
  TextAnnotationDrawRec t;
  t.cs = GetCurCS();
  t.anchor = TPt3d{-2, 2, 0};  // pixel (84, 59)
  t.box = Rect{0, 0, 20, 30};
  t.chars = "two\rlines";
  Fill(offscreen_, 0);
  SetPort(offscreen_);
  DrawTextAnnotation(t, 4);
  EXPECT_EQ(CountNot(offscreen_, 0), 20 * 30);
  EXPECT_NE(Px(offscreen_, 84, 59), 0u);
  EXPECT_NE(Px(offscreen_, 84 + 29, 59 + 19), 0u);
  EXPECT_EQ(Px(offscreen_, 84 + 30, 59), 0u);
  EXPECT_EQ(Px(offscreen_, 83, 59), 0u);
}

}  // namespace

namespace {

TEST_F(AnnotationDrawingTest, AnAngleIsAnArcWithArrowsAlongItsEnds) {
  // Lines from the origin along +x and +y: D1 (4, 0) at pixel (132, 75), D2 (0, 4) at (100, 43),
  // the arc of 32 pixels counter-clockwise between them, the text at 45 degrees.
  const GeoRef l1 = Line(0, 0, 8, 0), l2 = Line(0, 0, 0, 8);
  CDimension d;
  ASSERT_TRUE(d.Create(&l1, &l2, nullptr, 6));
  ASSERT_EQ(d.Text(0), "90.0000 deg");
  d.Draw(0);
  auto onArc = [&](double deg) {
    return std::pair<int, int>{int(std::floor(100 + 32 * std::cos(deg * M_PI / 180))),
                               int(std::floor(75 - 32 * std::sin(deg * M_PI / 180)))};
  };
  auto litNear = [&](std::pair<int, int> p) {
    for (int dv = -1; dv <= 1; ++dv)
      for (int dh = -1; dh <= 1; ++dh)
        if (Lit(p.first + dh, p.second + dv)) return true;
    return false;
  };
  EXPECT_TRUE(litNear(onArc(10)));
  EXPECT_TRUE(litNear(onArc(80)));
  EXPECT_FALSE(litNear(onArc(200))) << "only the quarter between the lines";
  EXPECT_FALSE(litNear(onArc(-60)));
  // The arrow at D1 lies along the arc's tangent there (straight up), up to 3 pixels either
  // side toward its base: right of the arc, where only the arrow reaches.
  EXPECT_TRUE(Lit(133, 75 - 12));
  EXPECT_FALSE(Lit(133, 75 + 6)) << "not below D1";
  // And the one at D2 along the tangent there (to the right), above the arc.
  EXPECT_TRUE(Lit(100 + 12, 41));
  EXPECT_FALSE(Lit(100 - 6, 41)) << "not left of D2";
}

}  // namespace

namespace {

TEST_F(AnnotationDrawingTest, TheWorkgroupsDimensionsAreDrawnByTheRepaintAndByReference) {
  const GeoRef p = Point3(6, 2);
  CDimension d;
  ASSERT_TRUE(d.Create(&p, nullptr, nullptr, 4));
  AnnotationList* store = GetWGAnnotations(wg_);
  ASSERT_NE(store, nullptr);
  CAnnotList(store).AddDimension(d);
  // The extension line from D2 (100, 49) down toward the origin, drawn with the workgroup.
  RedrawGeoWindow(kGeoWindowSlot, true, true);
  EXPECT_EQ(Px(offscreen_, 100, 60), kYellow);
  EXPECT_EQ(Px(window_, 100, 60), kYellow);
  // Hidden dimensions are left out.
  SetDisplayBarItem(14, 0);
  SetGeoBufferValid(false);
  RedrawGeoWindow(kGeoWindowSlot, true, true);
  EXPECT_NE(Px(offscreen_, 100, 60), kYellow);
  SetDisplayBarItem(14, 1);
  // One dimension by its reference (slot 1), selected: the selection pen draws by
  // exclusive-or through its pattern, two pixels wide.
  SetPort(offscreen_);
  Fill(offscreen_, 0);
  BeginGeoUpdate(true);
  DrawGeoEntity(GeoRef{1, kGeoDimension}, false, 4);
  EndGeoUpdate();
  int lit = 0;
  for (int v = 52; v < 68; ++v)
    for (int h = 99; h <= 102; ++h) lit += Px(offscreen_, h, v) != 0;
  EXPECT_GT(lit, 4);
  Fill(offscreen_, 0);
  BeginGeoUpdate(true);
  DrawGeoEntity(GeoRef{2, kGeoDimension}, false, 4);
  EndGeoUpdate();
  EXPECT_EQ(CountNot(offscreen_, 0), 0) << "no second dimension";
}

}  // namespace

namespace {

Rect UpdateBox(WindowPtr w) {
  RgnHandle rgn = NewRgn();
  GetWindowUpdateRgn(w, rgn);
  const Rect r = EmptyRgn(rgn) ? Rect{0, 0, 0, 0} : (**rgn).rgnBBox;
  DisposeRgn(rgn);
  return r;
}

TEST_F(AnnotationDrawingTest, AnAnnotationInvalidatesTheBoxItsListGives) {
  // Kind 4 of (6, 2): lines from (100, 49) to (148, 59) and its text box; the box of its
  // bounds grown by 2 pixels.
  const GeoRef p = Point3(6, 2);
  CDimension d;
  ASSERT_TRUE(d.Create(&p, nullptr, nullptr, 4));
  AnnotationList* store = GetWGAnnotations(wg_);
  CAnnotList(store).AddDimension(d);
  RefreshGeoWindow(true, nullptr);
  ValidWindowRect(kGeoWindowSlot, nullptr);
  InvalGeoEntity(GeoRef{1, kGeoDimension});
  const Rect r = UpdateBox(window_);
  CBox3d box;
  d.GetBounds(box);
  Rect expected;
  BoxToScreenRect(&box, &expected, d.cs, false);
  InsetRect(&expected, -2, -2);
  EXPECT_EQ(r.left, expected.left);
  EXPECT_EQ(r.right, expected.right);
  EXPECT_EQ(r.top, expected.top);
  EXPECT_EQ(r.bottom, expected.bottom);
  EXPECT_LE(r.left, 100 - 2);
  EXPECT_GE(r.right, 148 + 2);
  // A slot the list does not hold posts nothing.
  ValidWindowRect(kGeoWindowSlot, nullptr);
  InvalGeoEntity(GeoRef{5, kGeoDimension});
  const Rect none = UpdateBox(window_);
  EXPECT_TRUE(EmptyRect(&none));
}

TEST_F(AnnotationDrawingTest, OnlyTextsCarryingTheRedrawFlagAreDrawnAgain) {
  uint8_t rec[kTextRecSize] = {};
  lecodec::PutI32(rec + textrec::kStatus, 2);  // in use
  lecodec::PutI16(rec + textrec::kCS, GetCurCS());
  lecodec::PutF64(rec + textrec::kAnchor, -2);
  lecodec::PutF64(rec + textrec::kAnchor + 8, 2);
  lecodec::PutI16(rec + textrec::kBoxBottom, 10);
  lecodec::PutI16(rec + textrec::kBoxRight, 10);
  AnnotationList* store = GetWGAnnotations(wg_);
  store->AddText(rec, "a");
  rec[textrec::kHighlight] = 1;
  lecodec::PutF64(rec + textrec::kAnchor, 3);  // pixel (124, 59)
  store->AddText(rec, "b");
  // Drawn in mode 4 the text is its rectangle inverted: only the flagged one shows.
  RedrawFlaggedTexts(4);
  EXPECT_EQ(Px(offscreen_, 84 + 2, 59 + 2), 0u);
  EXPECT_NE(Px(offscreen_, 124 + 2, 59 + 2), 0u);
  EXPECT_EQ(CountNot(offscreen_, 0), 100);
}

}  // namespace

namespace {

// The pick of the pre-selection finds the annotations under a point by class bit: the
// dimension's extension line through (100, 60) (drawn by hand above), a text where its
// characters are lit, nothing on empty ground, and nothing while annotations are hidden.
TEST_F(AnnotationDrawingTest, ThePickFindsTheDimensionOrTextUnderThePoint) {
  const GeoRef p = Point3(6, 2);
  CDimension d;
  ASSERT_TRUE(d.Create(&p, nullptr, nullptr, 4));
  AnnotationList* store = GetWGAnnotations(wg_);
  ASSERT_NE(store, nullptr);
  CAnnotList(store).AddDimension(d);
  uint8_t rec[kTextRecSize] = {};
  lecodec::PutI32(rec + textrec::kStatus, 2);  // in use
  lecodec::PutI16(rec + textrec::kCS, GetCurCS());
  lecodec::PutF64(rec + textrec::kAnchor, -4);  // pixel (74, 39)
  lecodec::PutF64(rec + textrec::kAnchor + 8, 4);
  lecodec::PutI16(rec + textrec::kBoxBottom, 16);
  lecodec::PutI16(rec + textrec::kBoxRight, 40);
  store->AddText(rec, "MMMM");
  // A lit pixel of the text as the window draws it.
  Fill(offscreen_, 0);
  SetPort(offscreen_);
  CAnnotationList(store).Draw(3, 0, 0);
  Point text{-1, -1};
  for (int16_t v = 39; v < 55 && text.h < 0; ++v)
    for (int16_t h = 74; h < 114 && text.h < 0; ++h)
      if (Px(offscreen_, h, v) != 0) text = Point{v, h};
  ASSERT_GE(text.h, 0) << "the text draws";
  const struct {
    Point at;
    uint32_t mask;
    std::vector<GeoRef> want;
  } cases[] = {
      {{60, 100}, kPickDimensions, {GeoRef{1, kGeoDimension}}},
      {{60, 100}, kPickDimensions | kPickTexts, {GeoRef{1, kGeoDimension}}},
      {{60, 100}, kPickTexts | kPickGeometry, {}},
      {text, kPickDimensions | kPickTexts, {GeoRef{1, kGeoText}}},
      {text, kPickDimensions, {}},
      {{130, 20}, kPickDimensions | kPickTexts, {}},
  };
  for (const auto& c : cases) {
    std::vector<EntityPick> got;
    EXPECT_EQ(PickEntitiesAtPoint(&got, c.at, true, true, c.mask), int32_t(c.want.size())) << c.at.h << " " << c.mask;
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].ref.slot, c.want[i].slot);
      EXPECT_EQ(got[i].ref.type, c.want[i].type);
      EXPECT_EQ(got[i].subTag, -1);
    }
  }
  SetDisplayBarItem(14, 0);
  std::vector<EntityPick> hidden;
  EXPECT_EQ(PickEntitiesAtPoint(&hidden, Point{60, 100}, true, true, kPickDimensions | kPickTexts), 0);
  SetDisplayBarItem(14, 1);
}

}  // namespace
