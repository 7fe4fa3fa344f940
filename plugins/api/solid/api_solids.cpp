// The part's solids for plug-ins: counts and lists by role, the properties of one solid, the
// faces and edges picked on them, the solids of the selection and of an operation's process,
// the stash, the selection modes and the solid event procedures. Every count and list walks the
// slots in ascending order and takes live solids only (status 0).
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "document/operations.h"
#include "geometry/entity_access.h"
#include "geometry/geo_events.h"
#include "geometry/workgroups.h"
#include "platform/resources.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/api/solid/solid_checks.h"
#include "services/res_access.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_properties_window.h"

using apisolid::InRange;
using apisolid::Valid;

namespace {

// Lies outside the roles 0 to 4 that qv_SetSolType accepts, so it cannot be taken for one of them.
constexpr int32_t kAnyRole = -1;
// One less than the 256-byte buffers of the name and comment getters, which leaves room for the
// zero.
constexpr size_t kTextMax = 255;

// The live solids of a role (kAnyRole: every role), ascending.
std::vector<int32_t> LiveSolids(int32_t role) {
  std::vector<int32_t> out;
  // SolidCount() is the highest slot number, not the number of live solids, so each slot's status
  // has to be tested.
  for (int32_t s = 1; s <= SolidCount(); ++s)
    if (GetSolidStatus(s) == 0 && (role == kAnyRole || SolidTypeOf(s) == role)) out.push_back(s);
  return out;
}

int32_t CountOf(int32_t role, int32_t* count) {
  if (count) *count = int32_t(LiveSolids(role).size());
  return 0;
}

// No length is passed: the caller's array must hold as many entries as the matching count reports,
// with no solid added in between. A null list is accepted and still returns 0.
int32_t ListOf(int32_t role, int32_t* list) {
  const std::vector<int32_t> s = LiveSolids(role);
  if (list) std::copy(s.begin(), s.end(), list);
  return 0;
}

// A text of at most 255 characters and its zero; the texts stored are cut to that as well.
void CopyText(char* out, const char* text) {
  if (!out) return;
  // The caller's buffer needs up to 256 bytes: a text of 300 characters gives n = 255 and the zero
  // goes to out[255]. A null text gives n = 0 and so an empty string.
  const size_t n = text ? strnlen(text, kTextMax) : 0;
  if (n) memcpy(out, text, n);
  out[n] = 0;
}
std::string Cut(const char* text) { return text ? std::string(text, strnlen(text, kTextMax)) : std::string(); }

// ---- Picked faces and edges ----

// The picked entities of one kind (kSolidListFace, kSolidListEdge) of the solid, in the entry's
// order; false (refused) for a facet body the API does not handle or a solid with nothing picked.
bool PickedOf(int32_t solid, int32_t kind, std::vector<SolidListItem>* out) {
  // Emptied before any check, so a refused call never leaves earlier items behind.
  out->clear();
  if (apisolid::FacetRefused(solid)) return false;
  CSolidListBody* entry = nullptr;
  // A solid without an entry is refused, but one whose entry holds only the other kind passes with
  // an empty result. With two edges and no face picked, the face count is 0 and not -1.
  if (!GetSolidSelectList().FindBody(solid, &entry) || !entry) return false;
  for (int i = 0; i < entry->Size(); ++i)
    if (entry->At(i).kind == kind) out->push_back(entry->At(i));
  return true;
}

// Fills out with value(item) for each picked item. Ids, modes and orders all come through here in
// the entry's order, so index i means the same pick in each of those lists as long as the
// selection does not change between the calls.
template <typename T, typename F>
int32_t PickedWalk(int32_t solid, int32_t kind, T* out, F value) {
  std::vector<SolidListItem> items;
  if (!PickedOf(solid, kind, &items)) return -1;
  if (out)
    for (size_t i = 0; i < items.size(); ++i) out[i] = value(items[i]);
  return 0;
}

int32_t PickedCount(int32_t solid, int32_t kind, int32_t* count) {
  std::vector<SolidListItem> items;
  if (!PickedOf(solid, kind, &items)) return -1;
  if (count) *count = int32_t(items.size());
  return 0;
}

// The list stores entity tags; plug-ins get the entity's id instead, read through the body
// interface at the time of the call.
CBiId IdOfItem(const SolidListItem& item) { return CBiGeometry(UBiEntity(item.tag)).id(); }
int32_t PackedItem(const SolidListItem& item) { return PackBodyId(IdOfItem(item)); }
int64_t WholeItem(const SolidListItem& item) { return int64_t(uint64_t(IdOfItem(item))); }
int32_t ModeItem(const SolidListItem& item) { return item.value; }
int32_t OrderItem(const SolidListItem& item) { return item.stamp; }

// ---- The selected-solid cursor ----
std::vector<int32_t> gSelCursor;
// Index of the next solid to hand out. It belongs to the snapshot in gSelCursor, and the two are
// reset together by qv_ResetSolSel.
size_t gSelPos = 0;

// ---- Solids of an operation's process ----
std::vector<int32_t> OpSelectionSolids(int32_t op) {
  std::vector<int32_t> out;
  // Operations are numbered 1 to 16,000: any other number is one that does not exist.
  if (op < 1 || op > 16000 || !ApiPartOpen()) return out;
  // The range check above keeps this narrowing exact; without it 65537 would become 1 and answer
  // for operation 1.
  const int16_t process = GetOpProcessID(int16_t(op));
  if (process == -1) return out;
  CSolidList list;
  list.ClearHighlightFlag();
  // Edges and faces are kept as separate resources under the same process number. Both go into one
  // temporary list, and the walk below takes bodies with either kind.
  list.load_from(GetDocRes(FourCC("pedg"), process, true), kSolidListEdge, true);
  list.load_from(GetDocRes(FourCC("psol"), process, true), kSolidListFace, true);
  int32_t solid = 0;
  list.ResetIterator(kSolidListAny);
  while (list.NextBody(&solid)) out.push_back(solid);
  list.ClearQuiet();
  return out;
}

}  // namespace

