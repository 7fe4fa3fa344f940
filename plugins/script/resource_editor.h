#pragma once
// The resource editor module ("FormDesigner.so" in the program folder) as the script commands
// reach it: loaded on first use and kept; its entries are looked up on every call.
#include <cstdint>
#include <string>

// True when the module is loaded (tried once; the answer is remembered).
bool IsResourceEditorLoaded();
// The editor's tool button placed again after the parked windows moved. The module offers no
// such entry yet: nothing is placed.
void PlaceResourceToolButton();
// The module's entries; nothing when it or the entry is missing.
void qv_ChangeParentFolder(const char* folder);
void qv_ResExport(int32_t n);
void qv_ResImport();
// One text file "GUI_ResFile_<name>.txt" per open resource file (up to 10) in the folder.
void WriteResourceTextDumps(const std::string& folder);
// Frees the module and forgets the answer (tests).
void ResetResourceEditor();
