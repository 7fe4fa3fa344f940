#pragma once
// What the runs of the view part read back: the geometry window's local point of a world point
// in the part's view, and workgroup 1's counts from the QA log's geometry dumps.
#include <cmath>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "app/tests/view_part/view_part.h"

namespace viewpart {

// x right and y down, zoom pixels per unit about the pan.
inline int ScreenH(double x) { return int(std::lround(kZoom * x + kPanX)); }
inline int ScreenV(double y) { return int(std::lround(kPanY - kZoom * y)); }

struct Counts {
  int points = -1, lines = -1, circles = -1;
  bool operator==(const Counts& o) const { return points == o.points && lines == o.lines && circles == o.circles; }
};
inline std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << c.points << " points, " << c.lines << " lines, " << c.circles << " circles";
}

// Workgroup 1's counts from each "Dump Geometry Features" of the QA log, in order.
inline std::vector<Counts> DumpedCounts(const std::string& qa) {
  std::vector<Counts> out;
  const std::regex row(R"(WG: 1 = Points: (\d+), Lines: (\d+), Circles: (\d+),)");
  for (std::sregex_iterator it(qa.begin(), qa.end(), row), end; it != end; ++it)
    out.push_back(Counts{std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])});
  return out;
}

}  // namespace viewpart
