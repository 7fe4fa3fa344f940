#include "toolpaths/holes/hole_face_tags.h"

#include <algorithm>
#include <set>

#include "geometry/attr_lists.h"
#include "geometry/hole_topo_map.h"
#include "geometry/le_codec.h"
#include "solids/bi/body_interface.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/table/solid_attr_lists.h"
#include "solids/table/solid_table.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

constexpr const char* kHoleFaceAttName = "QV_HF100_FACE";

bool OnSolid(int32_t hole, int32_t solid) {
  const HoleFeatureRec* r = GetHoleRec(hole);
  return IsHoleValid(hole) && r->ownerKind == 2 && r->solid == solid;
}

// The faces of the solid's body, shell by shell in the modeller's order; none without a body.
std::vector<CBiFace> SolidFaces(int32_t solid) {
  std::vector<CBiFace> out;
  const CBiId body = GetSolidBiId(solid);
  if (body == 0 || !CBiBody(body).is()) return out;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) out.push_back(f);
  return out;
}

CBiEntity FaceOfSolid(int32_t solid, int64_t id) {
  const CBiId body = GetSolidBiId(solid);
  if (body == 0) return CBiEntity();
  const CBiEntity e(body, CBiId(uint64_t(id)));
  return CBiFace(e.entity()).is() ? e : CBiEntity();
}

// The face's attribute list, made when it has none (and the modeller's list attribute defined
// when the part has not defined it yet); null when no list can be had.
AttList* FaceListMade(const CBiEntity& face) {
  if (AttList* list = GetAttrSet(GetBiEntityAttList(face))) return list;
  if (!BiAttributeDefFind(kSolidAttDefName) && !InstallSolidAttDef()) return nullptr;
  const int32_t number = NewAttList();
  if (number < 0 || !SetBiEntityAttList(face, number)) return nullptr;
  return GetAttrSet(number);
}

bool Lists(const HoleFeatureRec& r, int64_t id) {
  return std::any_of(r.faces.begin(), r.faces.end(), [&](const HoleFaceRef& f) { return f.persistentId == id; });
}

void AppendFace(int32_t hole, int64_t id, int32_t handle) {
  HoleFeatureRec* r = GetHoleRec(hole);
  if (r && !Lists(*r, id)) r->faces.push_back(HoleFaceRef{id, handle});
}

HoleTopoMap gMap{kHoleTopoMapAttribName, {}, {}};

// Called while the modeller simplifies, for each face that took over the attribute of another:
// the face and the tag it now carries.
void HoleTopoMapCallback(BiAttrDef def, int n, const UBiEntity*, const UBiEntity* to) {
  if (n <= 0 || to == nullptr) return;
  for (int i = 0; i < n; ++i) {
    std::vector<int32_t> items;
    if (CBiEntity(to[i]).attribute_ints(def, 0, &items) && !items.empty())
      gMap.inherited[int32_t(to[i])] = items[0];
  }
}

bool DefineTopoMap() {
  if (gMap.defHandle() != -1) return true;
  const int fields[1] = {kBiFieldInt};
  const BiAttrDef def = BiAttributeDefCreate(gMap.attrName, 1, fields);
  if (!def) return false;
  BiAttCallbacks cb;
  int flags = 0;
  if (BiAttributeDefGetCallbacks(gMap.attrName, &cb) == 0 && BiAttributeDefGetCallbackFlags(gMap.attrName, &flags) == 0) {
    cb.fns[kBiAttMerge] = &HoleTopoMapCallback;
    flags |= 1 << kBiAttMerge;
    BiAttributeDefSetCallbacks(gMap.attrName, cb);
    BiAttributeDefSetCallbackFlags(gMap.attrName, flags);
  }
  SetHoleTopoMapAttribId(int32_t(def));
  return true;
}

void ForgetTopoMap() {
  ForgetHoleTopoMapAttrib([](int32_t) { BiAttributeDefDelete(gMap.attrName); });
  gMap.inherited.clear();
  gMap.tagHoles.clear();
}

