/*
 * Holds the storage and geometry of polygon sets, along with their text form and the conversion
 * between real and grid coordinates. A set is a circular ring of areas; an area has a
 * null-terminated list of contours with the outer one first, and a contour is a circular ring of
 * vertices. New contours are built by AppendVertex, must pass PrepareContour to get their
 * orientation bit, and are then placed by AddContour, which takes them over. Inner functions throw
 * PolyError, while the file functions turn errors into codes. Memory comes from calloc and goes
 * back through free.
 */
#include "tools/polygons/poly_set.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_bytes.h"

namespace {

[[noreturn]] void Fail(int code) { throw PolyError{code}; }

// The memory is zeroed and no constructor runs, so new nodes start with null links and clear
// flags.
template <class T>
T* Alloc() {
  T* p = static_cast<T*>(std::calloc(1, sizeof(T)));
  if (!p) Fail(kPolyErrMemory);
  return p;
}

void RecomputeBox(PolyContour* c) {
  PolyVertex* v = c->head;
  c->boxMin.g = c->boxMax.g = v->point.g;
  for (PolyVertex* w = v->next; w != v; w = w->next) WidenPolyBox(&c->boxMin.g, &c->boxMax.g, w->point.g);
}

void FreeVertexRing(PolyVertex* head) {
  if (!head) return;
  // The head is freed last because it marks the end of the loop.
  PolyVertex* v = head->next;
  while (v != head) {
    PolyVertex* n = v->next;
    std::free(v);
    v = n;
  }
  std::free(head);
}

void FreeContourList(PolyContour* c) {
  while (c) {
    PolyContour* n = c->next;
    FreeVertexRing(c->head);
    std::free(c);
    c = n;
  }
}

// Adapts the argument order for PolySetAreaTest: data is the contour that may lie inside, c the
// one that may contain it.
bool InContourTest(const PolyContour* c, const void* data) {
  return ContourInContour(static_cast<const PolyContour*>(data), c);
}
bool PointTest(const PolyContour* c, const void* data) {
  return PointInContour(*static_cast<const PolyGridPoint*>(data), c);
}

}  // namespace

PolyArea* NewPolyArea() {
  PolyArea* a = Alloc<PolyArea>();
  // A single node is linked to itself, so ring insertion and walks need no special case for it.
  a->next = a->prev = a;
  return a;
}

PolyVertex* NewPolyVertex(PolyGridPoint p) {
  PolyVertex* v = Alloc<PolyVertex>();
  v->next = v->prev = v;
  v->point.g = p;
  return v;
}

PolyContour* NewPolyContour(PolyGridPoint p) {
  PolyContour* c = Alloc<PolyContour>();
  try {
    c->head = NewPolyVertex(p);
  } catch (...) {
    std::free(c);
    throw;
  }
  c->count = 1;
  c->boxMin.g = c->boxMax.g = p;
  return c;
}

// Creates the contour on the first point; after that, inserting before the head appends at the
// end. The vertex is allocated before any link changes, so a failure leaves the contour intact.
void AppendVertex(PolyContour** contour, PolyGridPoint p) {
  if (!*contour) {
    *contour = NewPolyContour(p);
    return;
  }
  PolyContour* c = *contour;
  PolyVertex* v = NewPolyVertex(p);
  PolyVertex* last = c->head->prev;
  v->prev = last;
  v->next = c->head;
  last->next = v;
  c->head->prev = v;
  ++c->count;
  WidenPolyBox(&c->boxMin.g, &c->boxMax.g, p);
}

// Compares slopes by cross multiplication, exact in 64 bits for grid points. For (0,0), (2,1),
// (4,2) both products are 2. It is also true if b equals a neighbour or if c returns to a, so
// PrepareContour removes spikes as well.
bool PolyPointsCollinear(PolyGridPoint a, PolyGridPoint b, PolyGridPoint c) {
  return (int64_t(b.y) - a.y) * (int64_t(c.x) - b.x) == (int64_t(c.y) - b.y) * (int64_t(b.x) - a.x);
}

