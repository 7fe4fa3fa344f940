/*
 * Stores the part's attributes in numbered lists that geometry, solids, workgroups, coordinate
 * systems, operations and tools refer to by number. Each attribute names its definition by index
 * in the part's table, and that definition's kind decides how its bytes are read. LoadAttributes
 * activates the store after joining the installed definitions to the part's; until then lists
 * cannot be made or fetched. Deleting an owner's list only empties it and clears the owner's
 * number, because removing it would shift the numbers of others. CompactAttLists, which
 * SaveAttributes runs first, drops unused lists and renumbers their owners.
 */
#include "geometry/attr_lists.h"

#include "geometry/attr_def_table.h"

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/le_codec.h"
#include "geometry/workgroups.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

// One value with the index of its definition in gPartDefs. The type is not kept here but looked up
// through that index, so the index must follow whenever definitions move.
struct Attribute {
  int32_t def = 0;
  // The value as it is stored: little-endian numbers, text and binary bytes as they are.
  std::vector<uint8_t> bytes;
};

// Attributes are held by pointer, so an Attribute* handed out stays valid while others are added
// or deleted.
struct AttList {
  std::vector<std::unique_ptr<Attribute>> atts;  // newest first
};

namespace {

// Set at the end of a successful LoadAttributes and dropped by ClearAttStore.
bool gActive = false;
AttrDefTable gPartDefs;
AttrDefTable gInstalledDefs;
// The position in this vector is the number the owners store. Lists leave it one at a time only
// from the back, right after being made; anything else needs the owners renumbered, as
// CompactAttLists does.
std::vector<std::unique_ptr<AttList>> gLists;
AttrOwnerHooks gOwners;

std::string CutName(const char* name) {
  std::string s(name ? name : "");
  if (s.size() > size_t(kAttrNameSize - 1)) s.resize(size_t(kAttrNameSize - 1));
  return s;
}

// Fixed value sizes by type; -1 for the counted types, 0 for types without a value.
int32_t FixedSize(int32_t type) {
  switch (type) {
    case kAttrInt: return 4;
    case kAttrReal: return 8;
    case kAttrText:
    case kAttrBinary: return -1;
    case kAttrPoint:
    case kAttrVector: return 24;
    default: return 0;
  }
}

// 0 stands for a definition that does not exist, which is how PruneAttrSet recognises attributes
// to drop.
int32_t TypeOfDef(int32_t def) {
  return def >= 0 && def < gPartDefs.count() ? gPartDefs[def].kind : 0;
}

std::unique_ptr<Attribute> EmptyAttribute(int32_t def) {
  auto a = std::make_unique<Attribute>();
  a->def = def;
  const int32_t n = FixedSize(TypeOfDef(def));
  // Numbers, points and vectors start as zeros and can be read at once; text and binary values
  // start with no bytes.
  if (n > 0) a->bytes.assign(size_t(n), 0);
  return a;
}

int32_t NumberOf(const AttList* list) {
  if (!list) return -1;
  for (size_t i = 0; i < gLists.size(); ++i)
    if (gLists[i].get() == list) return int32_t(i);
  return -1;
}

bool IsGeoListType(int32_t type) {
  return type == kGeoPoint || type == kGeoLine || type == kGeoCircle || type == kGeoCurve;
}

void PutI32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  lecodec::PutI32(b, v);
  out.insert(out.end(), b, b + 4);
}

}  // namespace

// ---- Store state ------------------------------------------------------------------------------

bool IsAttStoreActive() { return gActive; }

// Every AttList and Attribute pointer handed out ends here. The installed definitions and the
// owner hooks stay, ready for the next load.
void ClearAttStore() {
  gActive = false;
  gLists.clear();
  gPartDefs.clear();
}

void FreeAttStore() {
  ClearAttStore();
  gInstalledDefs.clear();
}

