#pragma once
// Starting the solid modeller (its hooks, memory and tolerances), the texts of its error
// numbers, the alerts every solids failure goes through, and facet tolerances in part units.
#include <cstdint>

#include "platform/quickdraw.h"
#include "solids/bi/body_interface.h"

// What start-up needs from the clock, the cursor, the stop poll and the subsystems that come
// later. The clock, the cursor and the poll default to the toolbox's own; the rest do nothing
// until their owners fill them.
struct SolidStartupHooks {
  uint32_t (*tickCount)() = nullptr;
  void (*spinCursor)(int16_t step) = nullptr;
  bool (*checkUserAbort)(int16_t kind) = nullptr;
  // The software polygon renderer's depth and row buffers, for a port rectangle.
  void (*allocRasterBuffers)(const Rect& port) = nullptr;
  void (*freeRasterBuffers)() = nullptr;
  // The 200 by 200 colour off-screen port that solid pictures are rendered into.
  void (*openSolidPicturePort)() = nullptr;
  // The facet-accuracy range of the graphics preferences, in part units.
  void (*setFacetAccuracyLimits)(double low, double high) = nullptr;
  // The port rectangle of the window in slot 0 (false when there is none).
  bool (*mainPortRect)(Rect* out) = nullptr;
};
void SetSolidStartupHooks(const SolidStartupHooks& hooks);
const SolidStartupHooks& GetSolidStartupHooks();

// The start-up step: nothing when the modeller is not loaded.
void InitSolids();

// Shows a solids message: into the script error file while a script runs, else an OK alert.
void SolidAlert(const char* text);
// Shows the text of a modeller error; nothing for 0.
void ReportSolidError(int number);
// The text of an error number (entry n of string list 57) into a 256-byte buffer, which it
// returns; a number outside 0..486 is shown as such and read as 486.
char* SolidErrorString(int number, char* buffer);
void CheckSolidErrorStrings();
void CheckSolidProgressStrings();

// The modeller's hooks.
void SolidSpinCursorHook();
int SolidInterruptHook();
void SolidSetPathHook(int schema, int enter);
// The user-stop poll of the interrupt hook, enabled by the computations that allow a stop.
void SetSolidStopPolling(bool enabled);

// Facet tolerances: the value in part units through `out`, metres returned.
double GetDefaultFacetTolerance(double* out);
void SetDefaultFacetTolerance(double partUnits);
double GetBodyFacetTolerance(CBiId body, double* out);
void SetBodyFacetTolerance(CBiId body, double partUnits);
void ResetSolidFacetTolerance(int32_t solid);

// The solid drawing option kept from the graphics preferences at start-up: faces are drawn only
// for bodies whose edges do not show their shape.
bool SolidFacesOnlyWhereEdgesFail();

// ---- Graphics preferences -------------------------------------------------------------------
// The 21-byte record 'EngV' (inch) or 'MetV' (metric) 102 "Graphics Prefs" of the user defaults.
#pragma pack(push, 1)
struct GraphicsPrefs {
  double facetAccuracy = 0;  // part units
  uint8_t flags[7] = {1, 1, 1, 0, 0, 0, 1};
  int16_t values[3] = {32, 5, 35};
};
#pragma pack(pop)
static_assert(sizeof(GraphicsPrefs) == 21);

GraphicsPrefs DefaultGraphicsPrefs(bool inch);
// Reads the record (created with the defaults when missing); a facet accuracy that is missing
// or not positive reads as the default of the units.
GraphicsPrefs LoadGraphicsPrefs();
// The program's copy before any defaults file is read: the defaults of the units.
void InitGraphicsPrefs();
// The program's copy as start-up read it (the defaults of the units before that).
const GraphicsPrefs& CurrentGraphicsPrefs();
// The part's facet accuracy ('FacA' 0 "Facet Accy", a double in part units), made from the
// graphics preferences when missing, becomes the modeller's default.
void LoadPartFacetAccy();

// Fills the start-up steps, the initialiser and the part-flow step of this file.
void InstallModellerStartup();
