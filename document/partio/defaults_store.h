#pragma once
// The defaults store: the values dialogs, process kinds and new parts start from, kept as typed
// resources in the two settings files ("sysdef.rsc", the defaults file, and "user_prefs.rsc",
// the user defaults file). Records that depend on units exist in an inch and a metric variant,
// chosen at each access by the open part's units. The store is wiped at start-up when it was
// written for another part version, and it defers the "changed" mark of records that dialogs
// store again and again until the record is replaced or the store is flushed.
#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kDlogDefaultsSlots = 375;    // dialog records by id 0 to 374
constexpr int16_t kProcessDefaultsSlots = 38;  // process sections 0 to 37

// Calls into the layers above and into subsystems that come later; null entries do nothing.
struct DefaultsStoreHooks {
  // Recreates the default part record 'PART' 0 of the defaults file (its owner is the shell).
  void (*initPartDefaultsRes)() = nullptr;
  // Re-validates the current machine selection and reloads the machine the defaults name.
  void (*revalidateMachine)() = nullptr;
  // The machine-simulation module is told that the defaults were loaded (true) or are about to
  // be saved (false), when one is loaded.
  void (*notifySimulation)(bool loaded) = nullptr;
  // The machine-definition side stores its current values into the custom settings map.
  void (*storeMachineSettings)() = nullptr;
  // True when the open part came from a file package: its close keeps the custom settings.
  bool (*partFromFilePackage)() = nullptr;
  // Forgets the cached lathe clearance record (its handle belongs to the closing part).
  void (*forgetLatheClearance)() = nullptr;
};
void SetDefaultsStoreHooks(const DefaultsStoreHooks& hooks);
const DefaultsStoreHooks& GetDefaultsStoreHooks();

// Start-up, once the settings files are open: wipes a store of another part version and
// writes 'pver' 0 anew, then loads the custom settings.
void CheckDefaultsVersion();
// Wipes the stored defaults: 'PART' (recreated by its owner), 'EngV', 'MetV', 'EngC', 'MetC',
// 'EngX', 'MetX' (engraving), 'PalS', 'tool' and 'cstm' 1; empties the custom settings and both pending tables.
void ResetDefaultsFile();

// Deferred marking: a handle stored again into its slot costs nothing; another handle taking
// the slot gives the older one its mark at once. An id outside the table is marked at once.
void MarkDlogDefaultsChanged(int16_t id, Handle h);
void MarkProcessDefaultsChanged(int16_t section, Handle h);
// Gives every pending mark, forgets the lathe clearance cache and, unless the part came from a
// file package, saves the custom settings. Returns false.
bool FlushDefaults();
// Its two halves, as the shutdown runs them: the marks (and the lathe clearance cache), then
// the custom settings (unless the part came from a file package) and the simulation notice.
void FlushPendingDefaultsMarks();
void SaveCustomSettingsAtFlush();
// The marks the store still owes (tests).
int32_t CountPendingDefaultsMarks();

// The program-wide custom settings map: text keys to byte blocks, one value per key, kept
// sorted by key. Serialised as 'cstm' 1 of the defaults file: key, 0, 32-bit little-endian
// length, value, ..., and a final 0. An empty map leaves no record.
void LoadCustomSettings();
void SaveCustomSettings();
void PutCustomSetting(const std::string& key, const void* data, size_t size);
bool GetCustomSetting(const std::string& key, std::vector<uint8_t>& out);
void RemoveCustomSetting(const std::string& key);
size_t CountCustomSettings();
void ClearCustomSettings();
// The serialised form of the map and its reader (false: the block ran out before an entry
// ended; the entries read before it are kept).
std::vector<uint8_t> EncodeCustomSettings();
bool DecodeCustomSettings(const uint8_t* bytes, size_t size);

// The unit variant of a record type: the inch type for an inch part (or no part open with inch
// defaults), the metric type otherwise.
ResType DefaultsResType(ResType inchType, ResType metricType);
