#pragma once
// The machining support's levels and cut tolerance handed to the section loops of the solids
// (solids/profiles/slice_loop_set.h), which sit below this layer.
void InstallSliceLoopLevels();
