/*
 * Offsets or shells the listed solids and drafts listed faces, one solid after another under a
 * single undo step. For each solid the hole faces are marked, the modeller builds a new body, and
 * CommitModelledResult stores it together with its history. When the modeller returns nothing, the
 * hole features are reattached to the source instead. The selection supplies the solids as well as
 * the faces and edges to work on, so it is cleared only at the end and only after success.
 */
#include "solids/operations/shell_ops.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/modeller_units.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/build/solid_history.h"
#include "solids/modeller/handle_array.h"
#include "solids/operations/result_commit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

// Items of the solid messages.
constexpr int16_t kSolidMessages = 56;
constexpr int16_t kNoSolidSelected = 6;
constexpr int16_t kSeveralLumps = 33;
constexpr int16_t kShellNeedsSolid = 34;
constexpr int16_t kNothingSelected = 44;
constexpr int16_t kUnpairedDraftFace = 45;

// Progress titles.
constexpr int32_t kDraftProgressKey = 9;
constexpr int32_t kShellProgressKey = 18;
constexpr int32_t kOffsetProgressKey = 27;

bool HasSeveralLumps(int32_t solid) {
  // Either sign is enough: the flag in the record, or the body itself when the record is missing
  // or does not carry the flag.
  const SolidRec* rec = GetSolidRecPtr(solid);
  return (rec && rec->multiRegion) || IsMultiRegionBody(GetSolidBiId(solid));
}

// One drafted face and what it turns about (an edge, a face, or 0 while unresolved).
struct DraftPair {
  UBiEntity face = 0;
  UBiEntity neutral = 0;
};

// Pairs every listed face with each listed edge of its own; a face without one is linked,
// pass after pass, to a neighbouring face that is already paired. False when a face stays
// unpaired.
bool PairDraftFaces(const std::vector<UBiEntity>& faces, const std::vector<UBiEntity>& edges,
                    std::vector<DraftPair>& pairs) {
  auto listedEdge = [&](UBiEntity e) {
    for (UBiEntity x : edges)
      if (x == e) return true;
    return false;
  };
  for (UBiEntity f : faces) {
    const CBiFace face(f);
    bool paired = false;
    for (int i = 0; i < face.n_edges(); ++i) {
      const UBiEntity e = face.edge_n(i).entity();
      // A face with two listed edges gets two pairs, one for each edge.
      if (e != 0 && listedEdge(e)) pairs.push_back({f, e}), paired = true;
    }
    // Kept with a zero neutral as a mark for the linking passes below.
    if (!paired) pairs.push_back({f, 0});
  }
  auto resolvedFace = [&](UBiEntity f) {
    for (const DraftPair& p : pairs)
      if (p.face == f && p.neutral != 0) return true;
    return false;
  };
  // Repeats until a pass links nothing. With faces C, B and A in a row and an edge listed on A
  // only, the first pass finds C's neighbour B still open but links B to A, the second links C to
  // B, and the third changes nothing. Each further pass needs at least one new link, so the loop
  // ends.
  for (bool progress = true; progress;) {
    progress = false;
    for (DraftPair& p : pairs) {
      if (p.neutral != 0) continue;
      const CBiFace face(p.face);
      for (int i = 0; i < face.n_edges() && p.neutral == 0; ++i) {
        const CBiEdge e = face.edge_n(i);
        for (int j = 0; j < e.n_faces() && p.neutral == 0; ++j) {
          const UBiEntity n = e.face_n(j).entity();
          // An edge also names the face it was reached from, hence the test against p.face.
          // Requiring a resolved neighbour keeps two open faces from being linked to each other.
          if (n != 0 && n != p.face && resolvedFace(n)) p.neutral = n, progress = true;
        }
      }
    }
  }
  for (const DraftPair& p : pairs)
    if (p.neutral == 0) return false;
  return true;
}

}  // namespace

