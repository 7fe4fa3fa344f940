/*
 * Collects a point, two corners or a distance and turns them into one of the sheet commands. The
 * three radios are the mode itself: Mode reads them back, and EnableItems, Apply and SaveValues
 * all go by it, so a change of radio must be followed by EnableItems. Field values start from the
 * stock box, give way to the stored defaults, and are saved after each hit on the apply button and
 * on closing. While the dialog lives, a coordinate system callback keeps the axis names current.
 */
#include "solids/dialogs/extend_surface_dialog.h"

#include <string>

#include "document/undo_registry.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/operations/sheet_ops.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/windows/adv_solids.h"
#include "toolkit/dlog/slot_dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr int16_t kPointItems[] = {4, 5, 7, 8, 10, 11};
constexpr int16_t kBoxItems[] = {13, 14, 16, 17, 19, 20, 22, 23, 24, 26, 27, 29, 30, 32};
constexpr int16_t kDistanceItems[] = {33, 34};
constexpr int16_t kGeometryTexts = 5;  // texts 33 (in) and 21 (mm)
constexpr int16_t kZeroWidthList = 57, kZeroWidthText = 486;

// The first values: the stock box of work piece 1 in the current CS, a distance of one inch.
ExtendSurfDefaults FirstValues() {
  ExtendSurfDefaults d;
  d.distance = PartUnitsInches() ? 1.0 : 25.4;
  CBox3d stock;
  // Without a usable stock box both corners stay at zero.
  if (GetSheetStockBox(1, GetCurCS(), stock) && !stock.IsEmpty()) {
    const double lo[3] = {stock.min.x, stock.min.y, stock.min.z}, hi[3] = {stock.max.x, stock.max.y, stock.max.z};
    for (int i = 0; i < 3; ++i) d.corner1[i] = lo[i], d.corner2[i] = hi[i];
  }
  return d;
}

constexpr int16_t kPaletteItem = 10;  // the surface palette's switch of this dialog
constexpr int32_t kCurrentCSChanged = 3, kCSChanged = 6;

// A new current CS, or a change of the current one, renames the coordinate fields.
void FollowCS(int32_t event, int16_t cs, void* dialog) {
  // The first event counts whatever system it names; the second counts only when it names the
  // current one, as other systems don't affect the labels.
  if (event == kCurrentCSChanged || (event == kCSChanged && cs == GetCurCS()))
    static_cast<CExtendSurfDlog*>(dialog)->UpdateAxisLabels();
}

// The x, y and z fields of a group lie three items apart: first = 14 reads items 14, 17 and 20.
TPt3d Triple(int16_t s, int16_t first) {
  return {GetItemReal(s, first), GetItemReal(s, int16_t(first + 3)), GetItemReal(s, int16_t(first + 6))};
}

}  // namespace

