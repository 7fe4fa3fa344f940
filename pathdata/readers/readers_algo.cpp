/*
 * Provides the loops and the small tests, actions and copy decisions that are plugged into them to
 * search, copy, rewrite and measure the elements of a reader. The basic loops start where the
 * reader stands, while the whole-reader loops reset it first and then mostly delegate to the basic
 * ones. Elements pass through one scratch CFeature, so a change reaches a path or buffer only when
 * it is appended, put or added. Flat runs are gathered by a collector that keeps its state between
 * elements.
 */
#include "pathdata/readers/readers_algo.h"

#include "geometry/entity_access.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/store/stored_path.h"

int32_t FindFirstIndex(CLoopReader& r, const FeatureTest& test) {
  if (r.at_end()) return -1;
  CFeature f;
  for (;;) {
    // Returning before the step leaves the reader on the match; searching again without a next()
    // finds the same element.
    if (test(r.current(f))) return r.index();
    r.next();
    if (r.at_end()) return -1;
  }
}

void ForEachFeature(CLoopReader& r, const FeatureAction& action) {
  CFeature f;
  while (!r.at_end()) {
    action(r.current(f));
    r.next();
  }
}

void CopyFeaturesWhile(CLoopReader& r, CPath& path, const CopyDecision& decide) {
  CFeature f;
  while (!r.at_end()) {
    const CopyStep step = decide(r.current(f));
    // Stop leaves the reader on the refused element, so the caller can examine it or go on from
    // it.
    if (step == CopyStep::Stop) return;
    if (step == CopyStep::Append) path.append(f);
    r.next();
  }
}

bool IsReaderMotion(const CFeature& f) { return IsMoveElemKind(f.type); }

bool FeatureIsMarked(const CFeature& f, bool useSelection) {
  const int n = f.nibble(0);
  // A negative nibble holds no mark bits, so the selection of the source geometry decides, if the
  // caller asks for it.
  if (n < 0) return useSelection && FeatureSourceSelected(f);
  return (n & 1) != 0;
}

bool FeatureHasBit0Or3(const CFeature& f) {
  const int n = f.nibble(0);
  // Mask 9 is bits 0 and 3: nibbles 1 and 8 pass, 4 does not.
  return n >= 0 && (n & 9) != 0;
}

bool FeatureHasNoBit023(const CFeature& f) {
  const int n = f.nibble(0);
  // Mask 13 is bits 0, 2 and 3, so nibbles 0 and 2 pass. This is not the opposite of
  // FeatureHasBit0Or3: 4 and negative nibbles fail both.
  return n >= 0 && (n & 13) == 0;
}

bool FeatureSourceSelected(const CFeature& f) {
  if (f.nibble(0) >= 0) return false;
  const GeoRef& ref = f.u.std_feat.ref;
  return IsValidGeo(ref) && IsGeoSelected(ref, false);
}

bool FeatureHasFlag4(const CFeature& f) {
  const int n = f.nibble(0);
  return n >= 0 && (n & 4) != 0;
}

bool IsRapidKind(int32_t t) { return t == kFeatRapid || t == kFeatRapidABC || t == kFeatRapidIJK; }

int32_t ControlCode(const CFeature& f) { return f.type == kFeatCTool ? f.u.ctool.code : -1; }

bool IsMarkedOrFlag4Motion(const CFeature& f) {
  return IsReaderMotion(f) && (FeatureIsMarked(f) || FeatureHasFlag4(f));
}
bool IsPlainMotion(const CFeature& f) { return IsReaderMotion(f) && !FeatureIsMarked(f) && !FeatureHasFlag4(f); }
// True for non-motion elements as well, unlike IsPlainMotion, which rejects them.
bool IsNotMarkedOrFlag4Motion(const CFeature& f) { return !IsMarkedOrFlag4Motion(f); }
bool IsNotMarked(const CFeature& f) { return !FeatureIsMarked(f); }
bool IsNotInverted(const CFeature& f) { return f.u.std_feat.state != kFeatInverted; }

FeatureTest IsControlWithCode(int32_t code) {
  return [code](const CFeature& f) { return f.type == kFeatCTool && f.u.ctool.code == code; };
}

FeatureAction WriteToBuffer(PathBuffer& buffer) {
  // The buffer is captured by reference and must outlive the returned action.
  return [&buffer](CFeature& f) { buffer.add(f); };
}

FeatureAction StampThenWrite(CAttStamper& stamper, int32_t a, int32_t b, PathBuffer& buffer) {
  return [&stamper, a, b, &buffer](CFeature& f) {
    stamper(f, a, b);
    buffer.add(f);
  };
}

