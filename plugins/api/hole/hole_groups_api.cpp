// The collection side of the hole features for plug-ins: counting, listing and finding holes,
// deleting and swapping them, selecting them, the hole groups, the part's hole data block, and
// the forwarders to the hole recognition module.
#include "plugins/api/hole/hole_groups_api.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/geowindow/hole_drawing.h"
#include "document/part_file.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "plugins/api/hole/hole_data_api.h"
#include "plugins/api/qv_plugin.h"
#include "pathdata/elements/feature.h"
#include "solids/profiles/profiler_state.h"
#include "plugins/internal/qvi.h"
#include "platform/oswin/oswin.h"
#include "toolpaths/holes/hole_block.h"
#include "toolpaths/holes/hole_levels.h"
#include "toolpaths/holes/hole_module.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

// The parameter a whole hole feature carries in the geometry selection list.
constexpr double kWholeHoleParam = 3.4e38;
// Forward answers this both when the module does not load and when it loads without the entry
// asked for, so a caller cannot tell the two apart.
constexpr int32_t kNoModule = -22;

// Hole 0 is refused here even during an import, unlike in IsHoleNumberValid. A freed slot passes,
// so code that needs a live hole must ask HoleExists as well.
bool InTable(int32_t hole) { return hole >= 1 && hole <= HoleCount(); }

// The size is checked before anything is copied, so a list is written whole or not at all: three
// holes with a capacity of 2 give -1 and leave the buffer untouched. A null buffer passes only
// with an empty list.
int32_t CopyList(const std::vector<int32_t>& list, int32_t* out, int32_t capacity) {
  if (capacity < int32_t(list.size()) || (!out && !list.empty())) return -1;
  std::copy(list.begin(), list.end(), out);
  return 0;
}

// Takes the hole out of the geometry selection, without telling anyone, and clears its flag.
bool Deselect(int32_t hole) {
  // The answer is true only for a hole that was selected, which lets qv_DeleteHoleFeatureBySolid
  // count how many selections it has really undone.
  HoleFeatureRec* r = GetHoleRec(hole);
  if (!r || !r->selected) return false;
  GetGeoSelectList().Remove(GeoRef{hole, kGeoHole}, false);
  SetHoleSelectedNo(hole, false);
  return true;
}

// The cast is unchecked: the Proc type spelled out at each call must match the module's function
// exactly in parameters and result, and the compiler cannot warn when it does not.
template <class Proc>
Proc Entry(const char* name) {
  return reinterpret_cast<Proc>(BoreFinderEntry(name));
}

// Calls a module entry, or answers that there is none.
template <class Proc, class... Args>
int32_t Forward(const char* name, Args... args) {
  // The module has to be loaded before an entry can be looked up by name.
  if (!LoadBoreFinder()) return kNoModule;
  Proc proc = Entry<Proc>(name);
  return proc ? proc(args...) : kNoModule;
}

// Drawing goes into the main window, clipped to its client area, while the geometry window is in
// neither of the two display modes that own the drawing.
bool PrepareHoleDrawing(int32_t rect[4]) {
  // Both values start at 1, so a query that answers 0 without writing its value still counts as a
  // mode that owns the drawing.
  int32_t flag = 1, keys = 1;
  if (qv_GetDisplayInfoI(1, &flag) != 0 || flag != 0 || qv_GetDisplayInfoI(2, &keys) != 0 || keys != 0)
    return false;
  if (!qv_GetAppWindowHandle()) return false;
  HWND main = OSKGetMainWin();
  RECT client{};
  if (!main || !GetClientRect(main, &client)) return false;
  // GetClientRect reports client coordinates, so left and top are 0 and right and bottom are the
  // width and height of the window's client area.
  rect[0] = int32_t(client.left);
  rect[1] = int32_t(client.top);
  rect[2] = int32_t(client.right);
  rect[3] = int32_t(client.bottom);
  // Switched on last, when every check has passed, so a false answer leaves the setting alone.
  // After true the caller must switch it off again with qv_SetGlobalDrawSync(0).
  qv_SetGlobalDrawSync(1);
  return true;
}

}  // namespace

int32_t ReloadBoreInfoThroughModule(int32_t which) { return qv_HFReloadBoreInfo(which); }
int32_t CheckPartThroughModule(int32_t a, int32_t b, int32_t* counter1, int32_t* faults,
                               int32_t* counter2, char* message) {
  return qv_HFCheckPart(a, b, counter1, faults, counter2, message);
}

