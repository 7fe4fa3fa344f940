#pragma once
// A small reader of the STL files the tests write, and the measures the tests judge them by:
// the enclosed volume by the divergence theorem and the normal of each facet's winding.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vecmat.h"

namespace stltest {

struct StlFacet {
  TPt3d normal;
  TPt3d v[3];
  uint16_t attribute = 0;
};

inline std::vector<StlFacet> ReadAsciiStl(const std::string& text) {
  std::vector<StlFacet> out;
  std::istringstream in(text);
  std::string word;
  StlFacet f;
  int vertex = 0;
  while (in >> word) {
    if (word == "normal") {
      in >> f.normal.x >> f.normal.y >> f.normal.z;
      vertex = 0;
    } else if (word == "vertex" && vertex < 3) {
      in >> f.v[vertex].x >> f.v[vertex].y >> f.v[vertex].z;
      ++vertex;
    } else if (word == "endfacet") {
      out.push_back(f);
    }
  }
  return out;
}

inline std::vector<StlFacet> ReadBinaryStl(const std::string& bytes) {
  std::vector<StlFacet> out;
  if (bytes.size() < 84) return out;
  uint32_t n = 0;
  std::memcpy(&n, bytes.data() + 80, 4);
  for (uint32_t i = 0; i < n && 84 + 50 * size_t(i + 1) <= bytes.size(); ++i) {
    const char* p = bytes.data() + 84 + 50 * size_t(i);
    float x[12];
    std::memcpy(x, p, 48);
    StlFacet f;
    f.normal = {x[0], x[1], x[2]};
    for (int k = 0; k < 3; ++k) f.v[k] = {x[3 + 3 * k], x[4 + 3 * k], x[5 + 3 * k]};
    std::memcpy(&f.attribute, p + 48, 2);
    out.push_back(f);
  }
  return out;
}

inline double SignedVolume(const std::vector<StlFacet>& facets) {
  double v = 0;
  for (const StlFacet& f : facets) v += Dot(f.v[0], Cross(f.v[1], f.v[2])) / 6.0;
  return v;
}

inline TPt3d WindingNormal(const StlFacet& f) {
  TPt3d n = Cross(f.v[1] - f.v[0], f.v[2] - f.v[0]);
  const double l = n.length();
  return l > 0 ? n * (1.0 / l) : n;
}

}  // namespace stltest
