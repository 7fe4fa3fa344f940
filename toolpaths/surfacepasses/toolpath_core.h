#pragma once
// The host side of the surfacing engine module "ToolpathCore.so": loading it from the program
// folder at start-up, its entry table, the loaded flag, the face cuts call and unloading at
// shutdown.
//
// The host never calls an entry the module lacks: a cut call without its entry answers "no
// cuts", a missing side check asks for both sides, a missing release entry frees nothing of the
// module's. Unloading clears the table with the library, so a tessellation released afterwards
// does not call into a library that is gone; the loaded flag stays as it was.
#include <cstdint>
#include <string>

#include "toolpaths/surfacepasses/toolpath_core_api.h"

inline constexpr char kToolpathCoreModuleName[] = "ToolpathCore.so";

// LoadToolpathCore, its result stored with SetToolpathCoreLoaded; the result.
bool StartToolpathCore();
// Loads "ToolpathCore.so" of the program folder and resolves the fourteen entries by name in
// table order (each null when missing). False at once when the library does not load. With a
// library already loaded, true without loading it again.
bool LoadToolpathCore();
bool LoadToolpathCoreIn(const std::string& folder);
void SetToolpathCoreLoaded(bool loaded);
// The loaded flag itself (IsToolpathCoreLoaded of solidsupport/surface_services.h answers
// through the info setters' hook, which InstallToolpathCoreHooks points here).
bool ToolpathCoreLoadedFlag();
// Frees the library when the flag is set and a library is held; the table is cleared with it.
void UnloadToolpathCore();
const ToolpathCoreEntries& ToolpathCoreTable();

// Points the document's hooks at the host (the loaded flag and the module's version text) and
// the run's tessellation sets at the module's two release entries.
void InstallToolpathCoreHooks();
// The module's version text (VS_GetVersion (0)); empty when the module is not loaded or has no
// such entry.
std::string ToolpathCoreVersion();

// Sets the side flags of the request and asks the module for the cuts of one face: the
// module's status unchanged; -5265 (and a log line) when the module lacks the entry asked for.
// counts and cuts are one place each for one plane, planeCount places for a batch.
// With a range (lo, hi) of u that the caller clips every plane's cuts to afterwards, the module's
// ranged entry is asked where it has one: it leaves out only cuts that the clip drops, and the
// rest are the whole line's, so the clipped list is the same; a short link across a wide face
// then costs its own length, not the face's. A range with a bound that is not finite, a module
// without the entry, or ranged asks turned off: the whole line.
int16_t GetFaceCuts(VSCutRequest& request, SBiTesselEntry* tessel, bool ball, int32_t faceFlag,
                    int32_t* counts, VSCut** cuts, const double* range = nullptr);
// Ranged asks are on unless turned off (to check that both ways give the same cuts).
void SetRangedFaceCuts(bool on);
bool RangedFaceCuts();

// The release of one face tessellation: the module's tube data, its offset surfaces, then the
// modeller's chain; the pointer is cleared. Nothing for a null pointer.
void ReleaseFaceTessellation(SBiTesselEntry*& tessel);
