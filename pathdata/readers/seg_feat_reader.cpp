// Segmenting readers.
#include "pathdata/readers/seg_feat_reader.h"

#include <cstring>
#include <utility>

namespace {

// The element's attribute fields: corner class (byte 92), the two halves of the source
// reference (96, 104), the generated flag (112) and the state (113), as stored.
constexpr size_t kAttrFrom = 92;
// One past the last byte copied: the four-byte state begins at 113.
constexpr size_t kAttrTo = 117;

int32_t ThreeAxisSegmentType(const CFeature& e) {
  return e.type == kFeatThread || e.type == kFeatArcThread ? kFeatThread : kFeatLine;
}

}  // namespace

C3AxisSegFeatReader::C3AxisSegFeatReader(const CFeature& element, const FeatStepper::SegParams& limits)
    : C3AxisSegFeatReader(element, limits, ThreeAxisSegmentType(element)) {}

C3AxisSegFeatReader::C3AxisSegFeatReader(const CFeature& element, const FeatStepper::SegParams& limits,
                                         int32_t segmentType)
    : stepper(MakeFeatStepper(element, limits)) {
  segment.set_type(segmentType);
  // Copies by byte offset within trFeature, so the two constants must follow any change to that
  // layout. The ends are not copied; current sets them for each step.
  std::memcpy(reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&segment)) + kAttrFrom,
              reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&element)) + kAttrFrom,
              kAttrTo - kAttrFrom);
  fresh = true;
  // Without a stepper the reader is at its end from the start, and reset leaves it so.
  done = !stepper || stepper->at_end();
}

// The stepper is cloned, not shared, so that moving one reader does not move the other.
C3AxisSegFeatReader::C3AxisSegFeatReader(const C3AxisSegFeatReader& o)
    : CLoopReader(o),
      stepper(o.stepper ? std::shared_ptr<FeatStepper>(o.stepper->clone()) : nullptr),
      fresh(o.fresh),
      done(o.done),
      segment(o.segment) {}

// The copy is made before anything is changed, which also makes self-assignment harmless.
C3AxisSegFeatReader& C3AxisSegFeatReader::operator=(const C3AxisSegFeatReader& o) {
  C3AxisSegFeatReader tmp(o);
  swap(tmp);
  return *this;
}

C3AxisSegFeatReader::~C3AxisSegFeatReader() = default;

void C3AxisSegFeatReader::swap(C3AxisSegFeatReader& o) {
  std::swap(stepper, o.stepper);
  std::swap(fresh, o.fresh);
  std::swap(done, o.done);
  CFeature t(segment);
  segment = o.segment;
  o.segment = t;
}

// Gives the wrap to the first segment: the stepper is restarted only when the reader is next used
// after its end, while done stays set.
void C3AxisSegFeatReader::rewind_if_spent() {
  if (done && stepper && stepper->at_end()) stepper->reset();
}

// A stepper that has not moved since it was made or last reset needs no restart; fresh records
// that.
void C3AxisSegFeatReader::reset() {
  if (!stepper) return;
  if (!fresh) {
    stepper->reset();
    fresh = true;
  }
  done = stepper->at_end();
}

void C3AxisSegFeatReader::next() {
  if (!stepper) return;
  rewind_if_spent();
  stepper->next();
  fresh = false;
  // Once set, done survives further steps, even though the stepper has been restarted by then.
  if (!done) done = stepper->at_end();
}

CFeature& C3AxisSegFeatReader::current(CFeature& f) {
  f.assign(segment);
  if (!stepper) return f;
  rewind_if_spent();
  f.set_start(stepper->start_pos());
  f.set_end(stepper->end_pos());
  return f;
}

C5AxisSegFeatReader::C5AxisSegFeatReader(const CFeature& element, const FeatStepper::SegParams& limits)
    : C3AxisSegFeatReader(element, limits, kFeatLineIJK) {}

CFeature& C5AxisSegFeatReader::current(CFeature& f) {
  // The base call comes first because it may restart the stepper; the axes are then taken from the
  // same step as the positions.
  C3AxisSegFeatReader::current(f);
  if (stepper) {
    f.set_start_ijk(stepper->start_axis());
    f.set_end_ijk(stepper->end_axis());
  }
  return f;
}

// Clearing out first means that an unsupported kind leaves no old segments behind. If no stepper
// can be made, the loop body never runs and the result is false as well.
bool SegmentFeatureForWriter(const CFeature& element, double tolerance, std::vector<CFeature>& out) {
  out.clear();
  FeatStepper::SegParams s;
  s.tol = tolerance;
  std::unique_ptr<C3AxisSegFeatReader> r;
  switch (element.type) {
    case kFeatSpline:
    case kFeatArc3D:
    case kFeatSpiral:
      r = std::make_unique<C3AxisSegFeatReader>(element, s);
      break;
    case kFeatArcIJK:
    case kFeatSplineIJK:
    case kFeatSpiralIJK:
      r = std::make_unique<C5AxisSegFeatReader>(element, s);
      break;
    default:
      return false;
  }
  CFeature seg;
  // One scratch element serves all steps, as push_back stores a copy of it.
  for (r->reset(); !r->at_end(); r->next()) out.push_back(r->current(seg));
  return !out.empty();
}
