#pragma once
// The program's own TrueType reader: a whole font file (or collection) held in memory, answering
// table look-ups, character to glyph, glyph outlines with advance widths, vertical metrics and
// name strings. It ignores hinting and does no rasterising. Every value of the file is
// big-endian, and every offset, count and length read from it is checked against the image
// before use: a table or glyph that does not fit is treated as missing.
//
// Glyph coordinates are 16.16 fixed em units: font units / unitsPerEm × 65,536. Y is stored
// negated (y grows downward inside a glyph).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The complete content of one font file.
struct TTFontImage {
  std::vector<uint8_t> bytes;
};

struct TTTableRef {
  uint32_t offset = 0;
  uint32_t length = 0;
  uint32_t checksum = 0;
};

struct TTGlyph {
  int32_t contourCount = 0;
  int32_t pointCount = 0;
  int32_t offsetX = 0;  // the sum of the moves of TTOffsetGlyph
  int32_t offsetY = 0;
  int32_t advance = 0;
  int32_t reserved = 0;
  std::vector<uint16_t> endPts;
  std::vector<uint8_t> flags;  // the on-curve bit 0x01 alone
  std::vector<int32_t> x;
  std::vector<int32_t> y;
};

struct TTCapBox {
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool found = false;
};

struct TTTextMetrics {
  double scale = 0;
  double ascender = 0;  // scaled, part units
  double lineGap = 0;
  double lineHeight = 0;
  double linePitch = 0;
};

// The font file every reading opens: relative paths are taken from the current font folder.
void TTSetCurrentFontFile(std::string_view path);
const std::string& TTCurrentFontFile();
void TTSetCurrentFolder(std::string_view folder);
const std::string& TTCurrentFolder();
// The selected member's table directory offset (0 for a plain font file).
uint32_t TTMemberOffset();
void TTSetMemberOffset(uint32_t offset);

// Null when the file cannot be read.
TTFontImage* TTReadFontFile();
void TTFreeFontFile(TTFontImage* image);  // the member offset returns to 0
bool TTIsCollectionName(std::string_view path);

int32_t TTFindTable(const TTFontImage* image, const char tag[4], TTTableRef* ref);
const uint8_t* TTGetTable(const TTFontImage* image, const char tag[4]);

// kind: 0 a single-byte character, -1 a lead byte whose trail is given.
int32_t TTCharToGlyph(const TTFontImage* image, uint8_t byte, uint8_t trail, int32_t kind);
// Null when glyf, loca or head is missing or the glyph's range does not fit in glyf.
const uint8_t* TTGetGlyphData(const TTFontImage* image, int32_t index, uint32_t* length);
// How deep composite glyphs may nest; a component below it contributes nothing.
constexpr int32_t kTTMaxCompositeDepth = 8;
int32_t TTLoadGlyph(const TTFontImage* image, int32_t index, TTGlyph* glyph);
void TTOffsetGlyph(TTGlyph* glyph, int32_t dx, int32_t dy);
void TTAppendGlyph(TTGlyph* to, const TTGlyph& from);
int32_t TTToFixedEm(int32_t value, uint16_t unitsPerEm);

// The contour block: a count, then per contour its point count n, ceil(n/32) words of
// off-curve bits (point i is bit 31 - i mod 32 of word i/32) and n (x, y) pairs.
std::vector<int32_t> TTBuildContours(const TTGlyph& glyph);
const int32_t* TTNextContour(const int32_t* contour);

struct TTPoint {
  int32_t x = 0, y = 0;
  bool operator==(const TTPoint&) const = default;
};

class TTSegmentIter {
 public:
  void Init(const int32_t* contour, bool openPath);
  bool Next();
  TTPoint start, control, end;
  bool straight = true;

 private:
  bool offCurve(int32_t i) const;
  TTPoint point(int32_t i) const;
  int32_t cur_ = 0;
  int32_t last_ = -1;
  const uint32_t* mask_ = nullptr;
  const int32_t* pts_ = nullptr;
  bool open_ = false;
  bool started_ = false;
};

// Name strings as a counted string: byte 0 the length, then at most 255 bytes of the active
// code page.
int32_t TTGetNameString(const TTFontImage* image, uint16_t nameId, uint8_t out[256]);
bool TTNameEncoding(uint32_t locale, uint16_t encodingId);

int32_t TTGetCapBox(const TTFontImage* image, TTCapBox* box);
int32_t TTGetTextMetrics(const TTFontImage* image, double height, const TTCapBox& cap, TTTextMetrics* out);

// Font metrics the layout reads from the tables.
uint16_t TTUnitsPerEm(const TTFontImage* image);
// Advance width and left side bearing in font units; false when hhea or hmtx cannot give them.
bool TTHorMetrics(const TTFontImage* image, int32_t index, uint16_t* advance, int16_t* lsb);
// The glyph header's box; false for a glyph without outline data.
bool TTGlyphBox(const TTFontImage* image, int32_t index, int16_t box[4]);
// Ascender, descender and line gap of hhea; false without it.
bool TTVerticalMetrics(const TTFontImage* image, int16_t* ascender, int16_t* descender, int16_t* lineGap);

// Font names for the font menu, read from a path (copied into the current font file first).
std::string GetTTFontName(std::string_view path);
int32_t GetTTCFontCount(std::string_view path);
std::string GetTTCFontName(std::string_view path, int32_t member);
uint32_t GetTTCMemberOffset(int32_t member);
// Selects the collection member whose full name is the chosen font menu entry (case ignored).
void TTSelectCollectionMember(std::string_view chosenName);
