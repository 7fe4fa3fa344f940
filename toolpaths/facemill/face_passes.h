#pragma once
// Face-mill passes: parallel passes (or a rectangular spiral) over one closed boundary at one Z,
// clipped by the boundary widened by the tool radius plus the overhang. The widening itself is
// done elsewhere (face_mill.h); everything here works on a loop that is already widened, so the
// pass planning can be driven with any closed loop.
#include <cstdint>

#include "platform/vecmat.h"

class CLoopReader;
class CPath;

// One move handed to the move writer: kind 1 a cut (LINE), 3 a connecting move (RAPID).
struct FaceMove {
  TPt3d start;
  TPt3d end;
  int32_t kind = 1;
};

// The move writer of one face-mill operation: it drops empty moves and writes the pending link
// before the next move. The link planes are handed to the retract links while a link is written.
struct FaceMoveWriter {
  TPt3d last{};
  bool hasLast = false;
  bool linkPending = false;
  int32_t linkStyle = 0;   // 0 the retract-and-plunge link, 1 across and an entry move down
  double rapidPlane = 0;   // the height links come down to
  double clearancePlane = 0;
  bool plunge = true;      // links end with a plunge (the record does not rapid in)
  double tolerance = 0;    // moves shorter than this in every coordinate are dropped; 0: unit tolerance
};

// Writes the move into path (drawn too when draw is set); see FaceMoveWriter.
void WriteFaceMove(FaceMoveWriter& writer, const FaceMove& move, CPath& path, bool draw);

// How many passes cover a boundary and how far apart they lie.
struct FaceStepPlan {
  double margin = 0;  // m = min(stepover / 2, overhang)
  double extent = 0;  // the width to cover
  int32_t count = 0;  // u; 0: nothing is written
  double step = 0;    // extent / u
};
// along / across: the box sizes along and across the pass lines. Pattern 0 covers the smaller
// of the two. A stepover whose magnitude is not above tolerance plans no passes.
FaceStepPlan PlanFaceSteps(double along, double across, int32_t pattern, double stepover,
                           double overhang, double tolerance);

// What the passes over one boundary are made of.
struct FacePassSettings {
  int32_t pattern = 1;       // 0 rectangular spiral, 1 zig-zag, 2 from both sides, 3 one-way
  bool passesAlongX = true;  // pass lines parallel to X, stepping along Y
  bool cornerMaxX = false;   // the start corner lies at the maximum X
  bool cornerMaxY = false;   // the start corner lies at the maximum Y
  double stepover = 0;       // a length
  double overhang = 0;
  double r0 = 0;             // the tool's radius at height 0: places the passes
  double widening = 0;       // w: how far the loop lies beyond the boundary (tool radius + overhang)
  double z = 0;
  double tolerance = 0;      // unit tolerance; 0 takes the part's
};

// The passes over `box` (the boundary's plan box) clipped by the widened loop, written through
// the writer into path. Returns the number of passes planned (0 when nothing was written).
int32_t FaceMillPasses(const FacePassSettings& settings, const CBox3d& box, CLoopReader& widened,
                       FaceMoveWriter& writer, CPath& path, bool draw);
