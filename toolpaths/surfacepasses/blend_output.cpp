// The last stage of the blend-face road: every chain's pass list written as the path of one
// operation (the job's own, then operations made from its process), the passes joined by links
// over their faces or by lifts, the first one entered by the rapid-in entry, and the result
// dropped onto the part when the record asks.
#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "services/log.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/surfacepasses/blend_job.h"
#include "toolpaths/surfacepasses/blend_projection.h"
#include "toolpaths/surfacepasses/surface_job.h"

namespace {

constexpr OpInfoField<double> kApproach{49};
constexpr OpInfoField<double> kClearance{57};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<uint8_t> kZigZag{489};
constexpr OpInfoField<int32_t> kPassStyle{3336};
constexpr OpInfoField<uint8_t> kProject{3352};
constexpr OpInfoField<uint8_t> kSpiral{3353};
// 2.6e-7 radians turned into degrees, about 1.49e-5.
constexpr double kAngleTol = 2.6e-7 * 180 / M_PI;

BlendProjectFn g_project = nullptr;

void AppendMove(CPath& path, int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  path.append(f);
}

// Compares axis by axis, not by distance: with d = 0.01, points 0.009 apart on each axis agree
// although they lie about 0.0156 apart.
bool Agree(const CBiPoint& a, const CBiPoint& b, double d) {
  return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d && std::fabs(a.z - b.z) <= d;
}

bool Agree(const TPt3d& a, const TPt3d& b, double d) {
  return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d && std::fabs(a.z - b.z) <= d;
}

TPt3d Pt(const CBiVector& v) { return {v.x, v.y, v.z}; }

// Skips records that are no motion; start keeps its old value when false is returned.
bool FirstMotion(CPath& path, TPt3d* start) {
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f) && IsPathMotionType(f.type)) {
      *start = f.start();
      return true;
    }
  return false;
}

bool LastMotion(CPath& path, TPt3d* end) {
  CFeature f;
  for (int32_t i = path.count() - 1; i >= 0; --i)
    if (path.get(i, f) && IsPathMotionType(f.type)) {
      *end = f.end();
      return true;
    }
  return false;
}

// Copies the features and leaves the source as it was, so a caller that wants to refill the source
// has to clear it first.
void AppendPath(CPath& from, CPath& to) {
  CFeature f;
  for (int32_t i = 0; i < from.count(); ++i)
    if (from.get(i, f)) to.append(f);
}

}  // namespace

void SetBlendPassProjection(BlendProjectFn fn) { g_project = fn; }

TPt3d CBlendFaceJob::ToolTip(const stBlendPassPoint& p) const {
  const double rc = cornerRadius, R = toolRadius;
  // The corner's centre lies effCornerRadius along the normal from the part point, and the tip
  // lies rc below it. With R = 5, rc = 1, effCornerRadius = 1 and normal (1, 0, 0) at the origin,
  // the centre is (1, 0, 0) and the tip becomes (5, 0, -1) after the sideways shift of R - rc = 4.
  TPt3d T{p.partPoint.x + effCornerRadius * p.normal.x, p.partPoint.y + effCornerRadius * p.normal.y,
          p.partPoint.z + effCornerRadius * p.normal.z - rc};
  // When the corner radius equals the tool radius, the corner's centre is on the axis and no
  // sideways shift is needed.
  if (R - rc > 0) {
    double hx = p.normal.x, hy = p.normal.y;
    const double len = std::hypot(hx, hy);
    if (len > 1e-10) {
      hx /= len, hy /= len;
    } else {
      // A vertical normal has no horizontal part, so the point's own auxDirection decides the
      // side. It is not normalised here and has to arrive with unit length; a zero vector leaves
      // the tip unshifted.
      hx = p.auxDirection.x, hy = p.auxDirection.y;
    }
    T.x += (R - rc) * hx;
    T.y += (R - rc) * hy;
  }
  return T;
}

void CBlendFaceJob::WritePass(const BlendPass& pass, PathBuffer& buffer) const {
  // A single point makes no move; n points make n - 1 lines.
  if (pass.size() < 2) return;
  for (auto a = pass.begin(), b = std::next(a); b != pass.end(); ++a, ++b) {
    CFeature f;
    f.set_type(kFeatLineIJK);
    f.set_start(ToolTip(*a));
    f.set_end(ToolTip(*b));
    f.set_start_ijk(Pt(a->normal));
    f.set_end_ijk(Pt(b->normal));
    buffer.add(f);
  }
}

