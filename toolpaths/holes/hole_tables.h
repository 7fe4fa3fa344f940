#pragma once
// The part's hole features and hole groups: two process-wide tables numbered from 1 (entry 0 of
// each is a placeholder no query reports). Numbers are stable: a deleted entry keeps its place
// and may be handed out again; only the reload of a stored block renumbers (hole_block.h).
//
// Main thread only. Every operation checks its number first and answers -1 (or false) without
// side effects for a number outside its table or an entry that is not valid.
#include <cstdint>
#include <string>
#include <vector>

struct HoleFaceRef {
  int64_t persistentId = 0;  // the face's persistent id in the modeller (the stored part)
  int32_t handle = 0;        // the face's entity in the running modeller; 0 not yet resolved
};

struct HoleSegment {
  int32_t segKind = 1;  // 1, or 2 threaded
  int32_t segStyle = 1;
  double threadsPerInch = 0;
  double startDiameter = 0;
  double endDiameter = 0;
  double startDepth = 0;
  double endDepth = 0;
};

struct HoleFeatureRec {
  int32_t status = 0;  // 0 new, 1..3 in use, 4 deleted
  bool selected = false;
  int32_t importKind = -1;
  int32_t holeType = -1;
  int32_t ownerKind = 0;  // 1 on a 2-D entity of a workgroup, 2 on a solid
  int32_t solid = -1;
  int32_t geoKey = -1;  // entity index * 20 + entity type (0 point, 2 circle)
  int32_t workgroup = -1;
  int32_t workPiece = -1;
  int32_t csNumber = -1;
  int32_t isInch = 1;
  double startOffset = 0;
  double extraValue = 0;
  double tipAngle = 0;
  double axis[3] = {0, 0, 1};  // out of the hole, from the bottom towards the top
  double topPoint[3] = {0, 0, 0};
  double bottomPoint[3] = {0, 0, 0};
  int32_t bottomType = 0;  // 1, 3 conical; 5 spherical; 2, 4 flat
  std::vector<HoleFaceRef> faces;
  std::vector<HoleSegment> segments;
  int32_t importMark = 0;
  std::vector<int32_t> groups;  // as last recomputed (GetHoleNumGroups)
};

struct HoleGroupRec {
  bool deleted = false;
  bool shown = true;
  bool eye = false;
  char name[64] = {};
  std::vector<int32_t> holes;  // insertion order, duplicates allowed
};

// What the tables reach in the areas above this one: the visibility rules read display toolbar
// items 6 (solids) and 23 (hole features), which display/ fills at start-up (unfilled, both read
// as off); the group refresh turns item 23 on and updates the hole feature tab's eye column; a
// change of the selection of every hole feature at once brings the processes that follow the
// geometry selection up to date. An unfilled action does nothing.
struct HoleDisplayHooks {
  bool (*solidsShown)() = nullptr;
  bool (*holeFeaturesShown)() = nullptr;
  void (*showHoleFeatures)() = nullptr;
  void (*updateGroupEyes)() = nullptr;
  void (*updateProcessesFromSelection)() = nullptr;
};
void SetHoleDisplayHooks(const HoleDisplayHooks& hooks);
const HoleDisplayHooks& GetHoleDisplayHooks();

// ---- The tables ---------------------------------------------------------------------------------

std::vector<HoleFeatureRec>& HoleFeatureTable();  // entry 0 the placeholder (empty: never reset)
std::vector<HoleGroupRec>& HoleGroupTable();
int32_t HoleCount();       // entries - 1
int32_t HoleGroupCount();  // entries - 1
// Both tables hold only their placeholder entry.
void ResetHoleTables();
// A record of a number 1..count, null otherwise.
HoleFeatureRec* GetHoleRec(int32_t hole);
HoleGroupRec* GetHoleGroupRec(int32_t group);

// ---- Tests --------------------------------------------------------------------------------------

bool IsHoleValid(int32_t hole);
bool IsHoleListed(int32_t hole);
bool IsHoleShown(int32_t hole);
bool IsHoleFeatureVisible(int32_t hole);
bool IsHoleGroupValid(int32_t group);
bool DoesHoleFeatureExist(int32_t hole);
bool IsHoleSelected(int32_t hole);
bool HasBottomType2(int32_t hole);

// ---- Hole features ------------------------------------------------------------------------------

