#pragma once
// What an IGES file read into the open part made: the live points, lines, arcs and curves of the
// workgroups the import added.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/iges/iges_reader.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"

namespace igestest {

// The records are packed: their fields are compared by value.
template <typename T>
T Val(T v) {
  return v;
}

struct Made {
  std::vector<trPoint> points;
  std::vector<trLine> lines;
  std::vector<trCircle> arcs;
  std::vector<Geom::Spline> curves;
};

// What landed in the workgroups after the first `before` of the list; the current workgroup is
// left as it was.
inline Made CollectMadeSince(int16_t before) {
  const int16_t wg = GetCurWG();
  Made m;
  for (int16_t k = before + 1; k <= GetWGListCount(); ++k) {
    const int16_t g = GetWGListEntry(k);
    SetCurWG(g);
    for (int32_t s = 1; s <= GetPointCount(false); ++s) {
      trPoint p;
      if (GetPointRecord(s, false, p) && !IsDeletedStatus(p.status)) m.points.push_back(p);
    }
    for (int32_t s = 1; s <= GetLineCount(false); ++s) {
      trLine l;
      if (GetLineRecord(s, false, l) && !IsDeletedStatus(l.status)) m.lines.push_back(l);
    }
    for (int32_t s = 1; s <= GetCircleCount(false); ++s) {
      trCircle c;
      if (GetCircleRecord(s, false, c) && !IsDeletedStatus(c.status)) m.arcs.push_back(c);
    }
    for (int32_t s = 1; s <= GetCurveCount(false); ++s) {
      trCurve c;
      Geom::Spline sp;
      if (GetCurveRecord(s, c) && !IsDeletedStatus(c.status) && LoadCurveSpline(g, s, sp))
        m.curves.push_back(sp);
    }
  }
  SetCurWG(wg);
  return m;
}

// Reads the text as the file `name`, logging to `logPath`, and collects what landed in the
// workgroups the import made.
inline Made ReadIgesIntoPart(const std::string& text, const char* name, const std::string& logPath) {
  const int16_t before = GetWGListCount();
  IgesBufferSource src(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(IgesReadSource(src, name, logPath.c_str(), nullptr), 1);
  return CollectMadeSince(before);
}

}  // namespace igestest