int32_t SwapHoleFeatureRecords(int32_t hole1, int32_t hole2) {
  // Both numbers are checked before either record is touched, so a refused swap changes nothing.
  if (!InTable(hole1) || !InTable(hole2)) return -1;
  // Everything in the record changes places, including the owner, the faces, the segments and the
  // selected flag; only the hole numbers stay where they are.
  std::swap(*GetHoleRec(hole1), *GetHoleRec(hole2));
  return 0;
}

extern "C" {

// ---- Counting, listing and lookups ---------------------------------------------------------------

int32_t qv_NumHoleFeatures(void) { return NumListedHoles(); }
int32_t qv_FirstHoleFeature(void) { return FirstHoleFeature(); }
int32_t qv_LastHoleFeature(void) { return LastHoleFeature(); }
int32_t qv_GetListHoleFeatures(int32_t* holes, int32_t capacity) {
  return CopyList(ListHoleFeatures(), holes, capacity);
}

// Number 0 is settled first because it names the import record, which counts as existing only
// while an import runs.
uint8_t qv_DoesHoleFeatureExist(int32_t hole) {
  if (hole == 0) return HoleImportRunning() ? 1 : 0;
  return HoleExists(hole) ? 1 : 0;
}

// Only holes with owner kind 1 are compared by work group and geometry key. The search runs
// upwards, so the lowest matching number wins, and -1 means none.
int32_t qv_GetHoleNumberFromGeoRef(int32_t workgroup, int32_t geoRef) {
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    // Taking the reference before the HoleExists test is allowed because a freed slot within
    // 1..HoleCount still has its record.
    const HoleFeatureRec& r = *GetHoleRec(h);
    if (HoleExists(h) && r.ownerKind == 1 && r.workgroup == workgroup && r.geoKey == geoRef) return h;
  }
  return -1;
}

// The face id alone does not decide: the hole must also have owner kind 2 and lie on the given
// solid. The lowest matching number wins.
int32_t qv_GetHoleNumberFromFaceRef(int32_t solid, uint64_t face) {
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    const HoleFeatureRec& r = *GetHoleRec(h);
    if (!HoleExists(h) || r.ownerKind != 2 || r.solid != solid) continue;
    for (const HoleFaceRef& f : r.faces)
      if (uint64_t(f.persistentId) == face) return h;
  }
  return -1;
}

// The hole number is packed in steps of 20 with the kind in the remainder: hole 3 becomes 60 +
// kGeoHole, and dividing by 20 gives 3 again. This needs kGeoHole to stay within 0 to 19.
int32_t qv_HFFeatureIDToGeoRef(int32_t hole) { return hole * 20 + kGeoHole; }
// The remainder is dropped without a look at the kind, so the caller must already know that the
// reference names a hole.
int32_t qv_HFGeoRefToFeatureID(int32_t geoRef) { return geoRef / 20; }

int32_t qv_HFGetFirstSelDrillFeature(int32_t* index) {
  GeoRef r;
  if (!FirstSelectedDrillable(&r)) return -1;
  if (index) *index = r.slot;
  return 0;
}

// ---- Deleting, swapping and re-pointing ----------------------------------------------------------

int32_t qv_DeleteHoleFeature(int32_t hole) {
  // Only the range is checked, so deleting a slot that is already free answers 0 too.
  if (!InTable(hole)) return -1;
  // A freed slot must not stay in the selection: the next new hole would take it over.
  Deselect(hole);
  MarkHoleDeleted(hole);
  return 0;
}

int32_t qv_DeleteAllHoleFeatures(void) {
  // The selection entries go before the reset, while the records can still tell which holes are
  // selected.
  for (int32_t h = 1; h <= HoleCount(); ++h)
    if (GetHoleRec(h)->selected) GetGeoSelectList().Remove(GeoRef{h, kGeoHole}, false);
  ResetHoleTables();
  return 0;
}

