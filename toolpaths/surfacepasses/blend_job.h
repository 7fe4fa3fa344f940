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

class CPath;
class PathBuffer;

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

  // ---- Pass building, spirals, output and the run --------------------------------------------
  // Every face of every chain builds its passes, face after face, each handed what the face
  // before left (blend_chain_passes.cpp).
  void MakeChainPasses();
  // The largest pass count any face of the chain needs (INT32_MIN for an empty chain).
  int32_t ChainPassCount(const BlendFaceChain& chain) const;
  // Halves the steps of the face's passes, the new points at the mean (u, v) taken onto the face,
  // until the tool's tip at the middle of every step lies within the tolerance of the straight
  // move between the tips at its ends.
  void RefineFacePasses(CBlendFace& face) const;
  // The same for one pass, its new points taken onto the face of the step's ends (both on one
  // face) and, with partPoints, given their part points.
  void RefinePass(BlendPass& pass, bool partPoints) const;
  // Every pass divided into n intervals of equal length, the new points taken onto their faces.
  void ResampleChainPasses(int32_t n, BlendPassList& passes) const;
  // The rings of every closed chain become one spiral pass; every other list keeps its place.
  void MakeSpiralPasses();
  // The tool's tip that puts the cutter's corner on the point (part units).
  TPt3d ToolTip(const stBlendPassPoint& point) const;
  // LINE XYZIJK moves through the tool tips of the pass, normals as their axis vectors.
  void WritePass(const BlendPass& pass, PathBuffer& buffer) const;
  void LinkPasses(const stBlendPassPoint& from, const stBlendPassPoint& to, bool closed, CPath& path) const;
  void AppendLiftLink(const TPt3d& from, const TPt3d& to, CPath& path) const;
  // The link from the end of one pass to the start of the next: over their face when both lie
  // on one face of the job, else a straight LINE between their tool tips.
  void SurfaceLink(const stBlendPassPoint& from, const stBlendPassPoint& to, CPath& path) const;
  // One operation's path per pass list (the job's operation first, then operations made from
  // its process). 0 with written false when there is no pass list; the projection's status when
  // it failed (nothing of that list stored, later lists not written).
  int16_t WritePasses(bool* written);
  // The blend-face road: true when it wrote the toolpath. withoutPasses gets the faces left
  // without a pass; status a failure that ends the whole run (0 when the road only declined).
  bool Run(std::map<CBiId, CBiId, BlendIdLess>& withoutPasses, int16_t* status);
  void CollectFaces();
  void MakeBlendFaces();
  void BuildFaces();
  void CollectFacesWithoutPasses(std::map<CBiId, CBiId, BlendIdLess>& out) const;
  std::vector<int16_t> addedOps;  // operations WritePasses made for the further pass lists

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

// One face's passes: by count (mode 0, the carry seeds them and then holds each pass's last
// point) or by step (mode 1, turned towards the carry, which then holds the face's last pass).
// A round's tolerance shrinks by B / (B + r).
void BuildFacePasses(CBlendFace& face, int32_t mode, double tolerance, double toolRadius, double step, int32_t count,
                     BlendPass& carry);

// The toolpath of an operation of surface kind 3: the blend-face road, or the point-grid road
// when that declines or leaves a face without passes. 0; -5265 (the caller removes the path);
// any other negative code is reported by the caller, who deletes the operation.
int16_t MakeBlendFaceToolpath(int16_t op);

// The projection the pass output calls; tests put another in its place (null: ProjectBlendPasses).
using BlendProjectFn = int16_t (*)(CPath& passes, const trOpInfo& info, int16_t opNumber,
                                   const std::set<uint32_t>& neighbourFaces, bool (*stopPoll)(),
                                   void (*progressPush)(double), void (*progressPop)());
void SetBlendPassProjection(BlendProjectFn fn);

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
