// The stages of the blend-face run between the faces' own passes and the output: collection per
// chain, part units and the operation frame, normal clean-up, flat points for flat-bottomed
// cutters, and the order and direction of the passes.
#include <cmath>
#include <iterator>

#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/vecmat.h"
#include "toolpaths/surfacepasses/blend_job.h"
#include "toolpaths/surfacepasses/blend_support.h"
#include "toolpaths/surfacepasses/flow_lines.h"

namespace {

constexpr OpInfoField<uint8_t> kZigZag{489};
constexpr OpInfoField<int32_t> kSideRule{3256};
constexpr OpInfoField<int32_t> kPassStyle{3336};
constexpr OpInfoField<uint8_t> kTopDown{3340};
constexpr OpInfoField<uint8_t> kSpiral{3353};

bool IsFlat(const stBlendPassPoint& p) { return 1 - p.normal.z < 1e-8; }

// From the higher of a and b (a on equal heights) towards the other, in plan, of unit length; no
// length when the two stand one above the other.
CBiVector Downhill(const stBlendPassPoint& a, const stBlendPassPoint& b) {
  const stBlendPassPoint& H = b.partPoint.z > a.partPoint.z ? b : a;
  const stBlendPassPoint& L = &H == &a ? b : a;
  const double dx = L.partPoint.x - H.partPoint.x, dy = L.partPoint.y - H.partPoint.y, l = std::hypot(dx, dy);
  return l > 0 ? CBiVector(dx / l, dy / l, 0) : CBiVector(0, 0, 0);
}

const stBlendPassPoint& Highest(const BlendPass& p) {
  auto best = p.begin();
  for (auto it = p.begin(); it != p.end(); ++it)
    if (it->partPoint.z > best->partPoint.z) best = it;
  return *best;
}

// c lies to the left of the direction from the pass's first point to its second (its third when
// the second coincides with the first); false, with found clear, when there is no such point.
bool LeftOfPass(const BlendPass& first, const stBlendPassPoint& c, bool* found) {
  *found = false;
  if (first.size() < 2) return false;
  const double tol = UnitTolerance() * ModellerToFactor();
  auto it = first.begin();
  const CBiPoint a = it->partPoint;
  ++it;
  const auto same = [&](const CBiPoint& q) {
    return std::fabs(q.x - a.x) <= tol && std::fabs(q.y - a.y) <= tol && std::fabs(q.z - a.z) <= tol;
  };
  if (same(it->partPoint)) {
    ++it;
    if (it == first.end()) return false;
  }
  const CBiPoint b = it->partPoint, q = c.partPoint;
  *found = true;
  return (q.y - a.y) * (b.x - a.x) - (b.y - a.y) * (q.x - a.x) > 0;
}

void ReverseEverySecond(BlendPassList& passes) {
  int32_t k = 0;
  for (BlendPass& p : passes)
    if (k++ % 2 == 1) p.reverse();
}

void ReverseEvery(BlendPassList& passes) {
  for (BlendPass& p : passes) p.reverse();
}

}  // namespace

void CBlendFaceJob::CollectChainPasses() {
  const bool crossStyle = info.get(kPassStyle) != 0;
  const bool spiral = info.get(kSpiral) != 0;
  for (const BlendFaceChain& chain : chains) {
    BlendPassList L;
    const bool closed = IsChainClosed(*this, chain);
    if (crossStyle || (closed && spiral)) {
      for (const auto& face : chain) {
        if (L.empty()) L = face->passes;
        else L.splice(L.end(), face->passes);
      }
    } else {
      bool first = true;
      for (const auto& face : chain) {
        if (first) {
          L = face->passes;
          first = false;
          continue;
        }
        // Pass i of the face continues pass i of the chain; passes beyond the shorter count are
        // left where they are.
        auto to = L.begin();
        auto from = face->passes.begin();
        for (; to != L.end() && from != face->passes.end(); ++to, ++from) to->splice(to->end(), *from);
      }
      if (closed) {
        for (BlendPass& p : L) {
          if (p.empty()) continue;
          p.back().surfacePoint = p.front().surfacePoint;
          p.back().normal = p.front().normal;
        }
      }
    }
    if (!L.empty()) chainPasses.push_back(std::move(L));
  }
}

