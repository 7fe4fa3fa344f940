/*
 * Splits a geometry selection into groups of features and feeds one group at a time into processes
 * that take parameters from it. The constructor builds the groups: hole mode keys holes by
 * coordinate system, the other mode keys features by attribute values the first process binds. A
 * caller then runs FillGroupSelection, MakeGroupSelectionCurrent and ApplyGroupToProcess in that
 * order, because filling rearms the coordinate-system switch that applying uses up. A group number
 * indexes groupList_, in order of first appearance, while groups_ finds the members by key. The
 * destructor puts back the coordinate systems and the shape list.
 */
#include "document/opcreate/feature_groups.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/processes.h"
#include "geometry/georef.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/geo_commands.h"
#include "geometry/workgroups.h"
#include "pathdata/regions/selected_shapes.h"
#include "platform/memory.h"

namespace {

FeatureGroupHooks gHooks;

// Grows only; hole keys take its value before it grows, per-feature keys after.
double gOrderCounter = 0;

constexpr int32_t kOneShapeRec = int32_t(sizeof(trShapeRec));

// Lays a key out in 36 bytes: up to four doubles in name order at 0, 8, 16 and 24, then the
// integer with the greatest name at 32. A missing value stays zero, and a fifth real does not
// reach the buffer.
void Buffer36(const GroupKey& k, uint8_t out[36]) {
  std::memset(out, 0, 36);
  int i = 0;
  for (const auto& [name, v] : k.reals) {
    if (i == 4) break;
    std::memcpy(out + 8 * i, &v, 8);
    ++i;
  }
  if (!k.integers.empty()) {
    const int32_t v = k.integers.rbegin()->second;
    std::memcpy(out + 32, &v, 4);
  }
}

}  // namespace

// A strict order for the map: count of reals, count of integers, order number, then the packed
// values. Reading from the top byte down weighs the integer first, then the fourth real down to
// the first. The double 1.0 (top byte 0x3F) sorts before 2.0 (0x40), but -1.0 (0xBF) after both,
// so this order serves grouping and is not numeric.
bool GroupKeyLess(const GroupKey& a, const GroupKey& b) {
  if (a.reals.size() != b.reals.size()) return a.reals.size() < b.reals.size();
  if (a.integers.size() != b.integers.size()) return a.integers.size() < b.integers.size();
  if (a.order != b.order) return a.order < b.order;
  uint8_t x[36], y[36];
  Buffer36(a, x);
  Buffer36(b, y);
  // Compared from the last byte down, as unsigned bytes.
  for (int i = 35; i >= 0; --i)
    if (x[i] != y[i]) return x[i] < y[i];
  return false;
}

// The same packing as the geometry events and the plug-in boundary: one rule for the packed id.
int32_t PackGeoRef(const GeoRef& ref) { return PackGeoId(ref); }
GeoRef UnpackGeoRef(int32_t value) { return UnpackGeoId(value); }

double AttrRealValue(const UserAttr& a) {
  if (a.value.size() == 4) {
    float f;
    std::memcpy(&f, a.value.data(), 4);
    return f;
  }
  if (a.value.size() == 8) {
    double d;
    std::memcpy(&d, a.value.data(), 8);
    return d;
  }
  return 0;
}

int32_t AttrIntValue(const UserAttr& a) {
  switch (a.value.size()) {
    case 1: return int8_t(a.value[0]);
    case 2: { int16_t v; std::memcpy(&v, a.value.data(), 2); return v; }
    case 4: { int32_t v; std::memcpy(&v, a.value.data(), 4); return v; }
    case 8: { int64_t v; std::memcpy(&v, a.value.data(), 8); return int32_t(v); }
    default: return 0;
  }
}

void SetFeatureGroupHooks(const FeatureGroupHooks& hooks) { gHooks = hooks; }
const FeatureGroupHooks& GetFeatureGroupHooks() { return gHooks; }
void SetFeatureGroupHoleHooks(bool (*loadBoreFinder)(), int32_t (*createHoleFeatureCS)(int32_t, int16_t*)) {
  gHooks.loadBoreFinder = loadBoreFinder;
  gHooks.createHoleFeatureCS = createHoleFeatureCS;
}

