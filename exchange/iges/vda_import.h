#pragma once
// VDA-FS files are not read here: the converter module "VdaReader.so" in the program's folder
// turns one into a temporary IGES file ("__TEMP_IGES__.IGS" in the system-files sub-folder),
// which the IGES reader then imports with the VDA filter (no points, no blanked entities).
//
// The module's entry "vda_process" takes six arguments: the VDA path, the IGES path to write,
// the program's root folder, and the stop, progress and scramble callbacks below; it returns 0
// on success.
#include <cstdint>

inline constexpr char kVdaEntryName[] = "vda_process";
inline constexpr char kVdaTempIgesName[] = "__TEMP_IGES__.IGS";
// The key the scramble callback exclusive-ors every byte with, repeating; the converter module
// is built to match it.
inline constexpr char kVdaScrambleKey[] = "Kq7vX";
inline constexpr int kVdaScrambleKeyLength = 5;

using VdaStopProc = int32_t (*)();
using VdaProgressProc = int32_t (*)(int32_t* stage, int32_t* percent);
using VdaScrambleProc = char* (*)(char* text);
using VdaProcessProc = int32_t (*)(const char* vdaPath, const char* igesPath, const char* rootFolder,
                                   VdaStopProc stop, VdaProgressProc progress, VdaScrambleProc scramble);

// The file (a full path, or a name in the folder of volume) imported through the module: the
// IGES reader's result (1 when its whole directory was walked), or 0 when the module or its
// entry is missing or the conversion failed. Those two failures are reported once (an alert, or
// the script error file while a script runs) and leave the part as it was.
int32_t VdaImportFile(const char* fileName, int16_t volume);
// The Import command's reader of kind 7.
bool ImportVdaKindFile(const char* path);

// The callbacks handed to the module.
int32_t VdaStopRequested();
int32_t VdaProgress(int32_t* stage, int32_t* percent);
char* VdaScramble(char* text);

// Where the module is looked for: the program folder unless a test points elsewhere (null or
// empty: the program folder again).
void SetVdaModuleFolder(const char* folder);
