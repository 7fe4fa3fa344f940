#pragma once
// Blend faces of a solid held for machining along their own parameter lines: each face's blend
// radius and type, its outline in the parameter plane (boundary points and boundary edges by
// kind), the modeller's trim data for it, the smooth co-edges it shares with its neighbours in
// a chain, and the passes built over it. Geometry is in modeller units (metres) except a pass
// point's part point. One run of the blend-face surfacing is active at a time.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <list>
#include <vector>

#include "solids/bi/body_interface.h"

struct stUV {
  double u = 0, v = 0;
};

// What CBiFace::IsBlend reports: kBiBlendRound (2) scales tolerances by R / (R + r).
struct stBlendInfo {
  double radius = 0;
  int32_t type = 0;
};

struct stBlendEdgePoint {
  double u = 0, v = 0;
  CBiPoint point;  // the face at (u, v)
};

enum : int32_t { kBlendEdgeIsoU = 0, kBlendEdgeIsoV = 1, kBlendEdgeOther = 2 };
enum : int32_t { kBlendSideStart = 0, kBlendSideEnd = 1, kBlendSideNone = 2 };

struct stBlendEdge {
  std::list<stUV> uvPoints;                // the edge in the parameter plane, in its direction
  std::list<stBlendEdgePoint> samples;
  CBiPoint startPoint, endPoint;           // its 3-D ends in its direction
  int32_t edgeKind = kBlendEdgeOther;
  double uValue = 0;                       // u of the first parameter point
  double vValue = 0;                       // v of the last parameter point
  int32_t side = kBlendSideNone;           // on the start co-edge, the end co-edge, neither
};

// Face kinds: the class that takes the face's passes.
enum : int32_t { kFaceUVBox = 0, kFaceIsoFlow = 1, kFaceIsoCross = 2, kFaceGeneral = 3, kFaceKindUnset = -1 };

struct stBlendFaceOutline {
  int32_t faceKind = kFaceKindUnset;
  std::list<stUV> boundary;  // loop after loop
  std::vector<stBlendEdge> edges;
};

// The smooth edge two consecutive faces of a chain share, as one of them runs along it.
struct stFlowCoEdge {
  CBiPoint start, end;
};

struct stBlendPassPoint {
  CBiPoint surfacePoint;  // on the face, metres
  CBiPoint partPoint;     // part units in the part's frame (zero until the toolpath steps)
  CBiVector normal;
  CBiVector auxDirection;
  double u = 0, v = 0;
  CBiId faceId{0}, bodyId{0};
  int32_t trimId = 0;
  uint8_t evalFlag = 0;
  uint8_t reEvaluate = 0;
};
using BlendPass = std::list<stBlendPassPoint>;
using BlendPassList = std::list<BlendPass>;

class CBlendFaceJob;

class CBlendFace {
 public:
  CBlendFace(CBiId face, CBiId body, int32_t direction, const stBlendInfo& info);
  CBlendFace(CBiId face, CBiId body, int32_t direction, const stBlendInfo& info,
             const stBlendFaceOutline& outline);
  // Not virtual: faces are owned by boost::shared_ptr made from the most-derived type.
  ~CBlendFace();
  CBlendFace(const CBlendFace&) = delete;
  CBlendFace& operator=(const CBlendFace&) = delete;

  // Pass building of the face's layout (the chain run builds them face after face).
  virtual void MakePassesByCount(double tolerance, double step, int32_t count, const BlendPass& seeds);
  virtual void MakePassesByStep(double tolerance, double step, const BlendPass& lastPass);

  // The trim data, boundary, edges, parameter box and face kind (0 or 3), with the tolerance and
  // the tool's corner radius in modeller units.
  void PrepareOutline(double tolerance, double cornerRadius);
  void EvalEdgePoints(const std::list<stUV>& points, std::list<stBlendEdgePoint>& samples) const;
  void CollectTrimPoints(int32_t count, const stSpCurvePoints* curves, std::list<stUV>& boundary) const;
  void EdgesFromTrimCurves(int32_t count, const stSpCurvePoints* curves, std::vector<stBlendEdge>& edges) const;
  void BoxEdges(const double bounds[4], std::vector<stBlendEdge>& edges) const;
  void TrimCurveSamples(int32_t count, const stSpCurvePoints* curves,
                        std::list<std::list<stBlendEdgePoint>>& out) const;

