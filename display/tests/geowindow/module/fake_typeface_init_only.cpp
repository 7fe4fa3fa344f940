// A font dialog module without "ShowFontUI": loading works, asking for the dialog does nothing.
#include <cstdint>

namespace {
int32_t gInits = 0;
}

extern "C" __attribute__((visibility("default"))) void InitUI() { ++gInits; }
extern "C" __attribute__((visibility("default"))) int32_t FakeTypefaceInits() { return gInits; }