void CBlendFaceJob::RescalePass(BlendPass& pass, double factor) const {
  for (stBlendPassPoint& p : pass) {
    TPt3d q{p.surfacePoint.x * factor, p.surfacePoint.y * factor, p.surfacePoint.z * factor};
    auto frame = faceFrames.find(p.faceId);
    if (frame != faceFrames.end()) {
      TransformPos(q, frame->second);
      TPt3d n{p.normal.x, p.normal.y, p.normal.z};
      TransformNorm(n, frame->second);
      p.normal = CBiUnitVector(n.x, n.y, n.z);
    }
    p.partPoint = CBiPoint(q);
  }
}

void CBlendFaceJob::RescalePasses(double factor) {
  for (BlendPassList& list : chainPasses)
    for (BlendPass& pass : list) RescalePass(pass, factor);
}

void CBlendFaceJob::CleanNormals() {
  for (BlendPassList& list : chainPasses)
    for (BlendPass& pass : list)
      for (stBlendPassPoint& p : pass)
        if (p.normal.z < 0 && p.normal.z > -1e-8) p.normal.z = 0;
}

void CBlendFaceJob::HandOverFlatPasses() {
  if (!(toolRadius - cornerRadius > 0)) return;
  for (BlendPassList& list : chainPasses) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      int32_t flat = 0;
      for (const stBlendPassPoint& p : *it) flat += IsFlat(p) ? 1 : 0;
      if (flat == 0) continue;
      if (flat == int32_t(it->size())) {
        auto next = std::next(it);
        const BlendPass neighbour = next != list.end() ? *next : it != list.begin() ? *std::prev(it) : *it;
        SetFlatPassDirections(neighbour, *it);
      } else {
        SetFlatPassDirections(BlendPass(), *it);
      }
    }
  }
}

void CBlendFaceJob::OrderPasses() {
  const bool crossStyle = info.get(kPassStyle) != 0;
  const bool spiral = info.get(kSpiral) != 0, zigzag = info.get(kZigZag) != 0;
  size_t k = 0;
  for (BlendPassList& list : chainPasses) {
    const BlendFaceChain* chain = k < chains.size() ? &chains[k] : nullptr;
    ++k;
    if (list.size() <= 1) continue;
    if (crossStyle) {
      OrderCrossPasses(list);
    } else if (!(chain && IsChainClosed(*this, *chain) && spiral && !zigzag)) {
      bool points = false, order = false;
      OrderFlowPasses(list, &points, &order);
    }
  }
}

void CBlendFaceJob::OrderFlowPasses(BlendPassList& passes, bool* reversedPoints, bool* reversedOrder) const {
  *reversedPoints = false;
  *reversedOrder = false;
  if (passes.size() < 2) return;
  const bool topDown = info.get(kTopDown) != 0;
  // F and G stay the same passes when the list turns round: std::list keeps its elements.
  BlendPass& F = passes.front();
  BlendPass& G = passes.back();
  if (!F.empty() && !G.empty()) {
    const bool gHigher = Highest(G).partPoint.z > Highest(F).partPoint.z;
    if (gHigher == topDown) {
      passes.reverse();
      *reversedOrder = true;
    }
  } else if (!topDown) {
    // An end pass without points has no height: G counts as not higher.
    passes.reverse();
    *reversedOrder = true;
  }
  if (F.size() >= 2 && G.size() >= 2) {
    bool found = false;
    bool left = LeftOfPass(F, G.front(), &found);
    if (found) {
      if (*reversedOrder) left = !left;
      const int32_t rule = info.get(kSideRule);
      if ((rule == 0 && left) || (rule == 1 && !left)) {
        ReverseEvery(passes);
        *reversedPoints = true;
      }
    }
  }
  if (info.get(kZigZag) != 0) ReverseEverySecond(passes);
}

