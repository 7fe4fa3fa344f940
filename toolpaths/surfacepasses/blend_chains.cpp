// Chains of blend faces: faces that meet along smooth edges, in order, with the shared edges
// stored on both faces as co-edges, and the tests the pass output makes on them.
#include <cmath>

#include "geometry/plane_geom.h"
#include "toolpaths/surfacepasses/blend_job.h"

namespace {

// Neighbours whose normals differ by more than this along their edge are machined apart.
constexpr double kSmoothAngle = 0.04363323129985824;  // 2.5 degrees

// The test for two faces also lets callers use face_n(0) and face_n(1) without checking that they
// exist.
bool JoinsSmoothly(const CBiEdge& e) { return e.n_faces() == 2 && e.is_smooth(kSmoothAngle); }

// Compares axis by axis, not by distance: with d = 0.1, points 0.09 apart on each axis agree
// though they lie about 0.156 from each other.
bool Agree(const CBiPoint& a, const CBiPoint& b, double d) {
  return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d && std::fabs(a.z - b.z) <= d;
}

boost::shared_ptr<stFlowCoEdge> CoEdge(const CBiPoint& a, const CBiPoint& b) {
  return boost::shared_ptr<stFlowCoEdge>(new stFlowCoEdge{a, b});
}

}  // namespace

CBiFace CBlendFaceJob::OpenFace(CBiId face) const {
  auto body = faceBodies.find(face);
  return CBiFace(body == faceBodies.end() ? CBiId{0} : body->second, face);
}

// Uses openFaces as its work list and empties it: a face is erased as soon as it seeds or joins a
// chain, so it lands in one chain only.
void CBlendFaceJob::BuildChains() {
  if (openFaces.empty()) return;
  // Erases the first entry, so it may be called only while openFaces has one; both calls come
  // after that check.
  auto takeSeed = [&] {
    const CBiId id = FirstOpenFace();
    openFaces.erase(openFaces.begin());
    return id;
  };
  CBiId seed = takeSeed();
  // The loop below runs only while faces are open, so a seed that was the last one has to be
  // stored here or it would be lost. The same holds for a last seed taken at the loop's end.
  if (openFaces.empty()) {
    chains.push_back({blendFaces[seed]});
    return;
  }
  while (!openFaces.empty()) {
    BlendFaceChain chain{blendFaces[seed]};
    CBiId current = seed;
    bool reversed = false;
    // Grows the chain at its back until no open neighbour is left, then turns it once and grows
    // from the other end. For faces 1-2-3 in a row with seed 2, it may go 2, 3, turn to 3, 2 and
    // finish as 3, 2, 1.
    while (!openFaces.empty()) {
      const CBiFace f = OpenFace(current);
      CBiEdge shared;
      int sharedIndex = -1;
      CBiId neighbour{0};
      for (int i = 0; i < f.n_edges() && sharedIndex < 0; ++i) {
        const CBiEdge e = f.edge_n(i);
        if (!JoinsSmoothly(e)) continue;
        // The current face has already left openFaces, so only the face across the edge can match,
        // whichever of the two places it holds.
        for (int k = 0; k < 2; ++k) {
          const CBiId other = e.face_n(k).id();
          if (openFaces.count(other)) {
            shared = e, sharedIndex = i, neighbour = other;
            break;
          }
        }
      }
      if (sharedIndex >= 0) {
        const boost::shared_ptr<CBlendFace>& next = blendFaces[neighbour];
        // Faces that share an edge without two vertices are still chained, but this step gives
        // them no co-edge.
        if (shared.n_vertices() == 2) {
          const CBiPoint P = shared.vertex_n(0).vertex(), Q = shared.vertex_n(1).vertex();
          // Each face stores the edge in its own direction, so the two co-edges have the same ends
          // swapped: P to Q on one face is Q to P on the next.
          const bool along = f.fin_edge_same_dir(sharedIndex) != 0;
          chain.back()->endCoEdge = along ? CoEdge(P, Q) : CoEdge(Q, P);
          next->startCoEdge = along ? CoEdge(Q, P) : CoEdge(P, Q);
        }
        chain.push_back(next);
        openFaces.erase(neighbour);
        current = neighbour;
        continue;
      }
      if (reversed) break;
      reversed = true;
      // Read before the turn, because the old first face is the one to grow from afterwards.
      current = chain.front()->faceId;
      ReverseChain(*this, chain);
    }
    LinkChainEnds(chain);
    chains.push_back(chain);
    if (!openFaces.empty()) {
      seed = takeSeed();
      if (openFaces.empty()) chains.push_back({blendFaces[seed]});
    }
  }
}

