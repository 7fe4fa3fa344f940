#pragma once
// Counted strings (a length byte, then up to 255 characters, no terminator; 256-byte buffers)
// at the toolbox boundary, and their conversions to and from zero-terminated strings; a few
// text helpers for numbers and plain-ASCII output.
#include "platform/types.h"

#include <cstdint>
#include <string>

// Copies the length byte and the characters; a zero byte in the source ends the copy early and
// the length then counts what was copied. Returns dst.
StringPtr pstrcpy(StringPtr dst, ConstStr255Param src);
// The characters of src, then a zero byte (dst needs room for 256 bytes).
void p2cstrcpy(char* dst, ConstStr255Param src);
// At most 255 characters of src; the length byte is their count. Returns dst + 1, the first
// character.
StringPtr c2pstrcpy(StringPtr dst, const char* src);
// At most capacity - 1 characters (and never more than 255); the length byte is their count.
void c2pstrncpy(StringPtr dst, const char* src, int16_t capacity);
// Appends src to dst, as much of it as fits in 255 characters. Returns dst.
StringPtr pstrcat(StringPtr dst, ConstStr255Param src);
// Compares the two texts as zero-terminated strings of unsigned bytes: -1, 0 or 1.
int16_t pstrcmp(ConstStr255Param a, ConstStr255Param b);

// Cuts the trailing zeros and blanks of a left-justified fixed-point text in place, keeping one
// zero after a decimal point ("2.000  " -> "2.0", "1.2500 " -> "1.25"). Returns s.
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

// Script codes of the text the program handles; the double-byte ones have lead bytes.
enum : int16_t {
  kScriptRoman = 0,
  kScriptJapanese = 1,
  kScriptTradChinese = 2,
  kScriptKorean = 3,
  kScriptSimpChinese = 25,
};
// The script of the current font. The toolbox's port layer feeds it; Roman until then.
int16_t CurrentTextScript();
void SetCurrentTextScript(int16_t script);

// A copy of src in 7-bit ASCII under the current font script: each double-byte character and
// each byte with its top bit set becomes one blank.
std::string ToAsciiText(const char* src);
std::string ToAsciiTextInScript(const char* src, int16_t script);

// 1 when the flag was 0, else 0.
void ToggleFlag(int32_t* flag);
