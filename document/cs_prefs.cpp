#include "document/cs_prefs.h"

#include "document/cs_service_wiring.h"
#include "document/partio/dlog_defaults.h"

void LoadCSPrefs() {
  uint8_t prefs[kCSPrefsSize] = {};
  DlogDefaults(kCSPrefsWindow).Load(prefs, sizeof prefs);
  SetCSPrefsRecord(prefs);
}

void StoreCSPrefs(const uint8_t prefs[kCSPrefsSize]) {
  SetCSPrefsRecord(prefs);
  DlogDefaults(kCSPrefsWindow).Save(prefs, kCSPrefsSize);
}
