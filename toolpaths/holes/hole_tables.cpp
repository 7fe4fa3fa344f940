/*
 * Keeps the hole features and hole groups in two vectors indexed directly by number, with the
 * tests, lists, selection changes and group edits that work on them. A record is never erased from
 * the middle: deletion marks it, the tests then pass over it, and creation may hand its number out
 * again. Groups refer to hole features by number only, so removing a hole feature also cleans the
 * groups that list it. Selection lives in three places, the record's flag, the solid face
 * selection and the geometry selection list, and the functions differ in which of them they touch.
 * Points are stored in the hole's own coordinate system and converted on request.
 */
#include "toolpaths/holes/hole_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/machine_cs.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "solids/bi/body_interface.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"

namespace {

constexpr int32_t kDormant = 3;
// The parameter a whole hole feature carries in the geometry selection list.
constexpr double kWholeHoleParam = 3.4e38;

std::vector<HoleFeatureRec> gHoles;
std::vector<HoleGroupRec> gGroups;
HoleDisplayHooks gDisplay;

bool SolidsShown() { return gDisplay.solidsShown && gDisplay.solidsShown(); }

void UpdateProcessesFromSelection() {
  if (gDisplay.updateProcessesFromSelection) gDisplay.updateProcessesFromSelection();
}

// An empty table gives a count of -1 and one with only the placeholder gives 0, so both refuse
// every number and the loops from 1 do not run.
bool InHoleRange(int32_t hole) { return hole >= 1 && hole <= HoleCount(); }
bool InGroupRange(int32_t group) { return group >= 1 && group <= HoleGroupCount(); }

bool WorkgroupVisible(int32_t wg) {
  // The range is checked before the cast, since a number such as 65537 would otherwise narrow to 1
  // and test the wrong workgroup.
  if (wg < 0 || wg > INT16_MAX || !IsValidWG(int16_t(wg))) return false;
  const WGRec* rec = GetWGRec(int16_t(wg));
  return rec != nullptr && (rec->displayState == 0 || rec->displayState == 2);
}

bool NameFits(const char* name) {
  if (name == nullptr) return false;
  // A result of 64 means no terminator was found in the first 64 bytes. The 63 characters allowed
  // leave room for the terminator in the record's name.
  const size_t n = strnlen(name, 64);
  return n >= 1 && n <= 63;
}

std::vector<int32_t> Collect(bool (*test)(int32_t)) {
  std::vector<int32_t> out;
  for (int32_t h = 1; h <= HoleCount(); ++h)
    if (test(h)) out.push_back(h);
  return out;
}

bool IsSelectedValid(int32_t hole) { return IsHoleValid(hole) && gHoles[size_t(hole)].selected; }

GeoRef HoleRef(int32_t hole) { return GeoRef{hole, kGeoHole}; }

// Stores the flag and carries the hole feature's faces into or out of the solid face selection.
// A face is found on the solid's body by its persistent id the first time it is needed; one the
// body no longer has leaves the hole feature.
void SelectHoleFaces(int32_t hole, bool on) {
  if (!IsHoleValid(hole)) return;
  HoleFeatureRec& r = gHoles[size_t(hole)];
  // The flag is stored even for a hole feature without faces, such as one on a 2-D entity; only
  // the face selection is skipped then.
  r.selected = on;
  if (r.faces.empty()) return;
  const CBiId body = GetSolidBiId(r.solid);
  // The index moves on only past a face that is kept, because an erase brings the next face to the
  // same place.
  for (size_t i = 0; i < r.faces.size();) {
    HoleFaceRef& f = r.faces[i];
    if (f.handle == 0) {
      const UBiEntity tag = body != 0 ? CBiEntity(body, CBiId(uint64_t(f.persistentId))).entity() : 0;
      if (tag == 0) {
        r.faces.erase(r.faces.begin() + long(i));
        continue;
      }
      f.handle = int32_t(tag);
    }
    ++i;
  }
  CSolidList& faces = GetSolidSelectList();
  for (const HoleFaceRef& f : r.faces) {
    if (on)
      faces.AddWithValue(r.solid, UBiEntity(f.handle), 1, 1, false);
    else
      faces.RemoveEntity(r.solid, UBiEntity(f.handle), false);
  }
}

}  // namespace

