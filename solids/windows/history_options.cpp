#include "solids/windows/history_options.h"

#include <cstdint>

#include "document/partio/dlog_defaults.h"
#include "platform/types.h"

namespace {

constexpr int16_t kHistoryWindow = 127;

struct Options {
  int32_t showBodyIds = 1;
  int32_t showOpKinds = 0;
};
static_assert(sizeof(Options) == 8);

Options gOptions;

DlogDefaults Record() {
  return DlogDefaults(kHistoryWindow, FourCC("EngV"));
}

bool ReadOrSet(int32_t Options::*field, int32_t value) {
  const DlogDefaults record = Record();
  if (record.Exists()) {
    record.Load(&gOptions, sizeof gOptions);
  } else {
    // A missing record is made with the built-in values; without a defaults file to make it
    // in, the program's copy goes on.
    Options fresh;
    if (record.Load(&fresh, sizeof fresh) == 0 && record.Exists()) gOptions = fresh;
  }
  if (value != -1) {
    gOptions.*field = value != 0 ? 1 : 0;
    record.Save(&gOptions, sizeof gOptions);
  }
  return gOptions.*field != 0;
}

}  // namespace

bool HistoryShowBodyIds(int32_t value) { return ReadOrSet(&Options::showBodyIds, value); }
bool HistoryShowOpKinds(int32_t value) { return ReadOrSet(&Options::showOpKinds, value); }
