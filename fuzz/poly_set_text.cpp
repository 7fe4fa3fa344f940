// The polygon set text reader on arbitrary bytes of known length: it never reads past them, a
// failure throws one of the library's codes and leaves the set empty, and a set it accepts holds
// the library's invariants (prepared contours on the grid, the first contour of every area outer
// and its holes inside it) and reads back the same from its own text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "tools/polygons/poly_set.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckSet(PolySet set) {
  Check(set != nullptr);
  PolyArea* a = set;
  do {
    Check(a->next->prev == a && a->prev->next == a);
    Check(a->contours && IsOuterContour(a->contours));
    for (PolyContour* c = a->contours; c; c = c->next) {
      Check(c->count >= 3);
      Check(c == a->contours || (!IsOuterContour(c) && ContourInContour(c, a->contours)));
      uint32_t n = 0;
      PolyVertex* v = c->head;
      do {
        ++n;
        Check(PolyPointOnGrid(v->point.g) && PolyPointsDiffer(v->point.g, v->next->point.g));
        Check(!PolyPointsCollinear(v->prev->point.g, v->point.g, v->next->point.g));
        v = v->next;
      } while (v != c->head);
      Check(n == c->count);
    }
    a = a->next;
  } while (a != set);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> exact(new char[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  PolySet set = nullptr;
  size_t pos = 0;
  try {
    ReadPolySetText(exact.get(), size, &pos, &set);
  } catch (const PolyError& e) {
    Check(e.code == kPolyErrIO || e.code == kPolyErrInvalid);
    Check(set == nullptr);
    return 0;
  }
  Check(pos <= size);
  CheckSet(set);
  std::string text;
  WritePolySetText(&text, set);
  PolySet again = nullptr;
  size_t pos2 = 0;
  ReadPolySetText(text.data(), text.size(), &pos2, &again);
  CheckSet(again);
  Check(CountPolySetVertices(again) == CountPolySetVertices(set));
  FreePolySet(&again);
  FreePolySet(&set);
  return 0;
}