int32_t qv_DeleteHoleFeatureBySolid(int32_t solid, int32_t reload) {
  // The result is a count of deleted holes, so a solid number of 0 or below is not an error but
  // simply deletes none.
  if (solid <= 0) return 0;
  int32_t deleted = 0, deselected = 0;
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    const HoleFeatureRec& r = *GetHoleRec(h);
    if (!HoleExists(h) || r.ownerKind != 2 || r.solid != solid) continue;
    // Deselect tells nobody, so the processes are updated once after the loop and not for each
    // hole.
    if (Deselect(h)) ++deselected;
    MarkHoleDeleted(h);
    ++deleted;
  }
  // Flags that arrive as int32_t are cut to their low byte here and in the functions below: 1 and
  // 255 mean on, while 256 becomes 0 and means off. The reload's own answer is dropped, so a
  // missing module does not disturb the count.
  if (deleted > 0 && uint8_t(reload) != 0) qv_HFReloadBoreInfo(-1);
  if (deselected > 0) qv_UpdateProcessesFromSelection();
  return deleted;
}

int32_t qv_SwapHoleFeatures(int32_t hole1, int32_t hole2) { return SwapHoleFeatureRecords(hole1, hole2); }

int32_t qv_ReplaceHoleSolidReferences(int32_t oldSolid, int32_t newSolid) {
  // Equal numbers are refused with -1, whereas an old solid that no hole refers to is fine and
  // gives 0.
  if (oldSolid == newSolid) return -1;
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    HoleFeatureRec& r = *GetHoleRec(h);
    // The solid number counts only for owner kind 2, so records of other owners keep theirs even
    // if the value happens to be equal.
    if (HoleExists(h) && r.ownerKind == 2 && r.solid == oldSolid) r.solid = newSolid;
  }
  return 0;
}

// ---- Selection -----------------------------------------------------------------------------------

int32_t qv_SelectHoleFeature(int32_t hole, int32_t notify) {
  if (!InTable(hole)) return -1;
  // A freed slot is passed over with 0; -1 is kept for numbers outside the table.
  if (!HoleExists(hole)) return 0;
  // The selection is held twice, as a flag in the record and as an entry in the geometry selection
  // list, and both must be changed together because Deselect trusts the flag alone.
  SetHoleSelectedNo(hole, true);
  // Only a notify of exactly 1 tells the others; unlike the low-byte flags, a value of 2 selects
  // silently.
  GetGeoSelectList().AddWithParam(GeoRef{hole, kGeoHole}, kWholeHoleParam, notify == 1);
  return 0;
}

int32_t qv_DeselectHoleFeature(int32_t hole, int32_t notify) {
  if (!InTable(hole)) return -1;
  if (!HoleExists(hole)) return 0;
  SetHoleSelectedNo(hole, false);
  GetGeoSelectList().Remove(GeoRef{hole, kGeoHole}, notify == 1);
  return 0;
}

// This sets the record's flag alone and leaves the geometry selection list as it is;
// qv_SelectHoleFeature and qv_DeselectHoleFeature change both.
int32_t qv_SetHoleFeatureSelected(int32_t hole, int32_t selected) {
  if (!InTable(hole)) return -1;
  if (HoleExists(hole)) SetHoleSelectedNo(hole, uint8_t(selected) != 0);
  return 0;
}

int32_t qv_SelectAllHoleFeatures(void) { return SelectAllHoles(); }
int32_t qv_DeselectAllHoleFeatures(void) { return DeselectAllHoles(); }

int32_t qv_ToggleAllHoleFeatures(void) {
  if (HoleCount() <= 0) return -1;
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    // Each hole is turned over by its own flag, so a mixed selection becomes its complement. These
    // calls take the packed reference number, not a GeoRef.
    if (GetHoleRec(h)->selected)
      qv_RemoveGeoSel(qv_HFFeatureIDToGeoRef(h), 0);
    else
      qv_AddGeoSel(qv_HFFeatureIDToGeoRef(h), 0);
  }
  return 0;
}

int32_t qv_NumSelectedHoleFeatures(void) { return NumSelectedHoles(); }
int32_t qv_FirstSelectedHoleFeature(void) { return FirstSelectedHole(); }
int32_t qv_GetListSelectedHoleFeatures(int32_t* holes, int32_t capacity) {
  return CopyList(ListSelectedHoleFeatures(), holes, capacity);
}

// ---- Visibility ----------------------------------------------------------------------------------

uint8_t qv_IsHoleFeatureVisible(int32_t hole) { return IsHoleVisible(hole) ? 1 : 0; }
int32_t qv_NumVisibleHoleFeatures(void) { return NumVisibleHoles(); }
int32_t qv_GetListVisibleHoleFeatures(int32_t* holes, int32_t capacity) {
  return CopyList(ListVisibleHoleFeatures(), holes, capacity);
}

