#pragma once
// The values a dialog remembers from one run to the next: one resource for inch work and one for
// metric work in one of the settings files, so that switching the unit system brings back the
// values last used in that system. The record only names the resources; the bytes are whatever
// block the dialog passes, neither interpreted nor versioned.
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

class DlogDefaults {
 public:
  // Which settings file holds the record.
  enum class File : int16_t { kDefaults, kPrefs, kUserDefaults, kNone };

  // 'EngV' and 'MetV' in the defaults file: the record of a dialog, keyed by its window number.
  explicit DlogDefaults(int16_t id);
  // One type whatever the unit system, in the defaults file.
  DlogDefaults(int16_t id, ResType type);
  // One type, not forced, in the given file.
  DlogDefaults(int16_t id, ResType type, File file);
  // The given pair, in the defaults file.
  DlogDefaults(int16_t id, ResType inchType, ResType metricType);

  void ForceEngV() { forceInchType_ = true; }
  // The same record kept in another of the settings files.
  void SetFile(File file) { file_ = file; }
  // The type of the current unit system (the inch type when forced).
  ResType CurrentType() const;

  // The stored values into buffer (at most the stored size; the rest of buffer keeps the
  // caller's built-in values). Without a stored record, one is made from buffer, named
  // "Defaults.Eng" or "Defaults.Met". 0, or the error of the add.
  int32_t Load(void* buffer, size_t length) const;
  // The record's own size copied from buffer (at most length bytes: a stored record longer than
  // the caller's block keeps its further bytes), and its change mark deferred. 0 also when there
  // is no record (Load makes it).
  int32_t Save(const void* buffer, size_t length) const;
  bool Exists() const;
  // Both resources (only the one when forced), the file not written.
  void Delete() const;

 private:
  Handle Find() const;

  int16_t id_;
  bool forceInchType_;
  ResType inchType_;
  ResType metricType_;
  File file_;
};

// Load through a fresh (id) record.
int32_t LoadDlogDefaults(int16_t id, void* buffer, size_t length);

// The automatic trace's replay pace: the least number of ticks between two replayed events of a
// script, the defaults of window 177 under the one type 'EngD'; 0 when never stored.
constexpr int16_t kAutoTracePrefsWindow = 177;
int16_t LoadAutoTracePace();
void SaveAutoTracePace(int16_t ticks);
