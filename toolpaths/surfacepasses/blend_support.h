#pragma once
// Small records that the blend-face road and the point-grid road share: the division-point
// cursor over a family of divided flow lines, the spiral walker over the rings of a closed chain,
// and the tests and box adder handed to searches, sorts and the projection. Both walkers read the
// passes through the flow readers (flow_points.h): every pass is seen as a flow chain whose points
// carry their index in the pass, so the point a reader hands out is found again whole.
#include <cstdint>
#include <vector>

#include "toolpaths/surfacepasses/blend_face.h"
#include "toolpaths/surfacepasses/flow_points.h"

class CFeature;
struct BoxList;
struct CBox3d;
struct TPt3d;

// The passes of a list as flow chains, with the way back to each pass point.
struct BlendFlowView {
  explicit BlendFlowView(const BlendPassList& passes);
  explicit BlendFlowView(const BlendPass& pass);
  FlowChainSet chains;
  std::vector<std::vector<const stBlendPassPoint*>> points;  // [chain][index in the pass]
  // The pass point a flow point of chain c stands for; null when it stands for none.
  const stBlendPassPoint* Source(int32_t c, const FlowPoint& p) const;
};

// Steps line by line through the marked (re-evaluate) points of a family of divided flow lines.
class DivisionCursor {
 public:
  explicit DivisionCursor(const BlendPassList* lines);
  ~DivisionCursor() = default;
  DivisionCursor(const DivisionCursor&) = delete;
  DivisionCursor& operator=(const DivisionCursor&) = delete;

  // The current line's next marked point into out (true), or nothing when that line has none
  // left (false); either way the cursor moves on to the next line, wrapping after the last, when
  // endOfRow is set.
  bool Next(stBlendPassPoint* out, bool* endOfRow);

  const BlendPassList* lines() const { return lines_; }
  bool done() const { return stepper_.done != 0; }
  int32_t count() const { return stepper_.count; }
  int32_t current() const { return stepper_.current; }
  const std::vector<int32_t>& positions() const { return stepper_.positions; }

 private:
  const BlendPassList* lines_;
  BlendFlowView view_;
  CornerStepper stepper_;
};

// One point per ring per sweep of a spiral over the rings of a closed chain; the sweeps follow
// the cross passes, whose lengths place each middle ring's point by the length travelled.
class SpiralWalker {
 public:
  SpiralWalker(const BlendPassList* crossPasses, const BlendPassList* rings);
  ~SpiralWalker() = default;
  SpiralWalker(const SpiralWalker&) = delete;
  SpiralWalker& operator=(const SpiralWalker&) = delete;

  // The next point: the first ring's and the last ring's are pass points copied whole; a middle
  // ring's takes its (u, v) and face from the ring and keeps the surface point, part point and
  // normal out held (the caller evaluates the face there). False when the current ring had no
  // point left and out is unchanged.
  bool Next(stBlendPassPoint* out);

  bool done() const { return walker_.finished != 0; }
  double travelled() const { return walker_.accumulated; }
  int32_t ringCount() const { return walker_.count; }
  const std::vector<double>& passLengths() const { return lengths_; }
  const std::vector<int32_t>& positions() const { return walker_.positions; }
  const std::vector<int32_t>& ringsDone() const { return walker_.done; }
  const BlendPassList* crossPasses() const { return crossPasses_; }
  const BlendPassList* rings() const { return rings_; }
  const stBlendPassPoint& currentPoint() const { return point_; }

 private:
  const BlendPassList* crossPasses_;
  const BlendPassList* rings_;
  std::vector<double> lengths_;
  stBlendPassPoint point_;
  BlendFlowView view_;
  CoEdgeWalker walker_;
};

// A CTOOL element with the code that starts the passes of one surface.
bool IsOneSurfsStartMarker(const CFeature& f);
// a lies below b.
bool HeightLess(const TPt3d& a, const TPt3d& b);
// The box merged into the list (with every listed box it overlaps in XY); the list.
BoxList& AddBox(BoxList& list, const CBox3d& box);
