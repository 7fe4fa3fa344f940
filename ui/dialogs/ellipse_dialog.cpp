/*
 * Turns typed semi-axes and a centre into one closed spline in the current workgroup. The
 * constructor sets up the items before it fills them from the defaults record, and the destructor
 * writes them back through SaveValues. The items themselves hold the values in between, so
 * CreateEllipse reads them afresh at each press. The axis labels follow the current coordinate
 * system and are renewed on Refresh.
 */
#include "ui/dialogs/ellipse_dialog.h"

#include <cstring>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "document/undo_registry.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/vecmat.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "ui/dialogs/cadpalette/palette_tools.h"
#include "ui/framework/display_toolbar.h"

namespace {

constexpr int16_t kCreate = 1, kSemiX = 2, kSemiY = 12, kCentreX = 14, kCentreY = 16, kCentreZ = 18;
constexpr int16_t kLabelList = 5, kRadiusText = 9, kDiameterText = 63;

// Takes a counted string, whose first byte is its length. At most 255 characters and the
// terminator fit the buffer.
void SetLabel(int16_t w, int16_t item, const unsigned char* counted) {
  char text[256];
  std::memcpy(text, counted + 1, counted[0]);
  text[counted[0]] = 0;
  TKSetItemText(w, item, text);
}

}  // namespace

CEllipse::CEllipse() : CDlog(kEllipseDialog, kEllipseWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitTextButton(true, w, kCreate, 0);
  // The semi-axes must be above 0: the toolkit refuses 0 and negative entries.
  TKInitNumericEditText(true, w, kSemiX, 3, kTKCheckPositive, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitRadDiaNumericEditText(true, w, kSemiY, 13, kTKCheckPositive, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, w, kCentreX, 15, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitRadDiaNumericEditText(true, w, kCentreY, 17, kTKCheckAny, 0, 0, 0, nullptr, nullptr, nullptr);
  TKInitNumericEditText(true, w, kCentreZ, 19, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  for (int16_t item : {4, 5, 6, 7, 10, 11, 8, 9}) TKInitStaticText(true, w, item, 0);
  UpdateLabels();
  SelectDialogItemText(GetWindow(), kSemiX, 0, 32767);
  SetDefaultItem(kCreate);
  // The record starts with its built-in values, centre 0 and semi-axes 1, which are used when
  // there is no defaults store.
  EllipseDefaults d;
  if (defaults) defaults->Load(&d, sizeof d);
  SetItemReal(w, kCentreX, d.centre[0]);
  SetItemReal(w, kCentreY, d.centre[1]);
  SetItemReal(w, kCentreZ, d.centre[2]);
  SetItemReal(w, kSemiX, d.semiX);
  SetItemReal(w, kSemiY, d.semiY);
  // Selected again because the values were written after the first selection; the first key typed
  // then replaces the whole semi-axis.
  SelectDialogItemText(GetWindow(), kSemiX, 0, 32767);
  ShowWindowSlot(w, true);
}

CEllipse::~CEllipse() {
  if (HasWindow()) SaveValues();
  // Runs even when no window was made, so the palette tool is released on every way out.
  ReleasePaletteTool(kEllipsePaletteTool);
}

void CEllipse::UpdateLabels() {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber(), cs = GetCurCS();
  Str255 label;
  GetAxisLabelStr(label, cs, 0, true, nullptr, nullptr);
  SetLabel(w, 8, label);
  SetLabel(w, 4, label);
  GetAxisLabelStr(label, cs, 1, false, nullptr, nullptr);
  SetLabel(w, 9, label);
  SetLabel(w, 5, label);
  GetAxisLabelStr(label, cs, 2, true, nullptr, nullptr);
  SetLabel(w, 6, label);
  // The Y values are entered in radius/diameter fields, so item 11 tells the user which applies:
  // text 63 in a diameter CS, text 9 otherwise.
  GetLocalResPStr(label, kLabelList, IsDiameterCS(cs) ? kDiameterText : kRadiusText);
  SetLabel(w, 11, label);
}

void CEllipse::Refresh() {
  // The labels change before the base class refreshes, so that it works with the new axis names.
  UpdateLabels();
  CDlog::Refresh();
}

void CEllipse::ItemHit(int16_t item, EventRecord&) {
  if (item == kCreate) CreateEllipse();
}

void CEllipse::CreateEllipse() {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  const double a = GetItemReal(w, kSemiX), b = GetItemReal(w, kSemiY);
  const TPt3d centre{GetItemReal(w, kCentreX), GetItemReal(w, kCentreY), GetItemReal(w, kCentreZ)};
  if (!IsDisplayBarItem5On()) ToggleDisplayBarItem5();
  // Coinciding ends give the whole closed ellipse around the origin, then moved to the centre.
  Geom::Spline spline;
  // The arc starts and ends on the positive X semi-axis. With a = 3 and centre (10, 5, 0) the
  // start (3, 0, 0) ends up at (13, 5, 0) after the move.
  const TPt3d start{a, 0, 0};
  EllipseArcSpline(a, b, start, start, spline);
  trMatrix move;
  TranslationMatrix(move, centre);
  spline.transform(move);
  // The undo state is pushed before CreateCurve changes the workgroup; the other order would
  // record a state that already has the ellipse.
  PushUndoState(10);
  CreateCurve(GetCurWG(), spline);
  RefreshGeoWindow(false, nullptr);
}

void CEllipse::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t w = GetWindowNumber();
  EllipseDefaults d;
  // The items are paired with the same record fields as in the constructor; a change to one side
  // needs the same change to the other.
  d.centre[0] = GetItemReal(w, kCentreX);
  d.centre[1] = GetItemReal(w, kCentreY);
  d.centre[2] = GetItemReal(w, kCentreZ);
  d.semiX = GetItemReal(w, kSemiX);
  d.semiY = GetItemReal(w, kSemiY);
  defaults->Save(&d, sizeof d);
}

void ToggleEllipseDialog(bool on) {
  if (!on) {
    CloseSlot(kEllipseWindow);
    return;
  }
  if (dynamic_cast<CEllipse*>(DialogObjectOf(kEllipseWindow))) {
    SelectSlot(kEllipseWindow, 1);
    return;
  }
  OpenNewDialog(new CEllipse());
}
