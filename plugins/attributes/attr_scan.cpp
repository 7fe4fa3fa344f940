// The scan of the part's things that carry given attributes, the selection as things, selecting
// and deselecting things, and the removal of attributes from everything at once.
#include "plugins/attributes/attr_scan.h"

#include <algorithm>
#include <map>

#include "document/process_groups.h"
#include "geometry/annotation_list.h"
#include "geometry/attr_lists.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "plugins/attributes/attr_lists_adapter.h"
#include "plugins/attributes/attr_model.h"
#include "plugins/attributes/entity_attrs.h"
#include "plugins/attributes/feature_state.h"
#include "services/run_mode.h"
#include "solids/selection/solid_list.h"
#include "solids/table/attr_marks.h"
#include "solids/table/solid_table.h"
#include "solids/windows/bag_plugin.h"
#include "solids/windows/body_bag.h"

namespace {

FeatureColorState& S() { return GetFeatureColorState(); }

constexpr int32_t kScanTypes[] = {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve};

bool IsSolidKind(int32_t kind) { return (kind & UATR::GEOS_SOLID_CLASS) != 0; }
// The solid class wins: a kind with both bits set counts as a solid, not as a feature.
bool IsFeatureKind(int32_t kind) { return (kind & UATR::GEOS_FEATURE) != 0 && !IsSolidKind(kind); }


// Makes each workgroup current in turn without the full switch (the selection lists stay as
// they are) and puts the first one back at the end.
class WorkgroupVisit {
 public:
  WorkgroupVisit() { rec_.saved = GetCurWG(), rec_.load = 1; }
  ~WorkgroupVisit() { RestoreTempWG(rec_); }
  // A copy would put the starting workgroup back a second time, possibly in the middle of a walk.
  WorkgroupVisit(const WorkgroupVisit&) = delete;
  WorkgroupVisit& operator=(const WorkgroupVisit&) = delete;
  void Visit(int16_t wg) { SwitchTempWG(rec_, wg); }
  int16_t Start() const { return rec_.saved; }

 private:
  TempWGRec rec_{};
};

// One definition out of the list is enough. Negative indexes are passed over, and a null list
// carries nothing.
bool SomeDefIn(AttList* list, const std::vector<int32_t>& defs) {
  if (!list) return false;
  for (int32_t d : defs)
    if (d >= 0 && uatr_lists::GetAttribute(list, d)) return true;
  return false;
}

bool InDeletedState(int32_t solid) { return IsDeletedStatus(GetSolidStatus(solid)); }

// The stash number the stash window gives a solid; -1 when it gives none.
int32_t StashNumberOf(int32_t solid) {
  int32_t number = -1;
  ZizaRovSendMessage(13, solid, reinterpret_cast<intptr_t>(&number));
  return number;
}

// The modeller tag of a face or edge record: its own, else resolved from the solid and the id.
UBiEntity TagOf(const UATR::Geos& g) {
  // A record without a tag of its own is looked up through its solid's body and the persistent id.
  // The result 0 tells SelectGeos to leave the selection alone.
  if (g.entity != 0) return UBiEntity(g.entity);
  if (!IsSolidLive(g.owner)) return 0;
  return CBiEntity(GetSolidBiId(g.owner), CBiId(uint64_t(g.id))).entity();
}

}  // namespace

// Replaces the contents of out. A type that is neither an annotation nor in kScanTypes gives an
// empty list.
void ListWGGeoIds(std::vector<int32_t>& out, int16_t wg, int32_t type) {
  out.clear();
  if (type == kGeoDimension || type == kGeoText) {
    const AnnotationList* list = GetWGAnnotations(wg);
    if (!list) return;
    const int32_t n = list->Count(type == kGeoDimension ? 2 : 3);
    // Annotations are numbered from 0, whereas the geometry slots below run from 1 up to and
    // including the slot count.
    for (int32_t i = 0; i < n; ++i) out.push_back(PackGeoId(GeoRef{i, type}));
    return;
  }
  if (std::find(std::begin(kScanTypes), std::end(kScanTypes), type) == std::end(kScanTypes)) return;
  const int32_t slots = GetGeoSlotCount(type);
  for (int32_t slot = 1; slot <= slots; ++slot) {
    const GeoRef ref{slot, type};
    if (IsDeletedStatus(GetGeoStatus(wg, ref))) continue;
    out.push_back(PackGeoId(ref));
  }
}