void SetHoleDisplayHooks(const HoleDisplayHooks& hooks) { gDisplay = hooks; }
const HoleDisplayHooks& GetHoleDisplayHooks() { return gDisplay; }

std::vector<HoleFeatureRec>& HoleFeatureTable() { return gHoles; }
std::vector<HoleGroupRec>& HoleGroupTable() { return gGroups; }
int32_t HoleCount() { return int32_t(gHoles.size()) - 1; }
int32_t HoleGroupCount() { return int32_t(gGroups.size()) - 1; }

void ResetHoleTables() {
  // The placeholder at entry 0 lets a number serve as the index without an offset.
  gHoles.assign(1, HoleFeatureRec{});
  gGroups.assign(1, HoleGroupRec{});
}

// The pointer goes straight into the vector, so it holds only until a record is appended or the
// table is reset; fetch it again after NewHoleFeature.
HoleFeatureRec* GetHoleRec(int32_t hole) {
  return InHoleRange(hole) ? &gHoles[size_t(hole)] : nullptr;
}
HoleGroupRec* GetHoleGroupRec(int32_t group) {
  return InGroupRange(group) ? &gGroups[size_t(group)] : nullptr;
}

bool IsHoleValid(int32_t hole) {
  if (!InHoleRange(hole)) return false;
  // A new record has status 0 and is not valid yet: its creator must set 1 to 3 before the lists,
  // the selection or the groups will take it.
  const int32_t s = gHoles[size_t(hole)].status;
  return s >= 1 && s <= 3;
}

bool IsHoleListed(int32_t hole) {
  if (!IsHoleValid(hole)) return false;
  const HoleFeatureRec& r = gHoles[size_t(hole)];
  if (r.ownerKind != 2) return true;
  // While the solids hook is unfilled or answers false, no hole feature on a solid is listed, so
  // the select-all and first/last queries pass it over as well.
  return GetSolidStatus(r.solid) != kDormant && SolidsShown();
}

bool IsHoleShown(int32_t hole) {
  if (!InHoleRange(hole)) return false;
  const HoleFeatureRec& r = gHoles[size_t(hole)];
  // Only deleted records are refused here, so unlike IsHoleListed this test does not ask for a
  // status of 1 to 3. It also looks at the workgroup's visibility and at the body bag, which
  // listing ignores.
  if (r.status == 4) return false;
  if (r.ownerKind == 1) return WorkgroupVisible(r.workgroup);
  if (r.ownerKind == 2)
    return GetSolidStatus(r.solid) != kDormant && SolidsShown() && FindBaggedSolid(r.solid) == 0;
  return false;
}

bool IsHoleFeatureVisible(int32_t hole) {
  if (!IsHoleShown(hole)) return false;
  // One hidden group is enough to hide the hole feature, even if other groups that list it are
  // shown. Deleted groups do not count, because DeleteHoleGroup empties their lists.
  for (const HoleGroupRec& g : gGroups)
    if (!g.shown && std::find(g.holes.begin(), g.holes.end(), hole) != g.holes.end()) return false;
  return true;
}

bool IsHoleGroupValid(int32_t group) { return InGroupRange(group) && !gGroups[size_t(group)].deleted; }
bool DoesHoleFeatureExist(int32_t hole) { return IsHoleValid(hole); }
bool IsHoleSelected(int32_t hole) { return IsSelectedValid(hole); }
bool HasBottomType2(int32_t hole) {
  return InHoleRange(hole) && gHoles[size_t(hole)].bottomType == 2;
}

int32_t NewHoleFeature(bool reuse) {
  // A table that was never reset gets its placeholder first, so that the first record appended
  // becomes number 1 and not 0.
  if (gHoles.empty()) ResetHoleTables();
  if (reuse)
    for (int32_t h = 1; h < HoleCount(); ++h)
      if (gHoles[size_t(h)].status == 4) return h;
  gHoles.push_back(HoleFeatureRec{});
  return HoleCount();
}