int32_t qv_DrawOneHoleFeature(int32_t hole) {
  int32_t rect[4];
  if (!PrepareHoleDrawing(rect)) return -1;
  DrawHoleFeature(hole, rect);
  // Ends what PrepareHoleDrawing switched on; its failure path above needs no such call.
  qv_SetGlobalDrawSync(0);
  return 0;
}

int32_t qv_DrawAllHoleFeatures(void) {
  const std::vector<int32_t> visible = ListVisibleHoleFeatures();
  // With nothing visible the answer is 0 before the display is even asked, so an empty part is no
  // error while drawing is not possible.
  if (visible.empty()) return 0;
  int32_t rect[4];
  if (!PrepareHoleDrawing(rect)) return -1;
  for (int32_t hole : visible) DrawHoleFeature(hole, rect);
  qv_SetGlobalDrawSync(0);
  return 0;
}

int32_t qv_GetProfilerHole(int32_t index, double* centre, double* radius) {
  const CFeature* hole = nullptr;
  // A null radius is refused as a null centre is, after the part check.
  if (const int32_t r = ProfilerApiGetFeature(true, index, radius ? centre : nullptr, &hole)) return r;
  *radius = hole->u.std_feat.feat_type.acircle.radius;
  return 0;
}

// ---- Groups --------------------------------------------------------------------------------------

int32_t qv_CreateHoleGroup(int32_t* group, const char* name) {
  // The number goes into a local first, so the caller's variable stays untouched on failure, and a
  // null pointer still lets the group be created.
  int32_t n = -1;
  const int32_t code = CreateHoleGroup(name, &n);
  if (code == 0 && group) *group = n;
  return code;
}

int32_t qv_DeleteHoleGroup(int32_t group, int32_t deleteHoles) {
  HoleGroupRec* g = GetHoleGroupRec(group);
  if (!g) return -1;
  // A deleted group keeps its record, so -2 tells it apart from a number that never named a group,
  // which gives -1.
  if (g->deleted) return -2;
  if (uint8_t(deleteHoles) != 0) {
    // The loop runs over a copy so that it does not depend on the group's own list staying
    // unchanged while its holes are deleted.
    const std::vector<int32_t> copy = g->holes;
    for (int32_t h : copy)
      if (InTable(h)) qv_DeleteHoleFeature(h);
  }
  // The holes were already deleted above through qv_DeleteHoleFeature, which also takes them out
  // of the selection, so only the group itself is left to delete.
  return DeleteHoleGroup(group, false);
}

int32_t qv_GetNumHoleGroups(void) { return int32_t(ListHoleGroups().size()); }

// No capacity is passed, so the array must have room for as many numbers as qv_GetNumHoleGroups
// reports. Null is accepted only when there are no groups.
int32_t qv_GetListHoleGroups(int32_t* groups) {
  const std::vector<int32_t> live = ListHoleGroups();
  if (!groups) return live.empty() ? 0 : -1;
  std::copy(live.begin(), live.end(), groups);
  return 0;
}

// The caller's buffer is written only on success and gets the name with its closing zero. No size
// is passed; 64 bytes, the size of the local buffer, are enough.
int32_t qv_GetHoleGroupName(int32_t group, char* name) {
  char buffer[64] = {};
  const int32_t code = GetHoleGroupName(group, buffer);
  if (code == 0 && name) std::memcpy(name, buffer, std::strlen(buffer) + 1);
  return code;
}
int32_t qv_SetHoleGroupName(int32_t group, const char* name) { return SetHoleGroupName(group, name); }

int32_t qv_GetHoleGroupShown(int32_t group, uint8_t* shown) {
  bool on = false;
  const int32_t code = GetHoleGroupShown(group, &on);
  if (code == 0 && shown) *shown = on ? 1 : 0;
  return code;
}
int32_t qv_SetHoleGroupShown(int32_t group, int32_t shown) {
  return SetHoleGroupShown(group, uint8_t(shown) != 0);
}
int32_t qv_GetHoleGroupEye(int32_t group, uint8_t* eye) {
  bool on = false;
  const int32_t code = GetHoleGroupEye(group, &on);
  if (code == 0 && eye) *eye = on ? 1 : 0;
  return code;
}
int32_t qv_SetHoleGroupEye(int32_t group, int32_t eye) { return SetHoleGroupEye(group, uint8_t(eye) != 0); }