bool LoadAttributes(const uint8_t* atdf, size_t atdfSize, const uint8_t* atrb, size_t atrbSize) {
  // The old content goes first, so a load that fails leaves an empty, inactive store and not the
  // previous one.
  ClearAttStore();
  // Comes before the merge so that a definition the hook installs also reaches the part. With the
  // store inactive, InstallAttDef writes to the installed table alone.
  InstallSolidAttDef();
  AttrDefTable defs;
  if (!defs.load(atdf, atdfSize)) return false;
  // The installed definitions join the part's only when no name disagrees on its type.
  if (!defs.compatible(gInstalledDefs) || !defs.merge(gInstalledDefs, nullptr)) return false;

  std::vector<std::unique_ptr<AttList>> lists;
  // Without an attribute record the store still becomes active, with definitions but no lists.
  if (atrb) {
    size_t pos = 0;
    auto take32 = [&](int32_t* v) {
      // pos never exceeds atrbSize, so the subtraction cannot wrap around.
      if (atrbSize - pos < 4) return false;
      *v = lecodec::GetI32(atrb + pos);
      pos += 4;
      return true;
    };
    int32_t nLists = 0;
    // Each list takes at least the 4 bytes of its own count, so a count larger than the rest of
    // the record could hold is refused before any list is built. The attribute count below is
    // bounded in the same way by the definition index.
    if (!take32(&nLists) || nLists < 0 || size_t(nLists) > (atrbSize - pos) / 4) return false;
    for (int32_t l = 0; l < nLists; ++l) {
      auto list = std::make_unique<AttList>();
      int32_t nAtts = 0;
      if (!take32(&nAtts) || nAtts < 0 || size_t(nAtts) > (atrbSize - pos) / 4) return false;
      for (int32_t a = 0; a < nAtts; ++a) {
        int32_t def = 0;
        // Checked against the merged table, so every attribute that gets in has a definition.
        if (!take32(&def) || def < 0 || def >= defs.count()) return false;
        auto att = std::make_unique<Attribute>();
        att->def = def;
        int32_t size = FixedSize(defs[def].kind);
        // Only text and binary values carry their size in the record; for the others it follows
        // from the type.
        if (size < 0 && (!take32(&size) || size < 0)) return false;
        if (size_t(size) > atrbSize - pos) return false;
        att->bytes.assign(atrb + pos, atrb + pos + size);
        pos += size_t(size);
        list->atts.push_back(std::move(att));
      }
      lists.push_back(std::move(list));
    }
  }
  // Nothing is taken over until the whole record has been read.
  gPartDefs = std::move(defs);
  gLists = std::move(lists);
  gActive = true;
  return true;
}

bool SaveAttributes(std::vector<uint8_t>& atdf, std::vector<uint8_t>& atrb) {
  if (!gActive) return false;
  // This can change the list numbers the owners hold, so owner records written out before this
  // call would carry old numbers.
  CompactAttLists();
  atdf.clear();
  atrb.clear();
  gPartDefs.save(atdf);
  PutI32(atrb, int32_t(gLists.size()));
  for (const auto& list : gLists) {
    PutI32(atrb, int32_t(list->atts.size()));
    for (const auto& a : list->atts) {
      PutI32(atrb, a->def);
      // The size goes out only for the counted types, matching the load. A text of 3 characters
      // takes 4 + 4 + 3 = 11 bytes, an integer 4 + 4 = 8.
      if (FixedSize(TypeOfDef(a->def)) < 0) PutI32(atrb, int32_t(a->bytes.size()));
      atrb.insert(atrb.end(), a->bytes.begin(), a->bytes.end());
    }
  }
  return true;
}

// ---- Definitions ------------------------------------------------------------------------------

bool InstallAttDef(const char* name, int32_t type) {
  const std::string n = CutName(name);
  if (n.empty()) return false;
  // While a part is loaded its table is asked first: a name already there with another type ends
  // the call before the installed table is touched.
  if (gActive && gPartDefs.find_or_add(n.c_str(), type) < 0) return false;
  return gInstalledDefs.find_or_add(n.c_str(), type) >= 0;
}

namespace {
// The table without entry n (its later entries move down by one).
AttrDefTable Without(const AttrDefTable& t, int32_t n) {
  AttrDefTable out;
  // Entries are appended whole, so callbacks and order are kept.
  for (int32_t i = 0; i < t.count(); ++i)
    if (i != n) out.append(t[i]);
  return out;
}
}  // namespace