void RemoveHoleFeature(int32_t hole) {
  if (!InHoleRange(hole)) return;
  HoleFeatureRec& r = gHoles[size_t(hole)];
  // The status must change before the groups are cleaned, because the erase below drops the
  // numbers that fail IsHoleValid. A group that lists this hole feature thereby loses every other
  // invalid number and all duplicates of this one; groups that do not list it are left alone.
  r.status = 4;
  r.faces.clear();
  r.segments.clear();
  for (int32_t g = 1; g <= HoleGroupCount(); ++g) {
    if (!IsHoleGroupValid(g)) continue;
    std::vector<int32_t>& list = gGroups[size_t(g)].holes;
    if (std::find(list.begin(), list.end(), hole) == list.end()) continue;
    std::erase_if(list, [](int32_t h) { return !IsHoleValid(h); });
  }
}

bool DeleteHoleFeatureNumber(int32_t hole) {
  if (!InHoleRange(hole)) return false;
  RemoveHoleFeature(hole);
  // True says that the number was in range, not that the hole feature was still there: an entry
  // already deleted answers true again.
  return true;
}

int32_t FirstHoleFeature() {
  for (int32_t h = 1; h <= HoleCount(); ++h)
    if (IsHoleListed(h)) return h;
  return -1;
}
int32_t LastHoleFeature() {
  for (int32_t h = HoleCount(); h >= 1; --h)
    if (IsHoleListed(h)) return h;
  return -1;
}
int32_t LastValidHole() {
  for (int32_t h = HoleCount(); h >= 1; --h)
    if (IsHoleValid(h)) return h;
  return -1;
}
int32_t FirstSelectedHole() {
  for (int32_t h = 1; h <= HoleCount(); ++h)
    if (IsSelectedValid(h)) return h;
  return -1;
}

std::vector<int32_t> ListHoleFeatures() { return Collect(IsHoleListed); }
std::vector<int32_t> ListSelectedHoleFeatures() { return Collect(IsSelectedValid); }
std::vector<int32_t> ListVisibleHoleFeatures() { return Collect(IsHoleFeatureVisible); }
int32_t NumListedHoles() { return int32_t(ListHoleFeatures().size()); }
int32_t NumSelectedHoles() { return int32_t(ListSelectedHoleFeatures().size()); }
int32_t NumVisibleHoles() { return int32_t(ListVisibleHoleFeatures().size()); }

int32_t SetHoleSelected(int32_t hole, bool on) {
  if (!InHoleRange(hole)) return -1;
  // Only the flag and the solid faces follow here. The geometry selection list and the processes
  // are left to the caller, whereas ToggleHoleSelection handles them itself.
  SelectHoleFaces(hole, on);
  return 0;
}

int32_t SelectAllHoles() {
  if (HoleCount() <= 0) return -1;
  CSelectList& sel = GetGeoSelectList();
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    if (!IsHoleListed(h)) continue;
    SelectHoleFaces(h, true);
    sel.AddWithParam(HoleRef(h), kWholeHoleParam, false);
  }
  // The processes are brought up to date once, after the loop, and not for each hole feature.
  UpdateProcessesFromSelection();
  return 0;
}

int32_t DeselectAllHoles() {
  if (HoleCount() <= 0) return -1;
  CSelectList& sel = GetGeoSelectList();
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    const bool listed = IsHoleListed(h);
    // The flag is cleared on unlisted records too, so a hole feature whose solid went dormant
    // while it was selected does not come back selected.
    gHoles[size_t(h)].selected = false;
    if (listed) sel.Remove(HoleRef(h), false);
  }
  UpdateProcessesFromSelection();
  return 0;
}

void ToggleHoleSelection(int32_t hole) {
  if (!InHoleRange(hole)) return;
  CSelectList& sel = GetGeoSelectList();
  if (gHoles[size_t(hole)].selected) {
    sel.Remove(HoleRef(hole), false);
    SelectHoleFaces(hole, false);
  } else {
    sel.AddWithParam(HoleRef(hole), kWholeHoleParam, false);
    SelectHoleFaces(hole, true);
  }
  UpdateProcessesFromSelection();
}

