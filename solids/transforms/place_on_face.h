#pragma once
// Laying a solid on one of its faces: the one face of the face selection is brought onto the XY
// plane of the current CS, a reference point of it to the CS origin and its direction to +Z (a
// plane's outward normal, a cylinder's, cone's or spun surface's axis; any other face when its
// facets are flat within a degree, by its first facet). The solid is replaced by its placed
// image, which keeps its type, attributes, hole features and selected edges, as one undo step.
// Nothing happens, and no undo step is opened, unless exactly one face of a live solid is
// selected and that face gives a point and a direction.
#include <cstdint>

// True when the solid was placed.
bool PlaceSolidOnFace();
