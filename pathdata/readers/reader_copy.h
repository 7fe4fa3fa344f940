#pragma once
// Copying what a reader delivers through a path writer, so the writer's merging applies.
#include "platform/vecmat.h"

class CFeature;
class CLoopReader;
class CPathReader;
class PathBuffer;

// Adds every element from the reader's position to its end to the buffer; the reader is not
// rewound first and is left at its end.
void CopyReaderToBuffer(CLoopReader& reader, PathBuffer& buffer);
void CopyPathReaderToBuffer(CPathReader& reader, PathBuffer& buffer);

// The element's point at parameter 0.5; the origin when it cannot be evaluated.
TPt3d ElementMidpoint(const CFeature& element);
TPt3d ElementStartPoint(const CFeature& element);
// The tangent at parameter t as a point; (0, 0, 0) when there is none.
TPt3d ElementTangentAt(const CFeature& element, double t);