// Appends to out. With empty defs every id is taken, even one without an attribute list; otherwise
// the thing needs at least one of the definitions.
void CollectGeometryGeoss(const std::vector<int32_t>& defs, const std::vector<int32_t>& ids, UATR::GeosTable& out) {
  for (int32_t id : ids) {
    AttList* list = uatr_lists::GetGeoAttList(id);
    if (!list && !defs.empty()) continue;
    if (!defs.empty() && !SomeDefIn(list, defs)) continue;
    UATR::Geos g;
    // The owner is whichever workgroup is current, so the caller has to visit the ids' workgroup
    // first.
    g.owner = GetCurWG();
    g.id = id;
    g.kind = UATR::GEOS_GEOMETRY;
    g.attrs = UATR::GetGeosAttrs(g);
    out.push_back(std::move(g));
  }
}

// On false, out is left as it was. For a body the entity argument is not looked at, so the scan
// passes an empty one.
bool MakeSolidGeos(const std::vector<int32_t>& defs, int32_t kind, const CBiEntity& entity, int32_t solid,
                   UATR::Geos& out) {
  AttList* list = nullptr;
  if (kind == UATR::GEOS_BODY) {
    list = uatr_lists::AddSolidAttList(solid);
  } else {
    if (!entity.valid()) return false;
    // The scan leaves every face and edge it visits with a list of its own; no undo step.
    uatr_lists::EnsureEntityAttList(int32_t(entity.entity()), false, kind == UATR::GEOS_FACE ? 0 : 1, solid,
                                    int64_t(uint64_t(entity.id())), &list);
  }
  if (!list && !defs.empty()) return false;
  if (!defs.empty() && !SomeDefIn(list, defs)) return false;
  // The scan reuses one record that may just have been moved from, so it starts afresh here.
  out = UATR::Geos();
  out.owner = solid;
  out.kind = kind;
  if (kind != UATR::GEOS_BODY) {
    out.id = int64_t(uint64_t(entity.id()));
    out.entity = int32_t(entity.entity());
  }
  if (list) ReadAttList(list, out.attrs);
  return true;
}

void RemoveDefsFromGeoIds(const std::vector<int32_t>& defs, const std::vector<int32_t>& ids) {
  for (int32_t id : ids) {
    AttList* list = uatr_lists::GetGeoAttList(id);
    if (!list) continue;
    for (int32_t d : defs)
      if (d >= 0) uatr_lists::DeleteAttribute(list, d);
  }
}

