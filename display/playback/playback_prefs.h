#pragma once
// The playback preferences of a part ("VCR Prefs"): a 21-byte record stored as the part's
// resource 'vcrp' 0, with the same record in the defaults file as the program's default.
#include <cstddef>
#include <cstdint>

struct PlaybackPrefs {
  int16_t counterFlow = 1;     // flow whose operation the counter shows, 0 the elapsed time
  int16_t stopOp = 1;          // the stop operation (last of the scan-forward range)
  uint8_t stopAtOp = 0;        // the stop-at-operation rule is on
  uint8_t stopAtPartMove = 0;  // stop one position before PART MOVE features
  double speed = 1.0;          // the throttle position, 0 to 1
  int16_t startOp = 1;         // the start operation (first of the scan-forward range)
  uint8_t startAtOp = 0;       // the start-at-operation option is on
  int32_t reserved = 0;        // written as zeros, never read
};
inline constexpr size_t kPlaybackPrefsSize = 21;
inline constexpr const char* kPlaybackPrefsName = "VCR Prefs";

// Little-endian field codec.
void EncodePlaybackPrefs(const PlaybackPrefs& p, uint8_t* out);  // kPlaybackPrefsSize bytes
bool DecodePlaybackPrefs(const uint8_t* in, size_t len, PlaybackPrefs& p);

// The part's record; a part without one gets a copy of the default (a default of another size
// is replaced by the program's defaults first). False when no part file is open.
bool GetPlaybackPrefs(PlaybackPrefs& out);
// Writes the part's record and the default, then tells the machine-simulation bridge. The
// playback itself keeps no copy: every reader reads the record anew.
bool PutPlaybackPrefs(const PlaybackPrefs& prefs);

// What the preferences ask of the machine-simulation bridge and the playback; empty members do
// nothing.
struct PlaybackPrefsHooks {
  void (*simPrefsChanged)() = nullptr;        // the bridge's SimPrefsChanged, after every write
  void (*notifySimRestart)() = nullptr;       // the bridge replays the simulation from the start
  void (*restartRenderDisplay)() = nullptr;   // the playback display starts again
};
void SetPlaybackPrefsHooks(const PlaybackPrefsHooks& hooks);
const PlaybackPrefsHooks& GetPlaybackPrefsHooks();
