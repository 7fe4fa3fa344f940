#pragma once
// Walks that hand every element of a path reader to a consumer, and the copy of a path's
// elements at one height.
#include <functional>

class CFeature;
class CLoopReader;
class CPath;

// From where the reader stands (a new reader stands at its first element) to its end: each
// element read into a scratch element and handed over; the reader is left at its end.
void ForEachPathFeature(CLoopReader& reader, const std::function<void(CFeature&)>& consumer);

struct HeightCopy {
  double height = 0;
  CPath* target = nullptr;
};
// The same walk: each element with both end Z values set to the height (an arc's centre too,
// its X and Y untouched) appended to the target path.
void CopyFeaturesAtHeight(CLoopReader& reader, const HeightCopy& copy);
void CopyPathAtHeight(CLoopReader& reader, double height, CPath& path);
