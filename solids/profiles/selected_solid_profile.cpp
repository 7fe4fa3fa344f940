/*
 * Finds the outline of bodies seen along the Z axis of a CS and uses it to trim a face selection.
 * ProfileSelectedSolid takes the first body of the selection list, passes its chosen faces to the
 * modeller, runs RunProfiler on it and lets DeselectFailingFaces drop the faces that do not look
 * upwards. The outline region serves only during that call and is released at its end. The
 * displayed CS is switched for the work and put back afterwards.
 */
#include "solids/profiles/selected_solid_profile.h"

#include <cmath>

#include "geometry/coord_systems.h"
#include "pathdata/regions/path_region.h"
#include "platform/vecmat.h"
#include "solids/bi/bi_errors.h"
#include "solids/profiles/solid_outline.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

namespace {

ProfileKeyViewHooks gViewHooks;

// A unit normal's Z component above this counts as facing up: the rounding of the facets'
// single-precision points stays far below it, a face tilted a hundredth of a degree off the
// vertical stays above it.
constexpr double kUpwardZ = 1e-6;

TPt3d Minus(const SBiFacetPoint& a, const SBiFacetPoint& b) {
  // Widened before subtracting, so that the difference of two close points is not rounded to
  // single precision again.
  return {double(a.x) - double(b.x), double(a.y) - double(b.y), double(a.z) - double(b.z)};
}

// The outward normal of triangle k of a strip, not normalised (the strip turns every other
// triangle round so that all of them follow the right-hand rule outwards).
TPt3d TriangleNormal(const SBiFacetStrip& s, int32_t k) {
  const SBiFacetPoint& p0 = s.points[k];
  // Odd triangles swap their last two points: k = 0 uses points 0, 1, 2 and k = 1 uses 1, 3, 2.
  // Without the swap every other normal would point inwards. The caller makes sure that point k +
  // 2 exists.
  const SBiFacetPoint& p1 = (k % 2 == 0) ? s.points[k + 1] : s.points[k + 2];
  const SBiFacetPoint& p2 = (k % 2 == 0) ? s.points[k + 2] : s.points[k + 1];
  const TPt3d u = Minus(p1, p0), v = Minus(p2, p0);
  return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

}  // namespace

ProfilerResult::ProfilerResult() = default;
ProfilerResult::~ProfilerResult() = default;

// Starts from an empty result on each call. Bodies with use 0, solids no longer live and solids
// without a valid body are passed over without an error, and the answer is true when at least one
// body gave an outline.
bool RunProfiler(ProfilerResult& out, const std::vector<ProfilerBody>& bodies, int16_t cs) {
  ReleaseProfilerResult(out);
  out.cs = cs;
  out.region = std::make_unique<CPathRgn>(1, 0.0);
  out.pending = true;
  const int errorsWere = BiErrorSilent(1), progressWas = BiProgressSilent(1);
  for (const ProfilerBody& b : bodies) {
    if (b.use == 0 || !IsSolidLive(b.solid)) continue;
    const CBiId body = GetSolidBiId(b.solid);
    if (uint64_t(body) == 0 || !CBiBody(body).is()) continue;
    const int32_t before = out.region->shape_count();
    const int16_t solidCS = GetSolidCS(b.solid);
    // The view runs down the Z axis of cs, but the direction is handed over in the solid's own CS,
    // so it is turned round into that first.
    TPt3d d{0, 0, -1};
    TransformVecCS(d, cs, solidCS);
    OutlineBodyLoops(body, solidCS, cs, CBiUnitVector(d.x, d.y, d.z), 0.0, 0.0, false, *out.region);
    // A solid is listed only if it added shapes: a count going from 3 to 5 lists it, one staying
    // at 3 does not.
    if (out.region->shape_count() > before) out.solids.push_back(b.solid);
  }
  BiProgressSilent(progressWas);
  BiErrorSilent(errorsWere);
  return !out.solids.empty();
}

void ClearProfilerPending(ProfilerResult& result) { result.pending = false; }

void ReleaseProfilerResult(ProfilerResult& result) {
  result.region.reset();
  result.solids.clear();
}

// One upward facet is enough, so a curved face that is only partly turned up counts as seen. A
// face without facets counts as not seen. With both CSs alike, a normal (0, 3, 4) gives 4 / 5 =
// 0.8 and passes, while a vertical wall gives 0 and does not.
bool FaceSeenFromAbove(const CBiFace& face, int16_t solidCS, int16_t cs) {
  if (!face.is()) return false;
  SBiFacetStrip* strips = nullptr;
  const int n = face.polygons(&strips);
  if (n <= 0 || strips == nullptr) return false;
  for (int i = 0; i < n; ++i) {
    const SBiFacetStrip& s = strips[i];
    if (s.points == nullptr) continue;
    // A strip of n points holds n - 2 triangles: five points give k = 0 to 2, and fewer than three
    // give none.
    for (int32_t k = 0; k + 2 < s.n; ++k) {
      TPt3d nv = TriangleNormal(s, k);
      const double len = std::sqrt(nv.x * nv.x + nv.y * nv.y + nv.z * nv.z);
      if (!(len > 0) || !std::isfinite(len)) continue;  // a sliver has no direction
      TransformVecCS(nv, solidCS, cs);
      if (nv.z / len > kUpwardZ) return true;
    }
  }
  return false;
}

// Looks only at faces the modeller has marked as selected, so the list's choice has to be passed
// to the modeller beforehand. Returns how many faces were dropped.
int32_t DeselectFailingFaces(int32_t solid, int16_t cs) {
  if (solid <= 0) return 0;
  const CBiBody body(GetSolidBiId(solid));
  if (uint64_t(GetSolidBiId(solid)) == 0 || !body.is()) return 0;
  const int16_t solidCS = GetSolidCS(solid);
  CSolidList& selection = GetSolidSelectList();
  int32_t count = 0;
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      if (!f.selected() || FaceSeenFromAbove(f, solidCS, cs)) continue;
      f.deselect(0);
      // The listed selection follows the modeller's, so that the face is no longer shown chosen.
      selection.RemoveEntity(solid, f.entity(), true);
      ++count;
    }
  return count;
}

