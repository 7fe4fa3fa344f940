#pragma once
// The plug-in table: the process-wide ordered list of plug-in entries, addressed by plug-in
// number (the 0-based position; removing an entry shifts the later ones down). The table owns
// its entries; a call into an entry holds it (PlugInEntryRef) so that an entry removed while
// its own code runs lives until that call has returned. Main thread only.
#include "plugins/host/plugin_entry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using PlugInEntryRef = std::shared_ptr<CPluginInfo>;

int32_t PlugInCount();
CPluginInfo* PlugInAt(int32_t n);      // null outside 0 to count-1
PlugInEntryRef PlugInRefAt(int32_t n);  // likewise
void AppendPlugIn(CPluginInfo* entry);  // the table takes it
void RemovePlugInAt(int32_t n);         // releases the entry without unloading it
void ClearPlugInTable();                // likewise for every entry

// Set at program start; the plug-in start-up and the menu API's item registration each empty
// the table and clear it when they find it set.
void ClearPlugInTableOnFirstUse();

// -1 outside calls into plug-ins; the dispatch sets it around each call.
int32_t GetCurrentPlugIn();
void SetCurrentPlugIn(int32_t n);

// The commands a plug-in registers while it initialises.
struct PlugInMenuEntry {
  int32_t command = 0;
  char name[80] = {};
};
std::vector<PlugInMenuEntry>& PendingPlugInMenuEntries();
// Set to 1 at the start of every load.
int32_t& PlugInSubMenuMode();

// ---- Queries -----------------------------------------------------------------------------
int32_t GetNumPlugIns(int32_t* count);  // 0
// -1 for a bad number (outputs untouched); copies the path (260 bytes) and the title (80).
int32_t GetPlugInEntryInfo(int32_t n, char* libraryPath, char* title, int32_t* dispatchId,
                           int32_t* menuId, int32_t* menuItem);
// The first entry matching every criterion given (null: not tested), or -1. A name with a "/"
// is compared with the whole library path, otherwise with its file part; exact comparisons.
int32_t LookupPlugInEntry(const char* name, const char* title, const int32_t* dispatchId);
// The library of a native entry; null for another kind or a bad number.
ModuleRef GetPlugInLibrary(int32_t n);
// The diagnostic dump; null: "PlugInEntry.txt" in the current folder. -1 when it cannot be made.
int32_t WritePlugInEntries(const char* path);

// Back to the state at program start (tests): empty table, first-use flag set, no current
// plug-in, nothing pending.
void ResetPlugInTable();
