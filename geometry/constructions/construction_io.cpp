/*
 * Routes the constructions' reads and reports to whichever palette inputs, spreadsheet and state
 * variable are currently installed. Each has a built-in stand-by, so callers never test for a
 * missing window or sheet. The installed objects are held by plain pointer and must outlive their
 * use, or be replaced by null first.
 */
#include "geometry/constructions/construction_io.h"

#include <cstring>

#include "geometry/coord_systems.h"
#include "geometry/joins.h"
#include "geometry/solution_block.h"

namespace {

int32_t gOwnPaletteState = kPaletteResting;
// Never null: binding null goes back to the variable above, so the state functions dereference it
// unchecked.
int32_t* gPaletteStateVar = &gOwnPaletteState;
int32_t (*gPaletteReset)(bool bringToFront) = nullptr;

ConstructionInputs& NeutralInputs() {
  // Built on first use, so it is ready whenever a caller first needs it.
  static ConstructionInputs inputs;
  return inputs;
}
ConstructionInputs* gInputs = nullptr;

SheetLink& NeutralSheet() {
  static SheetLink sheet;
  return sheet;
}
SheetLink* gSheet = nullptr;
SheetLink& Sheet() { return gSheet ? *gSheet : NeutralSheet(); }

int32_t PaletteStateQuery() { return *gPaletteStateVar; }

GeoRef ParseLabel(const std::string& text) {
  // The length goes into one byte, so longer text gives no reference instead of a cut one. "P12"
  // is passed on as 3, 'P', '1', '2'.
  if (text.empty() || text.size() > 255) return kNoGeoRef;
  unsigned char counted[256];
  counted[0] = static_cast<unsigned char>(text.size());
  std::memcpy(counted + 1, text.data(), text.size());
  return ParseGeoRefText(counted);
}

}  // namespace

int32_t GetPaletteState() { return *gPaletteStateVar; }
void SetPaletteState(int32_t state) { *gPaletteStateVar = state; }
void BindPaletteState(int32_t* variable) { gPaletteStateVar = variable ? variable : &gOwnPaletteState; }
void ResetPaletteState(bool bringToFront) {
  // With a procedure installed the state is not written here; that procedure has to set it to
  // resting.
  if (gPaletteReset)
    gPaletteReset(bringToFront);
  else
    *gPaletteStateVar = kPaletteResting;
}
void SetPaletteResetProc(int32_t (*proc)(bool bringToFront)) { gPaletteReset = proc; }

void InstallConstructionQueries() {
  SetAppStateQuery(&PaletteStateQuery);
  SetSolutionCSQuery(&GetCurCS);
}

void SetConstructionInputs(ConstructionInputs* inputs) { gInputs = inputs; }
ConstructionInputs& Inputs() { return gInputs ? *gInputs : NeutralInputs(); }

double PaletteReal(int16_t item) { return Inputs().GetItemReal(kWinPalette, item); }
GeoRef DialogGeoRef(int16_t window, int16_t item) {
  return ParseLabel(Inputs().GetItemText(window, item));
}
GeoRef PaletteGeoRef(int16_t item) { return DialogGeoRef(kWinPalette, item); }
bool PaletteHasPanel(int16_t field) { return Inputs().HasPanelPoint(field); }
bool PalettePanelPoint(int16_t field, TPt3d& out) {
  return Inputs().HasPanelPoint(field) && Inputs().GetPanelPoint(field, out);
}
bool PaletteIsOpen() { return Inputs().IsWindowOpen(kWinPalette); }

void SetSheetLink(SheetLink* link) { gSheet = link; }

SheetInput GetSheetInput() {
  SheetInput in;
  // A refused read resets the whole record, so values from a half-filled one cannot reach a
  // construction.
  if (!Sheet().GetSheetInput(in)) in = SheetInput{};
  return in;
}
double GetSheetZ() { return Sheet().GetSheetZ(); }
void SetSheetZ(double z) { Sheet().SetSheetZ(z); }
void SetSheetResult(int32_t code) { Sheet().SetSheetResult(static_cast<int16_t>(code)); }
void SetSheetSolutionCount(int32_t count) { Sheet().SetSheetSolutionCount(count); }
void AdvanceSheetRow() { Sheet().AdvanceSheetRow(); }
int16_t GetSheetAnchorRow() { return Sheet().GetSheetAnchorRow(); }

void ReportSheetCount(int32_t n) {
  // The count also becomes the result code, so a construction with a more specific code must set
  // it after this call.
  SetSheetResult(n);
  SetSheetSolutionCount(n);
}

bool SheetWindowActive() { return IsSheetWindowActive(); }
bool DrawUnlessSheetActive() { return !IsSheetWindowActive(); }