int32_t ReplaceHoleSolid(int32_t oldSolid, int32_t newSolid) {
  // Equal numbers answer -1 as there is nothing to move; otherwise the answer is 0 even when no
  // hole feature was on the old solid.
  if (oldSolid == newSolid) return -1;
  for (int32_t h = 1; h <= HoleCount(); ++h)
    if (IsHoleValid(h) && gHoles[size_t(h)].solid == oldSolid) gHoles[size_t(h)].solid = newSolid;
  return 0;
}

void UpdateHoleBottomPoint(HoleFeatureRec& r) {
  const double len2 = r.axis[0] * r.axis[0] + r.axis[1] * r.axis[1] + r.axis[2] * r.axis[2];
  // A nearly zero axis gives no direction and an empty segment list gives no depth, so the stored
  // bottom point stays as it was. Written with a negation, the test also catches an axis that is
  // not a number.
  if (!(len2 > 1e-7) || r.segments.empty()) return;
  const HoleSegment& last = r.segments.back();
  double tip = 0;
  // The cone's height is the end radius over the tangent of half the tip angle: diameter 10 with
  // 90 degrees gives 5 / tan 45 = 5. An angle of 0 would divide by zero, and angles outside 0 to
  // 180 add no tip. A spherical bottom adds its radius.
  if ((r.bottomType == 1 || r.bottomType == 3) && r.tipAngle > 0 && r.tipAngle < 180)
    tip = (last.endDiameter / 2) / std::tan(r.tipAngle / 2 * M_PI / 180);
  else if (r.bottomType == 5)
    tip = last.endDiameter / 2;
  // The axis points out of the hole, so the depth is subtracted along it. With segments from 0 to
  // 20, a tip of 5, the top at the origin and axis (0, 0, 2), the depth is 25 and the bottom (0,
  // 0, -25); dividing by the length makes the axis's scale irrelevant.
  const double depth = last.endDepth - r.segments.front().startDepth + tip;
  const double len = std::sqrt(len2);
  for (int i = 0; i < 3; ++i) r.bottomPoint[i] = r.topPoint[i] - r.axis[i] / len * depth;
}

int32_t GetHoleCS(HoleFeatureRec& r) {
  if (r.ownerKind == 1 && r.geoKey >= 0) {
    // The key unpacks to entity index and type: 142 is entity 7 of type 2, a circle. The lookup
    // runs on each call, so csNumber follows a changed entity and serves only as the fallback.
    const int16_t cs = GetGeoCS(GeoRef{r.geoKey / 20, r.geoKey % 20});
    if (cs > 0) r.csNumber = cs;
  } else if (r.ownerKind == 2 && r.solid >= 1 && r.solid <= SolidCount() &&
             GetSolidStatus(r.solid) != kDormant) {
    const int16_t cs = GetSolidCS(r.solid);
    if (cs > 0) r.csNumber = cs;
  }
  return r.csNumber;
}

int32_t GetHoleWorkPiece(HoleFeatureRec& r) {
  if (r.ownerKind == 1 && r.geoKey >= 0) {
    const int16_t cs = GetGeoCS(GeoRef{r.geoKey / 20, r.geoKey % 20});
    // A 2-D entity reaches its work piece through its coordinate system, which must therefore be
    // valid. For a solid the work piece is asked directly, and there 0 is accepted as a number.
    if (cs > 0 && IsValidCS(cs)) r.workPiece = GetCSWorkpiece(cs);
  } else if (r.ownerKind == 2 && r.solid >= 1 && r.solid <= SolidCount() &&
             GetSolidStatus(r.solid) != kDormant) {
    const int32_t wp = GetSolidWorkpiece(r.solid);
    if (wp >= 0) r.workPiece = wp;
  }
  return r.workPiece;
}

namespace {
// Whether points can be carried between cs and the part's systems (a machine system exists
// only while the machine's systems are built).
bool IsReachableCS(int32_t cs) {
  // Numbers outside 16 bits are refused before the cast. For the rest, carrying the origin to CS 1
  // serves as a trial; CS 1 itself needs no transform and is only checked for validity.
  if (cs < INT16_MIN || cs > INT16_MAX || cs == 0) return false;
  double p[3] = {0, 0, 0};
  return cs == 1 ? IsValidCS(1) : TransformPosCS(p, int16_t(cs), 1, true);
}
}  // namespace

