#pragma once
// The program's version and the version texts shown in titles, the about box, reports and part
// files.
//
// A module's version information is a block embedded in its file (the program carries its own,
// built from the build's version numbers): a translation table of (language, code page) pairs
// and named text values such as "\StringFileInfo\040904b0\ProductVersion". Layout, little-endian:
//   8 bytes   marker "KvVerInf"
//   u16       size of the whole block in bytes, marker included
//   u16       t, the number of translation pairs, then t x (u16 language, u16 code page)
//   u16       v, the number of values, then v x (name, zero byte, value, zero byte)
// The first block in the file that reads whole and consistent counts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The product version, a build constant ("6.0.0").
const char* KvProductVersion();
// The file version in its four-number form ("6, 0, 0, 0").
const char* KvFileVersion();
// The numbers of the build version.
void KvVersionNumbers(int32_t* major, int32_t* minor, int32_t* patch);

constexpr size_t kVersionTextSize = 256;  // room of a version text, zero included

struct VersionTranslation {
  uint16_t language;
  uint16_t codePage;
};

struct VersionInfo {
  std::vector<VersionTranslation> translations;
  std::vector<std::pair<std::string, std::string>> values;
};

// The block's bytes for the given table and values (for modules that carry one, and tests).
// Empty when it would not fit the 16-bit size.
std::string BuildVersionInfoBlock(const VersionInfo& info);
// Reads the first valid block in the bytes / in the file; false when there is none.
bool ParseVersionInfo(const void* data, size_t size, VersionInfo* info);
bool ReadFileVersionInfo(const char* path, VersionInfo* info);
// The value of an exact name ("\StringFileInfo\040904b0\FileVersion"); null when absent.
const std::string* QueryVersionValue(const VersionInfo& info, const std::string& name);
// The program's own block, as its file carries it.
const VersionInfo& ProgramVersionInfo();

// Keeps the significant parts of a version ("6, 0, 12, 0" -> "6.0.12", "6.0.0.0" -> "6.0"),
// in place: up to four parts separated by "," or "."; a fourth part other than "0" keeps
// four, else a third other than "0" keeps three, else two are kept.
void ShortenVersionText(char* text);

// The first product version (or file version) the file's translation pairs offer, shortened,
// into dst (dstSize bytes). False, with dst empty, when the file has none.
bool GetFileProductVersion(const char* file, char* dst, size_t dstSize = kVersionTextSize);
bool GetFileVersionText(const char* file, char* dst, size_t dstSize = kVersionTextSize);
// The same for the program itself.
bool GetProductVersionText(char* dst, size_t dstSize = kVersionTextSize);

// form 0: the program's product version, shortened, followed by " 64 Bit"; form 1: the text of
// the exchange file's version record ('vers' 1, a counted string at byte 12); another form, or
// a record that is missing or too short, gives an empty text.
void GetVersionText(char* dst, int16_t form, size_t dstSize = kVersionTextSize);