bool UnInstallAttDef(const char* name) {
  const std::string key = CutName(name);
  if (key.empty()) return false;
  if (gActive) {
    const int32_t n = gPartDefs.find(key.c_str());
    // Refuses an unknown name (-1) and also the definition at index 0, which cannot be
    // uninstalled.
    if (n < 1) return false;
    for (const auto& list : gLists)
      for (const auto& a : list->atts)
        if (a->def == n) return false;  // still in use: the definition must stay
    // Later definitions are about to move down by one, and the attributes must follow: with 3
    // removed, an attribute of definition 5 now means 4.
    for (auto& list : gLists)
      for (auto& a : list->atts)
        if (a->def > n) --a->def;
    gPartDefs = Without(gPartDefs, n);
  }
  const int32_t m = gInstalledDefs.find(key.c_str());
  if (m < 1) return false;
  gInstalledDefs = Without(gInstalledDefs, m);
  return true;
}

void SetAttribTransformCallBack(const char* name, AttribTransformFn fn) {
  const std::string key = CutName(name);
  // Kept in the tables' generic slot; cast back to its own type before any call.
  const auto stored = reinterpret_cast<AttrDefCallback>(fn);
  // Set in both tables, since TransformAttributes calls the part's entry and
  // GetAttribTransformCallBack reads the installed one. A name found in neither is ignored.
  for (AttrDefTable* t : {&gPartDefs, &gInstalledDefs})
    if (const int32_t n = t->find(key.c_str()); n >= 0) (*t)[n].callback = stored;
}

AttribTransformFn GetAttribTransformCallBack(const char* name) {
  const std::string key = CutName(name);
  const int32_t n = gInstalledDefs.find(key.c_str());
  return n >= 0 ? reinterpret_cast<AttribTransformFn>(gInstalledDefs[n].callback) : nullptr;
}

void TransformAttributes(const GeoRef& entity, int32_t flag, const double matrix[12]) {
  AttList* list = entity.type == kGeoSolid ? GetSolidAttList(entity.slot) : GetGeoAttrSet(entity);
  if (!list) return;
  // A callback may change the list: walk its definitions as they were and find each again.
  std::vector<int32_t> defs;
  for (auto& a : list->atts) defs.push_back(a->def);
  for (int32_t def : defs) {
    Attribute* a = FindAttrDef(list, def);
    // An earlier callback may have deleted this attribute or removed definitions.
    if (!a || def < 0 || def >= gPartDefs.count()) continue;
    // The callback gets the entity as one number, slot * 20 + type: slot 3 with type 2 would be
    // 62.
    if (auto fn = reinterpret_cast<AttribTransformFn>(gPartDefs[def].callback))
      fn(entity.slot * 20 + entity.type, a, flag, matrix);
  }
}

bool DefineAttr(const char* name, int32_t kind) { return InstallAttDef(name, kind); }

bool HasAttrDef(const char* name) { return FindAttrDefKey(name) >= 0; }

int32_t FindAttrDefKey(const char* name) {
  if (!name) return -1;
  return gPartDefs.find(name);
}

int32_t GetPartAttDefCount() { return gPartDefs.count(); }
int32_t GetInstalledAttDefCount() { return gInstalledDefs.count(); }

const char* GetPartAttDefName(int32_t n) {
  // The name is a pointer into the table, good only until the definitions grow, are replaced or
  // are cleared.
  return n >= 0 && n < gPartDefs.count() ? gPartDefs[n].name : "";
}
int32_t GetPartAttDefType(int32_t n) { return TypeOfDef(n); }
const char* GetInstalledAttDefName(int32_t n) {
  return n >= 0 && n < gInstalledDefs.count() ? gInstalledDefs[n].name : "";
}
int32_t GetInstalledAttDefType(int32_t n) {
  return n >= 0 && n < gInstalledDefs.count() ? gInstalledDefs[n].kind : 0;
}

// ---- Lists ------------------------------------------------------------------------------------

int32_t NewAttList() {
  // The new list belongs to nobody yet. Unless its number is given to an owner, the next
  // compaction drops it.
  if (!gActive) return -1;
  gLists.push_back(std::make_unique<AttList>());
  return int32_t(gLists.size()) - 1;
}

