/*
 * Turns listed faces into sheet solids, knits sheets together, and moves a solid's body between
 * coordinate systems. The two face commands take a snapshot of the face-and-edge selection by
 * body, select those faces in the modeller, and pass each resulting sheet to StorePiece, which
 * commits it into an open edit or adds a new solid. The ids of the faces used are recorded with
 * each result, so that a rebuild can list the same faces again. The commands read the shared
 * selection list and push their undo state only once there is something to work on.
 */
#include "solids/build/sheets.h"

#include <algorithm>
#include <cstring>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"

// ---- Handle arrays --------------------------------------------------------------------------

SolidHandleArray::~SolidHandleArray() { Dispose(); }

// The n elements are zeroed capacity, not content: the count starts at 0 and the caller raises it.
// The old handle goes first, so a failed allocation leaves an empty array.
bool SolidHandleArray::Create(int32_t n) {
  Dispose();
  h_ = NewHandleClear(Size(std::max(n, 0)) * Size(size_));
  if (!h_) return false;
  owner_ = true;
  count_ = 0;
  return true;
}

// Shrinking cuts the count, growing leaves it: with 10 elements counted, Resize(6) gives 6 and
// Resize(32) still 10.
bool SolidHandleArray::Resize(int32_t n) {
  if (!h_) return Create(n) && (count_ = std::min(count_, n), true);
  SetHandleSize(h_, Size(std::max(n, 0)) * Size(size_));
  // The size is read back because SetHandleSize itself returns nothing that would tell of a
  // failure.
  if (GetHandleSize(h_) != Size(std::max(n, 0)) * Size(size_)) return false;
  count_ = std::min(count_, n);
  return true;
}

// A borrowed handle (see Attach) is only forgotten; its owner still has to dispose of it.
void SolidHandleArray::Dispose() {
  if (h_ && owner_) DisposeHandle(h_);
  h_ = nullptr;
  count_ = 0;
  owner_ = false;
}

// Borrows h without taking ownership. A negative count means the whole handle and a larger one is
// capped: 80 bytes of 8-byte elements give 10 for both -1 and 25. Since Dispose runs first, h must
// not be the handle this array already owns.
void SolidHandleArray::Attach(Handle h, int32_t count) {
  Dispose();
  h_ = h;
  owner_ = false;
  count_ = count < 0 ? Capacity() : std::min(count, Capacity());
}

// Points into the handle's block, so the pointer must not be kept across a Resize. The index is
// not checked.
uint8_t* SolidHandleArray::At(int32_t i) const {
  return h_ ? reinterpret_cast<uint8_t*>(*h_) + size_t(i) * size_t(size_) : nullptr;
}

int32_t SolidHandleArray::Capacity() const { return h_ ? int32_t(GetHandleSize(h_) / Size(size_)) : 0; }

// Grows in steps of 16: the ids at index 0 to 15 fit the first block, and the one at index 16
// resizes to 32 first. Between steps the room is taken for granted, so append nothing after
// TrimFaceIds. When memory runs out the id is dropped and the count stays.
void AppendFaceId(SolidHandleArray& ids, CBiId id) {
  const int32_t n = ids.Count();
  if (!ids.Get()) {
    if (!ids.Create(16)) return;
  } else if (n % 16 == 0 && !ids.Resize(n + 16)) {
    return;
  }
  const uint64_t v = uint64_t(id);
  std::memcpy(ids.At(n), &v, 8);
  ids.SetCount(n + 1);
}

// Cuts the spare room so that the handle's size alone gives the number of ids, which is how a
// reader of the recorded list counts them.
void TrimFaceIds(SolidHandleArray& ids) {
  if (ids.Get()) ids.Resize(ids.Count());
}

// ---- Sheets from faces ------------------------------------------------------------------------

