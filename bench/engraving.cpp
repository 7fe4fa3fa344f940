// Engraving text: a 2,000-character text in DejaVu Sans built into geometry, straight and bent
// onto a circle, in glyphs per second and entities per second; and the outline decoding alone
// (character to glyph, glyph outline) against FreeType's decoding of the same glyphs
// (FT_Load_Glyph without scaling or hinting), with the ratio of the two.
// Usage: bench_engraving [work folder]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "bench/bench_support.h"
#include "bench/wireframe_part.h"
#include "exchange/text/engraving.h"
#include "exchange/text/truetype.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "platform/codepage.h"

namespace {

constexpr char kProgram[] = "bench_engraving";
constexpr const char* kFontDir = "/usr/share/fonts";
constexpr const char* kFont = "truetype/dejavu/DejaVuSans.ttf";
constexpr int kPieces = 8;        // the text field holds 255 characters: eight builds of 250
constexpr int kPieceChars = 250;  // 2,000 characters in all

// Returns exactly 250 characters, with a carriage return at positions 59, 119, 179 and 239, which
// leaves 246 glyphs counting spaces. Each piece starts 7 characters further into the sentence, so
// the eight texts differ. The modulus leaves out the literal's terminating null.
std::string Piece(int n) {
  static const char kWords[] =
      "Pack my box with five dozen liquor jugs. The quick brown fox jumps over the lazy dog 0123456789. ";
  std::string s;
  for (int i = 0; s.size() < size_t(kPieceChars); ++i) {
    if (i % 60 == 59) s += '\r';
    else s += kWords[(i + 7 * n) % (sizeof kWords - 1)];
  }
  return s;
}

// Slots are numbered from 1 and may be empty, so each one is tested and the validity result is
// added as 0 or 1. Points, lines, circles and curves are counted.
int32_t LiveEntities() {
  int32_t n = 0;
  for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve})
    for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s) n += IsValidGeo(MakeGeoRef(s, type));
  return n;
}

void BuildRun(const char* what, int32_t arcMode) {
  int glyphs = 0;
  // Entities of an earlier run stay in the part, so the number made is the difference between two
  // counts.
  const int32_t before = LiveEntities();
  double cpu = 0;
  for (int i = 0; i < kPieces; ++i) {
    EngravingParams p = DefaultEngravingParams(false);
    const std::string text = Piece(i);
    // The copy has no bound of its own: kPieceChars must stay within the 255 characters of the
    // text field.
    std::memcpy(p.text, text.data(), text.size());
    std::strcpy(p.fontFile, kFont);
    p.height = 5;
    // Each piece is placed 80 below the one before, so piece 3 has its base at -240.
    p.base[1] = -80.0 * i;
    p.arcMode = arcMode;
    p.arcRadius = 400;
    p.anchor = 7;
    p.justification = 1;
    // BuildEngravingText takes no arguments, so the parameters have to be stored before each call.
    StoreEngravingRecord(p);
    for (char c : text) glyphs += c != '\r';
    // Thread CPU time is summed over the builds alone; preparing the text and storing the record
    // stay outside it.
    const double t0 = bench::ThreadCpuSeconds();
    if (BuildEngravingText() != 0) bench::Fail(kProgram, "the build");
    cpu += bench::ThreadCpuSeconds() - t0;
  }
  const int32_t made = LiveEntities() - before;
  std::printf("%-34s %6d glyphs %8d entities  %8.3f s  %10.0f glyphs/s %12.0f entities/s\n", what, glyphs, made, cpu,
              glyphs / cpu, made / cpu);
}

// Decodes the outlines of the whole text `rounds` times: ours, then FreeType's.
void DecodeRun(int rounds) {
  std::string text;
  for (int i = 0; i < kPieces; ++i) text += Piece(i);
  // The folder and file name are set first because TTReadFontFile takes no arguments and works
  // from these current settings.
  TTSetCurrentFolder(kFontDir);
  TTSetCurrentFontFile(kFont);
  TTFontImage* image = TTReadFontFile();
  if (!image) bench::Fail(kProgram, "reading the font");
  FT_Library lib;
  FT_Face face;
  // Both calls return zero on success, and the second runs only when the library has been
  // initialised.
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, (std::string(kFontDir) + "/" + kFont).c_str(), 0, &face))
    bench::Fail(kProgram, "FreeType's reading of the font");
  int64_t oursPoints = 0, ftPoints = 0;
  const double a0 = bench::ThreadCpuSeconds();
  for (int r = 0; r < rounds; ++r)
    for (char c : text) {
      if (c == '\r') continue;
      TTGlyph g;
      // The cast keeps character codes above 127 from turning negative where char is signed.
      const int32_t index = TTCharToGlyph(image, uint8_t(c), 0, 0);
      // A glyph that is not found or fails to load adds no points, but it still counts in the
      // rate, which is worked out from the text. Differing point totals would show it.
      if (index >= 0 && TTLoadGlyph(image, index, &g) == 0) oursPoints += g.pointCount;
    }
  const double ours = bench::ThreadCpuSeconds() - a0;
  const double b0 = bench::ThreadCpuSeconds();
  for (int r = 0; r < rounds; ++r)
    for (char c : text) {
      if (c == '\r') continue;
      // FreeType looks characters up by Unicode value, so the byte is converted first. The
      // conversion lies inside the timed loop and counts towards FreeType's time.
      const FT_UInt index = FT_Get_Char_Index(face, MultiByteToWideChar(0, std::string(1, c))[0]);
      // Without scaling the outline stays in font units, so no character size has to be set on the
      // face.
      if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) ftPoints += face->glyph->outline.n_points;
    }
  const double ft = bench::ThreadCpuSeconds() - b0;
  // Eight pieces of 246 glyphs make 1,968 a round, or 98,400 for 50 rounds.
  const double glyphs = double(rounds) * double(text.size() - std::count(text.begin(), text.end(), '\r'));
  std::printf("outline decoding, ours              %12.0f glyphs/s  (%lld points)\n", glyphs / ours, (long long)oursPoints);
  std::printf("outline decoding, FreeType          %12.0f glyphs/s  (%lld points)\n", glyphs / ft, (long long)ftPoints);
  // This divides times, not rates: below 1 our decoder is the faster, and 2 means it takes twice
  // as long.
  std::printf("ratio ours / FreeType (time)        %12.2f\n", ours / ft);
  // The face is released before its library, since FT_Done_FreeType also destroys the faces still
  // open in it.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  TTFreeFontFile(image);
}

}  // namespace

int main(int argc, char** argv) {
  bool removeDir = false;
  const std::string folder = bench::WorkFolder(argc, argv, kProgram, &removeDir);
  SetPartUnits(false);
  bench::OpenWireframePart(folder, kProgram);
  const std::string defaults = folder + "/sysdef.rsc";
  // The file must exist before it can be opened; a reference number of zero or less counts as
  // failure.
  createresfile(defaults.c_str());
  refnums.defaultRefNum = openresfile(defaults.c_str(), fsRdWrPerm);
  if (refnums.defaultRefNum <= 0) bench::Fail(kProgram, "opening the defaults file");
  // The last argument is the arc mode: 1 builds the text straight, 0 bends it onto the circle of
  // radius 400.
  BuildRun("straight text (2,000 characters)", 1);
  BuildRun("bent text (2,000 characters)", 0);
  DecodeRun(50);
  if (removeDir) std::filesystem::remove_all(folder);
  return 0;
}
