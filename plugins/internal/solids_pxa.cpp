// The solid face and edge functions modules call: thin C entries over the body interface, the
// solid table, the face and edge selection list and the part's attribute lists. Lengths cross in
// part units; evaluation answers in the current CS, boxes of single entities in the solid's own.
#include "plugins/internal/pxa.h"

#include <cmath>
#include <memory>
#include <vector>

#include "document/undo/undo_manager.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/regions/path_region.h"
#include "platform/vecmat.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/solid/api_solid_units.h"
#include "plugins/api/qv_plugin.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/face_projection.h"
#include "solids/bi/neutral.h"
#include "solids/selection/edge_extract.h"
#include "solids/selection/edge_features.h"
#include "solids/selection/solid_list.h"
#include "solids/table/attr_marks.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"

namespace {

// The number is checked through the general geometry reference test. The entry points that take a
// solid number from a module call this, or FaceArgs which uses it, before they go to the solid's
// tables or frame.
bool ValidSolid(int32_t solid) { return IsValidGeo(GeoRef{solid, kGeoSolid}); }

PxaPoint ToPxa(const TPt3d& p) { return PxaPoint{p.x, p.y, p.z}; }
TPt3d FromPxa(const PxaPoint& p) { return TPt3d{p.x, p.y, p.z}; }

TPt3d PointOut(int32_t solid, const CBiVector& v) { return SolidPointOut(solid, v); }
TPt3d DirectionOut(int32_t solid, const CBiVector& v) { return SolidDirectionOut(solid, v); }
TPt3d DerivativeOut(int32_t solid, const CBiVector& v) { return SolidDerivativeOut(solid, v); }
CBiPoint PointIn(int32_t solid, const PxaPoint& p) { return SolidPointIn(solid, FromPxa(p)); }
CBiVector DirectionIn(int32_t solid, const PxaPoint& v) { return SolidDirectionIn(solid, FromPxa(v)); }

// Goes through the body one topology at a time and hands each face or edge tag to visit. The first
// non-zero answer ends the whole walk and is returned; 0 means the end was reached or the body tag
// was 0. The next entity is asked for only after visit has returned, so visit must not destroy the
// entity it was given.
template <typename Proc>
int32_t WalkBody(int32_t body, bool faces, Proc visit) {
  if (body == 0) return 0;
  for (CBiTopology t = CBiBody(UBiEntity(body)).first_topology(); t.is(); t = t.next()) {
    if (faces) {
      for (CBiFace f = t.first_face(); f.is(); f = f.next())
        if (int32_t r = visit(int32_t(f.entity()))) return r;
    } else {
      for (CBiEdge e = t.first_edge(); e.is(); e = e.next())
        if (int32_t r = visit(int32_t(e.entity()))) return r;
    }
  }
  return 0;
}

int32_t CountBody(int32_t body, bool faces) {
  // A facet body is reported as having no faces and no edges, and it is not walked at all.
  if (body == 0 || CBiBody(UBiEntity(body)).is_facet_body()) return 0;
  int32_t n = 0;
  // The comma expression counts and then yields 0, because a non-zero result would stop WalkBody
  // at the first entity.
  WalkBody(body, faces, [&](int32_t) { return ++n, 0; });
  return n;
}

// Shared by the face and edge walks over the selection. The iterator is set to one solid and one
// kind, and b is not looked at, only handed on to the callback. A non-zero answer of the callback
// ends the walk and becomes the result, as in WalkBody.
int32_t WalkSelected(int32_t solid, int32_t b, int32_t kind, PxaEntityProc proc) {
  CSolidList& list = GetSolidSelectList();
  if (!proc || !list.ResetBodyIterator(solid, kind)) return 0;
  // The tags first: a callback may change the list it is walked from.
  std::vector<int32_t> tags;
  SolidListItem item;
  while (list.NextEntity(nullptr, &item)) tags.push_back(item.tag);
  for (int32_t tag : tags)
    if (int32_t r = proc(solid, b, tag)) return r;
  return 0;
}

// Edges of a face are numbered in one run across its loops, so a whole face or a single loop is
// just a range from first to first + count - 1. The callback's last argument is 1 where the fin
// and its curve run the same way and 0 otherwise.
int32_t WalkFaceEdges(int32_t a, int32_t b, int32_t face, int32_t first, int32_t count, PxaFaceEdgeProc proc) {
  if (!proc) return 0;
  const CBiFace f{UBiEntity(face)};
  for (int32_t i = first; i < first + count; ++i)
    if (int32_t r = proc(a, b, face, int32_t(f.edge_n(i).entity()), f.fin_cv_same_dir(i) ? 1 : 0)) return r;
  return 0;
}

// ---- Named attributes, one rule for every entity kind ----------------------------------------

int32_t GetName(int32_t tag, char** out) {
  if (tag == 0) return -1;
  const char* text = nullptr;
  // Without an out pointer the call still runs and its status tells whether there is a name. The
  // caller's pointer is written only for status 0, and it receives the pointer get_name supplied,
  // without a copy made here.
  const int s = CBiEntity(UBiEntity(tag)).get_name(out ? &text : nullptr);
  if (s == 0 && out) *out = const_cast<char*>(text);
  return s;
}
int32_t GetLayer(int32_t tag, char** out) {
  if (tag == 0) return -1;
  const char* text = nullptr;
  const int s = CBiEntity(UBiEntity(tag)).get_layer(out ? &text : nullptr);
  if (s == 0 && out) *out = const_cast<char*>(text);
  return s;
}
// The colour and layer calls answer 1 for done: a status of 0 then, else the modeller's error.
int32_t Done(int done) {
  // A call that was not done but left no error behind is reported as kBiErrNoAttribute, so that a
  // missing attribute can never be mistaken for the 0 that means success.
  if (done) return 0;
  const int e = BiError();
  return e ? e : kBiErrNoAttribute;
}
int32_t GetColor(int32_t tag, double* rgb) {
  if (tag == 0) return -1;
  if (!rgb) return kBiErrBadArgument;
  // Done reads the last modeller error when the call fails. Clearing it first keeps an older,
  // unrelated error from being reported for an entity that simply has no colour.
  BiErrorSet(0);
  // The three components go to consecutive elements, so the caller's array must have room for
  // three doubles.
  return Done(CBiEntity(UBiEntity(tag)).get_color(rgb, rgb + 1, rgb + 2));
}
int32_t GetImportID(int32_t tag, int32_t* out) {
  return tag == 0 ? -1 : CBiEntity(UBiEntity(tag)).get_import_id(out);
}
int32_t SetName(int32_t tag, char* value) { return tag == 0 ? -1 : CBiEntity(UBiEntity(tag)).set_name(value); }
int32_t SetLayer(int32_t tag, char* value) { return tag == 0 ? -1 : Done(CBiEntity(UBiEntity(tag)).set_layer(value)); }
int32_t SetColor(int32_t tag, double* rgb) {
  if (tag == 0) return -1;
  if (!rgb) return kBiErrBadArgument;  // the modeller's answer to a missing value, without its report
  return Done(CBiEntity(UBiEntity(tag)).set_color(rgb[0], rgb[1], rgb[2]));
}
int32_t SetImportID(int32_t tag, int32_t value) {
  return tag == 0 ? -1 : CBiEntity(UBiEntity(tag)).set_import_id(value);
}

// ---- Modeller attributes ---------------------------------------------------------------------

int32_t PSCount(int32_t tag, int32_t* out) {
  if (tag == 0) return -1;
  const int n = CBiEntity(UBiEntity(tag)).count_attributes();
  if (out) *out = n;
  return 0;
}
// The status is 0 for any non-zero tag, even if nothing could be created. Whether it worked shows
// only in *out: it receives the attribute found again after a successful creation and 0 otherwise.
int32_t PSCreate(int32_t tag, const char* name, int32_t* counts, void** values, int32_t* out) {
  if (tag == 0) return -1;
  CBiEntity e{UBiEntity(tag)};
  const BiAttrDef def = name ? BiAttributeDefFind(name) : 0;
  BiAttr made = 0;
  if (e.create_attribute(def, counts, values) == 0) made = e.find_attribute(def);
  if (out) *out = int32_t(made);
  return 0;
}
int32_t PSDelete(int32_t tag, const char* name) {
  if (tag == 0) return -1;
  return CBiEntity(UBiEntity(tag)).delete_attribute(name ? BiAttributeDefFind(name) : 0);
}
// A name without a definition and an entity without the attribute both give status 0 with *out set
// to 0. The status therefore says only that the tag was usable, and the caller has to look at
// *out.
int32_t PSFind(int32_t tag, const char* name, int32_t* out) {
  if (tag == 0) return -1;
  const BiAttrDef def = name ? BiAttributeDefFind(name) : 0;
  const BiAttr a = def ? CBiEntity(UBiEntity(tag)).find_attribute(def) : 0;
  if (out) *out = int32_t(a);
  return 0;
}
// The caller's array is filled directly as an array of BiAttr, which the size assertion allows. No
// capacity is passed along, so the caller must provide enough room beforehand; PSCount supplies
// the number of attributes.
int32_t PSList(int32_t tag, int32_t* out) {
  if (tag == 0) return -1;
  static_assert(sizeof(BiAttr) == sizeof(int32_t));
  return CBiEntity(UBiEntity(tag)).list_attributes(reinterpret_cast<BiAttr*>(out));
}

// ---- Attribute lists -------------------------------------------------------------------------

// The list number the entity's mark holds: found tells whether the mark is there; a mark whose
// number cannot be read leaves *number as the caller preset it.
bool ReadMark(const CBiEntity& e, int32_t* number) {
  // Reading only looks the definition up and does not go through AttrMarkDef as AddList does. If
  // there is no definition by that name, the answer is the same as for an entity without a mark.
  const BiAttrDef def = BiAttributeDefFind(kAttrMarkName);
  const BiAttr a = def ? e.find_attribute(def) : 0;
  if (!a) return false;
  int value = 0;
  if (BiAttributeGetInt(a, 0, 0, &value) == 0) *number = value;
  return true;
}

// Describes one change of a mark for undo. change is 0 when a list was added and 1 when it was
// deleted, kind is 0 for a face and 1 for an edge. The entity is recorded by its id() and not by
// its tag, although the field is called entityTag.
UndoAttributeEdit ListRecord(int32_t change, int32_t kind, int32_t number, const CBiEntity& e, int32_t solid) {
  UndoAttributeEdit r;
  r.action = change;
  r.entityClass = kind;
  r.value = number;
  r.entityTag = int64_t(uint64_t(e.id()));
  r.solid = solid;
  return r;
}

// An entity has at most one list through this path: if the mark is already there, its list is
// handed out and nothing is created or recorded. Otherwise a new list number is taken and stored
// on the entity as a mark of one integer, which is what GetList and DeleteList read later.
int32_t AddList(int32_t solid, int32_t tag, int32_t kind, void** out) {
  if (tag == 0) return -1;
  const CBiEntity e{UBiEntity(tag)};
  int32_t number = -1;
  if (!ReadMark(e, &number)) {
    number = NewAttList();
    const BiAttrDef def = AttrMarkDef();
    const int counts[1] = {1};
    const int32_t items[1] = {number};
    const void* values[1] = {items};
    // The undo record is attached only once the mark is really on the entity. A record without a
    // mark would make undo act on a change that never took place.
    if (number >= 0 && def && CBiEntity(e).create_attribute(def, counts, values) == 0)
      AttachAttributeEdit(ListRecord(0, kind, number, e, solid));
  }
  if (out) *out = GetAttrSet(number);
  return 0;
}

int32_t GetList(int32_t tag, void** out) {
  if (tag == 0) return -1;
  int32_t number = 0;
  // -2 tells an entity without a list from a null tag, which gives -1. Since out may be null, the
  // call can also serve as a plain test for a list.
  if (!ReadMark(CBiEntity(UBiEntity(tag)), &number)) return -2;
  if (out) *out = GetAttrSet(number);
  return 0;
}

int32_t DeleteList(int32_t solid, int32_t tag, int32_t kind) {
  if (tag == 0) return -1;
  CBiEntity e{UBiEntity(tag)};
  int32_t number = 0;
  // The number has to be read before the mark is deleted, because the undo record needs it and the
  // mark is the only place on the entity that holds it. The list itself is not deleted here; only
  // the entity's link to it goes.
  if (!ReadMark(e, &number)) return -2;
  e.delete_attribute(BiAttributeDefFind(kAttrMarkName));
  AttachAttributeEdit(ListRecord(1, kind, number, e, solid));
  return 0;
}

// ---- Selection list ----------------------------------------------------------------------------

std::unique_ptr<CSolidList>& SavedList() {
  // There is a single slot, so this is no real stack: pushing twice keeps only the later copy. The
  // slot owns the copy until a pop empties it or another push replaces it.
  static std::unique_ptr<CSolidList> saved;
  return saved;
}

// A null mark means the entity is added without a value of its own. The Mode entry points pass the
// address of their argument, so a mark of 0 still counts as a given value and goes through
// AddWithValue.
int32_t AddSelected(int32_t solid, int32_t tag, int32_t kind, const int32_t* mark, int32_t redraw) {
  if (!ValidSolid(solid) || tag == 0) return -1;
  if (mark) GetSolidSelectList().AddWithValue(solid, UBiEntity(tag), kind, *mark, redraw != 0);
  else GetSolidSelectList().Add(solid, UBiEntity(tag), kind, redraw != 0);
  return 0;
}

// ---- Evaluation --------------------------------------------------------------------------------

int32_t FaceArgs(int32_t solid, int32_t face) {
  // The solid is tested before the face, so when both are bad the caller sees -1. The evaluation
  // functions return a non-zero answer unchanged, which keeps -1 and -2 the same in all that use
  // it.
  if (!ValidSolid(solid)) return -1;
  if (face == 0) return -2;
  return 0;
}

// The first vector of each group is a position and the others are derivatives, which must not be
// given the shift of a point. With order 1 a group has 4 vectors, so in a grid of 2 by 3 points
// the indices 0, 4, 8, 12, 16 and 20 of the 24 are converted as points.
void Vectors(int32_t solid, const CBiVector* in, size_t group, size_t count, PxaPoint* out) {
  for (size_t i = 0; i < count; ++i)
    out[i] = ToPxa(i % group == 0 ? PointOut(solid, in[i]) : DerivativeOut(solid, in[i]));
}

// ---- Boxes -------------------------------------------------------------------------------------

PxaBox ToBox(const double b[6]) { return PxaBox{{b[0], b[1], b[2]}, {b[3], b[4], b[5]}}; }

// The box is taken by value because BiBoxFromModeller converts it in place; the caller's box stays
// in modeller units.
PxaBox FromBiBox(CBiBBox box) {
  BiBoxFromModeller(box);
  return PxaBox{{box.minpnt.x, box.minpnt.y, box.minpnt.z}, {box.maxpnt.x, box.maxpnt.y, box.maxpnt.z}};
}

// ---- Surface classes ---------------------------------------------------------------------------

int32_t ConeClass(const CBiFace& f) {
  // surf_class reports cylinders and cones alike as kUiCone, so the surface itself is extracted
  // and its half angle decides: exactly 0 gives 2, anything else 3. The former silent setting is
  // put back rather than switched off, so that a caller who had already silenced errors keeps that
  // state.
  const int silent = BiErrorSilent(1);
  std::unique_ptr<CUiFace> nf = f.extract(0);
  BiErrorSilent(silent);
  // The type is tested again on the extracted surface, because the cast below is valid only for a
  // CUiCone.
  if (!nf || !nf->surface.get() || nf->surface.get()->surface_type() != kUiCone) return -1;
  const double angle = static_cast<const CUiCone*>(nf->surface.get())->half_angle;
  return angle == 0 ? 2 : 3;  // an unordered angle is no cylinder
}

}  // namespace

