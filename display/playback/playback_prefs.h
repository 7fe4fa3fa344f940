#pragma once
// The playback preferences of a part ("VCR Prefs"): a 21-byte record stored as the part's
// resource 'vcrp' 0, with the same record in the defaults file as the program's default.
#include <cstddef>
#include <cstdint>

struct PlaybackPrefs {
  int16_t word0 = 1;
  int16_t lastOp = 1;       // second operation of the scan-forward range
  uint8_t byte4 = 0;
  uint8_t byte5 = 0;
  double value6 = 1.0;
  int16_t firstOp = 1;      // first operation of the scan-forward range
  uint8_t rangeMode = 0;    // the second operation must come after the first
  int32_t word17 = 0;
};
inline constexpr size_t kPlaybackPrefsSize = 21;
inline constexpr const char* kPlaybackPrefsName = "VCR Prefs";

// Little-endian field codec.
void EncodePlaybackPrefs(const PlaybackPrefs& p, uint8_t* out);  // kPlaybackPrefsSize bytes
bool DecodePlaybackPrefs(const uint8_t* in, size_t len, PlaybackPrefs& p);

// The part's record; a part without one gets a copy of the default (a default of another size
// is replaced by the program's defaults first). False when no part file is open.
bool GetPlaybackPrefs(PlaybackPrefs& out);
// Writes the part's record and the default, then tells the playback.
bool PutPlaybackPrefs(const PlaybackPrefs& prefs);

// What the preferences ask of the playback; empty members do nothing.
struct PlaybackPrefsHooks {
  void (*prefsChanged)() = nullptr;           // the playback re-reads its preferences
  void (*notifySimRestart)() = nullptr;       // the machine-simulation bridge
  void (*restartRenderDisplay)() = nullptr;   // the playback display starts again
};
void SetPlaybackPrefsHooks(const PlaybackPrefsHooks& hooks);
const PlaybackPrefsHooks& GetPlaybackPrefsHooks();
