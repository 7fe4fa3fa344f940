#pragma once
// Conversions between 8-bit text in a Windows code page and UTF-16, through iconv. Code page 0
// is the system's ANSI code page: windows-1252 unless the settings store names another
// ("ANSICodePage" under kCodePageSettingsKey). 65001 is UTF-8; any other number n is iconv's
// "CPn".
//
// Unlike iconv, neither direction stops at a character it cannot convert: a byte the code page
// leaves undefined becomes the code point of the same number, and a character the code page
// cannot hold becomes "?". The conversion to 8 bits can first compose each base character with
// its combining marks where Unicode has a composed form (NFC), so that "e" with a combining acute
// accent becomes the code page's "é".
#include <cstdint>
#include <string>
#include <string_view>

constexpr const char* kCodePageSettingsKey = "Software\\Marsk\\Korvanex";
constexpr const char* kCodePageSettingsName = "ANSICodePage";

// The code page that code page 0 stands for.
uint32_t GetACP();
// The iconv name of a code page number (0 resolved through GetACP).
std::string CodePageCharset(uint32_t codePage);
// False when iconv does not know the code page.
bool IsValidCodePage(uint32_t codePage);

// Converts every byte given (zeros included); an unknown code page converts nothing.
std::u16string MultiByteToWideChar(uint32_t codePage, std::string_view text);
// Converts every unit given (zeros included); compositeCheck composes first.
std::string WideCharToMultiByte(uint32_t codePage, std::u16string_view text, bool compositeCheck);

// Canonical composition (NFC's composing step) of a UTF-16 text.
std::u16string ComposeUnicode(std::u16string_view text);

// Lead bytes of the double-byte code pages (932, 936, 949, 950): a byte that begins a two-byte
// character there. Any other code page (0 resolved through GetACP) has none.
bool IsDBCSLeadByteEx(uint32_t codePage, uint8_t byte);

// The kind of the byte at offset in a text of the active code page (code page 0): -1 the lead
// byte of a double-byte character, 1 its trail byte, 0 a single-byte character. The text is read
// from its start, since a trail byte can have any value. Every byte of a single-byte code page
// is 0.
int32_t CharByteKind(std::string_view text, size_t offset);
// The kind of one byte read on its own: -1 when it leads a double-byte character, else 0.
int32_t CharByteKind(uint8_t byte);
