#pragma once
// The facet accuracy of a solid window: a slider over the range of the part's units
// (SetFacetAccuracyLimits) tied to a numeric field, and the display flag of solid edges.
#include <cstdint>

// The slider's position t into the field as low + t x (high - low), its whole text selected.
void AccuracyFromSlider(int16_t window, int16_t slider, int16_t field);
// The same with the position given (a slider's moved callback).
void SetFacetValueFromSlider(int16_t window, double fraction, int16_t field);
// The field's value into the slider: a negative value becomes the minimum and one above the
// maximum the maximum (both written back to the field); a value from 0 up to the minimum is left
// as typed and the slider stays (false). Otherwise the slider goes to (value - low) / (high - low),
// 0 for an empty range; true.
bool SliderFromAccuracy(int16_t window, int16_t slider, int16_t field);

// Item 15 of the graphics preferences window: how solids show their edges; 1 at start.
uint8_t GetSolidEdgeDisplayFlag();
void SetSolidEdgeDisplayFlag(uint8_t flag);
