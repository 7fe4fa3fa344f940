#include "services/run_state.h"

namespace {
bool gStartupQuiet = false;
}  // namespace

void SetStartupQuiet(bool quiet) { gStartupQuiet = quiet; }
bool IsStartupQuiet() { return gStartupQuiet; }

namespace {
bool gQuietPartOpen = false;
}  // namespace

void SetQuietPartOpen(bool quiet) { gQuietPartOpen = quiet; }
bool InQuietPartOpen() { return gQuietPartOpen; }

namespace {
bool gWindowless = false;
}
void SetWindowlessInstance(bool on) { gWindowless = on; }
bool IsWindowlessInstance() { return gWindowless; }