void CBlendFaceJob::OrderCrossPasses(BlendPassList& passes) const {
  if (passes.size() < 2) return;
  const bool topDown = info.get(kTopDown) != 0;
  const BlendPass& P1 = passes.front();
  if (!P1.empty() && (P1.front().partPoint.z < P1.back().partPoint.z) == topDown) ReverseEvery(passes);
  if (P1.size() > 1) {
    const BlendPass& second = *std::next(passes.begin());
    if (!second.empty()) {
      bool found = false;
      const bool left = LeftOfPass(P1, second.front(), &found);
      const int32_t rule = info.get(kSideRule);
      if (found && ((rule == 0 && left) || (rule == 1 && !left))) passes.reverse();
    }
  }
  if (info.get(kZigZag) != 0) ReverseEverySecond(passes);
}

void CBlendFaceJob::SetFlatPassDirections(const BlendPass& neighbour, BlendPass& pass) const {
  if (pass.empty()) return;
  if (neighbour.empty()) {
    int32_t flat = 0;
    for (const stBlendPassPoint& p : pass) flat += IsFlat(p) ? 1 : 0;
    if (flat == 1) {
      stBlendPassPoint& first = pass.front();
      stBlendPassPoint& last = pass.back();
      if (IsFlat(first)) {
        first.normal = CBiVector(0, 0, 1);
        first.auxDirection = Downhill(first, last);
      } else if (IsFlat(last)) {
        last.normal = CBiVector(0, 0, 1);
        last.auxDirection = Downhill(last, first);
      }
      return;
    }
    for (stBlendPassPoint& p : pass)
      if (IsFlat(p)) p.normal = MeanNormalNear(p.bodyId, p.faceId, p.trimId, p.evalFlag, p.u, p.v);
    return;
  }

  // The runs of the pass on one face each, paired with the neighbour's points on the face of the
  // run's last point, taken in order along the neighbour.
  BlendFlowView view(pass);
  FaceRunReader reader;
  reader.chain = &view.chains.front();
  BlendPass A, B;
  auto from = neighbour.begin();
  bool usedUp = false;
  while (!reader.done && !usedUp) {
    FlowChain flowRun;
    reader.NextRun(flowRun);
    if (flowRun.empty()) break;
    BlendPass R;
    for (const FlowPoint& f : flowRun) {
      R.push_back(*view.Source(0, f));
      R.back().reEvaluate = 1;
    }
    std::vector<double> fractions;
    FlowLineProportions(*this, R, fractions);
    int32_t k = int32_t(fractions.size());
    const CBiId face = R.back().faceId;
    auto at = from;
    while (at != neighbour.end() && at->faceId != face) ++at;
    BlendPass partners;
    auto end = at;
    while (end != neighbour.end() && end->faceId == face) partners.push_back(*end++);
    if (at != neighbour.end()) {
      from = end;
      usedUp = end == neighbour.end();
    }
    if (partners.empty()) continue;
    if (k == 0) {
      while (R.size() < partners.size()) R.push_back(R.front());
      k = int32_t(partners.size()) - 1;
    }
    BlendPass divided;
    DivideFlowLine(FlowDivision(k, &fractions, &partners), divided, false);
    A.splice(A.end(), R);
    B.splice(B.end(), divided);
  }
  // A pass none of whose runs found partner points keeps its points.
  if (A.empty()) return;
  int32_t markedA = 0, markedB = 0;
  for (const stBlendPassPoint& p : A) markedA += p.reEvaluate ? 1 : 0;
  for (const stBlendPassPoint& p : B) markedB += p.reEvaluate ? 1 : 0;
  if (markedA != markedB) return;
  BlendPassList pairs;
  TransposePasses(BlendPassList{A, B}, pairs);
  for (BlendPass& pair : pairs) RescalePass(pair, ModellerFromFactor());
  if (A.size() != pairs.size()) return;
  auto pair = pairs.begin();
  for (stBlendPassPoint& a : A) {
    a.normal = CBiVector(0, 0, 1);
    if (pair->size() >= 2) a.auxDirection = Downhill(pair->front(), *std::next(pair->begin()));
    ++pair;
  }
  pass.swap(A);
}