void SetOpCreationItemIndex(int32_t index) { SetCurrentCreationIndex(index); }

std::vector<std::u16string> ProcessAttributeNames(int16_t process) {
  trOpInfo info;
  GetProcessOpInfo(&info, process);
  using OpInfoMill::GetBindingName;
  using OpInfoMill::GetBindingSource;
  std::vector<std::u16string> names;
  static constexpr int kBinding[5] = {1, 2, 3, 4, 5};
  static constexpr int kSource[5] = {3, 3, 2, 2, 2};
  for (int k = 0; k < 5; ++k)
    if (GetBindingSource(info, kBinding[k]) == kSource[k])
      names.push_back(GetBindingName(info, kBinding[k]));
  return names;
}

bool ProcessBindsAttribute(int16_t process, const std::u16string& name) {
  const auto names = ProcessAttributeNames(process);
  return std::find(names.begin(), names.end(), name) != names.end();
}

FeatureGroupContext::FeatureGroupContext(const std::vector<int16_t>& processes,
                                         const CSelectList& selection, bool holeMode)
    : holeMode_(holeMode ? 1 : 0) {
  restGeometry_.SetLive(0);
  work_.Assign(selection);
  work_.SetLive(0);
  // Read before the return for an empty process list, because the destructor writes them back in
  // either case.
  savedOpCS_ = GetCurOpCS();
  savedPathCS_ = GetCurPathCS();
  previousShapeList_ = GetCurrentShapeList();
  // An empty process list has nothing to read: no groups.
  if (processes.empty()) return;
  if (holeMode_) BuildHoleGroups(processes);
  else BuildAttributeGroups(processes);
}

void FeatureGroupContext::AddMember(const GroupKey& key, int32_t member) {
  auto it = groups_.find(key);
  if (it == groups_.end()) {
    groups_.emplace(key, std::vector<int32_t>{member});
    groupList_.push_back(key);
  } else {
    it->second.push_back(member);
  }
}

void FeatureGroupContext::BuildHoleGroups(const std::vector<int16_t>& processes) {
  constexpr OpInfoField<int32_t> kHoleCSSource{545};
  bool first = false;
  for (size_t i = 0; i < processes.size(); ++i) {
    trOpInfo info;
    GetProcessOpInfo(&info, processes[i]);
    const bool test = info.get(kHoleCSSource) == 4;
    // The processes must agree on whether field 545 holds 4; a mix leaves the context without
    // groups.
    if (i == 0) first = test;
    else if (test != first) return;
  }
  if (!gHooks.loadBoreFinder || !gHooks.loadBoreFinder()) return;
  if (work_.CountOfKind(kGeoPoint) == 0 && work_.CountOfKind(kGeoCircle) == 0 &&
      work_.CountOfKind(kGeoHole) == 0)
    return;
  std::vector<GeoRef> refs;
  work_.CollectAll(refs);
  for (const GeoRef& r : refs) {
    GroupKey key;
    int16_t cs = 0;
    if (first && r.type == kGeoHole && gHooks.createHoleFeatureCS &&
        gHooks.createHoleFeatureCS(r.slot, &cs) == 0) {
      key.integers[u""] = cs;
      // Compared with the latest group alone, so a later return to a system opens another group:
      // systems 5, 5, 7, 5 give three groups of 2, 1 and 1 holes. The order number keeps the two
      // groups of system 5 apart in the map.
      const GroupKey* last = groupList_.empty() ? nullptr : &groupList_.back();
      if (!last || last->integers.empty() || last->integers.count(u"") == 0 ||
          last->integers.at(u"") != cs) {
        key.order = gOrderCounter;
        gOrderCounter += 1;
      } else {
        key = *last;
      }
    }
    // A reference that got no coordinate system has an empty key and joins no group, yet it leaves
    // work_ like the others.
    if (!key.reals.empty() || !key.integers.empty()) AddMember(key, PackGeoRef(r));
    work_.Remove(r, false);
  }
}

