// The user file extensions the file dialogs offer, as plug-ins read and set them: the twelve
// 32-byte entries of the user defaults that the import layer keeps ('EngV' 67).
#include <cstring>

#include "plugins/api/qv_plugin.h"
#include "solids/exchange/import_kinds.h"

int32_t qv_GetUserFileExtension(int32_t number, char* text) {
  if (!text || number < 0 || number >= int32_t(kImportExtensionEntries)) return -1;
  uint8_t all[kImportExtensionEntries * kImportExtensionEntrySize];
  GetPostPrefDefault(all);  // made with the defaults when missing
  const uint8_t* entry = all + size_t(number) * kImportExtensionEntrySize;
  std::memcpy(text, entry, kImportExtensionEntrySize);
  text[kImportExtensionEntrySize - 1] = 0;  // whatever the file held, the text ends in its entry
  return 0;
}

int32_t qv_SetUserFileExtension(int32_t number, const char* text) {
  if (!text || number < 0 || number >= int32_t(kImportExtensionEntries)) return -1;
  uint8_t all[kImportExtensionEntries * kImportExtensionEntrySize];
  GetPostPrefDefault(all);
  // A text longer than the entry is cut at 31 characters, never written past it.
  return SetPostPrefEntry(number, text) ? 0 : -1;
}
