#pragma once
// What the lathe pass writers share: the stroke bracket of a cutting section, and which lathe
// tool kinds turn with an insert.
#include <cstdint>

class PathBuffer;

// Writes StrokeStartCT into the buffer when made. end() writes StrokeEndCT and lets the buffer go;
// a guard released while still holding its buffer (an exception between the two markers) writes
// StrokeEndCT then, so the buffer never keeps an open stroke.
class StrokeMarkerGuard {
 public:
  explicit StrokeMarkerGuard(PathBuffer& buffer);
  ~StrokeMarkerGuard();
  StrokeMarkerGuard(const StrokeMarkerGuard&) = delete;
  StrokeMarkerGuard& operator=(const StrokeMarkerGuard&) = delete;
  void end();

 private:
  PathBuffer* buffer_;
};

// False for the groove, cut-off, both thread and the utility kinds (10, 11, 12, 13, 16), true for
// every other lathe tool kind.
bool IsTurningInsertKind(int32_t kind);