void WidenPolyBox(PolyGridPoint* min, PolyGridPoint* max, PolyGridPoint p) {
  if (p.x < min->x) min->x = p.x;
  if (p.y < min->y) min->y = p.y;
  if (p.x > max->x) max->x = p.x;
  if (p.y > max->y) max->y = p.y;
}

void WidenRealRange(PolyRealPoint* min, PolyRealPoint* max, PolyRealPoint p) {
  if (p.x < min->x) min->x = p.x;
  if (p.y < min->y) min->y = p.y;
  if (p.x > max->x) max->x = p.x;
  if (p.y > max->y) max->y = p.y;
}

bool PolyBoxInBox(const PolyContour* a, const PolyContour* b) {
  return a->boxMin.g.x >= b->boxMin.g.x && a->boxMin.g.y >= b->boxMin.g.y && a->boxMax.g.x <= b->boxMax.g.x &&
         a->boxMax.g.y <= b->boxMax.g.y;
}

bool PointStrictlyInBox(PolyGridPoint p, const PolyContour* c) {
  return p.x > c->boxMin.g.x && p.x < c->boxMax.g.x && p.y > c->boxMin.g.y && p.y < c->boxMax.g.y;
}

// Removes repeated and straight vertices, then sets count, box and orientation bit. It returns
// false for fewer than three vertices or zero area; the contour then still belongs to the caller
// and its orientation bit is not updated.
bool PrepareContour(PolyContour* c) {
  PolyVertex* head = c->head;
  c->boxMin.g = c->boxMax.g = head->point.g;
  // One walk judges a vertex against neighbours that a later removal may change (the vertex
  // before a removed one, the head once the ring's end goes): walk again until a walk removes
  // nothing, so that the prepared ring has no straight or repeated vertex left.
  for (bool removed = true; removed;) {
    removed = false;
    PolyVertex* prev = head->prev;
    PolyVertex* cur = head;
    do {
      PolyVertex* next = cur->next;
      // The two guards keep a ring of one vertex from matching itself and a ring of two from
      // counting as straight.
      const bool same = cur != prev && PolyPointsEqual(cur->point.g, prev->point.g);
      const bool straight = next != prev && PolyPointsCollinear(prev->point.g, cur->point.g, next->point.g);
      if (same || straight) {
        UnlinkPolyNode(cur);
        // The head marks the end of the walk, so it moves to a vertex that stays. That vertex may
        // go unjudged in this walk, which the repeat makes up for.
        if (cur == head) head = prev;
        std::free(cur);
        removed = true;
      } else {
        prev = cur;
      }
      cur = next;
    } while (cur != head);
    if (prev != head && PolyPointsEqual(prev->point.g, head->point.g)) {
      UnlinkPolyNode(prev);
      std::free(prev);
      removed = true;
    }
  }
  c->head = head;
  uint32_t n = 0;
  int64_t sum = 0;
  PolyVertex* v = head;
  do {
    ++n;
    const PolyGridPoint a = v->prev->point.g, b = v->point.g;
    // Adds up twice the signed area, positive for a counter-clockwise ring. The square (0,0),
    // (1,0), (1,1), (0,1) gets 2 from its top edge and 0 from the other three, so it is outer.
    sum += (int64_t(a.y) + b.y) * (int64_t(a.x) - b.x);
    v = v->next;
  } while (v != head);
  c->count = n;
  RecomputeBox(c);
  if (n < 3 || sum == 0) return false;
  if (sum > 0)
    c->flags |= kContourOuter;
  else
    c->flags &= ~kContourOuter;
  return true;
}

// Swaps the links in place and flips the orientation bit to match. Vertex flags stay where they
// are, although each edge now starts at its other end.
void ReverseContour(PolyContour* c) {
  PolyVertex* v = c->head;
  do {
    PolyVertex* n = v->next;
    v->next = v->prev;
    v->prev = n;
    v = n;
  } while (v != c->head);
  c->flags ^= kContourOuter;
}

