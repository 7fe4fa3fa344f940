#pragma once
// Starting the solid modeller (its hooks, memory and tolerances), the texts of its error
// numbers, the alerts every solids failure goes through, and facet tolerances in part units.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/types.h"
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
// Makes the modeller's error reports and progress display follow the program's silent flag
// (qvi_SetSilent): registers the listener and passes it the flag as it stands now.
void FollowProgramSilence();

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
// Start-up: the program's copy from the record (the defaults of the units while no user
// defaults file is open) and the live switches from it: the extra offscreen port on whatever the
// record says, smooth shading, tool clipping and the two simulation switches (the second one
// inverted) from offsets 10 to 13. The radio pair (offset 8) is not applied: it starts on.
void InitGraphicsPrefs();
// The same without the radio pair: the record read again and its switches applied.
void ReapplyGraphicsPrefs();
// The program's copy as start-up read it (the defaults of the units before that).
const GraphicsPrefs& CurrentGraphicsPrefs();
// The record's handle in the user defaults file, made with the defaults when missing; null
// without a user defaults file. The current resource file stays.
Handle GraphicsPrefsRecord();
// The 21 bytes into the record (its mark deferred in slot 'f') and into the program's copy.
void StoreGraphicsPrefs(const GraphicsPrefs& prefs);
std::vector<uint8_t> EncodeGraphicsPrefs(const GraphicsPrefs& prefs);
GraphicsPrefs DecodeGraphicsPrefs(const uint8_t* bytes);  // 21 bytes
// Spline drawing segments (offset 15): curves are drawn with segments + 1 points.
int32_t GetSplineSegments();

// The part's facet accuracy ('FacA' 0 "Facet Accy", a double in part units), when a part is
// open and the modeller loaded: a missing one is made from the graphics preferences and given
// to the modeller; a part value above 0 goes into the graphics preferences (deferred mark 'f'),
// into the open graphics preferences window and to the modeller; one not above 0 changes nothing.
void LoadPartFacetAccy();
// A new accuracy into the part's value (when it is above 0) and the graphics preferences.
void ChangePartFacetAccy(double accuracy);

// The facet accuracy range the modeller's start-up gives for the units (0.0001 to 0.1 inch, 0.001
// to 3 mm): the graphics preferences' slider and the solid windows read it here.
void SetFacetSliderRange(double low, double high);
void GetFacetSliderRange(double* low, double* high);
// The range for the part's units (0.0001 to 0.1 inch, 0.001 to 3 mm) into the one above and to
// the graphics preferences (SolidStartupHooks::setFacetAccuracyLimits); the minimum. Start-up
// and every part open call it.
double SetFacetAccuracyLimits();
// A facet accuracy kept inside the modeller's range for the part's units (0.0001 to 0.1 inch,
// 0.001 to 3 mm): every value below the minimum, 0 and a value that is not a number included,
// becomes the minimum (the modeller cannot mesh by a tolerance of 0), a value above the maximum
// the maximum. True when the value was changed.
bool ClampFacetAccuracy(double* value);

// The live switches of the graphics preferences. Each setter stores its value and tells the
// switch's owner (GraphicsSwitchHooks) when one is installed.
void SetExtraOffscreenSwitch(bool on);
bool GetExtraOffscreenSwitch();
void SetSmoothShade(bool on);
bool GetSmoothShade();
void SetToolClipSwitch(bool on);
bool GetToolClipSwitch();
void SetFirstSimSwitch(bool on);
bool GetFirstSimSwitch();
void SetSecondSimSwitchInverse(bool on);
bool GetSecondSimSwitchInverse();
// The renderer's radio pair (faces drawn only where edges do not show the shape); starts on.
void SetRadioPairSwitch(bool on);
bool GetRadioPairSwitch();

struct GraphicsSwitchHooks {
  void (*toolClipChanged)(bool on) = nullptr;                            // the cut part's clipping
  void (*extraOffscreenChanged)(bool on) = nullptr;                      // the geometry window
  void (*simSwitchesChanged)(bool first, bool secondInverse) = nullptr;  // the simulation module
  // Item 10 of the open graphics preferences window (its slider follows); nothing when closed.
  void (*showFacetAccuracy)(double accuracy) = nullptr;
};
void SetGraphicsSwitchHooks(const GraphicsSwitchHooks& hooks);
const GraphicsSwitchHooks& GetGraphicsSwitchHooks();

// Fills the start-up steps, the initialiser and the part-flow step of this file.
void InstallModellerStartup();
