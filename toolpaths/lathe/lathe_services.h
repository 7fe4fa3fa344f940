#pragma once
// What the lathe in-process stock asks of the lathe toolpath generators: whether a B-axis tool
// vector collector is at work.
#include <cstdint>

class CPath;
class CPathRgn;

// True while a B-axis tool vector collector exists (toolpaths/lathe/vbat_vectors.h); tool-swept
// regions then skip the tip direction.
bool IsVBATCollectorActive();

