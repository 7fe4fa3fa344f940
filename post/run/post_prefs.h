#pragma once
// The posting preferences: nineteen one-byte switches, 'EngV' 104 "Post Processor Prefs" in the
// user defaults ("user_prefs.rsc"). The posting run reads them when it starts; scripts clear
// byte 4 before they post.
#include <cstddef>
#include <cstdint>

constexpr size_t kPostPrefsSize = 19;
constexpr int16_t kPostPrefsId = 104;

// The factory record: every switch on but bytes 8 and 18.
void FactoryPostPrefs(uint8_t out[kPostPrefsSize]);
// The stored record (created with the factory values when missing); returns its last byte.
uint8_t GetPostProcessDefault(uint8_t out[kPostPrefsSize]);
// Replaces the stored record and marks it for the defaults flush; -1 (nothing stored) when it is
// missing.
int32_t StorePostProcessPrefs(const uint8_t prefs[kPostPrefsSize]);

// Window 104's refresh after a store, while it is open. Empty: no window.
void SetPostPrefsWindowRefresh(void (*refresh)());