void FeatureGroupContext::BuildAttributeGroups(const std::vector<int16_t>& processes) {
  const Handle shapes = GetCurrentShapeList();
  // A lone shape record is kept by value, because RebuildShapeList replaces the current list and
  // may have to write this record into the new one.
  if (shapes && GetHandleSize(shapes) / kOneShapeRec == 1) {
    savedShape_.assign(reinterpret_cast<const uint8_t*>(*shapes),
                       reinterpret_cast<const uint8_t*>(*shapes) + kOneShapeRec);
    savedShapeValid_ = 1;
  }
  if (gHooks.selectedFeatures) gHooks.selectedFeatures(&features_);
  std::vector<UserAttr> globals;
  if (gHooks.globalAttrs) gHooks.globalAttrs(&globals);
  auto globalWide = [&](const std::string& narrow, std::u16string* wide) {
    for (const UserAttr& g : globals)
      if (g.name == narrow) {
        *wide = g.wideName;
        return true;
      }
    return false;
  };

  // The numeric attribute names every selected feature carries.
  for (size_t i = 0; i < features_.size(); ++i) {
    std::vector<std::u16string> names;
    for (const UserAttr& a : features_[i].attrs) {
      if (a.type != 3 && a.type != 4) continue;
      std::u16string wide;
      globalWide(a.name, &wide);
      names.push_back(wide);
    }
    // Sorted because set_intersection here and binary_search later both need ordered ranges.
    std::sort(names.begin(), names.end());
    if (i == 0) {
      commonNames_ = names;
    } else {
      std::vector<std::u16string> both;
      std::set_intersection(commonNames_.begin(), commonNames_.end(), names.begin(), names.end(),
                            std::back_inserter(both));
      commonNames_.swap(both);
    }
    if (commonNames_.empty()) break;
  }

  bool refused = false;
  // The loop goes on after a refusal, since ProcessFeatureUse may clear commonNames_ and the tests
  // below read what is left.
  for (int16_t p : processes) {
    const int32_t use = ProcessFeatureUse(p);
    if (use == 1) perFeature_ = 1;
    if (use < 0) refused = true;
  }
  if (!refused) {
    auto isCommon = [&](const std::u16string& n) {
      return std::binary_search(commonNames_.begin(), commonNames_.end(), n);
    };
    // The key takes names bound by the first process, as far as they are common to the features.
    // Features with equal values there share a group, unless the order number of the per-feature
    // mode holds them apart.
    const int16_t p0 = processes.front();
    const auto bound = ProcessAttributeNames(p0);
    auto binds = [&](const std::u16string& n) {
      return std::find(bound.begin(), bound.end(), n) != bound.end();
    };
    for (const UserAttrFeature& f : features_) {
      GroupKey key;
      if (perFeature_) {
        gOrderCounter += 1;
        key.order = gOrderCounter;
      }
      for (const UserAttr& a : f.attrs)
        for (const UserAttr& g : globals) {
          if (g.name != a.name || !isCommon(g.wideName)) continue;
          if (a.type == 4 && binds(g.wideName)) key.reals[g.wideName] = AttrRealValue(a);
          else if (a.type == 3 && binds(g.wideName)) key.integers[g.wideName] = AttrIntValue(a);
        }
      AddMember(key, f.id);
      for (const UserAttrGeo& geo : f.geos) {
        if (geo.kind != kAttrGeo2D) continue;  // solid entities come with the solids area
        // The packed reference holds an index and a type but no workgroup, so the owner's is made
        // current before the lookup.
        if (geo.owner > 0 && WGNumberToIndex(int16_t(geo.owner)) > 0) SetCurWG(int16_t(geo.owner));
        const GeoRef r = UnpackGeoRef(int32_t(geo.geo));
        if (work_.Contains(r)) work_.Remove(r, false);
      }
    }
    // With no common name and no per-feature numbering the keys are all empty and would lump the
    // features together; clearing groups_ makes GroupCount 0.
    if (commonNames_.empty() && !perFeature_) {
      groups_.clear();
      return;
    }
  }
  std::vector<SelectEntry> rest;
  work_.CollectEntries(rest);
  for (const SelectEntry& e : rest) restGeometry_.AddEntry(e.ref, e.param, e.mode, false);
}

