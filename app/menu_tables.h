#pragma once
// Menu command tables, menu states and the recent-files list.
//
// A menu's 'MEFU' table (same id as the menu) is a run of signed 32-bit command numbers, no
// header: entry k is the command of item k, and the reverse lookup stops at the first 0. A
// flavor file's table replaces the language file's (which falls back to the wizard file).
//
// The recent-files list lives in its own little-endian file in the user folder: a signed
// 32-bit count, then that many 260-byte zero-terminated paths, most recent first. An addition
// keeps at most 16 entries; loading keeps what the file holds.
#include <cstdint>
#include <string>
#include <vector>

// ---- Command tables ------------------------------------------------------------------------
void LoadMenuCommandTables();
void DisposeMenuCommandTables();
int32_t MenuItemToCommand(int16_t menuId, int16_t item);  // 0: no table or no such item
int16_t CommandToMenuItem(int16_t menuId, int32_t command);  // -1: not listed
bool HasMenuCommandTable(int16_t menuId);

// Does nothing for an item with the 0x8000 bit (a command CommandToMenuItem did not find).
void SetMenuItemEnable(int16_t menuId, int16_t item, bool enable);
// Enables or disables the item of a command; a command the menu does not list is skipped.
void SetCommandEnable(int16_t menuId, int32_t command, bool enable);
bool IsCommandEnabled(int16_t menuId, int32_t command);  // false when not listed

// ---- Menu states ---------------------------------------------------------------------------
void UpdateMenus();  // every updater, then the menu bar is redrawn
void UpdateFileMenu();
void UpdateEditMenus();
void UpdateViewMenu();
void UpdateModifyMenu();
void UpdateHelpMenu();
void UpdateWindowsMenu();
void UpdateSolidRebuildMenu();
void UpdateHoleMenu();
void UpdateSolidToolsMenu();
void UpdateProcessFileMenu();
void UpdateJournalMenu();
// Menu 19: each print item enabled while what it prints is there (1 window 55, 2 window 53, 3
// the posting run's NC file, 4 the geometry window), with the command key 'P' on the front
// text window's item, or on item 4 while neither text window is open.
void UpdatePrintMenu();

// ---- Recent files --------------------------------------------------------------------------
constexpr int32_t kMaxRecentFiles = 16;
constexpr size_t kRecentPathField = 260;
constexpr int16_t kRecentFilesMenu = 209;
constexpr const char* kRecentFilesFileName = "RecentFiles.dat";

struct RecentFileEntry {
  std::string path;
  std::string label;
  int32_t menuPos = 0;  // item number - 1 in the recent-files menu
  bool isPackage = false;
};

void InitRecentFiles();
void AddRecentFile(const char* path);
void OpenRecentFile(int32_t menuPos);
void LoadRecentFiles();
void SaveRecentFiles();
void RebuildRecentFilesMenu();
void AbbreviateRecentLabels(int32_t maxLength, int32_t flagA, int32_t flagB);
bool IsFilePackagePath(const char* path);
std::string GetPackageLabel();
void MakeRecentFileEntry(RecentFileEntry& entry, const char* path);
const std::vector<RecentFileEntry>& GetRecentFiles();
std::string GetRecentFilesPath();  // empty when the user folder cannot be made
void ResetRecentFiles();            // tests: an empty list, no package label

// Shortens a path in place to at most maxLength characters: the start of the path, "...", and
// as much of the end (the file name first) as fits.
void AbbreviateFileName(char* path, int32_t maxLength);