void OffsetSolids(bool shell, double distance, bool replace) {
  CSolidList& list = GetSolidSelectList();
  std::vector<int32_t> solids;
  int16_t message = 0;
  list.ResetIterator(0);
  int32_t s = 0;
  // All solids are checked before the first one is changed; one unsuitable solid refuses the whole
  // command while there is still no undo step.
  while (message == 0 && list.NextBody(&s)) {
    if (shell && (!IsSolidBody(s) || IsFacetSolid(s))) message = kShellNeedsSolid;
    else if (HasSeveralLumps(s)) message = kSeveralLumps;
    else solids.push_back(s);
  }
  if (message == 0 && solids.empty()) message = kNoSolidSelected;
  if (message != 0) {
    OK_Alert(kSolidMessages, message);
    return;
  }
  PushUndoState(10);
  const double toModeller = ModellerToFactor();
  bool lastFailed = false;
  for (const int32_t solid : solids) {
    CSolidListBody* entry = nullptr;
    if (!list.FindBody(solid, &entry) || !entry) continue;
    SolidRec work;
    if (!GetSolidRec(work, solid)) continue;
    const CBiId body = GetSolidBiId(solid);
    HandleArrayOf<uint64_t> listed, others;
    // Splits the body's faces in two: the listed ones go to the modeller, the others into the
    // history. The selection is searched by entity tag, while the arrays keep the persistent face
    // ids.
    for (CBiFace f = CBiBody(body).first_topology().first_face(); f.is(); f = f.next())
      (entry->Contains(int32_t(f.entity())) ? listed : others).Append(uint64_t(f.id()));
    listed.SetCount(-1, true);
    others.SetCount(-1, true);
    // Must come before the modeller call, so that the hole features can be matched to faces
    // afterwards.
    MarkHoleFaces(solid);
    std::vector<CBiId> ids;
    for (int32_t i = 0; i < listed.Count(); ++i) ids.push_back(CBiId(listed[i]));
    CBiId result;
    {
      ProgressScope progress = ProgressScope::ByKey(shell ? kShellProgressKey : kOffsetProgressKey, 1);
      // An empty selection of faces is passed as a count of 0 with a null pointer.
      result = BiOffset(body, shell ? 1 : 0, distance * toModeller, int(ids.size()),
                        ids.empty() ? nullptr : ids.data());
    }
    lastFailed = uint64_t(result) == 0 || BiError() != 0;
    if (lastFailed) {
      ReattachHoleFeatures(solid, 2);
      continue;
    }
    const auto record = [&](int32_t r) {
      // The distance is recorded in part units, without the factor used for the modeller call.
      RecordShell(r, solid, uint8_t(shell ? 1 : 0), distance, others.Data());
    };
    lastFailed = CommitModelledResult(work, solid, result, work.attrSet, replace,
                                      work.stashed == 0, record) <= 0;
  }
  // Once for the whole command, after the last solid has been handled.
  qv_HFReloadBoreInfo(0);
  if (lastFailed) RevertLastUndo();
  else list.Clear(false);
}

void DraftFaces(double angle, bool replace) {
  CSolidList& list = GetSolidSelectList();
  int32_t n = list.Count(kSolidListAny);
  if (n == 0) {
    OK_Alert(kSolidMessages, kNothingSelected);
    return;
  }
  PushUndoState(10);
  ProgressScope progress = ProgressScope::ByKey(kDraftProgressKey, 1);
  int16_t error = 0;
  bool changed = false;
  list.ResetIterator(0);
  int32_t s = 0;
  CSolidListBody* entry = nullptr;
  while (list.NextBody(&s, &entry)) {
    // With n at 3 the successive fractions are 1/3, 1/2 and 1; n stops at 1, so the divisor never
    // reaches zero.
    progress->push(1.0 / double(n > 0 ? n : 1));
    if (n > 1) --n;
    SolidRec work;
    if (!entry || !GetSolidRec(work, s)) {
      progress->pop();
      continue;
    }
    std::vector<UBiEntity> faces, edges;
    HandleArrayOf<uint64_t> faceIds, edgeIds;
    entry->ResetByKind(kSolidListAny);
    SolidListItem item;
    while (entry->NextMatch(&item)) {
      // Both forms are needed: the tags pair faces with edges and go to the modeller, the ids go
      // into the history.
      const UBiEntity tag = UBiEntity(item.tag);
      const uint64_t id = uint64_t(CBiEntity(tag).id());
      if (item.kind == kSolidListEdge) edges.push_back(tag), edgeIds.Append(id);
      else faces.push_back(tag), faceIds.Append(id);
    }
    std::vector<DraftPair> pairs;
    // At least one edge is needed as a starting point for the pairing. Edges without any face are
    // no error; such a solid is just passed over.
    if (edges.empty()) {
      error = kUnpairedDraftFace;
    } else if (!faces.empty() && !PairDraftFaces(faces, edges, pairs)) {
      error = kUnpairedDraftFace;
    } else if (!faces.empty()) {
      TPt3d z{0, 0, 1};
      // The draft direction is the Z axis of the current CS, turned into the solid's own CS, where
      // its body lies. It is a vector, so only the rotation matters.
      TransformVecCS(z, GetCurCS(), work.cs);
      std::vector<UBiEntity> pairFaces, neutrals;
      // The modeller takes two parallel arrays: entry i of neutrals belongs to entry i of
      // pairFaces.
      for (const DraftPair& p : pairs) pairFaces.push_back(p.face), neutrals.push_back(p.neutral);
      MarkHoleFaces(s);
      progress->set(0.1);
      progress->push(0.75);
      const CBiId result = BiDraftFaces(GetSolidBiId(s), CBiUnitVector(z.x, z.y, z.z),
                                        angle * M_PI / 180, int(pairs.size()), pairFaces.data(),
                                        neutrals.data());
      progress->pop();
      if (uint64_t(result) != 0) {
        faceIds.SetCount(-1, true);
        edgeIds.SetCount(-1, true);
        const auto record = [&](int32_t r) {
          RecordDraft(r, s, angle, faceIds.Data(), edgeIds.Data());
        };
        // The commit stands left of the || on purpose: with changed first, short-circuiting would
        // skip the commit for each solid after the first success.
        changed = CommitModelledResult(work, s, result, work.attrSet, replace, work.stashed == 0,
                                       record) > 0 || changed;
      } else {
        ReattachHoleFeatures(s, 2);
      }
    }
    progress->pop();
  }
  qv_HFReloadBoreInfo(0);
  // An unpaired face in one solid takes back the whole step, including solids already drafted. The
  // selection then stays, so that it can be corrected.
  if (error != 0) {
    OK_Alert(kSolidMessages, error);
    RevertLastUndo();
  } else if (changed) {
    list.Clear(false);
  }
}
