#pragma once
// The file preferences record (autosave and backup, the solid save choice, the material database
// location and a few switches): 2,860 bytes kept as 'EngD' 165 of the user defaults file, made
// from its defaults when missing, and the path of the material database file that is kept with
// it (the folder at +779, the file name at +267). Numbers are little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kFileIOPrefsSize = 2860;
constexpr int16_t kFileIOPrefsId = 165;
constexpr size_t kFileIOMaterialName = 267;    // 512 bytes, a C string
constexpr size_t kFileIOMaterialFolder = 779;  // 2,056 bytes, a C string

// The defaults: the first solid-save choice, autosave off every 20 minutes into the part file,
// backup prefix text 50 of list 6, "ZivIRIV.txt" in the program folder, the material switch on,
// delete the backup file on close, idle time 20 minutes.
std::vector<uint8_t> DefaultFileIOPrefs();
// The stored record (made from the defaults when missing; a short one keeps the defaults for
// the rest) and the material database path: the folder, a '/' when it has none at its end, and
// the file name. Without a user defaults file, the defaults.
std::vector<uint8_t> GetFileIOPrefs(std::string* path);
// The record stored (its change mark deferred) with the path split at its last '/' or '\' into
// the folder and the file name (a path without either keeps the folder and takes the name; an
// empty path keeps the stored location); the
// texts are cut to their fields. False, nothing stored, for a record of another size or without
// a user defaults file.
bool SetFileIOPrefs(const std::vector<uint8_t>& record, const std::string& path);