FeatureAction SetLevelThenWrite(double z, PathBuffer& buffer) {
  return [z, &buffer](CFeature& f) {
    // Non-motion elements reach the buffer unchanged; motion ones also lose their state and
    // generated mark.
    if (IsReaderMotion(f)) {
      f.u.std_feat.state = kFeatValid;
      f.u.std_feat.generated = 0;
      f.set_coord(2, z);
    }
    buffer.add(f);
  };
}

namespace {
bool IsCodeIn(int32_t code, std::initializer_list<int32_t> codes) {
  for (int32_t c : codes) {
    if (c == code) return true;
  }
  return false;
}
}  // namespace

CopyStep CopyMovesToControl(const CFeature& f) {
  // The control element that stops the copy is not copied itself; other controls are skipped.
  if (IsCodeIn(ControlCode(f), {15, 20, 22, 27, 39, 41, 48})) return CopyStep::Stop;
  return IsReaderMotion(f) ? CopyStep::Append : CopyStep::Skip;
}

CopyStep CopyToMarkedMotion(const CFeature& f) {
  return IsMarkedOrFlag4Motion(f) ? CopyStep::Stop : CopyStep::Append;
}

CopyStep CopyMovesOnly(const CFeature& f) { return IsReaderMotion(f) ? CopyStep::Append : CopyStep::Stop; }

int32_t ScanEntryCode(CLoopReader& r, int32_t code) {
  CFeature f;
  while (!r.at_end()) {
    r.current(f);
    if (IsReaderMotion(f)) break;
    const int32_t c = ControlCode(f);
    // The first listed code wins, and a code other than DummyFeature passed in is kept. The walk
    // continues either way, so the reader ends on the first motion element or at its end.
    if (code == DummyFeature && IsCodeIn(c, {NextLevJmpStart, NextShapeJmpStart, ForceRetractCT})) code = c;
    r.next();
  }
  return code;
}

void FlatRunCollector::close() {
  // Both indices are inclusive, and with no open run this does nothing, so repeated calls are
  // harmless.
  if (first_ != -1) runs_.push_back({first_, last_, z_});
  first_ = last_ = -1;
}

void FlatRunCollector::operator()(const CFeature& f) {
  const int32_t code = ControlCode(f);
  switch (code) {
    // Each flag has its own start and end codes, and collecting resumes only when both are clear.
    case EndJump: flag_a_ = false; break;
    case NextLevJmpStart:
    case NextShapeJmpStart: flag_a_ = true; break;
    case OverLapStartCT:
    case SpringStartCT: flag_b_ = true; break;
    case OverLapEndCT:
    case SpringEndCT: flag_b_ = false; break;
    default: break;
  }
  if (flag_a_ || flag_b_) {
    close();
    return;
  }
  if (IsReaderMotion(f) && !IsRapidKind(f.type)) {
    // A run opens only on a move level within xAccuracy; later non-rapid moves extend it without
    // that test. Its height is that first start plus the offset: 5 with an offset of 2 gives 7.
    if (first_ == -1 && std::fabs(f.start().z - f.end().z) <= xAccuracy) {
      first_ = reader_.index();
      z_ = z_offset_ + f.start().z;
    }
    if (first_ != -1) last_ = reader_.index();
    return;
  }
  // Rapids and the entry and exit marks end a run; other controls leave it open, so a run's index
  // range can include them.
  if (IsRapidKind(f.type) || IsCodeIn(code, {StartExitMark, EndExitMark, StartEntryMark, EndEntryMark})) close();
}

void FlatRunCollector::finish() {
  // A run reaching the last element is still open and is stored only here, so this must come
  // before runs() is read.
  if (!flag_a_ && !flag_b_) close();
}

std::vector<FlatRunCollector::Run> CollectFlatRuns(CLoopReader& r, double z_offset) {
  FlatRunCollector c(r, z_offset);
  ForEachFeature(r, [&c](CFeature& f) { c(f); });
  c.finish();
  return c.runs();
}

// ---- Whole-reader loops ----

void ApplyAndAppend(CLoopReader& r, const FeatureAction& transform, CPath& dest) {
  r.reset();
  ForEachFeature(r, [&](CFeature& f) {
    transform(f);
    dest.append(f);
  });
}

void ApplyAndPut(CLoopReader& r, const FeatureAction& transform, CPath& path) {
  ApplyIfAndPut(r, nullptr, transform, path);
}

void ApplyIfAndPut(CLoopReader& r, const FeatureTest& test, const FeatureAction& transform, CPath& path) {
  r.reset();
  ForEachFeature(r, [&](CFeature& f) {
    if (test && !test(f)) return;
    transform(f);
    // The element is written back at the reader's own index, so the path must be numbered the same
    // way as the reader.
    path.put(r.index(), f);
  });
}

int32_t FindFeature(CLoopReader& r, const FeatureTest& test) {
  r.reset();
  return FindFirstIndex(r, test);
}

