#pragma once
// Moving a part coordinate system by a transform of the part: the CS and everything expressed in
// it go where the transform takes them.
#include "platform/vecmat.h"

#include <cstdint>

// The CS's stored matrix becomes matrix * (CS to part): matrix is given in part coordinates. The
// inverse is stored with it, the cached CS-to-CS matrices that involve the CS are dropped and its
// plane code is taken again against its work piece's CS. A mirror keeps its handedness, so a
// mirrored CS is left-handed. Nothing happens for a number that is no part CS in use.
void TransformCS(int16_t cs, const trMatrix& matrix);