namespace {

struct ListedBody {
  int32_t solid = 0;
  std::vector<UBiEntity> faces;
};

// A body listed without faces still gets an entry, with faces empty; the commands then find no ids
// for it.
std::vector<ListedBody> ListedBodies(const CSolidList& list) {
  std::vector<ListedBody> out;
  for (int i = 0;; ++i) {
    CSolidListBody* e = list.NthBody(i);
    if (!e) break;
    ListedBody b;
    b.solid = e->Solid();
    for (int k = 0; k < e->Size(); ++k)
      if (e->At(k).kind == kSolidListFace) b.faces.push_back(UBiEntity(e->At(k).tag));
    out.push_back(std::move(b));
  }
  return out;
}

void Draw(int32_t solid, int32_t mode) {
  if (GetSolidOpViewHooks().drawSolid) GetSolidOpViewHooks().drawSolid(solid, mode);
}

// Selects exactly the listed faces that still exist in the body, and collects their ids.
void SelectListedFaces(CBiId body, const ListedBody& b, SolidHandleArray& ids) {
  // Starts from a clean selection, because the modeller call that follows works on whatever is
  // selected in the body.
  CBiEntity(body).deselect(1);
  for (UBiEntity tag : b.faces) {
    CBiEntity f(tag);
    if (!f.is() || f.body_id() != body) continue;
    f.select(0);
    AppendFaceId(ids, f.id());
  }
}

// Commits piece j of n into the edited family or adds it as a new solid named like the source;
// 0 when the piece has no family member to go to (its body is then destroyed).
int32_t StorePiece(SolidRec record, int32_t source, CBiId sheet, int16_t j, int16_t n) {
  // The record came in by value, so each piece starts from the source's fields and only the body
  // differs.
  record.bodyId = uint64_t(sheet);
  int32_t solid = 0;
  int16_t needsNew = 0;
  if (CommitSolidResult(record, &solid, j, n, GetEditSource(), &needsNew)) {
    if (needsNew) {
      BiBodyDestroy(sheet);
      return 0;
    }
    return solid;
  }
  return AddSolidNamedLike(source, record);
}

}  // namespace

void ExtractFacesToSheets() {
  CSolidList& list = GetSolidSelectList();
  const int count = list.Count(kSolidListAny);
  if (count == 0) return;
  PushUndoState(10);
  ProgressScope progress = ProgressScope::ByKey(14, count);
  // The results are listed in the same selection the operands come from, so the operands are
  // copied out before it is cleared.
  CSolidList copy(list);
  copy.ClearHighlightFlag();
  list.Clear(true);
  const std::vector<ListedBody> bodies = ListedBodies(copy);
  for (size_t i = 0; i < bodies.size(); ++i) {
    // With 4 bodies the fractions are 1/4, 1/3, 1/2 and 1, equal quarters when each is taken of
    // what remains. Each push needs its pop, also on the path that skips a body.
    progress->push(1.0 / double(bodies.size() - i));
    const int32_t source = bodies[i].solid;
    SolidRec record;
    if (!GetSolidRec(record, source) || IsFacetSolid(source)) {
      progress->pop();
      continue;
    }
    const CBiId body(record.bodyId);
    SolidHandleArray ids(8);
    SelectListedFaces(body, bodies[i], ids);
    progress->set(0.1);
    progress->push(0.7);
    const CBiIds sheets = ids.Count() ? BiBodyFacesToSheets(body, 1) : CBiIds{};
    progress->pop();
    TrimFaceIds(ids);
    const int16_t n = int16_t(sheets.size());
    for (int16_t j = 0; j < n; ++j) {
      progress->push(1.0 / double(n - j));
      const int32_t solid = StorePiece(record, source, sheets[size_t(j)], j, n);
      if (solid > 0) {
        RecordFacesToSheets(solid, source, j, ids.Get());
        list.AddBody(solid, true);
      }
      progress->pop();
    }
    NextFamilyStamp();
    progress->pop();
  }
  copy.ClearQuiet();
}

