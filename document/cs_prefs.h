#pragma once
// The five CS preference bytes as the CS preferences dialog (window 160) keeps them: its stored
// defaults are the lasting copy, the CS layer reads the process-wide record (GetCSPrefs).
#include <cstdint>

constexpr int16_t kCSPrefsWindow = 160;
constexpr int32_t kCSPrefsSize = 5;

// The stored defaults of window 160 (one record whatever the part's units); all 0 without one.
void ReadCSPrefsDefaults(uint8_t out[kCSPrefsSize]);
// The defaults of window 160 into the record GetCSPrefs answers; all 0 without a stored record.
void LoadCSPrefs();
// The bytes into that record and into the defaults of window 160.
void StoreCSPrefs(const uint8_t prefs[kCSPrefsSize]);
