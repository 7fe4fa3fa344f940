#include "services/run_state.h"

namespace {
bool gStartupQuiet = false;
}  // namespace

void SetStartupQuiet(bool quiet) { gStartupQuiet = quiet; }
bool IsStartupQuiet() { return gStartupQuiet; }
