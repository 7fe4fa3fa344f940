/*
 * Asks the modeller for a solid's spun outline as a linked list of edges and turns each run of
 * edges with one chain number into a closed loop in the region. The spin axis is first brought
 * into the solid's modeller coordinates, then the edges come back through UiEdgeAsFeature as path
 * elements in the target CS. OutlineChainWriter always holds the newest element back in pending_,
 * because joining it to its successor may still reverse or trim it; only then is it appended to
 * path_. A change of chain number, or the end of the list, must be followed by FinishChain, which
 * joins the last element to the first and empties path_ for the next loop.
 */
#include "solids/selection/spun_outline.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/readers/readers_seg.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "solids/bi/neutral.h"
#include "solids/selection/edge_features.h"
#include "solids/table/solid_table.h"

namespace {

int gAlgorithm = 0;

// Points coincide when each coordinate differs by at most g / 5000.
bool Coincide(const TPt3d& a, const TPt3d& b) {
  const double t = xAccuracy * 0.0002;
  return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t && std::fabs(a.z - b.z) <= t;
}

bool WithinG(const TPt3d& a, const TPt3d& b) {
  const double g = xAccuracy;
  return std::fabs(a.x - b.x) <= g && std::fabs(a.y - b.y) <= g && std::fabs(a.z - b.z) <= g;
}

double D2(const TPt3d& a, const TPt3d& b) { return Dot(a - b, a - b); }

TPt3d Tangent(const CFeature& f, double t) {
  TPt3d v;
  if (!f.tangent_at(t, v)) return {};
  return v;
}

// Distance alone does not decide: b entered from its end sets off along -tb1, so that heading must
// also agree with a's better than tb0 does. With a ending at (10,0) heading +X and b a line from
// (20,0) to (10,0), the distances are 0 < 100 and the dots -1 < 1, so b is turned.
bool ShouldReverseNext(const CFeature& a, const CFeature& b) {
  if (!(D2(b.end(), a.end()) < D2(b.start(), a.end()))) return false;
  const TPt3d ta = Tangent(a, 1), tb0 = Tangent(b, 0), tb1 = Tangent(b, 1);
  return Dot(tb0, ta) < -Dot(tb1, ta);
}

bool ShouldReverseFirst(const CFeature& a, const CFeature& b) {
  return D2(b.start(), a.start()) < D2(b.start(), a.end()) && WithinG(a.start(), b.start());
}

// The parameter span that g covers on an element, relative to its length, at most 1.
double SpanOfG(const CFeature& f) {
  // At g 0.01 an element of length 2 gives 0.005, so a hit may lie that fraction beyond either
  // end; a zero length gives the full span of 1.
  const double l = f.length();
  return l > 0 ? std::min(1.0, xAccuracy / l) : 1.0;
}

bool NearestIntersection(const CFeature& a, const CFeature& b, FeatHit& out) {
  std::vector<FeatHit> hits;
  if (!a.intersections(b, xAccuracy, hits)) return false;
  const double da = SpanOfG(a), db = SpanOfG(b);
  bool found = false;
  for (const FeatHit& h : hits) {
    // A hit at or past b's end is refused because trimming b there would leave nothing of it. Of
    // the rest the one earliest along b wins, so as much of b as possible is kept.
    if (h.t1 < -da || h.t1 > 1 + da || h.t2 < -db || h.t2 > 1 + db || h.t2 >= 1) continue;
    if (!found || h.t2 < out.t2) out = h, found = true;
  }
  return found;
}

bool SnapEnds(const CFeature& a, const CFeature& b, FeatHit& out) {
  const TPt3d ae = a.end(), bs = b.start();
  if (!WithinG(ae, bs)) return false;
  const bool aLine = a.type == kFeatLine, aCircle = a.type == kFeatCircle, aSpline = a.type == kFeatSpline;
  const bool bLine = b.type == kFeatLine, bCircle = b.type == kFeatCircle, bSpline = b.type == kFeatSpline;
  if (aSpline && bSpline) return false;
  out.t1 = 1;
  out.t2 = 0;
  const TPt3d mid = 0.5 * (ae + bs);
  if (aLine) out.pt = bLine ? mid : bs;
  else if (aCircle) out.pt = bLine ? ae : bCircle ? mid : bs;
  else if (aSpline) out.pt = ae;
  else out.pt = (bCircle || bSpline) ? bs : mid;
  (void)bSpline;
  return true;
}

bool HasMotion(CPath& path) {
  TPt3d p;
  int32_t i;
  return path.first_point(&p, &i);
}

}  // namespace

int GetSpunOutlineAlgorithm() { return gAlgorithm; }

void SetSpunOutlineAlgorithm(int value) {
  if (value >= 0 && value <= 5) gAlgorithm = value;
}

