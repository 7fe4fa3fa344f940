#pragma once
// admesh (the Debian package) as the outside judge of binary STL files: its facet count, the
// volume it computes, and whether it had to repair anything (disconnected facets, degenerate
// facets, fixed or reversed edges and facets, fixed normals).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/tests/support/test_skip.h"

namespace adv3dtest {

struct AdmeshReport {
  bool ran = false;
  long facets = -1;
  double volume = 0;
  std::map<std::string, long> repairs;  // every repair counter admesh printed, by its label
  std::string text;
};

inline bool AdmeshAvailable() { return access("/usr/bin/admesh", X_OK) == 0; }

// Reads the "label : value" lines of admesh's report on the file.
inline AdmeshReport RunAdmesh(const std::string& path) {
  AdmeshReport r;
  const std::string cmd = "/usr/bin/admesh '" + path + "' 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char line[1024];
  while (std::fgets(line, sizeof line, p)) {
    const std::string s = line;
    r.text += s;
    auto value = [&](const char* label, size_t from = 0) -> const char* {
      const size_t at = s.find(label, from);
      if (at == std::string::npos) return nullptr;
      const size_t colon = s.find(':', at);
      return colon == std::string::npos ? nullptr : s.c_str() + colon + 1;
    };
    if (const char* v = value("Number of facets")) r.facets = std::strtol(v, nullptr, 10);
    if (const char* v = value("Volume")) r.volume = std::strtod(v, nullptr);
    for (const char* label : {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
                              "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"})
      if (const char* v = value(label)) r.repairs[label] = std::strtol(v, nullptr, 10);
  }
  r.ran = pclose(p) == 0;
  return r;
}

// The file as admesh sees it: the facet count, no repair, and (for a closed solid) the volume
// within 0.1 %.
inline void ExpectAdmeshAccepts(const std::string& path, long facets, double volume = -1) {
  const AdmeshReport r = RunAdmesh(path);
  ASSERT_TRUE(r.ran) << r.text;
  EXPECT_EQ(r.facets, facets) << r.text;
  EXPECT_EQ(r.repairs.size(), 8u) << r.text;
  for (const auto& [label, n] : r.repairs) EXPECT_EQ(n, 0) << label << "\n" << r.text;
  if (volume > 0) EXPECT_NEAR(r.volume, volume, 1e-3 * volume) << r.text;
}

}  // namespace adv3dtest

#define KV_REQUIRE_ADMESH()                                                            \
  do {                                                                                 \
    if (!adv3dtest::AdmeshAvailable()) KV_SKIP_MISSING("admesh is not installed (scripts/deps.sh)"); \
  } while (0)
