/*
 * Converts listed solid edges and selected profiler paths to part geometry with one shared
 * tolerance. The button's state and the conversion both rest on the same tests of what there is to
 * convert, so the two agree. The profiler half arrives through a hook set at run time and counts
 * as nothing to convert until then. Selection changes reach the open dialog through
 * UpdateEdgesToGeometryButton.
 */
#include "solids/dialogs/edge_geometry_dialog.h"

#include "document/opcreate/profiler_queries.h"
#include "document/undo_registry.h"
#include "platform/quickdraw.h"
#include "platform/window_slots.h"
#include "services/font_resources.h"
#include "solids/build/edge_geometry.h"
#include "toolkit/dlog/slot_dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"

namespace {
constexpr int16_t kEditFontRecord = 8;  // the font record of dialog edit texts
}

namespace {

void (*gProfilerPaths)(double) = nullptr;

// The hook is tested first, so a true result also tells ItemHit that gProfilerPaths may be called.
bool ProfilerPathsToConvert() { return gProfilerPaths && AnyProfilerPathSelected(); }

bool AnythingToConvert() { return CanConvertListedEdges() || ProfilerPathsToConvert(); }

// The default record: the tolerance, 8 bytes. Without a stored record a run converts exactly
// (a spline edge is one curve).
struct EdgesToGeometryDefaults {
  double tolerance = 0;
};
static_assert(sizeof(EdgesToGeometryDefaults) == 8);

}  // namespace

CEdgesToGeometry::CEdgesToGeometry() : CDlog(kEdgesToGeometryDialogId, kEdgesToGeometrySlot, false) {
  const int16_t s = GetWindowNumber();
  FontRec edit{0, 0};
  GetFontRes(&edit, kEditFontRecord);
  SetDlogEditFont(s, edit.font, edit.size, false);
  TKInitTextButton(true, s, kEdgesToGeometryConvert, 0);
  TKInitNumericEditText(true, s, kEdgesToGeometryTolerance, 0, kTKCheckNonNegative, 0, 0, 0, 0, nullptr,
                        nullptr, nullptr);
  EdgesToGeometryDefaults d;
  // A stored record replaces the zero tolerance; with no defaults store the field shows 0.
  if (defaults) defaults->Load(&d, sizeof d);
  SetItemRealValue(s, kEdgesToGeometryTolerance, d.tolerance);
  TKEnableItem(s, kEdgesToGeometryConvert, AnythingToConvert());
  SetDefaultItem(kEdgesToGeometryConvert);
}

CEdgesToGeometry::~CEdgesToGeometry() { SaveValues(); }

void CEdgesToGeometry::SaveValues() {
  if (!HasWindow() || !defaults) return;
  EdgesToGeometryDefaults d;
  d.tolerance = GetItemReal(GetWindowNumber(), kEdgesToGeometryTolerance);
  defaults->Save(&d, sizeof d);
}

void CEdgesToGeometry::ItemHit(int16_t item, EventRecord&) {
  // A hit on the disabled button is dropped here, before any conversion or undo state.
  if (item != kEdgesToGeometryConvert || !TKIsItemEnabled(GetWindowNumber(), item)) return;
  const double tolerance = GetItemReal(GetWindowNumber(), kEdgesToGeometryTolerance);
  ConvertListedEdgesCommand(tolerance);
  // Asked again here because the button may be enabled for solid edges alone. The undo state is
  // pushed before the hook runs, so it holds the document as it was without the profiler geometry.
  if (ProfilerPathsToConvert()) {
    PushUndoState(kEdgesToGeometryUndoKind);
    gProfilerPaths(tolerance);
  }
  // The conversions may have changed what is left to convert, so the button is brought in line at
  // once.
  UpdateButton();
}

bool CEdgesToGeometry::UpdateButton() {
  const bool on = AnythingToConvert();
  const int16_t s = GetWindowNumber();
  // An unchanged state returns before the invalidation, so frequent selection changes cause no
  // needless repaints.
  if (TKIsItemEnabled(s, kEdgesToGeometryConvert) == on) return false;
  TKEnableItem(s, kEdgesToGeometryConvert, on);
  if (WindowPtr w = GetWindow()) {
    Rect r = TKGetItemRecRect(s, kEdgesToGeometryConvert);
    InvalWindowRect(w, &r);
  }
  return true;
}

CEdgesToGeometry* OpenEdgesToGeometry() { return dynamic_cast<CEdgesToGeometry*>(SlotDialog(kEdgesToGeometrySlot, kEdgesToGeometryDialogId)); }

void ToggleEdgesToGeometryDialog(bool open) {
  if (open) {
    if (OpenEdgesToGeometry()) {
      SelectSlot(kEdgesToGeometrySlot, 1);
      return;
    }
    OpenNewDialog(new CEdgesToGeometry());
    return;
  }
  CloseSlotDialog(kEdgesToGeometrySlot);
}

void UpdateEdgesToGeometryButton() {
  if (CEdgesToGeometry* d = OpenEdgesToGeometry()) d->UpdateButton();
}

void SetProfilerPathsToGeometry(void (*make)(double tolerance)) { gProfilerPaths = make; }