AttList* GetAttrSet(int32_t number) {
  if (!gActive || number < 0 || size_t(number) >= gLists.size()) return nullptr;
  return gLists[size_t(number)].get();
}

int32_t AttListNumber(const AttList* list) { return NumberOf(list); }

int32_t DupAttrSet(int32_t number) {
  const AttList* from = GetAttrSet(number);
  if (!from) return -1;
  auto copy = std::make_unique<AttList>();
  // Each attribute is copied, so changes to the new list do not reach the old one.
  for (const auto& a : from->atts) copy->atts.push_back(std::make_unique<Attribute>(*a));
  gLists.push_back(std::move(copy));
  return int32_t(gLists.size()) - 1;
}

bool PruneAttrSet(int32_t number) {
  AttList* list = GetAttrSet(number);
  // True means that nothing is left, which also holds for a number without a list.
  if (!list) return true;
  auto& atts = list->atts;
  atts.erase(std::remove_if(atts.begin(), atts.end(),
                            [](const auto& a) { return TypeOfDef(a->def) == 0; }),
             atts.end());
  return atts.empty();
}

int32_t GetAttListCount(const AttList* list) { return list ? int32_t(list->atts.size()) : 0; }

void GetAttListAtts(const AttList* list, Attribute** atts, int32_t* defs) {
  if (!list) return;
  for (size_t i = 0; i < list->atts.size(); ++i) {
    // The caller provides room for GetAttListCount entries in each array; either array may be
    // null.
    if (atts) atts[i] = list->atts[i].get();
    if (defs) defs[i] = list->atts[i]->def;
  }
}

AttList* GetGeoAttrSet(const GeoRef& ref) {
  if (!gActive || !IsGeoListType(ref.type) || !IsValidGeo(ref)) return nullptr;
  // The number is read from the current workgroup, so the same slot and type can mean another
  // entity after a switch.
  return GetAttrSet(GetGeoAttrSetIndex(GetCurWG(), ref));
}

AttList* AddGeoAttList(const GeoRef& ref) {
  if (!gActive || !IsGeoListType(ref.type) || !IsValidGeo(ref)) return nullptr;
  if (AttList* have = GetGeoAttrSet(ref)) return have;
  const int32_t n = NewAttList();
  SetGeoAttrSetIndex(GetCurWG(), ref, n);
  if (GetGeoAttrSetIndex(GetCurWG(), ref) != n) {  // the record could not take it
    // The list just made is the last one, so taking it back moves no other number.
    gLists.pop_back();
    return nullptr;
  }
  return GetAttrSet(n);
}

AttList* GetOrCreateGeoAttrSet(const GeoRef& ref) { return AddGeoAttList(ref); }

bool DeleteGeoAttList(const GeoRef& ref) {
  if (!gActive || !IsGeoListType(ref.type) || !IsValidGeo(ref)) return false;
  AttList* list = GetGeoAttrSet(ref);
  // The entity loses its number even when that number led to no list; the result is false then.
  SetGeoAttrSetIndex(GetCurWG(), ref, -1);
  if (!list) return false;
  // The list stays in place, empty, so that the numbers of the others hold; compaction removes it.
  list->atts.clear();
  return true;
}

void SetAttrOwnerHooks(const AttrOwnerHooks& hooks) { gOwners = hooks; }
const AttrOwnerHooks& GetAttrOwnerHooks() { return gOwners; }

namespace {

// One owner kind seen through a getter and a setter of its list number.
template <typename Key>
struct Owner {
  // Either pointer may be null when the hook was not supplied; reading then finds no list, and
  // adding and deleting do nothing.
  int32_t (*get)(Key) = nullptr;
  bool (*set)(Key, int32_t) = nullptr;