int32_t qv_UpdateHoleGroupEyes(void) { return qvi_cbRunHoleFr(1011, 0); }

int32_t qv_AddHolesToGroup(int32_t group, const int32_t* holes, int32_t count) {
  return AddHolesToGroup(group, holes, count);
}
// A single hole goes in as a list of one, so the rules of the list version hold for it too.
int32_t qv_AddHoleToGroup(int32_t group, int32_t hole) { return AddHolesToGroup(group, &hole, 1); }
int32_t qv_RemoveHolesFromGroup(int32_t group, const int32_t* holes, int32_t count) {
  return RemoveHolesFromGroup(group, holes, count);
}
int32_t qv_RemoveHoleFromGroup(int32_t group, int32_t hole) {
  return RemoveHolesFromGroup(group, &hole, 1);
}
int32_t qv_RemoveAllHolesFromGroup(int32_t group) { return ClearHoleGroup(group); }

int32_t qv_GetGroupNumHoles(int32_t group, int32_t* count) {
  int32_t n = 0;
  // Every negative code from the table is flattened to -1, and zero or above counts as success.
  if (GetGroupNumHoles(group, &n) < 0) return -1;
  if (count) *count = n;
  return 0;
}

// No capacity is passed, so the array must have room for the group's whole list; null is accepted
// only for an empty one.
int32_t qv_GetGroupHoleList(int32_t group, int32_t* holes) {
  std::vector<int32_t> list;
  if (GetGroupHoleList(group, list) != 0) return -1;
  if (!holes && !list.empty()) return -1;
  std::copy(list.begin(), list.end(), holes);
  return 0;
}

int32_t qv_GetHoleNumGroups(int32_t hole, int32_t* count, int32_t recalc) {
  int32_t n = 0;
  if (GetHoleNumGroups(hole, &n, uint8_t(recalc) != 0) < 0) return -1;
  if (count) *count = n;
  return 0;
}

int32_t qv_RecalcAllHoleNumGroups(void) {
  RecalcAllHoleNumGroups();
  return 0;
}

// Hole 0 is accepted during an import, since ApiHoleRec then hands out the import record.
int32_t qv_GetHoleFeatureGroups(int32_t hole, int32_t* groups) {
  HoleFeatureRec* r = ApiHoleRec(hole);
  if (!r) return -1;
  const size_t count = r->groups.size();
  size_t written = 0;
  // The groups are searched for the hole in rising order, and the record's own count ends the
  // search: with two groups recorded and the hole found in groups 2 and 5, it stops after 5. The
  // caller's array therefore never receives more than that count.
  for (int32_t g = 1; g <= HoleGroupCount() && written < count; ++g) {
    const HoleGroupRec& rec = *GetHoleGroupRec(g);
    if (!IsHoleGroupLive(g) || std::find(rec.holes.begin(), rec.holes.end(), hole) == rec.holes.end())
      continue;
    if (!groups) return -1;
    groups[written++] = g;
  }
  return 0;
}

// ---- The part's hole data ------------------------------------------------------------------------

int32_t qv_SaveHoleFeaturesToCustomData(void) {
  std::vector<uint8_t> block;
  // When there is no block to store, or its size would not fit the int32_t passed on, the part's
  // entry is cleared so that an older block does not stay behind. The answer is then that of the
  // clearing.
  if (WriteHoleBlock(block) != 0 || block.empty() || block.size() > size_t(INT32_MAX))
    return qv_ClearPartCustomData(kHoleCustomDataName);
  return qv_SetPartCustomData(kHoleCustomDataName, int32_t(block.size()), block.data());
}

int32_t qv_GetHoleFeaturesFromCustomData(void) {
  // The tables are emptied before anything is read, so a part without hole data, or a failed read,
  // does not keep the holes from before.
  ResetHoleTables();
  int32_t size = 0;
  if (qv_GetPartCustomDataSize(kHoleCustomDataName, &size) != 0) return -1;
  // A block of up to 8 bytes counts as no holes and is a success; decoding starts at 9 bytes.
  if (size <= 8) return 0;
  std::vector<uint8_t> block(static_cast<size_t>(size));
  if (qv_GetPartCustomData(kHoleCustomDataName, block.data()) != 0) return -1;
  return HoleTableCodec(block.data(), block.size());
}

