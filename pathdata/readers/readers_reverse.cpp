/*
 * Steps of a wrapper are turned into steps of the readers beneath it. The reversed form swaps next
 * with prev and flips the element it fetches; the composite hands over from head to tail, or back,
 * when an inner index shows that the part has wrapped. Inner end flags are read just after a
 * reset, to tell an empty part from a filled one. The pass itself is tracked in a done flag of the
 * wrapper's own, which next raises and prev leaves alone.
 */
#include "pathdata/readers/readers_reverse.h"

#include <algorithm>
#include <stdexcept>

std::shared_ptr<CRandomReader> CloneRandomReader(CRandomReader& r) {
  CLoopReader* c = r.clone();
  auto* rr = dynamic_cast<CRandomReader*>(c);
  // Nothing owns the raw clone yet, so it has to be freed before the throw.
  if (!rr) {
    delete c;
    throw std::logic_error("CloneRandomReader: clone of a random-access reader is not random-access");
  }
  return std::shared_ptr<CRandomReader>(rr);
}

// ---- Reverse reader ----

CReverseReader::CReverseReader(CRandomReader& src, bool rev) : source(CloneRandomReader(src)), reversed(rev) {
  reset();
}

// Takes over the done flag instead of calling reset, which would send the clone back to the start.
CReverseReader::CReverseReader(const CReverseReader& other)
    : CRandomReader(other), source(CloneRandomReader(*other.source)), reversed(other.reversed), done(other.done) {}

void CReverseReader::reset() {
  source->reset();
  done = source->at_end();
  // An empty source is never asked for prev; otherwise prev from the first wraps to the last.
  if (reversed && !done) source->prev();
}

// With indices 0 to 4 reversed, reset stands on 4 and the steps visit 3, 2, 1, 0; one more wraps
// to 4, which equals first(), and done goes up. It then stays up until reset.
void CReverseReader::next() {
  if (reversed) source->prev();
  else source->next();
  // The pass ends when the reader is back on the element it started with.
  if (!done) done = source->index() == first();
}

void CReverseReader::prev() {
  if (reversed) source->next();
  else source->prev();
}

CFeature& CReverseReader::current(CFeature& f) {
  source->current(f);
  if (reversed) f.reverse();
  return f;
}

// ---- Composite reader ----

CCompositeReader::CCompositeReader(CRandomReader& head, CRandomReader& tail) : state(new State) {
  state->head = CloneRandomReader(head);
  state->tail = CloneRandomReader(tail);
  reset();
}

CCompositeReader::CCompositeReader(const CCompositeReader& other) : CRandomReader(other), state(new State) {
  state->head = CloneRandomReader(*other.state->head);
  state->tail = CloneRandomReader(*other.state->tail);
  state->done = other.state->done;
  state->in_head = other.state->in_head;
}

void CCompositeReader::reset() {
  State& s = *state;
  s.head->reset();
  s.tail->reset();
  // An empty head is passed over at once, so done starts out true only when both parts are empty.
  s.in_head = !s.head->at_end();
  s.done = !s.in_head && s.tail->at_end();
}

void CCompositeReader::next() {
  State& s = *state;
  if (s.in_head) {
    s.head->next();
    // Being back on the first index is the sign of a wrap; a head of one element shows it on its
    // very first step.
    if (s.head->index() != s.head->first()) return;
    // The head wrapped: go on with the tail, or end when it is empty.
    s.tail->reset();
    s.in_head = s.tail->at_end();
    if (s.in_head) {
      s.done = true;
      s.head->reset();
    }
    return;
  }
  s.tail->next();
  if (s.tail->index() != s.tail->first()) return;
  s.done = true;
  // The pass is over: stand on the head's first element again, or on the tail's when the head is
  // empty.
  s.head->reset();
  s.in_head = !s.head->at_end();
  if (!s.in_head) s.tail->reset();
}

void CCompositeReader::prev() {
  State& s = *state;
  if (s.in_head) {
    s.head->prev();
    // Stepping back from the first element lands on the last, so arriving at last() is the sign of
    // a backward wrap.
    if (s.head->index() != s.head->last()) return;
    // Wrapped backwards out of the head: to the tail's last element, or the head's own.
    s.tail->reset();
    s.in_head = s.tail->at_end();
    if (s.in_head) {
      s.head->reset();
      s.head->prev();
    } else {
      s.tail->prev();
    }
    return;
  }
  s.tail->prev();
  if (s.tail->index() != s.tail->last()) return;
  s.head->reset();
  s.in_head = !s.head->at_end();
  if (s.in_head) {
    s.head->prev();
  } else {
    s.tail->reset();
    s.tail->prev();
  }
}

CFeature& CCompositeReader::current(CFeature& f) {
  return state->in_head ? state->head->current(f) : state->tail->current(f);
}

int32_t CCompositeReader::index() { return state->in_head ? state->head->index() : state->tail->index(); }

// An index held by both parts, such as an element split between them, is found in the head. The
// end flag is not touched.
bool CCompositeReader::seek(int32_t i) {
  State& s = *state;
  if (s.head->seek(i)) {
    s.in_head = true;
    return true;
  }
  if (s.tail->seek(i)) {
    s.in_head = false;
    return true;
  }
  return false;
}

// A part without a box adds nothing, and the result is false only when neither has one. The tail
// is measured into its own box so that the head's result survives until the two are merged.
bool CCompositeReader::boxes(CBox3d& box, bool planar) {
  State& s = *state;
  const bool headBox = planar ? s.head->bbox_2d(box) : s.head->bbox(box);
  if (!headBox) return planar ? s.tail->bbox_2d(box) : s.tail->bbox(box);
  CBox3d t;
  if (!(planar ? s.tail->bbox_2d(t) : s.tail->bbox(t))) return true;
  box.max.x = std::max(box.max.x, t.max.x);
  box.max.y = std::max(box.max.y, t.max.y);
  box.min.x = std::min(box.min.x, t.min.x);
  box.min.y = std::min(box.min.y, t.min.y);
  if (!planar) {
    box.max.z = std::max(box.max.z, t.max.z);
    box.min.z = std::min(box.min.z, t.min.z);
  }
  return true;
}

bool CCompositeReader::bbox(CBox3d& box) { return boxes(box, false); }
bool CCompositeReader::bbox_2d(CBox3d& box) { return boxes(box, true); }
