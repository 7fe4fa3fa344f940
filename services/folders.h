#pragma once
// The program's fixed folders as working-directory numbers, one saved-volume slot, the choice
// of the folder program resource files are read from, and the opening of resource files by
// name. Folder paths use '/' and end in '/'.
#include "platform/files.h"
#include "platform/types.h"

#include <cstddef>
#include <string>

// Registration of the fixed folders; each stores and returns the new number (0 when the
// folder cannot be registered). The getters register on first use when still unset.
int16_t InitCatVol();               // the program folder
int16_t InitStartParentVol();       // its parent
int16_t InitResFolderVol();         // "Res/" inside the parent
int16_t InitSystemFolderVols();     // codes 5, 7, 26 and 40; returns the number of code 5
int16_t InitSystemSubfolderVols();  // the run's working folders, codes 8 and 9; returns code 8's

int16_t GetCatVol();
int16_t GetStartParentVol();
int16_t GetResFolderVol();
int16_t GetSystemFolderVol();       // code 5
int16_t GetSystemFolderVol2();      // code 7
int16_t GetMachineDefFolderVol();   // code 26
int16_t GetSystemFolderVol3();      // code 40
int16_t GetSystemSubfolderVol();    // code 8
int16_t GetSystemSubfolderVol2();   // code 9
void GetCatFolderPath(char* out, size_t size = kZmkPathMax);

void SetCatVol();
void SetStartParentVol();
void SaveCurVol();       // one slot: a second save overwrites the first
void RestoreSavedVol();

// Makes the folder program resource files are read from current. With the flag, a "_Res/Res/"
// folder beside the parent folder wins over "Res/"; it is looked for once per run.
void SetResFolderVol(bool flag);

// Whether "localprfs.rsc" lies in the program folder: found once, or fixed from outside.
bool LocalPrefsFileExists();
bool IsLocalPrefsMode();
void SetLocalPrefsMode(bool flag);

// Opens a resource file of the current folder; ".rsc" is added to a name without a dot.
// -1 when the file does not exist (no alert).
int16_t OpenRscFile(ConstStr255Param name, int8_t permission);
int16_t OpenRscFileIn(const char* name, const char* folder, int8_t permission);

// Finds a resource file by extension (".FLV") and the 16-bit 'TYPE' 0 value it holds. With a tag
// of -1 the first file the filter accepts is taken and its value reported through the tag.
// The file found is left open and current; -1 when none matches. The filter judges the
// current resource file.
using ResFileFilter = bool (*)();
int16_t FindResFileByType(const char* extension, int16_t* tag, ResFileFilter filter,
                          int8_t permission);
int16_t FindResFileByTypeIn(const char* extension, int16_t* tag, const char* folder,
                            ResFileFilter filter, int8_t permission);

// The path of a folder code, ending in '/' (but code 20): 0 and 21 the program folder; 20 the
// same without its '/'; 3 the plug-in folder "Plugins/" in the program folder (never made); 4 the
// plug-in data folder ("Plugins/data/" in the program folder); 5, 7 and 40 the user's
// folder; 8 and 9 the run's working folder; 22 the program's resource folder ("Res/"
// inside the program folder's parent; never made); 26 the machine definitions. In the program
// folder, never made: 1 and 23 "QSX/", 2 and 25 "mtk/", 15 and 27 "Plugins/Data/", 14 and 30
// "Plugins/Data/Report/", 34 "Help/", 36 "MachineSim/". In the user's folder, made when
// missing: 18 "DefaultParts/", 19 "ImportedParts/", 24 "QSX/", 17, 28 and 29 "Plugins/data/",
// 31 and 32 "Plugins/data/Report/", 37 "MachineSim/", 35 "Macros/" and 38 "Intermediate
// Tooling/" (both in the program folder for a local installation, not made). The buffer is
// emptied first; a size of 0 or less stands for 256 bytes. 0, or -1 for a null buffer, an
// unknown code (6, 16, 33, 41 and 42 among them), a path that does not fit (never cut) or a
// folder that cannot be made.
extern "C" int32_t qv_GetFolderPath(int32_t code, char* buffer, int32_t size);

// The codes whose folders the part files and the material database keep: 11 and 13 the folders
// remembered for file-location slots 15 and 16 (the program folder when none is), both without
// their trailing '/'; 12 the material file's folder; 39 the folder of file location 1 of the
// user's preferences. The lookup sets path and answers 0, or the code's error (the resource
// error, -192 for a location whose folder is gone). Unset (services alone): those codes give -1.
using FolderCodeLookup = int32_t (*)(int32_t code, std::string* path);
void SetFolderCodeLookup(FolderCodeLookup lookup);

// The program folder is the executable's unless set here (null: the executable's again).
// Setting it forgets every registration and lookup above, as a new run would.
void SetProgramFolder(const char* path);