CExtendSurfDlog::CExtendSurfDlog() : CDlog(kExtendSurfaceDialogId, kExtendSurfaceSlot, false) {
  const int16_t s = GetWindowNumber();
  ExtendSurfDefaults d = FirstValues();
  if (defaults) defaults->Load(&d, sizeof d);
  // A stored mode outside 0 to 3 falls back to the point. Mode 3 is kept: it matches none of the
  // radios below, so all of them start off.
  if (d.mode < 0 || d.mode > 3) d.mode = 0;
  for (int16_t item = 1; item <= 3; ++item) TKInitRadio(true, 1, d.mode == item - 1, s, item, 0);
  // Each group is three runs of label, field and a following item. For first = 13 the labels are
  // 13, 16 and 19 and the fields 14, 17 and 20.
  for (int16_t first : {int16_t(4), int16_t(13), int16_t(23)})
    for (int16_t k = 0; k < 3; ++k) {
      TKInitStaticText(false, s, int16_t(first + 3 * k), 0);
      TKInitNumericEditText(true, s, int16_t(first + 1 + 3 * k), int16_t(first + 2 + 3 * k), kTKCheckAny, 0, 0, 0,
                            0, nullptr, nullptr, nullptr);
    }
  TKInitStaticText(false, s, 22, 0);
  TKInitStaticText(false, s, 32, 0);
  TKInitStaticText(false, s, kExtendUnit, 0);
  TKInitNumericEditText(true, s, kExtendDistance, 35, kTKCheckNonNegative, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitButton(true, s, kExtendApply, 0);
  for (int k = 0; k < 3; ++k) {
    SetItemRealValue(s, int16_t(kExtendPointX + 3 * k), d.point[k]);
    SetItemRealValue(s, int16_t(kExtendCorner1X + 3 * k), d.corner1[k]);
    SetItemRealValue(s, int16_t(kExtendCorner2X + 3 * k), d.corner2[k]);
  }
  SetItemRealValue(s, kExtendDistance, d.distance);
  SetDefaultItem(kExtendApply);
  // Comes after the radios are set, since it reads the mode from them.
  EnableItems();
  UpdateAxisLabels();
  RegisterCSEventCallback(FollowCS, this);
  if (HasWindow())
    KvLogDebug("Extend surface dialog: window %d open from dialog %d", kExtendSurfaceSlot, kExtendSurfaceDialogId);
}

// However it closes (its box, the palette's switch, the program), the palette's switch goes off.
CExtendSurfDlog::~CExtendSurfDlog() {
  // The callback list was given this object's address, so the entry must go before the object
  // does; a later event would otherwise call into freed memory.
  UnregisterCSEventCallback(FollowCS, this);
  SaveValues();
  TKSetItemValue(kSurfacePaletteWindow, kPaletteItem, 0, true);
  if (HasWindow()) KvLogDebug("Extend surface dialog: window %d closed", kExtendSurfaceSlot);
}

int32_t CExtendSurfDlog::Mode() const {
  for (int16_t item = 1; item <= 3; ++item)
    if (TKGetItemValue(GetWindowNumber(), item)) return item - 1;
  return 3;
}

void CExtendSurfDlog::EnableItems() {
  const int16_t s = GetWindowNumber();
  const int32_t mode = Mode();
  // At most one comparison holds, so one group is on at a time, and in mode 3 all three are off.
  for (int16_t i : kPointItems) TKEnableItem(s, i, mode == 0);
  for (int16_t i : kBoxItems) TKEnableItem(s, i, mode == 1);
  for (int16_t i : kDistanceItems) TKEnableItem(s, i, mode == 2);
}

void CExtendSurfDlog::UpdateAxisLabels() {
  const int16_t s = GetWindowNumber();
  const int16_t cs = GetCurCS();
  // One row per axis: the labels of the point, the second corner and the first corner.
  const int16_t rows[3][3] = {{4, 23, 13}, {7, 26, 16}, {10, 29, 19}};
  for (int32_t axis = 0; axis < 3; ++axis) {
    unsigned char label[256] = {0};
    int32_t row = 0;
    GetAxisLabelStr(label, cs, axis, true, nullptr, &row);
    // The label is a Pascal string: its first byte is the length and the text starts after it,
    // without relying on a closing zero.
    const std::string text(reinterpret_cast<const char*>(label + 1), label[0]);
    for (int16_t item : rows[axis]) TKSetItemText(s, item, text.c_str());
  }
  char unit[256];
  getlocalresstr(unit, kGeometryTexts, PartUnitsInches() ? 33 : 21);
  TKSetItemText(s, kExtendUnit, unit);
}

void CExtendSurfDlog::SaveValues() {
  // Without a window there are no fields to read, and saving would overwrite the record with
  // values the user did not enter.
  if (!HasWindow() || !defaults) return;
  const int16_t s = GetWindowNumber();
  ExtendSurfDefaults d;
  d.mode = Mode();
  const TPt3d p = Triple(s, kExtendPointX), a = Triple(s, kExtendCorner1X), b = Triple(s, kExtendCorner2X);
  const double pv[3] = {p.x, p.y, p.z}, av[3] = {a.x, a.y, a.z}, bv[3] = {b.x, b.y, b.z};
  for (int k = 0; k < 3; ++k) d.point[k] = pv[k], d.corner1[k] = av[k], d.corner2[k] = bv[k];
  d.distance = GetItemReal(s, kExtendDistance);
  defaults->Save(&d, sizeof d);
}

void CExtendSurfDlog::ItemHit(int16_t item, EventRecord&) {
  const int16_t s = GetWindowNumber();
  // The range test relies on the three radio items being numbered consecutively.
  if (item >= kExtendToPoint && item <= kExtendByDistance) {
    TKSetRadio(s, item);
    EnableItems();
  } else if (item == kExtendApply) {
    Apply();
    // Saved even when Apply returned early, so the entered values are kept after an alert too.
    SaveValues();
  }
}

// The sheet commands take their own undo step.
void CExtendSurfDlog::Apply() {
  const int16_t s = GetWindowNumber();
  switch (Mode()) {
    case 0:
      ExtendSheetToPoint(true, Triple(s, kExtendPointX));
      break;
    case 1: {
      const TPt3d a = Triple(s, kExtendCorner1X), b = Triple(s, kExtendCorner2X);
      // Corners equal in x or y span no area in the plane; the alert ends the command before any
      // sheet is touched.
      if (a.x == b.x || a.y == b.y) {
        OK_Alert(kZeroWidthList, kZeroWidthText);
        return;
      }
      ExtendSheetToBox(true, a, b);
      break;
    }
    case 2: {
      CSolidList& list = GetSolidSelectList();
      // An empty list ends here quietly, before NthSolid(0) is asked for an entry.
      if (list.Count(kSolidListAny) == 0) return;
      // The first listed solid alone supplies the box.
      CBiBBox box = CBiBody(GetSolidBiId(list.NthSolid(0))).precise_bbox();
      if (box.empty()) return;
      // The box is converted before the distance is added, because the field is in part units and
      // the sum needs both in the same units.
      BiBoxFromModeller(box);
      const double d = GetItemReal(s, kExtendDistance);
      // Each side moves out by d, so the box grows by twice that: x from 0 to 4 with d = 1 becomes
      // -1 to 5.
      ExtendSheetToBox(true, {box.minpnt.x - d, box.minpnt.y - d, box.minpnt.z - d},
                       {box.maxpnt.x + d, box.maxpnt.y + d, box.maxpnt.z + d});
      break;
    }
    // Mode 3, with no radio on.
    default:
      UntrimSheetInStock(true);
      break;
  }
}

CExtendSurfDlog* OpenExtendSurfDlog() { return dynamic_cast<CExtendSurfDlog*>(SlotDialog(kExtendSurfaceSlot, kExtendSurfaceDialogId)); }

void ToggleExtendSurfaceDialog(bool open) {
  if (open) {
    if (OpenExtendSurfDlog()) {
      SelectSlot(kExtendSurfaceSlot, 1);
      return;
    }
    OpenNewDialog(new CExtendSurfDlog());
    return;
  }
  CloseSlotDialog(kExtendSurfaceSlot);
}

void ShowExtendSurfaceValues(int32_t mode, const TPt3d& a, const TPt3d& b) {
  ToggleExtendSurfaceDialog(true);
  CExtendSurfDlog* d = OpenExtendSurfDlog();
  // Opening can fail to give a dialog, so the pointer is looked up afresh and tested.
  if (!d) return;
  const int16_t s = d->GetWindowNumber();
  const double av[3] = {a.x, a.y, a.z}, bv[3] = {b.x, b.y, b.z};
  // Mode 0 leaves b unused; every other value is shown as a box.
  if (mode == 0) {
    TKSetRadio(s, kExtendToPoint);
    for (int k = 0; k < 3; ++k) SetItemRealValue(s, int16_t(kExtendPointX + 3 * k), av[k]);
  } else {
    TKSetRadio(s, kExtendToBox);
    for (int k = 0; k < 3; ++k) {
      SetItemRealValue(s, int16_t(kExtendCorner1X + 3 * k), av[k]);
      SetItemRealValue(s, int16_t(kExtendCorner2X + 3 * k), bv[k]);
    }
  }
  // Setting a radio from code doesn't pass through ItemHit, so the field groups have to be
  // switched here.
  d->EnableItems();
}
