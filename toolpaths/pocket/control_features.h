#pragma once
// Small builders of the control and link features that the pocket pass builders write, and the
// scope object that brackets a stretch of moves with a pair of control codes.
#include <cstdint>

#include "pathdata/elements/feature.h"
#include "platform/vecmat.h"

class CPath;
class PathBuffer;

// A control code waiting in a latch; only UserFeedCT carries a value (the feed).
struct PendingControl {
  int32_t code = 0;
  double value = 0;
};

// The value a control feature carries: the double at byte 42 of the stored element.
double ControlFeatureValue(const CFeature& f);

// A control feature with the record's code at (0, 0, 0); for UserFeedCT the value is copied in.
CFeature& MakeControlFeature(const PendingControl& record, CFeature& f);
// The same for a code without value.
CFeature& MakeControlCodeFeature(int32_t code, CFeature& f);
// A LINE from start to end with the link source reference {4, 4}.
CFeature& MakeLinkLineFeature(const TPt3d& start, const TPt3d& end, CFeature& f);
// A plain LINE from start to end with fresh attributes.
CFeature LineFeature(const TPt3d& start, const TPt3d& end);

// Writes a control feature with the start code when made and one with the end code when it
// ends, into a path or through a buffer's add. It ends when its scope is left (also by an
// exception) or earlier by End; either way the end code is written once.
class MarkMoves {
 public:
  MarkMoves(CPath& path, int32_t start_code, int32_t end_code);
  MarkMoves(PathBuffer& buffer, int32_t start_code, int32_t end_code);
  ~MarkMoves();
  // Writes the end code now and disarms the guard; a second call, or leaving the scope
  // afterwards, writes nothing.
  void End();
  MarkMoves(const MarkMoves&) = delete;
  MarkMoves& operator=(const MarkMoves&) = delete;

 private:
  void write(int32_t code);
  CPath* path_ = nullptr;
  PathBuffer* buffer_ = nullptr;
  int32_t end_code_;
};