// Closes a ring: a smooth edge between the last and the first face fills the two outer co-edges,
// which BuildChains leaves open while walking. Without such an edge they stay as they are; if
// several qualify, the last one in edge order stands.
void CBlendFaceJob::LinkChainEnds(BlendFaceChain& chain) {
  if (chain.empty() || chain.front() == chain.back()) return;
  CBlendFace& first = *chain.front();
  CBlendFace& last = *chain.back();
  const CBiFace f = first.Face();
  for (int i = 0; i < f.n_edges(); ++i) {
    const CBiEdge e = f.edge_n(i);
    if (!JoinsSmoothly(e)) continue;
    if (e.face_n(0).id() != last.faceId && e.face_n(1).id() != last.faceId) continue;
    // A closed edge has no ends to give a co-edge.
    if (e.n_vertices() != 2) continue;
    const CBiPoint P = e.vertex_n(0).vertex(), Q = e.vertex_n(1).vertex();
    // The edge the chain already runs over inside; a first face without an end co-edge has none.
    if (first.endCoEdge &&
        SegmentsMatch(*this, {P, Q}, {first.endCoEdge->start, first.endCoEdge->end}, UnitTolerance()))
      continue;
    const bool along = f.fin_edge_same_dir(i) != 0;
    first.startCoEdge = along ? CoEdge(P, Q) : CoEdge(Q, P);
    last.endCoEdge = along ? CoEdge(Q, P) : CoEdge(P, Q);
  }
}

// Judges by the first and last passes alone; those between are not looked at. Ends that coincide
// are not enough: the faces under the last pass's two ends must also pass AreNeighbours, and if
// they differ, a known face at its front needs both co-edges.
bool ChainPassesClosed(const CBlendFaceJob& job, const BlendPassList& passes) {
  if (passes.empty()) return false;
  const double d = UnitTolerance();
  auto closed = [&](const BlendPass& p) {
    return !p.empty() && Agree(p.front().surfacePoint, p.back().surfacePoint, d);
  };
  if (!closed(passes.front()) || !closed(passes.back())) return false;
  const CBiId a = passes.back().front().faceId, b = passes.back().back().faceId;
  if (a != b) {
    auto face = job.blendFaces.find(a);
    if (face != job.blendFaces.end() && face->second && (!face->second->startCoEdge || !face->second->endCoEdge))
      return false;
  }
  return job.AreNeighbours(a, b);
}

// Adds to the set without clearing it; an edge seen from both of its faces adds nothing twice.
void CBlendFaceJob::CollectSmoothNeighbours(std::set<UBiEntity>& faces) const {
  for (const BlendFaceChain& chain : chains)
    for (const auto& face : chain) {
      const CBiFace f = face->Face();
      for (int i = 0; i < f.n_edges(); ++i) {
        const CBiEdge e = f.edge_n(i);
        if (!JoinsSmoothly(e)) continue;
        const CBiFace f0 = e.face_n(0);
        // Takes the unselected face of the edge, whichever place it holds. Two selected faces add
        // nothing; of two unselected ones, face_n(0) goes in.
        if (f0.selected()) {
          const CBiFace f1 = e.face_n(1);
          if (!f1.selected()) faces.insert(f1.entity());
        } else {
          faces.insert(f0.entity());
        }
      }
    }
}
