#pragma once
// SAT and SAB files. This system does not read them itself: a translator module
// ("Marsk_ai.so" in the program folder) does, loaded for each import and unloaded at its end,
// and none ships. Without it (or without one of its entry points) an import tells the user once
// that the format is not available and changes nothing.
#include <cstdint>

#include "platform/dialogs.h"

inline constexpr const char* kSatModuleName = "Marsk_ai.so";

// 0 ".sat", 1 ".sab", 2 ".asat", 3 ".asab", by the text after the last "." (case ignored);
// no dot, or any other extension, gives 0.
int32_t SatFileKind(const char* path);

// unit: millimetres per file unit (0 or less: from the file or asked); convert: handed to the
// module for every body; ask: show the unit dialog. True when bodies were added.
bool ImportSatFile(const char* path, double unit, uint8_t convert, bool ask, int32_t kind);

// The module is there with every entry the import calls.
bool SatTranslatorAvailable();

// Where the module is looked for (the program folder unless a test points elsewhere).
void SetSatModuleFolder(const char* folder);

// The header the module fills (its layout is shared with the module, 72 bytes).
struct SatHeaderInfo {
  int32_t version = 0;
  int32_t unused = 0;
  int32_t numbers[4] = {};
  const char* texts[3] = {};  // 8-bit texts, the module's own (null when the file has none)
  double fileUnit = -1;  // millimetres per file unit, -1 when the file gives none
  double reals[2] = {};
};
static_assert(sizeof(SatHeaderInfo) == 72);

// What the unit dialog shows of a file: the version, header numbers 4, 1, 3, 4 and 2, the
// three texts (cut to 255 bytes), the file unit, the two reals and the box in file units.
struct SatImportDisplay {
  double version = 0;
  int32_t numbers[5] = {};
  char texts[3][256] = {};
  double fileUnit = -1;
  double reals[2] = {};
  double box[6] = {};  // minimum x, y, z, then maximum x, y, z
};
SatImportDisplay MakeSatImportDisplay(const SatHeaderInfo& header, const double box[6]);
// Fills the items of dialog 3162 from the record (5 decimals in an inch part, 3 in a metric
// part): 3 the version, 4 to 6 the texts, 7 and 8 the reals, 16 to 21 the box, 28 the file's
// unit (or string 38 of list 5 when it gives none), 41 to 43 header numbers; the scale field 30
// gets unit.
void ShowSatImportDisplay(DialogPtr dialog, const SatImportDisplay& display, double unit);

// The box is the module's: minimum x, y, z, then maximum x, y, z, in file units.
// The unit to read with (millimetres per file unit), or -1 when the user cancelled; ask: show
// the unit dialog (CSATImport, run modally; never while a script runs); convert may be changed
// by it.
double GetSatImportUnits(const SatHeaderInfo& header, const double box[6], double unit,
                         uint8_t& convert, bool ask);
int32_t GetSatAutoHeal();
void SetSatAutoHeal(int32_t value);
