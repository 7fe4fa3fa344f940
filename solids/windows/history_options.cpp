#include "solids/windows/history_options.h"

#include <cstdint>

namespace {

bool gOptionA = false;
bool gOptionB = false;

bool ReadOrSet(bool& option, int32_t value) {
  if (value != -1) option = value != 0;
  return option;
}

}  // namespace

bool HistoryDisplayOptionA(int32_t value) { return ReadOrSet(gOptionA, value); }
bool HistoryDisplayOptionB(int32_t value) { return ReadOrSet(gOptionB, value); }
