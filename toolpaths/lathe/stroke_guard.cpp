/*
 * Brackets a cutting section with a start and an end marker, the end coming from end() or else the
 * destructor, and tells insert-turning tool kinds from the rest.
 */
#include "toolpaths/lathe/stroke_guard.h"

#include "pathdata/elements/feature.h"
#include "toolpaths/lathefinish/finish_buffer.h"

StrokeMarkerGuard::StrokeMarkerGuard(PathBuffer& buffer) : buffer_(&buffer) {
  AddControl(buffer, StrokeStartCT);
}

StrokeMarkerGuard::~StrokeMarkerGuard() {
  if (!buffer_) return;
  try {
    end();
  } catch (...) {
    // The stroke could not be closed; nothing else may leave a destructor.
  }
}

void StrokeMarkerGuard::end() {
  PathBuffer* b = buffer_;
  // Cleared before the write, so neither a repeated end() nor the destructor after a throw writes
  // again.
  buffer_ = nullptr;
  if (b) AddControl(*b, StrokeEndCT);
}

bool IsTurningInsertKind(int32_t kind) {
  switch (kind) {
    case 10:
    case 11:
    case 12:
    case 13:
    case 16:
      return false;
    default:
      return true;
  }
}
