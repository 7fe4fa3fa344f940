#pragma once
// A surfacing run's passes written into an operation toolpath: each plane path is mapped from its
// plane into the operation's coordinates, its elements are chosen by their piece kind, and they
// go through a CVSPathBuffer, which puts the approach before the operation's first element, the
// entry moves before the first element of every later pass and links across the gaps inside a
// pass. Passes are written one way, all reversed, or alternating.
#include <cstdint>

#include "pathdata/store/path_writer.h"
#include "platform/vecmat.h"
#include "toolpaths/surfacepasses/plane_paths.h"

struct trOpInfo;

class CVSPathBuffer : public PathBuffer {
 public:
  CVSPathBuffer(CPath* target, const TPt3d* startDirection, const TPt3d* startTangent, uint8_t linkMode,
                const trOpInfo* info, int16_t tool);
  ~CVSPathBuffer() override;
  void on_write(CFeature& element) override;

 private:
  CPath* target_;
  const TPt3d* startDirection_;
  const TPt3d* startTangent_;
  int32_t countAtCreation_;
  uint8_t linkMode_;
  const trOpInfo* info_;
  int16_t tool_;
};

// The piece kind the writers choose by: 4 a held piece, else bits 8-9 of the attribute word.
int32_t PassPieceKind(const CFeature& f);

// Plane coordinates (u, height) of a pass into the operation's path coordinates, raised by h.
trMatrix PassPlaneMatrix(const VSPlanePath& pass, double h);
// Element i of the pass in pass order (reversed when the pass is).
void ReadPassElement(const VSPlanePath& pass, int32_t i, CFeature& f);
void WritePassElement(const VSPlanePath& pass, int32_t i, PathBuffer& buffer, int32_t linkKind,
                      const trMatrix& matrix, bool keepAttributes);
bool PassHasGap(const VSPlanePath& pass, int32_t from, int32_t to);
bool PassGapSmall(const VSPlanePath& pass, double limit, int32_t a, int32_t b);

// 0 nothing; an approach when the target has no motion yet; nothing when the target ends at the
// start; kind 1 a link at the link height; kind 2 the entry moves (or the connect markers).
int32_t LinkToFeature(const TPt3d& start, CPath& target, int32_t kind, const TPt3d* startDirection,
                      const TPt3d* startTangent, const trOpInfo* info, int16_t tool);

void WritePasses(VSPathSet* set, CPath& target, const trOpInfo& info, int16_t tool, double zShift);
void WritePass(VSPlanePath& pass, CPath& target, const trOpInfo* info, int16_t tool, double zShift, bool* written,
               bool noDirection);
void WritePassesSimple(VSPathSet* set, CPath& target, int16_t tool, double zShift, bool alternate, bool noLink);
void WritePassSimple(VSPlanePath& pass, CPath& target, double zShift, bool noLink);
void WritePassPlain(VSPlanePath& pass, CPath& target, double zShift);

// The angle between a tool axis and the reference axis, radians.
double AxisTiltAngle(const TPt3d& axis, const TPt3d& reference);
// Splits the tool-axis lines of every pass where the axis passes the tilt limit; lines wholly
// beyond it are left out. 0.
int32_t SplitAtTiltLimit(VSPathSet* set, double limit, int32_t axisFlag);
