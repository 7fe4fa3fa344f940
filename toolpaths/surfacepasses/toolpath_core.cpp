/*
 * Holds one process-wide record of the loaded engine library and sends face-cut and release calls
 * through the entries found in it. Loading fills the table by name; the callers read it afresh on
 * each call and test the pointer first, so a partly filled or cleared table is a normal state. The
 * loaded flag is kept apart from the library handle: StartToolpathCore stores the load result in
 * it, and both the version text and unloading depend on it. InstallToolpathCoreHooks gives the
 * document and tessellation code functions that look into this same record, so they follow later
 * loads and unloads.
 */
#include "toolpaths/surfacepasses/toolpath_core.h"

#include <cmath>
#include <cstring>

#include "document/op_info_setters.h"
#include "platform/modules.h"
#include "services/folders.h"
#include "services/log.h"
#include "solids/bi/face_tessel.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/solidsupport/surface_services.h"

namespace {

struct ToolpathCoreState {
  ModuleRef library = nullptr;
  // Loading through LoadToolpathCoreIn alone does not change this; SetToolpathCoreLoaded does.
  bool loaded = false;
  ToolpathCoreEntries entries{};
  // The ranged cut entries, beyond the table (null when the module lacks them).
  VS_get_cuts_in_range_Proc cutsInRange = nullptr, bullCutsInRange = nullptr;
  bool ranged = true;
};
ToolpathCoreState gCore;

constexpr const char* kEntryNames[KV_TOOLPATH_CORE_ENTRY_COUNT] = KV_TOOLPATH_CORE_ENTRY_NAMES;

// The table is a run of fourteen pointers in resolving order (static_assert in the records).
void** EntrySlots() { return reinterpret_cast<void**>(&gCore.entries); }

// The run's tessellation sets release what the module hung on a face through the table, so a
// missing entry (or an unloaded library) frees nothing of the module's.
void FreeTubes(SBiTesselEntry* t) {
  if (gCore.entries.HS_FreeTubesFromTessel) gCore.entries.HS_FreeTubesFromTessel(t);
}
void FreeOffsetSurf(SBiTesselEntry* t) {
  if (gCore.entries.HS_FreeOffsetSurf) gCore.entries.HS_FreeOffsetSurf(t);
}

const char* VersionForDocument() {
  // Static so that the returned pointer outlives the call; the next call rewrites the string, so a
  // caller must not keep the pointer across calls.
  static std::string text;
  text = ToolpathCoreVersion();
  return text.c_str();
}

}  // namespace

bool LoadToolpathCoreIn(const std::string& folder) {
  if (gCore.library) return true;  // there is no reload
  gCore.library = LoadModuleIn(folder, kToolpathCoreModuleName);
  if (!gCore.library) return false;
  void** slots = EntrySlots();
  for (int i = 0; i < KV_TOOLPATH_CORE_ENTRY_COUNT; ++i) {
    slots[i] = FindModuleEntry(gCore.library, kEntryNames[i]);
    // A missing entry is only logged and its slot stays null; the load still succeeds.
    if (!slots[i]) KvLogDebug("%s has no entry %s", kToolpathCoreModuleName, kEntryNames[i]);
  }
  gCore.cutsInRange =
      reinterpret_cast<VS_get_cuts_in_range_Proc>(FindModuleEntry(gCore.library, KV_TOOLPATH_CORE_RANGE_ENTRY));
  gCore.bullCutsInRange =
      reinterpret_cast<VS_get_cuts_in_range_Proc>(FindModuleEntry(gCore.library, KV_TOOLPATH_CORE_RANGE_BULL_ENTRY));
  return true;
}

bool LoadToolpathCore() {
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  return LoadToolpathCoreIn(folder);
}

bool StartToolpathCore() {
  const bool loaded = LoadToolpathCore();
  SetToolpathCoreLoaded(loaded);
  return loaded;
}

void SetToolpathCoreLoaded(bool loaded) { gCore.loaded = loaded; }
bool ToolpathCoreLoadedFlag() { return gCore.loaded; }

bool IsToolpathCoreLoaded() {
  const InfoSetterHooks& hooks = GetInfoSetterHooks();
  return hooks.toolpathCoreLoaded ? hooks.toolpathCoreLoaded() : false;
}

