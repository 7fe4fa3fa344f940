#include "solids/dialogs/edge_geometry_dialog.h"

#include "document/opcreate/profiler_queries.h"
#include "document/undo_registry.h"
#include "platform/dialog_items.h"
#include "platform/quickdraw.h"
#include "platform/window_slots.h"
#include "services/font_resources.h"
#include "solids/build/edge_geometry.h"

namespace {
constexpr int16_t kEditFontRecord = 8;  // the font record of dialog edit texts
}

namespace {

void (*gProfilerPaths)(double) = nullptr;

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
  const int16_t s = Slot();
  FontRec edit{0, 0};
  GetFontRes(&edit, kEditFontRecord);
  SetDlogEditFont(s, edit);
  EdgesToGeometryDefaults d;
  Defaults().Load(&d, sizeof d);
  TKInitNumericEditText(s, kEdgesToGeometryTolerance, d.tolerance, nullptr);
  TKEnableItem(s, kEdgesToGeometryConvert, AnythingToConvert());
  SetDefaultItem(kEdgesToGeometryConvert);
  Open();
}

CEdgesToGeometry::~CEdgesToGeometry() { SaveDefaults(); }

void CEdgesToGeometry::SaveDefaults() {
  EdgesToGeometryDefaults d;
  d.tolerance = GetItemReal(Slot(), kEdgesToGeometryTolerance);
  Defaults().Save(&d, sizeof d);
}

void CEdgesToGeometry::DoItem(int16_t item, const EventRecord*) {
  if (item != kEdgesToGeometryConvert || !TKItem(Slot(), item).enabled) return;
  const double tolerance = GetItemReal(Slot(), kEdgesToGeometryTolerance);
  ConvertListedEdgesCommand(tolerance);
  if (ProfilerPathsToConvert()) {
    PushUndoState(kEdgesToGeometryUndoKind);
    gProfilerPaths(tolerance);
  }
  UpdateButton();
}

bool CEdgesToGeometry::UpdateButton() {
  const bool on = AnythingToConvert();
  if (TKItem(Slot(), kEdgesToGeometryConvert).enabled == on) return false;
  TKEnableItem(Slot(), kEdgesToGeometryConvert, on);
  if (WindowPtr w = Window()) {
    Rect r = TKItem(Slot(), kEdgesToGeometryConvert).rect;
    InvalWindowRect(w, &r);
  }
  return true;
}

CEdgesToGeometry* OpenEdgesToGeometry() {
  CDlog* d = DialogOfSlot(kEdgesToGeometrySlot);
  return d && d->DialogId() == kEdgesToGeometryDialogId ? static_cast<CEdgesToGeometry*>(d) : nullptr;
}

void ToggleEdgesToGeometryDialog(bool open) {
  if (open) {
    if (OpenEdgesToGeometry()) SelectSlot(kEdgesToGeometrySlot, 1);
    else new CEdgesToGeometry();  // the window slot holds it until it is closed
    return;
  }
  CEdgesToGeometry* d = OpenEdgesToGeometry();
  CloseSlot(kEdgesToGeometrySlot);
  if (d && OpenEdgesToGeometry() == d) delete d;  // no shell took the window down
}

void UpdateEdgesToGeometryButton() {
  if (CEdgesToGeometry* d = OpenEdgesToGeometry()) d->UpdateButton();
}

void SetProfilerPathsToGeometry(void (*make)(double tolerance)) { gProfilerPaths = make; }
