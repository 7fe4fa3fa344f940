/*
 * Sets up the lengths of one blend surfacing run and answers the questions about faces and chains
 * that its other stages depend on. The constructor reads the operation's record and tool, while
 * the neighbour and blend tests work from openFaces and faceBodies, which have to be filled first.
 * Whether a chain of several faces is closed is read from the co-edges at its two ends, so
 * reversing a chain has to exchange those as well as the order.
 */
#include "toolpaths/surfacepasses/blend_job.h"

#include <algorithm>
#include <cmath>

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "pathdata/curves/modeller_units.h"

namespace {

constexpr OpInfoField<double> kDriveAllowance{445};
constexpr OpInfoField<double> kStepover{465};

// A closed band: two edges, neither with a vertex.
bool IsRingFace(const CBiFace& f) {
  return f.n_edges() == 2 && f.edge_n(0).n_vertices() == 0 && f.edge_n(1).n_vertices() == 0;
}

}  // namespace

double EffectiveCornerRadius(double cornerRadius, double allowance) {
  // An allowance that uses up the radius falls back to the plain radius: 2 with 0.3 gives 2.3, but
  // 0.5 with -0.5 sums to 0 and returns 0.5.
  const double sum = cornerRadius + allowance;
  return sum > 1e-6 ? sum : cornerRadius;
}

CBlendFaceJob::CBlendFaceJob(int16_t operation) : op(operation) {
  GetOpInfo(&info, op);
  // The tolerance and the stepover are scaled; the radii and the allowance stay in part units
  // because ToolTip adds them to part points.
  const double scale = ModellerToFactor();
  tolerance = GetOpInfoTolerance(info) * scale;
  stepover = info.get(kStepover) * scale;
  const int32_t tool = int32_t(GetOpTool(op));
  toolRadius = GetMTlRad(tool);
  cornerRadius = GetMTlCornerRad(tool);
  effCornerRadius = EffectiveCornerRadius(cornerRadius, info.get(kDriveAllowance));
}

bool CBlendFaceJob::CheckBlendFaces() {
  if (openFaces.empty()) return false;
  for (CBiId id : openFaces) {
    auto body = faceBodies.find(id);
    const CBiFace f(body == faceBodies.end() ? CBiId{0} : body->second, id);
    stBlendInfo b;
    if (f.IsBlend(&b.radius, &b.type) == kBiNotBlend) {
      blendFaces.clear();
      return false;
    }
    blendData[id] = b;
  }
  return true;
}

bool CBlendFaceJob::AreNeighbours(CBiId a, CBiId b) const {
  auto body = faceBodies.find(a);
  if (body == faceBodies.end()) return false;
  const CBiFace f(body->second, a);
  if (a == b) return IsRingFace(f);
  for (int i = 0; i < f.n_edges(); ++i) {
    const CBiEdge e = f.edge_n(i);
    // An edge that does not join exactly two faces cannot make a neighbour.
    if (e.n_faces() != 2) continue;
    if (e.face_n(0).id() == b || e.face_n(1).id() == b) return true;
  }
  return false;
}

CBiVector CBlendFaceJob::MeanNormalNear(CBiId body, CBiId face, int32_t trimId, uint8_t evalFlag, double u,
                                        double v) const {
  double umin = 0, vmin = 0, umax = 0, vmax = 0;
  const CBiFace f(body, face);
  auto known = blendFaces.find(face);
  if (known != blendFaces.end() && known->second) {
    umin = known->second->umin, vmin = known->second->vmin, umax = known->second->umax, vmax = known->second->vmax;
  } else {
    f.param_bounds(&umin, &umax, &vmin, &vmax);
  }
  // The probes stand a ten-thousandth of the shorter range away, so a spot with a vertical normal
  // can yield a slightly tilted one. At the corner (umin, vmin) just the +u and +v probes lie in
  // range.
  const double d = std::min(umax - umin, vmax - vmin) / 10000;
  const double probes[4][2] = {{u + d, v}, {u, v + d}, {u - d, v}, {u, v - d}};
  CBiVector sum;
  int n = 0;
  for (const auto& p : probes) {
    if (!(umin <= p[0] && p[0] <= umax && vmin <= p[1] && p[1] <= vmax)) continue;
    CBiUnitVector nv;
    if (!f.normal(trimId, evalFlag, p[0], p[1], &nv)) continue;
    sum = sum + nv;
    ++n;
  }
  if (n == 0) return CBiVector(0, 0, 1);
  return CBiUnitVector(sum * (1.0 / n));
}

void ReverseChain(CBlendFaceJob&, BlendFaceChain& chain) {
  std::reverse(chain.begin(), chain.end());
  for (const auto& f : chain) {
    if (f->direction >= 0 && f->direction <= 3) f->direction ^= 1;
    std::swap(f->startCoEdge, f->endCoEdge);
  }
}

bool IsChainClosed(const CBlendFaceJob&, const BlendFaceChain& chain) {
  if (chain.empty()) return false;
  if (chain.size() >= 2) return chain.front()->startCoEdge && chain.back()->endCoEdge;
  return IsRingFace(chain.front()->Face());
}