// The area must be alone in its ring, because its own links are overwritten.
void AppendArea(PolySet* set, PolyArea* area) {
  if (!*set) {
    *set = area;
    return;
  }
  PolyArea* first = *set;
  area->prev = first->prev;
  area->next = first;
  first->prev->next = area;
  first->prev = area;
}

// An outer contour opens a new area, and a hole joins the innermost area that contains it. With an
// outer square from 0 to 100 and an island from 40 to 60, a hole from 45 to 55 goes to the island.
// Failure is thrown before anything is linked, so the caller still owns the contour.
void AddContour(PolySet* set, PolyContour* contour) {
  if (IsOuterContour(contour)) {
    PolyArea* a = NewPolyArea();
    a->contours = contour;
    contour->next = nullptr;
    AppendArea(set, a);
    return;
  }
  PolyArea* best = nullptr;
  if (PolyArea* first = *set) {
    PolyArea* a = first;
    do {
      if (a->contours && ContourInContour(contour, a->contours)) {
        // Of two areas that both contain the hole, the one whose outer contour lies within the
        // other's wins.
        if (!best || ContourInContour(a->contours, best->contours)) best = a;
      }
      a = a->next;
    } while (a != first);
  }
  if (!best) Fail(kPolyErrInvalid);
  // Inserted behind the outer contour, which has to stay first in the list.
  contour->next = best->contours->next;
  best->contours->next = contour;
}

// With crossLink, each source vertex and its copy point at each other through prevStub. This
// overwrites that field in the source too, although src is const.
PolyContour* CopyContour(const PolyContour* src, bool crossLink) {
  PolyContour* c = nullptr;
  try {
    PolyVertex* v = src->head;
    do {
      AppendVertex(&c, v->point.g);
      if (crossLink) {
        PolyVertex* copy = c->head->prev;
        v->prevStub = reinterpret_cast<PolyStub*>(copy);
        copy->prevStub = reinterpret_cast<PolyStub*>(v);
      }
      v = v->next;
    } while (v != src->head);
  } catch (...) {
    FreeContour(&c);
    throw;
  }
  // Count and box are taken over from the source, replacing the values that AppendVertex gathered.
  c->count = src->count;
  c->flags = src->flags;
  c->boxMin = src->boxMin;
  c->boxMax = src->boxMax;
  return c;
}

// Copies the contours first and the triangles after them: a triangle points at source vertices,
// and the cross links just set lead from those to the copies.
PolySet CopyPolyArea(const PolyArea* area) {
  PolySet out = nullptr;
  try {
    for (PolyContour* c = area->contours; c; c = c->next) {
      PolyContour* copy = CopyContour(c, true);
      try {
        // The copy keeps the source's role, whatever the flags of a contour taken off a list.
        if (c == area->contours) {
          PolyArea* a = NewPolyArea();
          a->contours = copy;
          copy->next = nullptr;
          AppendArea(&out, a);
        } else {
          AddContour(&out, copy);
        }
      } catch (...) {
        FreeContour(&copy);
        throw;
      }
    }
    if (area->triangleCount && out) {
      auto* t = static_cast<PolyVertex*(*)[3]>(std::calloc(area->triangleCount, sizeof(PolyVertex * [3])));
      if (!t) Fail(kPolyErrMemory);
      for (uint32_t i = 0; i < area->triangleCount; ++i)
        for (int k = 0; k < 3; ++k) t[i][k] = reinterpret_cast<PolyVertex*>(area->triangles[i][k]->prevStub);
      out->triangles = t;
      out->triangleCount = area->triangleCount;
    }
  } catch (...) {
    FreePolySet(&out);
    throw;
  }
  return out;
}

PolySet CopyPolySet(PolySet set) {
  PolySet out = nullptr;
  if (!set) return out;
  try {
    PolyArea* a = set;
    do {
      PolySet one = CopyPolyArea(a);
      if (one) AppendArea(&out, one);
      a = a->next;
    } while (a != set);
  } catch (...) {
    FreePolySet(&out);
    throw;
  }
  return out;
}

