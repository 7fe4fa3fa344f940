// Text of the drawing core checked against FreeType and fontconfig asked directly: the file the
// font configuration matches, FreeType's grid-fitted metrics and advances, and its one-bit
// rendering of the same glyphs, placed at the pen.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/font_renderer.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// One pixel as 0xRRGGBB, from the high byte of each 16-bit channel. GetCPixel reads the current
// port, so `port` is made current for the read and the former one put back; without that, a check
// would redirect the drawing that follows it.
uint32_t Px(GrafPtr port, int h, int v) {
  RGBColor c;
  GrafPtr saved = GetQDPort();
  SetPort(port);
  GetCPixel(int16_t(h), int16_t(v), &c);
  SetPort(saved);
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// Each byte fills both halves of its 16-bit channel: 0xCC becomes 0xCCCC and 0xFF the full 0xFFFF.
// Px takes the high byte, so a colour set through here reads back as the same 0xRRGGBB.
RGBColor Rgb(uint32_t v) {
  auto up = [](uint32_t c) { return uint16_t((c << 8) | c); };
  return RGBColor{up((v >> 16) & 0xFF), up((v >> 8) & 0xFF), up(v & 0xFF)};
}

// The font configuration's own answer for a family and weight.
std::string MatchedFile(const char* family, bool bold) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  // The match expects a pattern that has been through both substitutions: the first applies the
  // configuration's rules, such as its aliases, and the second fills in the properties still
  // unset.
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r;
  // fontconfig answers with the nearest font it has, not with a failure, so the file may belong to
  // another family than the one asked for.
  FcPattern* m = FcFontMatch(nullptr, p, &r);
  FcPatternDestroy(p);
  std::string file;
  FcChar8* f = nullptr;
  // The string belongs to the pattern `m`, so it is copied into `file` before the pattern is
  // destroyed.
  if (m && FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch) file = reinterpret_cast<const char*>(f);
  if (m) FcPatternDestroy(m);
  return file;
}

