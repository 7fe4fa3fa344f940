/*
 * Curves are cut in two stages: StepFeature walks a stepper and collects points, then the reader
 * delivers each neighbouring pair of points as one line. The cutting is done in load, once for
 * each element the source arrives at; next merely counts pieces until the points run out, and
 * current builds the line on request from the stored points.
 */
#include "pathdata/readers/readers_seg.h"

#include "pathdata/steppers/feat_stepper.h"

bool StepFeature(const CFeature& f, double tolerance, std::vector<StepInfo>& out) {
  FeatStepper::SegParams s;
  s.tol = tolerance;
  std::shared_ptr<FeatStepper> st = MakeFeatStepper(f, s);
  if (!st) return false;
  st->reset();
  std::vector<StepInfo> pts;
  // The start point goes in first and each step adds its end point, so 3 steps give 4 points.
  pts.push_back({st->start_value(), st->start_pos(), true, false});
  // A stepper never takes more than 32,000 steps; the bound only guards a faulty one.
  for (int n = 0; !st->at_end() && n <= 40000; ++n) {
    pts.push_back({st->end_value(), st->end_pos(), true, false});
    st->next();
  }
  out.insert(out.end(), pts.begin(), pts.end());
  return true;
}

bool IsSegmentedType(int mode, int32_t t) {
  switch (mode) {
    case 1:
      return t == kFeatSpline || t == kFeatSplineIJK;
    case 2:
      // The range tests rest on the numeric order of the type constants; renumbering them changes
      // which kinds are cut.
      return t == kFeatPoint || t == kFeatCircle || t == kFeatCurveSpan || (t >= kFeatSpline && t <= kFeatRapidABC) ||
             (t >= kFeatArc3D && t <= kFeatSpiralIJK) || t == kFeatArcThread;
    default:
      return false;
  }
}

CSegReader::CSegReader(CLoopReader& source, double tolerance, int mode) : state(new State) {
  state->source.reset(source.clone());
  state->element.set_type(kFeatNothing);
  state->tolerance = tolerance;
  state->mode = mode;
  reset();
}

// Copies the points and piece number as they stand; calling load would go back to the first piece.
CSegReader::CSegReader(const CSegReader& other) : CLoopReader(other), state(new State) {
  state->source.reset(other.state->source->clone());
  state->mode = other.state->mode;
  state->element = other.state->element;
  state->tolerance = other.state->tolerance;
  state->piece = other.state->piece;
  state->steps = other.state->steps;
}

void CSegReader::reset() {
  state->source->reset();
  load();
}

void CSegReader::load() {
  State& s = *state;
  s.steps.clear();
  s.piece = 0;
  if (s.source->at_end()) return;
  s.source->current(s.element);
  if (!IsSegmentedType(s.mode, s.element.type)) return;
  StepFeature(s.element, s.tolerance, s.steps);
  s.piece = 1;
  // The pieces keep the element's attributes, not its curve data.
  s.element.clear_custom_ptr();
  s.element.set_type(kFeatNothing);
}

// Four points make pieces 1, 2 and 3; the step to 4 moves the source on. An uncut element has no
// points, so its first step already leaves it.
void CSegReader::next() {
  State& s = *state;
  ++s.piece;
  if (s.piece >= int(s.steps.size())) {
    s.source->next();
    load();
  }
}

CFeature& CSegReader::current(CFeature& f) {
  const State& s = *state;
  f = s.element;
  if (s.mode == 0 || s.piece < 1 || s.piece >= int(s.steps.size())) return f;
  f.set_type(kFeatLine);
  const TPt3d a = s.steps[size_t(s.piece - 1)].pos, b = s.steps[size_t(s.piece)].pos;
  f.set_start(a);
  f.set_end(b);
  TPt3d d = b - a;
  const double len = d.length();
  // A piece of practically no length gets the x axis as its direction, which avoids dividing by
  // zero.
  d = len > 1e-15 ? d * (1.0 / len) : TPt3d{1, 0, 0};
  FeatCircle& c = f.u.std_feat.feat_type.acircle;
  c.centre[0] = d.x;
  c.centre[1] = d.y;
  c.centre[2] = d.z;
  return f;
}
