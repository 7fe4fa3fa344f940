#pragma once
// The settings store that stands in for the registry: keys named by backslash paths
// ("Software\Marsk\Korvanex_6_0") hold named values, each a 32-bit integer or a string.
// Everything lives in one text file, "settings.ini" in $XDG_CONFIG_HOME/korvanex/
// (~/.config/korvanex/ when XDG_CONFIG_HOME is unset), read again whenever it changes on disk.
//
// Key and value names compare without regard to (ASCII) case, as in the registry; the spelling
// of the first write is kept. Empty parts of a key path are skipped ("a\\b\" is "a\b"); the
// empty path is the root, which holds keys but no values. A null value name is the key's
// unnamed value, as "" is.
//
// Names have the registry's limits: 255 characters a key name, 512 levels, 16,383 characters a
// value name; a write past them is refused (badName).
//
// Every write reads the file afresh under a lock on its folder, applies the change and replaces
// the file through a temporary file and a rename. A file that cannot be read as settings is
// reported (status `corrupt`, one message on stderr) and taken as empty; a line whose names are
// past the limits is skipped with a message and the rest loads. Before the next write replaces
// such a file it keeps the whole file, every byte, as "settings.ini.bad" (or
// "settings.ini.bad.1", ...), so nothing is lost.
#include <cstdint>
#include <string>
#include <vector>

enum class SettingsStatus : int {
  ok = 0,
  notFound,   // no such key or value
  wrongType,  // the value is there with the other type
  corrupt,    // the file could not be read as settings and is taken as empty
  ioError,    // the file or its folder could not be read or written
  badName,    // a null key, or the root where a key is needed
};

// The settings file's path; empty when no home folder can be found.
std::string SettingsFilePath();
// State of the file as last read: ok (also when there is no file yet), corrupt or ioError.
SettingsStatus SettingsLoadStatus();

// Reads give the default when the value is missing, of the other type, or the file is corrupt;
// `status` (optional) says which.
int32_t SettingsReadInt(const char* key, const char* name, int32_t defaultValue,
                        SettingsStatus* status = nullptr);
std::string SettingsReadString(const char* key, const char* name, const char* defaultValue = "",
                               SettingsStatus* status = nullptr);

// Writes create the key and its parents when they are missing.
SettingsStatus SettingsWriteInt(const char* key, const char* name, int32_t value);
SettingsStatus SettingsWriteString(const char* key, const char* name, const char* value);
SettingsStatus SettingsCreateKey(const char* key);
SettingsStatus SettingsDeleteValue(const char* key, const char* name);
// Removes the key with all its values and every key below it.
SettingsStatus SettingsDeleteTree(const char* key);

// The names of the keys right below `key`, in name order, as first spelt.
std::vector<std::string> SettingsListSubkeys(const char* key, SettingsStatus* status = nullptr);
bool SettingsKeyExists(const char* key);

// ---- Window places by name ------------------------------------------------------------------
// The default-rectangle store by name of the window layer: a rectangle {top, left, bottom,
// right} in global coordinates, kept as the text "top left bottom right" under the window-state
// key, so that a place survives the run. A missing, damaged or empty rectangle reads false.
constexpr const char* kWindowStateSettingsKey = "Software\\Marsk\\Korvanex_6_0\\WindowState";
bool SettingsReadWindowPlace(const char* name, int16_t rect[4]);
SettingsStatus SettingsWriteWindowPlace(const char* name, const int16_t rect[4]);