  // Four edges, two iso-u and two iso-v: becomes a UV box with its edges in box order.
  bool IsUVBox();
  void SetUVBoxDirection();
  double ShortestEdgeChord() const;

  // Pass operations (blend_pass_ops.cpp).
  // The face's (u, v) of a 3-D point; a parameter outside the face's box is moved to the nearer
  // of the first and last boundary crossings of its iso line.
  void PointToParams(const CBiPoint& point, double* u, double* v) const;
  // Appends count points of the iso line u = const (v = const) with the face's normal at each.
  void MakeUIsoPass(int32_t count, const CBiPoint* points, double u, const double* vValues, bool reverse,
                    BlendPass& pass) const;
  void MakeVIsoPass(int32_t count, const CBiPoint* points, double v, const double* uValues, bool reverse,
                    BlendPass& pass) const;
  // The largest length of count iso curves u = const (v = const) spread over the box (umin, vmin,
  // umax, vmax), the last one at the box's upper bound.
  double TrimmedUMaxLength(const double box[4], int32_t count) const;
  double TrimmedVMaxLength(const double box[4], int32_t count) const;
  // The run's (u, v) become equally spaced over the face about step apart, its ends kept.
  void ResampleUVRun(double step, std::vector<stUV>& run) const;
  // Passes between two boundary runs (points carrying their (u, v) in x and y), trimmed at the
  // entry and exit polylines, divided into count intervals, appended to out.
  void MakeCoEdgePasses(int32_t count, bool reevaluate, const BlendPass& runA, const BlendPass& runB,
                        const std::vector<stUV>& entry, const std::vector<stUV>& exit, BlendPassList& out) const;
  // Appends the shorter way along the face's boundary from a to b; nothing for points of two
  // faces.
  void BoundaryLink(const stBlendPassPoint& a, const stBlendPassPoint& b, BlendPass& pass) const;

  CBiId GetFaceId() const { return faceId; }
  CBiId GetBodyId() const { return bodyId; }
  boost::shared_ptr<stFlowCoEdge> GetStartCoEdge() const { return startCoEdge; }
  boost::shared_ptr<stFlowCoEdge> GetEndCoEdge() const { return endCoEdge; }
  CBiFace Face() const { return CBiFace(bodyId, faceId); }
  stBlendFaceOutline GetOutline() const { return outline; }

  // Iso-curve passes shared by the flow and cross layouts (blend_flow_passes.cpp). One pass per
  // value whose line of constant u (v) crosses the face's boundary exactly twice, from the first
  // crossing to the second.
  void MakeUIsoPasses(double tolerance, double step, const std::vector<double>& uValues, BlendPassList& out) const;
  void MakeVIsoPasses(double tolerance, double step, const std::vector<double>& vValues, BlendPassList& out) const;
  // The iso values of the passes, as many as the points of the longest of three cross curves
  // sampled across edge 0 (edge 1 with the pair (1, 3)): evenly spaced from the smaller of the
  // two edges' values to exactly the larger, reversed on request.
  void SpreadUValues(double tolerance, double step, bool reverse, std::vector<double>& values) const;
  void SpreadVValues(double tolerance, double step, bool reverse, std::vector<double>& values,
                     bool edges13 = false) const;
  // The iso-curve families across the flow (count mode of cross faces) and along it (step mode of
  // flow faces); nothing without a direction.
  void MakeIsoPassesByCount(double tolerance, double step, BlendPassList& out) const;
  void MakeIsoPassesByStep(double tolerance, double step, BlendPassList& out) const;

  // General faces: passes between the rails along the start and end co-edges
  // (blend_face_passes.cpp).
  void MakeCoEdgePassesByCount(int32_t count, const BlendPass& seeds);
  void MakeCoEdgePassesByStep(double step, const BlendPass& lastPass);
  void MakeEndSidePassesByCount(int32_t count, const BlendPass& seeds);
  void MakeEndSidePassesByStep(double step, const BlendPass& lastPass);
  // The intervals the face needs between its outermost passes, measured along its pass family
  // (the other one with otherFamily); raises largest to it. Without a direction: largest.
  int32_t PassCount(double step, int32_t samples, bool otherFamily, int32_t& largest) const;

