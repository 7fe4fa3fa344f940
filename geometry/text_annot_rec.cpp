/*
 * Converts a text annotation record between its stored little-endian bytes and the packed struct,
 * one field at a time through the textrec offsets. The two functions mirror each other, so a field
 * added to one must be added to the other at the same offset.
 */
#include "geometry/text_annot_rec.h"

#include "geometry/le_codec.h"

#include <cstring>

void DecodeTextAnnotRec(const uint8_t* b, TextAnnotRec* out) {
  using namespace lecodec;
  TextAnnotRec r{};
  r.state = GetI32(b + textrec::kStatus);
  r.cs = GetI16(b + textrec::kCS);
  r.shown = b[textrec::kShown];
  r.flag = b[textrec::kSelected];
  r.text = nullptr;
  for (int i = 0; i < 3; ++i) r.anchor[i] = GetF64(b + textrec::kAnchor + 8 * i);
  r.boxTop = GetI16(b + textrec::kBoxTop);
  r.boxLeft = GetI16(b + textrec::kBoxLeft);
  r.boxBottom = GetI16(b + textrec::kBoxBottom);
  r.boxRight = GetI16(b + textrec::kBoxRight);
  r.font = GetI16(b + textrec::kFont);
  r.size = GetI16(b + textrec::kSize);
  r.mode = GetI16(b + textrec::kMode);
  r.attribute = GetI16(b + textrec::kAttribute);
  r.ascent = GetI16(b + textrec::kAscent);
  r.lineHeight = GetI16(b + textrec::kLineHeight);
  r.alignment = GetI16(b + textrec::kAlignment);
  r.highlight = b[textrec::kHighlight];
  // All input has been read by now, so out may be the same memory as the source bytes.
  std::memcpy(static_cast<void*>(out), &r, sizeof r);
}

void EncodeTextAnnotRec(const TextAnnotRec& r, uint8_t* b) {
  using namespace lecodec;
  // Clearing first is what leaves bytes 8 to 15 zero, as no Put call below covers them. It also
  // means r must not lie inside b, or its fields would be wiped before they are read.
  std::memset(b, 0, sizeof(TextAnnotRec));
  PutI32(b + textrec::kStatus, r.state);
  PutI16(b + textrec::kCS, r.cs);
  b[textrec::kShown] = r.shown;
  b[textrec::kSelected] = r.flag;
  for (int i = 0; i < 3; ++i) PutF64(b + textrec::kAnchor + 8 * i, r.anchor[i]);
  PutI16(b + textrec::kBoxTop, r.boxTop);
  PutI16(b + textrec::kBoxLeft, r.boxLeft);
  PutI16(b + textrec::kBoxBottom, r.boxBottom);
  PutI16(b + textrec::kBoxRight, r.boxRight);
  PutI16(b + textrec::kFont, r.font);
  PutI16(b + textrec::kSize, r.size);
  PutI16(b + textrec::kMode, r.mode);
  PutI16(b + textrec::kAttribute, r.attribute);
  PutI16(b + textrec::kAscent, r.ascent);
  PutI16(b + textrec::kLineHeight, r.lineHeight);
  PutI16(b + textrec::kAlignment, r.alignment);
  b[textrec::kHighlight] = r.highlight;
}
