/*
 * Finds the joints where a cut profile turns up sharply and keeps them as corner points, one list
 * per cut piece. CornerPointsFromCuts drives the work: it allocates the entries, makes a piece's
 * line before walking it, and tests the joints by face mark, mode, continuity, turn angle and, in
 * mode 6, shared edges, stopping at the first test that fails. Storage is nested handles, from set
 * to cut to line to points, and the accessors do no range checks. FreeCornerPointSet releases the
 * whole tree, also after a run that ended early.
 */
#include "toolpaths/solidsupport/pencil_corners.h"

#include <cmath>
#include <cstring>

#include "platform/memory.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolpaths/solidsupport/curve_ranges.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/surfacepasses/cut_envelope.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

constexpr int16_t kStopped = -5256;
constexpr int16_t kNoMemory = -5262;
// Larger than a cosine can be, so a joint that yields it fails the less-than tests for a corner.
constexpr double kNotConcave = 3.4e38;
constexpr double kJoinTol = 1e-10;

double ChordXY(const CFeature& f) {
  const TPt3d s = f.start(), e = f.end();
  return std::hypot(e.x - s.x, e.y - s.y);
}

TPt3d Lerp(const TPt3d& a, const TPt3d& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// A vector shorter than 1e-15 becomes +X instead of being divided by almost nothing.
void Unit2(double& x, double& y) {
  const double l = std::hypot(x, y);
  if (l < 1e-15) {
    x = 1;
    y = 0;
  } else {
    x /= l;
    y /= l;
  }
}

// Solid numbers run from 1 to SolidCount(), so an entry with solid 0 or below gives null, as does
// an index outside the part list.
const FaceEntry* EntryOfValidSolid(int32_t index, const SurfaceModel& model) {
  if (index < 0 || index >= model.partList.count) return nullptr;
  const FaceEntry& e = model.partList[index];
  if (e.solid <= 0 || e.solid > SolidCount()) return nullptr;
  return &e;
}

// Whether the mode lets features of faces fa, fb with contact kinds f, g meet in a corner.
bool ModeAllows(int32_t mode, int32_t fa, int32_t fb, int32_t f, int32_t g) {
  switch (mode) {
    // Mode 6 is mode 7 with the further demand that the two faces differ; a contact of kind 2 on
    // either side rules the joint out in both.
    case 6: return fa != fb && f != 2 && g != 2;
    case 7: return f != 2 && g != 2;
    // Two equal kinds are refused unless they are 4: 1 with 1 fails, 1 with 2 and 4 with 4 pass.
    case 8: return f == 4 || g == 4 || f != g;
    default: return true;
  }
}

}  // namespace

bool AddCornerPoint(CornerLine& line, double distance, double height) {
  if (!GrowHandleArray(&line.points, line.count, int32_t(sizeof(CornerPoint)))) return false;
  CornerPoint p;
  p.distance = distance;
  p.height = height;
  // The block's address is read from the handle after the growth, because resizing may move the
  // block.
  std::memcpy(*line.points + size_t(line.count) * sizeof(CornerPoint), &p, sizeof p);
  ++line.count;
  return true;
}

bool AllocCornerPointSet(CornerPointSet& set, int32_t n, double zOffset) {
  // The old handle is overwritten, not freed, so a set that holds points must go through
  // FreeCornerPointSet first. With n of 0 the set stays without a handle, which counts as success
  // and as zero entries.
  set.cuts = nullptr;
  if (n <= 0) return true;
  set.cuts = NewHandleClear(Size(n) * Size(sizeof(CornerCut)));
  if (!set.cuts) return false;
  for (int32_t i = 0; i < n; ++i) {
    CornerCut& cut = set.Cut(i);
    cut.zOffset = zOffset;
    cut.cutCount = n;
    cut.line = nullptr;
  }
  return true;
}

CornerLine* MakeCornerLine(CornerPointSet& set, int32_t i, double originX, double originY, double dirX,
                           double dirY) {
  CornerCut& cut = set.Cut(i);
  if (!cut.line) {
    cut.line = NewHandleClear(Size(sizeof(CornerLine)));
    if (!cut.line) return nullptr;
  }
  CornerLine& line = *reinterpret_cast<CornerLine*>(*cut.line);
  // A fresh line comes zeroed, so this test finds no points there; a reused line gives up its old
  // points before the reset below drops the handle.
  if (line.points) DisposeHandle(line.points);
  line = CornerLine{};
  line.originX = originX;
  line.originY = originY;
  line.dirX = dirX;
  line.dirY = dirY;
  return &line;
}

