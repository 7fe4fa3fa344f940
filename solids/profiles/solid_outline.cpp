#include "solids/profiles/solid_outline.h"

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/nearest_points.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "services/log.h"
#include "solids/bi/bi_errors.h"
#include "solids/bi/neutral.h"
#include "solids/selection/edge_chains.h"
#include "solids/selection/edge_features.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_table.h"

namespace {

// The one modeller error of a cut the user is shown; any other leaves the body uncut.
constexpr int kShownCutError = 236;

double Gap(const TPt3d& a, const TPt3d& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

// p projected onto the element (lines and arcs; other kinds leave it).
TPt3d ProjectOnto(const CFeature& f, const TPt3d& p) {
  TPt3d out = p;
  if (IsLineLikeFeature(f.type)) NearestPointOnLine(FeatureLineGeo(f), p, out);
  else if (IsArcLikeFeature(f.type)) NearestPointOnArc(FeatureCircleGeo(f), true, p, out);
  return out;
}

// The bodies a run made, destroyed when it ends.
struct HeldBodies {
  std::vector<CBiId> ids;
  void hold(const CBiIds& pieces) { ids.insert(ids.end(), pieces.begin(), pieces.end()); }
  ~HeldBodies() {
    for (CBiId b : ids) BiBodyDestroy(b);
  }
};

// The point (0, 0, z) of cs in the solid's CS, in modeller units.
CBiPoint DepthPoint(int16_t cs, int16_t solidCS, double z) {
  TPt3d o{0, 0, z};
  TransformPosCS(o, cs, solidCS, true);
  CBiPoint p{o.x, o.y, o.z};
  BiPointToModeller(p);
  return p;
}

// The cut of the working body at depth z of cs keeping the piece the normal points to (the
// first result of a cut): closed with keepBoth, else left open at the cut. Returns false when
// the cut reported the error the user is shown (reported here); otherwise the working body is
// the piece, or unchanged when the cut failed or fewer than `least` results came.
bool CutWorkingBody(CBiId& work, int16_t cs, int16_t solidCS, double z, const CBiUnitVector& normal, bool keepBoth,
                    int least, int errorsWere, HeldBodies& held) {
  CBiIds pieces;
  const int n = BiSlice(work, DepthPoint(cs, solidCS, z), normal, keepBoth, &pieces);
  const int error = BiError();
  held.hold(pieces);
  if (error == kShownCutError) {
    BiErrorSilent(errorsWere);
    ReportSolidError(error);
    BiErrorSilent(1);
    return false;
  }
  if (error == 0 && n >= least && !pieces.empty()) work = pieces[0];
  return true;
}

}  // namespace

OutlineDepthLimits& GetOutlineDepthLimits() {
  static OutlineDepthLimits limits;
  return limits;
}

// ---- Chaining ----------------------------------------------------------------------------------

namespace outlines {

TPt3d OutlineJoint(const CFeature& p, const CFeature& n, double t) {
  const TPt3d pe = p.end(), ns = n.start();
  const bool nInP = LocateOnFeatureTol(p, ns, t, false) == 0;
  const bool pInN = LocateOnFeatureTol(n, pe, t, false) == 0;
  if (!nInP && !pInN) return TPt3d{0.5 * (pe.x + ns.x), 0.5 * (pe.y + ns.y), 0.5 * (pe.z + ns.z)};
  if (!nInP) return ProjectOnto(n, pe);
  return pInN ? ProjectOnto(p, ns) : ProjectOnto(p, n.end());
}

OutlineChainWriter::~OutlineChainWriter() {
  if (hasPending_) flush();
}

void OutlineChainWriter::bridge(const TPt3d& from, const TPt3d& to) {
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start(from);
  line.trFeature::set_end(to);
  path_.append(line);
  ++bridged_;
  KvLogInfo("outline: a gap of %g between (%g, %g, %g) and (%g, %g, %g) is bridged by a line", Gap(from, to), from.x,
            from.y, from.z, to.x, to.y, to.z);
}

void OutlineChainWriter::add(const CFeature& element) {
  if (!hasPending_) {
    pending_ = element;
    hasPending_ = true;
    return;
  }
  CFeature next(element);
  if (Gap(pending_.end(), next.start()) > xAccuracy) {
    // An edge that could not be converted left this gap: moving the ends across it would bend
    // both elements, so a line closes it instead.
    const TPt3d from = pending_.end(), to = next.start();
    path_.append(pending_);
    bridge(from, to);
  } else {
    const TPt3d j = OutlineJoint(pending_, next, 0.01 * xAccuracy);
    pending_.set_end(j, true);
    next.set_end(j, false);
    path_.append(pending_);
  }
  pending_ = next;
}

void OutlineChainWriter::flush() {
  if (!hasPending_) return;
  hasPending_ = false;
  if (path_.has_no_moves(false)) {
    path_.append(pending_);
    return;
  }
  TPt3d first;
  int32_t index = 0;
  if (!path_.first_point(&first, &index)) {
    path_.append(pending_);
    return;
  }
  const TPt3d end = pending_.end();
  if (Gap(end, first) > xAccuracy) {
    path_.append(pending_);
    bridge(end, first);
    return;
  }
  pending_.set_end(first, true);
  path_.append(pending_);
}

}  // namespace outlines

using outlines::OutlineChainWriter;

// ---- Outline loops -----------------------------------------------------------------------------

void OutlineBodyLoops(CBiId body, int16_t solidCS, int16_t cs, const CBiUnitVector& direction, double tolerance,
                      double height, bool tagFaces, CPathRgn& region) {
  std::unique_ptr<CUiEdge> edges;
  if (BiBodyMakeCurvesOutline(body, direction, &edges) != 0) return;
  const CUiEdge* e = edges.get();
  while (e) {
    const int32_t chain = e->chain;
    CPath loop;
    if (!loop.open(2, -1)) return;
    {
      OutlineChainWriter writer(loop);
      for (; e && e->chain == chain; e = e->next.get()) {
        CFeature f;
        if (!UiEdgeAsFeature(e, solidCS, cs, f) || f.type == kFeatNothing) {
          KvLogInfo("outline: an edge of chain %d could not be converted", int(chain));
          continue;
        }
        if (tagFaces) *f.ref() = GeoRef{e->key, 13};
        writer.add(f);
      }
      writer.flush();
    }
    if (!loop.has_no_moves(false)) {
      if (tolerance > 1e-4) {
        CSimplifyPath(height, tolerance).modify(loop);
        // The simplified pieces meet again exactly.
        CPath joined;
        if (joined.open(2, -1)) {
          {
            OutlineChainWriter writer(joined);
            CFeature f;
            for (int32_t i = 0; i < loop.count(); ++i)
              if (loop.get(i, f)) writer.add(f);
            writer.flush();
          }
          CPathReader reader(&joined);
          region.add_shape(reader, true, true);
          joined.close();
        }
      } else {
        loop.set_coord(2, height);
        CPathReader reader(&loop);
        region.add_shape(reader, true, true);
      }
    }
    loop.close();
  }
}

void OutlineOfSolid(CPathRgn& region, int16_t cs, double tolerance, double height) {
  CSolidListBody* entry = GetSolidSelectList().NthBody(0);
  if (!entry) return;
  const int32_t solid = entry->Solid();
  const CBiId body = GetSolidBiId(solid);
  if (uint64_t(body) == 0) return;
  entry->SelectInModeller(kSolidListFace);
  const int16_t solidCS = GetSolidCS(solid);
  TPt3d d{0, 0, -1};
  TransformVecCS(d, cs, solidCS);
  const CBiUnitVector down(d.x, d.y, d.z), up(-d.x, -d.y, -d.z);
  const OutlineDepthLimits& limits = GetOutlineDepthLimits();
  const int errorsWere = BiErrorSilent(1), progressWas = BiProgressSilent(1);
  {
    HeldBodies held;
    CBiId work = body;
    // Each cut keeps its first result, the piece its normal points to: below the maximum depth,
    // above the minimum. The pieces are kept closed: a piece left open at both limits casts no
    // shadow along its walls (a boss cut above and below is a tube seen end on).
    bool go = !limits.useMaximum ||
              CutWorkingBody(work, cs, solidCS, limits.maximum, down, true, 1, errorsWere, held);
    if (go && limits.useMinimum)
      go = CutWorkingBody(work, cs, solidCS, limits.minimum, up, true, 2, errorsWere, held);
    if (go) OutlineBodyLoops(work, solidCS, cs, down, tolerance, height, false, region);
  }
  BiProgressSilent(progressWas);
  BiErrorSilent(errorsWere);
}

void OutlineAtDepth(int32_t solid, int16_t cs, double tolerance, double depth, CPathRgn& region) {
  const CBiId body = GetSolidBiId(solid);
  if (uint64_t(body) == 0) return;
  const int16_t solidCS = GetSolidCS(solid);
  TPt3d d{0, 0, -1};
  TransformVecCS(d, cs, solidCS);
  const CBiUnitVector down(d.x, d.y, d.z);
  const int errorsWere = BiErrorSilent(1), progressWas = BiProgressSilent(1);
  {
    // Every face marked with its own tag for the run, so that each outline element names it.
    const CBiBody self(body);
    for (CBiTopology t = self.first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) f.mark_attach(int32_t(f.entity()));
    {
      HeldBodies held;
      CBiId work = body;
      // The piece below the depth is the cut's first result, its normal pointing down. It is
      // left open at the cut: the eye then meets the solid's own faces through it, so every
      // element names one of them.
      if (CutWorkingBody(work, cs, solidCS, depth, down, false, 2, errorsWere, held))
        OutlineBodyLoops(work, solidCS, cs, down, tolerance, depth, true, region);
    }
    for (CBiTopology t = self.first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) f.mark_remove();
  }
  BiProgressSilent(progressWas);
  BiErrorSilent(errorsWere);
}