  CBiId faceId{0};
  CBiId bodyId{0};
  int32_t direction = 4;  // 4 none; 0 to 3 the pass family and its reversal
  int32_t trimId = -1;
  bool ownsTrim = true;  // false once a replacement took the trim data over
  uint8_t evalFlag = 0;
  boost::shared_ptr<stFlowCoEdge> startCoEdge, endCoEdge;
  stBlendInfo blend;
  stBlendFaceOutline outline;
  BlendPassList passes;
  double umin = 0, vmin = 0, umax = 0, vmax = 0;
};

class CUVBoxBlendFace : public CBlendFace {
 public:
  CUVBoxBlendFace(CBiId face, CBiId body, int32_t direction, const stBlendInfo& info,
                  const stBlendFaceOutline& outline);
  void MakePassesByCount(double tolerance, double step, int32_t count, const BlendPass& seeds) override;
  void MakePassesByStep(double tolerance, double step, const BlendPass& lastPass) override;
  void MakeRulingPassesByCount(double tolerance, double step, int32_t count, const BlendPass& seeds);
  void MakeRulingPassesByStep(double tolerance, double step, const BlendPass& lastPass);
  // The u of edge 0's first point, the v of edge 1's, the u of edge 2's, the v of edge 3's.
  double ua = 0, va = 0, ub = 0, vb = 0;
};

class CISOUVFLOWBlendFace : public CBlendFace {
 public:
  CISOUVFLOWBlendFace(CBiId face, CBiId body, int32_t direction, const stBlendInfo& info,
                      const stBlendFaceOutline& outline)
      : CBlendFace(face, body, direction, info, outline) {}
  void MakePassesByCount(double tolerance, double step, int32_t count, const BlendPass& seeds) override;
  void MakePassesByStep(double tolerance, double step, const BlendPass& lastPass) override;
};

class CISOUVCROSSBlendFace : public CBlendFace {
 public:
  CISOUVCROSSBlendFace(CBiId face, CBiId body, int32_t direction, const stBlendInfo& info,
                       const stBlendFaceOutline& outline)
      : CBlendFace(face, body, direction, info, outline) {}
  void MakePassesByCount(double tolerance, double step, int32_t count, const BlendPass& seeds) override;
  void MakePassesByStep(double tolerance, double step, const BlendPass& lastPass) override;
};

using BlendFaceChain = std::vector<boost::shared_ptr<CBlendFace>>;

// A function object fed the edges of one outline in order: joins consecutive iso edges of one
// kind running the same way.
class EdgeRunMerger {
 public:
  EdgeRunMerger(int32_t total, std::vector<stBlendEdge>* out) : total_(total), out_(out) {}
  void operator()(const stBlendEdge& e);

 private:
  void flush();
  int32_t count_ = 0;
  int32_t total_ = 0;
  std::vector<stBlendEdge> run_;
  std::vector<stBlendEdge>* out_;
};

// Outline operations.
bool MergeEdges(const std::vector<stBlendEdge>& run, stBlendEdge& target);
void MergeEdgeRun(const std::vector<stBlendEdge>& run, stBlendEdge& target);
void MergeIsoEdgeRuns(CBlendFace& face, std::vector<stBlendEdge>& edges);
void AttachLoopSamples(const CBlendFace& face, const std::list<std::list<stBlendEdgePoint>>& loops,
                       std::vector<stBlendEdge>& edges);
void SimplifyUVPolyline(const CBlendFace& face, std::list<stUV>& points);

// Two segments of two points each match when both ends agree in every coordinate within d, in
// either pairing.
struct stSegment {
  CBiPoint start, end;
};
bool SegmentsMatch(const CBlendFace& face, const stSegment& a, const stSegment& b, double d);
bool SegmentsMatch(const CBlendFaceJob& job, const stSegment& a, const stSegment& b, double d);
