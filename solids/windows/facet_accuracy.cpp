#include "solids/windows/facet_accuracy.h"

#include <cmath>

#include "solids/table/modeller_startup.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {
uint8_t gEdgeDisplayFlag = 1;
}  // namespace

void AccuracyFromSlider(int16_t window, int16_t slider, int16_t field) {
  SetFacetValueFromSlider(window, TKGetThrottleValue(window, slider), field);
}

void SetFacetValueFromSlider(int16_t window, double fraction, int16_t field) {
  double low = 0, high = 0;
  GetFacetSliderRange(&low, &high);
  // Ten places: the small end of a metric range needs four, and trailing zeros are dropped.
  SetItemRealPlaces(window, field, (high - low) * fraction + low, 10);
  SelectDialogItemTextSlot(window, field);
}

bool SliderFromAccuracy(int16_t window, int16_t slider, int16_t field) {
  double low = 0, high = 0;
  GetFacetSliderRange(&low, &high);
  double v = GetItemReal(window, field, 1);
  if (!std::isfinite(v)) return false;
  bool replaced = false;
  if (v < 0) {
    v = low;
    replaced = true;
  } else if (v > high) {
    v = high;
    replaced = true;
  }
  if (replaced) SetItemRealPlaces(window, field, v, 10);
  // A value below the minimum stays as typed: applying it is where it is refused.
  if (v < low) return false;
  TKSetThrottleValue(window, slider, high == low ? 0 : (v - low) / (high - low), true);
  return true;
}

uint8_t GetSolidEdgeDisplayFlag() { return gEdgeDisplayFlag; }
void SetSolidEdgeDisplayFlag(uint8_t flag) { gEdgeDisplayFlag = flag; }
