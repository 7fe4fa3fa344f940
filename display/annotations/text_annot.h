#pragma once
// Text annotations (reference type 15): a block of lines anchored at a point of a coordinate
// system and drawn facing the screen in the annotation font. The box is the text's extent in
// screen pixels; only its width and height place it, the anchor's screen point being its
// top-left corner. Texts leave and enter the object as TextAnnotRec (geometry/text_annot_rec.h)
// with their characters beside it.
#include "display/annotations/dimension.h"
#include "geometry/text_annot_rec.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"
#include "platform/types.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <string>

// The font and size annotations are drawn in (the dimension font of the display options).
int16_t GetAnnotFontNum();
int16_t GetAnnotFontSize();
// With the annotation font and size set on the geometry window's port and its offscreen port:
// the font's ascent and line height (ascent + descent + leading). Each output may be null. The
// current port is kept.
void GetAnnotFontInfo(int16_t* ascent, int16_t* font, int16_t* size, int16_t* lineHeight);
// The width of text in the annotation font in the geometry window's port (0 without it).
int16_t GetAnnotCharWidth(const std::string& text);
// Set by the last box calculation whose text measured nothing (read by the event dispatch).
bool IsTextMeasureFailed();

class CText : public CAnnGeneral {
 public:
  CText();
  ~CText() override;
  CText(const CText&) = delete;
  CText& operator=(const CText&) = delete;

  // The base part, a duplicate of the other's characters, anchor, box, mode, attribute,
  // alignment and highlight; ascent and line height afresh from the annotation font.
  void CopyFrom(const CText& other);
  // A record with a duplicate of the characters (the caller disposes rec->text) and the
  // annotation font's current number, size, ascent and line height.
  void GetRecord(TextAnnotRec* rec) const;
  // State, CS, flag, a duplicate of the record's characters, anchor, box, mode, attribute, line
  // height, alignment and highlight; shown becomes 1, the ascent the record's plus 3. The font
  // and size are not taken: the annotation font is set on the geometry window's ports.
  void SetFromRecord(const TextAnnotRec& rec);
  // A text kept in the older form, a text-edit record of at least 101 bytes (little-endian): its
  // view rectangle at 8 (top, left, bottom, right), alignment at 69, characters' handle at 73
  // (a live handle of this process), mode at 99. State 3, the current CS, highlight 1, the
  // anchor the view rectangle's top-left taken back to the world at depth 0. A shorter record is
  // refused: false, a log line, nothing read or changed.
  bool SetFromTERecord(Handle legacy);
  // The same from the toolbox's own text-edit record (the in-place editor's): view rectangle,
  // characters, transfer mode and justification.
  bool SetFromTE(const TERec& te);

  // 71 plus the characters: the bytes the text takes when saved.
  int32_t GetFileSize() const;
  // Font, size, ascent and line height from the annotation font, then Recalc: 0, or -1 when the
  // text measured nothing.
  int32_t Measure();
  // The box for the characters: 3 pixels more than the widest line wide, one line height per
  // line (one more after a closing return) high. It narrows only when the text became narrower
  // by more than half the font size; a narrowed or lowered box invalidates the old one on the
  // screen. False, the box unchanged and the measure-failed flag set, when nothing measures.
  bool Recalc();
  // The box at the anchor's screen point, in the geometry window's local coordinates.
  Rect GetScreenRect() const;
  bool SectsRect(const Rect& r) const;
  bool ContainsPoint(Point pt) const;
  // Grows box by the anchor and the box's far corner taken back to the world at the anchor's z.
  void ExtendBox(CBox3d* box) const;
  // Drawn (and erased) only while annotations are shown; kind is the drawing mode passed on.
  void Draw(int32_t kind) const;
  // Erased while annotations are shown; the slot is freed (state 0) in any case.
  void Remove();

  std::string Chars() const;
  void SetChars(const std::string& chars);

  Handle text = nullptr;
  TPt3d anchor{0, 0, 0};
  Rect box{0, 0, 0, 0};
  int16_t font = 0, size = 0;
  int16_t mode = 3;
  int16_t attribute = 0;
  int16_t ascent = 0;
  int16_t lineHeight = 0;
  int16_t alignment = 0;
  uint8_t highlight = 0;
};
