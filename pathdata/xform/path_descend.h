#pragma once
// Which way a path runs in y, and turning a rising path round so that it runs downward from the
// same starting height (the contour comparison harness compares descending paths).
class CPath;

// True when the path's last motion point lies higher in y than its first; *d = last y - first y
// (0 when the path has no motion).
bool PathRise(CPath& path, double* d);
// A rising path is reversed in place and moved down by its rise; a level or descending path, or
// one without motion, is left as it is.
void MakePathDescend(CPath& path);
