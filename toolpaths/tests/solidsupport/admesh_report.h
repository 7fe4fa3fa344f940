#pragma once
// admesh (Debian) run on a binary STL file: the volume it measures and the repairs it would make,
// the outside judge of the stock meshes' STL files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace stocktest {

// admesh's report of a binary STL file: the volume and the repair counts.
struct AdmeshReport {
  double volume = 0;
  int facets = -1, parts = -1, degenerate = -1, edgesFixed = -1, removed = -1, added = -1, reversed = -1,
      backwards = -1, disconnected = -1;
};

inline bool RunAdmesh(const std::string& file, AdmeshReport& r) {
  const std::string cmd = "admesh '" + file + "' 2>&1";
  std::FILE* f = popen(cmd.c_str(), "r");
  if (!f) return false;
  char line[512];
  auto field = [&](const char* key, int& out) {
    const char* at = std::strstr(line, key);
    if (at) std::sscanf(std::strchr(at, ':') + 1, "%d", &out);
  };
  while (std::fgets(line, sizeof line, f)) {
    if (const char* v = std::strstr(line, "Volume   :")) std::sscanf(v + 10, "%lf", &r.volume);
    if (std::strstr(line, "Number of facets")) std::sscanf(std::strchr(line, ':') + 1, "%*d %d", &r.facets);
    if (std::strstr(line, "Total disconnected facets"))
      std::sscanf(std::strchr(line, ':') + 1, "%*d %d", &r.disconnected);
    field("Number of parts", r.parts);
    field("Degenerate facets", r.degenerate);
    field("Edges fixed", r.edgesFixed);
    field("Facets removed", r.removed);
    field("Facets added", r.added);
    field("Facets reversed", r.reversed);
    field("Backwards edges", r.backwards);
  }
  return pclose(f) == 0;
}


inline bool AdmeshInstalled() { return std::system("command -v admesh > /dev/null 2>&1") == 0; }

// A file admesh reads as closed shells without a facet to repair.
inline void ExpectNoRepair(const AdmeshReport& r) {
  EXPECT_GE(r.parts, 1);
  EXPECT_EQ(r.degenerate, 0);
  EXPECT_EQ(r.edgesFixed, 0);
  EXPECT_EQ(r.removed, 0);
  EXPECT_EQ(r.added, 0);
  EXPECT_EQ(r.reversed, 0);
  EXPECT_EQ(r.backwards, 0);
  EXPECT_EQ(r.disconnected, 0);
}

}  // namespace stocktest
