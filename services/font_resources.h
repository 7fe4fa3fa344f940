#pragma once
// Font records of the program's resource files: the 'fntr' records of the prompt file (a font
// number and a size, each a little-endian 16-bit value) and the dimension font of the defaults
// file, 'EngV' 172 "DimFontPrefs" for both unit systems (260 bytes: font number at 0, size at
// 2, both little-endian 16-bit, the zero-terminated font name at 4).
#include <cstddef>
#include <cstdint>

struct FontRec {
  int16_t font;
  int16_t size;
};

// Font record `id` of the prompt file. `out` is left as it is when the record is missing, is
// shorter than four bytes, or the prompt file is not open.
void GetFontRes(FontRec* out, int16_t id);

constexpr int16_t kDimFontPrefsId = 172;
constexpr size_t kDimFontPrefsSize = 260;
constexpr size_t kDimFontNameSize = 256;  // the name with its terminator

// The stored dimension font. On entry font and size hold the drawing code's current dimension
// font number and size: a record that is missing, or removed because its size is not 260
// bytes, is made from them with the name "Arial" and added as "DimFontPrefs". The three values
// are then copied out (name: kDimFontNameSize bytes of room, always terminated). Without a
// defaults file the current values and "Arial" come back and nothing is stored.
void LoadDimFontPrefs(int16_t* font, int16_t* size, char* name);
// Stores the three values (the name cut to 255 characters) in the record, making it when
// missing, and marks it changed so that the defaults file keeps it.
void SaveDimFontPrefs(int16_t font, int16_t size, const char* name);
