#pragma once
// Start points of contour shapes written again one below the other. Every shape goes into the
// output behind a control pair (how the tool gets there, then EndJump); a closed shape is also
// restarted at a chosen point so that the tool enters every level of a column at the same place
// and can step straight down. Small aligner objects make the choice per shape.
#include <cstdint>
#include <vector>

#include "pathdata/loops/loop_interrupt.h"
#include "platform/vecmat.h"

class CFeature;
class CLoopReader;
class CPath;
class CPathRgn;
struct trOpInfo;

// One shape of a column. inner holds the shapes inside a slice node (operations from slices
// only). kind is always 3 and nothing reads it.
struct ColumnEntry {
  ShapeID id;
  std::vector<ColumnEntry> inner;
  int32_t kind = 3;
};
using ShapeColumn = std::vector<ColumnEntry>;  // the top level first

// A point on a shape: an element of the region's path (inside the shape's range) and the
// parameter along it. index -1: no position.
struct ShapeStartPos {
  ShapeID id;
  int32_t index = -1;
  double param = 0;
};

struct PointWithNormal {
  TPt3d point;
  TPt3d normal;  // left normal of the unit tangent, z 0
};

// The statuses of the shape-ordering steps (16-bit): done, nothing to order, the user stopped.
inline constexpr int16_t kShapeOrderDone = 0;
inline constexpr int16_t kShapeOrderNothing = -5501;
inline constexpr int16_t kShapeOrderStopped = -5256;
inline constexpr uint16_t kShapeOrderStoppedUnsigned = 60280;

// Direction of a shape: the region's direction when the shape runs with the region, else the
// other one (1 counter-clockwise, 0 clockwise).
int32_t ShapeDirection(const ShapeID& id);
// The shape direction equals !a (1 when a is 0, else 0).
bool ShapeRunsAgainstCut(const ShapeID& id, int32_t a);

class CShapeAligner {
 public:
  virtual ~CShapeAligner() = default;
  // May rewrite loop (the shape's features); answers the control code that leads to the shape.
  virtual int32_t Align(CPath& loop, CInterrupter& interrupter) = 0;
};

// The first closed shape of a column: a start that carries through the column.
class CFirstShapeAligner : public CShapeAligner {
 public:
  CFirstShapeAligner(const ShapeColumn& column, int32_t a, const trOpInfo* info)
      : column_(column), a_(a), info_(info) {}
  int32_t Align(CPath& loop, CInterrupter& interrupter) override;

 private:
  const ShapeColumn& column_;
  int32_t a_;
  const trOpInfo* info_;
};

// A following closed shape: restarted under the end of the previous one.
class CNotFirstShapeAligner : public CShapeAligner {
 public:
  explicit CNotFirstShapeAligner(CPath& previous) : previous_(previous) {}
  int32_t Align(CPath& loop, CInterrupter& interrupter) override;

 private:
  CPath& previous_;
};

// An open shape: left as it is.
class COpenShapeAligner : public CShapeAligner {
 public:
  int32_t Align(CPath& loop, CInterrupter& interrupter) override;
};

// Writes the control pair and the aligned shape to out (nothing when out is null). 0, or 60280
// when the user stopped during the alignment (the shape is written all the same).
uint16_t EmitAlignedShape(const ShapeID& shape, CShapeAligner& aligner, CPath* out);

void AlignFirstShape(CPath& loop, const ShapeColumn& column, const trOpInfo* info, int32_t a,
                     CInterrupter& interrupter);
bool AlignToPreviousEnd(CPath& previous, CPath& loop);

bool ProjectOntoLoop(CLoopReader& loop, const PointWithNormal& pn, ShapeStartPos& out);
ShapeStartPos ProjectOntoShape(const ShapeID& shape, const PointWithNormal& pn);
bool StartPointAndNormal(const ShapeStartPos& p, PointWithNormal& out);

bool IsStartUsable(const ShapeStartPos& p);
bool LeadsFit(const ShapeStartPos& p, const trOpInfo* info, int32_t a);
// Slots in the order entry arc, exit arc, entry extension, exit extension, entry line, exit line.
bool LeadsClearOfLevel(const CFeature* slots[6], CPathRgn& region);
bool FeatureMeetsLoop(const CFeature& f, CLoopReader& loop, bool allow_touch, bool at_end);
bool StraightLinkClear(const ShapeStartPos& from, const ShapeStartPos& to);

int32_t PropagateStartDown(ShapeStartPos p, const ShapeColumn& column, const trOpInfo* info, int32_t a,
                           CInterrupter& interrupter);
int32_t PropagateStartUp(ShapeStartPos p, const ShapeColumn& column, const trOpInfo* info, int32_t a,
                         CInterrupter& interrupter, ShapeStartPos* reached = nullptr);
ShapeStartPos FindColumnStartDown(const ShapeColumn& column, const trOpInfo* info, int32_t a,
                                  CInterrupter& interrupter);
ShapeStartPos FindColumnStartUp(const ShapeColumn& column, const trOpInfo* info, int32_t a,
                                CInterrupter& interrupter);

// Appends a control record with that code at (0, 0, 0).
void AppendCToolCode(CPath& path, int32_t code);
