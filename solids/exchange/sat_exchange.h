#pragma once
// SAT and SAB files. This system does not read them itself: a translator module
// ("Marsk_ai.so" in the program folder) would, and none ships. Without it an import tells the
// user once that the format is not available and changes nothing.
#include <cstdint>

inline constexpr const char* kSatModuleName = "Marsk_ai.so";

// 0 ".sat", 1 ".sab", 2 ".asat", 3 ".asab", by the text after the last "." (case ignored);
// no dot, or any other extension, gives 0.
int32_t SatFileKind(const char* path);

// unit: millimetres per file unit (0 or less: from the file or asked); convert: handed to the
// module for every body; ask: show the unit dialog. True when bodies were added.
bool ImportSatFile(const char* path, double unit, uint8_t convert, bool ask, int32_t kind);

// Where the module is looked for (the program folder unless a test points elsewhere).
void SetSatModuleFolder(const char* folder);
