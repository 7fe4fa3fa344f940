// The passes of the chains of blend faces: each chain walked face after face, what one face
// leaves (its passes' end points or its last pass) handed to the next; and the spiral that
// replaces the rings of a closed chain.
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>

#include "pathdata/curves/modeller_units.h"
#include "services/progress.h"
#include "toolpaths/surfacepasses/blend_job.h"
#include "toolpaths/surfacepasses/blend_pass_ops.h"
#include "toolpaths/surfacepasses/blend_support.h"
#include "toolpaths/surfacepasses/flow_lines.h"

namespace {

constexpr OpInfoField<int32_t> kPassStyle{3336};
constexpr OpInfoField<uint8_t> kSpiral{3353};

}  // namespace

void BuildFacePasses(CBlendFace& face, int32_t mode, double t, double r, double s, int32_t n, BlendPass& carry) {
  const double B = face.blend.radius;
  if (face.blend.type == kBiBlendRound && B > 0) t = B / (B + r) * t;
  if (mode == 0) {
    face.MakePassesByCount(t, s, n, carry);
    carry.clear();
    for (const BlendPass& p : face.passes)
      if (!p.empty()) carry.push_back(p.back());
  } else if (mode == 1) {
    face.MakePassesByStep(t, s, carry);
    if (!face.passes.empty()) carry = face.passes.back();
  }
}

int32_t CBlendFaceJob::ChainPassCount(const BlendFaceChain& chain) const {
  int32_t largest = INT32_MIN;
  for (const auto& face : chain) face->PassCount(stepover, 3, true, largest);
  return largest;
}

void CBlendFaceJob::MakeChainPasses() {
  const bool cross = info.get(kPassStyle) != 0;
  const bool spiral = info.get(kSpiral) != 0;
  const double T = tolerance, S = stepover;
  const double R = toolRadius * ModellerToFactor();
  for (const BlendFaceChain& chain : chains) {
    BlendPass carry;
    if (cross) {
      for (const auto& face : chain) BuildFacePasses(*face, 1, T, R, S, 1, carry);
    } else if (spiral && IsChainClosed(*this, chain)) {
      // The rings of a spiral are resampled by the chain's count later; here each face takes its
      // own count from a step no coarser than a hundred tolerances.
      const double step = std::min(S, 100 * T);
      for (const auto& face : chain) BuildFacePasses(*face, 1, T, R, step, 1, carry);
      continue;  // points added to these rings would be lost to that resampling
    } else {
      const int32_t n = ChainPassCount(chain);
      if (n > 0)
        for (const auto& face : chain) BuildFacePasses(*face, 0, T, R, S, n, carry);
    }
    // The face's points lie within the tolerance of its chords, but the tool's tip runs offset from
    // them and, where the face bends away from the tool (round a boss, over a round), on a wider
    // curve whose chords sag further: a ring of a fillet at a boss of radius 10 sagged 0.048 on
    // the face and 0.053 at the ball's centre.
    for (const auto& face : chain) RefineFacePasses(*face);
  }
}

namespace {

// Halvings of one step at most: 1024 pieces of it.
constexpr int32_t kMaxHalvings = 10;

double DistanceToSegment(const TPt3d& a, const TPt3d& b, const TPt3d& p) {
  const TPt3d d = b - a, w = p - a;
  const double l2 = d.x * d.x + d.y * d.y + d.z * d.z;
  const double t = l2 > 0 ? std::clamp((w.x * d.x + w.y * d.y + w.z * d.z) / l2, 0.0, 1.0) : 0.0;
  const TPt3d q = w - d * t;
  return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
}

}  // namespace

void CBlendFaceJob::RefineFacePasses(CBlendFace& face) const {
  for (BlendPass& pass : face.passes) RefinePass(pass, false);
}

