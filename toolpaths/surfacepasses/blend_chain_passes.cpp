// The passes of the chains of blend faces: each chain walked face after face, what one face
// leaves (its passes' end points or its last pass) handed to the next; and the spiral that
// replaces the rings of a closed chain.
#include <algorithm>
#include <climits>
#include <cmath>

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
    } else {
      const int32_t n = ChainPassCount(chain);
      if (n > 0)
        for (const auto& face : chain) BuildFacePasses(*face, 0, T, R, S, n, carry);
    }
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
    if (!spiral.empty()) {
      L.clear();
      L.push_back(std::move(spiral));
    }
  }
}
