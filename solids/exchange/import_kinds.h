#pragma once
// What kind of foreign file a name is and whether this system can read it now, and the solid
// import options every import of bodies follows.
#include <cstddef>
#include <cstdint>

// 0 IGES, 1 DXF, 2 point text, 3 body file, 4 SAT/SAB, 5 and 6 body files of file kinds 1 and
// 2, 7 VDA, 8 nothing, 9 CATIA V4, 10 a registered import handler. Detection also answers -1
// for a part file or file package and -2 for a machine definition.
using ImportKind = int32_t;

// ---- Solid import options: a 24-byte block, little-endian -------------------------------------
inline constexpr size_t kSolidImportOptionsSize = 24;
struct SolidImportOptions {
  uint8_t PreserveFileUnits = 1;
  int32_t ScaleType = 0;  // 0 shrinkage percent, 1 scale factor percent, else the filter's own
  double Shrinkage = 0;
  double ScaleFactor = 0;
  uint8_t Solidify = 1;
  uint8_t RemoveUnTopology = 1;
  uint8_t Simplify = 1;
};
void EncodeSolidImportOptions(const SolidImportOptions& o, uint8_t out[kSolidImportOptionsSize]);
void DecodeSolidImportOptions(const uint8_t in[kSolidImportOptionsSize], SolidImportOptions& o);
void GetSolidImportOptions(uint8_t out[kSolidImportOptionsSize]);
void SetSolidImportOptions(const uint8_t in[kSolidImportOptionsSize]);
const SolidImportOptions& CurrentSolidImportOptions();
// The import filter's shrinkage percent the options ask for; `current` when the scale type
// leaves the filter alone.
double ImportScalePercentFromOptions(const SolidImportOptions& o, double current);

// A part made for the file being imported: its shrinkage scale starts afresh.
void SetImportIntoNewPart(bool flag);
bool IsImportIntoExistingPart();

// ---- Extensions and kinds ---------------------------------------------------------------------
// 'EngV' 67 of the user defaults: twelve 32-byte lists of extensions, made when missing.
inline constexpr size_t kImportExtensionEntries = 12;
inline constexpr size_t kImportExtensionEntrySize = 32;
// Entry n of the table (its factory text without a user defaults file); empty outside 0..11.
const char* ImportExtensionEntry(int32_t entry, char out[kImportExtensionEntrySize + 1]);
// The whole 384-byte record ("PostPref.Eng"), made with the factory lists when missing or short;
// the factory lists without a user defaults file.
void GetPostPrefDefault(uint8_t out[kImportExtensionEntries * kImportExtensionEntrySize]);
// One list's text into the existing record (at most 31 characters, the rest zero-filled), marked
// changed. False, nothing written, when the record is missing or short or the entry is not 0 to 11.
bool SetPostPrefEntry(int32_t entry, const char* text);
// The extension equals one of the entry's tokens (blanks, commas, semicolons), case ignored.
bool ExtensionInEntry(const char* extension, const char* entry);
// The CATIA V4 reader module (the VDA one: IsVdaReaderAvailable, services/progress.h).
bool IsCatiaReaderAvailable();
bool ImportKindUsable(ImportKind kind);
// The module a handler's function lives in may take files of the extension: for "step", "stp",
// "catpart" and "catproduct" only the module the 'TRAN' preference names (StepParser or
// GraniteParser, CatiaV5Parser or CatiaV5Loader; the program's own STEP handler counts as
// StepParser), any module for other extensions or a function whose module is unknown.
bool IsPreferredImportModule(const void* function, const char* extension);
// Both outputs preset to -1; true when the kind found is usable. path: the file's full path,
// for the handlers' file tests.
// Among handlers for the same extension the one of the preferred module wins; when no handler
// is of the preferred module (it is not installed), the first that fits takes the file.
bool GetImportKindForFile(const char* path, const char* extension, ImportKind* kind,
                          int32_t* handler);