void CBlendFaceJob::RefinePass(BlendPass& pass, bool partPoints) const {
  const double factor = PartUnitsPerModellerUnit();
  const double tol = tolerance * factor;  // part units, as the tips
  if (!(tol > 0) || pass.size() < 2) return;
  const auto tip = [&](const stBlendPassPoint& p) {
    if (partPoints) return ToolTip(p);
    BlendPass one{p};
    RescalePass(one, factor);
    return ToolTip(one.front());
  };
  // The point of from's face at (u, v), or, without them, nearest the point near.
  const auto onFace = [&](const stBlendPassPoint& from, const double* uv, const CBiPoint& near,
                          stBlendPassPoint& m) {
    auto body = faceBodies.find(from.faceId);
    if (body == faceBodies.end()) return false;
    m = from;
    if (uv) {
      m.u = uv[0], m.v = uv[1];
    } else {
      auto face = blendFaces.find(from.faceId);
      if (face == blendFaces.end() || !face->second) return false;
      face->second->PointToParams(near, &m.u, &m.v);
    }
    CBiUnitVector n;
    if (!CBiFace(body->second, m.faceId).eval_with_norm(m.trimId, m.evalFlag, m.u, m.v, &m.surfacePoint, &n))
      return false;
    m.normal = n;
    return true;
  };
  std::function<void(BlendPass::iterator, BlendPass::iterator, const TPt3d&, const TPt3d&, int32_t)> split =
      [&](BlendPass::iterator a, BlendPass::iterator b, const TPt3d& ta, const TPt3d& tb, int32_t depth) {
        if (depth >= kMaxHalvings) return;
        // The middle of a step on one face is at the mean (u, v); of a step from one face to the
        // next (a chain's faces meet smoothly), the nearer of the two faces' points nearest the
        // middle of the chord.
        const CBiPoint chord = a->surfacePoint + (b->surfacePoint - a->surfacePoint) * 0.5;
        stBlendPassPoint m;
        if (a->faceId == b->faceId) {
          const double uv[2] = {0.5 * (a->u + b->u), 0.5 * (a->v + b->v)};
          if (!onFace(*a, uv, chord, m)) return;
        } else {
          stBlendPassPoint mb;
          const bool onA = onFace(*a, nullptr, chord, m), onB = onFace(*b, nullptr, chord, mb);
          if (!onA && !onB) return;
          if (!onA || (onB && (mb.surfacePoint - chord).length() < (m.surfacePoint - chord).length())) m = mb;
        }
        // A middle no nearer each end than the ends are to each other lies across a seam of the
        // parameter plane, not between the two points.
        const double ab = (b->surfacePoint - a->surfacePoint).length();
        if (!((m.surfacePoint - a->surfacePoint).length() < ab && (m.surfacePoint - b->surfacePoint).length() < ab))
          return;
        if (partPoints) {
          BlendPass one{m};
          RescalePass(one, factor);
          m = one.front();
        }
        const TPt3d tm = tip(m);
        if (!(DistanceToSegment(ta, tb, tm) > tol)) return;
        const auto at = pass.insert(b, m);
        split(a, at, ta, tm, depth + 1);
        split(at, b, tm, tb, depth + 1);
      };
  TPt3d ta = tip(pass.front());
  for (auto a = pass.begin(), b = std::next(a); b != pass.end(); a = b, b = std::next(b)) {
    const TPt3d tb = tip(*b);
    split(a, b, ta, tb, 0);
    ta = tb;
  }
}

void CBlendFaceJob::ResampleChainPasses(int32_t n, BlendPassList& passes) const {
  if (passes.empty() || passes.front().empty()) return;
  BlendPassList divided;
  DivideFlowLines(FlowFamilyDivision(n, nullptr, nullptr, &passes), divided, true);
  passes.swap(divided);
}

namespace {

// The point's surface point and normal from its face at its (u, v).
void Reevaluate(const CBlendFaceJob& job, stBlendPassPoint& p) {
  auto body = job.faceBodies.find(p.faceId);
  const CBiId b = body == job.faceBodies.end() ? CBiId{0} : body->second;
  CBiPoint at;
  CBiUnitVector n;
  CBiFace(b, p.faceId).eval_with_norm(p.trimId, p.evalFlag, p.u, p.v, &at, &n);
  p.surfacePoint = at;
  p.normal = n;
}

}  // namespace

void CBlendFaceJob::MakeSpiralPasses() {
  if (info.get(kSpiral) == 0 || info.get(kPassStyle) != 0 || chainPasses.empty()) return;
  const double factor = PartUnitsPerModellerUnit();
  size_t index = 0;
  for (BlendPassList& L : chainPasses) {
    const size_t at = index++;
    // Lists pair with the chains by position; a list of one pass, or of an open chain, stays.
    if (at >= chains.size() || L.size() < 2 || !IsChainClosed(*this, chains[at])) continue;
    ProgressScope scope(1);
    CUtProgress& progress = *scope;
    const int32_t n = ChainPassCount(chains[at]);
    progress.push(0.25);
    ResampleChainPasses(n, L);
    progress.pop();
    BlendPassList S;
    progress.push(0.2);
    TransposePasses(L, S);
    progress.pop();
    progress.push(0.05);
    bool reversedPoints = false, reversedOrder = false;
    OrderFlowPasses(S, &reversedPoints, &reversedOrder);
    // A reversal of S's order is one of the rings' points, and the other way round.
    if (reversedOrder) ReversePasses(L, true, false);
    if (reversedPoints) ReversePasses(L, false, true);
    progress.pop();
    BlendPass spiral;
    progress.push(0.5);
    {
      SpiralWalker walker(&S, &L);
      const int32_t c = std::max<int32_t>(1, (int32_t(S.size()) - 1) * int32_t(L.size()));
      int32_t d = 0;
      // The walker ends after a sweep per cross pass; a ring that runs dry answers false and the
      // walk goes on with the next ring. The bound only guards against a walker that never ends.
      const size_t bound = 4 * (size_t(c) + 1) * (L.size() + 1);
      for (size_t step = 0; !walker.done() && step < bound; ++step) {
        progress.push(1.0 / std::max(1, c - d));
        stBlendPassPoint p;
        if (walker.Next(&p)) {
          Reevaluate(*this, p);
          BlendPass one{p};
          RescalePass(one, factor);
          spiral.push_back(one.front());
        }
        progress.pop();
        d = std::min(c - 1, d + 1);
      }
    }
    progress.pop();
    if (!S.empty()) {
      BlendPass last = S.back();
      for (stBlendPassPoint& p : last) Reevaluate(*this, p);
      RescalePass(last, factor);
      spiral.splice(spiral.end(), last);
    }
    // The spiral's points lie on the rings resampled by the chain's count, a step of about the
    // stepover along them: at a stepover of 3 over the fillet of a boss the ball's centre sagged
    // 0.069 between them, with a tolerance of 0.05.
    RefinePass(spiral, true);
    if (!spiral.empty()) {
      L.clear();
      L.push_back(std::move(spiral));
    }
  }
}
