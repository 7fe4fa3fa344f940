#pragma once
// Connects the display's periphery (the named callback registry, the tile drawing, the font
// dialog module) to the hooks of the layers that ask for them. Each hook member is set alone,
// so what other wiring put into the same records stays. Run once before start-up.
void WireDisplayPeriphery();

// Whether E and W may start the exploded view: the front window other than the geometry window
// and the palettes is the display toolbar, or is no dialog with a current edit item.
bool ExplodedViewKeyboardForGeoWindow();
