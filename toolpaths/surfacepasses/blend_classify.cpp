/*
 * Works out the layout of each blend face and replaces a face of a recognised layout by an object
 * of the matching class. Control runs from SpecialiseFaces into ClassifyBlendFace, which treats UV
 * boxes apart and takes other outlines through side marking, rotation and edge merging. The steps
 * share face.outline: each reads the edge order and side marks left by the one before, so their
 * order matters. Direction codes 0 and 1 stand for v rising and falling from the start co-edge to
 * the end co-edge, 2 and 3 for the same in u.
 */
#include "toolpaths/surfacepasses/blend_classify.h"

#include <algorithm>

#include "geometry/plane_geom.h"
#include "toolpaths/surfacepasses/blend_job.h"

namespace {

void RotateToFront(std::vector<stBlendEdge>& e, size_t i) { std::rotate(e.begin(), e.begin() + long(i), e.end()); }

int FirstOfSide(const std::vector<stBlendEdge>& e, int32_t side) {
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i].side == side) return int(i);
  return -1;
}

// fromStart selects the sense of the comparison: read from the start co-edge, the codes of
// the end-co-edge reading swap within their family.
void KindFromSide(CBlendFace& face, bool fromStart) {
  auto& e = face.outline.edges;
  const size_t n = e.size();
  // XOR with 1 turns the sense within a pair of codes. If v rises from edge 0 to edge 2, the end
  // reading gives 1 and the start reading 1 ^ 1 = 0.
  const int32_t flip = fromStart ? 1 : 0;
  if (n == 4) {
    const bool vRises = e[2].vValue > e[0].vValue, uRises = e[2].uValue > e[0].uValue;
    // Edge 0 must already lie on the co-edge being read. The pair 0 and 2 is tested before 1 and
    // 3, so an outline with both pairs iso becomes a cross face; with neither pair, kind and
    // direction stay as they were.
    if (e[0].edgeKind == kBlendEdgeIsoV && e[2].edgeKind == kBlendEdgeIsoV) {
      face.outline.faceKind = kFaceIsoCross, face.direction = (vRises ? 1 : 0) ^ flip;
    } else if (e[0].edgeKind == kBlendEdgeIsoU && e[2].edgeKind == kBlendEdgeIsoU) {
      face.outline.faceKind = kFaceIsoCross, face.direction = (uRises ? 3 : 2) ^ flip;
    } else if (e[1].edgeKind == kBlendEdgeIsoU && e[3].edgeKind == kBlendEdgeIsoU) {
      face.outline.faceKind = kFaceIsoFlow, face.direction = (vRises ? 1 : 0) ^ flip;
    } else if (e[1].edgeKind == kBlendEdgeIsoV && e[3].edgeKind == kBlendEdgeIsoV) {
      face.outline.faceKind = kFaceIsoFlow, face.direction = (uRises ? 3 : 2) ^ flip;
    }
    return;
  }
  if (n < 4) return;
  const bool vOf1 = e[0].edgeKind == kBlendEdgeIsoV && e[1].edgeKind == kBlendEdgeIsoU &&
                    e[n - 1].edgeKind == kBlendEdgeIsoU;
  const bool uOf1 = e[0].edgeKind == kBlendEdgeIsoU && e[1].edgeKind == kBlendEdgeIsoV &&
                    e[n - 1].edgeKind == kBlendEdgeIsoV;
  if (!vOf1 && !uOf1) return;
  if (e[1].uvPoints.empty()) return;
  const stUV a = e[1].uvPoints.front(), b = e[1].uvPoints.back();
  if (vOf1)
    face.direction = fromStart ? (b.v > a.v ? 0 : 1) : (a.v > b.v ? 0 : 1);
  else
    face.direction = fromStart ? (b.u > a.u ? 2 : 3) : (a.u > b.u ? 2 : 3);
  // Edges 2 to n - 2 become one edge opposite edge 0: with n = 6, edges 2, 3 and 4 are joined and
  // edge 5 stays last.
  std::vector<stBlendEdge> four{e[0], e[1]};
  stBlendEdge middle;
  if (MergeEdges(std::vector<stBlendEdge>(e.begin() + 2, e.end() - 1), middle)) four.push_back(middle);
  four.push_back(e[n - 1]);
  e.swap(four);
  face.outline.faceKind = kFaceIsoFlow;
}

}  // namespace

