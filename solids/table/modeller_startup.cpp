/*
 * Starts the solid modeller and keeps its facet tolerances and the graphics preferences in step.
 * InitSolids gives the modeller the program's error, alert, cursor, path and interrupt hooks, then
 * reads the 21-byte preferences record into gPrefs and hands its accuracy on as the default
 * tolerance. It does nothing unless the library has been loaded first. When a part opens, the
 * registered flow step sets the accuracy range for the units and lets a positive accuracy stored
 * in the part replace the one in gPrefs, the record and the modeller.
 */
#include "solids/table/modeller_startup.h"

#include <cmath>
#include <cstring>
#include <string>

#include "document/partio/defaults_store.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "document/prefs/deferred_marks.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/files.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/qa_log.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/user_abort.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int16_t kErrorList = 57;
constexpr int16_t kProgressList = 59;
// One id serves both unit systems: the resource type, 'EngV' or 'MetV', tells the two records
// apart.
constexpr int16_t kGraphicsPrefsId = 102;

SolidStartupHooks gHooks;

// The spin clock and the stop poll are shared by every long loop; only these hooks move them.
uint32_t gLastSpinTick = 0;
uint32_t gNextSpinTick = 0;
// Off at the start, so the interrupt hook answers 0 until SetSolidStopPolling(true).
int32_t gPollEnabled = 0;
uint32_t gNextPollTick = 0;
int16_t gSavedVol = 0;
// InitSolids sets this from flag 0, InitGraphicsPrefs to true and SetRadioPairSwitch to its
// argument: the last one to run decides.
bool gFacesOnlyWhereEdgesFail = true;
GraphicsPrefs gPrefs;

uint32_t Ticks() { return gHooks.tickCount ? gHooks.tickCount() : TickCount(); }

// The global geometric tolerance, in part units.
bool SameTolerance(double a, double b) { return std::fabs(a - b) <= xAccuracy; }

GraphicsSwitchHooks gSwitchHooks;
bool gExtraOffscreen = true;
bool gSmoothShade = true;
bool gToolClip = false;
bool gFirstSim = false;
bool gSecondSimInverse = true;
// The inch range, until SetFacetAccuracyLimits puts in the one for the part's units.
double gSliderLow = 0.0001, gSliderHigh = 0.1;

void TellSimSwitches() {
  if (gSwitchHooks.simSwitchesChanged) gSwitchHooks.simSwitchesChanged(gFirstSim, gSecondSimInverse);
}

// Byte layout: the accuracy in 0 to 7, the flags in 8 to 14, then three 16-bit values, low byte
// first. With i = 2 the last value lands in bytes 19 and 20, which makes 21. A value of 32 is
// stored as 32, 0.
std::vector<uint8_t> EncodePrefs(const GraphicsPrefs& g) {
  std::vector<uint8_t> b(sizeof(GraphicsPrefs));
  PutLEDouble(b.data(), g.facetAccuracy);
  std::memcpy(b.data() + 8, g.flags, 7);
  for (int i = 0; i < 3; ++i) {
    b[size_t(15 + 2 * i)] = uint8_t(uint16_t(g.values[i]));
    b[size_t(16 + 2 * i)] = uint8_t(uint16_t(g.values[i]) >> 8);
  }
  return b;
}

// Reads 21 bytes without a length check, so callers compare the record's size first. The cast
// through uint16_t brings negative values back: bytes 255, 255 give -1.
GraphicsPrefs DecodePrefs(const uint8_t* b) {
  GraphicsPrefs g;
  g.facetAccuracy = GetLEDouble(b);
  std::memcpy(g.flags, b + 8, 7);
  for (int i = 0; i < 3; ++i) g.values[i] = int16_t(uint16_t(b[15 + 2 * i] | (b[16 + 2 * i] << 8)));
  return g;
}

Handle BytesHandle(const std::vector<uint8_t>& b) {
  Handle h = nullptr;
  if (PtrToHand(b.data(), &h, Size(b.size())) != noErr) return nullptr;
  return h;
}