int32_t FeatureGroupContext::GroupCount() const {
  int32_t n = int32_t(groups_.size());
  // The leftover geometry counts as one more group behind the feature groups, in per-feature mode
  // without common names: three features and one loose contour give 4.
  if (perFeature_ && commonNames_.empty() && !restGeometry_.Empty()) ++n;
  return n;
}

int32_t FeatureGroupContext::FillGroupSelection(int32_t i, GroupSelection& out) {
  // Rearms the switch that makeCurrent in ApplyGroupToProcess clears: the first process with a
  // valid system for this group sets the current ones, and later processes keep them.
  setCS_ = 1;
  SetOpCreationItemIndex(-1);
  CSelectList list;
  list.SetLive(0);
  if (i >= 0 && i < int32_t(groups_.size()) && size_t(i) < groupList_.size()) {
    const auto it = groups_.find(groupList_[size_t(i)]);
    if (it == groups_.end()) return -1;
    if (holeMode_) {
      for (int32_t m : it->second) {
        const GeoRef r = UnpackGeoRef(m);
        if (IsValidGeo(r)) list.AddWithParam(r, kNoSelectParam, false);
      }
    } else {
      for (int32_t id : it->second) {
        for (const UserAttrFeature& f : features_) {
          if (f.id != id) continue;
          for (const UserAttrGeo& geo : f.geos) {
            if (geo.kind != kAttrGeo2D) continue;
            if (geo.owner > 0 && WGNumberToIndex(int16_t(geo.owner)) > 0)
              SetCurWG(int16_t(geo.owner));
            const GeoRef r = UnpackGeoRef(int32_t(geo.geo));
            if (IsValidGeo(r)) list.AddWithParam(r, kNoSelectParam, false);
          }
        }
      }
    }
  } else if (i >= 0 && perFeature_ && commonNames_.empty() && i == int32_t(groups_.size()) &&
             !restGeometry_.Empty()) {
    std::vector<SelectEntry> rest;
    restGeometry_.CollectEntries(rest);
    for (const SelectEntry& e : rest) list.AddEntry(e.ref, e.param, e.mode, false);
  } else {
    return -1;
  }
  // A group whose own references all proved invalid takes the leftover geometry instead, which is
  // empty in hole mode.
  out.geometry.Assign(list.Empty() ? restGeometry_ : list);
  out.geometry.SetLive(0);
  SetOpCreationItemIndex(i);
  return 0;
}

// Swaps in a copy, so the caller's snapshot stays intact; the copy then owns the replaced list and
// frees it on return. The liveness is read first and written last, so it does not depend on what
// Swap does with it.
void RestoreGeoSelection(const CSelectList& saved) {
  CSelectList copy(saved);
  CSelectList& current = GetGeoSelectList();
  const uint8_t live = current.IsLive();
  current.Swap(copy);
  current.SetLive(live);
}

void FeatureGroupContext::MakeGroupSelectionCurrent(GroupSelection& gs) {
  CSelectList& current = GetGeoSelectList();
  // Nothing is redrawn: both lists are quiet while they change places, and the one that
  // leaves is freed quietly with gs.
  current.SetLive(0);
  current.Swap(gs.geometry);
  current.SetLive(0);
  gs.geometry.SetLive(0);
}

