#pragma once
// The 63-byte text annotation record, as the part's 'tlst' holds it (one record per text, 63
// bytes apart, little-endian) and as a text leaves and enters its object. Bytes 8 to 15 carry the
// handle of the characters in memory only: the codecs read and write zeros there, and the
// characters travel beside the record (the part's 'tchr' resources, AnnotationList's strings).
#include "platform/types.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TextAnnotRec {
  int32_t state;       // 0 a free slot; in use otherwise (3 after conversion from a text-edit record)
  int16_t cs;          // the anchor's coordinate system
  uint8_t shown;       // written as 1
  uint8_t flag;        // set while the text is selected
  Handle text;         // memory only: a duplicate of the characters owned by the record's holder
  double anchor[3];    // the box's top-left corner, in the CS
  int16_t boxTop;      // the box in screen pixels: only its width and height place the text
  int16_t boxLeft;
  int16_t boxBottom;
  int16_t boxRight;
  int16_t font;        // the annotation font's number and size when written
  int16_t size;
  int16_t mode;        // the text-edit transfer mode handed to the drawing
  int16_t attribute;   // handed through unchanged
  int16_t ascent;      // the annotation font's, in pixels
  int16_t lineHeight;  // pixels per line
  int16_t alignment;   // the text-edit alignment
  uint8_t highlight;   // drawn with its selection and the highlight colours (being edited)
};
#pragma pack(pop)

static_assert(sizeof(TextAnnotRec) == 63);
static_assert(offsetof(TextAnnotRec, text) == 8);
static_assert(offsetof(TextAnnotRec, anchor) == 16);
static_assert(offsetof(TextAnnotRec, boxTop) == 40);
static_assert(offsetof(TextAnnotRec, font) == 48);
static_assert(offsetof(TextAnnotRec, lineHeight) == 58);
static_assert(offsetof(TextAnnotRec, highlight) == 62);

// Field offsets of the stored form (the same as the struct's).
namespace textrec {
constexpr int32_t kStatus = 0;       // int32
constexpr int32_t kCS = 4;           // int16
constexpr int32_t kShown = 6;        // byte
constexpr int32_t kSelected = 7;     // byte: the flag, set while the text is selected
constexpr int32_t kAnchor = 16;      // three doubles
constexpr int32_t kBoxTop = 40;      // four int16: top, left, bottom, right
constexpr int32_t kBoxLeft = 42;
constexpr int32_t kBoxBottom = 44;
constexpr int32_t kBoxRight = 46;
constexpr int32_t kFont = 48;        // int16
constexpr int32_t kSize = 50;        // int16
constexpr int32_t kMode = 52;        // int16
constexpr int32_t kAttribute = 54;   // int16
constexpr int32_t kAscent = 56;      // int16
constexpr int32_t kLineHeight = 58;  // int16
constexpr int32_t kAlignment = 60;   // int16
constexpr int32_t kHighlight = 62;   // byte
}  // namespace textrec

// The stored bytes (63 of them) into the record; its text handle is null.
void DecodeTextAnnotRec(const uint8_t* bytes, TextAnnotRec* out);
// The record into 63 stored bytes; bytes 8 to 15 are written as zeros.
void EncodeTextAnnotRec(const TextAnnotRec& rec, uint8_t* bytes);
