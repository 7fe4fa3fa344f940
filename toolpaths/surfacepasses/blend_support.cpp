#include "toolpaths/surfacepasses/blend_support.h"

#include "pathdata/elements/feature.h"
#include "pathdata/intervals/interval_lists.h"
#include "platform/vecmat.h"
#include "toolpaths/surfacepasses/flow_lines.h"

namespace {

// The tag that marks a flow point no reader has written.
constexpr int32_t kNoSource = -1;

FlowChain ChainOf(const BlendPass& pass, std::vector<const stBlendPassPoint*>& points) {
  FlowChain c;
  int32_t index = 0;
  for (const stBlendPassPoint& p : pass) {
    FlowPoint f;
    f.position[0] = p.surfacePoint.x, f.position[1] = p.surfacePoint.y, f.position[2] = p.surfacePoint.z;
    f.u = p.u, f.v = p.v;
    f.face = uint64_t(p.faceId);
    f.tag = index++;
    f.flag = p.evalFlag;
    f.corner = p.reEvaluate;
    c.push_back(f);
    points.push_back(&p);
  }
  return c;
}

std::vector<double> LengthsOf(const BlendPassList* passes) {
  std::vector<double> out;
  if (passes)
    for (const BlendPass& p : *passes) out.push_back(BlendPassLength(p));
  return out;
}

const BlendPassList& NoPasses() {
  static const BlendPassList none;
  return none;
}

}  // namespace

BlendFlowView::BlendFlowView(const BlendPassList& passes) {
  for (const BlendPass& p : passes) {
    points.emplace_back();
    chains.push_back(ChainOf(p, points.back()));
  }
}

BlendFlowView::BlendFlowView(const BlendPass& pass) {
  points.emplace_back();
  chains.push_back(ChainOf(pass, points.back()));
}

const stBlendPassPoint* BlendFlowView::Source(int32_t c, const FlowPoint& p) const {
  if (c < 0 || size_t(c) >= points.size() || p.tag < 0 || size_t(p.tag) >= points[size_t(c)].size()) return nullptr;
  return points[size_t(c)][size_t(p.tag)];
}

DivisionCursor::DivisionCursor(const BlendPassList* lines)
    : lines_(lines), view_(lines ? *lines : NoPasses()), stepper_(&view_.chains) {}

bool DivisionCursor::Next(stBlendPassPoint* out, bool* endOfRow) {
  *endOfRow = false;
  if (stepper_.count <= 0) return false;
  const int32_t line = stepper_.current;
  FlowPoint f;
  f.tag = kNoSource;
  bool last = false;
  stepper_.NextCorner(&f, &last);
  const stBlendPassPoint* src = view_.Source(line, f);
  if (src) {
    *out = *src;
    *endOfRow = last;
    return true;
  }
  // The reader stays on a line that has no marked point left; the cursor moves on by itself so
  // that a family whose lines hold different numbers of points is still walked to its end.
  *endOfRow = line == stepper_.count - 1;
  stepper_.current = *endOfRow ? 0 : line + 1;
  return false;
}

SpiralWalker::SpiralWalker(const BlendPassList* crossPasses, const BlendPassList* rings)
    : crossPasses_(crossPasses), rings_(rings), lengths_(LengthsOf(crossPasses)),
      view_(rings ? *rings : NoPasses()), walker_(&view_.chains, lengths_.data()) {}

bool SpiralWalker::Next(stBlendPassPoint* out) {
  if (walker_.count <= 0) return false;
  const int32_t ring = walker_.current;
  // A sweep beyond the cross passes has no length to place a middle point by: it takes the end
  // of the ring's segment rather than a length read past the list.
  walker_.sweepLengths = size_t(walker_.sweep) < lengths_.size() ? lengths_.data() : nullptr;
  FlowPoint f;
  f.tag = kNoSource;
  walker_.NextPoint(&f);
  const stBlendPassPoint* src = view_.Source(ring, f);
  if (!src) return false;
  if (ring == 0 || ring == walker_.count - 1) {
    *out = *src;
  } else {
    out->u = f.u, out->v = f.v;
    out->faceId = src->faceId, out->bodyId = src->bodyId;
    out->trimId = src->trimId, out->evalFlag = src->evalFlag;
  }
  if (ring == 0) point_ = *src;
  return true;
}

bool IsOneSurfsStartMarker(const CFeature& f) { return f.type == kFeatCTool && f.u.ctool.code == OneSurfsStartCT; }

bool HeightLess(const TPt3d& a, const TPt3d& b) { return a.z < b.z; }

BoxList& AddBox(BoxList& list, const CBox3d& box) {
  list.MergeBox(box);
  return list;
}