int32_t GetHoleWPXYCS(HoleFeatureRec& r) {
  const int16_t cs = WPStdCS(GetHoleWorkPiece(r), kStdXY);
  return IsReachableCS(cs) ? cs : 1;
}

void ConvertHoleVector(int32_t from, int32_t to, const double src[3], double dst[3], bool isDirection) {
  // Working on a copy is what lets src and dst be the same array. If either system cannot be
  // reached, the values come out unconverted and nothing tells the caller.
  TPt3d v{src[0], src[1], src[2]};
  if (from != to && IsReachableCS(from) && IsReachableCS(to)) {
    if (isDirection) TransformVecCS(v, int16_t(from), int16_t(to));
    else TransformPosCS(v, int16_t(from), int16_t(to), true);
  }
  dst[0] = v.x;
  dst[1] = v.y;
  dst[2] = v.z;
}

bool GetHoleAxisInWPXY(int32_t hole, double top[3], double bottom[3], int32_t* cs) {
  HoleFeatureRec* r = GetHoleRec(hole);
  if (r == nullptr || !IsHoleValid(hole)) return false;
  const int32_t from = GetHoleCS(*r);
  // GetHoleCS gives -1 for a hole feature whose system was never found. Stopping here keeps
  // ConvertHoleVector from passing unconverted points off as converted ones, and leaves the
  // outputs untouched.
  if (from <= 0 || from > INT16_MAX || !IsValidCS(int16_t(from))) return false;
  const int32_t to = GetHoleWPXYCS(*r);
  ConvertHoleVector(from, to, r->topPoint, top, false);
  // The bottom point is read as stored, so UpdateHoleBottomPoint must have run after the last
  // change to the segments, the axis, the top point or the tip.
  ConvertHoleVector(from, to, r->bottomPoint, bottom, false);
  if (cs) *cs = to;
  return true;
}

void DeleteEntityHoles(int32_t slot, int32_t type) {
  if (type == kGeoSolid) {
    DeleteSolidHoles(slot, true, false);
    return;
  }
  // Packed as in geoKey: slot 7 with type 2 gives 142. The key does not name the workgroup, which
  // is why that is compared as well.
  const int32_t key = slot * 20 + type;
  const int32_t wg = GetCurWG();
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    const HoleFeatureRec& r = gHoles[size_t(h)];
    if (IsHoleValid(h) && r.ownerKind == 1 && r.geoKey == key && r.workgroup == wg) {
      RemoveHoleFeature(h);
      qv_HFReloadBoreInfo(-1);
      return;  // only the first hole feature on the entity goes
    }
  }
}

int32_t DeleteSolidHoles(int32_t solid, bool reload, bool onlyOrphans) {
  // The faces the solid still has, by persistent id; an unreadable body has none.
  std::vector<int64_t> present;
  if (onlyOrphans) {
    const CBiId body = GetSolidBiId(solid);
    if (body != 0)
      for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
        for (CBiFace f = t.first_face(); f.is(); f = f.next()) present.push_back(int64_t(uint64_t(f.id())));
  }
  int32_t deleted = 0;
  bool selectedGone = false;
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    HoleFeatureRec& r = gHoles[size_t(h)];
    if (!IsHoleValid(h) || r.ownerKind != 2 || r.solid != solid) continue;
    // A hole feature without recorded faces finds no match and so counts as an orphan. The same
    // holds for all hole features on the solid when its body gives no faces.
    if (onlyOrphans && std::any_of(r.faces.begin(), r.faces.end(), [&](const HoleFaceRef& f) {
          return std::find(present.begin(), present.end(), f.persistentId) != present.end();
        }))
      continue;
    // RemoveHoleFeature does not clear the flag, and NewHoleFeature may later hand the record out
    // unchanged, so the selection is undone first.
    if (r.selected) {
      GetGeoSelectList().Remove(HoleRef(h), false);
      r.selected = false;
      selectedGone = true;
    }
    RemoveHoleFeature(h);
    ++deleted;
  }
  if (deleted > 0 && reload) qv_HFReloadBoreInfo(-1);
  // This depends on the selection alone, so the processes are updated even when the caller asked
  // for no reload.
  if (selectedGone) UpdateProcessesFromSelection();
  return deleted;
}

