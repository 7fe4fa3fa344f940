#pragma once
// How the main window is shown (show mode, caption, size), kept in the settings store under
// "Software\Marsk\" and the program's key name (string 104 of the program's string table,
// "Korvanex_6_0"), as the integers "ShowMode", "CaptionOn", "SizeX" and "SizeY".
#include <cstdint>
#include <string>

struct WindowStateRecord {
  int16_t showMode = 0;  // 1, 2 or 3 (3: the size below)
  int16_t sizeX = 0;
  int16_t sizeY = 0;
  int16_t captionOn = 0;
};

// The key name when the string table has no string 104.
constexpr const char* kDefaultAppKeyName = "Korvanex_6_0";
constexpr int32_t kAppKeyNameString = 104;
// "Software\Marsk\" and the key name.
std::string WindowStateKey();

// Each field whose value is stored as an integer is overwritten; the others (missing, or
// stored as text) keep what the caller put there.
void LoadWindowStatePrefs(WindowStateRecord* record);
// Writes "ShowMode" and "CaptionOn", and in show mode 3 "SizeX" and "SizeY" (any earlier size
// is left as it is otherwise). 0, or the store's status when the key cannot be made or written.
int32_t StoreWindowStatePrefs(const WindowStateRecord& record);