void SeparateFacesToSheets(bool hideSource, std::vector<int32_t>* listed,
                           std::vector<int32_t>* others) {
  CSolidList& list = GetSolidSelectList();
  const int count = list.Count(kSolidListAny);
  if (count == 0) return;
  PushUndoState(10);
  ProgressScope progress = ProgressScope::ByKey(50, count);
  const std::vector<ListedBody> bodies = ListedBodies(list);
  for (size_t i = 0; i < bodies.size(); ++i) {
    progress->push(1.0 / double(bodies.size() - i));
    const int32_t source = bodies[i].solid;
    SolidRec record;
    if (!GetSolidRec(record, source) || IsFacetSolid(source)) {
      progress->pop();
      continue;
    }
    const CBiId body(record.bodyId);
    SolidHandleArray ids(8);
    SelectListedFaces(body, bodies[i], ids);
    progress->set(0.1);
    progress->push(0.7);
    progress->push(0.5);
    CBiIds sheets = ids.Count() ? BiBodyFacesToSheets(body, 1) : CBiIds{};
    progress->pop();
    // The first k sheets come from the listed faces and those appended later from the rest; the
    // split into listed and others below depends on this order.
    const size_t k = sheets.size();
    // The other faces: the whole body selected, the listed faces taken out again.
    CBiEntity(body).select(1);
    // Counts down only for faces still selected, so a face listed twice counts once: 6 faces with
    // 2 listed leave 4. At 0 the second extraction is skipped.
    int unlisted = CBiBody(body).n_faces();
    for (UBiEntity tag : bodies[i].faces) {
      CBiEntity f(tag);
      if (f.is() && f.body_id() == body && f.selected()) f.deselect(0), --unlisted;
    }
    CBiEntity(body).deselect(0);
    if (unlisted > 0) {
      const CBiIds rest = BiBodyFacesToSheets(body, 1);
      sheets.insert(sheets.end(), rest.begin(), rest.end());
    }
    CBiEntity(body).deselect(1);
    progress->pop();
    // The source is hidden only when at least one sheet came out of it.
    if (!sheets.empty()) {
      TrimFaceIds(ids);
      if (hideSource) {
        Draw(source, 1);
        SetSolidStatus(source, 3);
        SetGeoSelected(MakeGeoRef(source, kGeoSolid), false, false);
      }
    }
    const int16_t n = int16_t(sheets.size());
    for (int16_t j = 0; j < n; ++j) {
      progress->push(1.0 / double(n - j));
      const int32_t solid = StorePiece(record, source, sheets[size_t(j)], j, n);
      if (solid > 0) {
        RecordSeparateFaces(solid, source, j, ids.Get());
        InvalSolidBox(solid);
        std::vector<int32_t>* to = size_t(j) < k ? listed : others;
        if (to) to->push_back(solid);
      }
      progress->pop();
    }
    NextFamilyStamp();
    progress->pop();
  }
  list.Clear(true);
}

// ---- Stitching --------------------------------------------------------------------------------

