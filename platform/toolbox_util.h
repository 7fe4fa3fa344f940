#pragma once
// Small toolbox helpers: PackBits run-length coding, the fixed 256-colour table, ticks, bit
// tests on byte arrays, counted-string conversions and double-byte script queries.
#include "platform/rgb_color.h"
#include "platform/types.h"

#include <cstdint>

// --- PackBits -------------------------------------------------------------------------------
// Each run starts with a signed count byte n: 0..127 means n+1 literal bytes follow; -1..-127
// means the next byte is repeated 1-n times; -128 is skipped.

// The most bytes PackBits can produce for srcBytes input (one count byte per 128 literals).
constexpr int32_t PackBitsMaxSize(int32_t srcBytes) { return srcBytes + (srcBytes + 127) / 128; }

// Packs srcBytes bytes from *srcPtr to *dstPtr and advances both pointers. The destination must
// hold PackBitsMaxSize(srcBytes) bytes. A count of 0 or less packs nothing.
void PackBits(Ptr* srcPtr, Ptr* dstPtr, int16_t srcBytes);
// Bounded form: bytes written, or -1 when dstCap is too small (nothing beyond dstCap is written).
int32_t PackBitsChecked(const uint8_t* src, int32_t srcLen, uint8_t* dst, int32_t dstCap);

// Unpacks exactly dstLen bytes from at most srcLen source bytes: the source bytes used, or -1
// when the source ends first or a run would go past dstLen. Never reads past srcLen nor writes
// past dstLen. For file readers.
int32_t UnpackBitsChecked(const uint8_t* src, int32_t srcLen, uint8_t* dst, int32_t dstLen);
// Unpacks dstBytes bytes from *srcPtr to *dstPtr and advances both pointers. The source is taken
// to be a complete encoding: it is read no further than 2 * dstBytes bytes (the longest encoding
// without skipped counts). Never writes more than dstBytes; on bad data the rest of the
// destination is zero-filled and *srcPtr advances by what was read. Untrusted data goes
// through UnpackBitsChecked.
void UnpackBits(Ptr* srcPtr, Ptr* dstPtr, int16_t dstBytes);

// --- Colours --------------------------------------------------------------------------------
// RGBColor lives in its own header, shared with the drawing core.

// The 256-colour table: 0..214 the 6x6x6 cube (FFFF, CCCC, 9999, 6666, 3333, 0000; red slowest)
// without its black, 215..254 ramps of red, green, blue and grey (EEEE down to 1111, skipping the
// cube's levels), 255 black. An index outside 0..255 gives black.
void Index2Color(int32_t index, RGBColor* color);
// The index of the nearest colour (squared distance in 16-bit components; the lower index wins
// a tie).
int32_t Color2Index(const RGBColor* color);

// --- Time and bits --------------------------------------------------------------------------
// Sixtieths of a second of a steady clock, wrapping at 32 bits.
uint32_t TickCount();
uint32_t TicksFromNanoseconds(int64_t ns);  // the conversion TickCount uses

// The system beep. Headless there is no sound: beeps are counted (and logged at debug level).
void SysBeep(int16_t duration);
int32_t GetSysBeepCount();

// Bit 0 is the high bit (0x80) of byte 0, bit 8 the high bit of byte 1.
bool BitTst(const void* bytes, int32_t bitNumber);
void BitSet(void* bytes, int32_t bitNumber);
void BitClr(void* bytes, int32_t bitNumber);

// --- Counted strings ------------------------------------------------------------------------
// In place. p2cstr: length byte dropped, characters moved down, zero byte after them.
// c2pstr: at most 255 characters kept, characters moved up, length byte in front.
char* p2cstr(StringPtr s);
StringPtr c2pstr(char* s);
// Copies: p2cstrcpy writes the n characters and a zero byte (dst holds n + 1 bytes);
// c2pstrcpy keeps min(strlen, 255) characters (dst holds 256 bytes) and returns dst.
void p2cstrcpy(char* dst, ConstStr255Param src);
StringPtr c2pstrcpy(StringPtr dst, const char* src);

// Whether two counted strings are equal; without caseSensitive upper- and lower-case letters
// match, without diacSensitive an accented letter matches its plain letter. Text is
// Windows-1252, as the text drawing reads it. Null counts as the empty string.
bool EqualString(ConstStr255Param str1, ConstStr255Param str2, bool caseSensitive, bool diacSensitive);

// --- Scripts --------------------------------------------------------------------------------
using ScriptCode = int16_t;
enum : ScriptCode {
  smSystemScript = -1,   // for CharacterByteType: the current font script
  smCurrentScript = -2,  // the same
  smRoman = 0,
  smJapanese = 1,        // CP932
  smTradChinese = 2,     // CP950
  smKorean = 3,          // CP949
  smSimpChinese = 25,    // CP936
};

enum : int16_t {
  smSingleByte = 0,
  smFirstByte = -1,
  smLastByte = 1,
};

// The script of the current font: smRoman unless a double-byte script was set.
ScriptCode FontScript();
void SetFontScript(ScriptCode script);

// smSingleByte, smFirstByte or smLastByte for the byte at textOffset, found by walking the text
// from its start. A lead byte counts as a first byte only when the byte after it is a valid trail
// byte of the script, so a lone lead byte before a terminator is a single byte; the text must
// therefore hold one byte past a lead byte at textOffset (true of zero-terminated text).
int16_t CharacterByteType(const char* textBuf, int16_t textOffset, ScriptCode script);

// --- Environment ----------------------------------------------------------------------------
// What SysEnvirons reports of the machine the program runs on. The system version decides
// which of two bit-image conversions the program uses (0x0700 and above: the toolbox's own).
struct SysEnvRec {
  int16_t environsVersion;
  int16_t machineType;
  int16_t systemVersion;  // signed: 0x8000 and above read as negative
  int16_t processor;
  bool hasFPU;
  bool hasColorQD;
  int16_t keyBoardType;
  int16_t atDrvrVersNum;
  int16_t sysVRefNum;
};
enum : OSErr { envNotPresent = -5500, envBadVers = -5501, envVersTooBig = -5502 };
// Fills the record for version 1 or 2 (envVersTooBig above, envBadVers at 0 or below, record
// then untouched; a null record gives envNotPresent).
OSErr SysEnvirons(int16_t versionRequested, SysEnvRec* theWorld);
// The system version SysEnvirons reports: 0x0710 unless set (tests, start-up options).
void SetSysEnvironsVersion(int16_t version);
// The program's environment record, filled once at start-up and only read afterwards.
extern SysEnvRec gSysEnvRec;