void RemapBefore(int32_t solid) {
  std::map<int64_t, int32_t> tags;  // face id -> tag, numbered in the order met
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    if (!OnSolid(h, solid)) continue;
    for (const HoleFaceRef& f : GetHoleRec(h)->faces) {
      auto [at, added] = tags.emplace(f.persistentId, int32_t(tags.size()));
      std::vector<int32_t>& holes = gMap.tagHoles[at->second];
      if (std::find(holes.begin(), holes.end(), h) == holes.end()) holes.push_back(h);
      // A face that cannot carry its tag is found again afterwards only if it keeps its id.
      if (added && DefineTopoMap()) SetFaceTopoTag(solid, f.persistentId, at->second);
    }
  }
}

int32_t RemapAfter(int32_t solid) {
  std::set<int32_t> taking;
  for (const auto& [tag, holes] : gMap.tagHoles) taking.insert(holes.begin(), holes.end());
  for (int32_t h : taking)
    if (OnSolid(h, solid)) GetHoleRec(h)->faces.clear();
  // Faces that took a tag over from others while the modeller worked.
  for (const auto& [entity, tag] : gMap.inherited) {
    const auto it = gMap.tagHoles.find(tag);
    const CBiEntity e{UBiEntity(entity)};
    if (it == gMap.tagHoles.end() || !e.valid()) continue;
    for (int32_t h : it->second)
      if (OnSolid(h, solid)) AppendFace(h, int64_t(uint64_t(e.id())), entity);
  }
  gMap.inherited.clear();
  // Every face of the body now carrying a tag, which it then loses.
  const BiAttrDef def = gMap.defHandle() == -1 ? 0 : BiAttrDef(gMap.defHandle());
  if (def != 0)
    for (CBiFace f : SolidFaces(solid)) {
      std::vector<int32_t> items;
      if (!f.find_attribute(def)) continue;
      if (f.attribute_ints(def, 0, &items) && !items.empty()) {
        const auto it = gMap.tagHoles.find(items[0]);
        if (it != gMap.tagHoles.end())
          for (int32_t h : it->second)
            if (OnSolid(h, solid)) AppendFace(h, int64_t(uint64_t(f.id())), 0);
      }
      f.delete_attribute(def);
    }
  int32_t deleted = 0;
  for (int32_t h : taking)
    if (OnSolid(h, solid) && GetHoleRec(h)->faces.empty()) {
      RemoveHoleFeature(h);
      ++deleted;
    }
  ForgetTopoMap();
  if (deleted > 0) qv_HFReloadBoreInfo(-1);
  return 0;
}

}  // namespace

bool GetHoleFaceAttDef(int32_t* def) {
  int32_t n = FindAttrDefKey(kHoleFaceAttName);
  if (n < 0 && InstallAttDef(kHoleFaceAttName, kAttrBinary)) n = FindAttrDefKey(kHoleFaceAttName);
  if (n < 0) return false;
  if (def) *def = n;
  return true;
}

int32_t TagHoleFaces(int32_t solid) {
  bool any = false;
  for (int32_t h = 1; h <= HoleCount() && !any; ++h) any = OnSolid(h, solid) && !GetHoleRec(h)->faces.empty();
  if (!any) return 0;
  int32_t def = -1;
  if (!GetHoleFaceAttDef(&def)) return -1;
  for (int32_t h = 1; h <= HoleCount(); ++h) {
    if (!OnSolid(h, solid)) continue;
    uint8_t value[4];
    lecodec::PutI32(value, h);
    for (const HoleFaceRef& f : GetHoleRec(h)->faces) {
      const CBiEntity face = FaceOfSolid(solid, f.persistentId);
      if (!face.valid()) continue;  // a face the body no longer has cannot be followed
      AttList* list = FaceListMade(face);
      Attribute* att = list ? AddAttribute(list, def) : nullptr;
      if (!att || !SetAttrBinary(att, value, sizeof value)) return -1;
    }
  }
  return 0;
}