void CBlendFaceJob::AppendLiftLink(const TPt3d& from, const TPt3d& to, CPath& path) const {
  // The lift height is the clearance raised by the corner radius.
  AppendRetractLinkAt(from, to, info, info.get(kClearance) + cornerRadius, path);
}

void CBlendFaceJob::SurfaceLink(const stBlendPassPoint& from, const stBlendPassPoint& to, CPath& path) const {
  auto face = blendFaces.find(from.faceId);
  if (from.faceId == to.faceId && face != blendFaces.end() && face->second) {
    BlendPass link;
    // Ends that coincide within the tolerance are joined directly, without a walk along the face's
    // boundary.
    if (Agree(from.surfacePoint, to.surfacePoint, tolerance)) {
      link = {from, to};
    } else {
      face->second->BoundaryLink(from, to, link);
    }
    if (!link.empty()) {
      // A link of two points has no inner points to prepare, and its ends are replaced by from and
      // to below.
      if (link.size() >= 3) {
        double L = 0;
        for (auto a = link.begin(), b = std::next(a); b != link.end(); ++a, ++b)
          L += (b->surfacePoint - a->surfacePoint).length();
        const CBiVector t0 = from.auxDirection, t1 = to.auxDirection;
        if (t0.length() > 0 && t1.length() > 0 && L > 0) {
          // The horizontal direction turns from the one pass's to the other's along the link.
          for (stBlendPassPoint& p : link) {
            // D is the straight distance from the link's start, L the summed length of its steps.
            // At D / L = 0.25 the direction is three parts t0 and one part t1, brought back to
            // unit length.
            const double D = (p.surfacePoint - link.front().surfacePoint).length();
            CBiVector t = t0 * (1 - D / L) + t1 * (D / L);
            const double len = t.length();
            // Opposite directions can cancel to zero, which must not be divided by.
            if (len > 0) t = t * (1 / len);
            p.auxDirection = t;
          }
        } else if (toolRadius > cornerRadius &&
                   std::any_of(link.begin(), link.end(), [](const stBlendPassPoint& p) { return p.normal.z > 1 - 1e-8; })) {
          // A flat point without a direction would give ToolTip no side to shift to, so it takes
          // the mean normal of its surroundings, whose slight tilt can supply one.
          for (stBlendPassPoint& p : link)
            if (p.auxDirection.length() == 0 && p.normal.z > 1 - 1e-8)
              p.normal = MeanNormalNear(p.bodyId, p.faceId, p.trimId, p.evalFlag, p.u, p.v);
        }
      }
      RescalePass(link, PartUnitsPerModellerUnit());
      // The ends are put back after the rescaling, so the link starts and finishes at exactly the
      // tool tips of the passes it joins.
      link.front() = from;
      link.back() = to;
      PathBuffer buffer(&path, 0, 0.001 * UnitTolerance(), kAngleTol);
      WritePass(link, buffer);
      buffer.flush();
      return;
    }
  }
  // Reached when the points lie on different faces, when their face is not in the job, or when the
  // boundary gave no link.
  AppendMove(path, kFeatLine, ToolTip(from), ToolTip(to));
}

void CBlendFaceJob::LinkPasses(const stBlendPassPoint& from, const stBlendPassPoint& to, bool closed,
                               CPath& path) const {
  // One-way open passes lift between the end of one and the start of the next; zigzag and closed
  // passes stay down.
  if (info.get(kZigZag) != 0 || closed) SurfaceLink(from, to, path);
  else AppendLiftLink(ToolTip(from), ToolTip(to), path);
}

