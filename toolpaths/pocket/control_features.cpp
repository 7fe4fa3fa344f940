/*
 * Builds the control and straight link features of pocket passes and brackets stretches of moves
 * with a pair of codes. Control features all start from MakeControlCodeFeature, which MarkMoves
 * also uses to write its codes to a path or a buffer.
 */
#include "toolpaths/pocket/control_features.h"

#include <cstring>

#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"

double ControlFeatureValue(const CFeature& f) { return f.type == kFeatCTool ? f.u.ctool.level[0] : 0.0; }

// The payload is zeroed before the attributes are set; the other way round would wipe attributes
// kept in the same union.
CFeature& MakeControlCodeFeature(int32_t code, CFeature& f) {
  f.clear();
  std::memset(f.u.raw, 0, sizeof f.u.raw);
  f.init_attributes();
  return MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
}

CFeature& MakeControlFeature(const PendingControl& record, CFeature& f) {
  MakeControlCodeFeature(record.code, f);
  if (record.code == UserFeedCT) f.u.ctool.level[0] = record.value;
  return f;
}

CFeature& MakeLinkLineFeature(const TPt3d& start, const TPt3d& end, CFeature& f) {
  f.set_type(kFeatLine);
  f.init_attributes();
  f.u.std_feat.ref.slot = 4;
  f.u.std_feat.ref.type = 4;
  f.set_start(start);
  f.set_end(end);
  return f;
}

CFeature LineFeature(const TPt3d& start, const TPt3d& end) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(start);
  f.set_end(end);
  return f;
}

MarkMoves::MarkMoves(CPath& path, int32_t start_code, int32_t end_code) : path_(&path), end_code_(end_code) {
  write(start_code);
}

MarkMoves::MarkMoves(PathBuffer& buffer, int32_t start_code, int32_t end_code)
    : buffer_(&buffer), end_code_(end_code) {
  write(start_code);
}

MarkMoves::~MarkMoves() { End(); }

void MarkMoves::End() {
  // Two null targets mean the end code is already out. They are cleared only after write, which
  // needs one of them.
  if (!path_ && !buffer_) return;
  write(end_code_);
  path_ = nullptr;
  buffer_ = nullptr;
}

void MarkMoves::write(int32_t code) {
  CFeature f;
  MakeControlCodeFeature(code, f);
  if (buffer_)
    buffer_->add(f);
  else if (path_)
    path_->append(f);
}
