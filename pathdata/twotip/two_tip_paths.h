#pragma once
// Two-tip tool paths and the element appender the path algorithms share.
#include "platform/vecmat.h"

class CFeature;
class CPath;

// Appends a motion element to path, dropping what would be a zero-length move: an element whose
// ends meet within 0.0002 x xAccuracy in x and y is dropped unless it is a closed curve (a full
// circle, a closed spline or a full helical turn); an arc whose ends meet within xAccuracy but not
// that closely becomes a line (LINE, THREAD for an ARC THREAD). Elements that do not move the
// tool are not appended. True when something was appended.
bool AppendFeatureFixArc(const CFeature& element, CPath& path);