// ---- Groups -------------------------------------------------------------------------------------

int32_t CreateHoleGroup(const char* name, int32_t* outNumber) {
  if (!NameFits(name)) return -1;
  HoleGroupRec rec;
  // The new record's name is all zeros, so copying at most 63 characters leaves a terminator in
  // the last byte.
  std::strncpy(rec.name, name, 63);
  int32_t number = -1;
  if (HoleGroupCount() <= 0) {
    gGroups.assign(1, HoleGroupRec{});
    gGroups.push_back(rec);
    number = 1;
  } else {
    // The lowest deleted number is taken first. The whole record is then replaced, so the new
    // group starts shown, with its eye off and without hole features, whatever the old one had.
    for (int32_t g = 1; g <= HoleGroupCount() && number < 0; ++g)
      if (gGroups[size_t(g)].deleted) number = g;
    if (number > 0) {
      gGroups[size_t(number)] = rec;
    } else {
      gGroups.push_back(rec);
      number = HoleGroupCount();
    }
  }
  if (outNumber) *outNumber = number;
  return 0;
}

int32_t DeleteHoleGroup(int32_t group, bool deleteHoles) {
  if (HoleGroupCount() <= 0 || !InGroupRange(group)) return -1;
  if (gGroups[size_t(group)].deleted) return -2;
  if (deleteHoles) {
    // RemoveHoleFeature edits the lists of live groups, this one included, so the loop must run
    // over a copy.
    const std::vector<int32_t> copy = gGroups[size_t(group)].holes;
    for (int32_t h : copy) RemoveHoleFeature(h);
  }
  gGroups[size_t(group)].deleted = true;
  gGroups[size_t(group)].holes.clear();
  return 0;
}

int32_t AddHolesToGroup(int32_t group, const int32_t* holes, int32_t count) {
  if (!IsHoleGroupValid(group)) return -1;
  for (int32_t i = 0; holes && i < count; ++i)
    if (IsHoleValid(holes[i])) gGroups[size_t(group)].holes.push_back(holes[i]);
  return 0;
}

int32_t RemoveHolesFromGroup(int32_t group, const int32_t* holes, int32_t count) {
  if (!IsHoleGroupValid(group)) return -1;
  std::vector<int32_t>& list = gGroups[size_t(group)].holes;
  if (list.empty()) return -2;
  for (int32_t i = 0; holes && i < count; ++i) {
    if (!IsHoleValid(holes[i])) continue;
    // Each number passed takes out one occurrence only: removing 4 from 4, 4, 7 leaves 4, 7. Pass
    // it twice to remove both.
    auto it = std::find(list.begin(), list.end(), holes[i]);
    if (it != list.end()) list.erase(it);
  }
  return 0;
}

int32_t ClearHoleGroup(int32_t group) {
  if (!IsHoleGroupValid(group)) return -1;
  gGroups[size_t(group)].holes.clear();
  return 0;
}

int32_t GetGroupHoleList(int32_t group, std::vector<int32_t>& out) {
  out.clear();
  // An empty group answers -1 like an invalid one, while a group whose hole features are all
  // unlisted answers 0 with an empty list. GetGroupNumHoles answers 0 in both of these cases.
  if (!IsHoleGroupValid(group) || gGroups[size_t(group)].holes.empty()) return -1;
  for (int32_t h : gGroups[size_t(group)].holes)
    if (IsHoleListed(h)) out.push_back(h);
  return 0;
}

int32_t GetGroupNumHoles(int32_t group, int32_t* out) {
  if (!IsHoleGroupValid(group)) return -1;
  int32_t n = 0;
  // A hole feature listed twice in the group counts twice.
  for (int32_t h : gGroups[size_t(group)].holes) n += IsHoleListed(h) ? 1 : 0;
  if (out) *out = n;
  return n;
}