// FreeType on one file at one pixel size.
class Oracle {
 public:
  Oracle(const std::string& file, int size) {
    FcInit();
    // Each step runs only if the one before succeeded, so a file that cannot be opened leaves
    // face_ null and ok() false. Info, Advance and Ink use face_ unchecked, which is why the tests
    // assert ok() first. The width 0 given to FT_Set_Pixel_Sizes means "same as the height".
    ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, file.c_str(), 0, &face_) == 0 &&
          FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size)) == 0;
  }
  ~Oracle() {
    // The face goes before the library, because FT_Done_FreeType also destroys the faces still
    // open in it.
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  bool ok() const { return ok_; }
  FontInfo Info() const {
    // These metrics are in 26.6 fixed point, 64 units to the pixel, so >> 6 gives whole pixels:
    // 704 becomes 11. FreeType's descender is negative below the baseline while FontInfo's descent
    // is positive; the minus applies before the shift, so -192 becomes 3.
    const FT_Size_Metrics& m = face_->size->metrics;
    FontInfo fi;
    fi.ascent = int16_t(m.ascender >> 6);
    fi.descent = int16_t(-m.descender >> 6);
    fi.leading = int16_t(std::max<long>(0, (m.height >> 6) - fi.ascent - fi.descent));  // never negative
    fi.widMax = int16_t(m.max_advance >> 6);
    return fi;
  }
  int Advance(char32_t c) {
    // The one-bit target selects the hinting, and hinting can change an advance. Ink loads with
    // the same target, so widths and pen positions agree.
    EXPECT_EQ(FT_Load_Char(face_, FT_ULong(c), FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO), 0);
    return int(face_->glyph->advance.x >> 6);
  }
  // The ink pixels of code points drawn from pen (h, v), and the pen's end.
  std::set<std::pair<int, int>> Ink(const std::u32string& text, int h, int v, int* end = nullptr) {
    std::set<std::pair<int, int>> ink;
    for (char32_t c : text) {
      EXPECT_EQ(FT_Load_Char(face_, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
      const FT_GlyphSlot g = face_->glyph;
      EXPECT_EQ(g->bitmap.pixel_mode, FT_PIXEL_MODE_MONO);
      // A one-bit bitmap packs eight pixels to a byte, leftmost in the high bit, with `pitch`
      // bytes to a row: x = 10 is bit 5 of the row's second byte. bitmap_left counts right from
      // the pen and bitmap_top up from the baseline, so with v = 40 and a top of 9 the first row
      // lands on 31.
      for (unsigned y = 0; y < g->bitmap.rows; ++y)
        for (unsigned x = 0; x < g->bitmap.width; ++x)
          if ((g->bitmap.buffer[y * unsigned(g->bitmap.pitch) + (x >> 3)] >> (7 - (x & 7))) & 1)
            ink.insert({h + g->bitmap_left + int(x), v - g->bitmap_top + int(y)});
      // The pen moves by the glyph's own advance and no kerning is added, so the end is the start
      // plus the sum of the advances.
      h += int(g->advance.x >> 6);
    }
    if (end) *end = h;
    return ink;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool ok_ = false;
};

// Gives each test freshly reset port services, font renderer and drawing core. Ports made through
// Port stay alive until TearDown, so a test can make one per case; they are disposed before
// QDShutdown. The log sink is cleared there too, so one set by a test gets no reports from the
// next.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPortServices();
    fontr::ResetFontRenderer();
    InitGraf();
  }
  void TearDown() override {
    for (CGrafPtr p : ports_) DisposeOffscreenPort(p);
    QDShutdown();
    fontr::SetFontLogSink(nullptr);
    fontr::ResetFontRenderer();
    ResetPortServices();
  }
  // A Rect lists top, left, bottom, right, hence the height before the width. The new port becomes
  // the current one, so the font, mode and pen calls after it apply to it. The pixel checks count
  // on it starting out white.
  CGrafPtr Port(int16_t width, int16_t height) {
    Rect r{0, 0, height, width};
    CGrafPtr p = NewOffscreenPort(&r, 32);
    EXPECT_NE(p, nullptr);
    ports_.push_back(p);
    SetPort(p);
    return p;
  }
  std::vector<CGrafPtr> ports_;
};

// Makes one code point of each byte, which is right for ASCII only.
std::u32string Wide(const char* ascii) { return std::u32string(ascii, ascii + std::strlen(ascii)); }

struct FontCase {
  const char* label;
  int16_t font;           // -1: register `family` by name
  const char* family;     // the family fontconfig is asked for
  int16_t size;
  int16_t face;
};

// A row with a font number also fixes the family behind that number: 22 has to measure and draw as
// DejaVu Sans Mono. The rows with -1 reach their family through OSKRegisterFont instead.
const FontCase kFonts[] = {
    {"system 12", 0, "DejaVu Sans", 12, normal},
    {"system 24", 0, "DejaVu Sans", 24, normal},
    {"system 9 bold", 0, "DejaVu Sans", 9, bold},
    {"Geneva 10", 3, "DejaVu Sans", 10, normal},
    {"Courier 16", 22, "DejaVu Sans Mono", 16, normal},
    {"Times 20", 20, "DejaVu Serif", 20, normal},
    {"registered serif 14", -1, "DejaVu Serif", 14, normal},
    {"registered mono bold 11", -1, "DejaVu Sans Mono", 11, bold},
};

// Sets the font of the current port, so a port has to be made first.
void Select(const FontCase& c) {
  TextFont(c.font >= 0 ? c.font : OSKRegisterFont(c.family, 3));
  TextSize(c.size);
  TextFace(c.face);
}

TEST_F(TextTest, MetricsAndWidthsAreTheMatchedFontsOwn) {
  const char* sample = "Hamburgefonstiv 0123 {|}";
  for (const FontCase& c : kFonts) {
    SCOPED_TRACE(c.label);
    Port(50, 20);
    Select(c);
    // Only the bold bit of the face takes part in the match, as the file's weight.
    Oracle o(MatchedFile(c.family, c.face & bold), c.size);
    ASSERT_TRUE(o.ok());
    FontInfo fi, want = o.Info();
    GetFontInfo(&fi);
    EXPECT_EQ(fi.ascent, want.ascent);
    EXPECT_EQ(fi.descent, want.descent);
    EXPECT_EQ(fi.leading, want.leading);
    EXPECT_EQ(fi.widMax, want.widMax);
    int sum = 0;
    for (const char* s = sample; *s; ++s) {
      EXPECT_EQ(CharWidth(*s), o.Advance(char32_t(*s))) << *s;
      sum += CharWidth(*s);
    }
    // A counted string has its length in the first byte, here 24, and its characters from the
    // second.
    Str255 counted;
    counted[0] = uint8_t(std::strlen(sample));
    std::memcpy(counted + 1, sample, counted[0]);
    EXPECT_EQ(StringWidth(counted), sum);
    EXPECT_EQ(stringwidth(sample), sum);
    // The second argument is the offset of the first byte and the third the count: both calls
    // measure "urgefo".
    EXPECT_EQ(TextWidth(sample, 4, 6), TextWidth(sample + 4, 0, 6));
    EXPECT_EQ(TextWidth(sample, 0, int16_t(std::strlen(sample))), sum);
  }
}

TEST_F(TextTest, GlyphsAreFreeTypesOneBitRenderingAtThePen) {
  for (const FontCase& c : kFonts) {
    SCOPED_TRACE(c.label);
    CGrafPtr p = Port(220, 60);
    Select(c);
    MoveTo(7, 40);
    // The length byte stands in a literal of its own because a hex escape takes every hex digit
    // that follows: "\x07Ag" would begin with the single character 0x7A.
    DrawString(reinterpret_cast<const unsigned char*>("\x07" "Ag@fx!W"));
    Point pen;
    GetPen(&pen);
    Oracle o(MatchedFile(c.family, c.face & bold), c.size);
    ASSERT_TRUE(o.ok());
    int end = 0;
    const auto ink = o.Ink(Wide("Ag@fx!W"), 7, 40, &end);
    EXPECT_EQ(pen.h, end);
    EXPECT_EQ(pen.v, 40);
    ASSERT_FALSE(ink.empty());
    // Every pixel of the port is compared, so stray ink counts as much as missing ink. The
    // mismatches are summed so that a bad glyph gives one failure and not up to 13,200.
    int wrong = 0;
    for (int v = 0; v < 60; ++v)
      for (int h = 0; h < 220; ++h) wrong += Px(p, h, v) != (ink.count({h, v}) ? 0u : kWhite);
    EXPECT_EQ(wrong, 0);
  }
}

// Over a filled rectangle, in a colour port with other colours than black and white: or gives
// the ink the foreground colour, clear the background colour, exclusive or flips it; no other
// pixel changes. The clip limits all of them.
TEST_F(TextTest, TextModesChangeOnlyInkPixels) {
  struct ModeCase {
    int16_t mode;
    uint32_t ink;  // what an ink pixel becomes over the fill
  };
  const uint32_t fill = 0x3366CC, fg = 0xCC2200, bg = 0x22AA44;
  // Exclusive or is expected to invert the fill itself, whatever the foreground: 0x3366CC becomes
  // 0xCC9933. The three results differ from each other and from the fill, so one mode cannot pass
  // for another.
  const ModeCase cases[] = {{srcOr, fg}, {srcBic, bg}, {srcXor, ~fill & 0xFFFFFF}};
  Oracle o(MatchedFile("DejaVu Sans", false), 18);
  ASSERT_TRUE(o.ok());
  const auto ink = o.Ink(Wide("Mode"), 4, 24);
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    CGrafPtr p = Port(80, 40);
    RGBColor f = Rgb(fill);
    RGBForeColor(&f);
    Rect box{0, 0, 40, 60};  // the text runs past its right edge
    PaintRect(&box);
    // The clip ends ten pixels inside the fill, so ink in columns 50 to 59 has to leave the fill
    // showing.
    Rect clip{0, 0, 40, 50};
    ClipRect(&clip);
    // The text colours are set only now because PaintRect paints in the foreground colour, which
    // had to be the fill until here.
    RGBColor fore = Rgb(fg), back = Rgb(bg);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    TextSize(18);
    TextMode(c.mode);
    MoveTo(4, 24);
    DrawText("Mode", 0, 4);
    int wrong = 0, inked = 0;
    for (int v = 0; v < 40; ++v)
      for (int h = 0; h < 80; ++h) {
        const uint32_t under = h < 60 ? fill : kWhite;
        const bool drawn = ink.count({h, v}) && h < 50;
        inked += drawn;
        wrong += Px(p, h, v) != (drawn ? c.ink : under);
      }
    // Guards the comparison below, which would also pass if the text had no ink inside the clip.
    EXPECT_GT(inked, 20);
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(TextTest, BytesAreWindows1252AndControlsHaveNoWidth) {
  struct ByteCase {
    uint8_t byte;
    char32_t codePoint;  // 0: a control character, no width and no ink
  };
  // Windows-1252 differs from Latin-1 in 0x80 to 0x9F, so 0x80 has to give the euro sign, U+20AC,
  // while 0xE9 keeps its value. 0x81 has no character there and is expected to behave like a
  // control.
  const ByteCase cases[] = {{'A', U'A'},     {0x80, 0x20AC}, {0x85, 0x2026}, {0x9F, 0x0178},
                            {0xE9, 0x00E9},  {0xDF, 0x00DF}, {0x0D, 0},      {0x09, 0},
                            {0x81, 0},       {0x7F, 0}};
  Oracle o(MatchedFile("DejaVu Sans", false), 16);
  ASSERT_TRUE(o.ok());
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(int(c.byte));
    CGrafPtr p = Port(40, 30);
    TextSize(16);
    EXPECT_EQ(CharWidth(c.byte), c.codePoint ? o.Advance(c.codePoint) : 0);
    MoveTo(5, 20);
    DrawChar(c.byte);
    // For a control the set is empty, so the whole port has to stay white.
    const auto ink = c.codePoint ? o.Ink(std::u32string(1, c.codePoint), 5, 20) : std::set<std::pair<int, int>>{};
    int wrong = 0;
    for (int v = 0; v < 30; ++v)
      for (int h = 0; h < 40; ++h) wrong += Px(p, h, v) != (ink.count({h, v}) ? 0u : kWhite);
    EXPECT_EQ(wrong, 0);
  }
}

// Draws a text in a font into a new port and returns its pixels.
std::vector<uint32_t> Picture(TextTest* t, int16_t font, const char* text, int16_t* width) {
  // This port stays out of ports_ because it is disposed before the function returns; TearDown
  // would otherwise dispose it a second time.
  CGrafPtr p = nullptr;
  {
    Rect r{0, 0, 30, 200};
    p = NewOffscreenPort(&r, 32);
  }
  SetPort(p);
  TextFont(font);
  TextSize(13);
  *width = stringwidth(text);
  MoveTo(3, 20);
  DrawText(text, 0, int16_t(std::strlen(text)));
  std::vector<uint32_t> px;
  for (int v = 0; v < 30; ++v)
    for (int h = 0; h < 200; ++h) px.push_back(Px(p, h, v));
  DisposeOffscreenPort(p);
  return px;
}

TEST_F(TextTest, AFamilyTheConfigurationCannotMatchIsDrawnInTheSystemFont) {
  const char* text = "Fallback 42";
  int16_t systemWidth = 0, unknownWidth = 0, serifWidth = 0;
  const auto system = Picture(this, 0, text, &systemWidth);
  const auto unknown = Picture(this, OSKRegisterFont("No Such Family Anywhere", 3), text, &unknownWidth);
  // The serif picture is the counter-check: it shows that text and size are enough to tell two
  // fonts apart, so that equality with the system font means something.
  const auto serif = Picture(this, OSKRegisterFont("DejaVu Serif", 3), text, &serifWidth);
  EXPECT_EQ(unknownWidth, systemWidth);
  EXPECT_EQ(unknown, system);
  // A family that does match is drawn in its own glyphs.
  EXPECT_NE(serif, system);
  EXPECT_NE(serifWidth, systemWidth);
  fontr::FontSpec spec;
  spec.family = "No Such Family Anywhere";
  EXPECT_TRUE(fontr::ResolveFont(spec).systemFallback);
  spec.family = "DejaVu Serif";
  EXPECT_FALSE(fontr::ResolveFont(spec).systemFallback);
  EXPECT_EQ(std::string(fontr::ResolveFont(spec).path.data()), MatchedFile("DejaVu Serif", false));
  // A family without a match is not a load failure, so nothing has been reported.
  EXPECT_EQ(fontr::FontLoadReportCount(), 0);
}

// A copy of a DejaVu face under a family of its own (the name table's strings rewritten in
// place, same length), known to the configuration, then damaged before it is first loaded.
std::string BrokenFontFile(const std::filesystem::path& dir) {
  std::ifstream in(MatchedFile("DejaVu Serif", false), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto replaceAll = [&](const std::string& from, const std::string& to) {
    // The search resumes behind the replacement. Both names are 12 bytes long, which matters
    // because a font file finds its tables by byte offset: another length would shift all that
    // follows.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
      bytes.replace(at, from.size(), to);
  };
  // Font files also store names as big-endian UTF-16, where an ASCII character is a zero byte and
  // then its code: "De" is 00 44 00 65. The plain search does not find those.
  auto utf16be = [](const std::string& s) {
    std::string out;
    for (char c : s) out += std::string(1, '\0') + c;
    return out;
  };
  replaceAll("DejaVu Serif", "KvBroken Fnt");
  replaceAll(utf16be("DejaVu Serif"), utf16be("KvBroken Fnt"));
  const std::filesystem::path file = dir / "broken.ttf";
  // The temporary stream closes at the end of the statement, so the file is complete when its path
  // is returned.
  std::ofstream(file, std::ios::binary) << bytes;
  return file.string();
}

std::vector<std::string> gReports;
// A plain function has nowhere to keep state, so the reports go to a global list, which a test
// clears before it installs this sink.
void Capture(const char* text) { gReports.push_back(text); }

TEST_F(TextTest, AFontFileThatCannotLoadIsReportedOnceAndTheSystemFontStandsIn) {
  // The process id in the name keeps test processes that run at once out of each other's
  // directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kvfont" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = BrokenFontFile(dir);
  ASSERT_TRUE(fontr::AddFontFile(file.c_str()));
  fontr::FontSpec spec;
  spec.family = "KvBroken Fnt";
  ASSERT_FALSE(fontr::ResolveFont(spec).systemFallback);
  ASSERT_EQ(std::string(fontr::ResolveFont(spec).path.data()), file);
  // The damage comes only after the family has resolved to this path, so the failure falls on
  // loading and not on matching. Overwritten before AddFontFile, the file would have no family
  // name to be found by.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(64, '\x5A');

  gReports.clear();
  fontr::SetFontLogSink(Capture);
  const char* text = "Stand in";
  int16_t systemWidth = 0, brokenWidth = 0, again = 0;
  const auto system = Picture(this, 0, text, &systemWidth);
  const int16_t broken = OSKRegisterFont("KvBroken Fnt", 3);
  const auto first = Picture(this, broken, text, &brokenWidth);
  const auto second = Picture(this, broken, text, &again);
  EXPECT_EQ(first, system);
  EXPECT_EQ(second, system);
  EXPECT_EQ(brokenWidth, systemWidth);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_NE(gReports[0].find(file), std::string::npos) << gReports[0];
  EXPECT_EQ(fontr::FontLoadReportCount(), 1);
  std::filesystem::remove_all(dir);
}

TEST_F(TextTest, UnderlineCopyModeAndAHiddenPen) {
  Oracle o(MatchedFile("DejaVu Sans", false), 12);
  ASSERT_TRUE(o.ok());
  int end = 0;
  const auto ink = o.Ink(Wide("ab"), 10, 20, &end);
  {
    SCOPED_TRACE("underline");
    CGrafPtr p = Port(60, 30);
    TextFace(underline);
    MoveTo(10, 20);
    DrawText("ab", 0, 2);
    // Row 21 is the one below the baseline. It has to be black from the pen's start at 10 up to,
    // but not including, its end, and white elsewhere unless a glyph has ink there.
    for (int h = 0; h < 60; ++h)
      EXPECT_EQ(Px(p, h, 21), (h >= 10 && h < end) || ink.count({h, 21}) ? 0u : kWhite) << h;
  }
  {
    SCOPED_TRACE("copy");
    CGrafPtr p = Port(60, 30);
    // On black, the background that copy mode lays around the glyphs becomes visible. The white
    // box is as wide as the advances and as high as ascent plus descent: with 12 and 3 it would
    // cover rows 8 to 22.
    PaintRect(&p->portRect);  // all black
    TextMode(srcCopy);
    MoveTo(10, 20);
    DrawText("ab", 0, 2);
    FontInfo fi;
    GetFontInfo(&fi);
    int wrong = 0;
    for (int v = 0; v < 30; ++v)
      for (int h = 0; h < 60; ++h) {
        const bool box = h >= 10 && h < end && v >= 20 - fi.ascent && v < 20 + fi.descent;
        wrong += Px(p, h, v) != (box && !ink.count({h, v}) ? kWhite : 0u);
      }
    EXPECT_EQ(wrong, 0);
  }
  {
    SCOPED_TRACE("hidden pen");
    CGrafPtr p = Port(60, 30);
    HidePen();
    MoveTo(10, 20);
    DrawText("ab", 0, 2);
    Point pen;
    GetPen(&pen);
    // A hidden pen suppresses the ink but still advances.
    EXPECT_EQ(pen.h, end);
    int drawn = 0;
    for (int v = 0; v < 30; ++v)
      for (int h = 0; h < 60; ++h) drawn += Px(p, h, v) != kWhite;
    EXPECT_EQ(drawn, 0);
  }
}

// Italic without an italic face is the regular glyph slanted to the right: the same advance,
// the ink of an upright stroke further right at its top than at its foot. Condense and extend
// take and give one pixel a character.
TEST_F(TextTest, ItalicSlantsAndCondenseAndExtendChangeTheSpacing) {
  CGrafPtr p = Port(60, 60);
  TextSize(30);
  const int16_t upright = CharWidth('l');
  TextFace(italic);
  EXPECT_EQ(CharWidth('l'), upright);
  MoveTo(20, 45);
  DrawChar('l');
  // The mean column of the ink in rows v0 up to, but not including, v1; -1 when there is none,
  // which the assertions below turn into a failure.
  auto meanInkX = [&](int v0, int v1) {
    long sum = 0, n = 0;
    for (int v = v0; v < v1; ++v)
      for (int h = 0; h < 60; ++h)
        if (Px(p, h, v) != kWhite) sum += h, ++n;
    return n ? double(sum) / double(n) : -1.0;
  };
  FontInfo fi;
  GetFontInfo(&fi);
  // Splits the ascent in half above the baseline at 45: an ascent of 28 gives rows 17 to 30 and 31
  // to 44. An upright 'l' is a vertical stroke with nearly the same mean in both, so the
  // difference comes from the slant.
  const double top = meanInkX(45 - fi.ascent, 45 - fi.ascent / 2), foot = meanInkX(45 - fi.ascent / 2, 45);
  ASSERT_GE(top, 0);
  ASSERT_GE(foot, 0);
  EXPECT_GT(top, foot + 2);
  TextFace(normal);
  const int16_t plain = stringwidth("abc");
  TextFace(condense);
  // One pixel for each of the three characters: a plain width of 20 would become 17 here and 23
  // with extend.
  EXPECT_EQ(stringwidth("abc"), plain - 3);
  TextFace(extend);
  EXPECT_EQ(stringwidth("abc"), plain + 3);
}

// A font configuration that finds no font at all: text keeps the fixed cell's metrics, draws no
// ink and is reported once; nothing fails.
TEST_F(TextTest, WithoutAnyFontTextIsMeasuredInTheFixedCellAndNotDrawn) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kvnofont" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string conf = (dir / "fonts.conf").string();
  // The only font directory listed is the one holding this configuration file, so there is no font
  // to find.
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir.string() << "</dir></fontconfig>\n";
  const char* before = std::getenv("FONTCONFIG_FILE");
  // The value is copied because setenv may invalidate the pointer from getenv; `before` then only
  // tells whether the variable was set.
  const std::string saved = before ? before : "";
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  // The reset follows the change of the variable so that the renderer starts over with the new
  // configuration.
  fontr::ResetFontRenderer();
  gReports.clear();
  fontr::SetFontLogSink(Capture);

  CGrafPtr p = Port(80, 30);
  FontInfo fi;
  GetFontInfo(&fi);
  EXPECT_EQ(fi.ascent, 9);
  EXPECT_EQ(fi.descent, 2);
  EXPECT_EQ(fi.leading, 1);
  EXPECT_EQ(fi.widMax, 6);
  // Each character is 6 wide, so four make 24. At size 24 the cell's width doubles to 12, and the
  // three characters drawn below move the pen by 36.
  EXPECT_EQ(stringwidth("abcd"), 24);
  TextSize(24);
  EXPECT_EQ(CharWidth('P'), 12);
  MoveTo(5, 20);
  DrawText("abc", 0, 3);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 5 + 36);
  int drawn = 0;
  for (int v = 0; v < 30; ++v)
    for (int h = 0; h < 80; ++h) drawn += Px(p, h, v) != kWhite;
  EXPECT_EQ(drawn, 0);
  // Measuring and drawing at two sizes still give a single report.
  EXPECT_EQ(gReports.size(), 1u);

  // The variable belongs to the whole process, so it is restored for later tests, and before the
  // reset, so that the renderer does not start again without fonts. The checks above are EXPECTs,
  // which do not leave the test, so a failed one still gets here.
  if (before) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else unsetenv("FONTCONFIG_FILE");
  fontr::SetFontLogSink(nullptr);
  fontr::ResetFontRenderer();
  std::filesystem::remove_all(dir);
}

}  // namespace
