/*
 * Reads, writes and removes user attributes on 2-D entities, on solids with their faces and edges,
 * and on features. The kind bits of a Geos record pick the path: a solid thing's list is reached
 * by modeller entity or by solid number and id, a 2-D entity's through the current workgroup, and
 * a feature's through the shared feature state. Keys are turned into part definition numbers, and
 * the lists are then searched by number. Work on another workgroup's entity runs inside a scope
 * that switches workgroups and uses one file-wide saved copy of both selection lists.
 */
#include "plugins/attributes/entity_attrs.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "geometry/attr_lists.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "plugins/attributes/attr_lists_adapter.h"
#include "plugins/attributes/attr_model.h"
#include "plugins/attributes/feature_state.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

bool IsSolidKind(int32_t kind) { return (kind & UATR::GEOS_SOLID_CLASS) != 0; }
// The solid bits win over the feature bit, so a kind that carries both is handled as a solid
// thing.
bool IsFeatureKind(int32_t kind) { return (kind & UATR::GEOS_FEATURE) != 0 && !IsSolidKind(kind); }
bool IsGeometryKind(int32_t kind) { return !IsSolidKind(kind) && !IsFeatureKind(kind); }

// Makes a 2-D thing's workgroup current for the scope and puts the previous one and both
// selection lists back at its end.
class WorkgroupSwitch {
 public:
  explicit WorkgroupSwitch(const UATR::Geos& g) {
    // Nothing is saved or switched for solids, features or a 2-D entity already in the current
    // workgroup; saved_ then stays false and the destructor does nothing.
    if ((g.kind & UATR::GEOS_GEOMETRY) == 0 || IsSolidKind(g.kind) || g.owner == GetCurWG()) return;
    // The selections are copied before the switch and put back after the old workgroup is current
    // again, so changes made to them by either SetCurWG are undone.
    UATR::ManageSelLists(0);
    saved_ = true;
    previous_ = GetCurWG();
    SetCurWG(int16_t(g.owner));
  }
  ~WorkgroupSwitch() {
    if (!saved_) return;
    if (previous_ != GetCurWG()) SetCurWG(previous_);
    UATR::ManageSelLists(1);
  }
  WorkgroupSwitch(const WorkgroupSwitch&) = delete;
  WorkgroupSwitch& operator=(const WorkgroupSwitch&) = delete;

 private:
  bool saved_ = false;
  int16_t previous_ = -1;
};

// The read side's list of a solid thing.
AttList* FindSolidList(const UATR::Geos& g) {
  // A known modeller entity takes precedence over owner and id. The last argument of the lookups
  // by id tells faces (0) from edges (1).
  if (g.entity != 0) return uatr_lists::GetEntityAttList(g.entity);
  switch (g.kind) {
    case UATR::GEOS_FACE: return uatr_lists::GetEntityAttListById(g.owner, g.id, 0);
    case UATR::GEOS_EDGE: return uatr_lists::GetEntityAttListById(g.owner, g.id, 1);
    case UATR::GEOS_BODY: return uatr_lists::GetSolidAttList(g.owner);
    default: return nullptr;
  }
}

std::unique_ptr<CSelectList> gSavedGeoSel;
std::unique_ptr<CSolidList> gSavedSolidSel;

// Order counts: the same entries in another sequence make the selections differ.
bool SameSelection(const CSelectList& a, const CSelectList& b) {
  std::vector<SelectEntry> x, y;
  a.CollectEntries(x);
  b.CollectEntries(y);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i].ref != y[i].ref || x[i].mode != y[i].mode || x[i].param != y[i].param) return false;
  return true;
}

}  // namespace

int32_t ReadAttList(AttList* list, UATR::AttrTable& out) {
  if (!list) return -1;
  // A list without attributes is a success that appends nothing; only a null list gives -1.
  const int32_t n = GetAttListCount(list);
  std::vector<Attribute*> atts(size_t(std::max(n, 0)));
  if (n > 0) GetAttListAtts(list, atts.data(), nullptr);
  for (Attribute* att : atts) {
    UATR::Attr a;
    const char* name = AttrName(att);
    if (name && *name) {
      a.key = name;
      a.type = AttrTypeFromKey(name);
    }
    switch (AttrTypeOf(att)) {
      case kAttrInt: {
        int32_t v = 0;
        GetAttrInt(att, &v);
        a.data.resize(4);
        std::memcpy(a.data.data(), &v, 4);
        break;
      }
      case kAttrReal: {
        double v = 0;
        GetAttrReal(att, &v);
        a.data.resize(8);
        std::memcpy(a.data.data(), &v, 8);
        break;
      }
      case kAttrText: {
        const int32_t size = AttrTextSize(att);
        if (size >= 0) {
          // The terminating zero is kept in the value: "abc" has size 3 and yields 4 bytes, and an
          // empty text yields 1.
          std::vector<char> text(size_t(size) + 1, 0);
          GetAttrText(att, text.data(), text.size());
          a.data.assign(text.begin(), text.end());
        }
        break;
      }
      case kAttrBinary: {
        const int32_t size = AttrBinarySize(att);
        if (size > 0) {
          a.data.resize(size_t(size));
          GetAttrBinary(att, a.data.data(), a.data.size());
        }
        break;
      }
      // An attribute of any other type still gets its entry, with empty data, so the entries match
      // the list's attributes one for one.
      default:
        break;
    }
    out.push_back(std::move(a));
  }
  return 0;
}