extern "C" {

// ---- Walks -------------------------------------------------------------------------------------

int32_t pxa_ForEachSolid(PxaSolidProc proc) {
  if (!proc) return 0;
  // The count is read once, so solids added by the callback are not visited in this walk. The
  // status, in contrast, is read just before each call, so a solid deleted by an earlier callback
  // is passed over.
  const int32_t count = SolidCount();
  for (int32_t s = 1; s <= count; ++s) {
    if (IsDeletedStatus(GetSolidStatus(s))) continue;
    if (int32_t r = proc(s, int32_t(CBiBody(GetSolidBiId(s)).entity()))) return r;
  }
  return 0;
}

int32_t pxa_ForEachSolidSelected(PxaSolidProc proc) {
  if (!proc) return 0;
  // The numbers are copied out of the selection list before the first callback, which may then
  // change the selection freely. The status test inside the loop covers solids that a callback
  // deleted in the meantime.
  std::vector<int32_t> solids;
  GetSolidSelectList().GetSolidsInOrder(solids);
  for (int32_t s : solids) {
    if (IsDeletedStatus(GetSolidStatus(s))) continue;
    if (int32_t r = proc(s, int32_t(CBiBody(GetSolidBiId(s)).entity()))) return r;
  }
  return 0;
}

// The first argument is not examined or compared with the body; it only travels back to the
// callback, normally so that the module knows which solid it is working on.
int32_t pxa_ForEachFace(int32_t a, int32_t body, PxaEntityProc proc) {
  if (!proc) return 0;
  return WalkBody(body, true, [&](int32_t f) { return proc(a, body, f); });
}

int32_t pxa_ForEachEdge(int32_t a, int32_t body, PxaEntityProc proc) {
  if (!proc) return 0;
  return WalkBody(body, false, [&](int32_t e) { return proc(a, body, e); });
}

int32_t pxa_ForEachFaceSelected(int32_t solid, int32_t b, PxaEntityProc proc) {
  return WalkSelected(solid, b, kSolidListFace, proc);
}
int32_t pxa_ForEachEdgeSelected(int32_t solid, int32_t b, PxaEntityProc proc) {
  return WalkSelected(solid, b, kSolidListEdge, proc);
}

int32_t pxa_ForEachFaceEdge(int32_t a, int32_t b, int32_t face, PxaFaceEdgeProc proc) {
  if (face == 0) return 0;
  return WalkFaceEdges(a, b, face, 0, CBiFace(UBiEntity(face)).n_edges(), proc);
}

// Turns a loop number into a range of the face's running edge numbers by adding up the loops
// before it. With loops of 4, 3 and 5 edges, loop 2 starts at 4 + 3 = 7 and covers edges 7 to 11.
// A loop number out of range visits nothing and answers 0.
int32_t pxa_ForEachFaceLoopEdge(int32_t a, int32_t b, int32_t face, int32_t loop, PxaFaceEdgeProc proc) {
  if (face == 0) return 0;
  const CBiFace f{UBiEntity(face)};
  if (loop < 0 || loop >= f.n_loops()) return 0;
  int32_t first = 0;
  for (int32_t i = 0; i < loop; ++i) first += f.loop_n(i);
  return WalkFaceEdges(a, b, face, first, f.loop_n(loop), proc);
}

// ---- Counts ------------------------------------------------------------------------------------

int32_t pxa_GetBodyFaceCount(int32_t body) { return CountBody(body, true); }
int32_t pxa_GetBodyEdgeCount(int32_t body) { return CountBody(body, false); }
int32_t pxa_GetFaceEdgeCount(int32_t face) { return face ? CBiFace(UBiEntity(face)).n_edges() : 0; }
int32_t pxa_GetFaceLoopCount(int32_t face) { return face ? CBiFace(UBiEntity(face)).n_loops() : 0; }
int32_t pxa_GetFaceLoopEdgeCount(int32_t face, int32_t loop) {
  if (face == 0) return 0;
  const CBiFace f{UBiEntity(face)};
  return loop >= 0 && loop < f.n_loops() ? f.loop_n(loop) : 0;
}

// ---- Named attributes ----------------------------------------------------------------------------
// {Body, Face, Edge} x {Name, Layer, Color, ImportID}: the entity kinds share one rule, since a
// tag names its entity whatever its kind.
#define KV_PXA_NAMED(Kind, Attr, GetType, SetType)                                              \
  int32_t pxa_Get##Kind##Attr##Attribute(int32_t tag, GetType out) { return Get##Attr(tag, out); } \
  int32_t pxa_Set##Kind##Attr##Attribute(int32_t tag, SetType value) { return Set##Attr(tag, value); }
// Each kind gets eight functions, a getter and a setter for four attributes. The attribute's name
// is pasted into the call, so a further attribute needs helpers named Get and Set plus that name,
// with matching argument types. Colour passes a pointer to three doubles in both directions.
#define KV_PXA_NAMED_KIND(Kind)                  \
  KV_PXA_NAMED(Kind, Name, char**, char*)        \
  KV_PXA_NAMED(Kind, Layer, char**, char*)       \
  KV_PXA_NAMED(Kind, Color, double*, double*)    \
  KV_PXA_NAMED(Kind, ImportID, int32_t*, int32_t)
KV_PXA_NAMED_KIND(Body)
KV_PXA_NAMED_KIND(Face)
KV_PXA_NAMED_KIND(Edge)
#undef KV_PXA_NAMED_KIND
#undef KV_PXA_NAMED

// ---- Modeller attributes -------------------------------------------------------------------------
#define KV_PXA_PS(Kind)                                                                              \
  int32_t pxa_PS##Kind##AttributeCount(int32_t tag, int32_t* out) { return PSCount(tag, out); }      \
  int32_t pxa_PS##Kind##AttributeCreate(int32_t tag, const char* name, int32_t* counts, void** values, \
                                        int32_t* out) {                                              \
    return PSCreate(tag, name, counts, values, out);                                                 \
  }                                                                                                  \
  int32_t pxa_PS##Kind##AttributeDelete(int32_t tag, const char* name) { return PSDelete(tag, name); } \
  int32_t pxa_PS##Kind##AttributeFind(int32_t tag, const char* name, int32_t* out) {                 \
    return PSFind(tag, name, out);                                                                   \
  }                                                                                                  \
  int32_t pxa_PS##Kind##AttributeList(int32_t tag, int32_t* out) { return PSList(tag, out); }
