/*
 * Reads font number and size pairs from the prompt file and keeps one dimension font record in the
 * defaults file. Loading and saving share one lookup that finds the record or makes it, and both
 * check its size again before touching the bytes. Numbers pass through the little-endian helpers,
 * so the stored layout does not depend on the host's byte order.
 */
#include "services/font_resources.h"

#include <algorithm>
#include <cstring>

#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

constexpr ResType kFntr = FourCC("fntr");
constexpr ResType kEngV = FourCC("EngV");
constexpr const char* kDefaultDimFont = "Arial";

// The handle must already hold kDimFontPrefsSize bytes. Clearing them first wipes the tail of a
// longer old name and supplies the terminator: at most 255 characters go to offsets 4 to 258, so
// byte 259 stays zero.
void Encode(Handle h, int16_t font, int16_t size, const char* name) {
  uint8_t* p = reinterpret_cast<uint8_t*>(*h);
  std::memset(p, 0, kDimFontPrefsSize);
  PutLE16(p, font);
  PutLE16(p + 2, size);
  const size_t n = name ? std::min(std::strlen(name), kDimFontNameSize - 1) : 0;
  if (n) std::memcpy(p + 4, name, n);
}

// The record of the defaults file, made from the given values when missing (or removed for a
// wrong size). Null without a defaults file or memory.
Handle DimFontRecord(int16_t font, int16_t size, const char* nameWhenMade) {
  if (refnums.defaultRefNum < 1) return nullptr;
  CResFileSaver keep(true);  // the current resource file stays what it was
  Handle h = Get1ResInFile(refnums.defaultRefNum, kEngV, kDimFontPrefsId, true);
  if (h && GetHandleSize(h) != Size(kDimFontPrefsSize)) {
    RemoveResHandle(h, false);
    if (h) DisposeHandle(h);
    h = nullptr;
  }
  if (h) return h;
  h = NewHandleClear(Size(kDimFontPrefsSize));
  if (h == nullptr) return nullptr;
  Encode(h, font, size, nameWhenMade);
  AddDefaultResCk(h, kEngV, kDimFontPrefsId, "DimFontPrefs");
  // Until the record has become a resource the handle still belongs to this function, so a failed
  // add has to free it.
  if (!IsResourceHandle(h)) {
    DisposeHandle(h);
    return nullptr;
  }
  return h;
}

}  // namespace

void GetFontRes(FontRec* out, int16_t id) {
  if (out == nullptr || refnums.promptRefNum < 1) return;
  Handle h = Get1ResInFile(refnums.promptRefNum, kFntr, id, true);
  if (h == nullptr || *h == nullptr || GetHandleSize(h) < 4) return;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  out->font = GetLE16(p);
  out->size = GetLE16(p + 2);
}

void LoadDimFontPrefs(int16_t* font, int16_t* size, char* name) {
  int16_t f = font ? *font : 0, s = size ? *size : 12;
  // The values passed in only serve to make a record; one that already exists keeps its contents,
  // which then replace the caller's values.
  Handle h = DimFontRecord(f, s, kDefaultDimFont);
  if (h == nullptr || *h == nullptr || GetHandleSize(h) != Size(kDimFontPrefsSize)) {
    if (name) std::strcpy(name, kDefaultDimFont);
    return;
  }
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  if (font) *font = GetLE16(p);
  if (size) *size = GetLE16(p + 2);
  if (name) {
    std::memcpy(name, p + 4, kDimFontNameSize - 1);
    name[kDimFontNameSize - 1] = 0;
  }
}

void SaveDimFontPrefs(int16_t font, int16_t size, const char* name) {
  Handle h = DimFontRecord(font, size, name);
  if (h == nullptr || *h == nullptr || GetHandleSize(h) != Size(kDimFontPrefsSize)) return;
  // A record made just now already holds these values; this write is for one that was found.
  Encode(h, font, size, name);
  ChangedResCk(h);
}
