#pragma once
// The graphics preferences window (102, DLOG 128): it edits the graphics preferences record of
// solids/table/modeller_startup.h (facet accuracy with its slider, the solid faces radio pair,
// the display and simulation switches, spline segments, pick tolerance and the highlight colour
// with its slider and swatch). Apply re-facets the selected solids to a new accuracy as one undo
// step, stores the record and sets the live switches; a colour only previewed while the window
// was open is put back when it closes.
#include <cstdint>

#include "platform/quickdraw.h"

constexpr int16_t kGraphicsPrefsWindow = 102;
constexpr int16_t kGraphicsPrefsDlog = 128;
constexpr int32_t kOpenGraphicsPrefsCommand = 80;  // Preferences > Graphics...

// What the window asks of the shell and of subsystems above or beside it; an unset hook does
// the least noted.
struct GraphicsPrefsHooks {
  bool (*controlMode)() = nullptr;             // the geometry window in control mode; unset: no
  void (*redrawGeoIfPartOpen)() = nullptr;     // the colour preview; unset: RefreshGeoWindowIfPartOpen
  void (*tellFirstSimSwitch)(bool on) = nullptr;  // the multi-viewport manager; unset: nobody
  // The machine simulation module (none is loaded: nothing is shown, the extra reads off).
  bool (*isMachSimExtraOn)() = nullptr;
  void (*showMachSimSettings)() = nullptr;
};
void SetGraphicsPrefsHooks(const GraphicsPrefsHooks& hooks);
const GraphicsPrefsHooks& GetGraphicsPrefsHooks();

// Menu command 80: the open window to the front, else opened from DLOG 128 and set up.
void OpenGraphicsPrefs();
void SetUpGraphicsPrefs();
// The items from the record (and the live switches re-applied from it).
void FillGraphicsPrefs();
// The record from the items (offset 14 kept), its mark deferred; the accuracy to the part.
void SaveGraphicsPrefs();
// The window's item handler. Apply answers false when it stopped at the accuracy alert.
bool HandleGraphicsPrefsItem(int16_t item, Point where);
// The field's value kept inside the slider's range (written back when replaced), the slider
// put at it.
void SyncFacetSliderFromItem(int16_t window, int16_t slider, int16_t field);
// The throttles' move procedures.
void FacetSliderMoved(int16_t window, int16_t item, double position);
void DrawColourSwatch(int16_t window, int16_t item, double position);
// The window's drawing extra: the swatch for the colour slider's position.
void DrawGraphicsPrefsColour();
// The close step: a previewed colour put back, the throttles' images freed.
void CloseGraphicsPrefs();
// The highlight colour: the colour slider's while the window is open, else the record's.
void GetGraphicsPrefColour(RGBColor* out);
// Check 28 from the simulation module, enabled while the geometry window is not in control mode.
void RefreshControlModeItem();

// The colour index of a slider position and back (16 to 66).
int16_t ColourIndexOfPosition(double position);
double PositionOfColourIndex(int16_t index);

// One solid to the modeller's default facet accuracy (false when it already had it), and its
// place in the geometry window repainted.
bool RefacetSolid(int32_t solid);
void RedrawSolid(int32_t solid);

// Start-up: the window's item handler, its close step and the menu command.
void InstallGraphicsPrefsWindow();