void SetProfileKeyViewHooks(const ProfileKeyViewHooks& hooks) { gViewHooks = hooks; }
const ProfileKeyViewHooks& GetProfileKeyViewHooks() { return gViewHooks; }

bool ProfileSelectedSolid() {
  CSolidList& selection = GetSolidSelectList();
  selection.ResetIterator(kSolidListAny);
  int32_t solid = 0;
  CSolidListBody* entry = nullptr;
  if (!selection.NextBody(&solid, &entry) || entry == nullptr) return false;
  // DeselectFailingFaces reads the modeller's own marks, so the listed faces have to be marked
  // there before it runs.
  entry->SelectInModeller(kSolidListFace);

  const ProfileKeyViewHooks hooks = gViewHooks;
  int drawingFlag = 0;
  // The displayed CS is changed only when both hooks are there, since otherwise it could not be
  // read first and put back at the end.
  const bool keepsDrawingCS = hooks.getDisplayCS && hooks.setDisplayCS;
  const int16_t drawingWas = keepsDrawingCS ? hooks.getDisplayCS(&drawingFlag) : 0;
  const int16_t cs = GetCurCS();
  if (keepsDrawingCS) hooks.setDisplayCS(cs, 0);

  ProfilerResult result;
  RunProfiler(result, {ProfilerBody{solid, 0, 1}}, cs);
  DeselectFailingFaces(result.FirstSolid(), result.cs);
  ClearProfilerPending(result);
  ReleaseProfilerResult(result);

  if (keepsDrawingCS) hooks.setDisplayCS(drawingWas, drawingFlag);
  // True means that a body was found, even if its outline is empty or no face was dropped.
  return true;
}
