/*
 * Stores plug-ins' bitmaps by process name and makes a picture from each on first request. The
 * exported functions check their arguments and then work on the one store GetCustomTileBitmaps
 * returns. The store owns the pictures and kills them on clearing, but never disposes of a bitmap.
 */
#include "ui/framework/tile_plugin_api.h"

#include <cstdio>
#include <cstring>

#include "services/version.h"
#include "toolkit/pictures/bitmap_pictures.h"

CustomTileBitmaps::~CustomTileBitmaps() { ClearAll(); }

void CustomTileBitmaps::Set(const std::string& name, PixMapHandle bitmap) {
  // Clearing first kills the picture made from an earlier bitmap; overwriting the entry alone
  // would leak it.
  Clear(name);
  entries_[name] = Entry{bitmap, nullptr};
}

PicHandle CustomTileBitmaps::Get(const std::string& name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return nullptr;
  // A conversion that gives null is not remembered, so the next request tries again.
  if (!it->second.picture && it->second.bitmap) it->second.picture = TKBitmapToPict(it->second.bitmap);
  return it->second.picture;
}

bool CustomTileBitmaps::Clear(const std::string& name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  if (it->second.picture) KillPicture(it->second.picture);
  entries_.erase(it);
  return true;
}

void CustomTileBitmaps::ClearAll() {
  for (auto& [name, e] : entries_)
    if (e.picture) KillPicture(e.picture);
  entries_.clear();
}

CustomTileBitmaps& GetCustomTileBitmaps() {
  static CustomTileBitmaps bitmaps;
  return bitmaps;
}

int32_t qv_SetCustomTileBitmap(const char* processName, PixMapHandle bitmap) {
  if (!processName || !*processName || !bitmap) return -1;
  // A plug-in may not take over another's picture: the name must be cleared first.
  if (strnlen(processName, kMaxCustomProcessName + 1) > kMaxCustomProcessName) return -1;
  // The length scan above stops after 256 characters, so an overlong name is refused without being
  // read to its end.
  if (GetCustomTileBitmaps().Has(processName)) return -1;
  GetCustomTileBitmaps().Set(processName, bitmap);
  return 0;
}

int32_t qv_GetCustomTileBitmap(const char* processName, PicHandle* picture) {
  // The picture handed out still belongs to the store: the caller must not kill it, nor use it
  // once the name is cleared.
  if (!picture) return -1;
  *picture = processName ? GetCustomTileBitmaps().Get(processName) : nullptr;
  return *picture ? 0 : -1;
}

// A plug-in takes back what it may never have set: a name without a bitmap is no error.
int32_t qv_ClearCustomTileBitmap(const char* processName) {
  if (processName && *processName) GetCustomTileBitmaps().Clear(processName);
  return 0;
}

std::string ProgramProductName() {
  const VersionInfo& info = ProgramVersionInfo();
  if (info.translations.empty()) return {};
  char key[64];
  // Language 0x0409 with code page 0x04b0 gives the block name 040904b0.
  std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\ProductName", info.translations[0].language,
                info.translations[0].codePage);
  const std::string* v = QueryVersionValue(info, key);
  return v ? *v : std::string();
}

int32_t qv_GetAppProductID(int32_t* result) {
  if (!result) return -1;
  *result = ProgramProductName() == kMainProductName ? 0 : 1;
  return 0;
}
