#pragma once
// Debian's admesh as the outside judge of STL files: run with its checks only (exact edge
// matching, normal directions and values) and its report read back by label.
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

namespace stltest {

struct Admesh {
  bool ran = false;
  std::string text;
  long Number(const char* label) const {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(std::string(label) + R"(\s*:\s*(-?[0-9]+))"))) return -1;
    return std::stol(m[1]);
  }
  double Volume() const {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(R"(Volume\s*:\s*([-0-9.eE+]+))"))) return -1;
    return std::stod(m[1]);
  }
};

// admesh with only its checks: exact edge matching, normal directions and values.
inline Admesh RunAdmesh(const std::string& path) {
  Admesh a;
  const std::string cmd = "admesh --exact --normal-directions --normal-values '" + path + "' 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return a;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) a.text.append(buf, n);
  a.ran = pclose(p) == 0;
  return a;
}

inline bool HaveAdmesh() { return std::system("command -v admesh >/dev/null 2>&1") == 0; }

}  // namespace stltest
