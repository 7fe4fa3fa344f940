#pragma once
// The job of one blend-face surfacing run of an operation: the operation's info record and the
// lengths derived from it and its tool, the selected faces with their bodies, frames and blend
// data, the face objects, the chains of adjacent faces and the passes per chain. The run makes
// one on its stack and runs its steps in order.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "document/op_info.h"
#include "platform/vecmat.h"
#include "toolpaths/surfacepasses/blend_face.h"

// Face ids ordered by their 64-bit values as unsigned numbers.
struct BlendIdLess {
  bool operator()(CBiId a, CBiId b) const { return uint64_t(a) < uint64_t(b); }
};

class CBlendFaceJob {
 public:
  explicit CBlendFaceJob(int16_t op);
  CBlendFaceJob() = default;  // no operation: every length 0, every container empty
  ~CBlendFaceJob() = default;

  // Fills the blend data of every open face; false (nothing to use) when there is none or one
  // face is no blend, which also empties the blend faces.
  bool CheckBlendFaces();
  bool AreNeighbours(CBiId a, CBiId b) const;
  CBiVector MeanNormalNear(CBiId body, CBiId face, int32_t trimId, uint8_t evalFlag, double u, double v) const;
  // The stages that turn the faces' passes into one ordered pass list per chain, in the order
  // the run calls them (blend_collect.cpp).
  void CollectChainPasses();
  // Part points from the surface points times the factor, into the operation frame of their face
  // with the normals; a point of a face without a frame keeps its normal.
  void RescalePasses(double factor);
  void RescalePass(BlendPass& pass, double factor) const;
  void CleanNormals();
  void HandOverFlatPasses();
  void OrderPasses();
  void OrderFlowPasses(BlendPassList& passes, bool* reversedPoints, bool* reversedOrder) const;
  void OrderCrossPasses(BlendPassList& passes) const;
  // Gives the flat points of the pass (normal vertical) a vertical normal and a horizontal
  // direction of their own, from the pass's ends (neighbour empty) or from the points of the
  // adjacent pass (an all-flat pass).
  void SetFlatPassDirections(const BlendPass& neighbour, BlendPass& pass) const;

  // Empties the open faces into chains of faces meeting along smooth edges, each shared edge
  // stored on both faces as their co-edges.
  void BuildChains();
  // A closed chain's first face gets its start co-edge and its last face its end co-edge.
  void LinkChainEnds(BlendFaceChain& chain);
  // Adds the unselected faces that touch a chain along a smooth edge.
  void CollectSmoothNeighbours(std::set<UBiEntity>& faces) const;
  // Every classified face of the chains is replaced by the class of its kind, which takes its
  // trim data over.
  void SpecialiseFaces();
  CBiFace OpenFace(CBiId face) const;

  // The smallest open face id; only while there is one.
  CBiId FirstOpenFace() const { return *openFaces.begin(); }

  int16_t op = 0;
  trOpInfo info{};
  double tolerance = 0;       // modeller units
  double stepover = 0;        // modeller units
  double toolRadius = 0;      // part units
  double cornerRadius = 0;    // part units
  double effCornerRadius = 0; // part units: the corner radius plus the drive allowance when above 1e-6
  std::set<CBiId, BlendIdLess> openFaces;
  std::map<CBiId, CBiId, BlendIdLess> faceBodies;
  std::map<CBiId, trMatrix, BlendIdLess> faceFrames;
  std::map<CBiId, stBlendInfo, BlendIdLess> blendData;
  std::map<CBiId, boost::shared_ptr<CBlendFace>, BlendIdLess> blendFaces;
  std::vector<BlendFaceChain> chains;
  std::vector<BlendPassList> chainPasses;
};

// The corner radius plus the allowance when that sum is above 1e-6, else the corner radius.
double EffectiveCornerRadius(double cornerRadius, double allowance);

// Reverses the chain's order; each face's direction code turns 0 <-> 1 and 2 <-> 3 and its
// start and end co-edges change places.
void ReverseChain(CBlendFaceJob& job, BlendFaceChain& chain);
// Two or more faces: the first has a start co-edge and the last an end co-edge; one face: a
// ring bounded by two closed edges.
bool IsChainClosed(const CBlendFaceJob& job, const BlendFaceChain& chain);
// The first and last passes are closed loops and end on one face or on two neighbours.
bool ChainPassesClosed(const CBlendFaceJob& job, const BlendPassList& passes);