KV_PXA_PS(Body)
KV_PXA_PS(Face)
KV_PXA_PS(Edge)
#undef KV_PXA_PS

// ---- Attribute lists -----------------------------------------------------------------------------

int32_t pxa_AddFaceAttributeList(int32_t solid, int32_t face, void** out) { return AddList(solid, face, 0, out); }
int32_t pxa_AddEdgeAttributeList(int32_t solid, int32_t edge, void** out) { return AddList(solid, edge, 1, out); }
// The getters need no solid number, because they only read the mark. Adding and deleting take one
// since it becomes part of the undo record.
int32_t pxa_GetFaceAttributeList(int32_t face, void** out) { return GetList(face, out); }
int32_t pxa_GetEdgeAttributeList(int32_t edge, void** out) { return GetList(edge, out); }
int32_t pxa_DeleteFaceAttributeList(int32_t solid, int32_t face) { return DeleteList(solid, face, 0); }
int32_t pxa_DeleteEdgeAttributeList(int32_t solid, int32_t edge) { return DeleteList(solid, edge, 1); }

// ---- Selection list ------------------------------------------------------------------------------

int32_t pxa_AddFaceSelected(int32_t solid, int32_t face, int32_t redraw) {
  return AddSelected(solid, face, kSolidListFace, nullptr, redraw);
}
int32_t pxa_AddFaceSelectedMode(int32_t solid, int32_t face, int32_t mark, int32_t redraw) {
  return AddSelected(solid, face, kSolidListFace, &mark, redraw);
}
int32_t pxa_AddEdgeSelected(int32_t solid, int32_t edge, int32_t redraw) {
  return AddSelected(solid, edge, kSolidListEdge, nullptr, redraw);
}
int32_t pxa_AddEdgeSelectedMode(int32_t solid, int32_t edge, int32_t mark, int32_t redraw) {
  return AddSelected(solid, edge, kSolidListEdge, &mark, redraw);
}
// No kind is asked for, unlike when adding: the tag alone tells which entry of the solid is meant.
int32_t pxa_RemoveEntitySelected(int32_t solid, int32_t entity, int32_t redraw) {
  if (!ValidSolid(solid) || entity == 0) return -1;
  GetSolidSelectList().RemoveEntity(solid, UBiEntity(entity), redraw != 0);
  return 0;
}