std::vector<int32_t> GetAttDefIndexes(const UATR::AttrTable& t) {
  std::vector<int32_t> out;
  out.reserve(t.size());
  for (const UATR::Attr& a : t) {
    const int32_t n = uatr_lists::GetPartAttDef(a.key.c_str());
    // Entries are never dropped, so index i here belongs to entry i of t; callers must skip the -1
    // values.
    out.push_back(n < 0 ? -1 : n);
  }
  return out;
}

int32_t ReadEntityAttrs(int32_t entity, UATR::Geos& g) {
  AttList* list = uatr_lists::GetEntityAttList(entity);
  return list ? ReadAttList(list, g.attrs) : 0;
}

void RemoveDefsFromEntity(int32_t entity, const std::vector<int32_t>& defs) {
  AttList* list = uatr_lists::GetEntityAttList(entity);
  if (!list) return;
  for (int32_t d : defs)
    if (d >= 0) uatr_lists::DeleteAttribute(list, d);
}

int32_t SetGeosAttrsImpl(const UATR::Geos& g, const UATR::AttrTable& t, bool clearValues, bool existingOnly,
                         bool overwrite, AttList* list, int32_t entity) {
  GetFeatureColorState().MarkFeatureListDirty();
  // The 2-D list calls below take an id but no workgroup, so the switch must come first and last
  // until the return.
  const WorkgroupSwitch wg(g);
  if (IsFeatureKind(g.kind)) return UATR::AddAttrsToFeature(g.owner, t, clearValues, existingOnly, overwrite);
  const bool solid = IsSolidKind(g.kind);
  // A list passed in is used for solid things only; for a 2-D entity it is replaced by a fresh
  // lookup.
  if (!solid)
    list = uatr_lists::GetGeoAttList(int32_t(g.id));
  else if (!list)
    list = entity != 0 ? uatr_lists::GetEntityAttList(entity) : FindSolidList(g);
  if (existingOnly && !list) return -1;
  for (const UATR::Attr& e : t) {
    int32_t def = uatr_lists::GetPartAttDef(e.key.c_str());
    // An unknown key is installed as a binary definition and its number read back. If that fails,
    // the entry is skipped and the result can still be 0.
    if (def < 0) {
      uatr_lists::InstallAttDef(e.key.c_str(), kAttrBinary);
      def = uatr_lists::GetPartAttDef(e.key.c_str());
      if (def < 0) continue;
    }
    // The list is made only when an entry needs it, so an empty table leaves a bare thing without
    // one. Later entries reuse the new list.
    if (!list) {
      if (existingOnly) continue;
      if (solid) {
        // The caller's entity goes before the record's own; without either, the list is added by
        // owner and id.
        const int32_t tag = entity != 0 ? entity : g.entity;
        if (tag != 0)
          uatr_lists::EnsureEntityAttList(tag, true, g.kind == UATR::GEOS_FACE ? 0 : 1, g.owner, g.id, &list);
        else if (g.kind == UATR::GEOS_FACE)
          list = uatr_lists::AddEntityAttListById(g.owner, g.id, 0);
        else if (g.kind == UATR::GEOS_EDGE)
          list = uatr_lists::AddEntityAttListById(g.owner, g.id, 1);
        else if (g.kind == UATR::GEOS_BODY)
          list = uatr_lists::AddSolidAttList(g.owner);
      } else {
        list = uatr_lists::AddGeoAttList(int32_t(g.id));
      }
      if (!list) continue;
    }
    Attribute* att = uatr_lists::GetAttribute(list, def);
    // This stops at the first attribute already there. Entries handled before it stay written:
    // with keys A, B, C and only B present, A is added, -2 is returned and C is not reached.
    if (att && !overwrite) return -2;
    if (!att) {
      if (existingOnly) continue;
      att = uatr_lists::AddAttribute(list, def);
      if (!att) continue;
    }
    static const uint8_t kUnset = 0;
    // Clearing keeps the attribute in the list and gives it a value of one zero byte.
    if (clearValues)
      uatr_lists::SetAttributeBinary(att, &kUnset, 1);
    else
      uatr_lists::SetAttributeBinary(att, e.data.data(), e.data.size());
  }
  return 0;
}