// A record no resource file took (none is open to take it) is still ours to free.
void DisposeUnlessAdded(Handle h) {
  // HomeResFile answers -1 for a handle that belongs to no resource file. One that was added is
  // owned by its file and must not be disposed here.
  if (h && HomeResFile(h) == -1) DisposeHandle(h);
}

bool Inch() { return PartUnitsInches(); }

}  // namespace

// The whole set is replaced: to change one hook, start from GetSolidStartupHooks, or the others
// fall back to null.
void SetSolidStartupHooks(const SolidStartupHooks& hooks) { gHooks = hooks; }
const SolidStartupHooks& GetSolidStartupHooks() { return gHooks; }

// ---- Alerts and error texts ----------------------------------------------------------------

void SolidAlert(const char* text) {
  // A running script gets its messages in the error file, so no alert waits for a click.
  if (IsScript()) {
    WriteToScriptErrFile(text ? text : "");
    return;
  }
  OK_Alert(text ? text : "", "", "");
}

void ReportSolidError(int number) {
  if (number == 0) return;
  char text[256];
  SolidAlert(SolidErrorString(number, text));
}

// The caller provides 256 bytes and gets the same pointer back. A number of -1 compares as
// 4294967295, is reported, and then reads as the last entry.
char* SolidErrorString(int number, char* buffer) {
  // Compared unsigned: a negative number counts as too large.
  if (uint32_t(number) > uint32_t(EBi_Error_)) {
    // Sent as literal text without a lookup, so reporting a bad number cannot lead back into this
    // function.
    SolidAlert("SolidErrorString: (errnumber < 0) || (errnumber > EBi_Error_)");
    number = EBi_Error_;
  }
  getlocalresstr(buffer, kErrorList, int16_t(number));
  return buffer;
}

// Looks up the last error entry: when even that one has text, the list is taken to be present and
// long enough.
void CheckSolidErrorStrings() {
  char text[256];
  getlocalresstr(text, kErrorList, EBi_Error_);
  if (text[0] == 0)
    SolidAlert("*** WARNING! WARNING!! WARNING!!! *** Solid Error String Resource Check Failed");
}

void CheckSolidProgressStrings() {
  char text[256];
  getlocalresstr(text, kProgressList, 13);
  if (text[0] == 0)
    SolidAlert("*** WARNING! WARNING!! WARNING!!! *** Solid Progress Resource String Check Failed");
}

// ---- Hooks ------------------------------------------------------------------------------------

void SolidSpinCursorHook() {
  const uint32_t now = Ticks();
  gLastSpinTick = now;
  // The signed difference keeps working when the 32-bit tick counter wraps. After a spin at tick
  // 100 the next one comes at tick 121 at the earliest, however often the modeller calls.
  if (int32_t(now - gNextSpinTick) <= 0) return;
  gNextSpinTick = now + 20;
  if (gHooks.spinCursor) gHooks.spinCursor(32);
  else SpinCursor(32);
}

// Returns 1 to ask the modeller to stop. The abort check runs at most once in 20 ticks; calls in
// between answer 0 without looking.
int SolidInterruptHook() {
  if (!gPollEnabled) return 0;
  const uint32_t now = Ticks();
  if (now < gNextPollTick) return 0;
  gNextPollTick = now + 20;
  const bool stop = gHooks.checkUserAbort ? gHooks.checkUserAbort(0) : CheckUserAbort(0);
  return stop ? 1 : 0;
}

void SetSolidStopPolling(bool enabled) { gPollEnabled = enabled ? 1 : 0; }

