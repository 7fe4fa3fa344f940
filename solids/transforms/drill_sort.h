#pragma once
// Sorting of drill positions: drilling visits the positions of a workgroup in the order of their
// entity slots, so the sort orders the selected free points, free circles and hole features by a
// pattern (zig-zag bands, nearest neighbour from a start corner, or reversal) and renumbers them.
// The orders work on plain positions so that they can be checked without a part; the sort of the
// selection applies them to the workgroup's records.
#include <cstdint>
#include <vector>

#include "geometry/georef.h"
#include "platform/vecmat.h"

enum : int32_t {
  kSortBands = 0,
  kSortNearest = 1,
  kSortReverse = 2,
};

// The sort window's defaults record ("Sort.Eng" / "Sort.Met").
#pragma pack(push, 1)
struct SortRecord {
  int32_t method = kSortBands;
  uint8_t startMaxX = 1;  // start at the maximum X, else the minimum
  uint8_t startMaxY = 1;
  // Set: bands are rows stacked along Y, ordered by X inside; clear: columns stacked along X,
  // ordered by Y inside.
  uint8_t bandAxis = 1;
  double bandWidth = 0.1;
  double gap = 0.1;  // neighbours in a band further apart than this split it into runs
  uint8_t reserved[24] = {};
};
#pragma pack(pop)
static_assert(sizeof(SortRecord) == 47);

// The defaults of the inch (0.1) or metric (2.54) record.
SortRecord DefaultSortRecord(bool metric);

// One element of the nearest-neighbour order: a position and the index of what it stands for.
struct SortPosition {
  TPt3d pos;
  int32_t index = 0;
};

// Greedy nearest-neighbour order of elements[startIndex..]: each place in turn takes the
// remaining element nearest (squared XY distance) to the previous one, the first from `start`;
// a candidate wins only when strictly nearer, so ties go to the one that comes first in what
// remains. The chosen element is swapped into its place. A start index outside the elements
// changes nothing.
void NearestElementOrder(int32_t startIndex, std::vector<SortPosition>& elements, const TPt3d& start);

// The three orders, as the list of input indices in their new order. Positions must be finite
// and the band sort needs a band width above 0 that leaves fewer than 2^31 bands and a gap not
// below 0: otherwise std::invalid_argument, naming what is wrong.
std::vector<int32_t> BandSortOrder(const SortRecord& rec, const std::vector<TPt3d>& positions);
std::vector<int32_t> NearestNeighbourOrder(const SortRecord& rec, const std::vector<TPt3d>& positions);
// By the record's method; any other method is refused as above.
std::vector<int32_t> DrillSortOrder(const SortRecord& rec, const std::vector<TPt3d>& positions);

// The position a reference is sorted by, in the CS: a circle's centre, a hole feature's
// position, else the start. False when the entity has none.
bool DrillSortPosition(const GeoRef& ref, int16_t cs, TPt3d& out);
// The list of references rewritten in the new order (positions in the current CS).
void BandSort(const SortRecord& rec, std::vector<GeoRef>& list);
void NearestNeighbourSort(const SortRecord& rec, std::vector<GeoRef>& list);
void ReverseOrder(std::vector<GeoRef>& list);

// ---- The sort of the selection -----------------------------------------------------------------
// Sorts the selection of the current workgroup: its free (unconnected) points when at least two
// points are selected, its free circles when at least two circles are, and its hole features
// when at least two are, as one list by the record's method; then renumbers them so that for
// each type the k-th smallest slot they occupy holds the k-th of that type in the new order, and
// selects them in that order. References other entities hold to a moved point or circle (joins,
// constructions, a circle's centre point) follow it to its new slot. Fewer than two references:
// nothing changes and no undo state is pushed. Otherwise one undo state (kind 10). A record the orders refuse is refused as they do,
// before anything changes. Always false (the sort cannot be stopped).
bool SortSelectedDrillPositions(const SortRecord& rec);
// The references the sort would take, in selection order per type (points, circles, hole
// features).
std::vector<GeoRef> CollectDrillSortRefs();
// For each type, the slot each entry of the sorted list moves to (the k-th smallest of the
// slots that type occupies in the list, for its k-th entry).
std::vector<GeoRef> DrillSortTargets(const std::vector<GeoRef>& sorted);

// The plug-in form: method 1 and 2 as given, any other value bands. -1 without an open part,
// -2 when no point is selected (whatever else is), -3 when the band width or gap is refused
// (nothing changed), else 0.
int32_t SortFeatsForPlugIn(int32_t method, int32_t bandAxis, double bandWidth, double gap,
                           int32_t startMaxX, int32_t startMaxY);
