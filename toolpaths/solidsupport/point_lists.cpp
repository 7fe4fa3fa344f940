#include "toolpaths/solidsupport/point_lists.h"

#include <algorithm>
#include <cmath>
#include <functional>

bool TaggedPointList::AddPoint(const TPt3d& p, int32_t tag, bool skipRepeat) {
  if (skipRepeat && count > 0) {
    const ChainPoint& l = last();
    if (std::fabs(l.x - p.x) <= 1e-10 && std::fabs(l.y - p.y) <= 1e-10) return false;
  }
  const ChainPoint c{p.x, p.y, p.z, tag};
  return TArrayAppend(*this, 1, &c) >= 0;
}

void ValueArray::Reverse() {
  if (count > 1) std::reverse(data, data + count);
}

void ValueArray::SortAscending() {
  if (count < 2) return;
  std::make_heap(data, data + count);
  std::sort_heap(data, data + count);
}

void ValueArray::SortDescending() {
  if (count < 2) return;
  std::make_heap(data, data + count, std::greater<double>());
  std::sort_heap(data, data + count, std::greater<double>());
}

void ValueArray::AssignOrdered(const ValueArray& other, bool falling) {
  static_cast<TArray<double>&>(*this) = other;
  if (falling) {
    if (!std::is_sorted(data, data + count, std::greater<double>())) {
      SortAscending();
      Reverse();
    }
  } else if (!std::is_sorted(data, data + count)) {
    SortDescending();
    Reverse();
  }
}