namespace UATR {

// Collects in a fixed order: 2-D geometry by workgroup, then each solid's body, faces and edges,
// then features. A user abort ends the scan and returns what was found so far.
GeosTable GetGeoss(const GeoListFilter& filter, const AttrTable& t) {
  const SilentScope silent;
  const int32_t flags = filter.flags;
  const bool restrict = (flags & GLF_RESTRICT) != 0;
  const bool hasAttrs = (flags & GLF_HAS_ATTRS) != 0;
  const int32_t n = SolidTableLoaded() ? SolidCount() : 0;
  const AttrTable F = GetGlobalAttrs(nullptr, eAttMaskFeature);
  CProgress progress(kScanProgressText, int32_t(GetWGListCount()) + int32_t(F.size()) + n - 1);
  GeosTable out;
  // Asking for attributes but naming none must give nothing; further down, an empty definition
  // list would mean no filtering at all.
  if (hasAttrs && t.empty()) return out;
  if (flags & GLF_SELECTION) return GetSelectedGeoss();

  const AttrTable d = hasAttrs ? t : AttrTable();
  // Values are compared only when the table holds exactly one attribute. With two or more,
  // carrying any one of them is enough and GLF_MATCH_VALUE has no effect.
  const bool single = hasAttrs && (flags & GLF_MATCH_VALUE) && t.size() == 1;
  const std::vector<int32_t> defs = GetAttDefIndexes(d);
  auto passes = [&](const Geos& g) { return !single || MatchesValueOf(t[0], g.attrs); };
  auto append = [&](Geos&& g) {
    if (passes(g)) out.push_back(std::move(g));
  };

  // Paired with ManageSelLists(1) after the solids. The loops in between leave by break, not
  // return, so that the second call is reached.
  ManageSelLists(0);
  {
    // The enclosing block ends this object's life, and so puts the starting workgroup back, before
    // the solids are walked.
    WorkgroupVisit visit;
    const int16_t remembered = visit.Start();
    const int16_t count = GetWGListCount();
    for (int16_t i = 1; i <= count; ++i) {
      // Stepping comes before the filters, so skipped workgroups also move the bar.
      if (progress.Step()) break;
      const int16_t w = GetWGListEntry(i);
      if (w < 0) continue;
      if (restrict && (flags & GLF_ALL_WGS) == 0) {
        // If both flags are set, a workgroup must be the starting one and also be listed; with
        // neither, none passes. The comparison uses the remembered number because Visit changes
        // the current workgroup.
        const bool current = (flags & GLF_CURRENT_WG) != 0, listed = (flags & GLF_LISTED_WGS) != 0;
        if ((current && w != remembered) || (listed && filter.workgroups.count(w) == 0) || (!current && !listed))
          continue;
      }
      visit.Visit(w);
      for (int32_t type : kScanTypes) {
        std::vector<int32_t> ids;
        ListWGGeoIds(ids, w, type);
        if (ids.empty()) continue;
        GeosTable found;
        CollectGeometryGeoss(defs, ids, found);
        for (Geos& g : found) append(std::move(g));
      }
    }
  }
  const bool solidsWanted = !restrict || (flags & (GLF_PLAIN_SOLIDS | GLF_ALL_STASHED | GLF_STASH_BRACKET)) != 0;
  if (solidsWanted && !progress.Stopped()) {
    const bool bracket = restrict && (flags & GLF_STASH_BRACKET) != 0;
    // Message 0 is sent with 1 before the walk and with 0 after it. An abort only breaks out of
    // the loop, so the closing message still goes out.
    if (bracket) ZizaRovSendMessage(0, 1, 0);
    for (int32_t i = 1; i <= n; ++i) {
      if (progress.Step()) break;
      const SolidRec* r = GetSolidRecPtr(i);
      if (!r) continue;
      if (restrict) {
        // In a restricted scan a solid that is not stashed needs GLF_PLAIN_SOLIDS. A stashed one
        // passes with GLF_ALL_STASHED, or else by having its stash number in filter.stashIds.
        if (!r->stashed) {
          if ((flags & GLF_PLAIN_SOLIDS) == 0) continue;
        } else if ((flags & GLF_ALL_STASHED) == 0) {
          if (filter.stashIds.empty() || filter.stashIds.count(StashNumberOf(i)) == 0) continue;
        }
      }
      if (InDeletedState(i)) continue;
      Geos g;
      // A body that fails the filter does not end the work on its solid: faces and edges carry
      // attributes of their own and are tested separately.
      if (MakeSolidGeos(defs, GEOS_BODY, CBiEntity(), i, g)) append(std::move(g));
      const CBiBody body(GetSolidBiId(i));
      for (CBiTopology top = body.first_topology(); top.is(); top = top.next()) {
        for (CBiFace f = top.first_face(); f.is(); f = f.next())
          if (MakeSolidGeos(defs, GEOS_FACE, f, i, g)) append(std::move(g));
        for (CBiEdge e = top.first_edge(); e.is(); e = e.next())
          if (MakeSolidGeos(defs, GEOS_EDGE, e, i, g)) append(std::move(g));
      }
    }
    if (bracket) ZizaRovSendMessage(0, 0, 0);
  }
  ManageSelLists(1);

  if ((!restrict || (flags & GLF_FEATURES)) && !progress.Stopped()) {
    AttrRule rule;
    if (single) rule = MakeEqualityRule(t[0]);
    for (const Attr& q : F) {
      if (progress.Step()) break;
      const FeatureRecord r = DecodeFeatureRecord(q, false);
      Geos g;
      g.owner = r.id;
      g.id = 0;
      g.kind = GEOS_FEATURE;
      bool hit = false;
      for (const Attr& u : GetGlobalAttrs(q.key.c_str(), eAttMaskAll)) {
        // After the first hit the comparing stops, but the loop goes on so that the record
        // receives all the feature's attributes.
        if (!hit && hasAttrs) {
          for (const Attr& v : t) {
            if (u.key != v.key) continue;
            hit = single ? MakeEqualityRule(v).Matches(u) : true;
            break;
          }
        }
        g.attrs.push_back(u);
      }
      // GLF_FEATURES takes every feature, hit or not. Without it a feature needs a hit, so a scan
      // with neither GLF_HAS_ATTRS nor GLF_FEATURES lists no features.
      if ((hasAttrs && hit) || (flags & GLF_FEATURES)) out.push_back(std::move(g));
    }
  }
  return out;
}

// Narrows a list already collected, keeping its order. Only keys are compared, not values, and the
// attributes are those stored in the records; nothing is read again from the part.
GeosTable GetGeoss(const GeosTable& g, const AttrTable& t) {
  GeosTable out;
  if (t.empty()) return out;
  for (const Geos& x : g) {
    const bool carries = std::any_of(x.attrs.begin(), x.attrs.end(), [&](const Attr& a) {
      return std::any_of(t.begin(), t.end(), [&](const Attr& k) { return k.key == a.key; });
    });
    if (carries) out.push_back(x);
  }
  return out;
}

GeosTable GetSelectedGeoss() {
  GeosTable out;
  CSolidList& solids = GetSolidSelectList();
  solids.ResetIterator(kSolidListAny);
  int32_t s = 0;
  CSolidListBody* entry = nullptr;
  // Each solid the list yields gets a body record first, followed by its selected faces and then
  // its edges. A null entry means there is nothing below the body to list.
  while (solids.NextBody(&s, &entry)) {
    Geos body;
    body.owner = s;
    body.kind = GEOS_BODY;
    body.attrs = GetGeosAttrs(body);
    out.push_back(std::move(body));
    if (!entry) continue;
    for (int32_t kind : {kSolidListFace, kSolidListEdge}) {
      entry->ResetByKind(kind);
      SolidListItem item;
      while (entry->NextMatch(&item)) {
        const CBiEntity e{UBiEntity(item.tag)};
        if (!e.valid()) continue;
        Geos g;
        g.owner = s;
        g.id = int64_t(uint64_t(e.id()));
        g.kind = kind == kSolidListFace ? GEOS_FACE : GEOS_EDGE;
        g.entity = int32_t(item.tag);
        ReadAttList(uatr_lists::GetEntityAttList(int32_t(item.tag)), g.attrs);
        out.push_back(std::move(g));
      }
    }
  }
  std::vector<GeoRef> refs;
  GetGeoSelectList().CollectAll(refs);
  for (const GeoRef& ref : refs) {
    if (ref.type == kGeoDimension || ref.type == kGeoText) continue;
    Geos g;
    // Selected 2-D geometry is recorded under the current workgroup.
    g.owner = GetCurWG();
    g.id = PackGeoId(ref);
    g.kind = GEOS_GEOMETRY;
    g.attrs = GetGeosAttrs(g);
    out.push_back(std::move(g));
  }
  return out;
}

AttrTable GetSelectedAttrs() {
  const size_t G = GetGlobalAttrs(nullptr, eAttMaskAll).size();
  // std::string's ordering is byte-wise with a shorter key first.
  std::map<std::string, Attr> byKey;
  for (const Geos& g : GetSelectedGeoss()) {
    // If several selected things carry the same key, the value from the last one read is kept.
    for (const Attr& a : g.attrs)
      if (a.type != eAttNone) byKey[a.key] = a;
    // Once there are as many keys as global attributes, the remaining things are not looked at.
    if (byKey.size() == G) break;
  }
  AttrTable out;
  for (auto& [key, a] : byKey) out.push_back(std::move(a));
  return out;
}

void SelectGeos(const Geos& g, bool select, std::set<unsigned>& visited, bool unstash, bool keepModes,
                bool fullRefresh) {
  // Whatever is neither solid nor feature is treated as 2-D geometry.
  const bool geometry = !IsSolidKind(g.kind) && !IsFeatureKind(g.kind);
  // Deselecting geometry of another workgroup does nothing, because no switch is made for a
  // removal.
  if (geometry && !select && g.owner != GetCurWG()) return;
  // Selecting 2-D geometry of another workgroup makes that one current for the call.
  int16_t previous = -1;
  if (geometry && select && g.owner > 0 && g.owner != GetCurWG()) {
    previous = GetCurWG();
    if (!SetCurWG(int16_t(g.owner))) return;
  }
  if (IsFeatureKind(g.kind)) {
    // A feature is expanded once per visited set, which stops endless recursion if its things lead
    // back to it. The caller must pass a fresh set for an independent run, or features already
    // seen are skipped.
    if (visited.insert(unsigned(g.owner)).second) {
      const Attr f = S().FindFeatureAttr(g.owner);
      if (f.type == eAttFeature) {
        GeoListFilter filter;
        filter.flags = GLF_HAS_ATTRS;
        // The filter has no restriction, so the things carrying the feature's attribute are
        // gathered from the whole part, and each goes through this function again.
        for (const Geos& x : GetGeoss(filter, AttrTable{f})) SelectGeos(x, select, visited, unstash, keepModes, fullRefresh);
      }
    }
  } else if (select) {
    // Held through a pointer so that either form of the saver lives until the end of this branch,
    // covering all the additions below.
    std::unique_ptr<SelModeSaver> modes = keepModes ? std::make_unique<SelModeSaver>() : std::make_unique<SelModeSaver>(g);
    if (g.kind == GEOS_FACE || g.kind == GEOS_EDGE) {
      const UBiEntity tag = TagOf(g);
      if (tag != 0) GetSolidSelectList().Add(g.owner, tag, g.kind == GEOS_FACE ? kSolidListFace : kSolidListEdge, true);
    } else if (g.kind == GEOS_BODY) {
      if (IsValidGeo(GeoRef{g.owner, kGeoSolid})) GetSolidSelectList().AddBody(g.owner, true);
    }
    if (IsSolidKind(g.kind) && unstash && g.owner >= 0 && g.owner <= SolidCount()) {
      SolidRec r;
      if (GetSolidRec(r, g.owner)) {
        // A solid with status 3 is only noted as pending. One with status 0 that is stashed is
        // brought back from its bag row, provided a row is found (above 0).
        if (r.status == 3) {
          NotePendingSolid(g.owner);
        } else if (r.status == 0 && r.stashed) {
          const int16_t row = FindBaggedSolid(g.owner);
          if (row > 0) {
            RestoreBagRow(row);
            UpdateAfterUnbag(true, fullRefresh);
          }
        }
      }
    }
    if (geometry) GetGeoSelectList().Add(UnpackGeoId(int32_t(g.id)), true);
  } else {
    if (geometry) {
      GetGeoSelectList().Remove(UnpackGeoId(int32_t(g.id)), true);
    } else if (g.kind == GEOS_BODY) {
      if (IsValidGeo(GeoRef{g.owner, kGeoSolid})) GetSolidSelectList().RemoveBody(g.owner, true);
    } else if (g.kind == GEOS_FACE || g.kind == GEOS_EDGE) {
      const UBiEntity tag = TagOf(g);
      if (tag != 0) GetSolidSelectList().RemoveEntity(g.owner, tag, true);
    }
  }
  // previous stays -1 unless the call switched workgroups, so nothing is put back needlessly.
  if (previous >= 0 && previous != GetCurWG()) SetCurWG(previous);
}

int32_t SelectGeossFromAttrs(const AttrTable& t, bool select, bool unstash, bool forceRemoval, bool refresh) {
  // The old flag is put back rather than cleared, so a nested call does not end the outer one's
  // state. While it is set, CProgress shows no bar.
  const bool previous = IsSelectingFromAttrs();
  SetSelectingFromAttrs(true);
  const int32_t result = S().SelectFeatureGeometry(t, select, unstash, forceRemoval, refresh);
  SetSelectingFromAttrs(previous);
  return result;
}

// The scope bits choose the places: 0x10000 for 2-D geometry, 0x20000 for faces and edges of
// solids, 0x40000 for the named tables. An abort skips the later stages, and what was already
// removed stays removed.
int32_t RemoveAttrsFromGeos(const AttrTable& t, int32_t scope) {
  const bool hasTable = SolidTableLoaded();
  const int32_t n = hasTable ? SolidCount() : 0;
  const int16_t wgCount = GetWGListCount();
  CProgress progress(kRemoveProgressText, int32_t(wgCount) + int32_t(S().namedTables.size()) + n - 1);
  // Marked before any removal, so that the mark is also there if the user aborts halfway.
  S().MarkFeatureListDirty();
  if (wgCount > 0 || n > 0) {
    const std::vector<int32_t> defs = GetAttDefIndexes(t);
    ManageSelLists(0);
    if (scope & 0x10000) {
      WorkgroupVisit visit;
      for (int16_t i = 1; i <= wgCount; ++i) {
        const int16_t w = GetWGListEntry(i);
        if (w >= 0) {
          visit.Visit(w);
          for (int32_t type : kScanTypes) {
            std::vector<int32_t> ids;
            ListWGGeoIds(ids, w, type);
            RemoveDefsFromGeoIds(defs, ids);
          }
        }
        // The step follows the work, so an abort takes effect between workgroups and the one in
        // hand is finished.
        if (progress.Step()) break;
      }
    }
    if ((scope & 0x20000) && !progress.Stopped() && hasTable) {
      for (int32_t i = 1; i <= n; ++i) {
        if (!InDeletedState(i)) {
          const CBiBody body(GetSolidBiId(i));
          for (CBiTopology top = body.first_topology(); top.is(); top = top.next()) {
            for (CBiFace f = top.first_face(); f.is(); f = f.next()) RemoveDefsFromEntity(int32_t(f.entity()), defs);
            for (CBiEdge e = top.first_edge(); e.is(); e = e.next()) RemoveDefsFromEntity(int32_t(e.entity()), defs);
          }
        }
        if (progress.Step()) break;
      }
    }
    ManageSelLists(1);
  }
  if ((scope & 0x40000) && !progress.Stopped()) {
    for (auto it = S().namedTables.begin(); it != S().namedTables.end();) {
      AttrTable& own = it->second;
      // Entries go by key alone; their values do not matter.
      own.erase(std::remove_if(own.begin(), own.end(),
                               [&](const Attr& e) {
                                 return std::any_of(t.begin(), t.end(), [&](const Attr& k) { return k.key == e.key; });
                               }),
                own.end());
      // A table left empty is dropped from the map. Erasing invalidates its iterator, so the loop
      // advances here, with the iterator erase returns, and not in the loop header.
      it = own.empty() ? S().namedTables.erase(it) : std::next(it);
      if (progress.Step()) break;
    }
  }
  // The result is 0 on every path, an abort included.
  return 0;
}

int32_t GetFirstSolRefFromAttrs(AttrTable& t, int32_t* solid) { return S().GetFirstSolidRef(t, solid); }

}  // namespace UATR
