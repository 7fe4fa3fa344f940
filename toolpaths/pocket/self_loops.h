#pragma once
// Cutting the self-intersection loops out of a path: where an element crosses a later one that is
// not its neighbour, the elements between the two crossings are skipped.
class CPath;

// Writes path's elements into out with their self-intersection loops cut out, appended to what
// out holds. When out then holds no motion element the two paths exchange contents. Nothing is
// offset.
void RemovePathSelfLoops(CPath& path, CPath& out);
