#pragma once
// Walks over every entity reference of one type in the current workgroup that add each entity
// satisfying a rule to the program's geometry selection list (GetGeoSelectList), or toggle it
// there. The range is fixed before the first visit and visited in increasing index order:
// slots 1 to the slot count for points, lines, circles and curves; indexes 0 to the count - 1
// of the workgroup's annotations of that kind for dimensions and texts. Deleted slots lie in
// the range; a rule skips them only where it tests for deletion.
//
// The draw flag goes unchanged to the selection list: true redraws each entity whose selection
// state changes at once.
#include "geometry/georef.h"

#include <cstdint>
#include <functional>

// First and end reference of a type's range (the end excluded). `GeoSlotRangeBegin` and
// `GeoSlotRangeEnd` are the same ranges under the workgroup list's names.
GeoRef GeoTypeRangeBegin(int32_t type);
GeoRef GeoTypeRangeEnd(int32_t type, int16_t wg);
inline GeoRef GeoSlotRangeBegin(int32_t type) { return GeoTypeRangeBegin(type); }
inline GeoRef GeoSlotRangeEnd(int32_t type, int16_t wg) { return GeoTypeRangeEnd(type, wg); }

using GeoRefPredicate = std::function<bool(const GeoRef&)>;

// The window test of a window selection: true when the entity is neither deleted nor hidden
// and lies in the window as its kind requires. The selection commands give one.
class WindowPickTest {
 public:
  virtual ~WindowPickTest() = default;
  virtual bool Hits(const GeoRef& ref) const = 0;
};

// Adds (without a parameter) each entity the predicate takes.
void SelectGeoOfTypeIf(int32_t type, bool& draw, const GeoRefPredicate& pred);
// Adds each entity not deleted, not hidden and of the coordinate system `cs`.
void SelectGeoOfTypeInCS(int32_t type, bool& draw, int16_t cs);
// Adds each entity the window test hits.
void SelectGeoOfTypeInWindow(int32_t type, bool& draw, const WindowPickTest& test);
// Adds each entity not deleted, hidden ones too.
void SelectAllGeoOfType(int32_t type, bool& draw);
// Takes each entity the predicate takes out of the list when it is there, else puts it in.
void ToggleGeoOfTypeIf(int32_t type, bool& draw, const GeoRefPredicate& pred);