// ---- The hole recognition module -----------------------------------------------------------------

int32_t qv_HFLoadGroupInfo(int32_t a, void* info) {
  return Forward<int32_t (*)(int32_t, void*)>("qvhf_LoadGroupInfo", a, info);
}
int32_t qv_HFFreeGroupInfo(void* info) { return Forward<int32_t (*)(void*)>("qvhf_FreeGroupInfo", info); }
int32_t qv_HFGetNumGroups(void* out) { return Forward<int32_t (*)(void*)>("qvhf_GetNumGroups", out); }
int32_t qv_HFGetNumGroup(void* info, void* out) {
  // The module is asked for before the argument is checked, so without it the answer is -22 even
  // for a null info.
  if (!LoadBoreFinder()) return kNoModule;
  if (!info) return -2;
  return Forward<int32_t (*)(void*, void*)>("qvhf_GetNumGroup", info, out);
}
int32_t qv_HFGetGroupNumFeat(void* info, int32_t group, void* out) {
  if (!LoadBoreFinder()) return kNoModule;
  // A null result pointer gets its own code, -3, and is stopped before the module is called.
  if (!out) return -3;
  return Forward<int32_t (*)(void*, int32_t, void*)>("qvhf_GetGroupNumFeat", info, group, out);
}
int32_t qv_HFGetGroupFeatList(void* info, int32_t group, void* out) {
  if (!LoadBoreFinder()) return kNoModule;
  if (!out) return -3;
  return Forward<int32_t (*)(void*, int32_t, void*)>("qvhf_GetGroupFeatList", info, group, out);
}
int32_t qv_HFGetNumFeat(void* out) { return Forward<int32_t (*)(void*)>("qvhf_GetNumFeat", out); }
int32_t qv_HFGetGroupSelected(int32_t group, void* out) {
  return Forward<int32_t (*)(int32_t, void*)>("qvhf_GetGroupSelected", group, out);
}
int32_t qv_HFSetGroupSelected(int32_t group, int32_t on) {
  return Forward<int32_t (*)(int32_t, int32_t)>("qvhf_SetGroupSelected", group, on);
}
int32_t qv_HFGetFeatSelected(int32_t feature, void* out) {
  return Forward<int32_t (*)(int32_t, void*)>("qvhf_GetFeatSelected", feature, out);
}
int32_t qv_HFSetFeatSelected(int32_t feature, int32_t on) {
  return Forward<int32_t (*)(int32_t, int32_t)>("qvhf_SetFeatSelected", feature, on);
}
int32_t qv_HFCreateGroup(void* a, void* b) {
  return Forward<int32_t (*)(void*, void*)>("qvhf_CreateGroup", a, b);
}
int32_t qv_HFReverseHole(int32_t hole) { return Forward<int32_t (*)(int32_t)>("qvhf_ReverseHole", hole); }
int32_t qv_HFCopyPaste(int32_t mode) { return Forward<int32_t (*)(int32_t)>("qvhf_CopyPaste", mode); }
int32_t qv_HFChangeHoleWG(int32_t a, int32_t b, int32_t c, int32_t d) {
  return Forward<int32_t (*)(int32_t, int32_t, int32_t, int32_t)>("qvhf_ChangeHoleWG", a, b, c, d);
}
int32_t qv_HFCheckPart(int32_t a, int32_t b, int32_t* counter1, int32_t* faults, int32_t* counter2,
                       char* message) {
  return Forward<int32_t (*)(int32_t, int32_t, int32_t*, int32_t*, int32_t*, char*)>(
      "qvhf_CheckPart", a, b, counter1, faults, counter2, message);
}
int32_t qv_HFOpenFileCallback(void) {
  // The version is passed as its low 16 bits, unsigned: 65537 arrives as 1, and a negative value
  // arrives as a positive one.
  return Forward<int32_t (*)(int32_t)>("qvhf_OpenFileCallback", int32_t(uint16_t(GetOpenedPartVersion())));
}
int32_t qv_HFReloadBoreInfo(int32_t which) {
  return Forward<int32_t (*)(int32_t)>("qvhf_ReloadBoreInfoCallback", which);
}

}  // extern "C"