  AttList* Get(Key k) const {
    if (!gActive || !get) return nullptr;
    return GetAttrSet(get(k));
  }
  AttList* Add(Key k) const {
    if (!gActive || !get || !set) return nullptr;
    if (AttList* have = Get(k)) return have;
    const int32_t n = NewAttList();
    // Reading the number back catches a setter that reports success without keeping it.
    if (!set(k, n) || get(k) != n) {  // no such owner, or it could not take the number
      gLists.pop_back();
      return nullptr;
    }
    return GetAttrSet(n);
  }
  bool Delete(Key k) const {
    if (!gActive || !get || !set) return false;
    // Fetched before the number is cleared, as there is no way to it from the owner afterwards.
    AttList* list = Get(k);
    if (!set(k, -1)) return false;
    if (!list) return false;
    list->atts.clear();
    return true;
  }
};

int32_t CSGet(int16_t cs) { return IsValidCS(cs) ? GetCSAttrSetIndex(cs) : -1; }
bool CSSet(int16_t cs, int32_t n) {
  if (!IsValidCS(cs)) return false;
  SetCSAttrSetIndex(cs, n);
  return true;
}
int32_t WGGet(int16_t wg) { return GetWGAttrSetIndex(wg); }
bool WGSet(int16_t wg, int32_t n) {
  if (!IsValidWG(wg)) return false;
  SetWGAttrSetIndex(wg, n);
  // The setter's effect is confirmed by reading the number back.
  return GetWGAttrSetIndex(wg) == n;
}

// Built anew on each call, so hooks set later take effect at once.
Owner<int32_t> Solids() { return {gOwners.solidAttList, gOwners.setSolidAttList}; }
Owner<int16_t> Ops() { return {gOwners.opAttList, gOwners.setOpAttList}; }
Owner<int32_t> Tools() { return {gOwners.toolAttList, gOwners.setToolAttList}; }
Owner<int16_t> CSs() { return {CSGet, CSSet}; }
Owner<int16_t> WGs() { return {WGGet, WGSet}; }

}  // namespace

AttList* GetSolidAttList(int32_t solid) { return Solids().Get(solid); }
AttList* AddSolidAttList(int32_t solid) { return Solids().Add(solid); }
bool DeleteSolidAttList(int32_t solid) { return Solids().Delete(solid); }
AttList* GetCSAttList(int16_t cs) { return CSs().Get(cs); }
AttList* AddCSAttList(int16_t cs) { return CSs().Add(cs); }
bool DeleteCSAttList(int16_t cs) { return CSs().Delete(cs); }
AttList* GetWGAttList(int16_t wg) { return WGs().Get(wg); }
AttList* AddWGAttList(int16_t wg) { return WGs().Add(wg); }
bool DeleteWGAttList(int16_t wg) { return WGs().Delete(wg); }
AttList* GetOpAttList(int16_t op) { return Ops().Get(op); }
AttList* AddOpAttList(int16_t op) { return Ops().Add(op); }
bool DeleteOpAttList(int16_t op) { return Ops().Delete(op); }
AttList* GetToolAttList(int32_t tool) { return Tools().Get(tool); }
AttList* AddToolAttList(int32_t tool) { return Tools().Add(tool); }
bool DeleteToolAttList(int32_t tool) { return Tools().Delete(tool); }

bool InstallSolidAttDef() { return gOwners.installSolidAttDef && gOwners.installSolidAttDef(); }

// ---- Compaction -------------------------------------------------------------------------------

