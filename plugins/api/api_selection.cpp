#include "plugins/api/api_selection.h"

#include <vector>

#include "display/geowindow/geo_repaint.h"
#include "geometry/attr_lists.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "plugins/api/api_codes.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/attr_marks.h"
#include "solids/table/solid_table.h"

namespace {

bool Live(const GeoRef& ref) { return ref.slot > 0 && IsValidGeo(ref); }

// The kinds the geometry selection holds.
bool Selectable(int32_t type) {
  switch (type) {
    case kGeoPoint:
    case kGeoLine:
    case kGeoCircle:
    case kGeoCurve:
    case kGeoHole:
    case kGeoDimension:
    case kGeoText:
      return true;
    default:
      return false;
  }
}

int32_t SelectGeo(int32_t id, int32_t mode, int32_t draw) {
  const GeoRef ref = UnpackGeoId(id);
  if (!Live(ref) || !Selectable(ref.type)) return -1;
  GetGeoSelectList().AddEntry(ref, kNoSelectParam, mode, draw != 0);
  return qv_UpdateProcessesFromSelection();
}

// A face (kind kSolidListFace) or edge of the solid's body by its whole modeller id; not valid
// when the body has none of that id and kind.
CBiGeometry SolidEntity(int32_t solid, int64_t id, int32_t kind) {
  const CBiId body = GetSolidBiId(solid);
  if (uint64_t(body) == 0) return CBiGeometry();
  const CBiEntity e(body, CBiId(uint64_t(id)));
  if (kind == kSolidListFace) {
    const CBiFace f(e);
    if (f.is()) return CBiGeometry(e);
  } else {
    const CBiEdge g(e);
    if (g.is()) return CBiGeometry(e);
  }
  return CBiGeometry();
}

// Adds the entity under the kind's default mark, or under the value given when there is one; -1
// for a solid that does not exist, 0 otherwise, also when the entity does not.
int32_t SelectSolidEntity(int32_t solid, int64_t id, int32_t kind, const int32_t* value, int32_t draw) {
  if (!IsSolidLive(solid)) return -1;
  const CBiGeometry g = SolidEntity(solid, id, kind);
  if (!g.is()) return 0;
  CSolidList& list = GetSolidSelectList();
  if (!value)
    list.Add(solid, g.entity(), kind, draw != 0);
  else
    list.AddWithValue(solid, g.entity(), kind, *value, draw != 0);
  return 0;
}

int64_t Whole(int32_t packed) { return int64_t(uint64_t(UnpackBodyId(packed))); }

template <typename T>
int32_t PutList(T* list, void** out) {
  if (out) *out = list;
  return 0;
}

// The list named by the face's or edge's mark, or a new one whose number the mark then carries,
// its making recorded with the latest undo step.
int32_t EntityAttList(int32_t solid, int64_t id, int32_t kind, void** out) {
  if (out) *out = nullptr;
  if (!IsSolidLive(solid)) return -1;
  const CBiGeometry g = SolidEntity(solid, id, kind);
  if (!g.is()) return -2;
  int32_t number = -1;
  if (!GetAttrMark(g, &number)) {
    number = NewAttList();
    if (number < 0) return 0;  // user attributes are not active: no list
    UndoAttributeEdit record;
    record.action = 0;
    record.entityClass = kind == kSolidListEdge ? 1 : 0;
    record.value = number;
    record.entityTag = id;
    record.solid = solid;
    ApplyAttrMark(record);
    AddAttrSetUndo(record);
  }
  return PutList(GetAttrSet(number), out);
}

}  // namespace

