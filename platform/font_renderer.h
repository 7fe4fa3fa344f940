#pragma once
// The font renderer under the drawing core's text calls: fonts found by family name through the
// system's font configuration, glyphs rendered one bit deep at a pixel size. Only this layer
// (font_renderer.cpp) sees FreeType and fontconfig.
//
// A family the font configuration cannot match (its best match carries another family name)
// is drawn in the system font. A font file that cannot be loaded is reported once (per file)
// and the system font stands in for it. When not even the system font loads, text keeps the
// fixed metrics of a 6 x 12 cell (ascent 9, descent 2, leading 1 at size 12, scaled) and draws
// no ink; that too is reported once.
//
// Characters are Unicode code points; the drawing core converts its Windows-1252 bytes first.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fontr {

// The system font's family (font 0). The toolbox's fixed font numbers map onto the same
// families (see quickdraw.cpp).
constexpr const char* kSystemFamily = "DejaVu Sans";

// What selects a rendered face: family, pixel size (1 to 1000; others are clamped), bold, italic.
// A style the matched file lacks is synthesised (emboldened or slanted outlines).
struct FontSpec {
  const char* family = kSystemFamily;  // null or empty: the system font
  int32_t size = 12;
  bool bold = false;
  bool italic = false;
};

struct Metrics {
  int16_t ascent = 0;   // pixels above the baseline
  int16_t descent = 0;  // pixels below it
  int16_t widMax = 0;   // the widest advance
  int16_t leading = 0;  // the line gap the font asks for beyond ascent + descent
};

// One glyph, one bit a pixel, rows of `pitch` bytes, most significant bit leftmost. The image's
// top-left pixel lies `left` pixels right of and `top` pixels above the pen; the pen then moves
// `advance` pixels right.
struct Glyph {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  int32_t advance = 0;
  std::vector<uint8_t> bits;
  bool Ink(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           ((bits[size_t(y) * size_t(pitch) + size_t(x >> 3)] >> (7 - (x & 7))) & 1) != 0;
  }
};

Metrics FontMetrics(const FontSpec& spec);
// Advance of a code point in pixels. Control characters (below 0x20, 0x7F to 0x9F) have none.
int32_t Advance(const FontSpec& spec, char32_t codePoint);
// The glyph of a code point (a character the font lacks gives the font's missing-glyph shape);
// null for a control character or when no font loads. The pointer stays valid until the next
// call of this layer.
const Glyph* GlyphOf(const FontSpec& spec, char32_t codePoint);

// The file and face index the font configuration gives a family and style, after the
// fallback to the system font; empty when there is none. For diagnostics and tests.
struct ResolvedFont {
  std::vector<char> path;  // zero-terminated
  int32_t index = 0;
  bool systemFallback = false;  // the family did not match and the system font stands in
};
ResolvedFont ResolveFont(const FontSpec& spec);

// The outline of a glyph at the FontSpec's pixel size, in pixels with y up from the baseline at the
// pen: contours of lines and quadratic pieces (a cubic piece of other fonts is split into two
// quadratics). False, and nothing, for a control character, a character the font cannot load
// or when no font loads.
struct OutlinePiece {
  bool quadratic = false;
  double cx = 0, cy = 0;  // the control point of a quadratic piece
  double x = 0, y = 0;    // the piece's end
};
struct OutlineContour {
  double sx = 0, sy = 0;  // the start
  std::vector<OutlinePiece> pieces;
};
struct GlyphOutline {
  std::vector<OutlineContour> contours;
  double advance = 0;   // pixels
  double bearingX = 0;  // the left side bearing, pixels
};
bool GlyphOutlineOf(const FontSpec& spec, char32_t codePoint, GlyphOutline* out);
// The kerning between two characters at the FontSpec's size, in pixels (0 without kerning data).
double KerningOf(const FontSpec& spec, char32_t left, char32_t right);
// Height (ascent + descent) and average character width at the FontSpec's size, in pixels.
struct OutlineMetrics {
  double height = 0;
  double aveCharWidth = 0;
  double descent = 0;
};
OutlineMetrics OutlineMetricsOf(const FontSpec& spec);

// Makes one more font file known to the font configuration of this process (a font the program
// ships). False when the file is not a font the configuration accepts.
bool AddFontFile(const char* path);

// Where the reports of fonts that fail to load go (null: stderr, with the program's prefix).
void SetFontLogSink(void (*sink)(const char* text));
// Reports written since the start (or the last reset), for tests.
int32_t FontLoadReportCount();
// Forgets loaded faces, resolutions, caches, reports and the font configuration with the files
// added to it (tests); the next call starts again. The process's end frees the same.
void ResetFontRenderer();

}  // namespace fontr
