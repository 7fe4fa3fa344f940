#pragma once
// The outline profile of the solids over the geometry window: the closed outline, a grid of
// ten spaces across it and (through the renderer) a translucent fill, for the current CS or
// for the profiler's own CS while it runs; in the profiler's fourth mode several outline loops
// of a swept profile. Item 9 of the display toolbar chooses what shows: 1 grid, outline and
// fill; 2 the fill only; 3 grid and outline. The fills are the renderer's and are not drawn on
// the port path.
#include "platform/rgb_color.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <vector>

void DrawCSProfile();
void DrawProfilerOverlay();
// outlineEntry and gridEntry -1: palette entries 14 and 15; outline and grid colours null: the
// entries keep their colours.
void DrawProfileOverlay(int16_t cs, int32_t fillSetting, int16_t outlineEntry, int16_t gridEntry, bool restrict,
                        double tolerance, const RGBColor* outlineColor, const RGBColor* gridColor, bool swept);

using ProfileLineDrawer = void (*)(const TPt3d& a, const TPt3d& b, void* context);
// Grid lines every s = max(width, height) / 10 on multiples of s, each cut to the chord between
// its first two crossings with the closed profile (lines crossing fewer than twice are left out).
void DrawProfileGrid(const std::vector<TPt3d>& profile, const CBox3d& box, int16_t cs, ProfileLineDrawer draw,
                     void* context);
