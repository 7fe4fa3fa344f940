#pragma once
// Overlays that drawing code only requests: a set of deferred-draw flags raised during a pass
// (bit 0 the shape preview, bit 1 the utility markers and the dialogs' previews, bit 2 the CS
// marker, bit 3 the profiler's selection, bit 4 a renderer overlay; 0xFFFE asks for all but the
// preview), drawn once on top when the pass ends or the window is repainted from its image.
// The flags are the pass's overlay bits (GetGeoOverlayBits).
#include <cstdint>

enum : uint16_t {
  kOverlayShapePreview = 0x01,
  kOverlayUtilMarkers = 0x02,
  kOverlayCSMarker = 0x04,
  kOverlayProfilerSelection = 0x08,
  kOverlayRenderer = 0x10,
};

void RequestGeoOverlays(uint16_t bits);
// Draws the overlays whose flags are set, then clears every flag; nothing without a window.
void RunDeferredGeoDraws();