namespace {

// The highest operation and tool numbers VisitOwners asks for. Lists held under higher numbers
// would count as unused and be dropped. The operation limit must also stay below 32767, since the
// loop counts in 16 bits.
constexpr int16_t kMaxOps = 16000;
constexpr int32_t kMaxTools = 999;

// Every owner's number through the visitor; a changed answer is stored back.
void VisitOwners(AttListVisitor visit, void* ctx) {
  auto through = [&](auto& owner, auto key) {
    const int32_t n = owner.get(key);
    const int32_t m = visit(n, ctx);
    if (m != n) owner.set(key, m);
  };
  // The entities of every workgroup, each made current in turn; deleted ones hold nothing.
  std::vector<int16_t> wgs;
  for (int16_t i = 1; i <= GetWGListCount(); ++i)
    if (int16_t wg = GetWGListEntry(i); wg > 0) wgs.push_back(wg);
  // Workgroup 0 is left out of the loop above and joins only when it is in use and its display
  // state is not 3.
  if (const WGRec* r0 = GetWGRec(0); r0 && r0->inUse && r0->displayState != 3) wgs.push_back(0);
  TempWGRec temp{GetCurWG(), 1};
  for (int16_t wg : wgs) {
    // The slot counts below are asked for without naming a workgroup, so the one being visited has
    // to be current.
    SwitchTempWG(temp, wg);
    for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve}) {
      const int32_t count = GetGeoSlotCount(type);
      for (int32_t slot = 1; slot <= count; ++slot) {
        const GeoRef ref = MakeGeoRef(slot, type);
        if (!IsGeoNotDeleted(wg, ref)) continue;
        const int32_t n = GetGeoAttrSetIndex(wg, ref);
        const int32_t m = visit(n, ctx);
        if (m != n) SetGeoAttrSetIndex(wg, ref, m);
      }
    }
  }
  // Puts back the workgroup that was current before the walk.
  RestoreTempWG(temp);
  Owner<int16_t> wgOwner = WGs();
  for (int16_t wg = 0; wg < GetWGTableCount(); ++wg)
    if (IsValidWG(wg)) through(wgOwner, wg);
  Owner<int16_t> csOwner = CSs();
  for (int16_t cs = 0; cs < GetCSCount(); ++cs)
    if (IsValidCS(cs)) through(csOwner, cs);
  if (Owner<int32_t> t = Tools(); t.get && t.set)
    for (int32_t tool = 1; tool <= kMaxTools; ++tool)
      if (t.get(tool) >= 0) through(t, tool);
  if (Owner<int16_t> o = Ops(); o.get && o.set)
    for (int16_t op = 1; op <= kMaxOps; ++op)
      if (o.get(op) >= 0) through(o, op);
  // Solids are walked by their own hook, which has to follow the same rule: pass each number to
  // the visitor and store a changed answer.
  if (gOwners.visitSolidLists) gOwners.visitSolidLists(visit, ctx);
}

}  // namespace

// Walks the owners twice, first to mark the lists in use and then to hand out new numbers. With
// lists 0 to 3 and 1 unused, the map is 0, -1, 1, 2. Owners that share a list still share it
// afterwards. List pointers stay valid for the lists kept; numbers held elsewhere do not.
void CompactAttLists() {
  if (!gActive) return;
  std::vector<uint8_t> used(gLists.size(), 0);
  VisitOwners(
      [](int32_t n, void* ctx) {
        auto& u = *static_cast<std::vector<uint8_t>*>(ctx);
        if (n >= 0 && size_t(n) < u.size()) u[size_t(n)] = 1;
        // Returning the number unchanged keeps this first walk from storing anything.
        return n;
      },
      &used);
  std::vector<int32_t> map(gLists.size(), -1);
  std::vector<std::unique_ptr<AttList>> kept;
  for (size_t i = 0; i < gLists.size(); ++i) {
    if (!used[i]) continue;
    map[i] = int32_t(kept.size());
    kept.push_back(std::move(gLists[i]));
  }
  // From here until the second walk ends, the owners still hold old numbers that do not fit the
  // new vector, so lists must not be looked up by them.
  gLists = std::move(kept);
  VisitOwners(
      [](int32_t n, void* ctx) {
        if (n < 0) return n;
        const auto& m = *static_cast<std::vector<int32_t>*>(ctx);
        // A number beyond the old lists becomes -1, so its owner ends up without a list.
        return size_t(n) < m.size() ? m[size_t(n)] : -1;
      },
      &map);
}

// ---- Attributes -------------------------------------------------------------------------------

Attribute* FindAttrDef(AttList* list, int32_t def) {
  if (!list) return nullptr;
  for (auto& a : list->atts)
    if (a->def == def) return a.get();
  return nullptr;
}

Attribute* AddAttribute(AttList* list, int32_t def) {
  if (!list || def < 0 || def >= gPartDefs.count()) return nullptr;
  // A list holds at most one attribute per definition added here; an existing one comes back with
  // its value untouched.
  if (Attribute* have = FindAttrDef(list, def)) return have;
  list->atts.insert(list->atts.begin(), EmptyAttribute(def));
  return list->atts.front().get();
}

bool DeleteAttribute(AttList* list, int32_t def) {
  if (!list) return false;
  auto it = std::find_if(list->atts.begin(), list->atts.end(),
                         [def](const auto& a) { return a->def == def; });
  if (it == list->atts.end()) return false;
  // Frees the attribute, so pointers to it must not be used afterwards.
  list->atts.erase(it);
  return true;
}

