/*
 * Lets a numeric field take a pick from the geometry window and judge its own changes, through
 * function pointers kept in the record's extraPtr slots.
 */
#include "toolkit/items/item_picks.h"

#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/item_real.h"

namespace {
bool IsNumeric(const DlogItemRec* r) {
  return r && (r->kind == kTKNumericEditText || r->kind == kTKRadDiaNumericEditText);
}
}  // namespace

bool DeliverItemPick(int16_t window, int16_t item, const ItemPick& pick) {
  const DlogItemRec* r = TKItemRec(window, item);
  // The slot is cast back to ItemPickProc unchecked, so it has to be filled with a procedure of
  // exactly that type.
  if (item < 1 || !IsNumeric(r) || !r->extraPtr[2]) return false;
  // Copied first: the procedure may set the window's items up again.
  const auto proc = reinterpret_cast<ItemPickProc>(r->extraPtr[2]);
  proc(window, item, pick);
  return true;
}

bool ItemValueChanged(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  if (item < 1 || !r || r->kind != kTKNumericEditText || !r->extraPtr[1]) return true;
  const auto check = reinterpret_cast<ItemChangeCheck>(r->extraPtr[1]);
  return check(window, item);
}

bool PickDistanceIntoItem(int16_t window, int16_t item, bool useX, int16_t cs, const ItemPick& pick) {
  if (!IsNumeric(TKItemRec(window, item))) return false;
  double x = 0, y = 0;
  if (pick.pointGiven) {
    // The geometry window hands a picked position over in the current CS already.
    x = pick.x;
    y = pick.y;
  } else if (pick.refType == 0 && pick.refIndex > 0) {
    trPoint p{};
    if (!GetPointInCS(pick.refIndex, cs, p)) return false;
    x = p.x;
    y = p.y;
  } else {
    return false;
  }
  // SetItemReal applies the diameter doubling: a picked x of 4 shows as 8 in a diameter item while
  // diameters are displayed.
  SetItemReal(window, item, useX ? x : y);
  return true;
}