// With reuse, the lowest deleted entry among 1..count-1 is handed back unchanged (the caller fills
// it); otherwise, or with none, a new record is appended. The number.
int32_t NewHoleFeature(bool reuse);
void RemoveHoleFeature(int32_t hole);
bool DeleteHoleFeatureNumber(int32_t hole);
int32_t FirstHoleFeature();  // lowest listed, -1 none
int32_t LastHoleFeature();   // highest listed, -1 none
int32_t LastValidHole();     // highest valid, -1 none
int32_t FirstSelectedHole();
std::vector<int32_t> ListHoleFeatures();          // listed
std::vector<int32_t> ListSelectedHoleFeatures();  // selected and valid
std::vector<int32_t> ListVisibleHoleFeatures();
int32_t NumListedHoles();
int32_t NumSelectedHoles();
int32_t NumVisibleHoles();
// -1 outside 1..count; else the flag is stored (and the faces followed) and 0.
int32_t SetHoleSelected(int32_t hole, bool on);
int32_t SelectAllHoles();
int32_t DeselectAllHoles();
void ToggleHoleSelection(int32_t hole);
int32_t ReplaceHoleSolid(int32_t oldSolid, int32_t newSolid);
// Recomputes the bottom point from the segments, the bottom type and the tip angle.
void UpdateHoleBottomPoint(HoleFeatureRec& rec);
// The hole's CS, cached in csNumber (returned unchanged when the lookup fails); the work piece
// likewise.
int32_t GetHoleCS(HoleFeatureRec& rec);
int32_t GetHoleWorkPiece(HoleFeatureRec& rec);
// The XY coordinate system of the hole's work piece, in which the hole's points are handed out;
// coordinate system 1 when the work piece has none or it cannot be reached (the machine's systems
// are not built).
int32_t GetHoleWPXYCS(HoleFeatureRec& rec);
// Copies three doubles from src to dst (which may be the same) and carries them from CS `from`
// to CS `to`: as a direction (rotation only) or as a position. No change when the two are equal.
void ConvertHoleVector(int32_t from, int32_t to, const double src[3], double dst[3], bool isDirection);
// The top and bottom points of a valid hole feature in the XY CS of its work piece, and that
// CS; false when the hole feature is not valid or its own CS is unknown.
bool GetHoleAxisInWPXY(int32_t hole, double top[3], double bottom[3], int32_t* cs);
// Deletes the first valid hole feature on the 2-D entity (point or circle) of the current
// workgroup; every hole feature of a solid for a solid. The hole recognition module is asked to
// reload when one went.
void DeleteEntityHoles(int32_t slot, int32_t type);
// Deletes the valid hole features on the solid (with onlyOrphans, only those none of whose faces
// the solid's body still has), taking a selected one out of the geometry selection; with reload
// the module reloads when one went. The number deleted.
int32_t DeleteSolidHoles(int32_t solid, bool reload = false, bool onlyOrphans = false);

// ---- Hole groups --------------------------------------------------------------------------------

int32_t CreateHoleGroup(const char* name, int32_t* outNumber);
int32_t DeleteHoleGroup(int32_t group, bool deleteHoles);
int32_t AddHolesToGroup(int32_t group, const int32_t* holes, int32_t count);
int32_t RemoveHolesFromGroup(int32_t group, const int32_t* holes, int32_t count);
int32_t ClearHoleGroup(int32_t group);
int32_t GetGroupHoleList(int32_t group, std::vector<int32_t>& out);
int32_t GetGroupNumHoles(int32_t group, int32_t* out);
int32_t GetHoleGroupEye(int32_t group, bool* out);
int32_t GetHoleGroupShown(int32_t group, bool* out);
int32_t GetHoleGroupName(int32_t group, char out[64]);
int32_t SetHoleGroupEye(int32_t group, bool on);
int32_t SetHoleGroupShown(int32_t group, bool on);
int32_t SetHoleGroupName(int32_t group, const char* name);
std::vector<int32_t> ListHoleGroups();
std::vector<int32_t> GroupsOfHole(int32_t hole);
int32_t GetHoleNumGroups(int32_t hole, int32_t* out, bool recompute);
void RecalcAllHoleNumGroups();
// After the process list changed: hole features shown, every hole feature's groups recomputed,
// every group that lists a selected hole feature shown again, the eye column updated.
void RefreshHoleGroupDisplay();

// ---- The names the plug-in interface's hole functions see (one store) -------------------------

inline bool HoleExists(int32_t hole) { return DoesHoleFeatureExist(hole); }
inline bool IsHoleGroupLive(int32_t group) { return IsHoleGroupValid(group); }
inline int32_t NewHoleFeatureSlot(bool reuse) { return NewHoleFeature(reuse); }
inline void MarkHoleDeleted(int32_t hole) { RemoveHoleFeature(hole); }
inline bool DeleteHoleFeatureNo(int32_t hole) { return DeleteHoleFeatureNumber(hole); }
inline bool IsHoleShowable(int32_t hole) { return IsHoleShown(hole); }
inline bool IsHoleVisible(int32_t hole) { return IsHoleFeatureVisible(hole); }
inline int32_t SetHoleSelectedNo(int32_t hole, bool on) { return SetHoleSelected(hole, on); }
inline void DeleteHolesOnSolid(int32_t solid) { DeleteSolidHoles(solid, true, false); }
inline int32_t GetHoleWP(HoleFeatureRec& rec) { return GetHoleWorkPiece(rec); }
inline int32_t FirstSelectedDrillEntry() { return FirstSelectedHole(); }