int32_t AttrDefNumber(const Attribute* att) { return att ? att->def : -1; }
int32_t AttrTypeOf(const Attribute* att) { return att ? TypeOfDef(att->def) : 0; }
const char* AttrName(const Attribute* att) { return att ? GetPartAttDefName(att->def) : ""; }

namespace {
bool Is(const Attribute* att, int32_t type) { return att && AttrTypeOf(att) == type; }
// Points and vectors share one layout and one pair of access functions.
bool IsPoint(const Attribute* att) {
  return Is(att, kAttrPoint) || Is(att, kAttrVector);
}
}  // namespace

bool GetAttrInt(const Attribute* att, int32_t* out) {
  // The type must match exactly, with no conversion from a real. On failure out is not written.
  if (!Is(att, kAttrInt) || !out || att->bytes.size() != 4) return false;
  *out = lecodec::GetI32(att->bytes.data());
  return true;
}

bool SetAttrInt(Attribute* att, int32_t v) {
  if (!Is(att, kAttrInt)) return false;
  att->bytes.assign(4, 0);
  lecodec::PutI32(att->bytes.data(), v);
  return true;
}

bool GetAttrReal(const Attribute* att, double* out) {
  if (!Is(att, kAttrReal) || !out || att->bytes.size() != 8) return false;
  *out = lecodec::GetF64(att->bytes.data());
  return true;
}

bool SetAttrReal(Attribute* att, double v) {
  if (!Is(att, kAttrReal)) return false;
  att->bytes.assign(8, 0);
  lecodec::PutF64(att->bytes.data(), v);
  return true;
}

bool GetAttrText(const Attribute* att, char* out, size_t size) {
  if (!Is(att, kAttrText) || !out || size == 0) return false;
  // Cuts a text that does not fit: 5 characters into a buffer of 4 give 3 and the terminator, and
  // still true.
  const size_t n = std::min(att->bytes.size(), size - 1);
  if (n) std::memcpy(out, att->bytes.data(), n);
  out[n] = '\0';
  return true;
}

bool SetAttrText(Attribute* att, const char* text) {
  if (!Is(att, kAttrText) || !text) return false;
  // The terminator is not stored; GetAttrText adds it again.
  att->bytes.assign(text, text + std::strlen(text));
  return true;
}

int32_t AttrTextSize(const Attribute* att) {
  // Counts the characters alone, so a buffer for the whole text needs one byte more.
  return Is(att, kAttrText) ? int32_t(att->bytes.size()) : -1;
}

bool GetAttrBinary(const Attribute* att, void* out, size_t size) {
  // Unlike a text, a binary value is not cut: a buffer that is too small gets nothing and the
  // result is false.
  if (!Is(att, kAttrBinary) || !out || size < att->bytes.size()) return false;
  if (!att->bytes.empty()) std::memcpy(out, att->bytes.data(), att->bytes.size());
  return true;
}

bool SetAttrBinary(Attribute* att, const void* data, size_t size) {
  // A null pointer is accepted only with size 0, which empties the value.
  if (!Is(att, kAttrBinary) || (!data && size)) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  att->bytes.assign(p, p + size);
  return true;
}

int32_t AttrBinarySize(const Attribute* att) {
  return Is(att, kAttrBinary) ? int32_t(att->bytes.size()) : -1;
}

bool GetAttrPoint(const Attribute* att, double out[3]) {
  if (!IsPoint(att) || !out || att->bytes.size() != 24) return false;
  // Three 8-byte reals in a row, at bytes 0, 8 and 16, in the order SetAttrPoint writes them.
  for (int i = 0; i < 3; ++i) out[i] = lecodec::GetF64(att->bytes.data() + 8 * i);
  return true;
}

bool SetAttrPoint(Attribute* att, const double v[3]) {
  if (!IsPoint(att) || !v) return false;
  att->bytes.assign(24, 0);
  for (int i = 0; i < 3; ++i) lecodec::PutF64(att->bytes.data() + 8 * i, v[i]);
  return true;
}