void UnloadToolpathCore() {
  if (!gCore.loaded || !gCore.library) return;
  FreeModule(gCore.library);
  gCore.library = nullptr;
  // Every entry pointed into the library: with the table empty, a tessellation released later
  // frees nothing of the module's instead of calling into freed code.
  gCore.entries = ToolpathCoreEntries{};
  gCore.cutsInRange = gCore.bullCutsInRange = nullptr;
}

const ToolpathCoreEntries& ToolpathCoreTable() { return gCore.entries; }

std::string ToolpathCoreVersion() {
  if (!gCore.loaded || !gCore.entries.VS_GetVersion) return {};
  const char* text = gCore.entries.VS_GetVersion(0);
  return text ? std::string(text) : std::string();
}

void InstallToolpathCoreHooks() {
  // Starts from the hooks already installed, so the ones not set here keep their values.
  InfoSetterHooks hooks = GetInfoSetterHooks();
  hooks.toolpathCoreLoaded = ToolpathCoreLoadedFlag;
  hooks.toolpathCoreVersion = VersionForDocument;
  SetInfoSetterHooks(hooks);
  SetTessellationReleaseHooks({FreeTubes, FreeOffsetSurf});
}

void SetRangedFaceCuts(bool on) { gCore.ranged = on; }
bool RangedFaceCuts() { return gCore.ranged; }

int16_t GetFaceCuts(VSCutRequest& request, SBiTesselEntry* tessel, bool ball, int32_t faceFlag,
                    int32_t* counts, VSCut** cuts, const double* range) {
  const ToolpathCoreEntries& e = gCore.entries;
  // A nonzero face flag decides the sides before the cutter form is looked at: first side only.
  if (faceFlag != 0) {
    request.sideA = 1;
    request.sideB = 0;
  } else if (ball) {
    // For a ball cutter the sides come from the module's data entry on the tessellation chain: a
    // non-null side pointer asks for that side, and no entry or no payload asks for both.
    const SBiTesselEntry* data = BiFindTesselEntry(tessel, kBiEntryModuleData);
    const auto* sides = data ? static_cast<const SBiEntryModuleData*>(data->payload) : nullptr;
    if (sides) {
      request.sideA = sides->sideA != nullptr;
      request.sideB = sides->sideB != nullptr;
    } else {
      request.sideA = request.sideB = 1;
    }
  } else {
    // Zeroed first, so that a missing side check and a check that finds neither side both end in
    // asking for both.
    request.sideA = request.sideB = 0;
    if (e.HS_CheckSurfSide) e.HS_CheckSurfSide(0, tessel, &request.sideA, &request.sideB);
    if (request.sideA == 0 && request.sideB == 0) request.sideA = request.sideB = 1;
  }
  // The ranged entry is tried first; when it is null, control falls through to the whole-line call
  // below.
  if (range && gCore.ranged && std::isfinite(range[0]) && std::isfinite(range[1])) {
    if (const VS_get_cuts_in_range_Proc ranged = ball ? gCore.cutsInRange : gCore.bullCutsInRange)
      return ranged(&request, tessel, range, counts, cuts);
  }
  const VS_get_cuts_Proc call = ball ? e.VS_get_cuts : e.VS_get_cuts_bull;
  if (!call) {
    KvLogInfo("%s has no entry %s: no cuts", kToolpathCoreModuleName, ball ? "VS_get_cuts" : "VS_get_cuts_bull");
    return kVSNoCuts;
  }
  return call(&request, tessel, counts, cuts);
}

// The module's two releases take the chain as argument, so they must run before BiFreeTessel frees
// it. Clearing the caller's pointer makes a second call do nothing.
void ReleaseFaceTessellation(SBiTesselEntry*& tessel) {
  if (!tessel) return;
  const ToolpathCoreEntries& e = gCore.entries;
  if (e.HS_FreeTubesFromTessel) e.HS_FreeTubesFromTessel(tessel);
  if (e.HS_FreeOffsetSurf) e.HS_FreeOffsetSurf(tessel);
  BiFreeTessel(tessel);
  tessel = nullptr;
}