extern "C" {

int32_t qv_AddGeoSel(int32_t id, int32_t draw) { return SelectGeo(id, GetGeoSelectionMode(), draw); }

int32_t qv_AddGeoSelEx(int32_t id, int32_t mode, int32_t draw) { return SelectGeo(id, mode, draw); }

int32_t qv_AddGeoConnectListSel(int32_t id, int32_t redraw) {
  int32_t count = 0;
  if (qv_GetGeoConnectList(id, &count, nullptr) != 0) return -1;
  std::vector<int32_t> chain(size_t(count > 0 ? count : 0));
  if (qv_GetGeoConnectList(id, &count, chain.data()) != 0) return -2;
  CSelectList& sel = GetGeoSelectList();
  for (const int32_t member : chain) {
    const GeoRef ref = UnpackGeoId(member);
    if (Live(ref) && Selectable(ref.type)) sel.AddEntry(ref, kNoSelectParam, GetGeoSelectionMode(), false);
  }
  if (redraw) RefreshGeoWindow(false, nullptr);
  return qv_UpdateProcessesFromSelection();
}

int32_t qv_AddSolSel(int32_t solid, int32_t draw) {
  if (!IsSolidLive(solid)) return -1;
  GetSolidSelectList().AddBody(solid, draw != 0);
  return 0;
}

int32_t qv_AddSolFaceSel(int32_t solid, int32_t face, int32_t draw) {
  return SelectSolidEntity(solid, Whole(face), kSolidListFace, nullptr, draw);
}
int32_t qv_AddSolFaceSelLM(int32_t solid, int64_t face, int32_t draw) {
  return SelectSolidEntity(solid, face, kSolidListFace, nullptr, draw);
}
int32_t qv_AddSolFaceSelLM2(int32_t solid, int64_t face, int32_t value, int32_t draw) {
  return SelectSolidEntity(solid, face, kSolidListFace, &value, draw);
}
int32_t qv_AddSolEdgeSel(int32_t solid, int32_t edge, int32_t draw) {
  return SelectSolidEntity(solid, Whole(edge), kSolidListEdge, nullptr, draw);
}
int32_t qv_AddSolEdgeSelLM(int32_t solid, int64_t edge, int32_t draw) {
  return SelectSolidEntity(solid, edge, kSolidListEdge, nullptr, draw);
}
int32_t qv_AddSolEdgeSelLM2(int32_t solid, int64_t edge, int32_t value, int32_t draw) {
  return SelectSolidEntity(solid, edge, kSolidListEdge, &value, draw);
}

int32_t qv_AddCSAttList(int32_t cs, void** out) { return PutList(AddCSAttList(int16_t(cs)), out); }
int32_t qv_AddGeoAttList(int32_t id, void** out) {
  const GeoRef ref = UnpackGeoId(id);
  return PutList(Live(ref) ? AddGeoAttList(ref) : nullptr, out);
}
int32_t qv_AddOpAttList(int32_t op, void** out) { return PutList(AddOpAttList(int16_t(op)), out); }
int32_t qv_AddSolidAttList(int32_t solid, void** out) {
  return PutList(IsSolidLive(solid) ? AddSolidAttList(solid) : nullptr, out);
}
int32_t qv_AddToolAttList(int32_t tool, void** out) { return PutList(AddToolAttList(tool), out); }
int32_t qv_AddWGAttList(int32_t wg, void** out) { return PutList(AddWGAttList(int16_t(wg)), out); }

int32_t qv_AddFaceAttList(int32_t solid, int64_t face, void** out) {
  return EntityAttList(solid, face, kSolidListFace, out);
}
int32_t qv_AddEdgeAttList(int32_t solid, int64_t edge, void** out) {
  return EntityAttList(solid, edge, kSolidListEdge, out);
}

int32_t qv_AddAttribute(void* set, int32_t definition, void** out) {
  if (out) *out = nullptr;
  if (!set) return -1;
  Attribute* att = definition < 0 ? nullptr : AddAttribute(static_cast<AttList*>(set), definition);
  if (out) *out = att;
  return 0;
}

// The processes follow the geometry selection once the operation lists for plug-ins can tell
// them; until then there is nothing to update.
}  // extern "C"