// False also covers ends that already coincide, and a reversal made on the way stays in force
// then. The coincidence test is repeated after each reversal because the ends compared have
// changed.
bool JoinFeatures(CFeature& a, CFeature& b, CPath& path) {
  if (Coincide(a.end(), b.start())) return false;
  if (ShouldReverseNext(a, b)) {
    b.reverse();
    if (Coincide(a.end(), b.start())) return false;
  } else if (!HasMotion(path) && ShouldReverseFirst(a, b)) {
    a.reverse();
    if (Coincide(a.end(), b.start())) return false;
  }
  FeatHit hit;
  // Intersections are tried first so that overlapping ends are cut back to the crossing instead of
  // being pulled together.
  if (!NearestIntersection(a, b, hit) && !SnapEnds(a, b, hit)) return false;
  const TPt3d p = hit.pt;
  a.trim_at(hit.t1, &p, true);
  b.trim_at(hit.t2, &p, false);
  return true;
}

OutlineChainWriter::OutlineChainWriter(CPathRgn& region, const PathBufParams& options)
    : region_(&region), options_(&options) {
  path_.open(2, -1);
}

OutlineChainWriter::~OutlineChainWriter() {
  pending_.clear();
  path_.close();
}

// Does nothing on an empty path, as there is no last point to start from.
void OutlineChainWriter::CloseGapTo(const TPt3d& q) {
  TPt3d last;
  int32_t index = -1;
  if (!path_.last_point(&last, &index) || Coincide(last, q)) return;
  CFeature f;
  path_.get(index, f);  // the bridge inherits the attributes of the element it follows
  // The copied element's custom pointer must not travel on with the bridge.
  f.clear_custom_ptr();
  f.set_type(kFeatLine);
  f.set_start(last);
  f.trFeature::set_end(q);
  path_.append(f);
}

void OutlineChainWriter::AddFeature(CFeature& b) {
  if (pending_.type != kFeatNothing) {
    JoinFeatures(pending_, b, path_);
    // The order matters: the join settles the pending element's final end before it is stored, and
    // the gap is then measured from that stored end to b's possibly trimmed start.
    path_.append(pending_);
    CloseGapTo(b.start());
  }
  pending_.assign(b);
  b.clear();
}

void OutlineChainWriter::FinishChain() {
  if (pending_.type == kFeatNothing) return;
  TPt3d p;
  int32_t first = -1;
  // The first element is read as a copy, so it has to be put back after a join. In a chain of one
  // element the path is still empty here, and the loop is closed below by a line from its end to
  // its own start.
  if (path_.first_point(&p, &first)) {
    CFeature f;
    if (path_.get(first, f) && JoinFeatures(pending_, f, path_)) path_.put(first, f);
  }
  path_.append(pending_);
  pending_.clear();
  // The first point is read again because the join may have moved it.
  if (path_.first_point(&p, &first)) CloseGapTo(p);
  {
    CPathReader whole(&path_);
    CSegReader seg(whole, 10 * xAccuracy, 1);
    int direction = 0;
    // Only whether a direction can be told counts; its value is not used. A loop without one is
    // dropped.
    if (seg.is_clockwise(direction)) {
      CPathReader reader(&path_);
      region_->add_shape_with(reader, *options_, true, true);
    }
  }
  path_.clear();
}

void EdgeListToRegion(const CUiEdge* first, CPathRgn& region, int16_t solidCS, int16_t targetCS,
                      const PathBufParams& options) {
  OutlineChainWriter writer(region, options);
  int64_t chain = -1;
  for (const CUiEdge* e = first; e; e = e->next.get()) {
    CFeature f;
    // A skipped edge leaves the chain number alone, so its neighbours are joined or bridged across
    // it.
    if (!UiEdgeAsFeature(e, solidCS, targetCS, f)) continue;
    *f.ref() = GeoRef{e->key, 13};
    // Edges of a chain must stand together in the list: the numbers 1, 1, 2, 1 give three loops.
    // On the first edge nothing is pending and the call does nothing.
    if (e->chain != chain) writer.FinishChain();
    CFeature copy(f);
    writer.AddFeature(copy);
    chain = e->chain;
  }
  writer.FinishChain();
}

bool SpunOutlineRegion(int32_t solid, CPathRgn& region, int16_t targetCS, const SpinAxis& axis,
                       const PathBufParams& options) {
  region.reset(1, axis.P.z);
  const int16_t s = GetSolidCS(solid);
  TPt3d p = axis.P, v = axis.V, z{0, 0, 1};
  // The point is moved to the solid's CS in part units and then scaled; the two directions need no
  // scaling.
  TransformPosCS(&p.x, targetCS, s);
  Pt3dToModeller(&p.x);
  TransformVecCS(v, targetCS, s);
  TransformVecCS(z, targetCS, s);
  std::unique_ptr<CUiEdge> edges;
  if (BiMakeSpunOutline(GetSolidBiId(solid), CBiPoint(p), CBiUnitVector(v.x, v.y, v.z),
                        CBiUnitVector(z.x, z.y, z.z), &edges, GetSpunOutlineAlgorithm()) != 0)
    return false;
  EdgeListToRegion(edges.get(), region, s, targetCS, options);
  edges.reset();
  region.orient_shapes(0);
  return true;
}

bool SpunOutlineForWP(int32_t solid, CPathRgn& region, int32_t workpiece, const PathBufParams& options) {
  const int16_t cs = WPStdCS(workpiece, 3);
  return SpunOutlineRegion(solid, region, cs, SpinAxis{{0, 0, 0}, {1, 0, 0}}, options);
}