// The exits with -1, -2 and -3 come before SetProcessOpInfo, so they leave the process as it was.
int32_t FeatureGroupContext::ApplyGroupToProcess(int32_t i, int16_t p) {
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  if (groupList_.empty() || i < 0 || i >= int32_t(groupList_.size())) return -1;
  // A copy, because operator[] inserts a 0 for a name the key lacks, and that must not alter
  // groupList_.
  GroupKey key = groupList_[size_t(i)];
  using OpInfoMill::GetBindingBase;
  using OpInfoMill::GetBindingName;
  using OpInfoMill::GetBindingSource;
  const int32_t s1 = GetBindingSource(info, 1), s2 = GetBindingSource(info, 2),
                s3 = GetBindingSource(info, 3), s4 = GetBindingSource(info, 4),
                s5 = GetBindingSource(info, 5);
  auto makeCurrent = [&](int16_t cs) {
    if (!setCS_) return;
    SetCurPathCS(uint16_t(cs));
    SetCurOpCS(uint16_t(cs));
    setCS_ = 0;
  };
  if (holeMode_) {
    if (s5 == 4) {
      const int16_t c = int16_t(key.integers[u""]);
      if (IsValidCS(c)) makeCurrent(c);
    }
    return -3;
  }
  const OpInfoField<double> k49{49}, k57{57}, k402{402}, k410{410};
  auto real = [&](int b) { return key.reals[GetBindingName(info, b)]; };
  if (s1 == 3) info.set(k49, real(1));
  if (s2 == 3) info.set(k57, real(2));
  if (s4 == 2) info.set(k410, real(4));
  // Here binding 1 is derived: the base plus the value of binding 4, or plus field 410 when
  // binding 4 has another source. Base 10 and a value of 2.5 store 12.5 in field 49.
  if (s1 == 2) info.set(k49, GetBindingBase(info) + (s4 == 2 ? real(4) : info.get(k410)));
  if (s3 == 2) info.set(k402, real(3));
  if (s5 == 2) {
    const int16_t c = int16_t(key.integers[GetBindingName(info, 5)]);
    if (!IsValidCS(c)) return -2;
    makeCurrent(c);
  }
  if (info.kind() != 0 && info.kind() != 4 && !(s4 == 1 && s3 == 1))
    CalcNumCuts(info, GetMTlRad(GetProcessTool(p)));
  SetProcessOpInfo(p, info);
  RebuildShapeList();
  return 0;
}

// Has a side effect: a process that binds no names empties commonNames_, so a process after it
// that does bind names gets -1. The source 4 cases return before that point and leave the names
// alone.
int32_t FeatureGroupContext::ProcessFeatureUse(int16_t p) {
  trOpInfo info;
  GetProcessOpInfo(&info, p);
  using OpInfoMill::GetBindingSource;
  if ((info.kind() == 0 && GetBindingSource(info, 1) == 4) || GetBindingSource(info, 5) == 4)
    return 0;
  const auto names = ProcessAttributeNames(p);
  if (names.empty()) commonNames_.clear();
  for (const auto& n : names)
    if (!std::binary_search(commonNames_.begin(), commonNames_.end(), n)) return -1;
  return GetBindingSource(info, 4) == 3 || GetBindingSource(info, 3) == 3 ? 1 : 0;
}

// The context owns the lists it builds and frees the previous one here. The list found at
// construction is not freed, as the destructor makes it current again.
void FeatureGroupContext::RebuildShapeList() {
  Handle fresh = nullptr;
  BuildSelectedShapes(&fresh, true, true, false, true, true, false, false, false);
  if (ownShapeList_) DisposeHandle(ownShapeList_);
  ownShapeList_ = fresh;
  SetCurrentShapeList(fresh);
  // With utility markers in play a single shape keeps the record saved at construction, or is
  // marked as the markers' shape.
  const auto& marks = GetGeoCommandHooks();
  if (!fresh || !marks.utilMarkersApply || !marks.utilMarkersApply()) return;
  if (GetHandleSize(fresh) / kOneShapeRec != 1) return;
  if (savedShapeValid_) {
    std::memcpy(*fresh, savedShape_.data(), size_t(kOneShapeRec));
  } else {
    const int32_t two = 2;
    std::memcpy(*fresh, &two, 4);
  }
}

// The earlier shape list is made current before the own one is freed, so the current list is not
// left on a freed handle. Without a rebuild nothing was replaced and the list is left alone.
FeatureGroupContext::~FeatureGroupContext() {
  SetCurOpCS(savedOpCS_);
  SetCurPathCS(savedPathCS_);
  SetOpCreationItemIndex(-1);
  if (ownShapeList_) {
    SetCurrentShapeList(previousShapeList_);
    DisposeHandle(ownShapeList_);
  }
}
