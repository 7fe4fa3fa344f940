#pragma once
// How far the features of a reader reach in a direction.
#include "platform/vecmat.h"

class CLoopReader;

// The largest projection onto direction (measured from origin, not normalised) of any point of
// the reader's features, arcs and curves included; -3.4e38 when the reader gives no motion.
// The reader is reset and read to its end.
double ReaderMaxProjection(CLoopReader& reader, const TPt3d& origin, const TPt3d& direction);