void LeaveFeaturesOnCopy(int32_t solid) {
  const UATR::AttrTable features = UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskFeature);
  if (features.empty()) return;
  UATR::Geos g;
  g.owner = solid;
  g.kind = UATR::GEOS_BODY;
  UATR::RemoveGeosAttrs(g, features, false);
}

namespace UATR {

AttrTable GetGeosAttrs(Geos& g) {
  const WorkgroupSwitch wg(g);
  AttrTable out;
  if (IsSolidKind(g.kind)) {
    ReadAttList(FindSolidList(g), out);
  } else if (IsFeatureKind(g.kind)) {
    FeatureColorState& s = GetFeatureColorState();
    // The search hands back a default attribute for an unknown id, so the type is tested before
    // the key is used to pick the feature's own table.
    const Attr f = s.FindFeatureAttr(g.owner);
    if (f.type == eAttFeature) out = s.GetAttrTable(f.key.c_str());
  } else {
    ReadAttList(uatr_lists::GetGeoAttList(int32_t(g.id)), out);
  }
  return out;
}

int32_t SetGeosAttrs(const Geos& g, const AttrTable& t, bool clearValues, bool existingOnly, bool overwrite) {
  return SetGeosAttrsImpl(g, t, clearValues, existingOnly, overwrite, nullptr, 0);
}

int32_t RemoveGeosAttrs(Geos& g, const AttrTable& t, bool withFacesAndEdges) {
  // An empty table returns before the feature list is marked dirty, so it causes no refresh.
  if (t.empty()) return 0;
  GetFeatureColorState().MarkFeatureListDirty();
  const WorkgroupSwitch wg(g);
  AttList* list = nullptr;
  if (IsSolidKind(g.kind)) {
    if (g.entity == 0 && g.kind != GEOS_FACE && g.kind != GEOS_EDGE && g.kind != GEOS_BODY) return -1;
    list = FindSolidList(g);
    // Faces and edges are stripped before the body's own list is looked at. A -1 further down
    // therefore speaks only of the body's list; its faces and edges may already have lost their
    // attributes.
    if (g.kind == GEOS_BODY && withFacesAndEdges && IsSolidLive(g.owner)) {
      // The definitions are looked up once here instead of again for each face and edge.
      const std::vector<int32_t> defs = GetAttDefIndexes(t);
      const CBiBody body(GetSolidBiId(g.owner));
      for (CBiTopology top = body.first_topology(); top.is(); top = top.next()) {
        for (CBiFace f = top.first_face(); f.is(); f = f.next()) RemoveDefsFromEntity(int32_t(f.entity()), defs);
        for (CBiEdge e = top.first_edge(); e.is(); e = e.next()) RemoveDefsFromEntity(int32_t(e.entity()), defs);
      }
    }
  } else if (IsFeatureKind(g.kind)) {
    return RemoveAttrsFromFeature(g.owner, t);
  } else {
    list = uatr_lists::GetGeoAttList(int32_t(g.id));
  }
  if (!list) return -1;
  for (const Attr& e : t) {
    // A key without a part definition cannot be in any list, so it is passed over without an
    // error.
    const int32_t def = uatr_lists::GetPartAttDef(e.key.c_str());
    if (def >= 0) uatr_lists::DeleteAttribute(list, def);
  }
  return 0;
}

// Mode 0 copies both selections, mode 1 puts them back and drops the copies; other modes do
// nothing. Mode 1 without an earlier mode 0 is harmless, since both pointers are then null.
int32_t ManageSelLists(int32_t mode) {
  if (mode == 0) {
    if (gSavedGeoSel) return 0;  // saves do not nest
    gSavedGeoSel = std::make_unique<CSelectList>(GetGeoSelectList());
    gSavedSolidSel = std::make_unique<CSolidList>(GetSolidSelectList());
  } else if (mode == 1) {
    if (gSavedGeoSel) {
      // The swap leaves the replaced selection in the saved object, which the reset then destroys.
      // An unchanged selection is not touched.
      if (!SameSelection(*gSavedGeoSel, GetGeoSelectList())) GetGeoSelectList().Swap(*gSavedGeoSel);
      gSavedGeoSel.reset();
    }
    if (gSavedSolidSel) {
      if (gSavedSolidSel->Count(0) != GetSolidSelectList().Count(0)) SwapSolidSelectList(*gSavedSolidSel);
      gSavedSolidSel->ClearQuiet();
      gSavedSolidSel.reset();
    }
  }
  return 0;
}

}  // namespace UATR