// Answers 1 if a copy was stored. An empty selection answers 0 and leaves an earlier copy in its
// slot, so a caller should pop only after a push that answered 1. The live selection itself is not
// changed by a push.
int32_t pxa_PushSolSelectedList(void) {
  const CSolidList& live = GetSolidSelectList();
  if (live.Count(kSolidListAny) == 0) return 0;
  auto copy = std::make_unique<CSolidList>(live);
  // The copy is data: only the live list keeps the display's highlight in step.
  copy->ClearHighlightFlag();
  SavedList() = std::move(copy);
  return 1;
}

// The highlight flag that the push removed has to be set again before the swap, since from then on
// this list drives the display. The slot is emptied at the end, so a second pop without a push
// answers 0 and changes nothing.
int32_t pxa_PopSolSelectedList(void) {
  std::unique_ptr<CSolidList>& saved = SavedList();
  if (!saved) return 0;
  // The saved copy becomes the live list; the list it replaces goes without touching the screen.
  saved->SetHighlightFlag();
  SwapSolidSelectList(*saved);
  // After the swap this object holds the former live selection, so it is that one which is
  // emptied, not the restored list.
  saved->ClearQuiet();
  saved.reset();
  return 1;
}

// ---- Evaluation ----------------------------------------------------------------------------------

