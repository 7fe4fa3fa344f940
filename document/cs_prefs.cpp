#include "document/cs_prefs.h"

#include "document/cs_service_wiring.h"
#include "document/partio/dlog_defaults.h"

#include <cstring>

namespace {
// The preferences are not lengths: one record serves inch and metric parts alike.
DlogDefaults Record() {
  DlogDefaults d(kCSPrefsWindow);
  d.ForceEngV();
  return d;
}
}  // namespace

void ReadCSPrefsDefaults(uint8_t out[kCSPrefsSize]) {
  uint8_t prefs[kCSPrefsSize] = {};
  Record().Load(prefs, sizeof prefs);
  std::memcpy(out, prefs, sizeof prefs);
}

void LoadCSPrefs() {
  uint8_t prefs[kCSPrefsSize];
  ReadCSPrefsDefaults(prefs);
  SetCSPrefsRecord(prefs);
}

void StoreCSPrefs(const uint8_t prefs[kCSPrefsSize]) {
  SetCSPrefsRecord(prefs);
  Record().Save(prefs, kCSPrefsSize);
}
