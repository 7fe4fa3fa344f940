/*
 * Positions given as index and parameter become trimmed reads of a path. MakeReaderSpan settles
 * both positions, then builds one trim reader, or two joined by a composite when the span runs
 * past the last element. Each trim reader checks its range again in Normalise and cuts its end
 * elements only as they are fetched. The pacing timer is independent of all this.
 */
#include "pathdata/readers/readers_trim.h"

#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/store/stored_path.h"
#include "services/ticks.h"

bool TrimFeatureTo(CFeature& f, double a, double b, TPt3d* start, TPt3d* end) {
  if (a > b) return false;
  // Both cuts are made on a copy, so a failure in the second leaves f as it was. For a = 0.2 and b
  // = 0.8 the second cut falls at 0.25 of the shortened element.
  CFeature work(f);
  if (b < 1 && !work.trim_at(b, nullptr, true)) return false;
  // After the first cut the element spans [0, b] of the old one: a lies at a / b on it.
  if (a > 0 && b > 0 && !work.trim_at(a / b, nullptr, false)) return false;
  f = work;
  if (start) *start = f.start();
  if (end) *end = f.end();
  return true;
}

// Moves the ends off element borders so that no piece of zero length is read: (2, 1.0) to (5, 0.0)
// becomes (3, 0.0) to (4, 1.0). From (2, 1.0) to (3, 0.0) nothing remains, and the piece is
// invalid.
CTrimReader::Piece CTrimReader::Normalise(CPath* path, CPathPos s, CPathPos e) {
  const Piece invalid{1, 0, 0, 1};  // last below first: the reader starts at its end
  const int32_t count = path ? path->count() : 0;
  if (count <= 0) return invalid;
  if (e.index == -1 && e.parameter >= 1.0) e = {count - 1, 1.0};
  if (s.parameter < 0) s.parameter = 0;
  if (s.parameter >= 1) {
    if (s.index >= e.index) return invalid;
    s = {s.index + 1, 0.0};
  }
  if (e.parameter > 1) e.parameter = 1;
  if (e.parameter <= 0) {
    if (e.index <= s.index) return invalid;
    e = {e.index - 1, 1.0};
  }
  if (s.index < 0 || e.index >= count) return invalid;
  const bool before = s.index < e.index || (s.index == e.index && e.parameter > s.parameter);
  if (!before) return invalid;
  return {s.index, e.index, s.parameter, e.parameter};
}

CTrimReader::CTrimReader(CPath* path, CPathPos from, CPathPos to) : CTrimReader(path, Normalise(path, from, to)) {}

CTrimReader::CTrimReader(CPath* path, const Piece& p) : CPathReader(path, p.first, p.last), t0_(p.t0), t1_(p.t1) {}

CFeature& CTrimReader::current(CFeature& f) {
  CPathReader::current(f);
  const int32_t i = index();
  // When the piece lies within one element, that element is both first and last and is cut at both
  // ends.
  if (i == first() || i == last()) TrimFeatureTo(f, i == first() ? t0_ : 0.0, i == last() ? t1_ : 1.0);
  return f;
}

bool CPathPos::normalize_forward(int32_t first, int32_t last, bool wrap) {
  if (parameter < 1) {
    if (parameter < 0) parameter = 0;
    return true;
  }
  if (index < last) {
    ++index;
    parameter = 0;
    return true;
  }
  if (wrap) *this = {first, 0.0};
  return false;
}

bool CPathPos::normalize_backward(int32_t first, int32_t last, bool wrap) {
  if (parameter > 0) {
    if (parameter > 1) parameter = 1;
    return true;
  }
  if (index > first) {
    --index;
    parameter = 1;
    return true;
  }
  if (wrap) *this = {last, 1.0};
  return false;
}

std::shared_ptr<CRandomReader> MakeReaderSpan(CPathReader& reader, CPathPos start, CPathPos end, bool wrap) {
  CPath* path = reader.path();
  const int32_t first = reader.first(), last = reader.last();
  if (wrap) {
    for (CPathPos* p : {&start, &end}) {
      if (p->index > last) p->index = first;
      else if (p->index < first) p->index = last;
    }
  } else if (end.index < 0) {
    end.index = last;
  }
  // Start moves forward and end backward, so one position can become two. With wrap, (first, 0) as
  // both gives an end of (last, 1), and a single reader covers the loop.
  start.normalize_forward(first, last, wrap);
  end.normalize_backward(first, last, wrap);
  const bool wraps = start.index > end.index || (start.index == end.index && end.parameter <= start.parameter);
  if (wrap && wraps) {
    // For elements 0 to 9 and position (4, 0.3) twice, the head runs from there to the end of 9
    // and the tail from 0 back to there; element 4 comes out in two parts. The composite clones
    // both, so these locals may go.
    CTrimReader head(path, start, CPathPos{last, 1.0});
    CTrimReader tail(path, CPathPos{first, 0.0}, end);
    return std::make_shared<CCompositeReader>(head, tail);
  }
  return std::make_shared<CTrimReader>(path, start, end);
}

std::shared_ptr<CRandomReader> MakeReaderSpanAt(CPathReader& reader, CPathPos position) {
  return MakeReaderSpan(reader, position, position, true);
}

std::shared_ptr<CRandomReader> MakeReaderSpanAtParam(CPathReader& reader, int32_t index, double parameter) {
  if (index < 0) index = reader.index();
  return MakeReaderSpanAt(reader, CPathPos{index, parameter});
}

// A burst call leaves last_tick_ alone. The unsigned subtraction keeps the elapsed time right when
// the tick counter overflows. With interval 100 and last tick 1000, 1100 is refused and 1101 let
// through.
bool PacingTimer::due() {
  if (burst_ > 0) {
    --burst_;
    return true;
  }
  const int32_t now = int32_t(CurrentTicks());
  if (int32_t(uint32_t(now) - uint32_t(last_tick_)) <= interval_) return false;
  last_tick_ = now;
  return true;
}