int32_t pxa_EvalFacePoint(int32_t solid, int32_t face, double u, double v, PxaPoint* out) {
  if (int32_t s = FaceArgs(solid, face)) return s;
  CBiPoint p;
  // eval answers 0 when it fails. The function still returns 0 then and leaves *out untouched, so
  // a caller who needs to notice a failure can preset *out and compare.
  if (CBiFace(UBiEntity(face)).eval(u, v, &p) == 0 || !out) return 0;
  *out = ToPxa(PointOut(solid, CBiVector(p.x, p.y, p.z)));
  return 0;
}

int32_t pxa_EvalFaceNormal(int32_t solid, int32_t face, double u, double v, PxaPoint* out) {
  if (int32_t s = FaceArgs(solid, face)) return s;
  CBiUnitVector n;
  // The normal goes through DirectionOut and not PointOut, because it has no position that the
  // solid's frame could shift.
  if (CBiFace(UBiEntity(face)).normal(u, v, &n) == 0 || !out) return 0;
  *out = ToPxa(DirectionOut(solid, n));
  return 0;
}

int32_t pxa_EvalFaceParam(int32_t solid, int32_t face, const PxaPoint* in, double* u, double* v) {
  if (int32_t s = FaceArgs(solid, face)) return s;
  if (!in) return 0;
  double a = 0, b = 0;
  // The parameters are collected in locals and copied only after success, so the caller never
  // receives half a result. Either pointer may be null if just one parameter is wanted.
  if (CBiFace(UBiEntity(face)).params(PointIn(solid, *in), &a, &b) == 0) return 0;
  if (u) *u = a;
  if (v) *v = b;
  return 0;
}

