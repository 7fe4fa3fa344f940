// What Debian's ezdxf reads from a DXF file (app/tests/data/dxf_entities.py): the outside reader
// the end-to-end runs judge the program's exports by.
#pragma once

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace dxfread {

using Point = std::array<double, 3>;
using Segment = std::array<double, 6>;  // x0 y0 z0 x1 y1 z1

struct Entities {
  int audit = -1;  // the audit's error count; -1 when ezdxf could not read the file
  std::vector<Point> points;
  std::vector<Segment> lines;
  std::vector<std::vector<Point>> polylines;  // POLYLINE and LWPOLYLINE, their vertices in order
  std::vector<std::string> others;            // every other line the reader printed
  std::string text;                           // all it printed, for the messages of a failure
};

inline Entities Read(const std::string& path) {
  Entities out;
  const std::string cmd = "/usr/bin/python3 " + std::string(KV_TEST_DATA) + "/dxf_entities.py '" + path + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.text.append(buf, n);
  pclose(p);
  std::istringstream lines(out.text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string what;
    in >> what;
    if (what == "audit") {
      in >> out.audit;
    } else if (what == "POINT") {
      Point q{};
      for (double& v : q) in >> v;
      out.points.push_back(q);
    } else if (what == "LINE") {
      Segment s{};
      for (double& v : s) in >> v;
      out.lines.push_back(s);
    } else if (what == "POLYLINE" || what == "LWPOLYLINE") {
      size_t n = 0;
      in >> n;
      std::vector<Point> v(n);
      for (Point& q : v)
        for (double& c : q) in >> c;
      out.polylines.push_back(v);
    } else {
      out.others.push_back(line);
    }
  }
  return out;
}

}  // namespace dxfread
