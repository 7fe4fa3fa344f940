#pragma once
// Counted strings (a length byte, then up to 255 characters, no terminator; 256-byte buffers)
// at the toolbox boundary, and their conversions to and from zero-terminated strings; a few
// text helpers for numbers and plain-ASCII output.
#include "platform/toolbox_util.h"  // p2cstrcpy, c2pstrcpy, FontScript
#include "platform/types.h"

#include <cstdint>
#include <string>

// Copies the length byte and the characters; a zero byte in the source ends the copy early and
// the length then counts what was copied. Returns dst.
StringPtr pstrcpy(StringPtr dst, ConstStr255Param src);
// p2cstrcpy and c2pstrcpy come with the toolbox helpers.
// At most capacity - 1 characters (and never more than 255); the length byte is their count.
void c2pstrncpy(StringPtr dst, const char* src, int16_t capacity);
// Appends src to dst, as much of it as fits in 255 characters. Returns dst.
StringPtr pstrcat(StringPtr dst, ConstStr255Param src);
// Compares the two texts as zero-terminated strings of unsigned bytes: -1, 0 or 1.
int16_t pstrcmp(ConstStr255Param a, ConstStr255Param b);

// Cuts the trailing blanks and the fraction's trailing zeros of a left-justified number text in
// place, keeping one zero after a point ("2.000  " -> "2.0", "100  " -> "100"). Returns s.
char* TrimNumberText(char* s);

// Character classes of IsCharInClasses, one bit each.
enum : uint32_t {
  kCharDigit = 1 << 0,
  kCharDecimalSep = 1 << 1,  // "." or ","; a comma is rewritten to "."
  kCharMinus = 1 << 2,
  kCharPlus = 1 << 3,
  kCharMulDiv = 1 << 4,      // "*" or "/"
  kCharUpper = 1 << 5,
  kCharLower = 1 << 6,
  kCharBackspace = 1 << 7,
};
// 1 when the character is in one of the classes of mask (bits 0 to 7), else 0.
int16_t IsCharInClasses(uint16_t* ch, uint32_t mask);

// A copy of src in 7-bit ASCII under the current font script: each double-byte character and
// each byte with its top bit set becomes one blank.
std::string ToAsciiText(const char* src);

// 1 when the flag was 0, else 0.
void ToggleFlag(int32_t* flag);
