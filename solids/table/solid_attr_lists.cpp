#include "solids/table/solid_attr_lists.h"

#include <vector>

#include "geometry/attr_lists.h"
#include "solids/table/solid_table.h"

namespace {

BiAttrDef TheDef() { return BiAttributeDefFind(kSolidAttDefName); }

// Removes every attribute of the list the entity names (numbers outside the table name none).
void EmptyListOf(UBiEntity tag) {
  AttList* list = GetAttrSet(GetBiEntityAttList(CBiEntity(tag)));
  if (!list) return;
  std::vector<int32_t> defs(size_t(GetAttListCount(list)));
  GetAttListAtts(list, nullptr, defs.data());
  for (int32_t d : defs) DeleteAttribute(list, d);
}

// Split and copy: the new entity gets a list of its own, equal to the one it came from.
void OnSplitOrCopy(BiAttrDef, int n, const UBiEntity* from, const UBiEntity* to) {
  if (!IsAttStoreActive()) return;
  for (int i = 0; i < n; ++i) {
    const int32_t copy = DupAttrSet(GetBiEntityAttList(CBiEntity(from[i])));
    CBiEntity made(to[i]);
    // A number that named no list gives the new entity none rather than a share of it.
    if (copy < 0) made.delete_attribute(TheDef());
    else SetBiEntityAttList(made, copy);
  }
}

void OnMergeOrDelete(BiAttrDef, int n, const UBiEntity*, const UBiEntity* to) {
  if (!IsAttStoreActive()) return;
  for (int i = 0; i < n; ++i) EmptyListOf(to[i]);
}

// Every live solid of the current group, then the faces and edges of its body.
void VisitSolidLists(AttListVisitor visit, void* ctx) {
  const BiAttrDef def = IsModellerLoaded() ? TheDef() : 0;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    if (!IsSolidLive(s)) continue;
    const int32_t n = GetSolidAttrSet(s);
    const int32_t m = visit(n, ctx);
    if (m != n) SetSolidAttrSet(s, m);
    const CBiId body = GetSolidBiId(s);
    if (!def || !body || !CBiBody(body).is()) continue;
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next()) {
      std::vector<CBiEntity> entities;
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) entities.push_back(f);
      for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) entities.push_back(e);
      for (const CBiEntity& e : entities) {
        if (!e.find_attribute(def)) continue;
        const int32_t old = GetBiEntityAttList(e);
        const int32_t now = visit(old, ctx);
        if (now != old) SetBiEntityAttList(e, now);
      }
    }
  }
}

}  // namespace

int32_t GetBiEntityAttList(const CBiEntity& e) {
  std::vector<int32_t> items;
  const BiAttrDef def = TheDef();
  if (!def || !e.attribute_ints(def, 0, &items) || items.empty()) return -1;
  return items[0];
}

bool SetBiEntityAttList(CBiEntity e, int32_t number) {
  const BiAttrDef def = TheDef();
  if (!def) return false;
  const int counts[1] = {1};
  const void* values[1] = {&number};
  return e.create_attribute(def, counts, values) == 0;
}

bool InstallSolidAttDefInModeller() {
  if (!IsModellerLoaded()) return false;
  if (!TheDef()) {
    const int fields[1] = {1};
    if (!BiAttributeDefCreate(kSolidAttDefName, 1, fields)) return false;
  }
  BiAttCallbacks cb;
  if (BiAttributeDefGetCallbacks(kSolidAttDefName, &cb) != 0) return false;
  int flags = 0;
  if (BiAttributeDefGetCallbackFlags(kSolidAttDefName, &flags) != 0) return false;
  cb.fns[kBiAttSplit] = OnSplitOrCopy;
  cb.fns[kBiAttMerge] = OnMergeOrDelete;
  cb.fns[kBiAttDelete] = OnMergeOrDelete;
  cb.fns[kBiAttCopy] = OnSplitOrCopy;
  flags |= (1 << kBiAttSplit) | (1 << kBiAttMerge) | (1 << kBiAttDelete) | (1 << kBiAttCopy);
  return BiAttributeDefSetCallbacks(kSolidAttDefName, cb) == 0 &&
         BiAttributeDefSetCallbackFlags(kSolidAttDefName, flags) == 0;
}

void InstallSolidAttrListHooks() {
  AttrOwnerHooks h = GetAttrOwnerHooks();
  h.visitSolidLists = VisitSolidLists;
  h.installSolidAttDef = InstallSolidAttDefInModeller;
  SetAttrOwnerHooks(h);
}
