#pragma once
// The palettes' off-screen port table (services/offscreen_ports.h) and its shutdown.
#include "services/offscreen_ports.h"

void ClosePaletteOffscreenPorts();
