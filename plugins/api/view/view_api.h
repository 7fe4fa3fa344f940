#pragma once
// The view of the geometry window and the display state as plug-ins steer them: the saved
// display states and the one drawing scope a plug-in may hold open over many drawing calls.
#include <cstddef>
#include <cstdint>

// The pushed display states (the saved render flag, render mode and simulation mode).
size_t PluginDisplayStateDepth();
void ResetPluginDisplayStates();
// Whether a plug-in's drawing scope is open, and its end (part close, tests).
bool IsPluginDrawScopeOpen();
void EndPluginDrawScope();
