/*
 * Reads and writes the main window's state under one settings key, whose path is rebuilt from the
 * string table at each call. Loading leaves the record untouched when the key does not exist;
 * storing creates the key first and stops at the first write that fails.
 */
#include "document/prefs/window_state_prefs.h"

#include <vector>

#include "platform/settings.h"
#include "services/alerts.h"

namespace {

void ReadField(const std::string& key, const char* name, int16_t* field) {
  SettingsStatus status = SettingsStatus::ok;
  const int32_t v = SettingsReadInt(key.c_str(), name, 0, &status);
  // The value is taken only on an ok status, so the 0 passed as the default does not replace the
  // caller's value when the read fails.
  if (status == SettingsStatus::ok) *field = int16_t(v);
}

}  // namespace

std::string WindowStateKey() {
  const std::vector<std::string> name = LoadStringList(kAppKeyNameString, false);
  const std::string app = name.empty() || name[0].empty() ? kDefaultAppKeyName : name[0];
  return "Software\\Marsk\\" + app;
}

void LoadWindowStatePrefs(WindowStateRecord* record) {
  if (!record) return;
  const std::string key = WindowStateKey();
  if (!SettingsKeyExists(key.c_str())) return;
  ReadField(key, "ShowMode", &record->showMode);
  ReadField(key, "CaptionOn", &record->captionOn);
  ReadField(key, "SizeX", &record->sizeX);
  ReadField(key, "SizeY", &record->sizeY);
}

int32_t StoreWindowStatePrefs(const WindowStateRecord& record) {
  const std::string key = WindowStateKey();
  if (SettingsStatus s = SettingsCreateKey(key.c_str()); s != SettingsStatus::ok) return int32_t(s);
  const char* k = key.c_str();
  SettingsStatus s = SettingsWriteInt(k, "ShowMode", record.showMode);
  if (s == SettingsStatus::ok) s = SettingsWriteInt(k, "CaptionOn", record.captionOn);
  // s still carries an earlier failure here, so a failed write also skips the size.
  if (s == SettingsStatus::ok && record.showMode == 3) {
    s = SettingsWriteInt(k, "SizeX", record.sizeX);
    if (s == SettingsStatus::ok) s = SettingsWriteInt(k, "SizeY", record.sizeY);
  }
  return int32_t(s);
}