// The count comes from the size of the handle, not from the cutCount stored in the entries.
int32_t CornerPointSet::Count() const { return cuts ? int32_t(GetHandleSize(cuts) / Size(sizeof(CornerCut))) : 0; }

CornerCut& CornerPointSet::Cut(int32_t i) const { return reinterpret_cast<CornerCut*>(*cuts)[i]; }

CornerLine* CornerPointSet::Line(int32_t i) const {
  Handle h = Cut(i).line;
  return h ? reinterpret_cast<CornerLine*>(*h) : nullptr;
}

CornerPoint& CornerPointSet::Point(int32_t line, int32_t j) const {
  return reinterpret_cast<CornerPoint*>(*Line(line)->points)[j];
}

// Example: origin (10, 5), direction (0, 1), distance 2, height 7 and offset 1 give (10, 7, 6).
TPt3d CornerPointSet::PointAt(int32_t line, int32_t j) const {
  const CornerLine& l = *Line(line);
  const CornerPoint& p = Point(line, j);
  return {l.originX + p.distance * l.dirX, l.originY + p.distance * l.dirY, p.height - Cut(line).zOffset};
}

int32_t ContactKind(const CFeature& f) {
  const uint32_t w = FeatureAttr(f);
  // The held piece is tested first because its kind bits are 3 and would otherwise read as a stock
  // face.
  if (IsHeldPiece(w)) return 4;
  return int32_t(PieceKindBits(w));
}

// The sign of the cross product tells up from down: (0,0)-(1,0) followed by (1,0)-(2,1) gives +1,
// so the result is cos 45 = 0.707. The start of next is not read; the second vector runs from the
// end of previous, so the segments must meet there.
double CornerCosine(const CFeature& previous, const CFeature& next) {
  const TPt3d s1 = previous.start(), e1 = previous.end(), e2 = next.end();
  double dx = e1.x - s1.x, dy = e1.y - s1.y;
  double ex = e2.x - e1.x, ey = e2.y - e1.y;
  if (ey * dx - ex * dy <= 0) return kNotConcave;
  Unit2(dx, dy);
  Unit2(ex, ey);
  return ex * dx + ey * dy;
}

// Both walks read the features from the path and add up their lengths until L falls inside one.
// With L = 1 and lengths 0.4 and 0.8 the end lands at (1 - 0.4) / 0.8 = 0.75 of the second
// feature. A side whose features run out before L keeps its segment as it was.
bool ExtendCornerSegments(VSPathSet& set, const VSPlanePath& piece, int32_t k, double L, CFeature& previous,
                          CFeature& next) {
  const int32_t n = piece.count;
  CFeature f;
  bool changed = false;
  double sum = 0;
  for (int32_t j = k; j < n; ++j) {
    set.path.get(piece.first + j, f);
    const double len = ChordXY(f);
    if (sum + len > L) {
      if (j > k) {
        // The sum so far is at most L, so len is above zero whenever this division is reached.
        next.set_end(Lerp(f.start(), f.end(), (L - sum) / len));
        next.u.std_feat.ref.slot = FeatureFace(f);
        changed = true;
      }
      break;
    }
    sum += len;
  }
  sum = 0;
  for (int32_t j = k - 1; j >= 0; --j) {
    set.path.get(piece.first + j, f);
    const double len = ChordXY(f);
    if (sum + len > L) {
      if (j < k - 1) {
        // Interpolated from end to start, since the distance is measured back from the joint.
        previous.set_start(Lerp(f.end(), f.start(), (L - sum) / len));
        previous.u.std_feat.ref.slot = FeatureFace(f);
        changed = true;
      }
      break;
    }
    sum += len;
  }
  return changed;
}

bool FaceHasMarkOne(int32_t index, const SurfaceModel& model) {
  const FaceEntry* e = EntryOfValidSolid(index, model);
  if (!e) return false;
  const CSolidList& list = GetSolidSelectList();
  SolidListPos pos;
  if (!list.Find(e->solid, e->face, &pos)) return false;
  return list.ValueAt(pos) == 1;
}