// A null contour is accepted and the pointer is nulled afterwards, so error paths can call this
// without checking.
void FreeContour(PolyContour** contour) {
  if (!*contour) return;
  FreeVertexRing((*contour)->head);
  std::free(*contour);
  *contour = nullptr;
}

// Empties the area but leaves it linked in its ring; unlinking and freeing it is up to the caller.
void ClearPolyArea(PolyArea* area) {
  FreeContourList(area->contours);
  area->contours = nullptr;
  std::free(area->triangles);
  area->triangles = nullptr;
  area->triangleCount = 0;
}

void FreePolySet(PolySet* set) {
  PolyArea* first = *set;
  if (!first) return;
  PolyArea* a = first;
  do {
    PolyArea* n = a->next;
    ClearPolyArea(a);
    std::free(a);
    a = n;
  } while (a != first);
  *set = nullptr;
}

// Counts the edges that cross the horizontal line through p to its right; an odd count means
// inside. For (1,1) in the square from 0 to 4, only the edge at x = 4 counts. Points on the border
// of the box are outside.
bool PointInContour(PolyGridPoint p, const PolyContour* c) {
  if (!c || !PointStrictlyInBox(p, c)) return false;
  bool in = false;
  const PolyVertex* v = c->head;
  do {
    const PolyGridPoint a = v->point.g, b = v->prev->point.g;  // v and its predecessor w
    // The y range is half open, so a vertex at the height of p is not counted twice where the
    // contour passes through it.
    if (a.y <= p.y && p.y < b.y &&
        (int64_t(b.y) - a.y) * (int64_t(p.x) - a.x) < (int64_t(p.y) - a.y) * (int64_t(b.x) - a.x))
      in = !in;
    else if (b.y <= p.y && p.y < a.y &&
             (int64_t(p.x) - a.x) * (int64_t(b.y) - a.y) > (int64_t(p.y) - a.y) * (int64_t(b.x) - a.x))
      in = !in;
    v = v->next;
  } while (v != c->head);
  return in;
}

// One vertex stands for the whole contour, so the answer holds only for contours that do not cross
// each other.
bool ContourInContour(const PolyContour* a, const PolyContour* b) {
  return PolyBoxInBox(a, b) && PointInContour(a->head->point.g, b);
}

// True if some area's outer contour passes the test and none of its holes does. A hit in a hole
// only rules out that area: an island inside the hole is an area of its own and gets its turn.
bool PolySetAreaTest(PolySet set, bool (*test)(const PolyContour*, const void*), const void* data) {
  if (!set) return false;
  PolyArea* a = set;
  do {
    if (a->contours && test(a->contours, data)) {
      bool inHole = false;
      for (PolyContour* h = a->contours->next; h && !inHole; h = h->next) inHole = test(h, data);
      if (!inHole) return true;
    }
    a = a->next;
  } while (a != set);
  return false;
}

bool PointInPolySet(PolyGridPoint p, PolySet set) { return PolySetAreaTest(set, PointTest, &p); }

bool ContourInPolySet(const PolyContour* contour, PolySet set) {
  return PolySetAreaTest(set, InContourTest, contour);
}

bool PolySetOnGrid(PolySet set) {
  if (!set) return true;
  PolyArea* a = set;
  do {
    for (PolyContour* c = a->contours; c; c = c->next) {
      PolyVertex* v = c->head;
      do {
        if (!PolyPointOnGrid(v->point.g)) return false;
        v = v->next;
      } while (v != c->head);
    }
    a = a->next;
  } while (a != set);
  return true;
}

// Walks the rings and does not use the stored counts, so the number fits an array filled by the
// same kind of walk.
uint32_t CountPolySetVertices(PolySet set) {
  uint32_t n = 0;
  if (!set) return 0;
  PolyArea* a = set;
  do {
    for (PolyContour* c = a->contours; c; c = c->next) {
      PolyVertex* v = c->head;
      do {
        ++n;
        v = v->next;
      } while (v != c->head);
    }
    a = a->next;
  } while (a != set);
  return n;
}