void MarkEdgeSides(CBlendFace& face) {
  // At a quarter of the shortest chord or less, the two ends of an edge cannot both match the same
  // co-edge end.
  const double d = std::min(UnitTolerance(), 0.25 * face.ShortestEdgeChord());
  for (stBlendEdge& e : face.outline.edges) {
    const stSegment s{e.startPoint, e.endPoint};
    if (face.startCoEdge && SegmentsMatch(face, s, {face.startCoEdge->start, face.startCoEdge->end}, d))
      e.side = kBlendSideStart;
    else if (face.endCoEdge && SegmentsMatch(face, s, {face.endCoEdge->start, face.endCoEdge->end}, d))
      e.side = kBlendSideEnd;
  }
}

void KindFromEndSide(CBlendFace& face) { KindFromSide(face, false); }
void KindFromStartSide(CBlendFace& face) { KindFromSide(face, true); }

void MergeFreeEdgeRuns(CBlendFace& face) {
  std::vector<stBlendEdge> out, run;
  auto close = [&] {
    stBlendEdge merged;
    if (!run.empty() && MergeEdges(run, merged)) out.push_back(merged);
    run.clear();
  };
  for (const stBlendEdge& e : face.outline.edges) {
    if (e.side == kBlendSideNone) {
      run.push_back(e);
      continue;
    }
    // ChooseBlendFaceKind has put a start edge first, so start, free, free, end, free becomes
    // start, merged, end, free.
    if (e.side == kBlendSideEnd) close();
    out.push_back(e);
  }
  close();
  face.outline.edges.swap(out);
  if (face.outline.edges.size() == 4) KindFromStartSide(face);
}

void ChooseBlendFaceKind(CBlendFace& face) {
  auto& e = face.outline.edges;
  const int start = FirstOfSide(e, kBlendSideStart);
  if (start < 0) {
    const int end = FirstOfSide(e, kBlendSideEnd);
    if (end < 0) return;
    RotateToFront(e, size_t(end));
    KindFromEndSide(face);
    return;
  }
  RotateToFront(e, size_t(start));
  if (FirstOfSide(e, kBlendSideEnd) >= 0)
    MergeFreeEdgeRuns(face);
  else
    KindFromStartSide(face);
}

void ClassifyBlendFace(CBlendFace& face) {
  if (!face.IsUVBox()) {
    MarkEdgeSides(face);
    ChooseBlendFaceKind(face);
    return;
  }
  face.SetUVBoxDirection();
  MarkEdgeSides(face);
  // SetUVBoxDirection writes only 0 to 3, so a 4 here was set earlier and could not be settled,
  // for instance because the edge opposite the start edge misses the end co-edge. Rotating earlier
  // would break the box order that call indexes by.
  if (face.direction == 4) {
    const int start = FirstOfSide(face.outline.edges, kBlendSideStart);
    if (start >= 0) RotateToFront(face.outline.edges, size_t(start));
  }
}

void CBlendFaceJob::SpecialiseFaces() {
  for (BlendFaceChain& chain : chains)
    for (boost::shared_ptr<CBlendFace>& slot : chain) {
      // Keeps the old face alive after the slot is overwritten, until its fields are copied.
      const boost::shared_ptr<CBlendFace> old = slot;
      ClassifyBlendFace(*old);
      boost::shared_ptr<CBlendFace> made;
      const stBlendFaceOutline o = old->GetOutline();
      switch (o.faceKind) {
        case kFaceUVBox:
          made.reset(new CUVBoxBlendFace(old->faceId, old->bodyId, old->direction, old->blend, o));
          break;
        case kFaceIsoFlow:
          made.reset(new CISOUVFLOWBlendFace(old->faceId, old->bodyId, old->direction, old->blend, o));
          break;
        case kFaceIsoCross:
          made.reset(new CISOUVCROSSBlendFace(old->faceId, old->bodyId, old->direction, old->blend, o));
          break;
        default:
          continue;
      }
      made->umin = old->umin, made->vmin = old->vmin, made->umax = old->umax, made->vmax = old->vmax;
      made->trimId = old->trimId;
      made->evalFlag = old->evalFlag;
      made->startCoEdge = old->startCoEdge;
      made->endCoEdge = old->endCoEdge;
      // Both carry the trim data id; only the face that builds the passes releases it.
      made->ownsTrim = old->ownsTrim;
      // The old face is destroyed once its last pointer goes; still owning, it would delete the
      // trim data the new face uses.
      old->ownsTrim = false;
      slot = made;
    }
}
