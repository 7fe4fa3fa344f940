#pragma once
// Span sets: stretches on the closed shapes of path regions, with union (normalising),
// intersection and difference. A shape is a cycle, so a span whose end comes before its start
// runs over the shape's end back to its start. A span whose start equals its end covers the whole
// shape (in a sweep its end event is handled before its start event, so it stays inside).
#include <cstddef>
#include <cstdint>
#include <list>
#include <utility>

class CPathRgn;

struct ShapePos {
  CPathRgn* region = nullptr;
  int32_t shape = 0;  // within the region
  int32_t elem = 0;   // element index within the region's path
  double param = 0.0; // along that element
};

// Region (as pointer value), then shape, element and parameter, each ascending.
bool operator<(const ShapePos& a, const ShapePos& b);
bool operator==(const ShapePos& a, const ShapePos& b);
inline bool operator<=(const ShapePos& a, const ShapePos& b) { return !(b < a); }
bool SameKey(const ShapePos& a, const ShapePos& b);

struct ShapeSpan {
  ShapePos start;
  ShapePos end;  // same key as start
  bool wraps() const { return end < start; }
  bool full() const { return start == end; }
  // x lies on the cyclic stretch from start to end (both ends included).
  bool contains(const ShapePos& x) const;
};

class bool_op {
 public:
  virtual ~bool_op() = default;
  virtual bool holds(bool in_first, bool in_second) const = 0;
};

class intersect_op : public bool_op {
 public:
  bool holds(bool in_first, bool in_second) const override { return in_first && in_second; }
};

class diff_op : public bool_op {
 public:
  bool holds(bool in_first, bool in_second) const override { return in_first && !in_second; }
};

class ShapeSpanSet {
 public:
  using List = std::list<ShapeSpan>;
  using iterator = List::iterator;

  // False (set unchanged) when the span's ends lie on different shapes.
  bool AddSpan(const ShapeSpan& span);
  void Normalise();
  iterator First();
  iterator End();
  std::pair<iterator, iterator> GroupRange(const CPathRgn* region, int32_t shape);
  iterator NextGroup(iterator span);
  void IntersectWith(ShapeSpanSet& other);
  void SubtractSet(ShapeSpanSet& other);
  // The spans of the cycle where op holds for (inside first group, inside second group).
  static void CombineGroups(iterator first_begin, iterator first_end, iterator second_begin,
                            iterator second_end, const bool_op& op, List& out);
  // Erases [begin, end) and splices the spans of list in its place; returns the position after.
  iterator ReplaceGroup(iterator begin, iterator end, List& list);

  size_t Count() const { return spans_.size(); }
  bool IsNormalised() const { return normalised_; }

 private:
  void Combine(ShapeSpanSet& other, const bool_op& op, bool drop_unpaired);

  List spans_;
  bool normalised_ = true;
};