int16_t CBlendFaceJob::WritePasses(bool* written) {
  *written = false;
  if (chainPasses.empty()) return 0;
  *written = true;
  // The operation of every pass list; 0 for a list whose operation could not be made.
  std::vector<int16_t> ops{op};
  for (size_t k = 1; k < chainPasses.size(); ++k) {
    const int16_t item = GetOpProcessItem(op);
    int16_t made = 0;
    for (int16_t j = 1; j <= 99 && made == 0; ++j) {
      if (GetProcessItem(j) != item) continue;
      made = NewOpFromProcess(j, CProcGeoID{});
      if (made > 0) {
        RefreshOpDisplay(made);
        addedOps.push_back(made);
      } else {
        // A negative value ends the search: the first process with the matching item is the only
        // one tried.
        made = -1;
      }
    }
    if (made <= 0) {
      KvLogInfo("blend-face surfacing: no operation could be made for pass list %zu of operation %d; it is not written",
                k + 1, int(op));
      made = 0;
    }
    ops.push_back(made);
  }
  const bool zigZag = info.get(kZigZag) != 0;
  const bool spiral = info.get(kSpiral) != 0;
  const bool crossStyle = info.get(kPassStyle) != 0;
  size_t k = 0;
  for (const BlendPassList& list : chainPasses) {
    const int16_t target = ops[k++];
    if (target <= 0) continue;
    const int16_t slot = GetOpDataIndex(target);
    // The old path goes before the new one is built, so a return with an error below leaves this
    // operation without a stored path.
    DeleteStoredPath(0, slot);
    CPath R;
    if (!R.open(2, -1)) return -5262;
    // Cross style and spiral passes are treated as open even when their ends would count as
    // closed.
    const bool closed = ChainPassesClosed(*this, list) && !crossStyle && !spiral;
    const stBlendPassPoint* prevFirst = nullptr;
    const stBlendPassPoint* prevLast = nullptr;
    bool anyMotion = false;
    for (const BlendPass& pass : list) {
      // Empty passes leave prevFirst and prevLast alone, so the next link starts from the last
      // pass that had points.
      if (pass.empty()) continue;
      if (prevFirst) {
        CPath link;
        if (!link.open(2, -1)) return -5262;
        // A closed pass is brought back to its first point by the closing line below, so with
        // one-way cutting the link leaves from there.
        const stBlendPassPoint& A = closed && !zigZag ? *prevFirst : *prevLast;
        LinkPasses(A, pass.front(), closed, link);
        AppendPath(link, R);
        link.close();
      }
      CPath D;
      if (!D.open(2, -1)) return -5262;
      {
        PathBuffer buffer(&D, 0, tolerance * 0.01, kAngleTol);
        WritePass(pass, buffer);
        buffer.flush();
      }
      TPt3d first, last;
      const bool hasFirst = FirstMotion(D, &first);
      // The closing line is left out when the ends already agree, which avoids a move of
      // practically no length.
      if (closed && hasFirst && LastMotion(D, &last) && !Agree(first, last, UnitTolerance()))
        AppendMove(D, kFeatLine, last, first);
      if (!anyMotion) {
        CPath E;
        if (!E.open(2, -1)) return -5262;
        if (AppendRapidInEntry(info, hasFirst ? first : ToolTip(pass.front()), E, false) && E.count() > 0) {
          // The entry has to come before the pass: the pass is appended behind it in E, and the
          // whole is copied back into D.
          AppendPath(D, E);
          D.clear();
          AppendPath(E, D);
        }
        E.close();
      }
      AppendPath(D, R);
      D.close();
      TPt3d any;
      // Once R holds a motion, no further pass gets an entry.
      anyMotion = anyMotion || FirstMotion(R, &any);
      prevFirst = &pass.front();
      prevLast = &pass.back();
    }
    const bool project = info.get(kProject) != 0;
    if (project) {
      std::set<UBiEntity> neighbours;
      CollectSmoothNeighbours(neighbours);
      const std::set<uint32_t> faces(neighbours.begin(), neighbours.end());
      const BlendProjectFn fn = g_project ? g_project : &ProjectBlendPasses;
      // A projection that fails or is stopped stores nothing: the run ends with its status.
      const int16_t e = fn(R, info, target, faces, &SurfaceStopRequested, &PushSurfaceProgress, &PopSurfaceProgress);
      if (e != 0) {
        R.close();
        return e;
      }
    }
    CPath Q;
    // The operation's slot is opened only after the projection has succeeded; until then
    // everything is held in R.
    if (!Q.open_ex(0, slot, false, 1, 0)) {
      R.close();
      return -5262;
    }
    CFeature f;
    for (int32_t i = 0; i < R.count(); ++i) {
      if (!R.get(i, f)) continue;
      // The projection has the normals at hand as axis vectors; without it the moves are stored as
      // plain lines.
      if (!project && f.type == kFeatLineIJK) f.set_type(kFeatLine);
      Q.append(f);
    }
    Q.close();
    R.close();
  }
  return 0;
}
