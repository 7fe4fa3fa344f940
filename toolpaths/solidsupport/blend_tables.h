#pragma once
// The tables of the faces that the blend-face passes read, copied out of the modeller. This
// header holds what the tables' records are made from so far: the class a face record keeps.
#include <cstdint>

// The class of a face's spline record, from the modeller's class of the face against the
// downward tool direction: 3 (facing the tool) gives 1, 2 gives 3, 0, 1 and 4 give 0, any other 4.
int32_t BlendSplineFaceClass(int32_t modellerClass);