int32_t pxa_EvalFaceDervs(int32_t solid, int32_t face, double u, double v, int32_t order, PxaPoint* out) {
  if (int32_t s = FaceArgs(solid, face)) return s;
  if (order < 0) return -3;
  // Derivatives up to the given order in both u and v make (order + 1) squared vectors: 1 for
  // order 0, 4 for order 1, 9 for order 2. The caller's array must hold that many points.
  const size_t group = size_t(order + 1) * size_t(order + 1);
  std::vector<CBiVector> d(group);
  // A failing modeller status is returned less 10, so a status of -1 arrives as -11 and is not
  // confused with the -1 of a bad solid.
  if (int s = CBiFace(UBiEntity(face)).eval_dervs(u, v, order, d.data())) return s - 10;
  if (out) Vectors(solid, d.data(), group, group, out);
  return 0;
}

// Evaluates nu times nv points in one call, each with its own group of derivatives. For 3 by 2
// points at order 1 that is 4 * 6 = 24 vectors, and out must have room for all of them.
int32_t pxa_EvalFaceGrid(int32_t solid, int32_t face, int32_t nu, double* us, int32_t nv, double* vs,
                         int32_t order, PxaPoint* out) {
  if (int32_t s = FaceArgs(solid, face)) return s;
  if (order < 0 || nu < 1 || nv < 1) return -3;
  const size_t group = size_t(order + 1) * size_t(order + 1);
  std::vector<CBiVector> d(group * size_t(nu) * size_t(nv));
  if (int s = CBiFace(UBiEntity(face)).eval_grid(nu, us, nv, vs, order, d.data())) return s - 10;
  if (out) Vectors(solid, d.data(), group, d.size(), out);
  return 0;
}

int32_t pxa_EvalFaceCurvature(int32_t solid, int32_t face, double u, double v, double* k1, double* k2,
                              PxaPoint* dir1, PxaPoint* dir2, PxaPoint* normal) {
  if (int32_t s = FaceArgs(solid, face)) return s;
  double a = 0, b = 0;
  CBiVector d1, d2, n;
  if (int s = CBiFace(UBiEntity(face)).eval_curvature(u, v, &a, &b, &d1, &d2, &n)) return s - 10;
  // Curvature per part unit: 1 / metres times metres per part unit.
  if (k1) *k1 = a * ModellerToFactor();
  if (k2) *k2 = b * ModellerToFactor();
  if (dir1) *dir1 = ToPxa(DirectionOut(solid, d1));
  if (dir2) *dir2 = ToPxa(DirectionOut(solid, d2));
  if (normal) *normal = ToPxa(DirectionOut(solid, n));
  return 0;
}

