#pragma once
// The advanced 3-D engine's place in the program: its load and unload as start-up and shutdown
// steps, and the window it closes through the shell. Run once before start-up (from
// WirePartDocument).
void WireAdv3DEngine();