int32_t FindMarkedLine(CLoopReader& r) {
  // Marked here means a nonzero generated field, not the nibble bit that FeatureIsMarked reads.
  return FindFeature(r, [](const CFeature& f) { return f.type == kFeatLine && f.u.std_feat.generated != 0; });
}

int32_t CountToolChanges(CLoopReader& r, int32_t code) {
  int32_t n = 0;
  const FeatureTest isChange = IsControlWithCode(code);
  r.reset();
  ForEachFeature(r, [&](CFeature& f) { n += isChange(f) ? 1 : 0; });
  return n;
}

void CopyNonMotion(CLoopReader& r, CPath& dest) {
  r.reset();
  CopyFeaturesWhile(r, dest, [](const CFeature& f) {
    return IsPathMotionType(f.type) ? CopyStep::Skip : CopyStep::Append;
  });
}

void CopyUntilToolChange(CLoopReader& r, CPath& dest, int32_t code, const FeatureAction& action) {
  const FeatureTest isChange = IsControlWithCode(code);
  r.reset();
  CFeature f;
  while (!r.at_end()) {
    r.current(f);
    // The change itself is not copied, and the reader stays on it.
    if (isChange(f)) return;
    if (action) action(f);
    dest.append(f);
    r.next();
  }
}

void CopyWhile(CLoopReader& r, CPath& dest, const FeatureTest& test) {
  r.reset();
  CopyFeaturesWhile(r, dest, [&test](const CFeature& f) { return test(f) ? CopyStep::Append : CopyStep::Stop; });
}

int32_t LowestSourceIndex(CLoopReader& r) {
  int32_t best = -1, bestWord = 0;
  r.reset();
  ForEachFeature(r, [&](CFeature& f) {
    if (!IsPathMotionType(f.type)) return;
    const int32_t word = f.u.std_feat.ref.slot;
    // The words compare as signed numbers, so negative ones rank lowest; of equal words the first
    // element wins.
    if (best < 0 || word < bestWord) {
      best = r.index();
      bestWord = word;
    }
  });
  return best;
}

double RampFeatures(CLoopReader& r, double z, double ratio, CPath& dest) {
  r.reset();
  ForEachFeature(r, [&](CFeature& f) {
    if (IsPathMotionType(f.type)) {
      // The length is taken before the heights change. From z 10 with ratio 0.1, moves of length
      // 20 and 30 run from 10 to 8 and from 8 to 5, and 5 is returned.
      const double drop = f.length() * ratio;
      TPt3d s = f.start(), e = f.end();
      s.z = z;
      e.z = z - drop;
      f.trFeature::set_start(s);
      f.trFeature::set_end(e);
      // The centre takes the start height, although the arc's end lies lower by the drop.
      if (IsCircleKind(f.type)) f.u.std_feat.feat_type.acircle.centre[2] = s.z;
      z -= drop;
    }
    dest.append(f);
  });
  return z;
}

bool ExtremeCoord(CLoopReader& r, int axis, bool largest, double& value) {
  bool found = false;
  r.reset();
  ForEachFeature(r, [&](CFeature& f) {
    double v = 0;
    // Elements without a coordinate on this axis are passed over; if that leaves none, value is
    // not touched.
    if (!(largest ? f.max_coord(axis, v) : f.min_coord(axis, v))) return;
    if (!found || (largest ? v > value : v < value)) value = v;
    found = true;
  });
  return found;
}

namespace {
int32_t ArgExtremeCoord(CLoopReader& r, int axis, bool largest) {
  int32_t best = -1;
  double bestValue = 0;
  r.reset();
  ForEachFeature(r, [&](CFeature& f) {
    double v = 0;
    if (!(largest ? f.max_coord(axis, v) : f.min_coord(axis, v))) return;
    // The strict comparison keeps the first of equal elements.
    if (best < 0 || (largest ? v > bestValue : v < bestValue)) {
      best = r.index();
      bestValue = v;
    }
  });
  return best;
}
}  // namespace

int32_t ArgMaxCoord(CLoopReader& r, int axis) { return ArgExtremeCoord(r, axis, true); }
int32_t ArgMinCoord(CLoopReader& r, int axis) { return ArgExtremeCoord(r, axis, false); }

int32_t ArgMinDistance(CLoopReader& r, const TPt3d& p) {
  int32_t best = -1;
  double bestDist = 0;
  r.reset();
  ForEachFeature(r, [&](CFeature& f) {
    if (!IsPathMotionType(f.type)) return;
    // Clamping keeps the nearest point on the element: a parameter of 1.4 measures to its end, not
    // to a point on its extension.
    const TPt3d q = f.point_at(std::clamp(f.param(p), 0.0, 1.0));
    // Squared distances are enough for ranking, and Z is ignored.
    const double d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    if (best < 0 || d < bestDist) {
      best = r.index();
      bestDist = d;
    }
  });
  return best;
}
