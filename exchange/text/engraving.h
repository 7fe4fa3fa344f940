#pragma once
// Engraving text: lines of text turned into part geometry from the outlines of a TrueType font
// (exchange/text/truetype.h). Every glyph contour becomes point entities joined by lines and by
// quadratic curves, or by arcs for a font marked "Use Arcs", placed at a base point with the
// height of a capital A, a nine-position anchor, four writing directions, justification,
// spacing, an angle, and optionally bent onto a circle about the base point.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The engraving defaults record: resource 'EngX' (inch parts) or 'MetX' (metric parts) 96 of the
// defaults file, named "Engraving.Eng"; 874 bytes, packed, little-endian.
#pragma pack(push, 1)
struct EngravingParams {
  char text[256];      // a carriage return ends a line
  double base[3];      // base point, part units
  char fontName[256];  // the entry shown in the palette's font menu
  char fontFile[256];  // the font's path inside the fonts folder
  uint8_t extraData[8];
  double height;         // of a capital A
  int32_t justification;  // 0 left, 1 centre, 2 right
  int16_t paletteValue812;
  int16_t paletteValue814;
  int32_t anchor;  // row = anchor / 3 (0 top), column = anchor % 3 (0 left)
  double angle;    // degrees
  double arcRadius;
  int16_t paletteValue836;
  double charSpacing;
  double wordSpacing;
  double lineSpacing;
  int32_t direction;  // 0 left to right, 1 right to left, 2 upward, 3 downward
  int32_t arcMode;    // 1 straight; 0 and 2 bent onto a circle
  int32_t lineOrder;  // 1: further lines go down (columns to the left)
};
#pragma pack(pop)
static_assert(sizeof(EngravingParams) == 874);

constexpr int16_t kEngravingDefaultsId = 96;
constexpr const char* kEngravingDefaultsName = "Engraving.Eng";
constexpr int16_t kEngravingTextList = 130;  // item 1: the text of new defaults
constexpr int16_t kFontsFolderSlot = 16;
constexpr const char* kSystemFontsFolder = "/usr/share/fonts";

void EncodeEngravingParams(const EngravingParams& p, uint8_t out[874]);
EngravingParams DecodeEngravingParams(const uint8_t in[874]);
EngravingParams DefaultEngravingParams(bool inch);

// The stored defaults of the open part's units; a missing or short record is made from the
// defaults and stored.
void GetEngravingDefaults(EngravingParams* out);
// The whole record into the store (made when missing). The font-list field at +792 is a run-time
// value and is written as 0.
void StoreEngravingRecord(const EngravingParams& p);
// The caller's values into the stored record (+0 to +535 and +800 to +873), marked changed at
// once; the stored font file (+536) and font list (+792) stay whatever the caller holds. 0, or -1
// when the record is missing (exchange/text/engraving_defaults.cpp).
int32_t SaveEngravingDefaults(const EngravingParams& p);

// The builder's working copy, refreshed from the defaults (the palette reads it).
void LoadEngravingParams();
const EngravingParams& EngravingWorkingCopy();

// The folder fonts are read from: file-location slot 16 when it is set, else the system's.
std::string EngravingFontsFolder();
// Menu 16 command 84: the user picks the fonts folder, stored as slot 16.
void ChooseFontsFolder();

// Builds the current engraving defaults into the current workgroup as one undo step: 0, -7 when
// the font file cannot be read, -8 when it lacks head or hhea.
int32_t BuildEngravingText();
// The plug-in's engraving: a text of 1 to 255 characters replaces the stored text, the defaults
// are saved and the text built. 0, or -1 for a bad length or a failed build.
int32_t EngraveTextFromPlugin(const char* text);

// The palette's text item grows to one text line (grow) or gets its saved rectangle back.
struct EngravingItemRect {
  int16_t top, left, bottom, right;
};
struct EngravingPaletteHooks {
  // Item 1 of window 96: its rectangle, read and written; false when the palette is not open.
  bool (*getTextItemRect)(EngravingItemRect* r) = nullptr;
  void (*setTextItemRect)(const EngravingItemRect& r) = nullptr;
  int16_t (*textLineHeight)() = nullptr;
  // The text of the chosen entry of the font menu (item 18), for a collection's member.
  std::string (*chosenFontMenuText)() = nullptr;
  // The display bar's item 5 (points) switched on before a build, the idle geometry drawing
  // stopped after it.
  void (*ensurePointsShown)() = nullptr;
  void (*stopIdleGeoDraw)() = nullptr;
};
void SetEngravingPaletteHooks(const EngravingPaletteHooks& hooks);
void SetEngravingTextItemRect(bool grow);

// ---- Layout pieces, for the tests ----
struct TextLineMetrics {
  double largestAdvance = 0;
  double extent = 0;  // width (horizontal) or height (vertical)
  double lead = 0, trail = 0, topGap = 0, bottom = 0;
  int16_t glyphCount = 0, blankCount = 0;
};