// ---- Text form ----

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f'; }

void SkipBlanks(const char* b, size_t size, size_t* pos) {
  while (*pos < size && IsBlank(b[*pos])) ++*pos;
}

// A decimal integer as a conversion of "%d" takes it: blanks skipped, an optional sign, digits.
// Values beyond 32 bits saturate (a point there is off the grid, a count of that size never
// finds its lines).
bool ReadInt(const char* b, size_t size, size_t* pos, int64_t* value) {
  SkipBlanks(b, size, pos);
  size_t p = *pos;
  bool neg = false;
  if (p < size && (b[p] == '+' || b[p] == '-')) neg = b[p++] == '-';
  if (p >= size || b[p] < '0' || b[p] > '9') return false;
  int64_t v = 0;
  while (p < size && b[p] >= '0' && b[p] <= '9') {
    // Past 2^40 the value stops growing but the digits are still consumed, so pos ends up behind
    // the whole number.
    if (v < (int64_t(1) << 40)) v = v * 10 + (b[p] - '0');
    ++p;
  }
  *value = neg ? -v : v;
  *pos = p;
  return true;
}

void ReadCount(const char* b, size_t size, size_t* pos, int64_t* n) {
  if (!ReadInt(b, size, pos, n)) Fail(kPolyErrIO);
  SkipBlanks(b, size, pos);
}

}  // namespace

// Reads a count and then that many "x,y" pairs; the comma must follow x directly, while blanks may
// precede y. Nothing is allocated from the count, so one that is too large simply runs out of
// text. *contour is set on success only, and its old value is not freed.
void ReadContourText(const char* b, size_t size, size_t* pos, PolyContour** contour) {
  int64_t n = 0;
  ReadCount(b, size, pos, &n);
  if (n < 3) Fail(kPolyErrInvalid);
  PolyContour* c = nullptr;
  try {
    for (int64_t i = 0; i < n; ++i) {
      int64_t x = 0, y = 0;
      if (!ReadInt(b, size, pos, &x)) Fail(kPolyErrIO);
      if (*pos >= size || b[*pos] != ',') Fail(kPolyErrIO);
      ++*pos;
      if (!ReadInt(b, size, pos, &y)) Fail(kPolyErrIO);
      SkipBlanks(b, size, pos);
      // Clamping keeps the cast defined, and the comparison below detects it: 3000000000 becomes
      // 2147483647, differs from x and is refused.
      const PolyGridPoint p{int32_t(x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : x),
                            int32_t(y < INT32_MIN ? INT32_MIN : y > INT32_MAX ? INT32_MAX : y)};
      // Off the grid the exact arithmetic of the booleans would overflow.
      if (x != p.x || y != p.y || !PolyPointOnGrid(p)) Fail(kPolyErrInvalid);
      AppendVertex(&c, p);
    }
  } catch (...) {
    FreeContour(&c);
    throw;
  }
  *contour = c;
}

// Builds the whole set aside and replaces *set at the end, so a failed read leaves the old set in
// place.
void ReadPolySetText(const char* b, size_t size, size_t* pos, PolySet* set) {
  PolySet read = nullptr;
  PolyContour* c = nullptr;
  try {
    int64_t areas = 0;
    ReadCount(b, size, pos, &areas);
    if (areas <= 0) Fail(kPolyErrInvalid);
    for (int64_t i = 0; i < areas; ++i) {
      int64_t contours = 0;
      ReadCount(b, size, pos, &contours);
      if (contours <= 0) Fail(kPolyErrInvalid);
      for (int64_t k = 0; k < contours; ++k) {
        ReadContourText(b, size, pos, &c);
        if (!PrepareContour(c)) Fail(kPolyErrInvalid);
        // The position in the text decides the role: the first contour of an area is outer and the
        // others are holes, whichever way they are listed.
        if (IsOuterContour(c) != (k == 0)) ReverseContour(c);
        AddContour(&read, c);
        // The set owns the contour now; without the null, the handler would free it again.
        c = nullptr;
      }
    }
  } catch (...) {
    FreeContour(&c);
    FreePolySet(&read);
    throw;
  }
  FreePolySet(set);
  *set = read;
}

