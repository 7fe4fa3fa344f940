#pragma once
// The point chains of the blend-face passes and the three readers that hand their points out:
// runs of consecutive points on one face, the next corner of each chain in turn, and one point
// per chain per sweep placed between the chains by arc length.
#include <cstdint>
#include <list>
#include <vector>

struct FlowPoint {
  double position[3] = {0, 0, 0};
  double first[3] = {0, 0, 0};
  double second[3] = {0, 0, 0};
  double third[3] = {0, 0, 0};
  double u = 0, v = 0;
  uint64_t face = 0;  // the body interface's id of the face
  double value = 0;
  int32_t tag = 0;
  uint8_t flag = 0;
  uint8_t corner = 0;  // set where two segments of a chain meet
};

// A chain in order along it; the list's end is its head. A position counts elements from the
// first (0); a negative one counts back from the head.
using FlowChain = std::list<FlowPoint>;
using FlowChainSet = std::vector<FlowChain>;

struct FaceRunReader {
  FlowChain* chain = nullptr;
  int32_t position = 0;
  uint8_t done = 0;
  // Appends the run of points on one face from the position on (the caller empties out first).
  void NextRun(FlowChain& out);
};

struct CornerStepper {
  FlowChainSet* chains = nullptr;
  uint8_t done = 0;
  int32_t count = 0;
  int32_t current = 0;
  std::vector<int32_t> positions;
  CornerStepper(FlowChainSet* set);
  // The current chain's next corner point; nothing when it has none left.
  void NextCorner(FlowPoint* out, bool* lastOfSweep);
};

struct CoEdgeWalker {
  FlowChainSet* chains = nullptr;
  const double* sweepLengths = nullptr;
  FlowPoint point;
  uint8_t finished = 0;
  double accumulated = 0;
  int32_t count = 0;
  int32_t current = 0;
  int32_t sweep = 0;
  std::vector<int32_t> positions;
  std::vector<int32_t> done;
  CoEdgeWalker(FlowChainSet* set, const double* lengths);
  // The current chain's next segment: from its position to the second corner point or its end.
  void NextSegment(FlowChain& out);
  // The next point of the sweep. A middle chain's point carries u, v, face, tag and flag (the
  // caller evaluates the face there); its position is left as the caller set it.
  void NextPoint(FlowPoint* out);
};
