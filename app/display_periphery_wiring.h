#pragma once
// Connects the display's periphery (the named callback registry, the tile drawing, the font
// dialog module) to the hooks of the layers that ask for them. Each hook member is set alone,
// so what other wiring put into the same records stays. Run once before start-up.
void WireDisplayPeriphery();