void WriteContourText(std::string* out, const PolyContour* c) {
  char line[48];
  // The stored count is written, so it has to match the ring for the text to read back.
  std::snprintf(line, sizeof line, "%u\n", c->count);
  out->append(line);
  const PolyVertex* v = c->head;
  do {
    std::snprintf(line, sizeof line, "%d,%d\n", v->point.g.x, v->point.g.y);
    out->append(line);
    v = v->next;
  } while (v != c->head);
}

void WritePolySetText(std::string* out, PolySet set) {
  char line[24];
  int areas = 0;
  if (set) {
    PolyArea* a = set;
    do {
      ++areas;
      a = a->next;
    } while (a != set);
  }
  // A null set is written as a single 0.
  std::snprintf(line, sizeof line, "%d\n", areas);
  out->append(line);
  if (!set) return;
  PolyArea* a = set;
  do {
    int n = 0;
    for (PolyContour* c = a->contours; c; c = c->next) ++n;
    std::snprintf(line, sizeof line, "%d\n", n);
    out->append(line);
    for (PolyContour* c = a->contours; c; c = c->next) WriteContourText(out, c);
    a = a->next;
  } while (a != set);
}

namespace {

// Writes to a temporary file beside the target and renames it only when complete, so a failed
// write does not touch the old file.
int SaveText(const char* path, const std::string& text) {
  const std::string temp = std::string(path) + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return kPolyErrIO;
  const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first so that it runs even after a short write; it can also report errors of data
  // still buffered.
  if (std::fclose(f) != 0 || !wrote || std::rename(temp.c_str(), path) != 0) {
    std::remove(temp.c_str());
    return kPolyErrIO;
  }
  return 0;
}

}  // namespace

int LoadPolySetFile(const char* path, PolySet* set) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) return kPolyErrIO;
  try {
    size_t pos = 0;
    ReadPolySetText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &pos, set);
  } catch (const PolyError& e) {
    return e.code;
  } catch (const std::bad_alloc&) {
    return kPolyErrMemory;
  }
  return 0;
}

// Only parses: PrepareContour is not called, so the contour keeps its direction as listed and has
// no orientation bit. The old contour is freed only after the new one has been read.
int LoadContourFile(const char* path, PolyContour** contour) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) return kPolyErrIO;
  try {
    size_t pos = 0;
    PolyContour* c = nullptr;
    ReadContourText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &pos, &c);
    FreeContour(contour);
    *contour = c;
  } catch (const PolyError& e) {
    return e.code;
  } catch (const std::bad_alloc&) {
    return kPolyErrMemory;
  }
  return 0;
}

int SavePolySetFile(const char* path, PolySet set) {
  try {
    std::string text;
    WritePolySetText(&text, set);
    return SaveText(path, text);
  } catch (const std::bad_alloc&) {
    return kPolyErrMemory;
  }
}

int SaveContourFile(const char* path, const PolyContour* contour) {
  try {
    std::string text;
    WriteContourText(&text, contour);
    return SaveText(path, text);
  } catch (const std::bad_alloc&) {
    return kPolyErrMemory;
  }
}

// ---- Grid conversion ----

namespace {

// Maps min to -524288 and max to 524287, rounding to the nearest step in between. The negated test
// also catches a NaN.
int32_t ToGrid(double v, double min, double max) {
  double g = std::floor((v - min) / (max - min) * 1048575.0 + 0.5) - 524288.0;
  // Far off the box the value is still off the grid, but the cast stays defined.
  if (!(g >= double(INT32_MIN))) g = double(INT32_MIN);
  if (g > double(INT32_MAX)) g = double(INT32_MAX);
  return int32_t(g);
}

}  // namespace

PolyGridPoint GridFromPoint(PolyRealPoint p, PolyRealPoint min, PolyRealPoint max) {
  return {ToGrid(p.x, min.x, max.x), ToGrid(p.y, min.y, max.y)};
}

