#pragma once
// The interaction tools' services: the geometry window's drawing (the display's) and the
// windows around it (the trash of window 8, the rectangle of a set's own window).
void WireCToolServices();
