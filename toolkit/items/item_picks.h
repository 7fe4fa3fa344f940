#pragma once
// What a dialog's numeric fields do beyond the toolkit's own handling, kept in the pointer
// extras of their records (the extras' meaning is the dialog's): a field that takes picks from
// the geometry window keeps its pick procedure in the third extra (NumericEditText and
// RadDiaNumericEditText); a NumericEditText whose shown value may stand unchanged after an edit
// keeps the check that says whether it changed in the second (a RadDiaNumericEditText's second
// extra is its own procedure).
#include <cstdint>

// A pick for a position field: a picked point (pointGiven), or an entity reference {index,
// type} (type 0 a point entity).
struct ItemPick {
  bool pointGiven = false;
  double x = 0, y = 0, z = 0;
  int32_t refIndex = -1;
  int32_t refType = 11;
};
using ItemPickProc = void (*)(int16_t window, int16_t item, const ItemPick& pick);
// True when the field's shown value counts as a change.
using ItemChangeCheck = bool (*)(int16_t window, int16_t item);

inline void* AsExtra(ItemPickProc p) { return reinterpret_cast<void*>(p); }
inline void* AsExtra(ItemChangeCheck c) { return reinterpret_cast<void*>(c); }

// Runs the field's pick procedure; false when the item has none.
bool DeliverItemPick(int16_t window, int16_t item, const ItemPick& pick);
// The field's change check answered for its shown value; true (a change) for an item without
// one.
bool ItemValueChanged(int16_t window, int16_t item);

// A distance measured on a pick into a numeric field: the X component of the picked position
// when useX, else its Y, in CS cs. A picked point gives its position; a picked point entity its
// position in cs. Other picks leave the field as it is. False when nothing was taken.
bool PickDistanceIntoItem(int16_t window, int16_t item, bool useX, int16_t cs, const ItemPick& pick);
