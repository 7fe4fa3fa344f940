// The reader against FreeType, which reads the same DejaVu fonts on its own: every glyph's
// contours, points, on-curve flags and advance, the character map of the code page, and the
// family and full names.
#include "exchange/text/truetype.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

#include <cmath>
#include <string>

namespace {

const char* const kFonts[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"};
// The fixed folder ends in a slash because each test appends a bare file name to it.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// Owns one FreeType library and one face. If either call fails, face stays null, so a test checks
// it before anything reads through it.
struct FreeTypeFace {
  explicit FreeTypeFace(const std::string& path) {
    if (FT_Init_FreeType(&lib) == 0) FT_New_Face(lib, path.c_str(), 0, &face);
  }
  ~FreeTypeFace() {
    // The face goes first, because FT_Done_FreeType also releases the faces still open in its
    // library.
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  // Returns the first record with Windows platform 3, US English and the wanted id, converted to
  // the code page so that it compares with the reader's names; with no such record it is empty.
  std::string SfntName(uint16_t id) const {
    const FT_UInt n = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < n; ++i) {
      FT_SfntName s;
      if (FT_Get_Sfnt_Name(face, i, &s) != 0) continue;
      if (s.platform_id != 3 || s.name_id != id || s.language_id != 0x409) continue;
      std::u16string wide;
      // Name text is big-endian UTF-16: bytes 0x00 0x44 make 0x0044, 'D'. An odd last byte is
      // dropped.
      for (FT_UInt k = 0; k + 1 < s.string_len; k += 2) wide.push_back(char16_t((s.string[k] << 8) | s.string[k + 1]));
      return WideCharToMultiByte(0, wide, false);
    }
    return {};
  }
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
};

// The reader takes its file from shared settings, so both are set before the read.
struct OurFont {
  explicit OurFont(const std::string& path) {
    TTSetCurrentFolder("");
    TTSetCurrentFontFile(path);
    image = TTReadFontFile();
  }
  ~OurFont() { TTFreeFontFile(image); }
  TTFontImage* image;
};

}  // namespace

TEST(TrueTypeAgainstFreeType, EveryGlyphOfTheDejaVuFonts) {
  for (const char* name : kFonts) {
    const std::string path = kDejaVu + name;
    FreeTypeFace ft(path);
    ASSERT_NE(ft.face, nullptr) << path;
    OurFont ours(path);
    ASSERT_NE(ours.image, nullptr) << path;
    const uint16_t upem = TTUnitsPerEm(ours.image);
    ASSERT_EQ(upem, ft.face->units_per_EM);
    // The reader's coordinates are fractions of the em in 16.16: with 2048 units per em, 32 is 32
    // * 2048 / 65536 = 1 unit.
    auto units = [&](int32_t fixed) { return double(fixed) * upem / 65536.0; };
    int compared = 0;
    for (FT_Long gi = 0; gi < ft.face->num_glyphs; ++gi) {
      if (FT_Load_Glyph(ft.face, FT_UInt(gi), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
      const FT_Outline& o = ft.face->glyph->outline;
      TTGlyph g;
      ASSERT_EQ(TTLoadGlyph(ours.image, int32_t(gi), &g), 0) << name << " glyph " << gi;
      SCOPED_TRACE(std::string(name) + " glyph " + std::to_string(gi));
      // These counts must agree before the loops below use FreeType's counts to index the reader's
      // arrays.
      ASSERT_EQ(g.contourCount, o.n_contours);
      ASSERT_EQ(g.pointCount, o.n_points);
      EXPECT_EQ(std::lround(units(g.advance)), ft.face->glyph->metrics.horiAdvance);
      for (int c = 0; c < o.n_contours; ++c) ASSERT_EQ(g.endPts[size_t(c)], o.contours[c]);
      // Our points carry the placement offset xMin - lsb; FreeType's are the file's own.
      int16_t box[4] = {0, 0, 0, 0};
      uint16_t adv;
      int16_t lsb;
      ASSERT_TRUE(TTHorMetrics(ours.image, int32_t(gi), &adv, &lsb));
      // With xMin 30 and bearing 25 the shift is 5, so a reader x of 35 compares as 30. A glyph
      // without a box has no shift.
      const double shift = TTGlyphBox(ours.image, int32_t(gi), box) ? box[0] - lsb : 0;
      for (int i = 0; i < o.n_points; ++i) {
        ASSERT_EQ(g.flags[size_t(i)], o.tags[i] & 1) << "point " << i;
        ASSERT_NEAR(units(g.x[size_t(i)]) - shift, double(o.points[i].x), 1.0) << "point " << i;
        // The reader stores y negated. One unit of tolerance takes up the fixed-point rounding.
        ASSERT_NEAR(-units(g.y[size_t(i)]), double(o.points[i].y), 1.0) << "point " << i;
      }
      ++compared;
    }
    // Glyphs FreeType cannot load are skipped, so this count keeps the test from passing on too
    // few.
    EXPECT_GT(compared, 3000) << name;
  }
}

TEST(TrueTypeAgainstFreeType, CodePageCharactersMapToTheSameGlyphs) {
  for (const char* name : kFonts) {
    const std::string path = kDejaVu + name;
    FreeTypeFace ft(path);
    ASSERT_NE(ft.face, nullptr);
    ASSERT_EQ(FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE), 0);
    OurFont ours(path);
    for (int b = 0x20; b <= 0xFF; ++b) {
      const std::u16string wide = MultiByteToWideChar(0, std::string(1, char(b)));
      // Only wide[0] is looked up, so each byte must convert to exactly one UTF-16 unit.
      ASSERT_EQ(wide.size(), 1u);
      EXPECT_EQ(TTCharToGlyph(ours.image, uint8_t(b), 0, 0), int32_t(FT_Get_Char_Index(ft.face, wide[0])))
          << name << " byte " << b;
    }
  }
}

TEST(TrueTypeAgainstFreeType, FamilyAndFullNames) {
  for (const char* name : kFonts) {
    const std::string path = kDejaVu + name;
    FreeTypeFace ft(path);
    ASSERT_NE(ft.face, nullptr);
    EXPECT_EQ(GetTTFontName(path), ft.SfntName(4)) << name;
    OurFont ours(path);
    uint8_t family[256];
    ASSERT_EQ(TTGetNameString(ours.image, 1, family), 0);
    // The reader returns a counted string: family[0] is the length and the text starts at
    // family[1].
    EXPECT_EQ(std::string(reinterpret_cast<char*>(family + 1), family[0]), ft.face->family_name) << name;
  }
  EXPECT_EQ(GetTTFontName(kDejaVu + "DejaVuSans.ttf"), "DejaVu Sans");
}