void StitchSheets(bool hideSource, int32_t option1, int32_t option2, double gap, bool listResults) {
  CSolidList& list = GetSolidSelectList();
  std::vector<int32_t> listedSolids;
  list.GetSolidsInOrder(listedSolids);
  int nSheets = 0;
  for (int32_t s : listedSolids) nSheets += !IsSolidBody(s);
  if (nSheets == 0) {
    OK_Alert(int16_t(56), int16_t(30));
    return;
  }
  char name[256];
  getlocalresstr(name, 42, 7);
  PushUndoState(10);

  CBiIds sheets;
  std::vector<int32_t> trueSolids;
  SolidHandleArray temporary(8);
  double smallest = 10000;
  int16_t stitchCS = 0;
  bool first = true;
  for (int32_t s : listedSolids) {
    const CBiId body = GetSolidBiId(s);
    if (IsSolidBody(s)) {
      trueSolids.push_back(s);
      continue;
    }
    double tol = 0;
    GetBodyFacetTolerance(body, &tol);
    smallest = std::min(smallest, tol);
    const int16_t cs = GetSolidCS(s);
    // The first sheet sets the CS of the result; sheets in another CS join as moved copies, which
    // are destroyed at the end.
    if (first) {
      stitchCS = cs;
      first = false;
      sheets.push_back(body);
    } else if (cs != stitchCS) {
      const trMatrix m = *GetMatrixCSToCS(cs, stitchCS, true);
      const CBiId moved = TransformSolidBody(nullptr, s, cs, m, true);
      if (moved != 0) {
        AppendFaceId(temporary, moved);
        sheets.push_back(moved);
      }
    } else {
      sheets.push_back(body);
    }
  }

  CBiIds results;
  int n = 0;
  {
    ProgressScope progress = ProgressScope::ByKey(45, 1);
    progress->push(0.8);
    n = BiSheetKnit(1, sheets, &results, option1, option2, gap * ModellerToFactor());
    progress->pop();
  }
  std::vector<int32_t> made;
  // After an error or an empty result the selection and the source sheets stay as they were.
  if (!BiError() && n != 0) {
    for (int k = 0; k < n; ++k) {
      SolidRec record = NewSolidRec();
      record.bodyId = uint64_t(results[size_t(k)]);
      record.cs = stitchCS;
      int32_t solid = 0;
      // Without an open edit to take the result a new solid is added; if that fails too, the body
      // is destroyed, as no solid would own it.
      if (!CommitSolidResult(record, &solid, -1, -1, -1, nullptr)) {
        solid = AddSolidToList(record, name);
        if (solid <= 0) {
          BiBodyDestroy(results[size_t(k)]);
          continue;
        }
        SetBodyFacetTolerance(results[size_t(k)], smallest);
      }
      // One sheet records a alone, two record both, three or more record 0 and 0. This reads the
      // selection, which therefore is cleared only after the loop.
      const int32_t a = nSheets <= 2 ? list.NthSolid(0) : 0;
      const int32_t b = nSheets == 2 ? list.NthSolid(1) : 0;
      RecordStitch(solid, a > 0 ? a : 0, b > 0 ? b : 0);
      made.push_back(solid);
      InvalSolidBox(solid);
    }
    for (int32_t s : listedSolids) InvalSolidBox(s);
    if (hideSource) {
      for (int32_t s : listedSolids)
        if (!IsSolidBody(s)) {
          Draw(s, 1);
          SetSolidStatus(s, 3);
        }
    } else {
      BagSelectedSolids(true);
    }
    list.Clear(false);
    // Results that are still open sheets are not listed; solids that were selected along with the
    // sheets are listed again.
    if (listResults) {
      for (int32_t s : made)
        if (IsSolidBody(s)) list.AddBody(s, false);
      for (int32_t s : trueSolids) list.AddBody(s, false);
    }
  }
  // Stands outside the success branch so that the moved copies are freed after a failed knit as
  // well.
  for (int32_t i = 0; i < temporary.Count(); ++i) {
    uint64_t id = 0;
    std::memcpy(&id, temporary.At(i), 8);
    BiBodyDestroy(CBiId(id));
  }
}

// ---- Body transforms --------------------------------------------------------------------------

CBiId TransformSolidBody(CBiId* out, int32_t solid, int16_t cs, const trMatrix& matrix, bool affine) {
  const CBiId body = GetSolidBiId(solid);
  const int16_t own = GetSolidCS(solid);
  // From the solid's CS into cs, the matrix there, and back.
  trMatrix m = *GetMatrixCSToCS(cs, own, true);
  ConcatMatrices(m, matrix);
  const trMatrix there = *GetMatrixCSToCS(own, cs, true);
  ConcatMatrices(m, there);
  if (affine) NormalizeMatrix(m);
  MatrixToModeller(m);
  // Classified last, so that the class describes the matrix after every change made to it.
  ClassifyMatrix(m);
  const CBiId moved =
      affine ? BiTransformAffine(body, CBiTransform(m)) : BiTransformNonAffine(body, CBiTransform(m));
  if (out) *out = moved;
  return moved;
}
