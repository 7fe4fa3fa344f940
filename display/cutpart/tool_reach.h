#pragma once
// How far a flow's tool (with its holder when holders are shown) reaches around its tip, and
// whether a box widened by that reach shows in the view.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"

double ToolReachLength(int32_t tool);
double ToolReachRadius(int32_t tool);
// The box widened by the reach radius in X and Y and by the reach length upwards (the bottom
// stays) shows in the view of cs, within rect or the window.
bool IsToolBoxVisible(const CBox3d& box, int32_t tool, const Rect* rect, int16_t cs);
// The box, in part units of cs (0: the display CS in force), shows in the view within rect or
// the window. The cut render's positions are part units whatever CS they lie in; the view's own
// box test reads a CS's boxes in modeller units.
bool IsPartBoxVisible(const CBox3d& box, int16_t cs, const Rect* rect);
// The box of the slot's tool profile placed at every frame (Z the tool axis, column 3 the tip);
// false and an empty box with fewer than 2 frames or no profile box.
bool StepsBox(const std::vector<trMatrix>& frames, int32_t flowSlot, CBox3d& box);