int32_t pxa_EvalFaceMinRadius(int32_t face, double* out) {
  if (face == 0) return -1;
  // A radius is a length and takes the factor opposite to that of a curvature: 0.01 metres become
  // 10 in a millimetre part. No solid is needed, because a length does not depend on the frame.
  const double r = CBiFace(UBiEntity(face)).SurfMinRadius();
  if (out) *out = r * ModellerFromFactor();
  return 0;
}

// Answers 1 for a point in the face, 0 for one outside and a negative code for failure. Callers
// have to compare with 1, since the failure codes are non-zero too.
int32_t pxa_IsPointInFace(int32_t solid, int32_t face, const PxaPoint* in) {
  if (int32_t s = FaceArgs(solid, face)) return s;
  if (!in) return -3;
  const CBiPoint p = PointIn(solid, *in);
  const int silent = BiErrorSilent(1);
  const int inside = CBiFace(UBiEntity(face)).contains(p);
  BiErrorSilent(silent);
  if (BiError()) return -3;
  return inside ? 1 : 0;
}

int32_t pxa_ProjFaceVector(int32_t solid, int32_t face, const PxaPoint* in, const PxaPoint* direction,
                           PxaPoint* out) {
  if (int32_t s = FaceArgs(solid, face)) return s;
  if (!in || !direction) return -3;
  const CBiPoint p = PointIn(solid, *in);
  // step has two roles: it goes into proj_vec as the direction to search in and comes back as the
  // way from the point to the face. The point hit is therefore p + step, formed in the modeller's
  // frame and only then converted for the caller.
  CBiVector step = DirectionIn(solid, *direction);
  BiErrorSet(0);
  const int silent = BiErrorSilent(1);
  CBiFace(UBiEntity(face)).proj_vec(p, &step);
  BiErrorSilent(silent);
  const int error = BiError();
  // A missed projection is an ordinary outcome and gets its own code, -4. The error is cleared
  // once it has been read, so that it does not turn up in a later function that looks at BiError.
  BiErrorSet(0);
  if (error == kBiErrProjectionMissed) return -4;
  if (error) return -3;
  if (out) *out = ToPxa(PointOut(solid, CBiVector(p.x + step.x, p.y + step.y, p.z + step.z)));
  return 0;
}

// ---- Boxes ---------------------------------------------------------------------------------------

int32_t pxa_GetFaceBBox(int32_t face, PxaBox* out) {
  if (face == 0) return -1;
  if (out) *out = FromBiBox(CBiFace(UBiEntity(face)).precise_bbox());
  return 0;
}
int32_t pxa_GetEdgeBBox(int32_t edge, PxaBox* out) {
  if (edge == 0) return -1;
  if (out) *out = FromBiBox(CBiEdge(UBiEntity(edge)).precise_bbox());
  return 0;
}

int32_t pxa_GetFaceBBoxInCS(int32_t solid, int32_t body, int32_t face, PxaBox* out) {
  if (!ValidSolid(solid) || body == 0 || face == 0) return -1;
  double box[6];
  FaceFacetBoxInOpCS(solid, CBiBody(UBiEntity(body)), CBiFace(UBiEntity(face)), box);
  if (out) *out = ToBox(box);
  return 0;
}

// The body is only checked to be non-zero, in step with the face version; the box is measured from
// the solid and the edge alone.
int32_t pxa_GetEdgeBBoxInCS(int32_t solid, int32_t body, int32_t edge, PxaBox* out) {
  if (!ValidSolid(solid) || body == 0 || edge == 0) return -1;
  double box[6];
  EdgeFacetBoxInOpCS(solid, CBiEdge(UBiEntity(edge)), box);
  if (out) *out = ToBox(box);
  return 0;
}

// ---- Identifiers ---------------------------------------------------------------------------------

int32_t pxa_GetSolidPSID(int32_t solid, int32_t* out) {
  // Cleared before the solid is checked, so a refused call leaves 0 in *out instead of whatever
  // the caller had there.
  if (out) *out = 0;
  if (!ValidSolid(solid)) return -1;
  if (out) *out = int32_t(CBiBody(GetSolidBiId(solid)).entity());
  return 0;
}

// The way back from pxa_GetQVFaceRef: the body's id and the id in ref together find the entity,
// and its tag is returned. A reference that leads to no face gives 0.
int32_t pxa_GetFacePSID(int32_t body, int64_t ref) {
  if (body == 0) return 0;
  const CBiFace f{CBiEntity(CBiEntity(UBiEntity(body)).id(), CBiId(uint64_t(ref))).entity()};
  return f.is() ? int32_t(f.entity()) : 0;
}
int32_t pxa_GetEdgePSID(int32_t body, int64_t ref) {
  if (body == 0) return 0;
  const CBiEdge e{CBiEntity(CBiEntity(UBiEntity(body)).id(), CBiId(uint64_t(ref))).entity()};
  return e.is() ? int32_t(e.entity()) : 0;
}
// The result is the entity's id carried in a pointer type, not an address, and must not be
// dereferenced. It is meant to be handed back as the ref of pxa_GetFacePSID.
void* pxa_GetQVFaceRef(int32_t face) {
  return face ? reinterpret_cast<void*>(uintptr_t(uint64_t(CBiEntity(UBiEntity(face)).id()))) : nullptr;
}
void* pxa_GetQVEdgeRef(int32_t edge) {
  return edge ? reinterpret_cast<void*>(uintptr_t(uint64_t(CBiEntity(UBiEntity(edge)).id()))) : nullptr;
}
int32_t pxa_GetFaceNodeID(int32_t face) { return face ? CBiEntity(UBiEntity(face)).node_id() : 0; }
int32_t pxa_GetEdgeNodeID(int32_t edge) { return edge ? CBiEntity(UBiEntity(edge)).node_id() : 0; }

