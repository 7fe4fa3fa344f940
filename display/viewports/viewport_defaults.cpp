/*
 * Gives set records their starting values by running the general record initialiser first and then
 * writing the display settings block into its place inside the set record.
 */
#include "display/viewports/viewport_defaults.h"

#include <cstring>

namespace {

// The doubles land at offsets 12, 20, 28 and 36, which are not multiples of eight, so values are
// copied in as bytes instead of stored through a typed pointer.
template <typename T>
void Put(uint8_t* block, size_t offset, T value) {
  std::memcpy(block + offset, &value, sizeof value);
}

}  // namespace

void InitDisplaySettingsBlock(uint8_t* block, int32_t kind) {
  if (block == nullptr) return;
  std::memset(block, 0, kDisplaySettingsBlockSize);
  const bool coarse = kind == 1;
  Put<int32_t>(block, 0, kDisplaySettingsVersion);
  Put<int32_t>(block, 4, coarse ? 100 : 250);
  Put<int32_t>(block, 8, coarse ? 1 : 20);
  const double tolerance = coarse ? 0.01 : 0.0015;
  const double step = coarse ? 0.3 : 0.04;
  // The same pair for the shaded and the wire display.
  Put<double>(block, 12, tolerance);
  Put<double>(block, 20, step);
  Put<double>(block, 28, tolerance);
  Put<double>(block, 36, step);
}

void InitViewportRecord(ViewportRec* rec) { InitViewportRec(rec); }

void InitViewportSetRecord(ViewportSetRec* rec) {
  if (rec == nullptr) return;
  InitViewportSetRec(rec);
  InitDisplaySettingsBlock(reinterpret_cast<uint8_t*>(rec) + offsetof(ViewportSetRec, displaySettings), 0);
}