int32_t GetHoleGroupEye(int32_t group, bool* out) {
  if (!IsHoleGroupValid(group)) return -1;
  if (out) *out = gGroups[size_t(group)].eye;
  return 0;
}
int32_t GetHoleGroupShown(int32_t group, bool* out) {
  if (!IsHoleGroupValid(group)) return -1;
  if (out) *out = gGroups[size_t(group)].shown;
  return 0;
}
int32_t GetHoleGroupName(int32_t group, char out[64]) {
  if (!IsHoleGroupValid(group)) return -1;
  // All 64 bytes are copied whatever the name's length, so the buffer must be that large.
  if (out) std::memcpy(out, gGroups[size_t(group)].name, 64);
  return 0;
}
int32_t SetHoleGroupEye(int32_t group, bool on) {
  if (!IsHoleGroupValid(group)) return -1;
  gGroups[size_t(group)].eye = on;
  return 0;
}
int32_t SetHoleGroupShown(int32_t group, bool on) {
  if (!IsHoleGroupValid(group)) return -1;
  gGroups[size_t(group)].shown = on;
  return 0;
}
int32_t SetHoleGroupName(int32_t group, const char* name) {
  if (!IsHoleGroupValid(group)) return -1;
  if (!NameFits(name)) return -3;
  // Clearing first removes the rest of a longer old name and keeps the last byte as the
  // terminator.
  std::memset(gGroups[size_t(group)].name, 0, 64);
  std::strncpy(gGroups[size_t(group)].name, name, 63);
  return 0;
}

std::vector<int32_t> ListHoleGroups() {
  std::vector<int32_t> out;
  for (int32_t g = 1; g <= HoleGroupCount(); ++g)
    if (!gGroups[size_t(g)].deleted) out.push_back(g);
  return out;
}

// Scans the live groups afresh and leaves the record's stored group list alone; a deleted or
// unknown number simply gets an empty list.
std::vector<int32_t> GroupsOfHole(int32_t hole) {
  std::vector<int32_t> out;
  for (int32_t g = 1; g <= HoleGroupCount(); ++g) {
    const HoleGroupRec& rec = gGroups[size_t(g)];
    if (!rec.deleted && std::find(rec.holes.begin(), rec.holes.end(), hole) != rec.holes.end())
      out.push_back(g);
  }
  return out;
}

namespace {
void RecomputeGroups(int32_t hole) {
  // The number is used as an index without a check, so callers test IsHoleValid first.
  std::vector<int32_t>& out = gHoles[size_t(hole)].groups;
  out.clear();
  for (int32_t g = 1; g <= HoleGroupCount(); ++g) {
    const HoleGroupRec& rec = gGroups[size_t(g)];
    if (IsHoleGroupValid(g) && !rec.holes.empty() &&
        std::find(rec.holes.begin(), rec.holes.end(), hole) != rec.holes.end())
      out.push_back(g);
  }
}
}  // namespace

int32_t GetHoleNumGroups(int32_t hole, int32_t* out, bool recompute) {
  if (!IsHoleValid(hole)) return -1;
  // Group edits do not update the stored list. After AddHolesToGroup, a call without recompute
  // still gives the old count until this or RecalcAllHoleNumGroups has run.
  if (recompute) RecomputeGroups(hole);
  const int32_t n = int32_t(gHoles[size_t(hole)].groups.size());
  if (out) *out = n;
  return n;
}

void RecalcAllHoleNumGroups() {
  for (int32_t h = 1; h <= HoleCount(); ++h)
    if (IsHoleValid(h)) RecomputeGroups(h);
}

void RefreshHoleGroupDisplay() {
  if (gDisplay.showHoleFeatures) gDisplay.showHoleFeatures();
  RecalcAllHoleNumGroups();
  // A group that hid a hole feature the user has just selected shows it again.
  for (int32_t g = 1; g <= HoleGroupCount(); ++g) {
    HoleGroupRec& group = gGroups[size_t(g)];
    if (std::any_of(group.holes.begin(), group.holes.end(), IsSelectedValid)) group.shown = true;
  }
  // Comes last, so that the hook runs after the recomputed group lists and the shown flags are in
  // place.
  if (gDisplay.updateGroupEyes) gDisplay.updateGroupEyes();
}
