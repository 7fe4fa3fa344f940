#include "platform/key_pref.h"

#include "platform/settings.h"

namespace {
constexpr const char* kKey = "Software\\Marsk\\Korvanex_6_0";
constexpr const char* kValue = "KeyPref";
}  // namespace

void MarskSetKeyPref(uint8_t on) { SettingsWriteInt(kKey, kValue, on ? 1 : 0); }

bool MarskGetKeyPref() { return SettingsReadInt(kKey, kValue, 0) != 0; }
