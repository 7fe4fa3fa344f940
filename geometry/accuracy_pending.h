#pragma once
// The coincidence tolerance in part units. The plane-geometry layer sets it from the part's
// units; until it does, the inch unit tolerance stands.
double xAccuracy();