// ---- Surface and parameter information -----------------------------------------------------------

int32_t pxa_GetFaceSurfaceClass(int32_t face) {
  if (face == 0) return -1;
  const CBiFace f{UBiEntity(face)};
  switch (f.surf_class()) {
    case kUiPlane: return 0;
    case kUiSphere: return 1;
    // This one class covers two answers, 2 for a cylinder and 3 for a cone, so it needs the closer
    // look at the surface.
    case kUiCone: return ConeClass(f);
    case kUiTorus: return 4;
    case kUiSpun: return 5;
    case kUiExtrude: return 6;
    case kUiOffset: return 7;
    case kUiBSurface: return 8;
    case kUiBlend: return 9;
    default: return -1;
  }
}

int32_t pxa_GetFaceUVBox(int32_t face, double* box) {
  if (face == 0) return -1;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  CBiFace(UBiEntity(face)).param_bounds(&u0, &u1, &v0, &v1);
  // param_bounds gives both u limits and then both v limits, while the caller's array holds the
  // low corner followed by the high one. For u from 0 to 2 and v from 5 to 6 the box reads 0, 5,
  // 2, 6.
  if (box) box[0] = u0, box[1] = v0, box[2] = u1, box[3] = v1;
  return 0;
}

int32_t pxa_GetFaceParamInfo(int32_t face, int32_t* isBox, double* period, int32_t* uPeriodic,
                             int32_t* vPeriodic, int32_t* uSingular, int32_t* vSingular) {
  if (face == 0) return -1;
  const CBiFace f{UBiEntity(face)};
  if (isBox) {
    double a, b, c, d;
    *isBox = f.is_uv_box(&a, &b, &c, &d);
  }
  return f.get_param_info(period, uPeriodic, vPeriodic, uSingular, vSingular);
}

// ---- Extraction ----------------------------------------------------------------------------------

int32_t pxa_ExtractEdgeAsFeature(int32_t solid, int32_t edge, int32_t cs, void** out) {
  if (!ValidSolid(solid)) return -1;
  if (edge == 0) return -2;
  API_Feature* f = nullptr;
  // From here on the feature belongs to this function: a failed extraction must delete it, and so
  // must a success that has no out pointer to take it. With a null out the call thus just tells
  // whether the edge can be extracted.
  qv_CreateEmptyFeat(&f);
  if (!f) return -3;
  const int16_t target = int16_t(cs);
  if (!EdgeAsFeature(CBiEdge(UBiEntity(edge)), GetSolidCS(solid), target, 0, f->feat)) {
    qv_DeleteFeat(f);
    return -3;
  }
  // The geometry was produced in the target CS, so the feature has to record that same number for
  // its coordinates to be read correctly.
  f->cs = std::make_shared<int16_t>(target);
  if (out) *out = f;
  else qv_DeleteFeat(f);
  return 0;
}

int32_t pxa_ExtractFaceSurface(int32_t solid, int32_t face, void** surface, void** region) {
  if (!ValidSolid(solid)) return -1;
  if (face == 0) return -2;
  if (surface) *surface = nullptr;
  if (region) *region = nullptr;
  const int silent = BiErrorSilent(1);
  // Loops are asked for only when the caller wants the region; without one, a face is accepted
  // whatever its loops are, and the -6 below cannot occur.
  std::unique_ptr<CUiFace> nf = CBiFace(UBiEntity(face)).extract(region ? 1 : 0);
  BiErrorSilent(silent);
  if (!nf) return -3;
  const CUiSurface* s = nf->surface.get();
  if (!s) return -4;
  if (region) {
    if (nf->loops.empty()) return -6;
    auto r = std::make_unique<CPathRgn>();
    FaceParamRegion(*nf, *r);
    *region = r.release();
  }
  // The extracted face owns its surface and frees it when this function returns, so the caller is
  // given a copy. It is the copy that is moved by the solid's frame. This runs even without a
  // surface pointer, so -5 can be returned in that case as well.
  std::unique_ptr<CUiSurface> copy = s->copy_geom();
  if (!copy || !TransformUiSurfaceInModeller(*copy, WorldFrameMatrix(GetSolidCS(solid)))) return -5;
  if (surface) *surface = copy.release();
  return 0;
}

}  // extern "C"
