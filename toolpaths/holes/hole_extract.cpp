/*
 * The bodies are walked twice, once to count faces for the progress bar and once to gather the
 * round walls, and the gathered faces then pass through a chain of loop filters. One FaceLoopSet,
 * local to ExtractHoles, carries the whole run from faces to loops to circles. Each stage narrows
 * that set, and the run returns early as soon as nothing is left in it.
 */
#include "toolpaths/holes/hole_extract.h"

#include <algorithm>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_records.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/progress.h"
#include "services/surface_progress.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/profiles/face_loop_set.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int16_t kHoleExtractTexts = 140;  // 'STR#': 1 the run's progress title

bool TakesPart(const SolidRec& r) { return !IsDeletedStatus(r.status) && r.selected != 0; }

int32_t FaceCount(const CBiBody& body) {
  int32_t n = 0;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) ++n;
  return n;
}

// The face is listed for the solid as a face, with no mark.
bool ListedUnmarked(const CSolidList& list, int32_t solid, const CBiFace& face) {
  // The position is filled in by Find, so the kind and mark may be read only after it succeeds.
  SolidListPos pos;
  return list.Find(solid, face.entity(), &pos) && list.KindAt(pos) == kSolidListFace && list.ValueAt(pos) == 0;
}

// A range test: it depends on the order of the surface kind enumerators between cone and spun.
bool RoundSurface(int32_t kind) { return kind >= kUiCone && kind <= kUiSpun; }

// One progress step of 1/remaining around a face, closed however the face ends.
class FaceStep {
 public:
  // The share is taken of what is left, so four faces step by 1/4, 1/3, 1/2 and 1. The lower bound
  // of 1 keeps the division valid.
  FaceStep(CUtProgress& p, int32_t remaining) : p_(p) { p_.push(1.0 / double(std::max<int32_t>(1, remaining))); }
  ~FaceStep() { p_.pop(); }
  FaceStep(const FaceStep&) = delete;
  FaceStep& operator=(const FaceStep&) = delete;

 private:
  CUtProgress& p_;
};

CUtString RunTitle() {
  Str255 text{};
  GetIndString(text, kHoleExtractTexts, 1);
  char c[256];
  p2cstrcpy(c, text);
  return CUtString(c);
}

}  // namespace

bool CollectHoleFaces(FaceLoopSet& set) {
  ProgressScope progress(CUtString(GetSurfaceProgressTitle(0)), 1);
  const CSolidList& list = GetSolidSelectList();
  const int32_t count = SolidCount();
  int32_t remaining = 0;
  for (int32_t s = 1; s <= count; ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (r && TakesPart(*r)) remaining += FaceCount(CBiBody(CBiId(r->bodyId)));
  }
  const int16_t cs = GetCurCS();
  for (int32_t s = 1; s <= count; ++s) {
    const SolidRec* rp = GetSolidRecPtr(s);
    if (!rp || !TakesPart(*rp)) continue;
    const SolidRec rec = *rp;
    const CBiBody body{CBiId(rec.bodyId)};
    // The current CS's -Z as the solid's body sees it: a hole's wall stands square to it.
    TPt3d v{0, 0, -1};
    // Done per solid, because each body may lie in a different CS.
    TransformVecCS(v, cs, rec.cs);
    const CBiVector down(v.x, v.y, v.z);
    for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
        if (set.user_stopped()) return false;
        FaceStep step(*progress, remaining);
        // Lowered only after the step has taken its share, and never below 1.
        if (remaining > 1) --remaining;
        // The list lookup comes first, so a face that is not listed never has its surface
        // extracted.
        if (!ListedUnmarked(list, s, f)) continue;
        const std::unique_ptr<CUiFace> neutral = f.extract();
        if (!neutral || !neutral->surface.get() || !RoundSurface(neutral->surface->surface_type())) continue;
        if (f.classify(down) == kBiFaceSquare) set.add_face(f.id(), rec.cs, body.id());
      }
  }
  return true;
}

int16_t ExtractHoles(double tolerance) {
  FaceLoopSet set;
  if (!CollectHoleFaces(set)) return kHoleExtractStopped;
  ProgressScope progress(RunTitle(), 1);
  if (set.faces().empty()) return kHoleExtractNoFaces;
  // A failed loop build gives the same result code as a stopped face walk.
  if (!set.build_loops(GetCurCS(), 0, 0, false, false, tolerance)) return kHoleExtractStopped;
  if (set.active_loop_count() == 0) return kHoleExtractNoLoops;
  set.drop_open_loops();
  if (set.active_loop_count() == 0) return kHoleExtractNoLoops;
  set.drop_same_sense_loops();
  if (set.active_loop_count() == 0) return kHoleExtractNoLoops;
  set.keep_circular_loops(tolerance);
  if (set.active_loop_count() == 0) return kHoleExtractNoLoops;
  // The undo state has to precede make_geometry, and it comes after the last filter so that no
  // early return leaves an undo entry behind.
  PushUndoState(10);
  SysBeep(8);
  set.make_geometry();
  return kHoleExtractMade;
}
