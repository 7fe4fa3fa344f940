#pragma once
// The outline of the faces selected on the part's solids as a path region at Z 0: the edges
// that bound the selection, linked into chains and turned into toolpath elements in the current
// CS, written either as they are or as the path of a mill tool's centre around them (moved by
// the tool's corner radius along the face normal and by its side offset across it, corners
// joined by arcs or blends). The main window's `\` and `|` keys ask for the two forms.
#include <cstdint>
#include <vector>

#include "pathdata/elements/feature.h"
#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"
#include "toolpaths/solidsupport/arc_fit.h"

class CPathRgn;
class CSolidList;
class CSolidListBody;

// One boundary edge of the selection: the CS of its solid, the edge, the selected face it was
// found on, and its element in the current CS (NOTHING until converted, or when the edge cannot
// be extracted).
struct OutlineEdge {
  int16_t cs = 0;
  CBiEdge edge;
  CBiFace face;
  CFeature feature;
};
using OutlineChain = std::vector<OutlineEdge>;

// What the tool adds around the outline: its corner radius rc along the face normal and the
// side offset s = radius - rc across it, both 0 without a mill tool (number below 1 or a tool
// of another class).
struct OutlineToolOffsets {
  double rc = 0;
  double s = 0;
};
OutlineToolOffsets OutlineOffsetsOfTool(int32_t tool);

// Whether the edge bounds the selection as seen from face: false for an edge that no longer
// exists, true for an open edge, otherwise true when the edge's other face is not selected on
// the body's entry.
bool IsOutlineEdge(const CBiEdge& edge, const CSolidListBody& entry, const CBiFace& face);
// Which end of the edge the vertex is (0 or 1), -1 when neither.
int EdgeVertexIndex(const CBiEdge& edge, const CBiVertex& vertex);
// The element with Z 0 at both ends (and at an arc's centre).
void FlattenFeatureZ(CFeature& f);

// One outline run: the collected edges, their chains, the tool offsets and the arc fitter, all
// owned by the run so that two runs never share them.
class FaceOutlines {
 public:
  explicit FaceOutlines(const OutlineToolOffsets& offsets) : offsets_(offsets) {}

  // Every edge of every selected face of the list that passes IsOutlineEdge, in the walk's
  // order; the list's own walk is reset for it.
  void CollectOutlineEdges(CSolidList& selection);
  // The collected edges linked by shared vertices into chains; an edge without two distinct
  // vertices (a full circle) is a chain by itself, and a chain that cannot be closed ends open.
  void ChainOutlineEdges();
  // Each edge's element in the current CS, every one after the first of a chain turned to run on
  // from the previous one's end.
  void OrientOutlineChains();
  // One shape per chain: the elements as they are, at Z 0.
  void OutlinesToRegion(CPathRgn& region) const;
  // One shape per chain: the tool centre's path around it, at Z 0.
  void OffsetOutlinesToRegion(CPathRgn& region);

  std::vector<OutlineEdge>& collected() { return collected_; }
  std::vector<OutlineChain>& chains() { return chains_; }
  const OutlineToolOffsets& offsets() const { return offsets_; }

  // The edge's point at parameter t in part units in the current CS.
  static TPt3d OutlineEdgePointAt(const OutlineEdge& e, double t);
  // The same with the face's normal there and the edge's unit tangent (along increasing t), both
  // in the current CS; false when the edge or face cannot be evaluated.
  static bool EvalOutlineEdge(const OutlineEdge& e, double t, TPt3d& p, TPt3d& normal, TPt3d& tangent);
  // The edge's element (NOTHING when it cannot be extracted).
  static CFeature OutlineEdgeToFeature(const OutlineEdge& e);

 private:
  TPt3d OffsetPoint(const TPt3d& p, const TPt3d& normal) const;
  void WriteJoin(CPathRgn& region, const TPt3d& e, const TPt3d& te, const TPt3d& s, const TPt3d& ts,
                 const TPt3d& v) const;

  OutlineToolOffsets offsets_;
  std::vector<OutlineEdge> collected_;
  std::vector<OutlineChain> chains_;
  ArcFitter fitter_;
};

// The outline of the current face selection added to region, plain or (offset) around the
// tool's centre. Nothing is done when no face is selected.
void BuildFaceOutlines(int32_t tool, CPathRgn& region, bool offset);

// The region command behind the main window's `\` (plain) and `|` (offset) keys, for the first
// selected tool (0 when none).
void OperationRegionCommand(int32_t tool, bool offset, CPathRgn& region);
