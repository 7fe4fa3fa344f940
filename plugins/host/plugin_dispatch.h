#pragma once
// Calls from the program into plug-ins, by plug-in number: while a plug-in runs it is the
// current plug-in and the in-dialog flag is set; dispatches are counted in the usage
// statistics. A number outside the table gives -1 and calls nothing.
#include <cstdint>

// A null command is the entry's dispatch id.
int32_t DispatchPlugInCommand(int32_t n, const int32_t* command);
int32_t CallPlugInEntryImpl(int32_t n);
int32_t CallPlugInGetInfo(int32_t n, int32_t code, intptr_t a, intptr_t b);

// Menu 139 or the plug-in id range: the entry of that item runs (none: nothing) and true.
bool HandlePlugInMenuCommand(int16_t menuId, int16_t item);
int32_t FindPlugInByMenuItem(int16_t menuId, int16_t item);
// Mode 0: the title, exactly; mode 1: the file name, letter case ignored. -1 when none.
int32_t FindPlugInByTitleOrFile(int32_t mode, const char* text);
int32_t DispatchPlugInByName(int32_t mode, const char* text, const int32_t* command);
int32_t DispatchPlugInByName(int32_t mode, const char* text);
// Entries in table order until one answers non-zero; that answer (0 for an empty table).
int32_t RunAllPlugIns();
// "-p name [command]": by title, then by file name. True when one answered 0.
bool RunStartupPlugIn();
// Every entry's unload, then the table is empty. 0.
int32_t UnloadAllPlugIns();