// Sharing an edge is not enough: the edge must also be in the selection list under the faces'
// solid. Every edge pair may be compared, so edges of the first face that are not listed are
// skipped before the inner loop.
bool FacesShareEdge(int32_t a, int32_t b, const SurfaceModel& model) {
  if (a < 0 || b < 0) return true;
  const FaceEntry* ea = EntryOfValidSolid(a, model);
  const FaceEntry* eb = EntryOfValidSolid(b, model);
  if (!ea || !eb || ea->solid != eb->solid) return false;
  const CSolidList& list = GetSolidSelectList();
  const CBiFace fa(ea->face), fb(eb->face);
  for (int i = 0; i < fa.n_edges(); ++i) {
    const UBiEntity ta = fa.edge_n(i).entity();
    if (!list.Contains(ea->solid, ta)) continue;
    for (int j = 0; j < fb.n_edges(); ++j) {
      const UBiEntity tb = fb.edge_n(j).entity();
      if (tb == ta && list.Contains(eb->solid, tb)) return true;
    }
  }
  return false;
}

int16_t CornerPointsFromCuts(VSPathSet& set, double cornerAngle, double L, CornerPointSet& out,
                             const SurfaceParams& params, const SurfaceModel& model) {
  // The corner angle is the angle between the segments, so the turn is 180 minus it. For 150
  // degrees c is cos 30 = 0.866: a turn of 45 degrees (0.707) is a corner, one of 20 degrees
  // (0.940) is not.
  const double c = std::cos((180.0 - cornerAngle) * M_PI / 180.0);
  const int32_t mode = params.mode;
  const int32_t n = set.count;
  if (!AllocCornerPointSet(out, n, params.cornerRadius)) return kNoMemory;
  for (int32_t i = 0; i < n; ++i) {
    if (SurfaceStopRequested()) return kStopped;
    const VSPlanePath& piece = *set.passes[i];
    // Made before the length check, so a piece with no joints still has a line with a count of 0.
    if (!MakeCornerLine(out, i, piece.planePoint[0], piece.planePoint[1], piece.lineDirection[0],
                        piece.lineDirection[1]))
      return kNoMemory;
    if (piece.count < 2) continue;
    CFeature previous, next;
    set.path.get(piece.first, previous);
    for (int32_t k = 1; k < piece.count; ++k) {
      set.path.get(piece.first + k, next);
      const int32_t fa = FeatureFace(previous), fb = FeatureFace(next);
      const int32_t f = ContactKind(previous), g = ContactKind(next);
      bool corner = !FaceHasMarkOne(fa, model) && !FaceHasMarkOne(fb, model) && ModeAllows(mode, fa, fb, f, g);
      if (corner) {
        // Profiles may have gaps; the turn is only measured where one segment starts at the point
        // where the other ends.
        const TPt3d e1 = previous.end(), s2 = next.start();
        corner = std::fabs(e1.x - s2.x) <= kJoinTol && std::fabs(e1.y - s2.y) <= kJoinTol;
      }
      // The short segments decide first, with a little slack; if either could be lengthened, the
      // turn is measured again over L and must pass without slack, which drops bends that exist
      // only in tiny segments.
      if (corner) corner = CornerCosine(previous, next) < c + 1e-10;
      if (corner && ExtendCornerSegments(set, piece, k, L, previous, next))
        corner = CornerCosine(previous, next) < c;
      // The faces are read again because lengthening may have replaced them, while f and g are
      // still the kinds at the joint itself.
      if (corner && mode == 6 && f != 4 && g != 4 && !FacesShareEdge(FeatureFace(previous), FeatureFace(next), model))
        corner = false;
      if (corner) {
        // Profile X is the distance along the cut line and profile Y the height. Lengthening moves
        // only the start of previous, so its end is still the joint.
        const TPt3d p = previous.end();
        if (!AddCornerPoint(*out.Line(i), p.x, p.y)) return kNoMemory;
      }
      previous = next;
    }
  }
  return 0;
}

// Works from the inside out, as each handle is reached through the one around it. A second call
// finds no handle and does nothing.
void FreeCornerPointSet(CornerPointSet& set) {
  if (!set.cuts) return;
  const int32_t n = set.Count();
  for (int32_t i = 0; i < n; ++i) {
    Handle lh = set.Cut(i).line;
    if (!lh) continue;
    CornerLine* line = reinterpret_cast<CornerLine*>(*lh);
    if (line->points) DisposeHandle(line->points);
    DisposeHandle(lh);
  }
  DisposeHandle(set.cuts);
  set.cuts = nullptr;
}