int32_t CollectTaggedHoleFaces(int32_t solid, int32_t mode) {
  if (HoleCount() <= 0) return 0;
  const std::vector<CBiFace> faces = SolidFaces(solid);
  if (faces.empty()) return 0;
  // Without the definition no face can carry a tag: the part is not given one just to look.
  const int32_t def = FindAttrDefKey(kHoleFaceAttName);
  if (def < 0) return IsAttStoreActive() ? 0 : -2;
  const int32_t count = HoleCount();
  std::map<int32_t, int32_t> made;  // source -> new hole feature
  std::set<int32_t> fresh;
  for (const CBiFace& face : faces) {
    AttList* list = GetAttrSet(GetBiEntityAttList(face));
    Attribute* att = list ? FindAttrDef(list, def) : nullptr;
    if (!att) continue;
    uint8_t value[4];
    if (mode != 2 && AttrBinarySize(att) == 4 && GetAttrBinary(att, value, sizeof value)) {
      const int32_t n = lecodec::GetI32(value);
      const HoleFeatureRec* src = n >= 1 && n <= count && !fresh.count(n) ? GetHoleRec(n) : nullptr;
      if (src && IsHoleValid(n) && src->ownerKind == 2) {
        auto it = made.find(n);
        if (it == made.end()) {
          HoleFeatureRec copy = *src;
          copy.importMark = 1;
          copy.faces.clear();
          copy.selected = false;  // the copy enters no selection the source was in
          const int32_t m = NewHoleFeature(true);
          *GetHoleRec(m) = copy;
          fresh.insert(m);
          it = made.emplace(n, m).first;
          for (int32_t g : GroupsOfHole(n)) AddHolesToGroup(g, &m, 1);
        }
        HoleFeatureRec* rec = GetHoleRec(it->second);
        rec->faces.push_back(HoleFaceRef{int64_t(uint64_t(face.id())), 0});
        if (mode == 1) rec->solid = solid;
      }
    }
    DeleteAttribute(list, def);
  }
  return 0;
}

void ClearSolidHoleFaces(int32_t solid) {
  for (int32_t h = 1; h <= HoleCount(); ++h)
    if (OnSolid(h, solid)) GetHoleRec(h)->faces.clear();
}

int32_t HoleTopoMap::defHandle() const { return GetHoleTopoMapAttribId(); }

HoleTopoMap& TheHoleTopoMap() { return gMap; }

int32_t SetFaceTopoTag(int32_t solid, int64_t face, int32_t tag) {
  if (GetSolidBiId(solid) == 0) return -1;
  CBiEntity e = FaceOfSolid(solid, face);
  if (!e.valid()) return -2;
  const BiAttrDef def = BiAttributeDefFind(gMap.attrName);
  const int counts[1] = {1};
  const void* values[1] = {&tag};
  return def != 0 && e.create_attribute(def, counts, values) == 0 ? 0 : -2;
}

int32_t RemapHolesAroundSimplify(int32_t solid, bool before) {
  if (before) {
    RemapBefore(solid);
    return 0;
  }
  return RemapAfter(solid);
}

void InstallHoleFaceTagHooks() {
  HoleFeatureHooks h = GetHoleFeatureHooks();
  h.markHoleFaces = [](int32_t solid) { TagHoleFaces(solid); };
  h.reattachHoleFeatures = [](int32_t solid, int32_t mode) { CollectTaggedHoleFaces(solid, mode); };
  h.preserveHoleFeatures = [](int32_t solid, int32_t on) { RemapHolesAroundSimplify(solid, on != 0); };
  h.deleteSolidHoleFeatures = [](int32_t solid, int32_t reload, int32_t orphans) {
    return DeleteSolidHoles(solid, reload != 0, orphans != 0);
  };
  // After a split the pieces hold their hole features; the source keeps its own, untagged.
  h.remapHoleFeatureFaces = [](int32_t source, int32_t, int32_t) {
    CollectTaggedHoleFaces(source, 2);
    return int32_t(0);
  };
  SetHoleFeatureHooks(h);
}
