// A stand-in for the font dialog module: counts its two entries and tells the test what the
// in-dialog flag was while the dialog "showed".
#include <cstdint>

namespace {
int32_t gInits = 0;
int32_t gShows = 0;
bool (*gFlag)() = nullptr;
int32_t gFlagSeen = -1;
}  // namespace

extern "C" __attribute__((visibility("default"))) void InitUI() { ++gInits; }
extern "C" __attribute__((visibility("default"))) void ShowFontUI() {
  ++gShows;
  gFlagSeen = gFlag ? (gFlag() ? 1 : 0) : -1;
}
extern "C" __attribute__((visibility("default"))) void FakeTypefaceCounts(int32_t* inits, int32_t* shows, int32_t* flagSeen) {
  *inits = gInits;
  *shows = gShows;
  *flagSeen = gFlagSeen;
}
extern "C" __attribute__((visibility("default"))) void FakeTypefaceFlagProbe(bool (*probe)()) { gFlag = probe; }
