/*
 * Turns searches over a reader into positions of element index and parameter. The extreme and
 * nearest searches run the index loops of readers_algo on a rewound clone, then seek that clone to
 * the winning element to work out the parameter. Source spans go the other way: the packed source
 * words of one region's elements are decoded and projected back onto the other region's path.
 * Element stepping first derives its limits from the tool length and then feeds a sink from the
 * stepper.
 */
#include "pathdata/readers/reader_positions.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

namespace {

double Clamp01(double t) { return std::clamp(t, 0.0, 1.0); }

double Coord(const TPt3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// A private copy of the reader, so that a search never moves the caller's position.
std::unique_ptr<CLoopReader> Scan(CLoopReader& reader) {
  std::unique_ptr<CLoopReader> r(reader.clone());
  r->reset();
  return r;
}

CPathPos ExtremeReaderPos(CRandomReader& reader, int axis, bool highest) {
  if (axis < 0 || axis > 2) return {-1, 0.0};
  auto r = Scan(reader);
  const int32_t index = highest ? ArgMaxCoord(*r, axis) : ArgMinCoord(*r, axis);
  // The cast is unchecked: it relies on the clone of a random reader being a random reader too.
  auto* random = static_cast<CRandomReader*>(r.get());
  CFeature f;
  if (index < 0 || !random->seek(index)) return {-1, 0.0};
  random->current(f);
  const double s = Coord(f.start(), axis), e = Coord(f.end(), axis);
  // With a start at 5 and an end at 2, the highest position gets parameter 0 and the lowest gets
  // 1. Equal ends give 0 in both cases.
  return {index, (highest ? e > s : e < s) ? 1.0 : 0.0};
}

int32_t SourceWord(const CFeature& f) { return f.u.std_feat.ref.slot; }
// -1 is the word of an element made from nothing (no source entity), not a reference.
bool RefersToRegion(const CFeature& f) { return SourceWord(f) < 0 && SourceWord(f) != kNoGeoRef.slot; }

// The position on b's element named by a source word of the parameter nearest p.
CPathPos SourcePos(CPath* b, int32_t word, const TPt3d& p) {
  // The masks drop the sign bit: the word -2147221499 has bit 31 set above 2 * 131072 + 5, so it
  // gives element 5 and shape 2.
  const int32_t index = SourceWordElement(word);
  CFeature e;
  // Without a path or such an element, the decoded index is still returned, with parameter 0.
  if (!b || !b->get(index, e)) return {index, 0.0};
  return {index, Clamp01(e.param(p))};
}

}  // namespace

bool NearestReaderPos(CRandomReader& reader, const TPt3d& point, int32_t& index, double& parameter) {
  // Both outputs are set before the search so that a false result still leaves them defined.
  index = reader.first();
  parameter = 0;
  auto r = Scan(reader);
  const int32_t best = ArgMinDistance(*r, point);
  auto* random = static_cast<CRandomReader*>(r.get());
  CFeature f;
  if (best < 0 || !random->seek(best)) return false;
  index = best;
  parameter = Clamp01(random->current(f).param(point));
  return true;
}

CPathPos HighestReaderPos(CRandomReader& reader, int axis) { return ExtremeReaderPos(reader, axis, true); }
CPathPos LowestReaderPos(CRandomReader& reader, int axis) { return ExtremeReaderPos(reader, axis, false); }

void CollectSourceSpans(CPathRgn& a, CPathRgn& b, std::vector<SourceSpan>& list) {
  list.clear();
  CPath* bPath = b.path();
  for (int32_t s = 0; s < a.shape_count(); ++s) {
    CPathShapeReader shape(a, s);
    if (shape.find_first(&RefersToRegion) < 0) continue;
    // Once round the shape from its first referring element.
    auto round = MakeReaderSpanAtParam(shape, -1, 0.0);
    round->reset();
    CFeature f, last;
    for (;;) {
      if (FindFirstIndex(*round, &RefersToRegion) < 0) break;
      round->current(f);
      SourceSpan span;
      span.start_shape = SourceWordShape(SourceWord(f));
      // The start has to be taken here, because the loop below reads the following elements into
      // the same f.
      span.start = SourcePos(bPath, SourceWord(f), f.start());
      // The run goes on while the elements refer; its last element gives the end.
      last = f;
      // The test overwrites f with the next element, so last trails one behind and still holds the
      // final referring element when the test fails.
      for (round->next(); !round->at_end() && RefersToRegion(round->current(f)); round->next()) last = f;
      span.end_shape = SourceWordShape(SourceWord(last));
      span.end = SourcePos(bPath, SourceWord(last), last.end());
      list.push_back(span);
      // When a non-referring element ended the run instead, the outer loop searches on from it for
      // the next run.
      if (round->at_end()) break;
    }
  }
}

FeatStepper::SegParams MakeStepLimits(const CFeature& f, int32_t tool, double tolerance, double longest_step) {
  FeatStepper::SegParams p;
  p.tol = tolerance;
  p.max_step = longest_step;
  if (!IsToolAxisKind(f.type)) return p;
  const double len = StepSvc::GetMTlLen(tool);
  if (!(len > 0)) return p;
  // A turn by angle a at radius len departs from its chord by len * (1 - cos(a / 2)), solved here
  // for a in degrees. A length of 100 and a tolerance of 0.1 give about 5.13 degrees. Tolerances
  // of len or more set no angle limit.
  if (p.tol > 0 && p.tol < len) p.max_angle = 2.0 * std::acos((len - p.tol) / len) * 180.0 / M_PI;
  if (p.max_step > 0) {
    const TPt3d top0 = f.start() + f.start_ijk() * len;
    const TPt3d top1 = f.end() + f.end_ijk() * len;
    const double d = (top1 - top0).length();
    // If the tool's top moves 30 in a straight line and the longest step is 10, one step may cover
    // a third of the parameter range.
    if (d > p.max_step) p.max_frac = p.max_step / d;
  }
  return p;
}

bool StepElementPositions(const CFeature& f, int32_t tool, double tolerance, double longest_step,
                          const StepPositionSink& sink) {
  std::shared_ptr<FeatStepper> st = MakeFeatStepper(f, MakeStepLimits(f, tool, tolerance, longest_step));
  if (!st) return false;
  bool first = true;
  for (; !st->at_end(); st->next()) {
    // Neighbouring steps share a point, so just the first reports its start: three steps give four
    // positions.
    if (first) sink(st->start_value(), st->start_pos(), st->start_axis());
    first = false;
    sink(st->end_value(), st->end_pos(), st->end_axis());
  }
  return true;
}