PolyRealPoint PointFromGrid(PolyGridPoint g, PolyRealPoint min, PolyRealPoint max) {
  return {(max.x - min.x) * (double(g.x) + 524288.0) / 1048575.0 + min.x,
          (max.y - min.y) * (double(g.y) + 524288.0) / 1048575.0 + min.y};
}

// Converts in place and merges neighbouring vertices that fall on the same grid point. Contours
// left with fewer than three vertices are removed, and *set changes if its first area goes.
void PolySetToGrid(PolySet* set, PolyRealPoint min, PolyRealPoint max) {
  PolyArea* first = *set;
  if (!first) return;
  // The areas are listed first because the loop may unlink and free them.
  std::vector<PolyArea*> areas;
  PolyArea* a = first;
  do {
    areas.push_back(a);
    a = a->next;
  } while (a != first);
  for (PolyArea* area : areas) {
    PolyContour** link = &area->contours;
    while (PolyContour* c = *link) {
      // An inverted box, so that the first point sets all its sides.
      c->boxMin.g = {kPolyGridMax, kPolyGridMax};
      c->boxMax.g = {kPolyGridMin, kPolyGridMin};
      PolyVertex* head = c->head;
      head->point.g = GridFromPoint(head->point.r, min, max);
      WidenPolyBox(&c->boxMin.g, &c->boxMax.g, head->point.g);
      uint32_t n = 1;
      PolyGridPoint last = head->point.g;
      for (PolyVertex* v = head->next; v != head;) {
        PolyVertex* next = v->next;
        v->point.g = GridFromPoint(v->point.r, min, max);
        if (PolyPointsEqual(v->point.g, last)) {
          UnlinkPolyNode(v);
          std::free(v);
        } else {
          last = v->point.g;
          WidenPolyBox(&c->boxMin.g, &c->boxMax.g, last);
          ++n;
        }
        v = next;
      }
      c->count = n;
      if (n >= 3) {
        link = &c->next;
        continue;
      }
      // Has to be asked before the unlinking below, which changes area->contours.
      const bool outer = c == area->contours;
      *link = c->next;
      FreeVertexRing(c->head);
      std::free(c);
      // Without its outer contour the area has nothing left to bound, so its holes go with it. The
      // contour just freed is already off the list, so ClearPolyArea does not meet it.
      if (outer) {
        ClearPolyArea(area);
        if (area->next == area) {
          std::free(area);
          *set = nullptr;
          return;
        }
        // The caller's pointer must not stay on the freed area.
        if (*set == area) *set = area->next;
        UnlinkPolyNode(area);
        std::free(area);
        // The link pointed into the freed area, so the inner loop cannot go on.
        break;
      }
    }
  }
}

// The contour boxes are converted from their grid corners rather than gathered again from the
// vertices.
void PolySetFromGrid(PolySet set, PolyRealPoint min, PolyRealPoint max) {
  if (!set) return;
  PolyArea* a = set;
  do {
    for (PolyContour* c = a->contours; c; c = c->next) {
      PolyVertex* v = c->head;
      do {
        v->point.r = PointFromGrid(v->point.g, min, max);
        v = v->next;
      } while (v != c->head);
      c->boxMin.r = PointFromGrid(c->boxMin.g, min, max);
      c->boxMax.r = PointFromGrid(c->boxMax.g, min, max);
    }
    a = a->next;
  } while (a != set);
}

// Only widens the range it is given: the caller sets the starting values, and an empty set leaves
// them unchanged.
void PolySetRealBox(PolySet set, PolyRealPoint* min, PolyRealPoint* max) {
  if (!set) return;
  PolyArea* a = set;
  do {
    for (PolyContour* c = a->contours; c; c = c->next) {
      PolyVertex* v = c->head;
      do {
        WidenRealRange(min, max, v->point.r);
        v = v->next;
      } while (v != c->head);
    }
    a = a->next;
  } while (a != set);
}