// Entering saves the current folder and changes to the schema or system folder; leaving (enter 0)
// goes back to the saved one. Each entering call therefore needs its leaving call.
void SolidSetPathHook(int schema, int enter) {
  if (enter == 0) {
    SetVol(nullptr, gSavedVol);
    return;
  }
  // One saved folder: a second entering call before the leaving one replaces it.
  GetVol(nullptr, &gSavedVol);
  // The resource folder is made current just to learn its path through GetVol. If the path cannot
  // be had, that folder stays current until the leaving call.
  SetResFolderVol(false);
  int16_t res = 0;
  GetVol(nullptr, &res);
  char path[kZmkPathMax];
  if (zmk_getWDPath(res, path, sizeof path) != noErr) return;
  if (schema != 0) {
    // Trailing slashes go first, so "/a/b//" gives "/a/b/schema".
    std::string folder(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += "/schema";
    if (!OSKSetCurrentDirectory(folder.c_str()))
      KvLogInfo("the modeller's schema folder %s cannot be made current", folder.c_str());
  } else {
    SetVol(nullptr, GetSystemSubfolderVol());
  }
}

// ---- Facet tolerances -------------------------------------------------------------------------

double GetDefaultFacetTolerance(double* out) {
  // Without an argument this call reads the default; with one, as in SetDefaultFacetTolerance, it
  // sets it.
  const double m = BiFacetToleranceDefault();
  if (out) *out = m * ModellerFromFactor();
  return m;
}

void SetDefaultFacetTolerance(double partUnits) {
  try {
    BiFacetToleranceDefault(partUnits * ModellerToFactor());
  } catch (const CUtX&) {
    // The modeller refused the value: the old default stays.
  }
}

double GetBodyFacetTolerance(CBiId body, double* out) {
  const double m = BiFacetTolerance(body);
  if (out) *out = m * ModellerFromFactor();
  return m;
}

void SetBodyFacetTolerance(CBiId body, double partUnits) {
  double now = 0;
  GetBodyFacetTolerance(body, &now);
  // Compared in part units: a difference within xAccuracy leaves the body's tessellation and its
  // display alone.
  if (SameTolerance(now, partUnits)) return;
  // A nonzero result is a refusal: the old tolerance stands, so the display stays valid.
  if (BiFacetTolerance(body, partUnits * ModellerToFactor()) != 0) return;
  if (const auto& v = GetSolidViewHooks(); v.invalidateBodyDisplay) v.invalidateBodyDisplay(body);
}

// Brings one solid back to the modeller's default tolerance and redraws it. An unknown solid, or
// one already within xAccuracy of the default, is left untouched.
void ResetSolidFacetTolerance(int32_t solid) {
  SolidRec rec;
  if (!GetSolidRec(rec, solid)) return;
  const CBiId body(rec.bodyId);
  double current = 0, wanted = 0;
  GetBodyFacetTolerance(body, &current);
  // The returned metres go straight to the modeller below, while the part-unit value serves for
  // the comparison, so nothing is converted back and forth.
  const double metres = GetDefaultFacetTolerance(&wanted);
  if (SameTolerance(current, wanted)) return;
  // The old tessellation still covers what shows: its box goes first.
  InvalBodyBox(body, rec.cs);
  if (BiFacetTolerance(body, metres) != 0) return;
  if (const auto& v = GetSolidViewHooks(); v.invalidateBodyDisplay) v.invalidateBodyDisplay(body);
  // The new tessellation may reach beyond the old box, so the box is invalidated a second time.
  InvalBodyBox(body, rec.cs);
  ClearSolidPicture(solid);
}

bool SolidFacesOnlyWhereEdgesFail() { return gFacesOnlyWhereEdgesFail; }

// ---- Start-up -----------------------------------------------------------------------------------

void FollowProgramSilence() {
  SetSilentListener([](int32_t silent) {
    BiErrorSilent(silent);
    BiProgressSilent(silent);
  });
  BiErrorSilent(qvi_GetSilent());
  BiProgressSilent(qvi_GetSilent());
}

void InitSolids() {
  if (!IsModellerLoaded()) return;
  Rect port{0, 0, 0, 0};
  // Buffers are made only when both hooks are set and the main window reports a port rectangle.
  if (gHooks.allocRasterBuffers && gHooks.mainPortRect && gHooks.mainPortRect(&port))
    gHooks.allocRasterBuffers(port);
  CheckSolidErrorStrings();
  CheckSolidProgressStrings();
  // The hooks are in place before BiMemoryInit, so whatever it reports through them already
  // reaches the user.
  BiHookErrorSet(ReportSolidError);
  BiHookAlertSet(SolidAlert);
  BiHookSpinCursorSet(SolidSpinCursorHook);
  BiHookSetPathSet(SolidSetPathHook);
  BiHookInterruptSet(SolidInterruptHook);
  BiMemoryInit();
  gPrefs = LoadGraphicsPrefs();
  // Must follow the loading of gPrefs, whose accuracy is in part units; the setter converts it. A
  // value the modeller refuses leaves its own default.
  SetDefaultFacetTolerance(gPrefs.facetAccuracy);
  SetSplineTolerances();
  gFacesOnlyWhereEdgesFail = gPrefs.flags[0] != 0;
  if (gHooks.openSolidPicturePort) gHooks.openSolidPicturePort();
  SetFacetAccuracyLimits();
}

// Picks 0.0001 to 0.1 for inch parts and 0.001 to 3 for metric ones, stores the range and then
// tells the preferences hook. The return value is the minimum.
double SetFacetAccuracyLimits() {
  if (PartUnitsInches()) SetFacetSliderRange(0.0001, 0.1);
  else SetFacetSliderRange(0.001, 3);
  if (gHooks.setFacetAccuracyLimits) gHooks.setFacetAccuracyLimits(gSliderLow, gSliderHigh);
  return gSliderLow;
}

// Just the accuracy depends on the units; flags and values keep the initialisers of the struct,
// such as 32 spline segments.
GraphicsPrefs DefaultGraphicsPrefs(bool inch) {
  GraphicsPrefs g;
  g.facetAccuracy = inch ? 0.01 : 0.25;
  return g;
}

// Always yields usable preferences: the stored record when its size is right, else the defaults,
// which are also written back where possible. Reading can thus add or change a resource in the
// user defaults.
GraphicsPrefs LoadGraphicsPrefs() {
  const bool inch = Inch();
  const GraphicsPrefs fallback = DefaultGraphicsPrefs(inch);
  const ResType type = DefaultsResType(FourCC("EngV"), FourCC("MetV"));
  Handle h = GetUserDefaultsRes(type, kGraphicsPrefsId);
  if (!h || !*h) {
    if (Handle n = BytesHandle(EncodePrefs(fallback))) {
      AddUserDefaultsResCk(n, type, kGraphicsPrefsId, "Graphics Prefs");
      DisposeUnlessAdded(n);
    }
    // The defaults are returned whether or not the new record could be added.
    return fallback;
  }
  if (size_t(GetHandleSize(h)) != sizeof(GraphicsPrefs)) {
    // A record of another size is not read at all: the defaults take its place.
    KvLogInfo("the graphics preferences record has the wrong size: it is replaced by its defaults");
    const std::vector<uint8_t> bytes = EncodePrefs(fallback);
    SetHandleSize(h, int32_t(bytes.size()));
    // Resizing can fail, and copying into a block that stayed smaller would run past its end. *h
    // is read again afterwards because resizing may move the block.
    if (MemError() == noErr && size_t(GetHandleSize(h)) == bytes.size()) {
      std::memcpy(*h, bytes.data(), bytes.size());
      ChangedResource(h);
    }
    return fallback;
  }
  // A bad accuracy is corrected in the returned copy and not in the record. Flags and values are
  // passed on as stored.
  GraphicsPrefs g = DecodePrefs(reinterpret_cast<const uint8_t*>(*h));
  if (!(g.facetAccuracy > 0) || !std::isfinite(g.facetAccuracy))
    g.facetAccuracy = fallback.facetAccuracy;
  return g;
}

const GraphicsPrefs& CurrentGraphicsPrefs() { return gPrefs; }

void InitGraphicsPrefs() {
  gFacesOnlyWhereEdgesFail = true;
  ReapplyGraphicsPrefs();
}

void ReapplyGraphicsPrefs() {
  // The settings files may not be open yet: then the defaults of the units, quietly.
  gPrefs = refnums.userDefaultsRefNum > 0 ? LoadGraphicsPrefs() : DefaultGraphicsPrefs(Inch());
  SetExtraOffscreenSwitch(true);  // on whatever offset 9 holds: the user's choice stays stored
  // flags[i] sits at record offset 8 + i, so this is offset 10.
  SetSmoothShade(gPrefs.flags[2] != 0);
  SetToolClipSwitch(gPrefs.flags[3] != 0);
  // Each of the two simulation setters calls the hook with both values, so its owner is told twice
  // and the first time still sees the old second switch.
  SetFirstSimSwitch(gPrefs.flags[4] != 0);
  SetSecondSimSwitchInverse(gPrefs.flags[5] == 0);
}

std::vector<uint8_t> EncodeGraphicsPrefs(const GraphicsPrefs& prefs) { return EncodePrefs(prefs); }
GraphicsPrefs DecodeGraphicsPrefs(const uint8_t* bytes) { return DecodePrefs(bytes); }

Handle GraphicsPrefsRecord() {
  if (refnums.userDefaultsRefNum < 1) return nullptr;
  CResFileSaver keep(true);
  LoadGraphicsPrefs();  // makes a missing record, mends one of another size
  Handle h = GetUserDefaultsRes(DefaultsResType(FourCC("EngV"), FourCC("MetV")), kGraphicsPrefsId);
  // Checked again because making or mending the record can fail. Callers rely on this to write up
  // to 21 bytes without a check of their own.
  if (!h || !*h || size_t(GetHandleSize(h)) != sizeof(GraphicsPrefs)) return nullptr;
  return h;
}

void StoreGraphicsPrefs(const GraphicsPrefs& prefs) {
  // The program's copy changes first, so the new settings hold for this run even when there is no
  // record.
  gPrefs = prefs;
  Handle h = GraphicsPrefsRecord();
  if (!h) return;
  const std::vector<uint8_t> bytes = EncodePrefs(prefs);
  std::memcpy(*h, bytes.data(), bytes.size());
  DeferChangedResource('f', h);
}

int32_t GetSplineSegments() {
  // Without the user defaults file there is no record to read or make: the default, quietly.
  if (refnums.userDefaultsRefNum < 1) return GraphicsPrefs{}.values[0];
  // Read from the record on each call, not from gPrefs, and a missing record is made on the way.
  return LoadGraphicsPrefs().values[0];
}

namespace {
const ResType kFacA = FourCC("FacA");

// The part's value: 0 for a missing or short record (unset).
double PartFacetValue(Handle h) {
  // A longer record is accepted, but just its first 8 bytes count.
  if (!h || !*h || GetHandleSize(h) < 8) return 0;
  const double v = GetLEDouble(reinterpret_cast<const uint8_t*>(*h));
  return std::isfinite(v) ? v : 0;
}

// The accuracy into the graphics record, its mark deferred; false when there is no record.
bool PutRecordAccuracy(double accuracy) {
  Handle rec = GraphicsPrefsRecord();
  // The program's copy takes the accuracy even when no record exists.
  gPrefs.facetAccuracy = accuracy;
  if (!rec) return false;
  // The accuracy is the first field, so these 8 bytes leave the flags and values behind them as
  // they were.
  PutLEDouble(reinterpret_cast<uint8_t*>(*rec), accuracy);
  DeferChangedResource('f', rec);
  return true;
}
}  // namespace

void LoadPartFacetAccy() {
  if (!rPart.open || !IsModellerLoaded()) return;
  CResFileSaver keep(true);
  const GraphicsPrefs prefs = LoadGraphicsPrefs();
  if (!GraphicsPrefsRecord()) OK_Alert("LoadPartFacetAccy:", " Why is hrGraphicsPref NULL?", "");
  Handle h = GetDocRes(kFacA, 0, true);
  if (!h) {
    std::vector<uint8_t> b(8);
    PutLEDouble(b.data(), prefs.facetAccuracy);
    // Given to the modeller before the part's record is made, so the tolerance holds even if the
    // handle cannot be allocated.
    SetDefaultFacetTolerance(prefs.facetAccuracy);
    if (Handle n = BytesHandle(b)) {
      AddDocResCk(n, kFacA, 0, "Facet Accy");
      DisposeUnlessAdded(n);
    }
    return;
  }
  const double accuracy = PartFacetValue(h);
  // A stored value that is not above 0 is unset: it is neither applied nor replaced.
  if (!(accuracy > 0)) return;
  // The result is not looked at: a missing record has already been reported above.
  PutRecordAccuracy(accuracy);
  if (gSwitchHooks.showFacetAccuracy) gSwitchHooks.showFacetAccuracy(accuracy);
  SetDefaultFacetTolerance(accuracy);
}

void ChangePartFacetAccy(double accuracy) {
  if (!rPart.open) return;
  CResFileSaver keep(true);
  Handle h = GetDocRes(kFacA, 0, true);
  if (!h) {
    OK_Alert("ChangePartFacetAccy:", " Why is hdPartFacetAccy still NULL?", "");
    return;
  }
  // An unset part value stays unset, and the graphics preferences are then left alone too.
  if (!(PartFacetValue(h) > 0)) return;
  PutLEDouble(reinterpret_cast<uint8_t*>(*h), accuracy);
  // The part's record is marked as changed at once, the preferences record through the deferred
  // slot. The modeller's default tolerance is not touched here.
  ChangedResource(h);
  if (!PutRecordAccuracy(accuracy))
    OK_Alert("ChangePartFacetAccy:", " Why is hrGarphicsPref NULL?", "");
}

void SetFacetSliderRange(double low, double high) {
  gSliderLow = low;
  gSliderHigh = high;
}
// Uses the fixed limits of the units, not the slider range. In a metric part 5 becomes 3 and gives
// true, while 0.25 stays and gives false.
bool ClampFacetAccuracy(double* value) {
  if (!value) return false;
  const bool inch = PartUnitsInches();
  const double low = inch ? 0.0001 : 0.001, high = inch ? 0.1 : 3.0;
  const double was = *value;
  // Written as a negated test so that a value that is not a number lands on the minimum as well.
  // The closing comparison then also reports it as changed.
  if (!(was >= low)) *value = low;
  else if (was > high) *value = high;
  return !(*value == was);
}

void GetFacetSliderRange(double* low, double* high) {
  if (low) *low = gSliderLow;
  if (high) *high = gSliderHigh;
}

void SetExtraOffscreenSwitch(bool on) {
  // Stored before the hook runs, so an owner that calls the getter from the hook sees the new
  // value.
  gExtraOffscreen = on;
  if (gSwitchHooks.extraOffscreenChanged) gSwitchHooks.extraOffscreenChanged(on);
}
bool GetExtraOffscreenSwitch() { return gExtraOffscreen; }
// No hook goes with this switch: drawing code has to ask GetSmoothShade.
void SetSmoothShade(bool on) { gSmoothShade = on; }
bool GetSmoothShade() { return gSmoothShade; }
void SetToolClipSwitch(bool on) {
  gToolClip = on;
  if (gSwitchHooks.toolClipChanged) gSwitchHooks.toolClipChanged(on);
}
bool GetToolClipSwitch() { return gToolClip; }
void SetFirstSimSwitch(bool on) {
  gFirstSim = on;
  TellSimSwitches();
}
bool GetFirstSimSwitch() { return gFirstSim; }
void SetSecondSimSwitchInverse(bool on) {
  gSecondSimInverse = on;
  TellSimSwitches();
}
bool GetSecondSimSwitchInverse() { return gSecondSimInverse; }
// Sets the same flag that SolidFacesOnlyWhereEdgesFail returns.
void SetRadioPairSwitch(bool on) { gFacesOnlyWhereEdgesFail = on; }
bool GetRadioPairSwitch() { return gFacesOnlyWhereEdgesFail; }

// Installing hooks does not replay the current switch values; a new owner reads them through the
// getters.
void SetGraphicsSwitchHooks(const GraphicsSwitchHooks& hooks) { gSwitchHooks = hooks; }
const GraphicsSwitchHooks& GetGraphicsSwitchHooks() { return gSwitchHooks; }

void InstallModellerStartup() {
  RegisterPartFlowStep("LoadPartFacetAccy", [] {
    // The range follows the units of the part just opened.
    SetFacetAccuracyLimits();
    LoadPartFacetAccy();
    return true;
  });
}