extern "C" {

int32_t qv_GetNumSol(int32_t* count) { return CountOf(kAnyRole, count); }
// Roles 0, 1 and 2 have a count and a list of their own here; solids of roles 3 and 4 show up only
// in the totals for every role.
int32_t qv_GetNumSolGeo(int32_t* count) { return CountOf(0, count); }
int32_t qv_GetNumSolStock(int32_t* count) { return CountOf(1, count); }
int32_t qv_GetNumSolFixtures(int32_t* count) { return CountOf(2, count); }
int32_t qv_GetSolList(int32_t* list) { return ListOf(kAnyRole, list); }
int32_t qv_GetSolListGeo(int32_t* list) { return ListOf(0, list); }
int32_t qv_GetSolListStock(int32_t* list) { return ListOf(1, list); }
int32_t qv_GetSolListFixtures(int32_t* list) { return ListOf(2, list); }

int32_t qv_GetSolType(int32_t solid, int32_t* type) {
  // Set before the checks, so a caller that ignores the return code reads -1 and not a stale role.
  if (type) *type = -1;
  if (!InRange(solid)) return -1;
  if (GetSolidStatus(solid) != 0) return -2;
  const int32_t t = SolidTypeOf(solid);
  if (t < 0 || t > 4) return -3;
  if (type) *type = t;
  return 0;
}

int32_t qv_SetSolType(int32_t solid, int32_t type) {
  if (!InRange(solid)) return -1;
  if (GetSolidStatus(solid) != 0) return -2;
  // The unsigned cast covers both ends in one test: -1 becomes 4294967295 and is refused like 5.
  if (uint32_t(type) > 4) return -3;
  SetSolidType(solid, type);
  return 0;
}

int32_t qv_GetSolBodyType(int32_t solid, int32_t* type) {
  if (!InRange(solid)) return -1;
  // Only the slot range is checked, so the question may also be put for a solid that is not live,
  // such as a dormant one.
  if (type) *type = CBiBody(GetSolidBiId(solid)).type();
  return 0;
}

int32_t qv_GetSolId(int32_t solid, int32_t* tag) {
  if (!Valid(solid)) return -1;
  if (tag) *tag = int32_t(CBiBody(GetSolidBiId(solid)).entity());
  return 0;
}

int32_t qv_GetSolCS(int32_t solid, int32_t* cs) {
  if (!Valid(solid)) return -1;
  if (cs) *cs = GetSolidCS(solid);
  return 0;
}

int32_t qv_GetSolName(int32_t solid, char* text) {
  if (!Valid(solid)) return -1;
  char buf[256] = {};
  // The text is taken from the returned pointer, not from buf directly, and CopyText turns a null
  // into an empty string.
  CopyText(text, GetSolidName(solid, buf));
  return 0;
}

int32_t qv_SetSolName(int32_t solid, const char* text) {
  if (!Valid(solid)) return -1;
  // Cut to the length the getter can return, so a stored name reads back whole.
  SetSolidName(solid, Cut(text).c_str());
  return 0;
}

int32_t qv_GetSolComment(int32_t solid, char* text) {
  if (!Valid(solid)) return -1;
  char buf[256] = {};
  CopyText(text, GetSolidComment(solid, buf));
  return 0;
}

int32_t qv_SetSolComment(int32_t solid, const char* text) {
  if (!Valid(solid)) return -1;
  SetSolidComment(solid, Cut(text).c_str());
  return 0;
}

int32_t qv_GetSolHidden(int32_t solid, int32_t* hidden) {
  if (!Valid(solid)) return -1;
  // Bit 0x08 of the attributes is the hidden flag; the getter and the setter must use the same
  // bit.
  if (hidden) *hidden = (GetSolidRecPtr(solid)->attributes & 0x08) ? 1 : 0;
  return 0;
}

int32_t qv_SetSolHidden(int32_t solid, int32_t hidden) {
  if (!Valid(solid)) return -1;
  SolidRec* r = GetSolidRecPtr(solid);
  // Changes the one bit and keeps the others: 0x09 with hidden 0 becomes 0x01. The cast is there
  // because the bit operators widen to int.
  r->attributes = uint8_t(hidden ? (r->attributes | 0x08) : (r->attributes & ~0x08));
  // Solid numbers refer to the current workgroup's solid group, so that is the group marked as
  // changed.
  MarkSolidGroupChanged(CurrentSG(GetCurWG()));
  return 0;
}

int32_t qv_GetSolBBox(int32_t solid, double* box) {
  if (!Valid(solid)) return -1;
  CBiBBox b = CBiBody(GetSolidBiId(solid)).precise_bbox();
  // Converted in place before the copy. No matrix to the current CS is applied here, unlike in
  // SolidPointOut.
  BiBoxFromModeller(b);
  if (box) {
    const double v[6] = {b.minpnt.x, b.minpnt.y, b.minpnt.z, b.maxpnt.x, b.maxpnt.y, b.maxpnt.z};
    std::copy(v, v + 6, box);
  }
  return 0;
}

int32_t qv_SetSolActive(int32_t solid) {
  if (!InRange(solid)) return -1;
  // Only status 1 is refused. A dormant solid (3) becomes live, and one already live passes
  // through with the same result.
  if (GetSolidStatus(solid) == 1) return -2;
  SetSolidStatus(solid, 0);
  InvalSolidBox(solid);
  return 0;
}

int32_t qv_SetSolDormant(int32_t solid) {
  if (!InRange(solid)) return -1;
  // Only a live solid can be made dormant, so a second call in a row returns -2.
  if (GetSolidStatus(solid) != 0) return -2;
  SetSolidStatus(solid, 3);
  InvalSolidBox(solid);
  return 0;
}

// Gives the solids this one was made from, as far as its operation kind has any. A return of 0
// does not promise a source: both outputs stay -1 when the kind is in neither group below.
int32_t qv_GetSolHistory(int32_t solid, int32_t* first, int32_t* second) {
  if (first) *first = -1;
  if (second) *second = -1;
  if (!InRange(solid)) return -1;
  if (GetSolidStatus(solid) == 1) return -2;
  const SolidRec* r = GetSolidRecPtr(solid);
  const int32_t k = r->opKind;
  // Kind 7 fills both outputs, kind 12 only the first, and kind 20 neither. A new kind must be
  // added to one of these two tests before its sources are reported.
  const bool two = k == 6 || k == 7 || k == 8 || k == 27 || k == 32;
  const bool one = (k >= 9 && k <= 19) || k == 26 || (k >= 28 && k <= 31) || (k >= 33 && k <= 44);
  if ((two || one) && first) *first = r->source;
  if (two && second) *second = r->secondSource;
  return 0;
}

// ---- Picked faces and edges ----

int32_t qv_GetSolNumSelFaces(int32_t solid, int32_t* count) { return PickedCount(solid, kSolidListFace, count); }
int32_t qv_GetSolNumSelEdges(int32_t solid, int32_t* count) { return PickedCount(solid, kSolidListEdge, count); }
int32_t qv_GetSolSelFaceList(int32_t solid, int32_t* ids) { return PickedWalk(solid, kSolidListFace, ids, PackedItem); }
int32_t qv_GetSolSelEdgeList(int32_t solid, int32_t* ids) { return PickedWalk(solid, kSolidListEdge, ids, PackedItem); }
int32_t qv_GetSolSelFaceListLM(int32_t solid, int64_t* ids) { return PickedWalk(solid, kSolidListFace, ids, WholeItem); }
int32_t qv_GetSolSelEdgeListLM(int32_t solid, int64_t* ids) { return PickedWalk(solid, kSolidListEdge, ids, WholeItem); }
int32_t qv_GetSolSelFaceMode(int32_t solid, int32_t* modes) { return PickedWalk(solid, kSolidListFace, modes, ModeItem); }
int32_t qv_GetSolSelEdgeMode(int32_t solid, int32_t* modes) { return PickedWalk(solid, kSolidListEdge, modes, ModeItem); }
int32_t qv_GetSolSelFaceOrder(int32_t solid, int32_t* order) { return PickedWalk(solid, kSolidListFace, order, OrderItem); }
int32_t qv_GetSolSelEdgeOrder(int32_t solid, int32_t* order) { return PickedWalk(solid, kSolidListEdge, order, OrderItem); }
int32_t qv_GetSolSelFaceType(int32_t solid, int32_t* modes) { return qv_GetSolSelFaceMode(solid, modes); }

// ---- Solids of the selection ----

int32_t qv_GetNumSolSel(int32_t, int32_t* count) {
  // The first argument is ignored.
  if (count) *count = GetSolidSelectList().Count(kSolidListAny);
  return 0;
}

// Takes a snapshot for qv_GetNextSolSel, so later changes to the selection do not disturb a walk
// already under way.
int32_t qv_ResetSolSel(void) {
  const CSolidList& list = GetSolidSelectList();
  std::vector<std::pair<int32_t, int32_t>> bySerial;
  for (int n = 0; n < list.Count(kSolidListAny); ++n) bySerial.emplace_back(list.BodySerial(n), list.NthSolid(n));
  // Pairs compare by serial first: solid 2 with serial 7 and solid 5 with serial 3 come out as 5,
  // 2.
  std::sort(bySerial.begin(), bySerial.end());
  gSelCursor.clear();
  for (const auto& p : bySerial) gSelCursor.push_back(p.second);
  gSelPos = 0;
  return 0;
}

int32_t qv_GetNextSolSel(int32_t* solid) {
  // Also the answer before the first reset, when the snapshot is still empty.
  if (gSelPos >= gSelCursor.size()) return -1;
  if (solid) *solid = gSelCursor[gSelPos];
  // Advances even when solid is null, so such a call skips one entry.
  ++gSelPos;
  return 0;
}

int32_t qv_RemoveSolTopoSel(int32_t solid, int64_t id, int32_t redraw) {
  // A number outside the table names no solid: nothing to take out.
  if (!InRange(solid)) return 0;
  const CBiEntity e = apisolid::EntityOf(solid, uint64_t(id));
  if (!e.is()) return 0;
  CSolidList& list = GetSolidSelectList();
  if (!list.Contains(solid, e.entity())) return 0;
  // A stashed solid is never redrawn, whatever the caller asks for.
  const bool draw = redraw != 0 && !GetSolidRecPtr(solid)->stashed;
  list.RemoveEntity(solid, e.entity(), draw);
  CSolidListBody* entry = list.LocateBody(solid);
  // Tests redraw and not draw, so a stashed solid's emptied entry is dropped too, just without
  // drawing. With redraw 0 the empty entry stays in the list.
  if (redraw && entry && entry->Size() == 0) list.RemoveBody(solid, draw);
  return 0;
}

int32_t qv_SetSolidSelectionMode(int32_t mode) {
  SetSolidSelMode(mode);
  return 0;
}
int32_t qv_GetSolidSelectionMode(int32_t* mode) {
  if (mode) *mode = GetSolidSelMode();
  return 0;
}
int32_t qv_SetEdgeSelectionMode(int32_t mode) {
  SetSolidSelMode2(mode);
  return 0;
}
int32_t qv_SetHandleFacetBodies(int32_t on) {
  // While this is off, the picked face and edge functions return -1 for facet bodies, through
  // FacetRefused.
  SetApiHandleFacetBodies(on != 0);
  return 0;
}

// ---- Solids of an operation ----

int32_t qv_GetOpNumSolSel(int32_t op, int32_t* count) {
  // The operation's lists are loaded afresh on each call. An operation that does not exist or has
  // no process counts as 0 solids, not as an error.
  if (count) *count = int32_t(OpSelectionSolids(op).size());
  return 0;
}
int32_t qv_GetOpSolSelList(int32_t op, int32_t* list) {
  const std::vector<int32_t> s = OpSelectionSolids(op);
  if (list) std::copy(s.begin(), s.end(), list);
  return 0;
}

// ---- The stash ----

int32_t qv_IsSolidStashOpen(void) { return IsZizaRovOpen(true) ? 1 : 0; }

int32_t qv_IsSolInBag(int32_t solid) {
  if (!InRange(solid)) return -1;
  if (GetSolidStatus(solid) != 0) return -2;
  // The answer is the return value itself, so callers must tell 1 and 0 from the negative codes.
  return GetSolidRecPtr(solid)->stashed ? 1 : 0;
}

int32_t qv_UnBagSolid(int32_t solid) {
  if (!InRange(solid)) return -1;
  if (GetSolidStatus(solid) != 0) return -2;
  // A solid that is not in the stash counts as done, with no window update.
  if (!GetSolidRecPtr(solid)->stashed) return 0;
  const int16_t row = FindBaggedSolid(solid);
  // Rows count from 1; without a row nothing is restored, but the update below still runs.
  if (row > 0) RestoreBagRow(row);
  UpdateAfterUnbag(false, true);
  return 0;
}

// ---- Solid events ----

int32_t qv_SetSolidCallBack(int32_t event, void (*proc)(int32_t*)) {
  // A negative event becomes a huge unsigned number and fails the same test as one past the last
  // row.
  if (uint32_t(event) >= uint32_t(kSolidEventRows)) return -1;
  SetSolidCallback(event, reinterpret_cast<GeomCallback>(proc));
  return 0;
}

// The open solid properties window shows this solid; a closed one stays closed.
int32_t qv_UpdateSolidPropertiesDialog(int32_t solid) {
  if (!apisolid::Valid(solid)) return -1;
  // The solid is shown only if the window reports itself open, and the call returns 0 either way.
  if (OpenBodyProperties()) ShowSolidProperties(solid);
  return 0;
}

}  // extern "C"
